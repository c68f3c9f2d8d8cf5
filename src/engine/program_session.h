#pragma once

#include <memory>
#include <string>

#include "engine/data_folder.h"
#include "site/http_session.h"
#include "text/reference_database.h"
#include "worker/extraction_run.h"
#include "worker/run_host.h"
#include "worker/site_work.h"
#include "worker/stop_signal.h"

namespace velmora {

/** One run with its data source: `Execute` on a worker thread, a stop from any thread. */
class EngineRun {
  public:
    EngineRun(RunSettings settings, std::unique_ptr<SiteWork> source, RunHost& host);

    void Execute() { run_.Execute(); }
    void RequestStop() { run_.RequestStop(); }
    bool StopRequested() const { return run_.StopRequested(); }
    /** Set while `Execute` runs, cleared before the host hears of the end. */
    bool IsRunning() const { return run_.IsRunning(); }

  private:
    std::unique_ptr<SiteWork> source_;
    StopAwareSleeper sleeper_;
    ExtractionRun run_;
};

/**
 * What lives as long as the program: the data folder, the HTTP session with its cookies, the
 * session cookie text and the reference database. Runs are made here, with the data source they
 * use; the warm-up happens once, in the first run that needs the site.
 */
class ProgramSession {
  public:
    ProgramSession(DataFolder folder, std::string siteBase, site::HttpOptions httpOptions);

    const DataFolder& Folder() const { return folder_; }
    const std::string& CookieText() const { return cookieText_; }
    bool HasReferenceDatabase() const;

    /** A run of `settings` that reports to `host`; one run at a time. */
    std::unique_ptr<EngineRun> CreateRun(RunSettings settings, RunHost& host);

  private:
    DataFolder folder_;
    site::HttpSession http_;
    std::string cookieText_;
    ReferenceDatabase database_;
};

}  // namespace velmora
