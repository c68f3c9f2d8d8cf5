// windows.h first: the shell headers build on it.
#include <windows.h>

#include <shobjidl.h>

#include <QApplication>
#include <QWidget>
#include <algorithm>

#include "gui/taskbar_progress.h"

namespace velmora::gui {

namespace {

// Taskbar progress through the shell's ITaskbarList3.
class TaskbarListProgress final : public TaskbarProgress {
  public:
    TaskbarListProgress() = default;
    // There is a reference to release only after a successful Initialize. Copying is deleted so
    // that this one reference is never released twice.
    ~TaskbarListProgress() override {
        if (taskbar_) taskbar_->Release();
    }
    TaskbarListProgress(const TaskbarListProgress&) = delete;
    TaskbarListProgress& operator=(const TaskbarListProgress&) = delete;

    bool Initialize() override {
        // Repeated calls after a success do nothing and return true.
        if (taskbar_) return true;
        ITaskbarList3* taskbar = nullptr;
        if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_PPV_ARGS(&taskbar)))) {
            return false;
        }
        // HrInit must succeed before the other methods are used. On failure the instance is
        // released and taskbar_ stays null, so a later Initialize tries again.
        if (FAILED(taskbar->HrInit())) {
            taskbar->Release();
            return false;
        }
        taskbar_ = taskbar;
        return true;
    }

    bool SetState(TaskbarProgressState state) override {
        const HWND button = ButtonWindow();
        // Both setters return false before Initialize has succeeded, or while no window is shown.
        if (!taskbar_ || !button) return false;
        const auto flag = static_cast<TBPFLAG>(TaskbarProgressFlag(state));
        return SUCCEEDED(taskbar_->SetProgressState(button, flag));
    }

    bool SetValue(qint64 done, qint64 total) override {
        const HWND button = ButtonWindow();
        if (!taskbar_ || !button) return false;
        // The shell counts unsigned: a negative count would read as a huge one.
        const qint64 shellTotal = std::max<qint64>(total, 0);
        // For example, done 150 of 100 is sent as 100 of 100, and a total of -5 is sent as 0 of 0.
        const qint64 shellDone = std::clamp<qint64>(done, 0, shellTotal);
        return SUCCEEDED(taskbar_->SetProgressValue(button, static_cast<ULONGLONG>(shellDone),
                                                    static_cast<ULONGLONG>(shellTotal)));
    }

  private:
    // The main window carries the program's taskbar button; dialogs and popups do not.
    static HWND ButtonWindow() {
        // The first visible top-level widget of type Qt::Window is taken. Dialogs have a different
        // window type, so they are passed over.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->windowType() == Qt::Window && widget->isVisible()) {
                return reinterpret_cast<HWND>(widget->winId());
            }
        }
        return nullptr;
    }

    ITaskbarList3* taskbar_ = nullptr;
};

}  // namespace

std::unique_ptr<TaskbarProgress> CreateTaskbarProgress() {
    return std::make_unique<TaskbarListProgress>();
}

}  // namespace velmora::gui
