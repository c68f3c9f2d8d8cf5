/*
 * Writes a master-check row's added columns: the register's details of a corporation and the state
 * of an invoice registration. Begin must run first; it settles the register (the run's own, or one
 * it opens and owns) and opens the invoice data when that column is asked for. Registration and
 * Corporation each cache their last number and answer, so the several lookups of one row reach a
 * database once. AppendValues picks the row's number and hands it to AppendDetails and
 * AppendInvoice, which write their cells in the order of AppendTitles and add notes and facts for
 * the report.
 */
#include "register/master_check_columns.h"

#include <algorithm>

#include "list/output_list.h"
#include "matching/corporate_number.h"
#include "register/corporation_details.h"
#include "text/encoding.h"
#include "texts/register_details_texts.h"
#include "texts/report_texts.h"

namespace velmora::reg {
namespace {

// Each cell is written after a comma, so the line must already hold its earlier cells; the UTF-8
// text is converted to CP932 before quoting.
void AppendValue(Cp932String& line, std::string_view utf8) {
    line.push_back(',');
    AppendQuotedValue(line, ToCp932(utf8));
}

// A blank cell is a quoted empty string, one for each title left without a value.
void AppendEmpty(Cp932String& line, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) line.append(AsCp932(",\"\""));
}

// NotYetRegistered leaves the switch and is answered after it, as is any value outside the enum.
InvoiceAnswer AnswerOf(InvoiceState state) {
    switch (state) {
        case InvoiceState::Registered:
            return InvoiceAnswer::Registered;
        case InvoiceState::Revoked:
            return InvoiceAnswer::Revoked;
        case InvoiceState::Expired:
            return InvoiceAnswer::Expired;
        case InvoiceState::NotYetRegistered:
            break;
    }
    return InvoiceAnswer::NotYetRegistered;
}

// The end of a registration, whether or not it has come by the reference date: the earlier of a
// revocation and an expiry.
const std::string& EndOfRegistration(const InvoiceEntry& entry) {
    // Empty when neither date is known; between two dates the text order of YYYY-MM-DD picks the
    // earlier, 2025-03-31 of 2025-06-30 and 2025-03-31, and equal dates give the disposal date.
    // The reference is to a field of entry.
    if (entry.disposalDate.empty()) return entry.expireDate;
    if (entry.expireDate.empty()) return entry.disposalDate;
    return std::min(entry.disposalDate, entry.expireDate);
}

}  // namespace

MasterCheckColumns::MasterCheckColumns(MasterCheckSettings settings, ReferenceDatabase& database,
                                       Register* runRegister)
    : settings_(std::move(settings)), comparison_(database), runRegister_(runRegister) {}

// register_ points either at the run's register, which is not owned, or at ownRegister_.
Result<void> MasterCheckColumns::Begin() {
    // Made only for a run that adds columns: every one of them reads the register.
    if (runRegister_ != nullptr) {
        register_ = runRegister_;
    } else if (auto opened = Register::Open(settings_.registerFile)) {
        ownRegister_.emplace(std::move(opened).value());
        register_ = &*ownRegister_;
    } else if (settings_.details || opened.error().code != FailureCode::RegisterMissing) {
        // The registration alone reads the register only to tell corporations' numbers.
        return std::move(opened).error();
    }
    // Any failure to open the invoice data ends Begin, so when invoice columns are asked for,
    // invoices_ is set from here on.
    if (settings_.invoice) {
        auto opened = InvoiceData::Open(settings_.invoiceFile);
        if (!opened) return std::move(opened).error();
        invoices_.emplace(std::move(opened).value());
    }
    return Done();
}

// Details titles come before invoice titles, the order in which AppendValues writes their cells.
void MasterCheckColumns::AppendTitles(Cp932String& line) const {
    if (settings_.details) {
        for (const std::string_view title : messages::kDetailsTitles) AppendValue(line, title);
    }
    if (settings_.invoice) {
        for (const std::string_view title : messages::kInvoiceTitles) AppendValue(line, title);
    }
}

// With no invoice data this answers nullptr, as for a number not found. "Not found" is cached too,
// and a failure leaves the cache as it was; the pointer stays valid until a different number is
// looked up.
Result<const InvoiceEntry*> MasterCheckColumns::Registration(std::string_view digits) {
    if (!invoices_) return nullptr;
    if (digits != lastDigits_) {
        auto found = invoices_->FindByNumber(digits);
        if (!found) return std::move(found).error();
        lastDigits_ = std::string(digits);
        lastEntry_ = std::move(found).value();
    }
    return lastEntry_ ? &*lastEntry_ : nullptr;
}

// Needs register_: RegisterHolds checks it first, and AppendDetails runs only with details, for
// which Begin does not go on without a register.
Result<const RegisterEntry*> MasterCheckColumns::Corporation(std::string_view digits) {
    if (digits != lastCorporationDigits_) {
        auto found = register_->FindByNumber(digits);
        if (!found) return std::move(found).error();
        lastCorporationDigits_ = std::string(digits);
        lastCorporation_ = std::move(found).value();
    }
    return lastCorporation_ ? &*lastCorporation_ : nullptr;
}

Result<bool> MasterCheckColumns::RegisterHolds(std::string_view digits) {
    if (!register_) return false;
    auto found = Corporation(digits);
    if (!found) return std::move(found).error();
    return *found != nullptr;
}

