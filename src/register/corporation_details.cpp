/*
 * Fills a corporation's register columns from one register entry and turns them into notes for the
 * match report. DetailsOf copies the entry, replaces kind and close cause codes with their words
 * from the message tables, and looks up the successor's name in the register; DetailsReportNotes
 * reads only the finished details.
 */
#include "register/corporation_details.h"

#include "matching/row_match.h"
#include "texts/register_details_texts.h"

namespace velmora::reg {
namespace {

// The word for a code, or the code itself when it names nothing known: never lose what is held.
std::string NameOrCode(std::string_view name, const std::string& code) {
    // An empty word means an unknown code, so the code is kept rather than a blank.
    return name.empty() ? code : std::string(name);
}

}  // namespace

std::string RegisteredAddress(const RegisterEntry& entry) {
    // The three domestic parts are joined without separators; only when all are empty does the
    // address abroad stand in.
    std::string address = entry.prefectureName + entry.cityName + entry.streetNumber;
    return address.empty() ? entry.addressOutside : address;
}

Result<CorporationDetails> DetailsOf(Register& register_, const RegisterEntry& entry) {
    CorporationDetails details;
    details.registeredName = entry.name;
    details.registeredAddress = RegisteredAddress(entry);
    details.postCode = entry.postCode;
    details.kindName = NameOrCode(messages::CorporationKindName(entry.kind), entry.kind);
    // Closure follows from a close date alone; the close cause plays no part.
    details.closed = !entry.closeDate.empty();
    details.state = details.closed ? messages::kStateClosed : messages::kStateOpen;
    details.closeDate = entry.closeDate;
    details.closeCause = NameOrCode(messages::CloseCauseName(entry.closeCause), entry.closeCause);
    details.successorNumber = entry.successorNumber;
    details.changeDate = entry.changeDate;
    if (!entry.successorNumber.empty()) {
        const auto successor = register_.FindByNumber(entry.successorNumber);
        // A failed lookup fails the whole call; a lookup that finds nothing leaves successorName
        // empty.
        if (!successor) return successor.error();
        if (*successor) details.successorName = (*successor)->name;
    }
    return details;
}

std::string DetailsReportNotes(const CorporationDetails& details, bool nameDiffers) {
    std::string notes;
    if (details.closed)
        AppendNote(notes, messages::ClosedNote(details.closeDate, details.closeCause));
    if (!details.successorNumber.empty()) {
        AppendNote(notes, messages::SuccessorNote(details.successorNumber, details.successorName));
    }
    if (nameDiffers) AppendNote(notes, messages::NameDifferenceNote(details.registeredName));
    return notes;
}

}  // namespace velmora::reg
