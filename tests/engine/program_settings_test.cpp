/*
 * Checks how ReadProgramSettings turns the [Config] section of a profile file into a
 * ProgramSettings value, and how WriteProgramSettings puts one back into a ProfileFile. Each
 * reading test writes a text to vlm.ini in a temporary folder, loads it through ProfileFile::Load
 * and compares the fields read with a table of cases. The last two tests save a file and compare
 * its exact bytes. Section and key names match in any case, a key in any other section is ignored,
 * and a value that breaks its rule leaves the field at its default.
 */
#include "engine/program_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "site/site_constants.h"
#include "support/test_files.h"

namespace velmora {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// U+3000, the space a Japanese input method types.
#define IDEOGRAPHIC_SPACE "\xE3\x80\x80"

// Every call overwrites the same vlm.ini, so the cases of one loop share a file and each sees only
// its own text. An empty text gives a file with no sections, which reads as all defaults.
ProfileFile LoadText(const TempDir& dir, std::string_view text) {
    WriteBytes(dir / "vlm.ini", text);
    return ProfileFile::Load(dir / "vlm.ini");
}

// Match becomes Tolerant only for the word tolerant, in any case and with spaces trimmed, so
// fuzzy, exact or the key under [Other] all give Exact. MatchReport is true for any non-zero
// number, so 2 counts while yes does not.
TEST(ProgramSettings, MatchIsExactUnlessTolerantIsNamed) {
    TempDir dir;
    const struct {
        const char* text;
        MatchMode match;
        bool report;
    } cases[] = {
        {"", MatchMode::Exact, false},
        {"[Config]\nMatch=tolerant\nMatchReport=1\n", MatchMode::Tolerant, true},
        {"[config]\nmatch= TOLERANT \nmatchreport=2\n", MatchMode::Tolerant, true},
        {"[Config]\nMatch=exact\nMatchReport=0\n", MatchMode::Exact, false},
        {"[Config]\nMatch=fuzzy\nMatchReport=yes\n", MatchMode::Exact, false},
        {"[Other]\nMatch=tolerant\nMatchReport=1\n", MatchMode::Exact, false},
    };
    for (const auto& c : cases) {
        const ProgramSettings settings = ReadProgramSettings(LoadText(dir, c.text));
        // The table has no name column, so the text itself is streamed to tell a failing case
        // apart.
        EXPECT_EQ(settings.match, c.match) << c.text;
        EXPECT_EQ(settings.matchReport, c.report) << c.text;
    }
}

// The "no file" row gives the defaults: a header row, wait 1, the start-row check off with start
// row "0", list encoding Auto and output Cp932. Wait takes only a plain decimal integer that fits
// an int. Zero and negatives fall back to 1, 25 is capped at 9 and one leading plus is accepted,
// while two signs, a fraction, full-width digits or 2147483648 fall back to 1. Its value is
// trimmed of ASCII and ideographic spaces and of quotes with the spaces inside them.
TEST(ProgramSettings, ReadsEachKeyByItsRule) {
    TempDir dir;
    constexpr auto kAuto = ListEncoding::Auto;
    constexpr auto kCp932 = OutputEncoding::Cp932;
    const struct {
        const char* name;
        const char* text;
        bool header;
        int wait;
        bool startRowOn;
        // The start row is kept as text. Count=007 is stored as "7", and -5 or x give "0".
        // ChkCount=on leaves the check off but does not stop Count from being read.
        const char* startRow;
        ListEncoding list;
        OutputEncoding output;
    } cases[] = {
        {"no file", "", true, 1, false, "0", kAuto, kCp932},
        {"wait 0", "[Config]\nWait=0\n", true, 1, false, "0", kAuto, kCp932},
        {"wait 25", "[Config]\nWait=25\n", true, 9, false, "0", kAuto, kCp932},
        {"wait negative", "[Config]\nWait=-4\n", true, 1, false, "0", kAuto, kCp932},
        {"wait text", "[Config]\nWait=abc\n", true, 1, false, "0", kAuto, kCp932},
        {"wait with a plus sign", "[Config]\nWait=+3\n", true, 3, false, "0", kAuto, kCp932},
        {"wait with two signs", "[Config]\nWait=+-3\n", true, 1, false, "0", kAuto, kCp932},
        {"wait beyond int", "[Config]\nWait=2147483648\n", true, 1, false, "0", kAuto, kCp932},
        {"wait with a fraction", "[Config]\nWait=5.0\n", true, 1, false, "0", kAuto, kCp932},
        {"wait in full-width digits", "[Config]\nWait=５\n", true, 1, false, "0", kAuto, kCp932},
        {"wait in ideographic spaces",
         "[Config]\nWait=" IDEOGRAPHIC_SPACE "5" IDEOGRAPHIC_SPACE "\n", true, 5, false, "0", kAuto,
         kCp932},
        {"wait quoted with spaces", "[Config]\nWait=\" 5 \"\n", true, 5, false, "0", kAuto, kCp932},
        {"header off", "[Config]\nSetHeader=0\nWait=4\n", false, 4, false, "0", kAuto, kCp932},
        {"header not a number", "[Config]\nSetHeader=yes\n", true, 1, false, "0", kAuto, kCp932},
        {"header any non-zero number", "[Config]\nSetHeader=-2\n", true, 1, false, "0", kAuto,
         kCp932},
        // A boolean was never trimmed: only ASCII spaces may surround its number.
        {"header in ideographic spaces", "[Config]\nSetHeader=" IDEOGRAPHIC_SPACE "0\n", true, 1,
         false, "0", kAuto, kCp932},
        {"header quoted with spaces", "[Config]\nSetHeader=\" 0 \"\n", false, 1, false, "0", kAuto,
         kCp932},
        {"hand-edited names", "[config]\nwait=5\nSETHEADER=0\n", false, 5, false, "0", kAuto,
         kCp932},
        {"start row kept", "[Config]\nChkCount=1\nCount=12\n", true, 1, true, "12", kAuto, kCp932},
        {"start row negative", "[Config]\nCount=-5\n", true, 1, false, "0", kAuto, kCp932},
        {"start row with leading zeros", "[Config]\nCount=007\n", true, 1, false, "7", kAuto,
         kCp932},
        {"start row text", "[Config]\nChkCount=1\nCount=x\n", true, 1, true, "0", kAuto, kCp932},
        {"start row check not a number", "[Config]\nChkCount=on\nCount=3\n", true, 1, false, "3",
         kAuto, kCp932},
        {"encodings set", "[Config]\nListEncoding=utf-8\nOutputEncoding=utf-8\n", true, 1, false,
         "0", ListEncoding::Utf8, OutputEncoding::Utf8},
        {"shift-jis list", "[Config]\nListEncoding=cp932\n", true, 1, false, "0",
         ListEncoding::Cp932, kCp932},
        {"unknown encodings", "[Config]\nListEncoding=latin1\nOutputEncoding=x\n", true, 1, false,
         "0", kAuto, kCp932},
        // The list's names ignore case, the output's do not.
        {"encodings in capitals", "[Config]\nListEncoding=UTF-8\nOutputEncoding=UTF-8\n", true, 1,
         false, "0", ListEncoding::Utf8, kCp932},
        {"encodings in ideographic spaces",
         "[Config]\nListEncoding=" IDEOGRAPHIC_SPACE "cp932\nOutputEncoding=utf-8" IDEOGRAPHIC_SPACE
         "\n",
         true, 1, false, "0", ListEncoding::Cp932, OutputEncoding::Utf8},
    };
    for (const auto& c : cases) {
        const ProgramSettings read = ReadProgramSettings(LoadText(dir, c.text));
        // SetHeader turns off only for the number 0. Quotes and ASCII spaces around it are
        // removed, but an ideographic space makes the value a non-number, which keeps the header
        // on, as do yes and -2.
        EXPECT_EQ(read.headerRow, c.header) << c.name;
        EXPECT_EQ(read.wait, c.wait) << c.name;
        EXPECT_EQ(read.startRowOn, c.startRowOn) << c.name;
        EXPECT_EQ(read.startRow, c.startRow) << c.name;
        // An unknown encoding name keeps the default. UTF-8 in capitals gives Utf8 for the list
        // but Cp932 for the output. Both keys are trimmed of ideographic spaces.
        EXPECT_EQ(read.listEncoding, c.list) << c.name;
        EXPECT_EQ(read.outputEncoding, c.output) << c.name;
    }
}

TEST(ProgramSettings, SiteAddressIsUsedOnlyWhenItIsOne) {
    TempDir dir;
    const std::string realSite(site::kDefaultSiteBase);
    const struct {
        const char* text;
        std::string base;
    } cases[] = {
        {"", realSite},
        {"[Config]\nSiteUrl=\n", realSite},
        {"[Config]\nSiteUrl=http://127.0.0.1:8080/\n", "http://127.0.0.1:8080/"},
        {"[config]\nsiteurl=  https://example.jp/base/  \n", "https://example.jp/base/"},
        {"[Config]\nSiteUrl=" IDEOGRAPHIC_SPACE "https://example.jp/" IDEOGRAPHIC_SPACE "\n",
         "https://example.jp/"},
        {"[Config]\nSiteUrl=\"https://example.jp/\"\n", "https://example.jp/"},
        {"[Config]\nSiteUrl=https://example.jp/?a=1,2\n", "https://example.jp/?a=1,2"},
        {"[Config]\nSiteUrl=HTTPS://example.jp/\n", realSite},
        {"[Config]\nSiteUrl=ftp://example.jp/\n", realSite},
        {"[Config]\nSiteUrl=www.houjin-bangou.nta.go.jp\n", realSite},
        {"[Other]\nSiteUrl=http://127.0.0.1:8080/\n", realSite},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadProgramSettings(LoadText(dir, c.text)).siteBase, c.base) << c.text;
    }
}

