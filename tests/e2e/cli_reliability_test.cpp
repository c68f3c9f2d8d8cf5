// velmora-cli when things go wrong around it: runs side by side on one data folder, a work file
// that cannot be written, a site that answers without serving, Ctrl-C and kill -9 mid-run,
// outputs and lists a run must refuse, lists in other encodings, and pages with odd values.

#include <iconv.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "site_run_fixture.h"
#include "support/match_summary.h"

namespace velmora::test {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Long enough for any healthy run here; a run still going then has hung.
constexpr seconds kRunLimit{60};

const std::vector<std::string> kColumns{"--name-column",   "0", "--address-column", "1",
                                        "--number-column", "2"};

/** What a detail page of the sample corpus shows: the name, and prefecture + city + street. */
struct Corporation {
    std::string name;
    std::string address;
};

const std::map<std::string, Corporation>& SampleCorpus() {
    static const std::map<std::string, Corporation> corpus = [] {
        std::map<std::string, Corporation> byNumber;
        std::ifstream in(VELMORA_SITE_SIM_SAMPLE_CORPUS);
        std::string line;
        std::getline(in, line);  // titles
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::vector<std::string> fields(1);
            for (const char c : line) {
                if (c == ',') {
                    fields.emplace_back();
                } else {
                    fields.back() += c;
                }
            }
            if (fields.size() < 6) continue;
            byNumber[fields[0]] = {fields[1], fields[3] + fields[4] + fields[5]};
        }
        return byNumber;
    }();
    return corpus;
}

/**
 * A list row: a search row has a name and an address (and `number` is what the search finds); a
 * number row has only its number and takes name and address from the detail page.
 */
struct ListRow {
    std::string name;
    std::string address;
    std::string number;

    bool IsSearch() const { return !name.empty(); }
};

const std::vector<ListRow> kNumberRows = {
    {"", "", "4010001087461"}, {"", "", "9120001135502"}, {"", "", "3010001064073"},
    {"", "", "3430002018845"}, {"", "", "4011003012977"}, {"", "", "1020003004516"},
};

const std::vector<ListRow> kSearchRows = {
    {"山田商事株式会社", "大阪府大阪市北区梅田2-4-9", "9120001135502"},
    {"株式会社さくら精機", "東京都中央区日本橋本町2-5-1", "3010001064073"},
    {"北斗運輸株式会社", "北海道旭川市宮下通8丁目1", "6450001004412"},
    {"株式会社静岡茶園", "静岡県静岡市葵区追手町9-6", "7080001031567"},
    {"株式会社琉球ブルー", "沖縄県那覇市久茂地1丁目1-1", "1360001017592"},
};

// Requests: 1 warm-up, 2 detail of row 1, 3 top page and 4 search of row 2, 5 detail of row 3.
const std::vector<ListRow> kMixedRows = {
    {"", "", "4010001087461"},
    {"山田商事株式会社", "大阪府大阪市北区梅田2-4-9", "9120001135502"},
    {"", "", "3010001064073"},
};

std::string ListText(const std::vector<ListRow>& rows) {
    std::string text = "会社名,住所,法人番号\r\n";
    for (const ListRow& row : rows) {
        text += row.name + "," + row.address + "," + (row.IsSearch() ? "" : row.number) + "\r\n";
    }
    return text;
}

// The number column is given only when a row has a number: the start checks refuse it otherwise.
std::vector<std::string> ColumnsFor(const std::vector<ListRow>& rows) {
    const bool numbers =
        std::any_of(rows.begin(), rows.end(), [](const ListRow& row) { return !row.IsSearch(); });
    return numbers ? kColumns : std::vector<std::string>(kColumns.begin(), kColumns.begin() + 4);
}

std::string Utf16WithBom(const std::string& utf8, bool bigEndian) {
    std::string converted = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    iconv_t converter = iconv_open(bigEndian ? "UTF-16BE" : "UTF-16LE", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        ADD_FAILURE() << "iconv has no UTF-16";
        return converted;
    }
    std::string input = utf8;
    std::string output(utf8.size() * 4, '\0');
    char* in = input.data();
    char* out = output.data();
    std::size_t inLeft = input.size();
    std::size_t outLeft = output.size();
    if (iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) {
        ADD_FAILURE() << "cannot convert to UTF-16: " << utf8;
    }
    iconv_close(converter);
    return converted + output.substr(0, output.size() - outLeft);
}

