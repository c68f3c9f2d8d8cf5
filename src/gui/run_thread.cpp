#include "gui/run_thread.h"

#include "gui/run_controller.h"

namespace velmora::gui {

RunThread::RunThread(ProgramSession& session, RunSettings settings, RunController& controller)
    : controller_(controller), run_(session.CreateRun(std::move(settings), *this)) {}

RunThread::~RunThread() {
    DetachFromWindow();
    wait();
}

void RunThread::run() { run_->Execute(); }

void RunThread::DetachFromWindow() {
    {
        std::lock_guard lock(mutex_);
        detached_ = true;
    }
    stepDone_.notify_all();
}

void RunThread::RunOnWindow(std::function<void()> step) {
    auto done = std::make_shared<bool>(false);
    {
        std::lock_guard lock(mutex_);
        if (detached_) return;
    }
    // Queued, not blocking: a window that is being destroyed can still let the worker go.
    QMetaObject::invokeMethod(
        &controller_,
        [this, step = std::move(step), done] {
            step();
            {
                std::lock_guard lock(mutex_);
                *done = true;
            }
            stepDone_.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(mutex_);
    stepDone_.wait(lock, [this, &done] { return *done || detached_; });
}

void RunThread::ShowPreparing(std::size_t totalRows) {
    RunOnWindow([this, totalRows] { controller_.OnPreparing(totalRows); });
}

void RunThread::ShowProgress(std::size_t handledRows, std::size_t totalRows) {
    RunOnWindow([this, handledRows, totalRows] { controller_.OnProgress(handledRows, totalRows); });
}

void RunThread::NotifyFinished(const RunOutcome& outcome) {
    RunOnWindow([this, outcome] { controller_.OnFinished(outcome); });
}

}  // namespace velmora::gui
