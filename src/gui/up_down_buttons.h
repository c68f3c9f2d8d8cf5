#pragma once

#include <QWidget>

namespace velmora::gui {

/** Up and down arrows beside a box; they only report which one was pressed. */
class UpDownButtons final : public QWidget {
    Q_OBJECT
  public:
    explicit UpDownButtons(QWidget* parent);

  signals:
    void changing(bool up);
};

}  // namespace velmora::gui
