/*
 * Checks how a register entry becomes CorporationDetails. Rows are written as one full download
 * file, imported through RegisterFixture, looked up by corporate number and passed to DetailsOf.
 * Its result must equal a hand-built expectation, including the words that stand for kind and
 * closure codes. A second test checks DetailsReportNotes, which joins closure, successor and
 * registered-name notes into one line.
 */
#include "register/corporation_details.h"

#include <gtest/gtest.h>

#include "register_fixture.h"

namespace velmora::reg {

// Lets googletest print CorporationDetails field by field when an equality check fails; it sits in
// reg so that argument-dependent lookup finds it.
inline void PrintTo(const CorporationDetails& d, std::ostream* out) {
    *out << "{" << d.registeredName << " | " << d.registeredAddress << " | " << d.postCode << " | "
         << d.kindName << " | " << d.state << " | " << d.closeDate << " | " << d.closeCause << " | "
         << d.successorNumber << " | " << d.successorName << " | " << d.changeDate << "}";
}

namespace {

using CorporationDetailsTest = RegisterFixture;

// An open corporation's details; the closed ones' are added to it.
CorporationDetails Details(std::string name, std::string address, std::string postCode,
                           std::string kind) {
    // Builds the expectation for an open corporation: state "存続" and no closure fields, which the
    // closed cases fill in afterwards.
    CorporationDetails details;
    details.registeredName = std::move(name);
    details.registeredAddress = std::move(address);
    details.postCode = std::move(postCode);
    details.kindName = std::move(kind);
    details.state = "存続";
    return details;
}

TEST_F(CorporationDetailsTest, DetailsAreTheEntrysAsHeldWithItsWordsAndItsSuccessorsName) {
    const DownloadRow successor = Corporation(1, "株式会社承継");
    // A well-formed number that is never imported, so a merger that names it gets no successor
    // name.
    const std::string notHeld = test::CorporateNumberFrom(std::uint64_t{999999});
    struct Case {
        const char* what;
        DownloadRow row;
        CorporationDetails expected;
    };
    std::vector<Case> cases;
    const auto add = [&cases](const char* what, std::uint64_t serial, auto change,
                              CorporationDetails expected) {
        DownloadRow row = Corporation(serial, "株式会社ベルモラ");
        // Serial 7 gives "2020-01-07"; serials 10 to 13 reuse only the last digit, so 12 gives
        // "2020-01-02" again. That still suits a per-row check, because each expectation copies
        // its own row's date.
        row.changeDate = "2020-01-0" + std::to_string(serial % 10);
        // The change runs after the date is set, so a case could still override the date.
        change(row);
        expected.changeDate = row.changeDate;
        cases.push_back({what, row, std::move(expected)});
    };
    const auto open = [](const char* address, const char* kind) {
        return Details("株式会社ベルモラ", address, "1000005", kind);
    };
    add(
        "open", 2, [](DownloadRow&) {}, open("東京都千代田区本町2番", "株式会社"));
    add(
        "a kind of its own", 3,
        [](DownloadRow& r) {
            r.kind = "201";
            // The expected post code is empty along with the row's, while kind code 201 comes out
            // as the word the expectation gives.
            r.postCode = "";
        },
        Details("株式会社ベルモラ", "東京都千代田区本町3番", "", "地方公共団体"));
    add(
        "an unknown kind as its code", 4, [](DownloadRow& r) { r.kind = "999"; },
        open("東京都千代田区本町4番", "999"));
    add(
        "abroad", 5,
        [](DownloadRow& r) {
            r.kind = "401";
            r.prefectureName = r.cityName = r.streetNumber = "";
            r.prefectureCode = r.cityCode = r.postCode = "";
            r.addressOutside = "1 Main Street, New York, USA";
        },
        Details("株式会社ベルモラ", "1 Main Street, New York, USA", "", "外国会社等"));
    add(
        "hidden, blanked by the agency", 6,
        [](DownloadRow& r) {
            // With hihyoji set and the name and street blanked, the details keep an empty name and
            // an address of prefecture and city only.
            r.hihyoji = "1";
            r.name = "";
            r.streetNumber = "";
            r.kind = "499";
        },
        Details("", "東京都千代田区", "1000005", "その他"));
    const auto closed = [](const char* address, const char* cause, std::string number,
                           const char* name) {
        CorporationDetails details = Details("株式会社ベルモラ", address, "1000005", "株式会社");
        details.closed = true;
        details.state = "閉鎖";
        details.closeDate = "2024-03-31";
        details.closeCause = cause;
        details.successorNumber = std::move(number);
        details.successorName = name;
        return details;
    };
    // Builds the row change for a closed case; leaving out the successor number leaves that column
    // empty.
    const auto closing = [](const char* cause, std::string successorNumber = {}) {
        return [cause, successorNumber](DownloadRow& r) {
            r.closeDate = "2024-03-31";
            r.closeCause = cause;
            r.successorCorporateNumber = successorNumber;
        };
    };
    add("closed, liquidated", 7, closing("01"),
        closed("東京都千代田区本町7番", "清算の結了等", "", ""));
    // The successor's name is filled in only because the successor row itself is imported at the
    // start of the same file.
    add("merged, successor held", 8, closing("11", successor.corporateNumber),
        closed("東京都千代田区本町8番", "合併による解散等", successor.corporateNumber,
               "株式会社承継"));
    add("merged, successor not held", 9, closing("11", notHeld),
        closed("東京都千代田区本町9番", "合併による解散等", notHeld, ""));
    add("closed by the registrar", 10, closing("21"),
        closed("東京都千代田区本町10番", "登記官による閉鎖", "", ""));
    add("closed otherwise", 11, closing("31"),
        closed("東京都千代田区本町11番", "その他の清算の結了等", "", ""));
    // An empty cause stays empty rather than becoming a word.
    add("closed without a cause", 12, closing(""), closed("東京都千代田区本町12番", "", "", ""));
    add("an unknown cause as its code", 13, closing("41"),
        closed("東京都千代田区本町13番", "41", "", ""));

    // The successor goes first, and every case row follows it into the same Tokyo file.
    Rows rows{successor};
    for (const Case& c : cases) rows.push_back(c.row);
    ImportOrFail({Write("13_tokyo_all_20261130.csv", rows)});
    Register register_ = OpenRegister();
    for (const Case& c : cases) {
        const std::optional<RegisterEntry> entry =
            EntryFound(register_.FindByNumber(c.row.corporateNumber));
        ASSERT_TRUE(entry.has_value()) << c.what;
        const Result<CorporationDetails> details = DetailsOf(register_, *entry);
        ASSERT_TRUE(details.has_value()) << c.what;
        EXPECT_EQ(*details, c.expected) << c.what;
    }
}

TEST(CorporationDetailsNotes, TheReportNamesClosureSuccessorAndRegisteredNameWhereTheyMatter) {
    CorporationDetails open =
        Details("株式会社ベルモラ", "東京都千代田区本町1番", "1000005", "株式会社");
    // An open corporation with no name mismatch gets no notes at all; passing true adds only the
    // registered-name note.
    EXPECT_EQ(DetailsReportNotes(open, false), "");
    EXPECT_EQ(DetailsReportNotes(open, true), "名称相違: 登録名称 株式会社ベルモラ");
    CorporationDetails merged = open;
    merged.closed = true;
    merged.state = "閉鎖";
    merged.closeDate = "2024-03-31";
    merged.closeCause = "合併による解散等";
    merged.successorNumber = "1234567890123";
    merged.successorName = "株式会社承継";
    // Notes are joined with "、" in the order closure, successor, name mismatch.
    EXPECT_EQ(DetailsReportNotes(merged, true),
              "閉鎖: 2024-03-31 合併による解散等、承継先: 1234567890123 株式会社承継、"
              "名称相違: 登録名称 株式会社ベルモラ");
    merged.closeCause.clear();
    merged.successorName.clear();
    // With no cause, the closure note ends at the date; with no successor name, only the number
    // follows "承継先:".
    EXPECT_EQ(DetailsReportNotes(merged, false), "閉鎖: 2024-03-31、承継先: 1234567890123");
}

}  // namespace
}  // namespace velmora::reg