// Source is Register only for the word register, in any case and with spaces trimmed. Site, local
// or the key outside [Config] give Site.
TEST(ProgramSettings, SourceIsTheSiteUnlessTheRegisterIsNamed) {
    TempDir dir;
    const struct {
        const char* text;
        DataSource source;
    } cases[] = {
        {"", DataSource::Site},
        {"[Config]\nSource=register\n", DataSource::Register},
        {"[config]\nsource= REGISTER \n", DataSource::Register},
        {"[Config]\nSource=site\n", DataSource::Site},
        {"[Config]\nSource=local\n", DataSource::Site},
        {"[Other]\nSource=register\n", DataSource::Site},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadProgramSettings(LoadText(dir, c.text)).source, c.source) << c.text;
    }
}

// A file with no sections gets a single [Config] section holding the keys in a fixed order, each
// line ending in CR LF and each flag written as 0 or 1. The start row is written as 12, trimmed of
// its ideographic and ASCII spaces. No SiteUrl line appears, although siteBase is set.
TEST(ProgramSettings, NewFileGetsTheKeysInTheirOrder) {
    TempDir dir;
    ProfileFile file;
    ProgramSettings settings{.headerRow = false,
                             .wait = 3,
                             .startRowOn = true,
                             .startRow = IDEOGRAPHIC_SPACE " 12 ",
                             .listEncoding = ListEncoding::Utf8,
                             .outputEncoding = OutputEncoding::Utf8,
                             .source = DataSource::Register,
                             .match = MatchMode::Tolerant,
                             .matchReport = true,
                             .details = true,
                             .invoice = false,
                             .keepColumns = true,
                             .siteBase = "http://127.0.0.1:8080/"};
    // WriteProgramSettings changes only the file in memory. Nothing reaches disk until Save
    // succeeds, which is asserted before the bytes are read.
    WriteProgramSettings(settings, file);
    ASSERT_TRUE(file.Save(dir / "vlm.ini"));
    EXPECT_EQ(ReadBytes(dir / "vlm.ini"),
              "[Config]\r\n"
              "Wait=3\r\n"
              "SetHeader=0\r\n"
              "ChkCount=1\r\n"
              "Count=12\r\n"
              "ListEncoding=utf-8\r\n"
              "OutputEncoding=utf-8\r\n"
              "Source=register\r\n"
              "Match=tolerant\r\n"
              "MatchReport=1\r\n"
              "Details=1\r\n"
              "Invoice=0\r\n"
              "KeepColumns=1\r\n");
}

