#pragma once

#include <QtGlobal>
#include <memory>

namespace velmora::gui {

enum TaskbarProgressState {
    kNoProgress,
    kIndeterminate,
    kNormal,
    kError,
    kPaused,
};

/** The Windows shell's progress flag (TBPF_*) for a state; not the state's ordinal. */
constexpr int TaskbarProgressFlag(TaskbarProgressState state) {
    switch (state) {
        case kNoProgress:
            return 0;
        case kIndeterminate:
            return 1;
        case kNormal:
            return 2;
        case kError:
            return 4;
        case kPaused:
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
    virtual bool Initialize() { return false; }
    /** False before a successful Initialize, else whether the desktop took the call. */
    virtual bool SetState(TaskbarProgressState /*state*/) { return false; }
    /** Shows done out of total and makes the progress visible; false as for the state. */
    virtual bool SetValue(qint64 /*done*/, qint64 /*total*/) { return false; }
};

/** This desktop's taskbar progress, on the button of the program's main window. */
std::unique_ptr<TaskbarProgress> CreateTaskbarProgress();

}  // namespace velmora::gui
