#pragma once

#include <QThread>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "engine/program_session.h"

namespace velmora::gui {

class RunController;

/**
 * RunThread: the worker thread of a run. Its progress steps and its end run on the window's
 * thread while the worker waits for them, so the window never reads half-done state.
 */
class RunThread final : public QThread, private RunHost {
    Q_OBJECT
  public:
    RunThread(ProgramSession& session, RunSettings settings, RunController& controller);
    ~RunThread() override;

    void RequestStop() { run_->RequestStop(); }
    bool StopRequested() const { return run_->StopRequested(); }
    /** The running flag: set while the run's body runs, clear before the end is announced. */
    bool IsRunning() const { return run_->IsRunning(); }
    /** The window is going away: its steps are skipped, and the worker no longer waits for it. */
    void DetachFromWindow();

  protected:
    void run() override;

  private:
    void ShowPreparing(std::size_t totalRows) override;
    void ShowProgress(std::size_t handledRows, std::size_t totalRows) override;
    void NotifyFinished(const RunOutcome& outcome) override;
    /** Runs `step` on the controller's thread and waits until it has run (or it has gone). */
    void RunOnWindow(std::function<void()> step);

    RunController& controller_;
    std::unique_ptr<EngineRun> run_;
    std::mutex mutex_;
    std::condition_variable stepDone_;
    bool detached_ = false;
};

}  // namespace velmora::gui
