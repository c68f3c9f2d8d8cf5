#pragma once

#include <QObject>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

namespace velmora::gui {

/**
 * Work on a thread of its own that reports to the thread this object belongs to (the window's).
 * The work takes the task's stop token, the same shape of stop the core takes everywhere. What it
 * posts runs here, in the order posted; `finished` comes after the last of it.
 *
 * When the task goes (the window closes) it stops the work, skips what is still posted, lets go
 * of a worker waiting for a step, and waits for the thread to end.
 */
class BackgroundTask final : public QObject {
    Q_OBJECT
  public:
    using Work = std::function<void(std::stop_token)>;

    explicit BackgroundTask(QObject* parent = nullptr);
    ~BackgroundTask() override;

    /** Runs `work` on a new thread; nothing happens while a worker is still under way. */
    void Start(Work work);
    /** The work's token reports the stop; nothing happens when no worker is under way. */
    void RequestStop();
    /** From `Start` until the end has reached this object's thread and the worker is joined. */
    bool Running() const { return worker_.joinable(); }

    /** From the worker: runs `step` on this object's thread; skipped once detached. */
    void Post(std::function<void()> step);
    /** From the worker: as `Post`, and waits until the step has run or the task is detached. */
    void PostAndWait(std::function<void()> step);

    /** The window is going away: posted steps are skipped and a waiting worker goes on. */
    void Detach();

  signals:
    /** The work has returned and its thread has ended. Delete the task later, not in here. */
    void finished();

  private:
    bool Detached() const;

    mutable std::mutex mutex_;
    std::condition_variable stepDone_;
    bool detached_ = false;
    std::jthread worker_;
};

}  // namespace velmora::gui
