/*
 * Starts one engine run on a BackgroundTask worker and serves as the run's host. Each preparing,
 * progress and finish report is handed to the controller on the window's thread while the worker
 * waits for it.
 */
#include "gui/run_thread.h"

#include "gui/run_controller.h"

namespace velmora::gui {

RunThread::RunThread(ProgramSession& session, RunSettings settings, RunController& controller)
    : QObject(&controller),
      controller_(controller),
      run_(session.CreateRun(std::move(settings), *this)) {}

void RunThread::Start() {
    task_.Start([this](std::stop_token stop) {
        // The run keeps its own stop, which its pauses and requests wait on; the task's reaches it.
        const std::stop_callback forward(stop, [this] { run_->RequestStop(); });
        run_->Execute();
    });
}

void RunThread::ShowPreparing(std::size_t totalRows) {
    task_.PostAndWait([this, totalRows] { controller_.OnPreparing(totalRows); });
}

void RunThread::ShowProgress(std::size_t handledRows, std::size_t totalRows) {
    task_.PostAndWait(
        [this, handledRows, totalRows] { controller_.OnProgress(handledRows, totalRows); });
}

void RunThread::NotifyFinished(const RunOutcome& outcome) {
    task_.PostAndWait([this, outcome] { controller_.OnFinished(outcome); });
}

}  // namespace velmora::gui
