// Picking and dropping list files, the preview and the column association.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include "gui/list_preview.h"
#include "support/window_fixture.h"

using velmora::gui::ControlState;
using velmora::gui::ListPreview;
using velmora::test::QPath;
using velmora::test::Sjis;
using velmora::test::WindowUnderTest;
using velmora::test::WriteBytes;

namespace {

// Gives count copies of line, each ended by CRLF; for example, Lines(3, "") gives "\r\n\r\n\r\n",
// which is three blank lines.
std::string Lines(int count, const std::string& line) {
    std::string text;
    for (int i = 0; i < count; ++i) text += line + "\r\n";
    return text;
}

// Grabs the rendered viewport and samples one pixel 3 px right of the cell's left edge and 4 px
// above its bottom edge. The arguments are (column, row), while the model index is (row, column).
QRgb PixelOf(ListPreview* grid, int column, int row) {
    const QImage image = grid->viewport()->grab().toImage();
    const QRect cell = grid->visualRect(grid->model()->index(row, column));
    return image.pixel(cell.topLeft() + QPoint(3, cell.height() - 4));
}

}  // namespace

class ListLoadingTest : public QObject {
    Q_OBJECT
  private slots:
    void previewShowsTitlesAndTheFirstEightLines() {
        WindowUnderTest ui;
        ui.Show();
        // The file is one title line "a,b", seven "1,2" lines, the five-field "x,y,z,w,v" line,
        // and then eleven more. That makes 9 rows: the column-title row plus eight file lines. No
        // shown row has more than two fields, yet there are 5 columns.
        std::string list = "a,b\r\n" + Lines(7, "1,2") + "x,y,z,w,v\r\n" + Lines(11, "3,4");
        WriteBytes(ui.dir.Path() / "list.csv", list);
        ui.Load(ui.dir.Path() / "list.csv");
        auto* grid = ui.Find<ListPreview>("listPreview");
        QCOMPARE(grid->columnCount(), 5);  // the 9th line is wider but not shown
        QCOMPARE(grid->rowCount(), 9);
        // Row 0 holds generated column titles numbered from 000; file lines start at row 1.
        QCOMPARE(grid->CellText(0, 0), QString("【000】"));
        QCOMPARE(grid->CellText(4, 0), QString("【004】"));
        QCOMPARE(grid->CellText(1, 1), QString("b"));
        // The five columns share 486 pixels: 486 / 5 = 97 with integer division.
        QCOMPARE(grid->columnWidth(0), 486 / 5);
        QCOMPARE(ui.window->State(), ControlState::Ready);
        QVERIFY(ui.Find<QPushButton>("startButton")->isEnabled());
        // The dialog asks for what the program reads: a list of companies.
        QCOMPARE(ui.dialogs.openTitles.back(),
                 QString("企業リストファイルを選択してください | CSVファイル (*.csv)"));
    }

    void columnWidthsAndQuotedFields() {
        WindowUnderTest ui;
        ui.Show();
        // A quoted field keeps its comma and turns each doubled quote into one. The trailing comma
        // adds an empty third field.
        WriteBytes(ui.dir.Path() / "three.csv", Sjis("\"株式会社,A\",\"say \"\"hi\"\"\",\r\n"));
        ui.Load(ui.dir.Path() / "three.csv");
        auto* grid = ui.Find<ListPreview>("listPreview");
        QCOMPARE(grid->columnCount(), 3);
        // With three columns each gets 486 / 3 = 162. The nine-column file below gives 60 instead
        // of 486 / 9 = 54.
        QCOMPARE(grid->columnWidth(2), 162);
        QCOMPARE(grid->CellText(0, 1), QString("株式会社,A"));
        QCOMPARE(grid->CellText(1, 1), QString("say \"hi\""));
        QCOMPARE(grid->CellText(2, 1), QString());
        // Loading a second list replaces the whole preview, so only one line remains under the
        // title row.
        WriteBytes(ui.dir.Path() / "wide.csv", "1,2,3,4,5,6,7,8,9\r\n");
        ui.Load(ui.dir.Path() / "wide.csv");
        QCOMPARE(grid->columnCount(), 9);
        QCOMPARE(grid->columnWidth(8), 60);
        QCOMPARE(grid->CellText(2, 1), QString("3"));
        QCOMPARE(grid->rowCount(), 2);
    }

