#include "gui/background_task.h"

#include <QMetaObject>
#include <memory>
#include <utility>

namespace velmora::gui {

BackgroundTask::BackgroundTask(QObject* parent) : QObject(parent) {}

BackgroundTask::~BackgroundTask() {
    worker_.request_stop();
    Detach();
    // Steps the worker posts from here on are dropped with this object.
    if (worker_.joinable()) worker_.join();
}

void BackgroundTask::Start(Work work) {
    if (worker_.joinable()) return;
    worker_ = std::jthread([this, work = std::move(work)](std::stop_token stop) {
        work(std::move(stop));
        // The thread is about to end: joining it here takes no time, and `Running` turns false
        // before anyone hears of the end.
        Post([this] {
            if (worker_.joinable()) worker_.join();
            emit finished();
        });
    });
}

void BackgroundTask::RequestStop() { worker_.request_stop(); }

void BackgroundTask::Detach() {
    {
        std::lock_guard lock(mutex_);
        detached_ = true;
    }
    stepDone_.notify_all();
}

bool BackgroundTask::Detached() const {
    std::lock_guard lock(mutex_);
    return detached_;
}

void BackgroundTask::Post(std::function<void()> step) {
    if (Detached()) return;
    QMetaObject::invokeMethod(
        this,
        [this, step = std::move(step)] {
            if (!Detached()) step();
        },
        Qt::QueuedConnection);
}

void BackgroundTask::PostAndWait(std::function<void()> step) {
    if (Detached()) return;
    // Shared: a worker let go by a detach leaves before the step might run.
    auto done = std::make_shared<bool>(false);
    // Queued, not blocking: a window that is going away can still let the worker go.
    QMetaObject::invokeMethod(
        this,
        [this, step = std::move(step), done] {
            if (!Detached()) step();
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

}  // namespace velmora::gui
