// The window's shape: its default size, growing and maximising, where the extra room goes, and a
// larger font.
#include <QProgressBar>
#include <QTest>
#include <iterator>
#include <utility>
#include <vector>

#include "gui/list_preview.h"
#include "gui/window_widgets.h"
#include "support/clipped_texts.h"
#include "support/window_fixture.h"

using velmora::gui::ListPreview;
using velmora::test::ClippedTexts;
using velmora::test::WindowUnderTest;
using velmora::test::WriteBytes;

const QSize kDefaultSize(507, 517);

class WindowLayoutTest : public QObject {
    Q_OBJECT
  private slots:
    void opensAtItsFormerSizeAndCanBeMaximised() {
        WindowUnderTest ui;
        ui.Show();
        // The former 507 x 450, and the rows the added columns and the registration number's role
        // brought: the preview keeps its former size.
        QCOMPARE(ui.window->size(), kDefaultSize);
        QVERIFY(ui.window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!ui.window->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint));
        QCOMPARE(ui.window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));

        auto* preview = ui.Find<ListPreview>("listPreview");
        const QSize before = preview->size();
        ui.window->showMaximized();
        QTRY_VERIFY(ui.window->isMaximized());
        QTRY_VERIFY(ui.window->width() > 507 && ui.window->height() > kDefaultSize.height());
        QTRY_COMPARE(preview->size(), before + (ui.window->size() - kDefaultSize));
    }

    void thePreviewTakesTheRoomTheWindowGains() {
        WindowUnderTest ui;
        ui.Show();
        WriteBytes(ui.dir.Path() / "list.csv", "name,address,number\r\na,b,c\r\n");
        ui.Load(ui.dir.Path() / "list.csv");
        auto* preview = ui.Find<ListPreview>("listPreview");
        const QSize before = preview->size();
        // The controls that span the window grow in width only; the rest keep their sizes.
        const std::pair<const char*, bool> others[] = {
            {"listPathEdit", true},      {"associationPanel", true}, {"progressBar", true},
            {"headerCheck", false},      {"startButton", false},     {"cancelButton", false},
            {"importButton", false},     {"sourceBox", false},       {"matchBox", false},
            {"outputEncodingBox", false}};
        std::vector<QSize> sizes;
        for (const auto& [name, spans] : others) sizes.push_back(ui.Find<QWidget>(name)->size());

        ui.window->resize(900, 700);
        QTRY_COMPARE(preview->size(), before + (QSize(900, 700) - kDefaultSize));
        for (std::size_t i = 0; i < std::size(others); ++i) {
            const auto& [name, spans] = others[i];
            QVERIFY2(ui.Find<QWidget>(name)->size() == sizes[i] + QSize(spans ? 393 : 0, 0), name);
        }
        // The right-hand controls stay on the preview's right edge; the bar spans the window
        // under the buttons, and the strip lies under the bar.
        const int right = preview->geometry().right();
        for (const char* name : {"outputEncodingBox", "cancelButton", "importButton"}) {
            QVERIFY2(ui.Find<QWidget>(name)->geometry().right() == right, name);
        }
        const QRect bar = ui.Find<QProgressBar>("progressBar")->geometry();
        QCOMPARE(bar.left(), 0);
        QCOMPARE(bar.width(), 900);
        QVERIFY(bar.top() > ui.Find<QWidget>("cancelButton")->geometry().bottom());
        QVERIFY(ui.Find<QWidget>("importButton")->geometry().top() > bar.bottom());
        QVERIFY(ui.Find<QWidget>("matchBox")->geometry().bottom() < 700);

        // Fewer than eight columns go on sharing the grid's width, until one is set by hand.
        QCOMPARE(preview->columnWidth(0), (preview->width() - 6) / 3);
        preview->setColumnWidth(1, 50);
        ui.window->resize(1000, 700);
        QTRY_COMPARE(preview->width(), before.width() + 493);
        QCOMPARE(preview->columnWidth(1), 50);
    }

    void aLargerFontWidensTheWindowRatherThanClippingText() {
        WindowUnderTest ui;
        ui.window->setFont(velmora::gui::Gothic(20, true));
        ui.Show();
        const QStringList clipped = ClippedTexts(ui.window.get());
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join('\n')));
        QVERIFY(ui.window->width() > 507);
    }
};

QTEST_MAIN(WindowLayoutTest)
#include "window_layout_test.moc"
