// The source strip: the choice between the site and the local register, and the import of
// download data from the window.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>

#include "register/register_store.h"
#include "support/download_data.h"
#include "support/invoice_data.h"
#include "support/register_damage.h"
#include "support/window_fixture.h"
#include "texts/run_messages.h"
#include "texts/window_texts.h"

using velmora::gui::ControlState;
using velmora::test::DownloadRow;
using velmora::test::QPath;
using velmora::test::ReadBytes;
using velmora::test::Sjis;
using velmora::test::WindowUnderTest;
using velmora::test::WriteBytes;

namespace {

// Upper bound in milliseconds for each QTRY wait on an import, a check or a run against the
// register; imports of 50000 rows are waited on with the same bound.
constexpr int kImportTimeout = 60000;

// Header row of every run's output; expected bytes are built from it as text and then passed
// through Sjis, so comparisons are made in the list's code page.
const char* const kOutputHeader = "\"法人番号\",\"会社名\",\"住所\",\"取得元URL\"\r\n";

// `count` corporations of Chiyoda, Tokyo, updated at the month's end.
std::filesystem::path WriteDownloadData(const std::filesystem::path& folder, std::size_t count) {
    // The file name and its entry name are fixed, so a second file from this helper in the same
    // folder would replace the first; the tests below write further files into subfolders for that
    // reason.
    const auto path = folder / "13_tokyo_all_20261130.zip";
    velmora::test::DownloadFileOptions options;
    options.zipEntry = "13_tokyo_all_20261130.csv";
    options.zipLevel = 1;
    velmora::test::DownloadFileWriter writer(path, options);
    for (std::size_t i = 0; i < count; ++i) {
        DownloadRow row;
        // Sequence numbers count from 1 while `i` counts from 0.
        row.sequenceNumber = std::to_string(i + 1);
        // Numbers come from consecutive values starting at 10001000000, so row `i` pairs with name
        // 株式会社テスト`i`; for example, value 10001000001 is the second row, 株式会社テスト1.
        row.corporateNumber = velmora::test::CorporateNumberFrom(std::uint64_t{10001000000} + i);
        row.name = "株式会社テスト" + std::to_string(i);
        row.updateDate = "2026-11-30";
        writer.Add(row);
    }
    // Finish is called once every row has been added and before the path is handed back for
    // import.
    writer.Finish();
    return path;
}

// `count` registrants of one kind of person in an invoice full file, updated on `date`.
std::filesystem::path WriteInvoiceData(const std::filesystem::path& folder, const std::string& name,
                                       velmora::test::InvoicePerson person, std::size_t count,
                                       std::uint64_t first, const std::string& date) {
    std::vector<velmora::test::InvoiceRow> rows;
    for (std::size_t i = 0; i < count; ++i) {
        // Registrants are built from `first`, `first`+1, and so on, and the update date is then
        // set on each row, replacing whatever Registrant gave it.
        rows.push_back(velmora::test::Registrant(person, first + i));
        rows.back().updateDate = date;
    }
    velmora::test::DownloadFileOptions options;
    // The zip and its single entry share the base name, for example k_all_20261210.zip holding
    // k_all_20261210.csv.
    options.zipEntry = name + ".csv";
    const auto path = folder / (name + ".zip");
    velmora::test::WriteInvoiceFile(path, rows, options);
    return path;
}

// An import, and also a register check, is taken as under way while the import button is disabled,
// so waiting on !Importing waits for either to finish.
bool Importing(WindowUnderTest& ui) { return !ui.Find<QPushButton>("importButton")->isEnabled(); }

void Import(WindowUnderTest& ui, const std::filesystem::path& file) {
    // The file list is queued before the click, so the fixture's open dialog has it to hand back
    // when the button asks for files.
    ui.dialogs.openNameLists.push_back({QPath(file)});
    ui.Click("importButton");
}

// One selection of several files, as the file dialog gives it.
void Import(WindowUnderTest& ui, const std::vector<std::filesystem::path>& files) {
    QStringList names;
    for (const auto& file : files) names.push_back(QPath(file));
    // All names go in one entry, so a single open dialog returns the whole selection at once.
    ui.dialogs.openNameLists.push_back(names);
    ui.Click("importButton");
}

}  // namespace

