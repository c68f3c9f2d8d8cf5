#pragma once

#include <QObject>
#include <memory>

#include "engine/program_session.h"
#include "gui/background_task.h"

namespace velmora::gui {

class RunController;

/**
 * RunThread: one run on its worker thread. Its progress steps and its end run on the window's
 * thread while the worker waits for them, so the window never reads half-done state.
 */
class RunThread final : public QObject, private RunHost {
    Q_OBJECT
  public:
    RunThread(ProgramSession& session, RunSettings settings, RunController& controller);

    void Start();
    /** The run ends after its current row. */
    void RequestStop() { task_.RequestStop(); }
    /** The window is going away: its steps are skipped, and the worker no longer waits for it. */
    void DetachFromWindow() { task_.Detach(); }
    /** Its `finished` comes once the worker has ended, after the run's end has been shown. */
    BackgroundTask& Task() { return task_; }

  private:
    void ShowPreparing(std::size_t totalRows) override;
    void ShowProgress(std::size_t handledRows, std::size_t totalRows) override;
    void NotifyFinished(const RunOutcome& outcome) override;

    RunController& controller_;
    std::unique_ptr<EngineRun> run_;
    BackgroundTask task_;  // last: the worker has ended before the run goes
};

}  // namespace velmora::gui
