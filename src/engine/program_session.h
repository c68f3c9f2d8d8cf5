#pragma once

#include <memory>
#include <string>

#include "area/reference_database.h"
#include "common/stop.h"
#include "engine/data_folder.h"
#include "lookup/extraction_run.h"
#include "lookup/lookup_source.h"
#include "lookup/run_host.h"
#include "site/http_session.h"

namespace velmora {

/** One run with its data source: `Execute` on a worker thread, a stop from any thread. */
class EngineRun {
  public:
    /** `added`, when given, writes the columns after the four. */
    EngineRun(RunSettings settings, std::unique_ptr<LookupSource> source, RunHost& host,
              std::unique_ptr<AddedColumns> added = nullptr);

    void Execute() { run_.Execute(); }
    void RequestStop() { run_.RequestStop(); }
    bool StopRequested() const { return run_.StopRequested(); }
    /** Set while `Execute` runs, cleared before the host hears of the end. */
    bool IsRunning() const { return run_.IsRunning(); }

  private:
    std::unique_ptr<LookupSource> source_;
    std::unique_ptr<AddedColumns> added_;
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
