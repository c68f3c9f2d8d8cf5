/*
 * Tests for reading invoice download files and telling invoice from corporate data by content. The
 * fixture's ReadAll opens a file and calls Next until End or Failed. It collects each record,
 * counts rejected numbers and keeps the first failure, whether from Open or from reading. Tests
 * write files either as raw bytes or through the fixture's Write, which can vary line ends and zip
 * the data. They then check the fields, 1-based line numbers, failure codes and the detected data
 * and kind.
 */
#include "register/invoice_file.h"

#include <gtest/gtest.h>

#include "invoice_fixture.h"
#include "support/file_bytes.h"

namespace velmora::reg {
namespace {

class InvoiceReaderTest : public InvoiceFixture {
  protected:
    // Outcome of one full read; failure stays empty when the read reaches End.
    struct Reading {
        std::vector<InvoiceRecord> records;
        std::size_t badNumbers = 0;
        std::optional<Failure> failure;
    };

    Reading ReadAll(const std::filesystem::path& path) {
        Reading reading;
        auto opened = InvoiceReader::Open(path);
        if (!opened) {
            reading.failure = opened.error();
            return reading;
        }
        // One record is reused for every Next call and copied into records only on a Record step.
        InvoiceRecord record;
        for (;;) {
            const ReadStep step = opened->Next(record);
            if (step == ReadStep::Record) reading.records.push_back(record);
            if (step == ReadStep::BadNumber) ++reading.badNumbers;
            if (step == ReadStep::Failed) reading.failure = opened->Failure();
            // Record and BadNumber steps keep the loop going; only End or Failed stop it.
            if (step == ReadStep::End || step == ReadStep::Failed) break;
        }
        return reading;
    }

