/*
 * Drives ExtractionRun end to end through the fixture. The list goes to a temporary folder, and
 * the scripted source records each lookup as "search:" plus the cleaned name or "detail:" plus the
 * number. The host records the prepared total, each progress step and the finished outcome. The
 * tests pin down which lines become rows and which lookup each row gets. They also cover how rows
 * after a failed request wait for the site's next answer, and what the file, outcome and resume
 * line hold after completion, a stop, a list or output failure and an unreachable site.
 */
#include "lookup/extraction_run.h"

#include <gtest/gtest.h>

#include "extraction_run_fixture.h"
#include "platform/system_files.h"
#include "support/fake_run.h"
#include "support/output_line.h"
#include "support/test_files.h"
#include "texts/run_messages.h"

namespace velmora {
namespace {

using test::Sjis;
using test::TempDir;

// Texts as a code page 932 file holds them.
std::string Line(const std::string& number, const std::string& name, const std::string& address,
                 const std::string& url = "") {
    // Builds the expected output line from plain strings taken as code page 932 bytes, so tests
    // compare raw file bytes with what FormatOutputLine gives.
    return FormatOutputLine({Cp932String(AsCp932(number)), Cp932String(AsCp932(name)),
                             Cp932String(AsCp932(address)), Cp932String(AsCp932(url))});
}

using ExtractionRunTest = test::ExtractionRunFixture;

TEST_F(ExtractionRunTest, WritesOneCleanedLinePerRowAndSkipsTheTitleLine) {
    // The title line is skipped. The first row has a name and an address, so it is searched by its
    // cleaned name. The second has only a number, made half-width, so it gets a detail lookup. The
    // third lacks an address and the last has nothing in the three columns, so neither is looked
    // up.
    auto settings =
        Settings(Sjis("会社名,住所,番号\r\n"
                      "\"ABC(株)\",東京都千代田区1-2(3),\r\n"
                      "山田商事,,９２３４５６７８９０１２３\r\n"
                      "名前だけ,,\r\n"
                      "\r\n"
                      ",,,other\r\n"));
    const RunOutcome outcome = Run(settings);

    EXPECT_EQ(outcome.end, RunEnd::Completed);
    EXPECT_EQ(Output(), OutputHeaderBytes() +
                            Line("", Sjis("ABC（株）"), Sjis("東京都千代田区1-2-3-")) +
                            Line("9234567890123", Sjis("山田商事"), "") +
                            Line("", Sjis("名前だけ"), "") + Line("", "", ""));
    EXPECT_EQ(site_.calls,
              (std::vector<std::string>{"search:" + Sjis("ABC（株）"), "detail:9234567890123"}));
    // The blank line has no output line but still moves the progress on.
    EXPECT_EQ(host_.preparedTotals, std::vector<std::size_t>{5});
    // Five lines follow the title, so the prepared total and the last progress step are both 5.
    ASSERT_EQ(host_.progress.size(), 5u);
    EXPECT_EQ(host_.progress.back(), (std::pair<std::size_t, std::size_t>{5, 5}));
    EXPECT_EQ(outcome.handledRows, 5u);
}

TEST_F(ExtractionRunTest, SearchWinsOverTheNumberAndSiteValuesReachTheOutput) {
    site_.search = [](RowRecord& row, RunControl&) {
        row.corporateNumber = "9999999999999";
        row.sourceUrl = "https://site/henkorireki-johoto.html?selHouzinNo=9999999999999";
        return LookupResult{};
    };
    site_.detail = [](RowRecord& row, RunControl&) {
        row.companyName = "Detail \"Name\"";
        row.address = test::Cp932Of("大阪府大阪市北区");
        return LookupResult{};
    };
    // The first row has a name, an address and a number, yet it is searched by name. The search's
    // number and URL then replace the list's, while the list's name and address stay. The second
    // row has only a number, so the detail lookup's name and address are written beside the list's
    // number.
    auto settings = Settings("name,address,1111111111111\r\n,,9222222222222\r\n");
    settings.headerRow = false;
    Run(settings);
    EXPECT_EQ(site_.calls, (std::vector<std::string>{"search:name", "detail:9222222222222"}));
    EXPECT_EQ(Output(), OutputHeaderBytes() +
                            Line("9999999999999", "name", "address",
                                 "https://site/henkorireki-johoto.html?selHouzinNo=9999999999999") +
                            Line("9222222222222", "Detail \"Name\"", Sjis("大阪府大阪市北区")));
}

TEST_F(ExtractionRunTest, RowRangeFollowsHeaderOptionAndStartRow) {
    const struct {
        std::size_t lineCount;
        bool header;
        std::size_t startRow;
        RowRange expected;
    } cases[] = {
        {10, true, 0, {1, 9}},   {10, false, 0, {0, 10}}, {10, true, 1, {1, 9}},
        {10, false, 1, {0, 10}}, {10, true, 4, {3, 7}},   {10, false, 10, {9, 1}},
        {1, true, 0, {1, 0}},    {0, true, 0, {1, 0}},    {0, false, 0, {0, 0}},
    };
    for (const auto& c : cases) {
        // startRow counts lines from 1, and 0 means the same as 1. For 10 lines with a header and
        // startRow 4, the first row is index 3 and 10 − 3 = 7 rows remain. The header raises the
        // first index to 1 only when the start row does not pass it, and a list no longer than the
        // first index has 0 rows.
        const RowRange range = ComputeRowRange(c.lineCount, c.header, c.startRow);
        EXPECT_EQ(range.firstRowIndex, c.expected.firstRowIndex) << c.lineCount << c.startRow;
        EXPECT_EQ(range.totalRows, c.expected.totalRows) << c.lineCount << c.startRow;
    }
}

TEST_F(ExtractionRunTest, StartRowSkipsEarlierLinesAndLeavesThemOutOfTheTotal) {
    auto settings = Settings("title,x\r\nr1,a\r\nr2,a\r\nr3,a\r\n");
    // With the title line on, start row 3 is index 2, so the title and r1 are skipped and only two
    // rows count toward the total.
    settings.startRow = 3;
    Run(settings);
    EXPECT_EQ(Output(), OutputHeaderBytes() + Line("", "r2", "a") + Line("", "r3", "a"));
    EXPECT_EQ(host_.preparedTotals, std::vector<std::size_t>{2});
}

TEST_F(ExtractionRunTest, ListWithNothingToProcessWritesTheHeaderOnly) {
    const struct {
        const char* name;
        std::string list;
    } cases[] = {{"title_line_only", "title\r\n"}, {"empty", ""}};
    for (const auto& c : cases) {
        auto settings = Settings(c.list);
        // The host is reset for each case because Run expects exactly one finished outcome.
        host_ = {};
        const RunOutcome outcome = Run(settings);
        EXPECT_EQ(outcome.end, RunEnd::Completed) << c.name;
        EXPECT_EQ(outcome.totalRows, 0u) << c.name;
        EXPECT_EQ(host_.preparedTotals, std::vector<std::size_t>{0}) << c.name;
        EXPECT_EQ(Output(), OutputHeaderBytes()) << c.name;
    }
}

TEST_F(ExtractionRunTest, ListThatCannotBeReadToItsEndIsAFailureBeforeAnyRow) {
    const struct {
        const char* name;
        std::optional<std::string> list;  // nothing: the list is gone by the time the run starts
        Failure failure;
    } cases[] = {
        {"missing", std::nullopt, {FailureCode::ListMissing, "list"}},
        {"quote never closed",
         "n1,a1\r\n\"n2,a2\r\nn3,a3\r\n",
         {FailureCode::ListUnclosedQuote, {}, 2}},
        {"line over the limit",
         "n1,a1\r\n" + std::string(kMaxListLineBytes + 1, 'x') + "\r\n",
         {FailureCode::ListLineTooLong, {}, 2}},
    };
    for (const auto& c : cases) {
        auto settings = Settings(c.list.value_or(""));
        settings.headerRow = false;
        // The absent list is first written empty and then removed, so it is missing when the run
        // opens it.
        if (!c.list) std::filesystem::remove(settings.listPath);
        host_ = {};
        const RunOutcome outcome = Run(settings);
        EXPECT_EQ(outcome.end, RunEnd::Failed) << c.name;
        Failure named = c.failure;
        // A list that does not open is named; one that breaks inside has its line.
        if (!named.detail.empty()) named.detail = PathText(settings.listPath);
        EXPECT_EQ(outcome.failure, named) << c.name;
        EXPECT_TRUE(site_.calls.empty()) << c.name;
        // Even when the list fails, the output already holds its header and no lookup has run.
        EXPECT_EQ(Output(), OutputHeaderBytes()) << c.name;
    }
}

TEST_F(ExtractionRunTest, ListCutShortDuringTheRunEndsWithAnErrorAndTheLineToResumeFrom) {
    // Bigger than the reader's block, so the cut lands in a part not yet read.
    std::string list;
    for (int i = 1; i <= 10000; ++i) list += "n" + std::to_string(i) + ",address\r\n";
    auto settings = Settings(list);
    settings.headerRow = false;
    site_.search = [&](RowRecord& row, RunControl&) {
        // The first row's search truncates the list to 100000 bytes, well short of all 10000
        // lines, so a later read runs out and the run ends as ListReadFailed.
        if (row.companyName == "n1") std::filesystem::resize_file(settings.listPath, 100000);
        return LookupResult{};
    };
    const RunOutcome outcome = Run(settings);
    EXPECT_EQ(outcome.end, RunEnd::Failed);
    EXPECT_EQ(outcome.failure->code, FailureCode::ListReadFailed);
    EXPECT_LT(outcome.handledRows, 10000u);
    // With no title line, the resume line is the 1-based line of the first row not handled.
    EXPECT_EQ(outcome.resumeLine, outcome.handledRows + 1);
}

TEST_F(ExtractionRunTest, ColumnsBeyondTheRowLeaveValuesEmpty) {
    auto settings = Settings("a\r\n");
    settings.headerRow = false;
    // Column indices past the row's single field read as empty values, so no lookup is made.
    settings.columns = {5, 6, 7};
    Run(settings);
    EXPECT_EQ(Output(), OutputHeaderBytes() + Line("", "", ""));
    EXPECT_TRUE(site_.calls.empty());
}

TEST_F(ExtractionRunTest, ValuesOfOneRowNeverReachTheNext) {
    site_.search = [](RowRecord& row, RunControl&) {
        row.corporateNumber = "9999999999999";
        row.sourceUrl = "https://site/?n=9999999999999";
        return LookupResult{};
    };
    // A long name with doubled quotes, then rows that lack columns or hold shorter values.
    auto settings =
        Settings("\"Long \"\"Name\"\" Holdings\",\"Address \"\"1\"\"\"\r\nB\r\n\"C\",,\r\n,d,\r\n");
    settings.headerRow = false;
    Run(settings);
    EXPECT_EQ(site_.calls, std::vector<std::string>{"search:Long Name Holdings"});
    EXPECT_EQ(Output(), OutputHeaderBytes() +
                            Line("9999999999999", "Long Name Holdings", "Address 1",
                                 "https://site/?n=9999999999999") +
                            Line("", "B", "") + Line("", "C", "") + Line("", "", "d"));
}

TEST_F(ExtractionRunTest, StopEndsTheRunAfterTheCurrentRowWithItsLineWritten) {
    auto settings = Settings("n1,a1\r\nn2,a2\r\nn3,a3\r\nn4,a4\r\n");
    settings.headerRow = false;
    settings.waitSetting = "9";
    site_.search = [](RowRecord& row, RunControl& control) {
        if (row.companyName == "n2") {
            static_cast<ExtractionRun&>(control).RequestStop();
            control.WaitAfterRequest();  // a stopped run does not pause
            // The lookup still returns success, so n2 is written with the number it set, and the
            // run stops before n3.
            row.corporateNumber = "2";
        }
        return LookupResult{};
    };
    const RunOutcome outcome = Run(settings);
    EXPECT_EQ(outcome.end, RunEnd::Stopped);
    EXPECT_EQ(Output(), OutputHeaderBytes() + Line("", "n1", "a1") + Line("2", "n2", "a2"));
    EXPECT_EQ(host_.progress.size(), 2u);
    EXPECT_TRUE(sleeper_.pauses.empty());
    EXPECT_EQ(outcome.resumeLine, 3u);
}

TEST_F(ExtractionRunTest, StopWhileTheListIsCountedEndsBeforeAnyRow) {
    std::string list;
    for (int i = 0; i < 20000; ++i) list += "name,address\r\n";
    auto settings = Settings(list);
    ExtractionRun run(settings, site_, host_, sleeper_);
    run.RequestStop();
    run.Execute();
    ASSERT_EQ(host_.finished.size(), 1u);
    EXPECT_EQ(host_.finished[0].end, RunEnd::Stopped);
    EXPECT_EQ(host_.finished[0].resumeLine, 2u);
    EXPECT_TRUE(site_.calls.empty());
    EXPECT_EQ(Output(), OutputHeaderBytes());
}

// Each row's name says how its lookup ends: ok, fail (a failed request), gone (the site cannot
// serve), stop (cut off before an answer), err (the run cannot go on); "-" rows need no lookup.
TEST_F(ExtractionRunTest, RowsOfFailedRequestsWaitForTheSiteToAnswerAgain) {
    const struct {
        const char* name;
        std::vector<std::string> rows;
        RunEnd end;
        std::vector<std::string> written;
        std::size_t resumeLine;
    } cases[] = {
        {"isolated failure keeps the list's values",
         {"ok1", "fail2", "ok3"},
         RunEnd::Completed,
         {"ok1", "fail2", "ok3"},
         0},
        {"failures at the end that do not condemn the site",
         {"ok1", "fail2", "fail3"},
         RunEnd::Completed,
         {"ok1", "fail2", "fail3"},
         0},
        {"site gone: its failed rows are left out",
         {"ok1", "fail2", "fail3", "gone4", "ok5"},
         RunEnd::SiteUnreachable,
         {"ok1"},
         2},
        {"rows between failures wait with them",
         {"ok1", "fail2", "-3", "gone4"},
         RunEnd::SiteUnreachable,
         {"ok1"},
         2},
        {"a row that needs no lookup is written at once otherwise",
         {"-1", "ok2", "-3"},
         RunEnd::Completed,
         {"-1", "ok2", "-3"},
         0},
        {"the answer after a failure releases the waiting rows in order",
         {"fail1", "-2", "ok3", "gone4"},
         RunEnd::SiteUnreachable,
         {"fail1", "-2", "ok3"},
         4},
        {"stop cutting off a request leaves that row out",
         {"ok1", "stop2", "ok3"},
         RunEnd::Stopped,
         {"ok1"},
         2},
        {"failure of the run leaves its row out",
         {"fail1", "err2", "ok3"},
         RunEnd::Failed,
         {"fail1"},
         2},
    };
    for (const auto& c : cases) {
        std::string list;
        // Rows starting with "-" get an empty address, so they need no lookup; the others carry
        // "address".
        for (const auto& row : c.rows) list += row + (row[0] == '-' ? ",\r\n" : ",address\r\n");
        auto settings = Settings(list);
        settings.headerRow = false;
        host_ = {};
        site_.search = [](RowRecord& row, RunControl&) {
            using Status = LookupResult::Status;
            const Cp932View name = row.companyName;
            // The number is set before any status is returned, so written rows that failed their
            // request carry "found" too.
            row.corporateNumber = "found";
            if (name.starts_with("fail")) return LookupResult{Status::RequestFailed, {}};
            if (name.starts_with("gone")) return LookupResult{Status::SiteUnreachable, {}};
            if (name.starts_with("stop")) return LookupResult{Status::Stopped, {}};
            if (name.starts_with("err")) {
                return LookupResult{Status::Failed, Failure{FailureCode::DatabaseFailed, "db"}};
            }
            return LookupResult{};
        };
        const RunOutcome outcome = Run(settings);
        EXPECT_EQ(outcome.end, c.end) << c.name;
        EXPECT_EQ(outcome.resumeLine, c.resumeLine) << c.name;
        std::string expected = OutputHeaderBytes();
        for (const auto& row : c.written) {
            expected += Line(row[0] == '-' ? "" : "found", row, row[0] == '-' ? "" : "address");
        }
        EXPECT_EQ(Output(), expected) << c.name;
    }
}

TEST_F(ExtractionRunTest, EndingLookupKeepsRowsWrittenSoFar) {
    const struct {
        LookupResult result;
        RunEnd end;
        Failure failure;
    } cases[] = {
        {{LookupResult::Status::SiteUnreachable, {}},
         RunEnd::SiteUnreachable,
         {FailureCode::SiteUnreachable, {}}},
        {{LookupResult::Status::Failed, Failure{FailureCode::DatabaseFailed, "broken"}},
         RunEnd::Failed,
         {FailureCode::DatabaseFailed, "broken"}},
    };
    for (const auto& c : cases) {
        auto settings = Settings("n1,a1\r\nn2,a2\r\nn3,a3\r\n");
        settings.headerRow = false;
        host_ = {};
        site_.search = [&c](RowRecord& row, RunControl&) {
            // Only n2 gets the ending result. n1 is looked up normally and n3 is never reached.
            return row.companyName == "n2" ? c.result : LookupResult{};
        };
        const RunOutcome outcome = Run(settings);
        EXPECT_EQ(outcome.end, c.end);
        EXPECT_EQ(outcome.failure, c.failure);
        // n2 was never looked up: written blank it would read as "not found".
        EXPECT_EQ(Output(), OutputHeaderBytes() + Line("", "n1", "a1"));
        EXPECT_EQ(outcome.handledRows, 1u);
        EXPECT_EQ(outcome.resumeLine, 2u);
    }
}

TEST_F(ExtractionRunTest, OutputThatCannotBeCreatedEndsAsFailureWithoutWritingAnything) {
    auto settings = Settings("n1,a1\r\n");
    settings.outputPath = dir_ / "missing" / "out.csv";
    // The list bytes are kept to show that the failed run leaves the list untouched.
    const std::string list = test::ReadBytes(settings.listPath);
    const RunOutcome outcome = Run(settings);
    EXPECT_EQ(outcome.end, RunEnd::Failed);
    // The failure names the output path. No progress step is reported and no lookup is made.
    EXPECT_EQ(outcome.failure,
              (Failure{FailureCode::OutputNotCreated, settings.outputPath.string()}));
    EXPECT_TRUE(host_.progress.empty());
    EXPECT_TRUE(site_.calls.empty());
    EXPECT_EQ(test::ReadBytes(settings.listPath), list);
}

TEST_F(ExtractionRunTest, FinishingEndsTheSourceAndClearsRunningBeforeNotifying) {
    auto settings = Settings("n1,a1\r\n");
    settings.headerRow = false;
    bool runningDuringWork = false;
    ExtractionRun* current = nullptr;
    // The search reads IsRunning mid-run, and the host's finish callback reads it along with the
    // source's end count. Together they fix the order: the source ends and running clears before
    // the host is told.
    site_.search = [&](RowRecord&, RunControl&) {
        runningDuringWork = current->IsRunning();
        return LookupResult{};
    };
    int endedAtFinish = 0;
    bool runningAtFinish = true;
    host_.onFinished = [&] {
        runningAtFinish = current->IsRunning();
        endedAtFinish = site_.ended;
    };
    ExtractionRun run(settings, site_, host_, sleeper_);
    current = &run;
    run.Execute();
    EXPECT_EQ(site_.begun, 1);
    EXPECT_TRUE(runningDuringWork);
    EXPECT_FALSE(runningAtFinish);
    EXPECT_EQ(endedAtFinish, 1);
    // After finishing, the run reports a stop as requested even though nothing asked for one.
    EXPECT_TRUE(run.StopRequested());
}

TEST_F(ExtractionRunTest, SourceThatCannotBeginFailsTheRunBeforeAnyRow) {
    auto settings = Settings("n1,a1\r\n");
    // The source refuses to begin, so the run fails with that same failure before the output is
    // ever created, and the source is still ended once.
    site_.beginFailure = Failure{FailureCode::WorkFileFailed, "/nowhere"};
    const RunOutcome outcome = Run(settings);
    EXPECT_EQ(outcome.end, RunEnd::Failed);
    EXPECT_EQ(outcome.failure, site_.beginFailure);
    EXPECT_TRUE(site_.calls.empty());
    EXPECT_FALSE(std::filesystem::exists(settings.outputPath));
    EXPECT_EQ(site_.ended, 1);
}

TEST_F(ExtractionRunTest, TheListFileIsNeverChanged) {
    // Quotes, brackets and a blank line are all things cleaning would change, yet the list's bytes
    // must stay the same after the run.
    const std::string list = Sjis("\"a\",b\r\n(株),東京都\r\n\r\n");
    auto settings = Settings(list);
    Run(settings);
    EXPECT_EQ(test::ReadBytes(settings.listPath), list);
}

}  // namespace
}  // namespace velmora
