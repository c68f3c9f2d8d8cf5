#include "gui/digits_edit.h"

#include <QFocusEvent>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyleOptionFrame>

namespace velmora::gui {

DigitsEdit::DigitsEdit(QWidget* parent) : QLineEdit(parent) {
    // The validator sees typed, pasted and dropped text alike. [0-9] rather than \d: full-width
    // and other scripts' digits are not numbers the owner can convert.
    setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setInputMethodHints(Qt::ImhDigitsOnly);
}

void DigitsEdit::SetWidthInDigits(int digits) {
    widthInDigits_ = digits;
    updateGeometry();
}

QSize DigitsEdit::sizeHint() const {
    QSize hint = QLineEdit::sizeHint();
    if (widthInDigits_ <= 0) return hint;
    // As QLineEdit measures its text area: the digits, the cursor, its text and content margins.
    constexpr int kTextSideMargin = 2;
    const QMargins text = textMargins();
    const QMargins content = contentsMargins();
    const int width = fontMetrics().horizontalAdvance(QLatin1Char('0')) * widthInDigits_ + 1 +
                      2 * kTextSideMargin + text.left() + text.right() + content.left() +
                      content.right();
    QStyleOptionFrame option;
    initStyleOption(&option);
    hint.setWidth(
        style()
            ->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, hint.height()), this)
            .width());
    return hint;
}

void DigitsEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Switching to another program or opening the context menu leaves the box the window's
    // current control; only a move to another control counts as leaving it.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) emit exited();
}

}  // namespace velmora::gui
