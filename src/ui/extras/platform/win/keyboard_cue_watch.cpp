// windows.h first: the shell headers build on it.
#include <windows.h>

#include <uxtheme.h>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QOperatingSystemVersion>
#include <QWidget>

#include "ui/extras/vista_alt_fix.h"

namespace velmora::ui {

namespace {

// Compared against each native message's id to pick out the system's keyboard-cue state update.
constexpr UINT kUpdateUiState = 0x0128;  // WM_UPDATEUISTATE

// Registers itself as an application-wide native event filter for its whole life, and only
// observes messages, never consuming them.
class NativeKeyboardCueWatch final : public KeyboardCueWatch, private QAbstractNativeEventFilter {
  public:
    NativeKeyboardCueWatch() { QCoreApplication::instance()->installNativeEventFilter(this); }
    ~NativeKeyboardCueWatch() override {
        if (auto* application = QCoreApplication::instance()) {
            application->removeNativeEventFilter(this);
        }
    }

  private:
    // For a cue update on a handle that belongs to a widget, the signal names that widget's
    // top-level window, so a message sent to a child control reports its form.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "windows_generic_MSG") return false;
        const auto* msg = static_cast<const MSG*>(message);
        if (msg->message != kUpdateUiState) return false;
        if (QWidget* widget = QWidget::find(reinterpret_cast<WId>(msg->hwnd))) {
            emit cueStateChanged(widget->window());
        }
        return false;  // the window still handles the message itself
    }
};

}  // namespace

bool VistaWithTheme() {
    return QOperatingSystemVersion::current().majorVersion() > 5 && IsAppThemed() &&
           IsThemeActive();
}

std::unique_ptr<KeyboardCueWatch> CreateKeyboardCueWatch() {
    // Null without an application object, since the filter installs itself through it, and null
    // where themed stale cues cannot occur.
    if (!QCoreApplication::instance() || !VistaWithTheme()) return nullptr;
    return std::make_unique<NativeKeyboardCueWatch>();
}

}  // namespace velmora::ui
