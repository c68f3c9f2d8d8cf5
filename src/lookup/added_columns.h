#pragma once

#include <string>
#include <string_view>

#include "common/result.h"
#include "list/row_record.h"
#include "matching/row_match.h"
#include "text/cp932_text.h"

namespace velmora {

/** What a row gives the columns a run adds after the four. */
struct AddedColumnsRow {
    /** The row as it goes to the output: its number, when one is known after the lookup. */
    const RowRecord& row;
    /** The list's own name and address cells, cleaned, before the lookup filled anything in. */
    Cp932View listName;
    Cp932View listAddress;
    /** The list's registration number, 13 digits without the "T"; empty when it has none. */
    std::string_view invoiceNumber;
};

/**
 * Columns a run adds after the four from data beside its source (the register's official data,
 * the invoice registration): one object per run, used from the run's thread only.
 */
class AddedColumns {
  public:
    virtual ~AddedColumns() = default;
    /** Readies the data before the first row; a failure ends the run at once. */
    virtual Result<void> Begin() { return Done(); }
    /** The titles, each quoted and led by a comma, for the header line. */
    virtual void AppendTitles(Cp932String& line) const = 0;
    /**
     * The row's values, each quoted and led by a comma; notes for the report go to `match`, what
     * the summary counts to `facts`. A failure (the data cannot be read) ends the run.
     */
    virtual Result<void> AppendValues(const AddedColumnsRow& row, Cp932String& line,
                                      RowMatch& match, RowFacts& facts) = 0;
    /**
     * Whether a registration number (13 digits) of a row without a corporate number is a
     * corporation's, to be looked up as its corporate number; an individual's is not.
     */
    virtual bool IsCorporationsNumber(std::string_view digits) = 0;
};

}  // namespace velmora
