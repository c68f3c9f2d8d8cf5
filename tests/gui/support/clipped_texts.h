#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QWidget>

namespace velmora::test {

/**
 * What a push button's text needs: the text with the style's margin and frame around it. Its size
 * hint would also hold the least width the style gives any button with text (80 in Fusion).
 */
inline QSize TextRoomOf(const QPushButton& button) {
    const QSize text = button.fontMetrics().size(Qt::TextShowMnemonic, button.text());
    const int around =
        button.style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, &button) +
        2 * button.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &button);
    return text + QSize(around, around);
}

/**
 * The visible labels, buttons and drop-downs on `window` whose text needs more room than the
 * layout gave them, each with both sizes. Blank texts (the swatches, the empty status line) have
 * nothing to clip.
 */
inline QStringList ClippedTexts(QWidget* window) {
    QStringList clipped;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(window)) continue;
        QString text;
        if (const auto* label = qobject_cast<QLabel*>(widget)) {
            text = label->text();
        } else if (const auto* button = qobject_cast<QAbstractButton*>(widget)) {
            text = button->text();
        } else if (const auto* box = qobject_cast<QComboBox*>(widget)) {
            text = box->currentText();
        }
        if (text.trimmed().isEmpty()) continue;
        const auto* pushButton = qobject_cast<const QPushButton*>(widget);
        const QSize needed = pushButton != nullptr ? TextRoomOf(*pushButton) : widget->sizeHint();
        if (needed.width() <= widget->width() && needed.height() <= widget->height()) continue;
        clipped << QString("%1 \"%2\" needs %3 x %4, has %5 x %6")
                       .arg(widget->objectName(), text)
                       .arg(needed.width())
                       .arg(needed.height())
                       .arg(widget->width())
                       .arg(widget->height());
    }
    return clipped;
}

}  // namespace velmora::test