// Each private slot is one test; QTEST_MAIN runs them in declaration order, each on a fresh
// WindowUnderTest with its own data folder.
class RegisterSourceTest : public QObject {
    Q_OBJECT
  private slots:
    void registerCannotBeChosenUntilThereIsOne() {
        WindowUnderTest ui;
        // The settings ask for the register source before any register has been imported, so the
        // window has to fall back to the site.
        WriteBytes(ui.DataDir() / "vlm.ini", "[Config]\r\nSource=register\r\n");
        ui.Show();
        auto* source = ui.Find<QComboBox>("sourceBox");
        QCOMPARE(source->currentText(), QString(velmora::messages::kSiteSource));
        QCOMPARE(source->itemText(1), QString(velmora::messages::kRegisterSourceMissing));
        // The cast relies on the combo's model being a QStandardItemModel; a disabled item there
        // cannot be chosen from the list.
        auto* model = static_cast<QStandardItemModel*>(source->model());
        QVERIFY(!model->item(1)->isEnabled());
        // The strip lies under the window's own controls, which keep their places.
        // (17 pixels lower than before the registration number's role took a line of its own.)
        QCOMPARE(ui.Find<QWidget>("progressBar")->geometry(), QRect(0, 395, 507, 16));
        // 411 is the progress bar's top of 395 plus its height of 16, so the import button starts
        // no higher than the bar's bottom edge.
        QVERIFY(ui.Find<QWidget>("importButton")->geometry().top() >= 411);
    }

    void importedRegisterAnswersARunWithoutTheSite() {
        WindowUnderTest ui;  // its site is a closed loopback port: a request would fail
        ui.Show();
        // Value 10001000001 is the second row written below, so the expected output names
        // 株式会社テスト1.
        const std::string number = velmora::test::CorporateNumberFrom(std::uint64_t{10001000001});
        Import(ui, WriteDownloadData(ui.dir.Path(), 3));
        QTRY_VERIFY_WITH_TIMEOUT(!Importing(ui), kImportTimeout);
        // The last dialog shown carries the import caption, which is the import's completion
        // message.
        QCOMPARE(ui.dialogs.shown.back().caption, QString(velmora::messages::kImportCaption));
        auto* source = ui.Find<QComboBox>("sourceBox");
        // A finished import switches the source to the register and labels it with the data's
        // date, 2026-11-30.
        QCOMPARE(source->currentText(), QString("ダウンロードデータ（2026-11-30時点）"));

        WriteBytes(ui.dir.Path() / "list.csv", Sjis("番号\r\n" + number + "\r\n"));
        ui.Load(ui.dir.Path() / "list.csv");
        // Associate takes a role and a list column; role 3 is the corporate number, as in the role
        // table of startButtonRefusals.
        ui.Associate(3, 0);
        ui.dialogs.answers = {true, false};  // take the number column; do not open the output
        ui.dialogs.saveNames.push_back(QPath(ui.dir.Path() / "out.csv"));
        ui.Click("startButton");
        QTRY_VERIFY_WITH_TIMEOUT(
            ui.window->State() == ControlState::Ready && !ui.window->WorkerExists(),
            kImportTimeout);
        QCOMPARE(ui.dialogs.Texts().back(), QString(velmora::messages::kCompletedQuestion));
        QCOMPARE(ReadBytes(ui.dir.Path() / "out.csv"),
                 Sjis(std::string(kOutputHeader) + "\"" + number +
                      "\",\"株式会社テスト1\",\"東京都千代田区丸の内１丁目１－１\","
                      "\"http://127.0.0.1:9/henkorireki-johoto.html?selHouzinNo=" +
                      number + "\"\r\n"));

        ui.window->close();
        // Closing writes the settings, and the source chosen by the import is kept as register.
        QVERIFY(ReadBytes(ui.DataDir() / "vlm.ini").find("Source=register\r\n") !=
                std::string::npos);
    }

