// Start-up, the settings file and the wait and start-row boxes.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSettings>
#include <QTest>

#include "gui/digits_edit.h"
#include "support/window_fixture.h"

using velmora::test::QPath;
using velmora::test::ReadBytes;
using velmora::test::WindowUnderTest;
using velmora::test::WriteBytes;

class SettingsTest : public QObject {
    Q_OBJECT
  private slots:
    // Each row gives the vlm.ini text, where a null string writes no file, and what the four
    // controls show after start-up. The read wait is held to 1..9: Wait=0 shows 1 and Wait=25
    // shows 9. Values that are not numbers, as Wait=abc or SetHeader=yes, give the defaults 1 and
    // checked.
    void readsTheSettingsAndClampsTheWait_data() {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<bool>("header");
        QTest::addColumn<QString>("wait");
        QTest::addColumn<bool>("startRowOn");
        QTest::addColumn<QString>("startRow");
        QTest::newRow("no file") << QString() << true << "1" << false << "0";
        QTest::newRow("wait 0") << "[Config]\nWait=0\n" << true << "1" << false << "0";
        QTest::newRow("wait 25") << "[Config]\nWait=25\n" << true << "9" << false << "0";
        QTest::newRow("wait text") << "[Config]\nWait=abc\n" << true << "1" << false << "0";
        QTest::newRow("header off") << "[Config]\nSetHeader=0\nWait=4\n"
                                    << false << "4" << false << "0";
        QTest::newRow("header not a number") << "[Config]\nSetHeader=yes\n"
                                             << true << "1" << false << "0";
        QTest::newRow("start row kept") << "[Config]\nChkCount=1\nCount=12\n"
                                        << true << "1" << true << "12";
        // Lower-case section and keys with CRLF line ends still take effect, so the reader must
        // match these keys without regard to case.
        QTest::newRow("hand-edited case") << "[config]\r\nwait=5\r\nSETHEADER=0\r\n"
                                          << false << "5" << false << "0";
    }
    void readsTheSettingsAndClampsTheWait() {
        QFETCH(QString, ini);
        WindowUnderTest ui;
        // The file is written before Show, as start-up reads it.
        if (!ini.isNull()) WriteBytes(ui.DataDir() / "vlm.ini", ini.toStdString());
        ui.Show();
        QFETCH(bool, header);
        QCOMPARE(ui.Find<QCheckBox>("headerCheck")->isChecked(), header);
        QFETCH(QString, wait);
        QCOMPARE(ui.Find<QLineEdit>("waitEdit")->text(), wait);
        QFETCH(bool, startRowOn);
        QCOMPARE(ui.Find<QCheckBox>("startRowCheck")->isChecked(), startRowOn);
        QFETCH(QString, startRow);
        QCOMPARE(ui.Find<QLineEdit>("startRowEdit")->text(), startRow);
    }

    // Without a file the wait starts at 1, so one click up saves 2; the start-row text "  7 " must
    // be saved trimmed as 7. Closing the window is what writes the file.
    void closingWritesAllFourKeys() {
        WindowUnderTest ui;
        ui.Show();
        ui.Find<QCheckBox>("headerCheck")->setChecked(false);
        ui.Find<QCheckBox>("startRowCheck")->click();
        ui.Find<QLineEdit>("startRowEdit")->setText("  7 ");
        QTest::mouseClick(ui.Find<QWidget>("waitUp"), Qt::LeftButton);
        ui.window->close();
        // Reading back through QSettings checks keys and values, not the exact bytes of the file.
        QSettings settings(QPath(ui.DataDir() / "vlm.ini"), QSettings::IniFormat);
        QCOMPARE(settings.value("Config/Wait").toString(), QString("2"));
        QCOMPARE(settings.value("Config/SetHeader").toString(), QString("0"));
        QCOMPARE(settings.value("Config/ChkCount").toString(), QString("1"));
        QCOMPARE(settings.value("Config/Count").toString(), QString("7"));
    }

    // Saving must keep the existing lines, their case, the CRLF ends, the unknown Note key and the
    // other section. Only the missing keys are added, at the end of the lower-case config section,
    // and wait=5 is not written a second time as Wait.
    void savingKeepsAHandEditedFileWhole() {
        WindowUnderTest ui;
        WriteBytes(ui.DataDir() / "vlm.ini",
                   "[config]\r\nwait=5\r\nNote=mine\r\n[Other]\r\nKey=1\r\n");
        ui.Show();
        ui.window->close();
        const std::string saved = ReadBytes(ui.DataDir() / "vlm.ini");
        QCOMPARE(QString::fromStdString(saved),
                 QString("[config]\r\nwait=5\r\nNote=mine\r\nSetHeader=1\r\nChkCount=0\r\n"
                         "Count=0\r\nListEncoding=auto\r\nOutputEncoding=cp932\r\nSource=site\r\n"
                         "Match=exact\r\nMatchReport=0\r\nDetails=0\r\nInvoice=0\r\nKeepColumns="
                         "0\r\n[Other]\r\nKey=1\r\n"));
    }