// In a loaded file, writing updates a key where it stands and under its own spelling, so wait and
// SETHEADER stay as typed. It leaves the unknown Extra key and the whole [Other] section alone.
// Keys the section lacks are appended at its end with their values, here the defaults.
TEST(ProgramSettings, SavingIntoAHandEditedFileUpdatesItInPlace) {
    TempDir dir;
    ProfileFile file = LoadText(dir,
                                "[Other]\n"
                                "Wait=8\n"
                                "[config]\n"
                                "wait=5\n"
                                "Extra=1\n"
                                "SETHEADER=0\n"
                                "SiteUrl=http://127.0.0.1:9/\n");
    // Wait is read as 5 from [config], not 8 from [Other], because only the Config section counts,
    // whatever its case.
    ProgramSettings settings = ReadProgramSettings(file);
    EXPECT_EQ(settings.wait, 5);
    EXPECT_FALSE(settings.headerRow);
    // Only wait and siteBase change. The expected bytes show wait rewritten to 2, while SiteUrl
    // keeps its old value.
    settings.wait = 2;
    settings.siteBase = "https://example.jp/";
    WriteProgramSettings(settings, file);
    // Save writes CR LF line ends even though the loaded text used LF alone.
    ASSERT_TRUE(file.Save(dir / "vlm.ini"));
    EXPECT_EQ(ReadBytes(dir / "vlm.ini"),
              "[Other]\r\n"
              "Wait=8\r\n"
              "[config]\r\n"
              "wait=2\r\n"
              "Extra=1\r\n"
              "SETHEADER=0\r\n"
              "SiteUrl=http://127.0.0.1:9/\r\n"
              "ChkCount=0\r\n"
              "Count=0\r\n"
              "ListEncoding=auto\r\n"
              "OutputEncoding=cp932\r\n"
              "Source=site\r\n"
              "Match=exact\r\n"
              "MatchReport=0\r\n"
              "Details=0\r\n"
              "Invoice=0\r\n"
              "KeepColumns=0\r\n");
}

}  // namespace
}  // namespace velmora
