#include "ui/extras/w7_taskbar.h"

#include <QCoreApplication>
#include <utility>

namespace velmora::ui {

namespace {

std::unique_ptr<TaskbarProgress>& ProgramTaskbar() {
    static std::unique_ptr<TaskbarProgress> taskbar;
    return taskbar;
}

// Released with the application object, while the bus or the shell is still there.
void ReleaseWithApplication() {
    static const bool registered = [] {
        qAddPostRoutine([] { ProgramTaskbar().reset(); });
        return true;
    }();
    Q_UNUSED(registered);
}

TaskbarProgress& Taskbar() {
    auto& taskbar = ProgramTaskbar();
    if (!taskbar) {
        taskbar = CreateTaskbarProgress();
        ReleaseWithApplication();
    }
    return *taskbar;
}

}  // namespace

bool InitializeTaskbarAPI() { return Taskbar().InitializeTaskbarAPI(); }

bool SetTaskbarProgressState(TTaskBarProgressState state) {
    return Taskbar().SetTaskbarProgressState(state);
}

bool SetTaskbarProgressValue(qint64 done, qint64 total) {
    return Taskbar().SetTaskbarProgressValue(done, total);
}

void UseTaskbarProgress(std::unique_ptr<TaskbarProgress> taskbar) {
    ProgramTaskbar() = std::move(taskbar);
    ReleaseWithApplication();
}

}  // namespace velmora::ui