class CliReliabilityTest : public SiteRunTest {
  protected:
    /** The output line of a row whose lookup was answered. */
    std::string LookedUp(const ListRow& row) const {
        if (row.IsSearch()) {
            return OutputLine(row.number, row.name, row.address, DetailUrl(row.number));
        }
        const auto found = SampleCorpus().find(row.number);
        if (found == SampleCorpus().end()) {
            ADD_FAILURE() << row.number << " is not in the sample corpus";
            return {};
        }
        return OutputLine(row.number, found->second.name, found->second.address,
                          DetailUrl(row.number));
    }

    /** The output line of a row whose request failed once: the list's own values. */
    static std::string ListValues(const ListRow& row) {
        return OutputLine(row.IsSearch() ? "" : row.number, row.name, row.address, "");
    }

    /** The whole output (UTF-8) when the first `count` rows were looked up. */
    std::string LookedUpOutput(const std::vector<ListRow>& rows, std::size_t count) const {
        std::string text = kOutputHeader;
        for (std::size_t i = 0; i < count && i < rows.size(); ++i) text += LookedUp(rows[i]);
        return text;
    }

    ProcessResult CliWithin(const std::vector<std::string>& extra, seconds limit) const {
        ChildProcess cli(VELMORA_CLI, RunArguments(extra), dir_.Path());
        return cli.Wait(limit);
    }

    static std::string Interrupted(std::size_t resumeLine) {
        const std::string line = std::to_string(resumeLine);
        return "抽出処理を中断しました。\n" + line + "行目から再開できます。 (--start-row " + line +
               ")\n";
    }
};

// Each run has a work file of its own: with one shared file, pages of one run would be read as
// the other's answers and companies would land in the wrong list.
TEST_F(CliReliabilityTest, TwoRunsOnOneDataFolderKeepTheirOwnPages) {
    StartSite({"--delay-ms", "30"});
    const std::vector<std::vector<std::string>> lists = {
        {"4010001087461", "9120001135502", "3010001064073", "3430002018845", "4011003012977",
         "9120001135502", "1020003004516", "8180001120334", "9012301045128", "8370001028830",
         "4010001087461", "6450001004412", "7100002011706", "9120001187733"},
        {"6130003006281", "3140001093357", "5290001061149", "5290801013365", "7240001052290",
         "9500002008164", "6130003006281", "1360001017592", "1330001030458", "8220001019976",
         "6010403021834", "5290001061149", "7020001077120", "3020101038447", "1010001140677"},
    };
    struct Run {
        std::filesystem::path folder;
        std::filesystem::path list;
        std::filesystem::path output;
        std::unique_ptr<ChildProcess> process;
    };
    std::vector<Run> runs;
    for (std::size_t i = 0; i < lists.size(); ++i) {
        Run run;
        run.folder = dir_ / ("run" + std::to_string(i));
        std::filesystem::create_directory(run.folder);
        run.list = run.folder / "list.csv";
        run.output = run.folder / "out.csv";
        std::string list = "法人番号\r\n";
        for (const auto& number : lists[i]) list += number + "\r\n";
        WriteBytes(run.list, Sjis(list));
        runs.push_back(std::move(run));
    }
    for (Run& run : runs) {
        run.process = std::make_unique<ChildProcess>(
            VELMORA_CLI,
            std::vector<std::string>{"--list", run.list.string(), "--output", run.output.string(),
                                     "--data-dir", DataDir().string(), "--site", site_->Base(),
                                     "--number-column", "0"},
            run.folder);
    }

    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE("run " + std::to_string(i));
        const auto result = runs[i].process->Wait(kRunLimit);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, MatchSummaryShown({.match = lists[i].size()}));
        std::string expected = kOutputHeader;
        for (const auto& number : lists[i]) expected += LookedUp({"", "", number});
        EXPECT_EQ(ReadBytes(runs[i].output), Sjis(expected));
    }
    EXPECT_FALSE(test::HoldsWorkFile(DataDir()));

    // The runs did overlap: each asked for a page of its list before the other's last page.
    std::vector<std::size_t> firstOf(runs.size(), SIZE_MAX);
    std::vector<std::size_t> lastOf(runs.size(), 0);
    const auto log = site_->Log();
    for (std::size_t at = 0; at < log.size(); ++at) {
        const std::string path = log[at]["path"];
        for (std::size_t i = 0; i < lists.size(); ++i) {
            for (const auto& number : lists[i]) {
                if (path.ends_with("=" + number)) {
                    firstOf[i] = std::min(firstOf[i], at);
                    lastOf[i] = at;
                }
            }
        }
    }
    EXPECT_LT(firstOf[0], lastOf[1]);
    EXPECT_LT(firstOf[1], lastOf[0]);
}

