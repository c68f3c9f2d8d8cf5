/*
 * Turns code values from the register's official data into their Japanese names and composes the
 * notes a run reports about a corporation. The two name lookups walk small fixed tables of code
 * and name pairs, and every note builder goes through Note, which joins a label with one or two
 * values.
 */
#include "texts/register_details_texts.h"

#include <initializer_list>
#include <utility>

namespace velmora::messages {
namespace {

using Named = std::pair<std::string_view, std::string_view>;

// A linear walk over the pairs where the first entry equal to the code wins; an unknown or empty
// code gives an empty view.
std::string_view NameOf(std::string_view code, std::initializer_list<Named> table) {
    for (const auto& [known, name] : table) {
        if (known == code) return name;
    }
    return {};
}

// "label: first second", the second left out when empty.
std::string Note(std::string_view label, std::string_view first, std::string_view second) {
    std::string note(label);
    note.append(first);
    // The space is added only with a second value, so a missing cause or successor name leaves no
    // trailing space.
    if (!second.empty()) note.append(" ").append(second);
    return note;
}

}  // namespace

std::string_view CorporationKindName(std::string_view kindCode) {
    return NameOf(kindCode, {
                                {"101", "国の機関"},
                                {"201", "地方公共団体"},
                                {"301", "株式会社"},
                                {"302", "有限会社"},
                                {"303", "合名会社"},
                                {"304", "合資会社"},
                                {"305", "合同会社"},
                                {"399", "その他の設立登記法人"},
                                {"401", "外国会社等"},
                                {"499", "その他"},
                            });
}

std::string_view CloseCauseName(std::string_view causeCode) {
    return NameOf(causeCode, {
                                 {"01", "清算の結了等"},
                                 {"11", "合併による解散等"},
                                 {"21", "登記官による閉鎖"},
                                 {"31", "その他の清算の結了等"},
                             });
}

std::string ClosedNote(std::string_view closeDate, std::string_view closeCauseName) {
    return Note("閉鎖: ", closeDate, closeCauseName);
}

std::string SuccessorNote(std::string_view successorNumber, std::string_view successorName) {
    return Note("承継先: ", successorNumber, successorName);
}

std::string NameDifferenceNote(std::string_view registeredName) {
    return Note("名称相違: 登録名称 ", registeredName, {});
}

std::string UnconfirmedInvoiceNote(bool individualsMissing, bool corporationsMissing) {
    std::string note = "インボイス未確認: ";
    // With both kinds missing the middle dot joins them into "個人・法人の全件データ未取込"; with one kind, only
    // that kind is named.
    if (individualsMissing) note += "個人";
    if (individualsMissing && corporationsMissing) note += "・";
    if (corporationsMissing) note += "法人";
    return note + "の全件データ未取込";
}

}  // namespace velmora::messages
