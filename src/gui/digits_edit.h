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

  signals:
    /** Focus has moved on to another control; the owner checks and rewrites the value here. */
    void exited();

  protected:
    void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace velmora::gui