// The file-size limit makes every write past 100 KiB fail (SIGXFSZ ignored, so the write only
// reports EFBIG): the output's few lines fit, a page padded to 400 KB does not.
TEST_F(CliReliabilityTest, WorkFileThatCannotBeWrittenEndsTheRunWithTheRowsBefore) {
    const struct {
        const char* name;
        std::vector<ListRow> rows;
        int paddedFromRequest;
        std::size_t rowsKept;
        std::size_t resumeLine;
    } cases[] = {
        {"warm-up page", kNumberRows, 1, 0, 2},
        {"detail page", kNumberRows, 3, 1, 3},
        {"top page", kMixedRows, 3, 1, 3},
        {"search results", kMixedRows, 4, 1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        site_.reset();
        StartSite();
        ASSERT_EQ(
            site_->Control("pad_bytes=400000&from_request=" + std::to_string(c.paddedFromRequest)),
            200);
        WriteList(ListText(c.rows));
        std::vector<std::string> arguments{"-c", "trap '' XFSZ; ulimit -f 200; exec \"$0\" \"$@\"",
                                           VELMORA_CLI};
        for (auto& argument : RunArguments(ColumnsFor(c.rows))) arguments.push_back(argument);

        ChildProcess cli("/bin/sh", arguments, dir_.Path());
        const auto result = cli.Wait(kRunLimit);

        EXPECT_EQ(result.exitCode, 1);
        const std::string resume = std::to_string(c.resumeLine);
        // The run ends at the row whose page was lost: the rows before it are all it handled.
        const std::string summary =
            c.rowsKept > 0 ? MatchSummaryShown({.match = c.rowsKept}) : std::string();
        EXPECT_EQ(result.err,
                  summary +
                      "作業ファイルを書き込めませんでした。データフォルダを確認してください。\n" +
                      DataDir().string() + "\n" + resume + "行目から再開できます。 (--start-row " +
                      resume + ")\n");
        // The row whose page was lost is not written blank: it is left for the next run.
        EXPECT_EQ(Output(), Sjis(LookedUpOutput(c.rows, c.rowsKept)));
        EXPECT_FALSE(test::HoldsWorkFile(DataDir()));
    }
}

// The site answers, but with nothing a row can be read from: three such requests in a row end
// the run, and the rows they were for are left for the run that resumes.
TEST_F(CliReliabilityTest, SiteThatAnswersWithoutServingEndsTheRunAsUnreachable) {
    struct Seen {
        std::size_t rowsKept;  // a run that kept none has no summary line
        std::size_t resumeLine;
        std::size_t requests;  // logged site requests
        std::size_t posts;     // searches among them
        bool retried;          // each failed request was waited out once and sent again
    };
    const struct {
        const char* name;
        std::vector<std::string> siteArguments;
        std::string control;  // posted before the run; empty for none
        const std::vector<ListRow>& rows;
        Seen seen;
    } cases[] = {
        // The warm-up fails: the run ends at once.
        {"maintenance 503", {"--status", "503"}, "", kNumberRows, {0, 2, 1, 0, false}},
        {"503 asking for an hour",
         {"--status", "503", "--retry-after", "3600"},
         "",
         kNumberRows,
         {0, 2, 1, 0, false}},
        {"403 from request 3", {}, "status=403&from_request=3", kNumberRows, {1, 3, 5, 0, false}},
        {"500 from request 3", {}, "status=500&from_request=3", kNumberRows, {1, 3, 5, 0, false}},
        {"503 with Retry-After 1 from request 3",
         {},
         "status=503&retry_after=1&from_request=3",
         kNumberRows,
         {1, 3, 8, 0, true}},
        {"429 with Retry-After 1 on searches",
         {},
         "status=429&retry_after=1&from_request=2",
         kSearchRows,
         {0, 2, 7, 0, true}},
        // The warm-up is a detail page and works; no top page holds a token, so no search goes out.
        {"top page without token", {"--no-token"}, "", kSearchRows, {0, 2, 4, 0, false}},
        {"detail body cut short",
         {},
         "cut_body=1&from_request=3",
         kNumberRows,
         {1, 3, 5, 0, false}},
        // The first row's search results are cut, then the next two rows' top pages.
        {"search body cut short",
         {},
         "cut_body=1&from_request=3",
         kSearchRows,
         {0, 2, 5, 1, false}},
        {"page over 16 MiB",
         {},
         "pad_bytes=17000000&from_request=3",
         kNumberRows,
         {1, 3, 5, 0, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        site_.reset();
        StartSite(c.siteArguments);
        if (!c.control.empty()) {
            ASSERT_EQ(site_->Control(c.control), 200);
        }
        WriteList(ListText(c.rows));

        const auto result = CliWithin(ColumnsFor(c.rows), kRunLimit);

        EXPECT_EQ(result.exitCode, 1);
        const std::string summary =
            c.seen.rowsKept > 0 ? MatchSummaryShown({.match = c.seen.rowsKept}) : std::string();
        EXPECT_EQ(result.err, summary + UnreachableShown(c.seen.resumeLine));
        EXPECT_EQ(Output(), Sjis(LookedUpOutput(c.rows, c.seen.rowsKept)));
        EXPECT_FALSE(test::HoldsWorkFile(DataDir()));
        for (const auto& entry : std::filesystem::directory_iterator(DataDir())) {
            EXPECT_LT(entry.file_size(), std::uintmax_t{16} << 20) << entry.path();
        }
        const auto log = site_->Log();
        EXPECT_EQ(log.size(), c.seen.requests);
        EXPECT_EQ(Requests("POST", "/kensaku-kekka.html").size(), c.seen.posts);
        // A retried request goes out again unchanged, right after its first try.
        if (c.seen.retried) {
            for (std::size_t at = c.seen.rowsKept + 2; at < log.size(); at += 2) {
                EXPECT_EQ(log[at]["path"], log[at - 1]["path"]) << at;
                EXPECT_EQ(log[at]["method"], log[at - 1]["method"]) << at;
                EXPECT_EQ(log[at]["body"], log[at - 1]["body"]) << at;
            }
        }
    }
}

// One failed request is no outage: a Retry-After is waited out, a lone failure keeps its row with
// the list's own values, and the run goes on to its end.
TEST_F(CliReliabilityTest, RequestThatFailsOnceDoesNotEndTheRun) {
    const struct {
        const char* name;
        std::string fault;  // posted for request `at` only
        std::string repair;
        int at;
        std::size_t unansweredRow;  // 1-based row written with the list's values; 0 for none
    } cases[] = {
        {"503 Retry-After 1 on the warm-up", "status=503&retry_after=1", "status=0", 1, 0},
        {"503 Retry-After 1 on a detail page", "status=503&retry_after=1", "status=0", 2, 0},
        {"429 Retry-After 1 on a top page", "status=429&retry_after=1", "status=0", 3, 0},
        // The 503 used up no token: the search goes out again with the same one.
        {"503 Retry-After 1 on a search", "status=503&retry_after=1", "status=0", 4, 0},
        {"dropped detail request", "drop=1", "drop=0", 2, 1},
        {"500 on a search", "status=500", "status=0", 4, 2},
        {"cut detail page", "cut_body=1", "cut_body=0", 5, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        site_.reset();
        StartSite();
        ASSERT_EQ(site_->Control(c.fault + "&from_request=" + std::to_string(c.at)), 200);
        ASSERT_EQ(site_->Control(c.repair + "&from_request=" + std::to_string(c.at + 1)), 200);
        WriteList(ListText(kMixedRows));

        const auto result = CliWithin(kColumns, kRunLimit);

        EXPECT_EQ(result.exitCode, 0) << result.err;
        const std::size_t failed = c.unansweredRow == 0 ? 0 : 1;
        EXPECT_EQ(result.err,
                  MatchSummaryShown({.match = kMixedRows.size() - failed, .failed = failed}));
        std::string expected = kOutputHeader;
        for (std::size_t row = 1; row <= kMixedRows.size(); ++row) {
            const ListRow& listRow = kMixedRows[row - 1];
            expected += row == c.unansweredRow ? ListValues(listRow) : LookedUp(listRow);
        }
        EXPECT_EQ(Output(), Sjis(expected));
        EXPECT_FALSE(test::HoldsWorkFile(DataDir()));
        const auto log = site_->Log();
        const bool retried = c.unansweredRow == 0;
        ASSERT_EQ(log.size(), retried ? 6u : 5u);
        if (retried) {
            const auto& first = log[static_cast<std::size_t>(c.at - 1)];
            const auto& again = log[static_cast<std::size_t>(c.at)];
            EXPECT_NE(first["status"], 200);
            EXPECT_EQ(again["status"], 200);
            EXPECT_EQ(again["method"], first["method"]);
            EXPECT_EQ(again["path"], first["path"]);
            EXPECT_EQ(again["body"], first["body"]);
        }
    }
}

TEST_F(CliReliabilityTest, InterruptLeavesOutTheRowUnderWayAndCompletesAnAnsweredOne) {
    const struct {
        const char* name;
        std::vector<ListRow> rows;
        std::string control;
        const char* wait;
        std::size_t signalAt;  // the request the signal follows
        bool answered;         // it follows that request's answer, in the pause after it
        std::size_t rowsKept;
        std::size_t resumeLine;
    } cases[] = {
        {"detail request under way", kNumberRows, "delay_ms=20000&from_request=3", "1", 3, false, 1,
         3},
        {"detail body stalled", kNumberRows, "stall_ms=20000&from_request=3", "1", 3, false, 1, 3},
        {"search under way", kMixedRows, "delay_ms=20000&from_request=4", "1", 4, false, 1, 3},
        {"pause after a detail answer", kNumberRows, "", "9", 2, true, 1, 3},
        {"pause after a search answer", kSearchRows, "", "9", 3, true, 1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        site_.reset();
        StartSite();
        if (!c.control.empty()) {
            ASSERT_EQ(site_->Control(c.control), 200);
        }
        WriteList(ListText(c.rows));

        auto arguments = ColumnsFor(c.rows);
        arguments.insert(arguments.end(), {"--wait", c.wait});
        ChildProcess cli(VELMORA_CLI, RunArguments(arguments), dir_.Path());
        if (c.answered) {
            ASSERT_TRUE(site_->WaitForRequest(
                [&c](const nlohmann::json& entry) { return entry["seq"] == c.signalAt; },
                seconds(30)));
            // The log line is written as the answer goes out; give the answer time to arrive.
            std::this_thread::sleep_for(seconds(1));
        } else {
            ASSERT_TRUE(site_->WaitForArrivals(static_cast<long>(c.signalAt), seconds(30)));
        }
        cli.Signal(SIGINT);
        const auto result = cli.Wait(seconds(30));

        EXPECT_EQ(result.exitCode, 130);
        EXPECT_EQ(result.err, MatchSummaryShown({.match = c.rowsKept}) + Interrupted(c.resumeLine));
        EXPECT_EQ(Output(), Sjis(LookedUpOutput(c.rows, c.rowsKept)));
        EXPECT_FALSE(test::HoldsWorkFile(DataDir()));
    }
}

// Output lines reach the file whole and at once: a kill at any moment leaves the header and
// complete lines, every row answered before the last request among them.
TEST_F(CliReliabilityTest, HardKillLeavesOnlyCompleteLines) {
    std::vector<ListRow> rows;
    for (const auto& [number, corporation] : SampleCorpus()) rows.push_back({"", "", number});
    const struct {
        std::size_t killAfterRequest;
        milliseconds extraDelay;
    } kills[] = {
        {1, milliseconds(0)}, {3, milliseconds(0)}, {4, milliseconds(150)}, {5, milliseconds(320)}};
    for (const auto& kill : kills) {
        SCOPED_TRACE("after request " + std::to_string(kill.killAfterRequest) + " + " +
                     std::to_string(kill.extraDelay.count()) + " ms");
        site_.reset();
        StartSite({"--delay-ms", "50"});
        WriteList(ListText(rows));
        ChildProcess cli(VELMORA_CLI, RunArguments(kColumns), dir_.Path());
        ASSERT_TRUE(site_->WaitForRequest(
            [&kill](const nlohmann::json& entry) { return entry["seq"] == kill.killAfterRequest; },
            seconds(30)));
        std::this_thread::sleep_for(kill.extraDelay);
        cli.Signal(SIGKILL);
        EXPECT_EQ(cli.Wait(seconds(30)).exitCode, 128 + SIGKILL);

        const std::string output = Output();
        ExpectCompleteOutput(output, "killed");
        const std::string whole = Sjis(LookedUpOutput(rows, rows.size()));
        EXPECT_EQ(output, whole.substr(0, output.size()));
        // Request k + 2 goes out only after row k's line was written.
        const std::size_t answered = kill.killAfterRequest >= 3 ? kill.killAfterRequest - 2 : 0;
        EXPECT_GE(output.size(), Sjis(LookedUpOutput(rows, answered)).size());
    }
}

TEST_F(CliReliabilityTest, NonPlainAndProgramFilesAreRefused) {
    const std::string notRegular =
        "出力先に通常のファイル以外は指定できません。\n"
        "別のファイル名を指定してください。\n";
    const std::string programFile =
        "プログラムが使用するファイルは指定できません。\n"
        "別のファイル名を指定してください。\n";
    const std::string list = ListText(kNumberRows);
    const struct {
        const char* name;
        std::function<std::filesystem::path()> make;  // makes the file and returns its path
        bool isList;                                  // the file is the list, not the output
        const std::string& message;
    } cases[] = {
        {"FIFO",
         [&] {
             const auto path = dir_ / "out.fifo";
             EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
             return path;
         },
         false, notRegular},
        {"socket",
         [&] {
             const auto path = dir_ / "o.sock";
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             EXPECT_LT(path.string().size(), sizeof address.sun_path);
             path.string().copy(address.sun_path, sizeof address.sun_path - 1);
             const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
             EXPECT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
             ::close(socket);
             return path;
         },
         false, notRegular},
        {"device node",
         [&] {
             const auto path = dir_ / "out.dev";
             EXPECT_EQ(::mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)), 0);  // /dev/null's
             return path;
         },
         false, notRegular},
        {"the database", [&] { return DataDir() / "vlm_data.db"; }, false, programFile},
        {"the database spelt another way",
         [&] { return DataDir() / ".." / DataDir().filename() / "vlm_data.db"; }, false,
         programFile},
        {"the settings",
         [&] {
             WriteBytes(DataDir() / "vlm.ini", "[settings]\r\nwait=1\r\n");
             return DataDir() / "vlm.ini";
         },
         false, programFile},
        {"the old work file", [&] { return DataDir() / "tmp.dat"; }, false, programFile},
        {"a run's work file", [&] { return DataDir() / "tmp-00ff12ab.dat"; }, false, programFile},
        {"a list named as the settings",
         [&] {
             WriteBytes(DataDir() / "vlm.ini", Sjis(list));
             return DataDir() / "vlm.ini";
         },
         true, programFile},
        {"a list named as a work file",
         [&] {
             WriteBytes(DataDir() / "tmp.dat", Sjis(list));
             return DataDir() / "tmp.dat";
         },
         true, programFile},
    };
    StartSite();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string_view(c.name) == "device node" && ::geteuid() != 0) continue;
        WriteList(list);
        std::filesystem::remove(OutputPath());
        const std::filesystem::path path = c.make();
        const auto typeBefore = std::filesystem::symlink_status(path).type();
        const std::string bytesBefore =
            std::filesystem::is_regular_file(path) ? ReadBytes(path) : std::string();

        std::vector<std::string> arguments{
            "--list",          (c.isList ? path : ListPath()).string(),
            "--output",        (c.isList ? OutputPath() : path).string(),
            "--data-dir",      DataDir().string(),
            "--site",          site_->Base(),
            "--number-column", "2"};
        ChildProcess cli(VELMORA_CLI, arguments, dir_.Path());
        const auto result = cli.Wait(seconds(30));

        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.err, c.message);
        EXPECT_EQ(std::filesystem::symlink_status(path).type(), typeBefore);
        if (std::filesystem::is_regular_file(path)) {
            EXPECT_EQ(ReadBytes(path), bytesBefore);
        }
        if (c.isList) {
            EXPECT_FALSE(std::filesystem::exists(OutputPath()));
        }
        EXPECT_TRUE(site_->Log().empty());
        if (path.filename() != "vlm_data.db") std::filesystem::remove(path);
        EXPECT_FALSE(test::HoldsWorkFile(DataDir()));
    }
}

