#include "gui/digits_edit.h"

#include <QFocusEvent>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace velmora::gui {

DigitsEdit::DigitsEdit(QWidget* parent) : QLineEdit(parent) {
    // The validator sees typed, pasted and dropped text alike. [0-9] rather than \d: full-width
    // and other scripts' digits are not numbers the owner can convert.
    setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setInputMethodHints(Qt::ImhDigitsOnly);
}

void DigitsEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Switching to another program or opening the context menu leaves the box the window's
    // current control; only a move to another control counts as leaving it.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) emit exited();
}

}  // namespace velmora::gui
