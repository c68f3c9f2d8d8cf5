#pragma once

#include <QDBusConnection>
#include <QString>
#include <QVariantMap>

#include "gui/taskbar_progress.h"

namespace velmora::gui {

inline constexpr char kLauncherEntryInterface[] = "com.canonical.Unity.LauncherEntry";
inline constexpr char kLauncherEntryPath[] = "/com/canonical/unity/launcherentry/velmora";
inline constexpr char kLauncherEntryAppUri[] = "application://jp.velmora.Velmora.desktop";

/**
 * Taskbar progress through the launcher-entry signal on the session bus, which KDE Plasma and
 * the common GNOME docks show on the button of the application with that desktop file.
 */
class LauncherEntryProgress final : public TaskbarProgress {
  public:
    LauncherEntryProgress(QDBusConnection bus, QString appUri);

    bool Initialize() override;
    bool SetState(TaskbarProgressState state) override;
    bool SetValue(qint64 done, qint64 total) override;

  private:
    bool SendUpdate(const QVariantMap& properties);

    QDBusConnection bus_;
    QString appUri_;
    bool initialized_ = false;
};

}  // namespace velmora::gui