// The invoice data's kind decides when it holds the number; otherwise a number the register holds
// is a corporation's, one it lacks is not, and with no register, or when the register fails, the
// number is taken as a corporation's.
bool MasterCheckColumns::IsCorporationsNumber(std::string_view digits) {
    // A failure here shows again when the row's columns are made, and ends the run there.
    if (auto entry = Registration(digits); entry && *entry != nullptr) {
        return (*entry)->kind == InvoicePersonKind::Corporation;
    }
    if (!register_) return true;
    return RegisterHolds(digits).value_or(true);
}

// The number is the row's invoice number as given, else its corporate number when that number's
// check digit holds, else none and the invoice cells stay blank.
Result<void> MasterCheckColumns::AppendValues(const AddedColumnsRow& row, Cp932String& line,
                                              RowMatch& match, RowFacts& facts) {
    const std::string_view corporateNumber = BytesOf(row.row.corporateNumber);
    const std::string_view number = !row.invoiceNumber.empty()                ? row.invoiceNumber
                                    : IsValidCorporateNumber(corporateNumber) ? corporateNumber
                                                                              : std::string_view();
    const InvoiceEntry* individual = nullptr;
    // An individual is looked up only for the details; the register itself is read by the
    // corporate number alone.
    if (settings_.details && !number.empty() && invoices_) {
        auto entry = Registration(number);
        if (!entry) return std::move(entry).error();
        if (*entry != nullptr && (*entry)->kind == InvoicePersonKind::Individual) {
            individual = *entry;
        }
    }
    if (settings_.details) {
        // The register's data is the corporate number's; an individual's is the invoice data's.
        const std::string_view detailed =
            IsValidCorporateNumber(corporateNumber) ? corporateNumber : std::string_view();
        if (auto added = AppendDetails(row, detailed, individual, line, match, facts); !added) {
            return added;
        }
    }
    if (settings_.invoice) return AppendInvoice(number, line, match, facts);
    return Done();
}

// Three cases: a register entry gives the full details, no entry and no individual gives blanks,
// and an individual gives its name, kColumns − 2 blanks and the invoice data's date, kColumns
// cells in all.
Result<void> MasterCheckColumns::AppendDetails(const AddedColumnsRow& row, std::string_view number,
                                               const InvoiceEntry* individual, Cp932String& line,
                                               RowMatch& match, RowFacts& facts) {
    constexpr std::size_t kColumns = std::size(messages::kDetailsTitles);
    const RegisterEntry* entry = nullptr;
    if (!number.empty()) {
        auto found = Corporation(number);
        if (!found) return std::move(found).error();
        entry = *found;
    }
    if (entry == nullptr) {
        if (individual == nullptr) {
            AppendEmpty(line, kColumns);
            return Done();
        }
        // Individuals publish their names in the invoice data alone.
        AppendValue(line, individual->name);
        AppendEmpty(line, kColumns - 2);
        AppendValue(line, invoices_->Status().dataDate);
        return Done();
    }
    // Both lookups run before any cell is written, so a failure leaves this method's cells
    // unwritten.
    auto details = DetailsOf(*register_, *entry);
    if (!details) return std::move(details).error();
    auto difference = comparison_.Compare(row.listName, row.listAddress, *entry);
    if (!difference) return std::move(difference).error();
    for (const std::string* value :
         {&details->registeredName, &details->registeredAddress, &details->postCode,
          &details->kindName, &details->state, &details->closeDate, &details->closeCause,
          &details->successorNumber, &details->successorName}) {
        AppendValue(line, *value);
    }
    AppendValue(line, DifferenceWords(*difference));
    AppendValue(line, details->changeDate);
    AppendValue(line, register_->Status().dataDate);
    // A register run's own note already tells a closure and its successor.
    CorporationDetails noted = *details;
    if (match.detail.find(messages::kNoteClosed) != std::string::npos) {
        noted.closed = false;
        noted.successorNumber.clear();
    }
    AppendNote(match.detail, DetailsReportNotes(noted, NameDiffers(*difference)));
    facts.closed = details->closed;
    facts.differs = *difference != ListDifference::None;
    return Done();
}

Result<void> MasterCheckColumns::AppendInvoice(std::string_view number, Cp932String& line,
                                               RowMatch& match, RowFacts& facts) {
    if (number.empty()) {
        AppendEmpty(line, std::size(messages::kInvoiceTitles));
        return Done();
    }
    // Four cells in every case with a number: the "T" number, the answer, the registration date
    // and the end of registration, the last two blank when not found.
    AppendValue(line, "T" + std::string(number));
    auto registration = Registration(number);
    if (!registration) return std::move(registration).error();
    if (const InvoiceEntry* entry = *registration) {
        const InvoiceAnswer answer = AnswerOf(InvoiceStateOn(*entry, settings_.asOf));
        AppendValue(line, InvoiceAnswerLabel(answer));
        AppendValue(line, entry->registrationDate);
        AppendValue(line, EndOfRegistration(*entry));
        facts.invoice = answer;
        return Done();
    }
    // Not registered only where the data holds every registration the number could have.
    auto corporation = RegisterHolds(number);
    if (!corporation) return std::move(corporation).error();
    const InvoiceStatus& status = invoices_->Status();
    const bool individualsMissing = !*corporation && !status.individualsFull;
    const bool corporationsMissing = !status.corporationsFull;
    InvoiceAnswer answer = InvoiceAnswer::NotRegistered;
    if (individualsMissing || corporationsMissing) {
        answer = InvoiceAnswer::Unconfirmed;
        AppendNote(match.detail,
                   messages::UnconfirmedInvoiceNote(individualsMissing, corporationsMissing));
    }
    AppendValue(line, InvoiceAnswerLabel(answer));
    AppendEmpty(line, 2);
    facts.invoice = answer;
    return Done();
}

}  // namespace velmora::reg
