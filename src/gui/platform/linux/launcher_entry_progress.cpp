#include "gui/platform/linux/launcher_entry_progress.h"

#include <QDBusMessage>
#include <algorithm>
#include <utility>

namespace velmora::gui {

LauncherEntryProgress::LauncherEntryProgress(QDBusConnection bus, QString appUri)
    : bus_(std::move(bus)), appUri_(std::move(appUri)) {}

bool LauncherEntryProgress::Initialize() {
    // The signal is a broadcast: whoever draws the launcher listens, nothing needs registering.
    if (!initialized_) initialized_ = bus_.isConnected();
    return initialized_;
}

bool LauncherEntryProgress::SetState(TaskbarProgressState state) {
    // The launcher has no colours or spinner for the other states: it shows the bar or hides it.
    return SendUpdate(
        {{QStringLiteral("progress-visible"), state != TaskbarProgressState::kNoProgress}});
}

bool LauncherEntryProgress::SetValue(qint64 done, qint64 total) {
    const double fraction =
        total > 0 ? std::clamp(static_cast<double>(done) / static_cast<double>(total), 0.0, 1.0)
                  : 0.0;
    // Setting a value shows the bar, as the Windows taskbar does.
    return SendUpdate(
        {{QStringLiteral("progress"), fraction}, {QStringLiteral("progress-visible"), true}});
}

bool LauncherEntryProgress::SendUpdate(const QVariantMap& properties) {
    if (!initialized_) return false;
    QDBusMessage update =
        QDBusMessage::createSignal(QString::fromLatin1(kLauncherEntryPath),
                                   QString::fromLatin1(kLauncherEntryInterface), "Update");
    update << appUri_ << properties;
    return bus_.send(update);
}

std::unique_ptr<TaskbarProgress> CreateTaskbarProgress() {
    return std::make_unique<LauncherEntryProgress>(QDBusConnection::sessionBus(),
                                                   QString::fromLatin1(kLauncherEntryAppUri));
}

}  // namespace velmora::gui
