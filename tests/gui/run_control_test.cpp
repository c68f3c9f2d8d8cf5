// Runs from the window against the site simulator: checks, warm-up, progress, cancel, close.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "gui/list_preview.h"
#include "support/process.h"
#include "support/site_sim_process.h"
#include "support/window_fixture.h"
#include "texts/run_messages.h"
#include "texts/window_texts.h"

using velmora::gui::ControlState;
using velmora::test::QPath;
using velmora::test::ReadBytes;
using velmora::test::SiteSimProcess;
using velmora::test::Sjis;
using velmora::test::WindowUnderTest;
using velmora::test::WriteBytes;

namespace {

// Upper bound in milliseconds for a run against the simulator; waits that should end at once use
// 5000 instead.
constexpr int kRunTimeout = 30000;

const char* const kOutputHeader = "\"法人番号\",\"会社名\",\"住所\",\"取得元URL\"\r\n";

const char* const kNumberList =
    "法人番号,会社名,住所\r\n"
    "4010001087461,,\r\n"
    "9120001135502,,\r\n"
    "3010001064073,,\r\n";

// One number, two rows given only by name and address, and a number of nines, so a full run covers
// each way a row is looked up.
const char* const kMixedList =
    "法人番号,会社名,住所\r\n"
    "4010001087461,,\r\n"
    ",山田商事（株）,大阪府大阪市北区梅田2-4-9\r\n"
    ",株式会社みどり建設,東京都町田市原町田6-1-6\r\n"
    "9999999999999,,\r\n";

// An output line of a row the site filled, in the list's code page.
std::string FoundLine(const SiteSimProcess& site, const std::string& number, const char* name,
                      const char* address) {
    // Base is joined directly to the page name, giving the URL the output carries for each number
    // the site found.
    return Sjis("\"" + number + "\",\"" + name + "\",\"" + address + "\",\"" + site.Base() +
                "henkorireki-johoto.html?selHouzinNo=" + number + "\"\r\n");
}

// The simulator's answer for 4010001087461, the first row of both lists.
std::string FirstNumberFound(const SiteSimProcess& site) {
    return FoundLine(site, "4010001087461", "山田商事株式会社", "東京都千代田区千代田１－１");
}

std::size_t WarmUps(const SiteSimProcess& site) {
    std::size_t count = 0;
    for (const auto& entry : site.Log()) {
        // A warm-up is a logged request for number 7000012050002; entries without a path count as
        // empty and are skipped.
        if (entry.value("path", "").find("selHouzinNo=7000012050002") != std::string::npos) {
            ++count;
        }
    }
    return count;
}

/** A window on a simulator of its own, a list loaded, its first column the corporate number. */
struct NumberRun {
    // Members are built in declaration order, so `logs` exists before `site` uses its path and
    // `site` exists before `ui` takes its base.
    explicit NumberRun(const std::vector<std::string>& simulatorOptions = {},
                       const std::string& list = kNumberList)
        : site(VELMORA_SAMPLE_CORPUS, logs.Path() / "site.log", simulatorOptions),
          ui(true, site.Base()) {
        ui.Show();
        WriteBytes(ui.dir.Path() / "list.csv", Sjis(list));
        ui.Load(ui.dir.Path() / "list.csv");
        // Role 3, the corporate number, goes to column 0.
        ui.Associate(3, 0);
    }

    /** Presses the start button; `answers` go to the questions that follow, in order. */
    void Start(std::deque<bool> answers, const char* output = "out.csv") {
        // Each Start queues exactly one save name, so every run is followed by one save dialog.
        ui.dialogs.answers = std::move(answers);
        ui.dialogs.saveNames.push_back(QPath(ui.dir.Path() / output));
        ui.Click("startButton");
    }

    bool Ended() const {
        // Both are needed: the state can be back to Ready while the worker still exists, as
        // closeDuringTheWarmUpSavesAndEndsAtOnce notes.
        return !ui.window->WorkerExists() && ui.window->State() == ControlState::Ready;
    }

    std::string Output(const char* name = "out.csv") const {
        return ReadBytes(ui.dir.Path() / name);
    }

    velmora::test::TempDir logs;
    SiteSimProcess site;
    WindowUnderTest ui;
};

}  // namespace

