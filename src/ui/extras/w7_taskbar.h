#pragma once

#include <QtGlobal>
#include <memory>

namespace velmora::ui {

enum TTaskBarProgressState {
    tbpsNone,
    tbpsIndeterminate,
    tbpsNormal,
    tbpsError,
    tbpsPaused,
};

/** The Windows shell's progress flag (TBPF_*) for a state; not the state's ordinal. */
constexpr int TaskbarProgressFlag(TTaskBarProgressState state) {
    switch (state) {
        case tbpsNone:
            return 0;
        case tbpsIndeterminate:
            return 1;
        case tbpsNormal:
            return 2;
        case tbpsError:
            return 4;
        case tbpsPaused:
            return 8;
    }
    return 0;
}

/**
 * Mirrors a run's progress on the program's taskbar button. Every call is safe on any desktop:
 * where the facility is missing it does nothing and returns false. This base is that case.
 */
class TaskbarProgress {
  public:
    virtual ~TaskbarProgress() = default;

    /** True when the facility can be used. After a success it returns true at once; after a
     * failure a later call tries again. */
    virtual bool InitializeTaskbarAPI() { return false; }
    /** False before a successful InitializeTaskbarAPI, else whether the desktop took the call. */
    virtual bool SetTaskbarProgressState(TTaskBarProgressState /*state*/) { return false; }
    /** Shows done out of total and makes the progress visible; false as for the state. */
    virtual bool SetTaskbarProgressValue(qint64 /*done*/, qint64 /*total*/) { return false; }
};

/** This desktop's taskbar progress, on the button of the program's main window. */
std::unique_ptr<TaskbarProgress> CreateTaskbarProgress();

}  // namespace velmora::ui