    void unusableListsAreRefused() {
        WindowUnderTest ui;
        ui.Show();
        WriteBytes(ui.dir.Path() / "good.csv", "a,b\r\nc,d\r\n");
        ui.Load(ui.dir.Path() / "good.csv");
        // Ten blank lines come before the first line with fields, and the window refuses the list.
        WriteBytes(ui.dir.Path() / "blank.csv", Lines(10, "") + "late,fields\r\n");
        ui.Load(ui.dir.Path() / "blank.csv");
        QCOMPARE(ui.dialogs.Texts().back(),
                 QString("選択したファイルはリストファイルとして使用できません。"));
        QCOMPARE(ui.window->State(), ControlState::NoList);
        auto* grid = ui.Find<ListPreview>("listPreview");
        // The refusal does not keep good.csv's two columns: the preview is reset to an empty grid
        // of 8 columns and 2 rows. The role choice goes back to button 0, and Start is disabled.
        QCOMPARE(grid->columnCount(), 8);
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->CellText(0, 1), QString());
        QVERIFY(!ui.Find<QPushButton>("startButton")->isEnabled());
        QVERIFY(ui.Find<QRadioButton>("roleButton0")->isChecked());
    }

    void listWithAByteOrderMarkPreviewsInItsEncoding() {
        WindowUnderTest ui;
        ui.Show();
        // A UTF-8 file with a byte-order mark and a UTF-16 file with one must both be read as text
        // and not as raw bytes.
        WriteBytes(ui.dir.Path() / "utf8.csv", "\xEF\xBB\xBF会社名,住所\r\n髙橋工業,東京都\r\n");
        // UTF-16 LE with its byte-order mark, as Excel saves "Unicode text".
        const std::u16string utf16 = u"\uFEFF会社名,住所\r\n山田商事,大阪府\r\n";
        WriteBytes(ui.dir.Path() / "utf16.csv",
                   std::string(reinterpret_cast<const char*>(utf16.data()), utf16.size() * 2));
        auto* grid = ui.Find<ListPreview>("listPreview");
        ui.Load(ui.dir.Path() / "utf8.csv");
        QCOMPARE(grid->CellText(0, 2), QString("髙橋工業"));
        ui.Load(ui.dir.Path() / "utf16.csv");
        QCOMPARE(grid->CellText(1, 2), QString("大阪府"));

        // Choosing another encoding reads the shown list again in it.
        ui.Load(ui.dir.Path() / "utf8.csv");
        auto* encoding = ui.Find<QComboBox>("listEncodingBox");
        // setCurrentIndex does not emit activated, because Qt emits that only for user choices.
        // The test therefore emits it by hand to make the list be read again.
        encoding->setCurrentIndex(encoding->findText("Shift-JIS"));
        emit encoding->activated(encoding->currentIndex());
        QVERIFY(grid->CellText(0, 2) != QString("髙橋工業"));
        encoding->setCurrentIndex(encoding->findText("自動判別"));
        emit encoding->activated(encoding->currentIndex());
        // Choosing the other entry reads the file by its byte-order mark again, and the original
        // text comes back.
        QCOMPARE(grid->CellText(0, 2), QString("髙橋工業"));
        QCOMPARE(ui.window->State(), ControlState::Ready);
    }

    void hugeOneLineFilePreviewsItsHeadOnly() {
        WindowUnderTest ui;
        ui.Show();
        // A gigabyte without a line break: sparse, so it costs no disk; it reads as spaces.
        const auto path = ui.dir.Path() / "huge.csv";
        WriteBytes(path, Sjis("株式会社テスト,東京都"));
        // truncate extends the file to 1 << 30 = 1,073,741,824 bytes. Only the written head holds
        // real data, so disk use stays small.
        QVERIFY(truncate(path.c_str(), 1LL << 30) == 0);
        ui.Load(path);
        auto* grid = ui.Find<ListPreview>("listPreview");
        QCOMPARE(ui.window->State(), ControlState::Ready);
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->CellText(0, 1), QString("株式会社テスト"));
        // The second field runs into the extended part of the file, so the check only covers how
        // it starts and that it is cut short.
        QVERIFY(grid->CellText(1, 1).startsWith("東京都"));
        QVERIFY(grid->CellText(1, 1).size() < 8192);  // cut to what a cell can show
    }

    void listThatIsNoRegularFileIsRefused() {
        WindowUnderTest ui;
        ui.Show();
        const auto fifo = ui.dir.Path() / "pipe.csv";
        // mkfifo returns 0 when the pipe is made. Opening a FIFO for reading blocks until a writer
        // appears, so the load must refuse it before reading.
        QCOMPARE(mkfifo(fifo.c_str(), 0600), 0);
        ui.Load(fifo);  // a pipe nobody writes to must not hang the window
        QCOMPARE(ui.dialogs.Texts().back(),
                 QString("通常のファイルではないため、リストファイルとして使用できません。"));
        QCOMPARE(ui.window->State(), ControlState::NoList);
    }

    void unreadableListKeepsThePreviewAndItsPath() {
        WindowUnderTest ui;
        ui.Show();
        WriteBytes(ui.dir.Path() / "good.csv", "a,b\r\nc,d\r\n");
        ui.Load(ui.dir.Path() / "good.csv");
        // A failed load keeps good.csv's path, its preview and the Ready state. The message ends
        // with the missing file's path.
        ui.Load(ui.dir.Path() / "missing.csv");
        QCOMPARE(ui.dialogs.Texts().back(),
                 QString("選択したファイルを開けませんでした。\n"
                         "ファイルが見つかりません。移動または削除された可能性があります。\n") +
                     QPath(ui.dir.Path() / "missing.csv"));
        QCOMPARE(ui.Find<QLineEdit>("listPathEdit")->text(), QPath(ui.dir.Path() / "good.csv"));
        QCOMPARE(ui.Find<ListPreview>("listPreview")->CellText(0, 1), QString("a"));
        QCOMPARE(ui.window->State(), ControlState::Ready);

        // A cancelled dialog changes nothing at all.
        ui.Click("chooseListButton");
        QCOMPARE(ui.Find<QLineEdit>("listPathEdit")->text(), QPath(ui.dir.Path() / "good.csv"));
    }

    void listNamedOnTheCommandLineIsLoadedAtStart() {
        WindowUnderTest ui;
        WriteBytes(ui.dir.Path() / "一覧.csv", Sjis("会社名,住所\r\n山田商事,東京都\r\n"));
        // The list is named before Show and loaded when the window appears. The name holds
        // non-ASCII characters, so this also covers paths in those characters.
        ui.OpenAtStart(ui.dir.Path() / "一覧.csv");
        ui.Show();
        QCOMPARE(ui.Find<QLineEdit>("listPathEdit")->text(), QPath(ui.dir.Path() / "一覧.csv"));
        QCOMPARE(ui.Find<ListPreview>("listPreview")->CellText(0, 2), QString("山田商事"));
        QCOMPARE(ui.window->State(), ControlState::Ready);

        // A list that cannot be read says so, as a drop of it would.
        WindowUnderTest missing;
        missing.OpenAtStart(missing.dir.Path() / "none.csv");
        missing.Show();
        QVERIFY(
            missing.dialogs.Texts().back().startsWith("選択したファイルを開けませんでした。\n"));
        // A start-up list that cannot be read shows the same open-failure message and leaves the
        // window with no list.
        QCOMPARE(missing.window->State(), ControlState::NoList);
    }

    void oneLineWithHeaderHasNothingToRun() {
        WindowUnderTest ui;
        ui.Show();
        WriteBytes(ui.dir.Path() / "one.csv", "a,b,c\r\n");
        ui.Load(ui.dir.Path() / "one.csv");
        auto* start = ui.Find<QPushButton>("startButton");
        QVERIFY(!start->isEnabled());
        // Toggling headerCheck decides whether the single line counts as titles or as data, and
        // Start is enabled only while it counts as data.
        ui.Find<QCheckBox>("headerCheck")->click();
        QVERIFY(start->isEnabled());
        ui.Find<QCheckBox>("headerCheck")->click();
        QVERIFY(!start->isEnabled());
    }

    void dropsLoadTheFirstCsvOnly() {
        WindowUnderTest ui;
        ui.Show();
        WriteBytes(ui.dir.Path() / "first.CSV", "first\r\n");
        WriteBytes(ui.dir.Path() / "second.csv", "second\r\n");
        WriteBytes(ui.dir.Path() / "notes.txt", "text\r\n");
        // The extension match ignores case, so first.CSV is accepted. Of two CSV files dropped
        // together, only the first is loaded.
        QVERIFY(ui.Drop({QUrl::fromLocalFile(QPath(ui.dir.Path() / "first.CSV")),
                         QUrl::fromLocalFile(QPath(ui.dir.Path() / "second.csv"))}));
        auto* grid = ui.Find<ListPreview>("listPreview");
        QCOMPARE(grid->CellText(0, 1), QString("first"));
        QVERIFY(ui.dialogs.openTitles.empty());  // no dialog for a drop

        // A drop holding only a .txt file changes neither the preview nor the path.
        QVERIFY(ui.Drop({QUrl::fromLocalFile(QPath(ui.dir.Path() / "notes.txt"))}));
        QCOMPARE(grid->CellText(0, 1), QString("first"));
        QCOMPARE(ui.Find<QLineEdit>("listPathEdit")->text(), QPath(ui.dir.Path() / "first.CSV"));
    }

    void titleClicksAssignMoveAndReleaseRoles() {
        WindowUnderTest ui;
        ui.Show();
        WriteBytes(ui.dir.Path() / "list.csv", "a,b,c,d,e\r\n1,2,3,4,5\r\n");
        ui.Load(ui.dir.Path() / "list.csv");
        auto* grid = ui.Find<ListPreview>("listPreview");
        // Role 1 is the name, 2 the address and 3 the number, as the Association fields checked
        // below show. A title click assigns the chosen role to that column, and a click on another
        // title moves it there.
        ui.ChooseRole(1);
        ui.ClickTitle(2);
        QCOMPARE(ui.window->Association().nameColumn, 2);
        ui.ClickTitle(4);
        QCOMPARE(ui.window->Association().nameColumn, 4);

        ui.ChooseRole(2);
        ui.ClickTitle(4);  // the address takes the name's column; the name is released
        QCOMPARE(ui.window->Association().addressColumn, 4);
        QCOMPARE(ui.window->Association().nameColumn, -1);

        ui.ChooseRole(3);
        ui.ClickTitle(0);
        QCOMPARE(ui.window->Association().numberColumn, 0);

        // A data cell changes nothing; role none releases an assigned column only.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(1, 1)).center());
        QCOMPARE(ui.window->Association().numberColumn, 0);
        ui.ChooseRole(0);
        // With role 0, clicking column 1, which has no role, changes nothing. Clicking column 0
        // releases the number role and leaves the address at column 4.
        ui.ClickTitle(1);
        ui.ClickTitle(0);
        QCOMPARE(ui.window->Association().numberColumn, -1);
        QCOMPARE(ui.window->Association().addressColumn, 4);

        // Another list clears every association; the selected role stays.
        ui.ChooseRole(2);
        // Reloading the same file still counts as another list and clears every association.
        ui.Load(ui.dir.Path() / "list.csv");
        QCOMPARE(ui.window->Association().addressColumn, -1);
        QVERIFY(ui.Find<QRadioButton>("roleButton2")->isChecked());
    }

    void titleBorderDragResizesAndKeepsEveryRole() {
        WindowUnderTest ui;
        ui.Show();
        WriteBytes(ui.dir.Path() / "list.csv", "a,b,c\r\n");
        ui.Load(ui.dir.Path() / "list.csv");
        auto* grid = ui.Find<ListPreview>("listPreview");
        QWidget* area = grid->viewport();
        // This puts the address role on column 0, as the check after the drag shows.
        ui.Associate(2, 0);

        // The border between titles 0 and 1, dragged 40 pixels right with the address role chosen.
        const QRect title0 = grid->visualRect(grid->model()->index(0, 0));
        // title0.right() + 1 is the first pixel past column 0, which is the border between its
        // title and the next.
        const QPoint border(title0.right() + 1, title0.center().y());
        const int width = grid->columnWidth(0);
        QTest::mousePress(area, Qt::LeftButton, {}, border);
        // The move event is built by hand so that it reports the left button as held during the
        // drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(border + QPoint(40, 0)),
                         area->mapToGlobal(QPointF(border + QPoint(40, 0))), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(area, &move);
        QTest::mouseRelease(area, Qt::LeftButton, {}, border + QPoint(40, 0));
        QCOMPARE(grid->columnWidth(0), width + 40);
        // The border drag widens column 0 by exactly 40 pixels and does not count as a title
        // click, so the address role stays on column 0.
        QCOMPARE(ui.window->Association().addressColumn, 0);

        // A press on one title that ends on another is a drag, not a click.
        const auto centre = [grid](int column) {
            return grid->visualRect(grid->model()->index(0, column)).center();
        };
        QTest::mousePress(area, Qt::LeftButton, {}, centre(2));
        QTest::mouseRelease(area, Qt::LeftButton, {}, centre(1));
        QCOMPARE(ui.window->Association().addressColumn, 0);

        // Any button's click on a title still assigns.
        QTest::mouseClick(area, Qt::RightButton, {}, centre(2));
        QCOMPARE(ui.window->Association().addressColumn, 2);
    }

    void legendLabelsSelectTheirRole() {
        WindowUnderTest ui;
        ui.Show();
        WriteBytes(ui.dir.Path() / "list.csv", "a,b\r\n");
        ui.Load(ui.dir.Path() / "list.csv");
        for (const char* name : {"roleSwatch1", "roleLabel2", "roleSwatch3", "roleLabel0"}) {
            QTest::mouseClick(ui.Find<QWidget>(name), Qt::LeftButton);
            // The last character of each object name is the role digit, for example "roleSwatch3"
            // gives 3.
            const int role = QString(name).right(1).toInt();
            QVERIFY2(ui.Find<QRadioButton>(QString("roleButton%1").arg(role).toUtf8())->isChecked(),
                     name);
        }
    }

    void cellsArePaintedInTheirRoleColours() {
        WindowUnderTest ui;
        ui.Show();
        WriteBytes(ui.dir.Path() / "list.csv", "t0,t1,t2,t3\r\na,b,c,d\r\ne,f,g,h\r\n");
        ui.Load(ui.dir.Path() / "list.csv");
        auto* grid = ui.Find<ListPreview>("listPreview");
        ui.ChooseRole(1);
        ui.ClickTitle(0);
        ui.ChooseRole(2);
        ui.ClickTitle(1);
        ui.ChooseRole(3);
        ui.ClickTitle(2);
        // Row 2 is the first row below the file's title line. The name, address and number columns
        // show their role colours, and column 3, which has no role, keeps the palette's Base
        // colour.
        QCOMPARE(PixelOf(grid, 0, 2), qRgb(0, 128, 128));
        QCOMPARE(PixelOf(grid, 1, 2), qRgb(128, 0, 128));
        QCOMPARE(PixelOf(grid, 2, 2), qRgb(128, 128, 0));
        QCOMPARE(PixelOf(grid, 3, 2), grid->palette().color(QPalette::Base).rgb());
        // The title line is shaded over the role colours while the header option is on.
        const QRgb shade = ui.window->palette().color(QPalette::Midlight).rgb();
        // While the header option is on, row 1 is drawn in the Midlight shade. After the click it
        // shows the role colour underneath.
        QCOMPARE(PixelOf(grid, 0, 1), shade);
        ui.Find<QCheckBox>("headerCheck")->click();
        QCOMPARE(PixelOf(grid, 0, 1), qRgb(0, 128, 128));

        // The legend's swatches show the same colours.
        for (const auto& [name, colour] : {std::pair{"roleSwatch1", qRgb(0, 128, 128)},
                                           std::pair{"roleSwatch2", qRgb(128, 0, 128)},
                                           std::pair{"roleSwatch3", qRgb(128, 128, 0)}}) {
            // Pixel (8, 6) lies inside each swatch, and it must match the colour used for the
            // cells of that role.
            QCOMPARE(ui.Find<QWidget>(name)->grab().toImage().pixel(8, 6), colour);
        }
    }
};

// QTEST_MAIN creates a full QApplication, which the window, the dialogs and the pixel grabs need.
QTEST_MAIN(ListLoadingTest)
#include "list_loading_test.moc"
