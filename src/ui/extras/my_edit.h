#pragma once

#include <QLineEdit>

namespace velmora::ui {

/**
 * TMyEdit: a one-line box for a whole number; takes digits only, however they arrive, shown
 * right-aligned.
 */
class TMyEdit : public QLineEdit {
    Q_OBJECT

  public:
    explicit TMyEdit(QWidget* parent = nullptr);

  signals:
    /** Focus has moved on to another control; the owner checks and rewrites the value here. */
    void exited();

  protected:
    void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace velmora::ui
