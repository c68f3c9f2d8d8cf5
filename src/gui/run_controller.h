#pragma once

#include <QObject>

#include "engine/program_session.h"
#include "lookup/run_host.h"

namespace velmora::gui {

class RunThread;

/** Where the window's run stands. */
enum class RunState {
    Idle,      // no run
    Running,   // a run is under way
    Stopping,  // the user cancelled; the run ends after its current row
    Closing,   // the window is closing; it goes once the run has ended
};

/**
 * The life of the window's runs: starts a run on its worker thread, passes a stop on, and tells
 * the window each step and the end, on the window's thread.
 */
class RunController final : public QObject {
    Q_OBJECT
  public:
    RunController(ProgramSession& session, QObject* parent);
    ~RunController() override;

    RunState State() const { return state_; }
    /** A worker thread exists, running or finishing its last step. */
    bool WorkerExists() const;

    /** Idle to Running. */
    void Start(RunSettings settings);
    /** Running to Stopping: the run ends after its current row. */
    void Stop();
    /** Running or Stopping to Closing: the same stop, and the window goes at the end. */
    void StopForClose();

    // The worker's steps, on this object's thread while the worker waits.
    void OnPreparing(std::size_t totalRows) { emit preparing(totalRows); }
    void OnProgress(std::size_t handledRows, std::size_t totalRows) {
        emit progress(handledRows, totalRows);
    }
    void OnFinished(const RunOutcome& outcome);

  signals:
    void preparing(std::size_t totalRows);
    void progress(std::size_t handledRows, std::size_t totalRows);
    /** The run is over; `endedIn` is the state it was in (Running, Stopping or Closing). */
    void finished(const velmora::RunOutcome& outcome, velmora::gui::RunState endedIn);

  private:
    ProgramSession& session_;
    RunState state_ = RunState::Idle;
    // The run under way; one that has announced its end is a child until its thread has ended.
    RunThread* worker_ = nullptr;
};

}  // namespace velmora::gui
