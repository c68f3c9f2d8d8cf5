// The window's one shape of background work: a worker that reports to the window's thread and
// stops by its token.
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "gui/background_task.h"

using velmora::gui::BackgroundTask;

namespace {

// Waits until the token reports a stop.
void WaitForStop(std::stop_token stop) {
    // The predicate never returns true, so the wait ends only when a stop is requested on the
    // token. The mutex and condition variable are local because nothing else ever notifies them.
    std::mutex mutex;
    std::condition_variable_any woken;
    std::unique_lock lock(mutex);
    woken.wait(lock, stop, [] { return false; });
}

}  // namespace

class BackgroundTaskTest : public QObject {
    Q_OBJECT
  private slots:
    void stepsRunOnTheWindowsThreadInOrderThenTheEnd() {
        BackgroundTask task;
        QSignalSpy finished(&task, &BackgroundTask::finished);
        std::vector<int> seen;
        bool allOnThisThread = true;
        bool runningAtTheEnd = true;
        // Running() is sampled inside the finished handler, so the later check shows the worker
        // was already joined when finished fired.
        connect(&task, &BackgroundTask::finished, &task, [&] { runningAtTheEnd = task.Running(); });
        QThread* const window = QThread::currentThread();
        // The worker posts 50 steps from its own thread. QTRY_COMPARE below spins the event loop,
        // and that is where the posted steps run.
        task.Start([&](std::stop_token) {
            for (int i = 0; i < 50; ++i) {
                task.Post([&, i] {
                    allOnThisThread = allOnThisThread && QThread::currentThread() == window;
                    seen.push_back(i);
                });
            }
        });
        // Running must already be true right after Start, before any event has been processed.
        QVERIFY(task.Running());
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(seen.size(), std::size_t{50});
        for (int i = 0; i < 50; ++i) QCOMPARE(seen[static_cast<std::size_t>(i)], i);
        QVERIFY(allOnThisThread);
        QVERIFY2(!runningAtTheEnd, "the worker is joined before the end is announced");
    }

    void postAndWaitGoesOnOnlyAfterTheStepHasRun() {
        BackgroundTask task;
        QSignalSpy finished(&task, &BackgroundTask::finished);
        int shown = 0;
        std::vector<int> seenByWorker;
        task.Start([&](std::stop_token) {
            for (int i = 1; i <= 3; ++i) {
                // PostAndWait blocks the worker until the step has run on the window's thread, so
                // reading shown right after gives the value just set: 1, then 2, then 3.
                task.PostAndWait([&, i] { shown = i; });
                seenByWorker.push_back(shown);
            }
        });
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(seenByWorker, (std::vector<int>{1, 2, 3}));
    }

    void aStopReachesTheWorkAndTheTaskCanStartAgain() {
        BackgroundTask task;
        QSignalSpy finished(&task, &BackgroundTask::finished);
        std::atomic<bool> stopSeen = false;
        task.Start([&](std::stop_token stop) {
            WaitForStop(stop);
            stopSeen = true;
        });
        std::atomic<bool> secondRan = false;
        // A second Start while the first worker is still waiting is ignored. secondRan stays false
        // even after the first worker ends.
        task.Start([&](std::stop_token) { secondRan = true; });  // one is under way still
        task.RequestStop();
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(stopSeen);
        QVERIFY(!secondRan);
        QVERIFY(!task.Running());

        bool ranAgain = false;
        // After two finished signals, a fresh Start gets a new token whose stop_requested is
        // false.
        task.Start([&](std::stop_token stop) { ranAgain = !stop.stop_requested(); });
        QTRY_COMPARE(finished.count(), 2);
        QVERIFY2(ranAgain, "a new worker starts with a new stop");
    }

    void goingAwayWhileTheWorkerWaitsForAStepNeitherHangsNorRunsIt() {
        std::atomic<int> stepsRun = 0;
        std::atomic<bool> waiting = false;
        std::atomic<bool> workerLetGo = false;
        auto task = std::make_unique<BackgroundTask>();
        // The task is owned by a unique_ptr, so the worker is given a raw pointer and keeps
        // calling through it until the reset below.
        task->Start([&, raw = task.get()](std::stop_token stop) {
            waiting = true;
            raw->PostAndWait([&] { ++stepsRun; });  // the window never takes it
            workerLetGo = true;
            raw->PostAndWait([&] { ++stepsRun; });  // detached: returns at once
            raw->Post([&] { ++stepsRun; });
            WaitForStop(stop);
        });
        // No events are handled here, as in a window that is closing.
        while (!waiting) std::this_thread::yield();
        // Destroying the task while the worker is blocked in PostAndWait must free the worker,
        // which sets workerLetGo. It must also drop every queued step, so processEvents afterwards
        // runs none of them.
        task.reset();
        QVERIFY(workerLetGo);
        QCoreApplication::processEvents();
        QCOMPARE(stepsRun.load(), 0);
    }

    void goingAwayStopsLongWorkAndAnnouncesNoEnd() {
        bool announced = false;
        auto task = std::make_unique<BackgroundTask>();
        connect(task.get(), &BackgroundTask::finished, [&] { announced = true; });
        std::atomic<bool> started = false;
        task->Start([&](std::stop_token stop) {
            started = true;
            WaitForStop(stop);
        });
        while (!started) std::this_thread::yield();
        // Destruction stops the waiting worker and returns. processEvents then shows that no
        // finished signal was queued.
        task.reset();
        QCoreApplication::processEvents();
        QVERIFY(!announced);
    }
};

// This is a GUI-less main: a core application is enough, because only QObject signals and posted
// events are used.
QTEST_GUILESS_MAIN(BackgroundTaskTest)
#include "background_task_test.moc"
