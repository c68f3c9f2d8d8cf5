#pragma once

#include "text/cp932_text.h"

namespace velmora {

/** The row in progress, in the order of the output columns. */
struct RowRecord {
    Cp932String corporateNumber;
    Cp932String companyName;
    Cp932String address;
    Cp932String sourceUrl;
};

/** 0-based list columns of the roles; -1 when a role has no column. */
struct ColumnAssociation {
    int nameColumn = -1;
    int addressColumn = -1;
    int numberColumn = -1;
    /** The invoice registration number ("T" and 13 digits). */
    int invoiceNumberColumn = -1;
};

/** The role a click on a column title gives that column; `None` takes its role away. */
enum class ColumnRole { None, Name, Address, Number, InvoiceNumber };

/** A column holds one role at most: a role given to a column is taken from any other. */
inline void AssignColumn(ColumnAssociation& association, ColumnRole role, int column) {
    int* const held[] = {&association.nameColumn, &association.addressColumn,
                         &association.numberColumn, &association.invoiceNumberColumn};
    for (int* slot : held) {
        if (*slot == column) *slot = -1;
    }
    if (role != ColumnRole::None) *held[static_cast<int>(role) - 1] = column;
}

/** The role `column` holds, `None` when it holds none. */
inline ColumnRole RoleOf(const ColumnAssociation& association, int column) {
    if (column < 0) return ColumnRole::None;
    if (association.nameColumn == column) return ColumnRole::Name;
    if (association.addressColumn == column) return ColumnRole::Address;
    if (association.numberColumn == column) return ColumnRole::Number;
    if (association.invoiceNumberColumn == column) return ColumnRole::InvoiceNumber;
    return ColumnRole::None;
}

}  // namespace velmora