    void tolerantRunWritesItsReportBesideTheOutputAndCountsTheRows() {
        WindowUnderTest ui;
        ui.Show();
        Import(ui, WriteDownloadData(ui.dir.Path(), 3));
        QTRY_VERIFY_WITH_TIMEOUT(!Importing(ui), kImportTimeout);
        auto* match = ui.Find<QComboBox>("matchBox");
        QCOMPARE(match->currentText(), QString(velmora::messages::kExactMatch));
        // The mode is chosen by its text, not by index, so the order of the match box's items does
        // not matter here.
        match->setCurrentIndex(match->findText(velmora::messages::kTolerantMatch));
        QTest::mouseClick(ui.Find<QWidget>("reportCheck"), Qt::LeftButton);

        // The legal form abbreviated and a full-width digit: only the tolerant key finds it.
        WriteBytes(ui.dir.Path() / "list.csv", Sjis("会社名,住所,番号\r\n"
                                                    "(株)テスト１,東京都千代田区丸の内1-1,\r\n"
                                                    ",,1234567890123\r\n"));
        ui.Load(ui.dir.Path() / "list.csv");
        // Name is column 0, address is column 1 and number is column 2, matching the list's
        // header.
        ui.Associate(1, 0);
        ui.Associate(2, 1);
        ui.Associate(3, 2);
        // Yes to taking the number column and No to opening the output, in that order.
        ui.dialogs.answers = {true, false};
        ui.dialogs.saveNames.push_back(QPath(ui.dir.Path() / "out.csv"));
        ui.Click("startButton");
        QTRY_VERIFY_WITH_TIMEOUT(
            ui.window->State() == ControlState::Ready && !ui.window->WorkerExists(),
            kImportTimeout);
        const std::string number = velmora::test::CorporateNumberFrom(std::uint64_t{10001000001});
        QCOMPARE(ReadBytes(ui.dir.Path() / "out_照合結果.csv"),
                 Sjis("\"行番号\",\"照合結果\",\"候補数\",\"法人番号\",\"詳細\"\r\n"
                      "\"2\",\"表記ゆれ一致\",\"1\",\"" +
                      number +
                      "\",\"全角半角、法人格の略記\"\r\n"
                      "\"3\",\"番号不正\",\"0\",\"\",\"チェックデジット不一致\"\r\n"));
        // The status line sums the report: one tolerant match and one invalid number.
        QCOMPARE(ui.Find<QLabel>("statusLabel")->text(),
                 QString("照合結果 表記ゆれ一致 1件、番号不正 1件"));

        ui.window->close();
        const std::string ini = ReadBytes(ui.DataDir() / "vlm.ini");
        // Both match settings are written on closing, one after the other.
        QVERIFY(ini.find("Match=tolerant\r\nMatchReport=1\r\n") != std::string::npos);
    }

    // Full data under half the register's rows is asked about, with both counts; No keeps the
    // register, Yes replaces it.
    void importThatWouldHalveTheRegisterAsksFirst() {
        WindowUnderTest ui;
        ui.Show();
        Import(ui, WriteDownloadData(ui.dir.Path(), 5));
        QTRY_VERIFY_WITH_TIMEOUT(!Importing(ui), kImportTimeout);
        const auto registerFile = ui.DataDir() / "corporations.db";
        const std::string before = ReadBytes(registerFile);
        // ShrinkText gets the register's 5 rows and the new file's 2 rows, in that order.
        const QString question = QString::fromStdString(velmora::messages::ShrinkText(5, 2)) +
                                 velmora::messages::kShrinkQuestion;

        // A separate folder is needed because WriteDownloadData always uses the same file name,
        // which would overwrite the first file.
        const auto smaller = ui.dir.Path() / "smaller";
        std::filesystem::create_directory(smaller);
        const auto two = WriteDownloadData(smaller, 2);
        // No to the shrink question.
        ui.dialogs.answers = {false};
        Import(ui, two);
        QTRY_VERIFY_WITH_TIMEOUT(!Importing(ui), kImportTimeout);
        QVERIFY(ui.dialogs.Texts().size() >= 2);
        // The question is the second-to-last text because another message follows it once the
        // import ends.
        QCOMPARE(ui.dialogs.Texts()[ui.dialogs.Texts().size() - 2], question);
        // Answering No leaves the register file byte for byte as it was.
        QCOMPARE(ReadBytes(registerFile), before);

        // The same file is imported again, this time with Yes, so the register is rebuilt from its
        // 2 rows.
        ui.dialogs.answers = {true};
        Import(ui, two);
        QTRY_VERIFY_WITH_TIMEOUT(!Importing(ui), kImportTimeout);
        QCOMPARE(ui.dialogs.shown.back().caption, QString(velmora::messages::kImportCaption));
        QVERIFY(ReadBytes(registerFile) != before);
    }

