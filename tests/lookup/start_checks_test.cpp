/*
 * Covers the checks made before a run may start: reading the start row and decimal cells, keeping
 * the start row within the list, finding a positive number in the number column, requiring enough
 * associated columns, accepting only real calendar dates, and guarding the output path. Each check
 * returns a StartRefusal that is empty when the check passes, or that holds a Failure with its
 * FailureCode. The output path tests build real files, links, FIFOs and sockets in a TempDir.
 */
#include "lookup/start_checks.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include "list/list_file.h"
#include "support/test_files.h"
#include "texts/run_messages.h"

namespace velmora {
namespace {

// Expected refusals carry only the code; the second field of the Failure is left empty.
StartRefusal Refusal(FailureCode code) { return Failure{code, {}}; }

using test::TempDir;

// Spaces around the digits and a sign are accepted, and leading zeros are ignored. Any other text
// reads as 0, which CheckStartRow then refuses as below one.
TEST(StartChecks, StartRowText) {
    const struct {
        const char* text;
        long expected;
    } cases[] = {{"3", 3},  {"  12 ", 12}, {"", 0},      {"abc", 0},
                 {"1a", 0}, {"-2", -2},    {"000007", 7}};
    for (const auto& c : cases) EXPECT_EQ(ParseStartRow(c.text), c.expected) << c.text;
}

// The empty middle line counts, so start row 3 lies within the list and 4 beyond it. A list that
// does not exist is refused as beyond even at row 1.
TEST(StartChecks, StartRowMustLieWithinTheListLines) {
    TempDir dir;
    const auto list = dir / "list.csv";
    test::WriteBytes(list, "title\r\n\r\nrow\r\n");  // three lines, an empty one among them
    const struct {
        long startRow;
        std::filesystem::path path;
        StartRefusal expected;
    } cases[] = {
        {0, list, Refusal(FailureCode::StartRowBelowOne)},
        {-1, list, Refusal(FailureCode::StartRowBelowOne)},
        {1, list, std::nullopt},
        {3, list, std::nullopt},
        {4, list, Refusal(FailureCode::StartRowBeyondList)},
        {1, dir / "missing.csv", Refusal(FailureCode::StartRowBeyondList)},
    };
    for (const auto& c : cases) EXPECT_EQ(CheckStartRow(c.startRow, c.path), c.expected);
}

// Spaces, a sign, a leading point and a complete exponent are accepted. Infinity, NaN, hexadecimal
// and an exponent without digits are not taken as numbers.
TEST(StartChecks, DecimalCells) {
    const struct {
        const char* text;
        std::optional<double> expected;
    } cases[] = {
        {"1234567890123", 1234567890123.0},
        {" 12.5 ", 12.5},
        {"+3", 3.0},
        {"-1", -1.0},
        {"1e3", 1000.0},
        {".5", 0.5},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"12-34", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"0x10", std::nullopt},
        {"1e", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseDecimal(c.text), c.expected) << c.text;
}

// Only a value above zero counts, found in the given column of the preview's data rows. With the
// header flag the title row is skipped. A number on the ninth line lies past the preview. Rows too
// short for the column are passed over, and with column 4 no row has it.
TEST(StartChecks, NumberColumnNeedsAPositiveNumberInTheDataRowsOfThePreview) {
    using Lines = std::vector<std::vector<Cp932String>>;
    const Lines textOnly{{"name", "number"}, {"a", "x"}, {"b", "0"}, {"c", "-5"}};
    const Lines oneNumber{{"name", "number"}, {"a", "x"}, {"b", " 1234567890123 "}};
    const Lines numberInTitleOnly{{"name", "1234567890123"}, {"a", "x"}};
    Lines numberAfterPreview(8, {"a", "x"});
    numberAfterPreview.push_back({"b", "1234567890123"});
    const Lines shortRows{{"t"}, {"a"}, {"b", "7"}};

    EXPECT_EQ(CheckNumberColumn(textOnly, true, 1), Refusal(FailureCode::NumberColumnInvalid));
    EXPECT_EQ(CheckNumberColumn(oneNumber, true, 1), std::nullopt);
    EXPECT_EQ(CheckNumberColumn(numberInTitleOnly, true, 1),
              Refusal(FailureCode::NumberColumnInvalid));
    EXPECT_EQ(CheckNumberColumn(numberInTitleOnly, false, 1), std::nullopt);
    EXPECT_EQ(CheckNumberColumn(numberAfterPreview, false, 1),
              Refusal(FailureCode::NumberColumnInvalid));
    EXPECT_EQ(CheckNumberColumn(shortRows, true, 1), std::nullopt);
    EXPECT_EQ(CheckNumberColumn(shortRows, true, 4), Refusal(FailureCode::NumberColumnInvalid));
}

// The fields run name, address, number and registration number, with -1 meaning no column. A name
// alone or an address alone is refused; the two together, a number, or a registration number is
// enough.
TEST(StartChecks, AssociationNeedsNumberOrBothNameAndAddress) {
    const struct {
        ColumnAssociation columns;
        bool refused;
    } cases[] = {
        {{-1, -1, -1}, true},
        {{0, -1, -1}, true},
        {{-1, 1, -1}, true},
        {{0, 1, -1}, false},
        {{-1, -1, 2}, false},
        {{0, -1, 2}, false},
        // A registration number alone is a run; with a name alone too.
        {{-1, -1, -1, 3}, false},
        {{0, -1, -1, 3}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CheckAssociation(c.columns).has_value(), c.refused)
            << c.columns.nameColumn << c.columns.addressColumn << c.columns.numberColumn
            << c.columns.invoiceNumberColumn;
    }
}

// Only YYYY-MM-DD passes, with ASCII digits, two-digit month and day, and a day that exists, so a
// leap day passes only in a leap year. TodayText must give that form.
TEST(StartChecks, ReferenceDatesAreCalendarDays) {
    for (const char* date : {"2026-12-13", "2024-02-29", "2023-10-01", "1999-01-31"}) {
        EXPECT_TRUE(IsCalendarDate(date)) << date;
    }
    for (const char* date : {"2026-02-29", "2026-13-01", "2026-04-31", "2026-12-00", "2026/12/13",
                             "20261213", "2026-12-1", "2026-12-13 ", "２０２６-12-13", ""}) {
        EXPECT_FALSE(IsCalendarDate(date)) << date;
    }
    EXPECT_TRUE(IsCalendarDate(TodayText())) << TodayText();
}

// The output is compared with the list after "." segments and links are resolved and without
// regard to letter case. A name cased differently is refused even where the file system would keep
// the two apart.
TEST(StartChecks, OutputMayNotBeTheListUnderAnyName) {
    TempDir dir;
    const auto list = dir / "List.csv";
    test::WriteBytes(list, "a\r\n");
    std::filesystem::create_symlink(list, dir / "link.csv");
    EXPECT_EQ(CheckOutputPath(list, list), Refusal(FailureCode::OutputIsList));
    EXPECT_EQ(CheckOutputPath(dir / "LIST.CSV", list), Refusal(FailureCode::OutputIsList));
    EXPECT_EQ(CheckOutputPath(dir.Path() / "." / "List.csv", list),
              Refusal(FailureCode::OutputIsList));
    EXPECT_EQ(CheckOutputPath(dir / "link.csv", list), Refusal(FailureCode::OutputIsList));
    EXPECT_EQ(CheckOutputPath(dir / "out.csv", list), std::nullopt);
}

// An existing output is deleted, and a missing one is no error.
TEST(StartChecks, ExistingOutputIsDeletedBeforeTheRun) {
    TempDir dir;
    test::WriteBytes(dir / "out.csv", "old");
    EXPECT_EQ(RemoveExistingOutput(dir / "out.csv"), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.csv"));
    EXPECT_EQ(RemoveExistingOutput(dir / "never.csv"), std::nullopt);
}

TEST(StartChecks, OutputThatCannotBeDeletedIsRefusedAndKept) {
    if (geteuid() == 0) GTEST_SKIP() << "root may delete in a read-only folder";
    TempDir dir;
    std::filesystem::create_directory(dir / "locked");
    test::WriteBytes(dir / "locked" / "out.csv", "old");
    // The folder keeps its read and search rights but loses write, so the file inside cannot be
    // unlinked. That is refused as OutputInUse and the old content stays.
    std::filesystem::permissions(
        dir / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_EQ(RemoveExistingOutput(dir / "locked" / "out.csv"), Refusal(FailureCode::OutputInUse));
    EXPECT_EQ(test::ReadBytes(dir / "locked" / "out.csv"), "old");
}

// A FIFO, a socket, a device node when run as root, and a link to a FIFO are each refused as
// OutputNotRegularFile and left in place. symlink_status looks at the entry itself rather than at
// what a link points to.
TEST(StartChecks, OutputThatIsNoRegularFileIsRefusedAndKept) {
    TempDir dir;
    const auto fifo = dir / "pipe.csv";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto socketPath = dir / "socket.csv";
    const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The copy is bounded by sun_path. A temp path too long for it would be cut, and the bind
    // assertion would then fail.
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    std::vector<std::filesystem::path> refused{fifo, socketPath};
    // As root a device node can be made where it harms nothing: a null device in the temp folder.
    if (geteuid() == 0 && mknod((dir / "device.csv").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) {
        refused.push_back(dir / "device.csv");
    }
    std::filesystem::create_symlink(fifo, dir / "link-to-pipe.csv");
    refused.push_back(dir / "link-to-pipe.csv");
    for (const auto& path : refused) {
        EXPECT_EQ(RemoveExistingOutput(path), Refusal(FailureCode::OutputNotRegularFile)) << path;
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(path))) << path;
    }
    close(listening);

    // A link is removed, never the file or device it points to.
    test::WriteBytes(dir / "target.csv", "kept");
    std::filesystem::create_symlink(dir / "target.csv", dir / "link.csv");
    // A link to a regular file is removed as the link only, so its target keeps its content.
    EXPECT_EQ(RemoveExistingOutput(dir / "link.csv"), std::nullopt);
    EXPECT_EQ(test::ReadBytes(dir / "target.csv"), "kept");
}

}  // namespace
}  // namespace velmora
