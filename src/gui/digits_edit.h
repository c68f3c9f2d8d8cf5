#pragma once

#include <QLineEdit>

namespace velmora::gui {

/**
 * DigitsEdit: a one-line box for a whole number; takes digits only, however they arrive, shown
 * right-aligned.
 */
class DigitsEdit : public QLineEdit {
    Q_OBJECT

  public:
    explicit DigitsEdit(QWidget* parent = nullptr);

    /** Asks a layout for room for `digits` digits in the box's font, rather than a line's. */
    void SetWidthInDigits(int digits);
    QSize sizeHint() const override;

  signals:
    /** Focus has moved on to another control; the owner checks and rewrites the value here. */
    void exited();

  protected:
    void focusOutEvent(QFocusEvent* event) override;

  private:
    int widthInDigits_ = 0;  // 0: a line edit's own width
};

}  // namespace velmora::gui