    // One selection may mix corporate and invoice files: each goes to its own data, the strip
    // shows both dates, and an invoice kind about to halve is asked about on its own.
    void aMixedSelectionFillsTheRegisterAndTheInvoiceData() {
        WindowUnderTest ui;
        ui.Show();
        using velmora::test::InvoicePerson;
        // Three files go in one selection: 4 individuals numbered from 1, 3 corporations, and 2
        // corporate registrants numbered from 100 and dated 2026-12-09.
        Import(ui, std::vector{
                       WriteInvoiceData(ui.dir.Path(), "k_all_20261210", InvoicePerson::Individual,
                                        4, 1, "2026-12-10"),
                       WriteDownloadData(ui.dir.Path(), 3),
                       WriteInvoiceData(ui.dir.Path(), "h_all_20261210", InvoicePerson::Corporation,
                                        2, 100, "2026-12-09"),
                   });
        QTRY_VERIFY_WITH_TIMEOUT(!Importing(ui), kImportTimeout);
        QCOMPARE(ui.dialogs.shown.back().caption, QString(velmora::messages::kImportCaption));
        // The completion message has one line per kind of data imported.
        const QStringList lines = ui.dialogs.Texts().back().split("\n");
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].startsWith("法人番号データを取り込みました: 3件"));
        // The invoice total of 6 is the 4 individuals plus the 2 corporations.
        QVERIFY(lines[1].startsWith(
            "インボイスデータを取り込みました: 6件（データベース 個人 4件・法人 2件"));
        auto* source = ui.Find<QComboBox>("sourceBox");
        // The invoice part shows 2026-12-10 even though the corporate registrants' rows carry
        // 2026-12-09.
        QCOMPARE(source->currentText(),
                 QString("法人番号 2026-11-30時点 / インボイス 2026-12-10時点"));
        QVERIFY(std::filesystem::exists(ui.DataDir() / "invoices.db"));

        // Individuals' full file of one registrant: asked about with both counts, No keeps them.
        const auto invoices = ui.DataDir() / "invoices.db";
        const std::string before = ReadBytes(invoices);
        const auto later = ui.dir.Path() / "later";
        std::filesystem::create_directory(later);
        // No to the question about the individuals' data shrinking from 4 to 1.
        ui.dialogs.answers = {false};
        Import(ui, WriteInvoiceData(later, "k_all_20261231", InvoicePerson::Individual, 1, 50,
                                    "2026-12-31"));
        QTRY_VERIFY_WITH_TIMEOUT(!Importing(ui), kImportTimeout);
        QVERIFY(ui.dialogs.Texts().size() >= 2);
        QCOMPARE(ui.dialogs.Texts()[ui.dialogs.Texts().size() - 2],
                 QString::fromStdString(velmora::messages::InvoiceShrinkText("個人", 4, 1)) +
                     velmora::messages::kShrinkQuestion);
        // After the refusal the import ends under the error caption, and neither the invoice file
        // nor the strip changes.
        QCOMPARE(ui.dialogs.shown.back().caption, QString(velmora::messages::kErrorCaption));
        QCOMPARE(ReadBytes(invoices), before);
        QCOMPARE(source->currentText(),
                 QString("法人番号 2026-11-30時点 / インボイス 2026-12-10時点"));
    }

    // The added columns as vlm.ini leaves them: the official data and the registration on the
    // date field's day, for a list of registration numbers alone; the date is not saved.
    void masterCheckRunAddsItsColumnsAndCountsThem() {
        WindowUnderTest ui;
        // Only Details and Invoice are set; the keep-columns box is expected to start unticked.
        WriteBytes(ui.DataDir() / "vlm.ini", "[Config]\r\nDetails=1\r\nInvoice=1\r\n");
        ui.Show();
        QVERIFY(ui.Find<QCheckBox>("detailsCheck")->isChecked());
        QVERIFY(ui.Find<QCheckBox>("invoiceCheck")->isChecked());
        QVERIFY(!ui.Find<QCheckBox>("keepColumnsCheck")->isChecked());
        auto* asOf = ui.Find<QDateEdit>("asOfEdit");
        // The as-of date starts at today and is not read from the settings.
        QCOMPARE(asOf->date(), QDate::currentDate());
        QVERIFY(asOf->isEnabled());
        // The corporate registrants start at value 10001000001, the same value the number in the
        // list is built from below.
        Import(ui, {WriteDownloadData(ui.dir.Path(), 3),
                    WriteInvoiceData(ui.dir.Path(), "00_hojin_all_20261210",
                                     velmora::test::InvoicePerson::Corporation, 2,
                                     std::uint64_t{10001000001}, "2026-12-10")});
        QTRY_VERIFY_WITH_TIMEOUT(!Importing(ui), kImportTimeout);
        // 2023-09-30 is the day before the registration date 2023-10-01 in the expected row, so
        // the status comes out as 登録前.
        asOf->setDate(QDate(2023, 9, 30));

        const std::string number = velmora::test::CorporateNumberFrom(std::uint64_t{10001000001});
        WriteBytes(ui.dir.Path() / "list.csv", Sjis("登録番号\r\nT" + number + "\r\n"));
        ui.Load(ui.dir.Path() / "list.csv");
        // Role 4 takes the T-prefixed registration number; only one answer is queued because no
        // number-column question comes before the run.
        ui.Associate(4, 0);
        ui.dialogs.answers = {false};  // do not open the output
        ui.dialogs.saveNames.push_back(QPath(ui.dir.Path() / "out.csv"));
        ui.Click("startButton");
        QTRY_VERIFY_WITH_TIMEOUT(
            ui.window->State() == ControlState::Ready && !ui.window->WorkerExists(),
            kImportTimeout);
        const std::string output = ReadBytes(ui.dir.Path() / "out.csv");
        // Only the tail of the row is searched for, from the status column onwards. QVERIFY2
        // prints the whole output if it is not found.
        QVERIFY2(output.find(Sjis(",\"存続\",\"\",\"\",\"\",\"\",\"\",\"2015-10-05\","
                                  "\"2026-11-30\",\"T" +
                                  number + "\",\"登録前\",\"2023-10-01\",\"\"\r\n")) !=
                     std::string::npos,
                 output.c_str());
        QCOMPARE(ui.Find<QLabel>("statusLabel")->text(),
                 QString("照合結果 一致 1件 / インボイス 登録前 1件"));

        ui.window->close();
        const std::string settings = ReadBytes(ui.DataDir() / "vlm.ini");
        // KeepColumns is saved as 0 even though the initial settings did not mention it.
        for (const char* key : {"Details=1\r\n", "Invoice=1\r\n", "KeepColumns=0\r\n"}) {
            QVERIFY2(settings.find(key) != std::string::npos, key);
        }
        // The chosen as-of date appears nowhere in the saved settings.
        QVERIFY(settings.find("2023-09-30") == std::string::npos);
    }

    void cancelledImportLeavesTheRegisterAsItWas() {
        WindowUnderTest ui;
        ui.Show();
        Import(ui, WriteDownloadData(ui.dir.Path(), 2));
        QTRY_VERIFY_WITH_TIMEOUT(!Importing(ui), kImportTimeout);
        const auto registerFile = ui.DataDir() / "corporations.db";
        const std::string before = ReadBytes(registerFile);
        // A non-empty baseline makes sure the later comparison has a real register to compare
        // against.
        QVERIFY(!before.empty());

        const auto larger = ui.dir.Path() / "larger";
        std::filesystem::create_directory(larger);
        // 50000 rows are enough that the import is still under way at the next check, so the
        // cancel button can be used.
        Import(ui, WriteDownloadData(larger, 50000));
        QVERIFY(Importing(ui));
        QVERIFY(ui.Find<QPushButton>("cancelButton")->isEnabled());
        // Yes to the cancel question, which the next click raises.
        ui.dialogs.answers = {true};
        ui.Click("cancelButton");
        QCOMPARE(ui.dialogs.Texts().back(), QString(velmora::messages::kImportCancelQuestion));
        QTRY_VERIFY_WITH_TIMEOUT(!Importing(ui), kImportTimeout);
        QCOMPARE(ui.Find<QLabel>("statusLabel")->text(),
                 QString(velmora::messages::kImportStopped));
        // A cancelled import leaves the earlier 2-row register untouched.
        QCOMPARE(ReadBytes(registerFile), before);
        QVERIFY(!ui.Find<QPushButton>("cancelButton")->isEnabled());
    }

    void closingDuringAnImportStopsItAndKeepsTheRegister() {
        WindowUnderTest ui;
        ui.Show();
        Import(ui, WriteDownloadData(ui.dir.Path(), 2));
        QTRY_VERIFY_WITH_TIMEOUT(!Importing(ui), kImportTimeout);
        const auto registerFile = ui.DataDir() / "corporations.db";
        const std::string before = ReadBytes(registerFile);

        const auto larger = ui.dir.Path() / "larger";
        std::filesystem::create_directory(larger);
        Import(ui, WriteDownloadData(larger, 50000));
        // Yes to the question that closing raises during an import.
        ui.dialogs.answers = {true};
        ui.window->close();
        QCOMPARE(ui.dialogs.Texts().back(), QString(velmora::messages::kImportCloseQuestion));
        // The window hides only once the import has stopped.
        QTRY_VERIFY_WITH_TIMEOUT(!ui.window->isVisible(), kImportTimeout);
        QCOMPARE(ReadBytes(registerFile), before);
        // The source stays register, as set by the first import, even though the second import was
        // cut short by closing.
        QVERIFY(ReadBytes(ui.DataDir() / "vlm.ini").find("Source=register\r\n") !=
                std::string::npos);
    }

    // データ検査 runs SQLite's check over the register off the window's thread, with the window's
    // controls held meanwhile, and says what it found.
    void theRegisterIsCheckedOnDemand() {
        WindowUnderTest ui;
        ui.Show();
        // Clicks the check button, waits until the import button is enabled again, and confirms
        // that the check button is enabled too; `what` names the failing case.
        const auto check = [&ui](const char* what) {
            ui.Click("checkButton");
            QTRY_VERIFY_WITH_TIMEOUT(!Importing(ui), kImportTimeout);
            QVERIFY2(ui.Find<QPushButton>("checkButton")->isEnabled(), what);
        };
        check("without a register");
        QVERIFY(ui.dialogs.Texts().back().startsWith("法人番号データベースがありません。"));
        // A missing register is reported under the literal "Error" caption, not under the check
        // caption.
        QCOMPARE(ui.dialogs.shown.back().caption, QString("Error"));

        Import(ui, WriteDownloadData(ui.dir.Path(), 2000));
        QTRY_VERIFY_WITH_TIMEOUT(!Importing(ui), kImportTimeout);
        check("a sound register");
        QCOMPARE(ui.dialogs.Texts().back(),
                 QString::fromStdString(velmora::messages::RegisterSoundText("2026-11-30", 2000)));
        QCOMPARE(ui.dialogs.shown.back().caption, QString(velmora::messages::kCheckCaption));

        const auto registerFile = ui.DataDir() / "corporations.db";
        // The damage count must be above zero, so the check that follows really has a damaged file
        // to look at.
        QVERIFY(velmora::test::DamageTableLeafPages(registerFile, 3) > 0);
        check("a damaged register");
        // The damage message is followed on its next line by the register file's path.
        QVERIFY(ui.dialogs.Texts().back().startsWith(
            "法人番号データベースが壊れています。全件データから取り込み直してください。\n" +
            QPath(registerFile)));
    }
};

// QTEST_MAIN creates the application and runs every private slot of RegisterSourceTest.
QTEST_MAIN(RegisterSourceTest)
#include "register_source_test.moc"
