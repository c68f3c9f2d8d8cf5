#include "gui/run_controller.h"

#include <utility>

#include "gui/run_thread.h"

namespace velmora::gui {

RunController::RunController(ProgramSession& session, QObject* parent)
    : QObject(parent), session_(session) {}

RunController::~RunController() {
    for (RunThread* worker : {worker_.get(), endingWorker_.data()}) {
        if (worker == nullptr) continue;
        worker->RequestStop();
        worker->DetachFromWindow();
        worker->wait();
    }
}

void RunController::Start(RunSettings settings) {
    if (state_ != RunState::Idle) return;
    worker_ = std::make_unique<RunThread>(session_, std::move(settings), *this);
    state_ = RunState::Running;
    worker_->start();
}

void RunController::Stop() {
    if (state_ != RunState::Running || !worker_) return;
    state_ = RunState::Stopping;
    worker_->RequestStop();
}

void RunController::StopForClose() {
    if (state_ == RunState::Idle || state_ == RunState::Closing || !worker_) return;
    state_ = RunState::Closing;
    worker_->RequestStop();
}

void RunController::OnFinished(const RunOutcome& outcome) {
    // The worker is inside its last step and finishes by itself.
    if (worker_) {
        RunThread* ending = worker_.release();
        connect(ending, &QThread::finished, ending, &QObject::deleteLater);
        endingWorker_ = ending;
    }
    const RunState endedIn = std::exchange(state_, RunState::Idle);
    emit finished(outcome, endedIn);
}

}  // namespace velmora::gui
