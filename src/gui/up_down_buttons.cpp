#include "gui/up_down_buttons.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace velmora::gui {

UpDownButtons::UpDownButtons(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const bool up : {true, false}) {
        auto* button = new QToolButton(this);
        button->setObjectName(up ? "waitUp" : "waitDown");
        button->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        // The pair takes the size it is given: the height of the box beside it.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        layout->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, up] { emit changing(up); });
    }
    setFocusPolicy(Qt::TabFocus);
}

}  // namespace velmora::gui
