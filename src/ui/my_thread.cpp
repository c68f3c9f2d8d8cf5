/*
 * Runs an extraction on a Qt thread and passes its progress and its end to the main window. Each
 * host call is queued to the window's thread, and the worker then blocks until that step has run
 * or the thread is detached, so the worker never runs ahead of the window. The destructor detaches
 * before it waits, which releases a worker blocked on a step so that `wait()` can return.
 */
#include "ui/my_thread.h"

#include "ui/main_window.h"

namespace velmora::ui {

TMyThread::TMyThread(RunSettings settings, std::unique_ptr<site::SiteClient> siteClient,
                     TFrmMain& window)
    : window_(window),
      siteClient_(std::move(siteClient)),
      run_(std::move(settings), *siteClient_, *this, sleeper_) {}

TMyThread::~TMyThread() {
    DetachFromWindow();
    wait();
}

void TMyThread::run() { run_.Execute(); }

void TMyThread::DetachFromWindow() {
    {
        std::lock_guard lock(mutex_);
        detached_ = true;
    }
    stepDone_.notify_all();
}

void TMyThread::RunOnWindow(std::function<void()> step) {
    // The flag is shared so that the queued lambda can still set it after this call has returned
    // on a detach.
    auto done = std::make_shared<bool>(false);
    {
        std::lock_guard lock(mutex_);
        // Once detached, steps are dropped, and the worker runs on to its end without the window.
        if (detached_) return;
    }
    // Queued, not blocking: a window that is being destroyed can still let the worker go.
    QMetaObject::invokeMethod(
        &window_,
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
    // Wakes when the step has run or when the window detaches, whichever comes first.
    stepDone_.wait(lock, [this, &done] { return *done || detached_; });
}

void TMyThread::ShowPreparing(std::size_t totalRows) {
    RunOnWindow([this, totalRows] { window_.ShowPreparing(totalRows); });
}

void TMyThread::ShowProgress(std::size_t handledRows, std::size_t totalRows) {
    RunOnWindow([this, handledRows, totalRows] { window_.ShowProgress(handledRows, totalRows); });
}

void TMyThread::NotifyFinished(const RunOutcome& outcome) {
    RunOnWindow([this, outcome] { window_.NotifyFinished(outcome); });
}

}  // namespace velmora::ui
