/*
 * Tests TVistaAltFix, which repaints a window after a report that the window's keyboard-cue state
 * changed. A FakeCueWatch lets each test make such a report by hand. A PaintCounter filter counts
 * the paint events each widget receives, so a test shows a window, resets the counts and checks
 * which widgets were painted after the fix's idle step ran. The fix starts following a window only
 * at an idle step, and it gathers reports until the next one. The RepaintAll setting chooses
 * between repainting the whole window and repainting only button-like controls.
 */
#include <QCheckBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "ui/extras/vista_alt_fix.h"

using velmora::ui::KeyboardCueWatch;
using velmora::ui::TVistaAltFix;

namespace {

// Stands in for the system's messages: the test says when a window's cue state changed.
class FakeCueWatch : public KeyboardCueWatch {
  public:
    // Emits the watch's signal directly, so the fix gets the same notification as from the system,
    // at exactly the moment the test chooses.
    void Report(QWidget* window) { emit cueStateChanged(window); }
};

// Counts the paint events of every widget it watches.
class PaintCounter : public QObject {
  public:
    // Filters go only on widgets that exist at this call, so the counter never counts controls
    // added later.
    void Watch(QWidget* root) {
        root->installEventFilter(this);
        for (QWidget* child : root->findChildren<QWidget*>()) child->installEventFilter(this);
    }
    // A widget not painted since the last Reset reads as 0, because QHash::value returns a
    // default-constructed int for a missing key.
    int Count(const QWidget* widget) const { return counts_.value(widget); }
    void Reset() { counts_.clear(); }

  protected:
    // Returns false so every event, paint included, still reaches the widget; counting must not
    // change what is drawn.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++counts_[static_cast<QWidget*>(watched)];
        return false;
    }

  private:
    QHash<const QWidget*, int> counts_;
};

// Runs the event loop until it has nothing left to do and would wait.
void RunUntilIdle() {
    QEventLoop loop;
    // The quit is queued as a zero-time timer, so exec handles the events already pending before
    // it returns, instead of returning at once.
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
}

// A window with one control that only a whole-window repaint reaches and one button-like one.
struct SmallForm {
    // Declared first so it is built before the children below; as the unique_ptr's object it
    // deletes them along with itself when the struct goes.
    std::unique_ptr<QWidget> form = std::make_unique<QWidget>();
    // The line edit has no mnemonic text, so only a whole-window repaint paints it; the tests use
    // its count to tell the two repaint modes apart.
    QLineEdit* edit = new QLineEdit(form.get());
    // The mnemonic text makes this a button-like control, which is repainted in either mode.
    QCheckBox* check = new QCheckBox(QStringLiteral("&Header"), form.get());

    SmallForm() {
        auto* layout = new QVBoxLayout(form.get());
        layout->addWidget(edit);
        layout->addWidget(check);
    }
};

// Returns false when the window is never exposed, and callers wrap the call in QVERIFY. Counters
// go on after showing, and pending events are flushed before Reset, so the paints of showing never
// count and later counts come from the fix alone.
bool ShowAndSettle(QWidget* form, PaintCounter& counter) {
    form->show();
    if (!QTest::qWaitForWindowExposed(form)) return false;
    counter.Watch(form);
    QCoreApplication::processEvents();
    counter.Reset();
    return true;
}

}  // namespace

class VistaAltFixTest : public QObject {
    Q_OBJECT

  private slots:
    void inertWithoutTheDefect() {
        QObject owner;
        TVistaAltFix onThisSystem(&owner);
        // On the machine running the tests the defect is absent, so a fix built with only an owner
        // stays inactive while RepaintAll still reads as its default of true.
        QVERIFY(!velmora::ui::VistaWithTheme());
        QVERIFY(!onThisSystem.IsActive());
        QVERIFY(onThisSystem.RepaintAll());

        SmallForm window;
        PaintCounter counter;
        QVERIFY(ShowAndSettle(window.form.get(), counter));
        // A fix given no watch gets no reports, so its idle step must leave the shown window
        // unpainted.
        TVistaAltFix inert(nullptr, &owner);
        inert.ApplicationEventsIdle();
        QCOMPARE(counter.Count(window.edit), 0);
    }

    void repaintsOnceAtTheNextIdleTime() {
        auto watch = std::make_unique<FakeCueWatch>();
        FakeCueWatch* cues = watch.get();
        TVistaAltFix fix(std::move(watch), nullptr);
        QVERIFY(fix.IsActive());
        SmallForm window;
        PaintCounter counter;
        QVERIFY(ShowAndSettle(window.form.get(), counter));
        fix.ApplicationEventsIdle();  // the window is seen and watched from now on

        // Two reports before one idle step are merged: the next step gives a single repaint, and a
        // further step with no new report paints nothing.
        cues->Report(window.form.get());
        cues->Report(window.form.get());
        // Reports alone paint nothing; the work waits for the idle step.
        QCOMPARE(counter.Count(window.edit), 0);
        fix.ApplicationEventsIdle();
        QCOMPARE(counter.Count(window.edit), 1);
        fix.ApplicationEventsIdle();
        QCOMPARE(counter.Count(window.edit), 1);
    }

    void theEventLoopGoingIdleRunsIt() {
        auto watch = std::make_unique<FakeCueWatch>();
        FakeCueWatch* cues = watch.get();
        TVistaAltFix fix(std::move(watch), nullptr);
        SmallForm window;
        PaintCounter counter;
        QVERIFY(ShowAndSettle(window.form.get(), counter));
        // Lets the window's pending work and the fix's first idle run finish, so the window is
        // followed before Reset clears their paints.
        RunUntilIdle();
        counter.Reset();

        cues->Report(window.form.get());
        // No explicit ApplicationEventsIdle call here: the fix's step runs when the event loop
        // goes idle, and it paints the edit once.
        RunUntilIdle();
        QCOMPARE(counter.Count(window.edit), 1);
    }