class RunControlTest : public QObject {
    Q_OBJECT
  private slots:
    void fullRunWritesWhatTheCliWrites() {
        velmora::test::TempDir logs;
        SiteSimProcess site(VELMORA_SAMPLE_CORPUS, logs.Path() / "site.log");
        WindowUnderTest ui(true, site.Base());
        ui.Show();
        const auto list = ui.dir.Path() / "list.csv";
        WriteBytes(list, Sjis(kMixedList));
        ui.Load(list);
        // Role 1 is the name in column 1, role 2 is the address in column 2, and role 3 is the
        // number in column 0.
        ui.Associate(1, 1);
        ui.Associate(2, 2);
        ui.Associate(3, 0);
        ui.dialogs.answers = {true, true};  // take the number column; open the output at the end
        ui.dialogs.saveNames.push_back(QPath(ui.dir.Path() / "window"));  // ".csv" is added
        ui.Click("startButton");
        // The state is Running straight after the click, before any page has come.
        QCOMPARE(ui.window->State(), ControlState::Running);
        QTRY_VERIFY_WITH_TIMEOUT(ui.window->State() == ControlState::Ready, kRunTimeout);

        const auto texts = ui.dialogs.Texts();
        // Only the number-column question and the completion question are shown, with no error in
        // between.
        QCOMPARE(texts.size(), std::size_t{2});
        QCOMPARE(texts[0], QString(velmora::messages::kNumberColumnConfirm));
        QCOMPARE(texts[1],
                 QString("抽出処理が完了しました。\n保存した一覧のファイルを開きますか？"));
        // Yes is not the default of the open-the-output question.
        QVERIFY(!ui.dialogs.shown[1].yesIsDefault);
        QCOMPARE(ui.dialogs.attention, 1);
        // The output opened is the saved name with .csv added.
        QCOMPARE(ui.dialogs.opened, std::vector<QString>{QPath(ui.dir.Path() / "window.csv")});
        QVERIFY(!velmora::test::HoldsWorkFile(ui.DataDir()));

        // The CLI gets the same list, columns, site and data folder, so both outputs can be
        // compared byte for byte.
        const auto cli = velmora::test::RunProgram(
            VELMORA_CLI,
            {"--list", list.string(), "--output", (ui.dir.Path() / "cli.csv").string(),
             "--number-column", "0", "--name-column", "1", "--address-column", "2", "--site",
             site.Base(), "--data-dir", ui.DataDir().string()},
            ui.dir.Path());
        QCOMPARE(cli.exitCode, 0);
        const std::string windowOutput = ReadBytes(ui.dir.Path() / "window.csv");
        QVERIFY(windowOutput.starts_with(Sjis(kOutputHeader) + FirstNumberFound(site)));
        QCOMPARE(windowOutput, ReadBytes(ui.dir.Path() / "cli.csv"));
    }

