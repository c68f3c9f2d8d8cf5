/*
 * Tests DigitsEdit, a line edit that keeps ASCII digits only. Typed keys drop each non-digit
 * character, and a paste is taken whole or not at all; full-width digits count as non-digits in
 * both cases. The box is right-aligned and emits exited when the focus moves to another control in
 * the same window, but not when another window is activated or a popup opens. Window provides a
 * shown, active form with a second control to move the focus to. FocusOutRecorder proves, in the
 * negative cases, that a focus-out really reached the box, so an exited count of zero means the
 * box chose not to emit.
 */
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

#include "gui/digits_edit.h"

using velmora::gui::DigitsEdit;

namespace {

// A window with the box and a second control to move the focus to.
struct Window {
    QWidget form;
    // Both controls are children of form, so Qt's parent ownership frees them together with form
    // and the raw pointers need no delete.
    DigitsEdit* edit = new DigitsEdit(&form);
    QLineEdit* other = new QLineEdit(&form);

    Window() {
        auto* layout = new QVBoxLayout(&form);
        layout->addWidget(edit);
        layout->addWidget(other);
    }

    bool ShowActive() {
        form.show();
        form.activateWindow();
        // This is false if the window system never activates the form; each test wraps the call in
        // QVERIFY so a window that never became active fails the test.
        return QTest::qWaitForWindowActive(&form);
    }
};

// Proves that a focus-out reached the box, whatever it made of it.
class FocusOutRecorder : public QObject {
  public:
    explicit FocusOutRecorder(QWidget* widget) { widget->installEventFilter(this); }
    QList<Qt::FocusReason> reasons;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusOut) {
            reasons.append(static_cast<QFocusEvent*>(event)->reason());
        }
        // Returning false lets the event reach the box normally; the filter only observes.
        return false;
    }
};

// Types each character as a key press carrying it, so characters beyond ASCII can be typed too.
void Type(QWidget* widget, const QString& text) {
    for (const QChar character : text) {
        // The key code is Key_unknown, so only the event's text carries the character, and the box
        // must filter by that text.
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(character),
                            Qt::NoModifier);
    }
}

}  // namespace

class MyEditTest : public QObject {
    Q_OBJECT

  private slots:
    void typedTextKeepsDigitsOnly_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("digits") << "0123456789"
                                << "0123456789";
        QTest::newRow("letters between digits") << "1a2B3"
                                                << "123";
        QTest::newRow("sign, space and point") << "-4 5+.6"
                                               << "456";
        // Full-width digits are not ASCII 0-9, so both are dropped and the text stays empty.
        QTest::newRow("full-width digits") << QStringLiteral("１２") << "";
    }

    void typedTextKeepsDigitsOnly() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        DigitsEdit edit;
        Type(&edit, typed);
        QCOMPARE(edit.text(), shown);
    }

    void pastedTextMustBeAllDigits_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("after");
        QTest::newRow("digits") << "1"
                                << "234"
                                << "1234";
        QTest::newRow("digits and a letter") << "1"
                                             << "23x"
                                             << "1";
        QTest::newRow("a negative number") << ""
                                           << "-5"
                                           << "";
        QTest::newRow("full-width digits") << "7" << QStringLiteral("３４") << "7";
    }

    void pastedTextMustBeAllDigits() {
        QFETCH(QString, before);
        QFETCH(QString, pasted);
        QFETCH(QString, after);
        DigitsEdit edit;
        Type(&edit, before);
        QApplication::clipboard()->setText(pasted);
        // This confirms the clipboard really holds the text, so a refused paste cannot come from
        // an empty or unavailable clipboard.
        QCOMPARE(QApplication::clipboard()->text(), pasted);
        edit.paste();
        QCOMPARE(edit.text(), after);
    }

    void textIsRightAligned() {
        DigitsEdit edit;
        QCOMPARE(edit.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    }

    void exitedWhenFocusMovesToAnotherControl() {
        Window window;
        QVERIFY(window.ShowActive());
        window.edit->setFocus();
        QSignalSpy exited(window.edit, &DigitsEdit::exited);
        window.other->setFocus();
        QCOMPARE(exited.count(), 1);
    }

    void notExitedWhenAnotherWindowIsActivated() {
        Window window;
        QVERIFY(window.ShowActive());
        window.edit->setFocus();
        QSignalSpy exited(window.edit, &DigitsEdit::exited);
        FocusOutRecorder focusOuts(window.edit);
        QWidget otherWindow;
        otherWindow.show();
        otherWindow.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&otherWindow));
        // The box did get a focus-out, with the window-activation reason, so exited staying at 0
        // is the box's own decision.
        QCOMPARE(focusOuts.reasons, QList{Qt::ActiveWindowFocusReason});
        QCOMPARE(exited.count(), 0);
    }

    void notExitedWhenAMenuOpens() {
        Window window;
        QVERIFY(window.ShowActive());
        window.edit->setFocus();
        QSignalSpy exited(window.edit, &DigitsEdit::exited);
        FocusOutRecorder focusOuts(window.edit);
        QMenu menu;
        menu.addAction(QStringLiteral("Paste"));
        menu.popup(window.edit->mapToGlobal(QPoint(2, 2)));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        // The popup's focus-out arrives with PopupFocusReason, and that reason must not count as
        // leaving the box.
        QCOMPARE(focusOuts.reasons, QList{Qt::PopupFocusReason});
        menu.close();
        QCOMPARE(exited.count(), 0);
    }
};

// QTEST_MAIN creates a full QApplication here, which the widgets and the clipboard need.
QTEST_MAIN(MyEditTest)
#include "digits_edit_test.moc"
