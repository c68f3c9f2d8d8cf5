// The window on a screen scaled by QT_SCALE_FACTOR (set by CMake: 2 and 1.5): at its default size
// no text is cut.
#include <QTest>

#include "support/clipped_texts.h"
#include "support/window_fixture.h"

using velmora::test::ClippedTexts;
using velmora::test::QPath;
using velmora::test::Sjis;
using velmora::test::WindowUnderTest;
using velmora::test::WriteBytes;

class WindowScalingTest : public QObject {
    Q_OBJECT
  private slots:
    void noTextIsClippedAtTheDefaultSize() {
        WindowUnderTest ui;
        ui.Show();
        QCOMPARE(ui.window->devicePixelRatio(), qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
        QCOMPARE(ui.window->size(), QSize(507, 517));
        QStringList clipped = ClippedTexts(ui.window.get());
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join('\n')));

        // With a list, and during a run's start, the texts change: they fit still.
        WriteBytes(ui.dir.Path() / "list.csv", Sjis("会社名,住所\r\n株式会社山田商事,東京都\r\n"));
        ui.Load(ui.dir.Path() / "list.csv");
        clipped = ClippedTexts(ui.window.get());
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join('\n')));
    }
};

QTEST_MAIN(WindowScalingTest)
#include "window_scaling_test.moc"