    void selectiveRepaintReachesButtonLikeControlsOnly() {
        auto watch = std::make_unique<FakeCueWatch>();
        FakeCueWatch* cues = watch.get();
        TVistaAltFix fix(std::move(watch), nullptr);
        // In selective mode only button-like controls are repainted.
        fix.SetRepaintAll(false);

        QWidget form;
        auto* layout = new QVBoxLayout(&form);
        auto add = [&](QWidget* widget, const char* name) {
            widget->setObjectName(name);
            layout->addWidget(widget);
            return widget;
        };
        add(new QPushButton(QStringLiteral("&Start")), "button");
        auto* pictureButton = new QPushButton(QStringLiteral("&Open"));
        // With an icon set, the push button is expected to stay out of the selective repaint.
        pictureButton->setIcon(form.style()->standardIcon(QStyle::SP_DialogOpenButton));
        add(pictureButton, "pictureButton");
        add(new QCheckBox(QStringLiteral("&Header")), "check");
        add(new QRadioButton(QStringLiteral("&Name")), "radio");
        add(new QLabel(QStringLiteral("&Wait")), "label");
        add(new QLineEdit, "edit");
        auto* group = static_cast<QGroupBox*>(add(new QGroupBox, "group"));
        auto* groupLayout = new QVBoxLayout(group);
        auto* groupedRadio = new QRadioButton(QStringLiteral("&Address"));
        groupedRadio->setObjectName("groupedRadio");
        groupLayout->addWidget(groupedRadio);
        // Only the current tab's page is visible, so the check on the second page is expected to
        // stay unpainted.
        auto* tabs = static_cast<QTabWidget*>(add(new QTabWidget, "tabs"));
        auto* frontCheck = new QCheckBox(QStringLiteral("&Front"));
        frontCheck->setObjectName("frontPageCheck");
        auto* backCheck = new QCheckBox(QStringLiteral("&Back"));
        backCheck->setObjectName("backPageCheck");
        tabs->addTab(frontCheck, QStringLiteral("One"));
        tabs->addTab(backCheck, QStringLiteral("Two"));

        PaintCounter counter;
        QVERIFY(ShowAndSettle(&form, counter));
        fix.ApplicationEventsIdle();
        cues->Report(&form);
        fix.ApplicationEventsIdle();

        // true means exactly one paint after the report and false means none; the label, the
        // grouped radio button and the check on the front tab are all expected to be reached
        // through their parents.
        const QList<std::pair<const char*, bool>> expected = {
            {"button", true},       {"pictureButton", false}, {"check", true},
            {"radio", true},        {"label", true},          {"edit", false},
            {"groupedRadio", true}, {"frontPageCheck", true}, {"backPageCheck", false},
        };
        for (const auto& [name, repainted] : expected) {
            const auto* widget = form.findChild<QWidget*>(name);
            QVERIFY2(widget, name);
            // The name is the failure message, so a failing row names its widget.
            QVERIFY2((counter.Count(widget) == 1) == repainted, name);
        }
    }

    void windowsAreFollowedAsTheyComeAndGo() {
        auto watch = std::make_unique<FakeCueWatch>();
        FakeCueWatch* cues = watch.get();
        TVistaAltFix fix(std::move(watch), nullptr);
        PaintCounter counter;
        auto first = std::make_unique<SmallForm>();
        QVERIFY(ShowAndSettle(first->form.get(), counter));
        fix.ApplicationEventsIdle();
        // The reported window is deleted before the next idle step, which must then pass it over
        // without touching it.
        cues->Report(first->form.get());
        first.reset();  // closed and freed between two idle times

        SmallForm second;
        QVERIFY(ShowAndSettle(second.form.get(), counter));
        cues->Report(second.form.get());  // not watched before the next idle time
        // This step is the first to see the second window, so the report made before it is dropped
        // and nothing is painted.
        fix.ApplicationEventsIdle();
        QCOMPARE(counter.Count(second.edit), 0);

        // Now that the window is followed, a new report repaints it at the next step.
        cues->Report(second.form.get());
        fix.ApplicationEventsIdle();
        QCOMPARE(counter.Count(second.edit), 1);
    }

    void repaintAllAppliesToWindowsSeenAfterwards() {
        auto watch = std::make_unique<FakeCueWatch>();
        FakeCueWatch* cues = watch.get();
        TVistaAltFix fix(std::move(watch), nullptr);
        PaintCounter counter;
        SmallForm whole;
        QVERIFY(ShowAndSettle(whole.form.get(), counter));
        fix.ApplicationEventsIdle();
        // Set through the Qt property system; the change applies only to windows first seen after
        // it, not to the one already followed.
        fix.setProperty("RepaintAll", false);
        SmallForm selective;
        QVERIFY(ShowAndSettle(selective.form.get(), counter));
        fix.ApplicationEventsIdle();

        cues->Report(whole.form.get());
        cues->Report(selective.form.get());
        // One step serves both windows: the one seen in whole-window mode repaints its edit and
        // its check, the other only its check.
        fix.ApplicationEventsIdle();
        QCOMPARE(counter.Count(whole.edit), 1);
        QCOMPARE(counter.Count(whole.check), 1);
        QCOMPARE(counter.Count(selective.edit), 0);
        QCOMPARE(counter.Count(selective.check), 1);
    }
};

QTEST_MAIN(VistaAltFixTest)
#include "vista_alt_fix_test.moc"