    // Each row gives the file and the texts the two drop-downs show. Missing keys and unknown
    // values such as latin1 fall back to the same texts as no keys at all; an output value of
    // utf-8 shows as "UTF-8 (BOM)".
    void encodingChoicesAreReadAndSaved_data() {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("listShown");
        QTest::addColumn<QString>("outputShown");
        QTest::newRow("no keys") << "[Config]\nWait=1\n"
                                 << "自動判別"
                                 << "Shift-JIS";
        QTest::newRow("both set") << "[Config]\nListEncoding=utf-8\nOutputEncoding=utf-8\n"
                                  << "UTF-8"
                                  << "UTF-8 (BOM)";
        QTest::newRow("shift-jis list") << "[Config]\nListEncoding=cp932\n"
                                        << "Shift-JIS"
                                        << "Shift-JIS";
        QTest::newRow("unknown values") << "[Config]\nListEncoding=latin1\nOutputEncoding=x\n"
                                        << "自動判別"
                                        << "Shift-JIS";
    }
    void encodingChoicesAreReadAndSaved() {
        QFETCH(QString, ini);
        QFETCH(QString, listShown);
        QFETCH(QString, outputShown);
        WindowUnderTest ui;
        WriteBytes(ui.DataDir() / "vlm.ini", ini.toStdString());
        ui.Show();
        auto* list = ui.Find<QComboBox>("listEncodingBox");
        auto* output = ui.Find<QComboBox>("outputEncodingBox");
        QCOMPARE(list->currentText(), listShown);
        QCOMPARE(output->currentText(), outputShown);

        // Choices are made by their shown text; the saved values must be utf-8 and cp932 whatever
        // the row loaded.
        list->setCurrentIndex(list->findText("UTF-8"));
        output->setCurrentIndex(output->findText("Shift-JIS"));
        ui.window->close();
        QSettings settings(QPath(ui.DataDir() / "vlm.ini"), QSettings::IniFormat);
        QCOMPARE(settings.value("Config/ListEncoding").toString(), QString("utf-8"));
        QCOMPARE(settings.value("Config/OutputEncoding").toString(), QString("cp932"));
    }

    // Show is not used, as it waits for startedUp; this waits instead for start-up to hide the
    // window. Exactly one message must appear, and no settings file may be created.
    void noDatabaseEndsWithTheConfigurationMessageAndWritesNothing() {
        WindowUnderTest ui(false);
        ui.window->show();
        QTRY_VERIFY(!ui.window->isVisible());
        QCOMPARE(ui.dialogs.shown.size(), std::size_t{1});
        QCOMPARE(ui.dialogs.shown[0].text,
                 QString("DBファイルの設定が正しくありません。\n管理者に確認してください。"));
        QCOMPARE(ui.dialogs.shown[0].caption, QString("設定エラー"));
        QVERIFY(!std::filesystem::exists(ui.DataDir() / "vlm.ini"));
    }

    // The data folder is removed after start-up; closing must not recreate it to save the
    // settings.
    void missingDataFolderWritesNothingOnClose() {
        WindowUnderTest ui;
        ui.Show();
        std::filesystem::remove_all(ui.DataDir());
        ui.window->close();
        QVERIFY(!std::filesystem::exists(ui.DataDir()));
    }

    void waitBoxAndArrowsStayWithinOneToNine() {
        WindowUnderTest ui;
        ui.Show();
        auto* wait = ui.Find<QLineEdit>("waitEdit");
        auto* up = ui.Find<QWidget>("waitUp");
        auto* down = ui.Find<QWidget>("waitDown");
        // From the starting 1 a click down stays at 1, and twelve clicks up stop at 9, so the
        // arrows clamp at both ends.
        QTest::mouseClick(down, Qt::LeftButton);
        QCOMPARE(wait->text(), QString("1"));
        for (int i = 0; i < 12; ++i) QTest::mouseClick(up, Qt::LeftButton);
        QCOMPARE(wait->text(), QString("9"));

        // Letters never get in; typing 0 and leaving the box gives 1.
        wait->setFocus();
        wait->selectAll();
        QTest::keyClicks(wait, "x");
        QCOMPARE(wait->text(), QString("9"));
        wait->selectAll();
        QTest::keyClicks(wait, "0");
        // While typing, 0 is still allowed; only leaving the box corrects it.
        QCOMPARE(wait->text(), QString("0"));
        ui.Find<QWidget>("chooseListButton")->setFocus();
        QCOMPARE(wait->text(), QString("1"));
        // The arrow counts on from the corrected 1, not from 0.
        QTest::mouseClick(up, Qt::LeftButton);
        QCOMPARE(wait->text(), QString("2"));
    }

    // The box and its label are enabled only while the check box is checked, which it is not
    // without a settings file. A box left empty reads 0 once focus moves away.
    void startRowBoxFollowsItsCheckBox() {
        WindowUnderTest ui;
        ui.Show();
        auto* count = ui.Find<QLineEdit>("startRowEdit");
        QVERIFY(!count->isEnabled());
        ui.Find<QCheckBox>("startRowCheck")->click();
        QVERIFY(count->isEnabled());
        QVERIFY(ui.Find<QWidget>("startRowLabel")->isEnabled());
        count->setFocus();
        count->setText("");
        ui.Find<QWidget>("chooseListButton")->setFocus();
        QCOMPARE(count->text(), QString("0"));
        ui.Find<QCheckBox>("startRowCheck")->click();
        QVERIFY(!count->isEnabled());
    }
};

QTEST_MAIN(SettingsTest)
#include "settings_test.moc"
