#pragma once

#include <string>

namespace velmora {

/** The row in progress, in the order of the output columns; every text is code page 932. */
struct RowRecord {
    std::string corporateNumber;
    std::string companyName;
    std::string address;
    std::string sourceUrl;
};

/** 0-based list columns of the three roles; -1 when a role has no column. */
struct ColumnAssociation {
    int nameColumn = -1;
    int addressColumn = -1;
    int numberColumn = -1;
};

}  // namespace velmora
