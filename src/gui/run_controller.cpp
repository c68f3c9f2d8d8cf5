/*
 * Runs one list lookup at a time on a RunThread, through the four-state RunState. Start creates
 * the worker as a child of this object, and Stop and StopForClose change the state and ask the
 * worker to stop. The worker reports through OnPreparing, OnProgress and OnFinished, which are
 * passed on as signals. OnFinished returns the state to Idle and has the worker deleted once its
 * task has finished.
 */
#include "gui/run_controller.h"

#include <utility>

#include "gui/run_thread.h"

namespace velmora::gui {

RunController::RunController(ProgramSession& session, QObject* parent)
    : QObject(parent), session_(session) {}

RunController::~RunController() {
    // Only direct children are found; this includes a worker that has announced its end but is not
    // yet deleted.
    const QList<RunThread*> workers = findChildren<RunThread*>(Qt::FindDirectChildrenOnly);
    // Every worker is stopped and let go before any is waited for.
    for (RunThread* worker : workers) {
        worker->RequestStop();
        worker->DetachFromWindow();
    }
    qDeleteAll(workers);
}

bool RunController::WorkerExists() const {
    return findChild<RunThread*>(QString(), Qt::FindDirectChildrenOnly) != nullptr;
}

void RunController::Start(RunSettings settings) {
    // A Start while a run exists or is still stopping is ignored.
    if (state_ != RunState::Idle) return;
    worker_ = new RunThread(session_, std::move(settings), *this);
    state_ = RunState::Running;
    worker_->Start();
}

void RunController::Stop() {
    if (state_ != RunState::Running || worker_ == nullptr) return;
    state_ = RunState::Stopping;
    worker_->RequestStop();
}

void RunController::StopForClose() {
    // A run that is already Stopping can still move to Closing.
    if (state_ == RunState::Idle || state_ == RunState::Closing || worker_ == nullptr) return;
    state_ = RunState::Closing;
    worker_->RequestStop();
}

void RunController::OnFinished(const RunOutcome& outcome) {
    // The worker is inside its last step and finishes by itself.
    if (worker_ != nullptr) {
        connect(&worker_->Task(), &BackgroundTask::finished, worker_, &QObject::deleteLater);
        worker_ = nullptr;
    }
    // The state the run was in travels with the signal. For example, a cancelled run reports
    // Stopping, which tells the window why it ended.
    const RunState endedIn = std::exchange(state_, RunState::Idle);
    emit finished(outcome, endedIn);
}

}  // namespace velmora::gui