    void startButtonRefusals_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("name");
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("startRow");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("message");
        // The number column holds abc and x, and there are two data rows.
        const QString list = "会社名,住所,番号\r\nA,B,abc\r\nC,D,x\r\n";
        // -1 leaves that role unassociated; the loop in startButtonRefusals skips it.
        QTest::newRow("start row 0") << list << 0 << 1 << -1 << "0"
                                     << "out.csv"
                                     << "開始位置の指定数は1以上の値を入力してください。";
        // A start row of 4 is beyond the list's 2 data rows.
        QTest::newRow("start row beyond") << list << 0 << 1 << -1 << "4"
                                          << "out.csv"
                                          << "開始位置の指定数がリストのデータ数よりも大きすぎます"
                                             "。\nデータ数の範囲内で指定してください。";
        QTest::newRow("number column of text") << list << -1 << -1 << 2 << ""
                                               << "out.csv"
                                               << "法人番号項目の関連付け設定が正しくありません。";
        QTest::newRow("name without address")
            << list << 0 << -1 << -1 << ""
            << "out.csv"
            << "企業名または住所項目の関連付けが未設定です。\n各列の関連付け設定を行ってください。";
        // LIST.CSV differs from the list's LIST.csv only in letter case and is still refused as
        // the same file.
        QTest::newRow("output is the list") << list << 0 << 1 << -1 << ""
                                            << "LIST.CSV"
                                            << "リストファイルと同じファイル名は指定できません。\n"
                                               "別のファイル名を指定してください。";
    }
    void startButtonRefusals() {
        QFETCH(QString, list);
        QFETCH(int, name);
        QFETCH(int, address);
        QFETCH(int, number);
        QFETCH(QString, startRow);
        QFETCH(QString, output);
        QFETCH(QString, message);
        WindowUnderTest ui;
        ui.Show();
        const auto listPath = ui.dir.Path() / "LIST.csv";
        // The UTF-8 text is converted to the list's code page before it is written.
        WriteBytes(listPath, Sjis(list.toUtf8().constData()));
        ui.Load(listPath);
        for (const auto& [role, column] : {std::pair{1, name}, {2, address}, {3, number}}) {
            if (column < 0) continue;
            ui.Associate(role, column);
        }
        // An empty start row leaves the start-row box unticked, and its edit is never filled.
        if (!startRow.isEmpty()) {
            ui.Find<QCheckBox>("startRowCheck")->click();
            ui.Find<QLineEdit>("startRowEdit")->setText(startRow);
        }
        ui.dialogs.saveNames.push_back(QPath(ui.dir.Path() / output.toStdString()));
        ui.Click("startButton");
        QCOMPARE(ui.dialogs.Texts().back(), message);
        QCOMPARE(ui.dialogs.shown.back().caption, QString("Error"));
        QCOMPARE(ui.window->State(), ControlState::Ready);
        // A refusal leaves the list file as it was.
        QCOMPARE(ReadBytes(listPath), Sjis(list.toUtf8().constData()));
    }

    void numberColumnQuestionAnsweredNoStartsNothing() {
        WindowUnderTest ui;
        ui.Show();
        WriteBytes(ui.dir.Path() / "list.csv", Sjis(kNumberList));
        ui.Load(ui.dir.Path() / "list.csv");
        ui.Associate(3, 0);
        // No answers are queued, and the test expects the question to be taken as No.
        ui.Click("startButton");
        QCOMPARE(ui.dialogs.shown.back().caption, QString("処理確認"));
        QVERIFY(!ui.dialogs.shown.back().yesIsDefault);
        // Refusing the question ends the start before any save dialog opens.
        QVERIFY(ui.dialogs.saveTitles.empty());
        QCOMPARE(ui.window->State(), ControlState::Ready);
    }

    void cancelAnsweredNoGoesOnAndYesStopsAfterTheRow() {
        NumberRun run;
        run.ui.Find<QLineEdit>("waitEdit")->setText("9");  // nine seconds after every page
        run.Start({true});
        // The first page has come; the worker now sits in its pause.
        QTRY_VERIFY_WITH_TIMEOUT(run.site.Log().size() >= 2, kRunTimeout);
        auto& dialogs = run.ui.dialogs;

        // No to the cancel question, so the worker goes on.
        dialogs.answers = {false};
        run.ui.Click("cancelButton");
        QCOMPARE(dialogs.Texts().back(), QString("抽出処理を中断します。\nよろしいですか？"));
        QVERIFY(dialogs.shown.back().yesIsDefault);
        QVERIFY(run.ui.window->WorkerExists());

        // Yes to the next cancel question.
        dialogs.answers = {true};
        run.ui.Click("cancelButton");
        const std::size_t shownBefore = dialogs.shown.size();
        run.ui.Click("cancelButton");  // a second click while stopping does nothing
        QCOMPARE(dialogs.shown.size(), shownBefore);
        QTRY_VERIFY_WITH_TIMEOUT(run.Ended(), 5000);  // a stop ends the pause at once
        QCOMPARE(dialogs.shown.size(), shownBefore);  // no message after a cancel
        // The row whose answer had come is complete, not blank; the status names the next line.
        QCOMPARE(run.Output(), Sjis(kOutputHeader) + FirstNumberFound(run.site));
        QCOMPARE(run.ui.Find<QLabel>("statusLabel")->text(),
                 QString("抽出処理を中断しました。3行目から再開できます。"));
        QVERIFY(run.ui.Find<QPushButton>("startButton")->isEnabled());
        QVERIFY(!run.ui.Find<QPushButton>("cancelButton")->isEnabled());
        // The progress bar goes back to 0 after the stop.
        QCOMPARE(run.ui.Find<QProgressBar>("progressBar")->value(), 0);
    }

    void secondRunSkipsTheWarmUp() {
        NumberRun run({}, "番号\r\n4010001087461\r\n");
        for (const char* output : {"one.csv", "two.csv"}) {
            // Each run answers Yes to the number column and No to opening its output.
            run.Start({true, false}, output);
            QTRY_VERIFY_WITH_TIMEOUT(run.Ended(), kRunTimeout);
        }
        // Two runs make only one warm-up request, because the cookie from the first run is kept.
        QCOMPARE(WarmUps(run.site), std::size_t{1});
        QVERIFY(!run.ui.window->CookieText().empty());
        QCOMPARE(run.Output("one.csv"), Sjis(kOutputHeader) + FirstNumberFound(run.site));
        QCOMPARE(run.Output("two.csv"), run.Output("one.csv"));
    }

    void cancelDuringTheWarmUpEndsTheRunBeforeItsFirstRow() {
        // The simulator holds each answer for 20000 ms, far longer than the 5000 ms allowed for
        // the stop.
        NumberRun run({"--delay-ms", "20000"});
        run.Start({true});
        // The warm-up is the run's first request; the site holds it.
        QTRY_VERIFY_WITH_TIMEOUT(run.site.State().value("requests", 0L) >= 1, kRunTimeout);
        run.ui.dialogs.answers = {true};
        QTest::mouseClick(run.ui.Find<QPushButton>("cancelButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(run.Ended(), 5000);  // the request is cut off at once
        QCOMPARE(run.Output(), Sjis(kOutputHeader));
        QCOMPARE(run.ui.Find<QLabel>("statusLabel")->text(),
                 QString("抽出処理を中断しました。2行目から再開できます。"));
        // The warm-up never completed, so no cookie is kept.
        QVERIFY(run.ui.window->CookieText().empty());
    }

    void warmUpThatFailsEndsTheRunAsTheCliDoes() {
        // Every answer is a 503, so the warm-up fails and the run never reaches its first row.
        NumberRun run({"--status", "503"});
        run.Start({true});
        QTRY_VERIFY_WITH_TIMEOUT(run.Ended(), kRunTimeout);
        QCOMPARE(run.ui.dialogs.Texts().back(),
                 QString(velmora::messages::kSiteUnreachable) + "\n2行目から再開できます。");
        QCOMPARE(run.Output(), Sjis(kOutputHeader));
        // A failed warm-up is tried once and not repeated.
        QCOMPARE(WarmUps(run.site), std::size_t{1});
    }

    void closeDuringTheWarmUpSavesAndEndsAtOnce() {
        NumberRun run({"--delay-ms", "20000"});
        run.Start({true, true});  // take the number column; yes, close
        QTRY_VERIFY_WITH_TIMEOUT(run.site.State().value("requests", 0L) >= 1, kRunTimeout);
        run.ui.window->close();
        // Closing during a run asks this question; Yes comes from the second queued answer.
        QCOMPARE(run.ui.dialogs.Texts().back(), QString("抽出処理の実行中ですが終了しますか？"));
        QTRY_VERIFY_WITH_TIMEOUT(!run.ui.window->isVisible(), 5000);
        // The window may go while the worker still leaves its last step; it goes right after.
        QTRY_VERIFY_WITH_TIMEOUT(!run.ui.window->WorkerExists(), 5000);
        // Settings are saved even though the window closes while the warm-up is still held by the
        // site.
        QVERIFY(std::filesystem::exists(run.ui.DataDir() / "vlm.ini"));
    }

    void closeDuringARunWaitsForTheRowThenEnds() {
        NumberRun run;
        run.ui.Find<QLineEdit>("waitEdit")->setText("9");
        run.Start({true, false});  // take the number column; no, keep running
        QTRY_VERIFY_WITH_TIMEOUT(run.site.Log().size() >= 2, kRunTimeout);
        // The queued No keeps the window open and the worker running.
        run.ui.window->close();
        QVERIFY(run.ui.window->isVisible());
        QVERIFY(run.ui.window->WorkerExists());

        // Yes to the next close.
        run.ui.dialogs.answers = {true};
        run.ui.window->close();
        QVERIFY(run.ui.window->isVisible());  // open until the worker has written its row
        QTRY_VERIFY_WITH_TIMEOUT(!run.ui.window->isVisible(), 5000);
        QVERIFY(std::filesystem::exists(run.ui.DataDir() / "vlm.ini"));
        QCOMPARE(run.Output(), Sjis(kOutputHeader) + FirstNumberFound(run.site));
        QVERIFY(!velmora::test::HoldsWorkFile(run.ui.DataDir()));
    }

    void siteGoingAwayEndsTheRunWithItsMessage() {
        // The warm-up and the first row get answers; the next three rows none.
        NumberRun run({"--fail-after", "2"},
                      std::string(kNumberList) + "3430002018845,,\r\n4011003012977,,\r\n");
        run.Start({true});
        QTRY_VERIFY_WITH_TIMEOUT(run.Ended(), kRunTimeout);
        // The three rows it never answered are left out; the message names where to resume.
        QCOMPARE(run.ui.dialogs.Texts().back(),
                 QString(velmora::messages::kSiteUnreachable) + "\n3行目から再開できます。");
        QCOMPARE(run.ui.dialogs.shown.back().caption, QString("Error"));
        QCOMPARE(run.Output(), Sjis(kOutputHeader) + FirstNumberFound(run.site));
    }

    void controlsFollowTheMode() {
        velmora::test::TempDir logs;
        SiteSimProcess site(VELMORA_SAMPLE_CORPUS, logs.Path() / "site.log",
                            {"--delay-ms", "20000"});
        WindowUnderTest ui(true, site.Base());
        ui.Show();
        // These widgets are enabled while a list is loaded and Ready, and disabled for the whole
        // of a run.
        const char* const always[] = {"headerCheck", "chooseListButton", "waitEdit",
                                      "waitUpDown",  "startRowCheck",    "associationPanel",
                                      "listPreview"};
        QVERIFY(!ui.Find<QWidget>("listPreview")->isEnabled());
        QVERIFY(!ui.Find<QWidget>("startButton")->isEnabled());
        QVERIFY(!ui.Find<QWidget>("associationPanel")->isEnabled());
        WriteBytes(ui.dir.Path() / "list.csv", Sjis(kNumberList));
        ui.Load(ui.dir.Path() / "list.csv");
        for (const char* name : always) QVERIFY2(ui.Find<QWidget>(name)->isEnabled(), name);
        QVERIFY(ui.Find<QWidget>("startButton")->isEnabled());
        QVERIFY(!ui.Find<QWidget>("cancelButton")->isEnabled());
        // The start-row edit stays disabled until its check box is ticked.
        QVERIFY(!ui.Find<QWidget>("startRowEdit")->isEnabled());

        ui.Associate(3, 0);
        ui.dialogs.answers = {true};
        ui.dialogs.saveNames.push_back(QPath(ui.dir.Path() / "out.csv"));
        ui.Click("startButton");
        for (const char* name : always) QVERIFY2(!ui.Find<QWidget>(name)->isEnabled(), name);
        QVERIFY(!ui.Find<QWidget>("startButton")->isEnabled());
        QVERIFY(ui.Find<QWidget>("cancelButton")->isEnabled());
        // Dropped files are refused while a run is under way.
        QVERIFY(!ui.window->acceptDrops());
        QCOMPARE(ui.Find<QLabel>("statusLabel")->text(),
                 QString("データ取得の準備中です。しばらくお待ちください。"));
        ui.dialogs.answers = {true};
        ui.Click("cancelButton");
        // Drops being accepted again marks the end of the cancelled run.
        QTRY_VERIFY_WITH_TIMEOUT(ui.window->acceptDrops(), 5000);
        for (const char* name : always) QVERIFY2(ui.Find<QWidget>(name)->isEnabled(), name);
        QVERIFY(!ui.Find<QWidget>("cancelButton")->isEnabled());
        QCOMPARE(ui.Find<QLabel>("statusLabel")->text(),
                 QString("抽出処理を中断しました。2行目から再開できます。"));
    }
};

// QTEST_MAIN creates the application and runs every private slot of RunControlTest.
QTEST_MAIN(RunControlTest)
#include "run_control_test.moc"