// Whatever form the list comes in, the same rows give the same output.
TEST_F(CliReliabilityTest, ListEncodingsGiveTheSameOutput) {
    StartSite();
    const std::vector<ListRow> rows = {kSearchRows[0], kNumberRows[2]};
    const std::string text = ListText(rows);
    const std::string expected = LookedUpOutput(rows, rows.size());
    const std::string utf8Bom = "\xEF\xBB\xBF";
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> options;
        std::string output;
    } cases[] = {
        {"code page 932", Sjis(text), {}, Sjis(expected)},
        {"UTF-8 with BOM", utf8Bom + text, {}, Sjis(expected)},
        {"UTF-16 LE with BOM", Utf16WithBom(text, false), {}, Sjis(expected)},
        {"UTF-16 BE with BOM", Utf16WithBom(text, true), {}, Sjis(expected)},
        {"UTF-8 without BOM, told", text, {"--list-encoding", "utf-8"}, Sjis(expected)},
        {"UTF-8 with BOM, told", utf8Bom + text, {"--list-encoding", "utf-8"}, Sjis(expected)},
        {"code page 932, told", Sjis(text), {"--list-encoding", "cp932"}, Sjis(expected)},
        {"UTF-8 output", Sjis(text), {"--output-encoding", "utf-8"}, utf8Bom + expected},
        {"UTF-16 list, UTF-8 output",
         Utf16WithBom(text, true),
         {"--output-encoding", "utf-8"},
         utf8Bom + expected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(ListPath(), c.bytes);
        auto arguments = kColumns;
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());

        const auto result = CliWithin(arguments, kRunLimit);

        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, MatchSummaryShown({.match = rows.size()}));
        EXPECT_EQ(Output(), c.output);
        EXPECT_EQ(ReadBytes(ListPath()), c.bytes);
    }
}