    // Writes the bytes unchanged under the fixture's dir_, so tests can feed content that Write
    // would never format.
    std::filesystem::path WriteBytes(const std::string& name, const std::string& bytes) {
        const auto path = dir_ / name;
        test::WriteBytes(path, bytes);
        return path;
    }
};

TEST_F(InvoiceReaderTest, TheAgencysLineGivesItsFields) {
    // A single row in the agency's layout, with the number carrying its leading T and the line
    // ending in CRLF.
    const auto path = WriteBytes("diff_20261201.csv",
                                 "1,\"T1000020012131\",01,0,2,1,1,2023-10-01,2022-06-13,,,"
                                 "\"北海道苫小牧市旭町４丁目５－６\","
                                 "01,213,\"\",,,\"\",\"苫小牧市\",\"\",,,\"\",\"\"\r\n");
    const Reading reading = ReadAll(path);
    ASSERT_FALSE(reading.failure) << Describe(reading.failure);
    ASSERT_EQ(reading.records.size(), 1u);
    const InvoiceRecord& record = reading.records[0];
    // The stored number drops the leading T of "T1000020012131".
    EXPECT_EQ(record.number, "1000020012131");
    EXPECT_EQ(record.process, "01");
    EXPECT_EQ(record.kind, "2");
    EXPECT_EQ(record.latest, "1");
    EXPECT_EQ(record.registrationDate, "2023-10-01");
    EXPECT_EQ(record.updateDate, "2022-06-13");
    EXPECT_EQ(record.address, "北海道苫小牧市旭町４丁目５－６");
    EXPECT_EQ(record.name, "苫小牧市");
    EXPECT_EQ(record.tradeName, "");
    // Line numbers start at 1.
    EXPECT_EQ(record.line, 1u);
}

TEST_F(InvoiceReaderTest, QuotedLineBreaksZipsAndLineEndsReadAlike) {
    InvoiceRows rows = Registrants(InvoicePerson::Individual, 3, 10);
    // Row 1 holds a CRLF inside a quoted field, and row 2 holds quotes and a comma, so both must
    // survive quoting.
    rows[1].tradeName = "山田商店\r\n本店";
    rows[2].name = "\"屋号\",付き";
    struct Case {
        const char* name;
        test::DownloadFileOptions options;
    };
    test::DownloadFileOptions lf;
    lf.lineEnd = "\n";
    lf.lastLineEnd = false;
    test::DownloadFileOptions zipped;
    zipped.zipEntry = "k_all_20261130.csv";
    // Default CRLF, LF with no final line end, and a zipped entry must all yield identical
    // records.
    for (const Case& c : {Case{"crlf", {}}, Case{"lf", lf}, Case{"zip", zipped}}) {
        const Reading reading = ReadAll(Write(std::string(c.name) + "_all_.csv", rows, c.options));
        ASSERT_FALSE(reading.failure) << c.name << ": " << Describe(reading.failure);
        ASSERT_EQ(reading.records.size(), 3u) << c.name;
        EXPECT_EQ(reading.records[1].tradeName, rows[1].tradeName) << c.name;
        EXPECT_EQ(reading.records[2].name, rows[2].name) << c.name;
        // The line break inside the second row moves the third down a line.
        EXPECT_EQ(reading.records[2].line, 4u) << c.name;
    }
}

TEST_F(InvoiceReaderTest, NumbersThatFailTheirCheckAreCountedNotHandedOut) {
    InvoiceRows rows = Registrants(InvoicePerson::Corporation, 5, 1);
    // Changing the first digit after the T to another value breaks the check digit; swapping
    // between '9' and '1' ensures it really changes.
    rows[1].registratedNumber[1] = rows[1].registratedNumber[1] == '9' ? '1' : '9';  // check digit
    // Removing the T and appending "0" keeps 14 characters but leaves no T prefix.
    rows[2].registratedNumber = rows[2].registratedNumber.substr(1) + "0";           // no "T"
    rows[3].registratedNumber = "T123";
    const Reading reading = ReadAll(Write("diff_20261201.csv", rows));
    ASSERT_FALSE(reading.failure) << Describe(reading.failure);
    // Rows 1 to 3 are counted as bad without ending the read, so only rows 0 and 4 remain and
    // records[1] is row 4.
    EXPECT_EQ(reading.badNumbers, 3u);
    ASSERT_EQ(reading.records.size(), 2u);
    EXPECT_EQ(reading.records[1].number, rows[4].registratedNumber.substr(1));
}

TEST_F(InvoiceReaderTest, FilesOfAnotherShapeAreRefusedWithTheirLine) {
    const std::string good = test::InvoiceLine(test::Registrant(InvoicePerson::Corporation, 1));
    const std::string corporate = test::DownloadLine(test::DownloadRow{});
    struct Case {
        const char* name;
        std::string bytes;
        FailureCode code;
        std::size_t line;
    };
    const Case cases[] = {
        {"corporate file", corporate + "\r\n", FailureCode::InvoiceFileNotInvoiceData, 1},
        {"first number without T", "1,\"1000020012131\"" + good.substr(good.find(",0")) + "\r\n",
         FailureCode::InvoiceFileNotInvoiceData, 1},
        {"short row later", good + "\r\n\r\n" + good.substr(0, 40) + "\r\n",
         FailureCode::InvoiceFileNotInvoiceData, 3},
        {"unknown kind",
         good + "\r\n" +
             [&] {
                 InvoiceRow row = test::Registrant(InvoicePerson::Corporation, 2);
                 // A kind of "3" is outside the accepted values, so the whole file is refused at
                 // that row.
                 row.kind = "3";
                 return test::InvoiceLine(row);
             }() +
             "\r\n",
         FailureCode::InvoiceFileNotInvoiceData, 2},
        {"unclosed quote", good + "\r\n1,\"T1", FailureCode::InvoiceFileUnclosedQuote, 2},
        {"broken UTF-8", good + "\r\n" + good.substr(0, 30) + "\xE3\x81" + "\r\n",
         FailureCode::InvoiceFileBadText, 2},
    };
    for (const Case& c : cases) {
        const auto path = WriteBytes("h_all_20261130.csv", c.bytes);
        const Reading reading = ReadAll(path);
        ASSERT_TRUE(reading.failure) << c.name;
        EXPECT_EQ(reading.failure->code, c.code) << c.name << ": " << Describe(reading.failure);
        EXPECT_EQ(reading.failure->line, c.line) << c.name;
        // The failure detail must name the file's path.
        EXPECT_NE(reading.failure->detail.find(path.string()), std::string::npos) << c.name;
    }
}

TEST_F(InvoiceReaderTest, TheContentTellsCorporateFromInvoiceFiles) {
    const auto invoice = Write("renamed.csv", Registrants(InvoicePerson::Individual, 2, 1));
    const auto corporate = dir_ / "13_all_20261130 (1).csv";
    test::WriteDownloadFile(corporate, {test::DownloadRow{}});
    test::DownloadFileOptions zipped;
    zipped.zipEntry = "x.csv";
    const auto invoiceZip =
        Write("x_all_.zip", Registrants(InvoicePerson::Corporation, 2, 1), zipped);
    const auto empty = WriteBytes("diff_20261201.csv", "");
    // Passing DownloadKind::Full supplies the kind that "renamed.csv" cannot give, and the content
    // alone marks it as invoice data.
    EXPECT_EQ(KindsOfDownloadFile(invoice, DownloadKind::Full).value().data, DownloadData::Invoice);
    EXPECT_EQ(KindsOfDownloadFile(invoice, DownloadKind::Full).value().kind, DownloadKind::Full);
    // The name is looked at before the content, as the imports do.
    EXPECT_EQ(KindsOfDownloadFile(invoice).error().code, FailureCode::DownloadFileKindUnknown);
    EXPECT_EQ(KindsOfDownloadFile(invoiceZip).value().data, DownloadData::Invoice);
    EXPECT_EQ(KindsOfDownloadFile(corporate).value().data, DownloadData::Corporate);
    // An empty file is taken as corporate data, with its Diff kind coming from the "diff_" name.
    EXPECT_EQ(KindsOfDownloadFile(empty).value().data, DownloadData::Corporate);
    EXPECT_EQ(KindsOfDownloadFile(empty).value().kind, DownloadKind::Diff);

    const auto list = WriteBytes("diff_list.csv", "\r\n会社名,住所\r\n");
    const auto neither = KindsOfDownloadFile(list);
    ASSERT_FALSE(neither);
    EXPECT_EQ(neither.error().code, FailureCode::DownloadFileUnknownData);
    EXPECT_EQ(neither.error().line, 2u);
}

}  // namespace
}  // namespace velmora::reg
