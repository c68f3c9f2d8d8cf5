#include "ui/extras/vista_alt_fix.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <utility>

namespace velmora::ui {

namespace {

bool IsForm(const QWidget* widget) {
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

}  // namespace

TVistaAltFix::TVistaAltFix(QObject* owner) : TVistaAltFix(CreateKeyboardCueWatch(), owner) {}

TVistaAltFix::TVistaAltFix(std::unique_ptr<KeyboardCueWatch> watch, QObject* owner)
    : QObject(owner) {
    auto* dispatcher = QAbstractEventDispatcher::instance();
    if (!watch || !dispatcher) return;
    watch_ = std::move(watch);
    connect(watch_.get(), &KeyboardCueWatch::cueStateChanged, this, &TVistaAltFix::MarkForRepaint);
    // The moment the event loop is about to wait is this toolkit's idle time.
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
            &TVistaAltFix::ApplicationEventsIdle);
}

TVistaAltFix::~TVistaAltFix() = default;

void TVistaAltFix::MarkForRepaint(QWidget* window) {
    // A window first seen at the next idle time is not watched yet, as with a message hook that
    // is installed only then.
    const auto entry = std::find_if(forms_.begin(), forms_.end(),
                                    [window](const TFormObj& e) { return e.form == window; });
    if (entry != forms_.end()) entry->needsRepaint = true;
}

void TVistaAltFix::ApplicationEventsIdle() {
    if (!watch_) return;
    for (auto& entry : forms_) entry.inUse = false;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!IsForm(widget)) continue;
        const auto entry = std::find_if(forms_.begin(), forms_.end(),
                                        [widget](const TFormObj& e) { return e.form == widget; });
        if (entry != forms_.end()) {
            entry->inUse = true;
        } else {
            forms_.push_back(TFormObj{widget, true, false, repaintAll_});
        }
    }
    // A window that has gone is no longer among the top-level widgets (its pointer is null).
    for (auto index = forms_.size(); index-- > 0;) {
        if (forms_[index].inUse && forms_[index].form) {
            RepaintStep(forms_[index]);
        } else {
            forms_.erase(forms_.begin() + static_cast<std::ptrdiff_t>(index));
        }
    }
}

void TVistaAltFix::RepaintStep(TFormObj& entry) {
    if (!entry.needsRepaint) return;
    entry.needsRepaint = false;
    if (entry.repaintAll) {
        // A window's immediate repaint paints every widget inside it, parents before children.
        entry.form->repaint();
    } else {
        RepaintButtonLike(entry.form);
    }
}

void TVistaAltFix::RepaintButtonLike(QWidget* parent) {
    for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Another window has its own entry; a hidden widget (a tab page not in front) cannot
        // show cues.
        if (child->isWindow() || child->isHidden()) continue;
        const auto* pushButton = qobject_cast<QPushButton*>(child);
        // A push button with a picture draws its face itself, like a bitmap button.
        if (pushButton && !pushButton->icon().isNull()) continue;
        if (qobject_cast<QAbstractButton*>(child) || qobject_cast<QLabel*>(child)) {
            child->repaint();
        } else {
            RepaintButtonLike(child);
        }
    }
}

}  // namespace velmora::ui