TEST_F(CliReliabilityTest, ListsThatAreNoPlainFileAreRefused) {
    StartSite();
    const auto fifo = dir_ / "list.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::filesystem::path& list : {fifo, std::filesystem::path("/dev/stdin")}) {
        SCOPED_TRACE(list.string());
        const auto result =
            RunProgram(VELMORA_CLI,
                       {"--list", list.string(), "--output", OutputPath().string(), "--data-dir",
                        DataDir().string(), "--site", site_->Base(), "--number-column", "0"},
                       dir_.Path());

        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.err, "通常のファイルではないため、リストファイルとして使用できません。\n");
        EXPECT_FALSE(std::filesystem::exists(OutputPath()));
        EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    }
    EXPECT_TRUE(site_->Log().empty());
}

TEST_F(CliReliabilityTest, ListRecordsAreReadWhole) {
    StartSite();
    const ListRow tokyo{"山田商事株式会社", "東京都千代田区千代田1-1", "4010001087461"};
    const ListRow& osaka = kSearchRows[0];
    const std::string title = "会社名,住所,法人番号\r\n";
    const std::string lastRow = ",,3010001064073\r\n";
    const struct {
        const char* name;
        std::string list;  // UTF-8; written as code page 932
        int exitCode;
        std::string err;
        std::string output;  // after the header; "" for the header alone
    } cases[] = {
        // A NUL reads as a space; the search name drops spaces, the output keeps the list's.
        {"NUL byte inside a name",
         title + ",,4010001087461\r\n" + std::string("山田\0商事株式会社", 25) +
             ",大阪府大阪市北区梅田2-4-9,\r\n" + lastRow,
         0, MatchSummaryShown({.match = 3}),
         LookedUp(kNumberRows[0]) +
             OutputLine(osaka.number, "山田 商事株式会社", osaka.address, DetailUrl(osaka.number)) +
             LookedUp(kNumberRows[2])},
        // Excel's Alt+Enter: the break stays in the one quoted field and becomes a space.
        {"line break inside a quoted name",
         title + "\"山田商事\r\n株式会社\",東京都千代田区千代田1-1,\r\n" + lastRow, 0,
         MatchSummaryShown({.match = 2}),
         OutputLine(tokyo.number, "山田商事 株式会社", tokyo.address, DetailUrl(tokyo.number)) +
             LookedUp(kNumberRows[2])},
        // The list is read whole before any row: a broken record leaves no row to sum up.
        {"quote never closed",
         title + ",,4010001087461\r\n\"山田商事株式会社,東京都千代田区千代田1-1,\r\n" + lastRow, 1,
         "リストファイルの3行目で始まる引用符（\"）が閉じられていません。\n", ""},
        {"line over 16 MiB",
         title + ",,4010001087461\r\n" + std::string((16u << 20) + 10, 'A') + ",東京都,\r\n" +
             lastRow,
         1, "リストファイルの3行目が長すぎます（16MBまで）。\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteList(c.list);

        const auto result = CliWithin(kColumns, kRunLimit);

        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(Output(), Sjis(kOutputHeader + c.output));
        EXPECT_FALSE(test::HoldsWorkFile(DataDir()));
    }
}

TEST_F(CliReliabilityTest, PageValuesBecomeOneLineOfText) {
    const std::string flood(2'000'000, '&');
    const struct {
        const char* label;
        std::vector<std::string> siteArguments;
        std::string number;
        std::string name;
        std::string address;
    } cases[] = {
        // TAB, 0x01, &#13; and &#10; in the middle of each value, &#9; at its end.
        {"control characters",
         {"--control-chars"},
         "4010001087461",
         "山田商事    株式会社",
         "東京都千代田    区千代田１－１"},
        {"control characters around an ampersand",
         {"--control-chars"},
         "2010701047790",
         "A&Kテクノ    株式会社",
         "東京都品川区大    崎１丁目６－１"},
        // "&" without ";" is text, however many there are.
        {"ampersand flood",
         {"--amp-flood", "2000000"},
         "4010001087461",
         "山田商事株式会社" + flood,
         "東京都千代田区千代田１－１"},
        {"control characters before a flood",
         {"--control-chars", "--amp-flood", "1000"},
         "4010001087461",
         "山田商事    株式会社 " + std::string(1000, '&'),
         "東京都千代田    区千代田１－１"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        site_.reset();
        StartSite(c.siteArguments);
        WriteList("法人番号\r\n" + c.number + "\r\n");

        const auto result = CliWithin({"--number-column", "0"}, kRunLimit);

        EXPECT_EQ(result.exitCode, 0) << result.err;
        const std::string output = Output();
        ExpectCompleteOutput(output, c.label);
        const std::string expected =
            Sjis(kOutputHeader + OutputLine(c.number, c.name, c.address, DetailUrl(c.number)));
        EXPECT_TRUE(output == expected) << output.substr(0, 300);
    }
}

}  // namespace
}  // namespace velmora::test
