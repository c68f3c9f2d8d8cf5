#include "engine/program_session.h"

#include "site/site_client.h"

namespace velmora {

EngineRun::EngineRun(RunSettings settings, std::unique_ptr<SiteWork> source, RunHost& host)
    : source_(std::move(source)), run_(std::move(settings), *source_, host, sleeper_) {}

ProgramSession::ProgramSession(DataFolder folder, std::string siteBase,
                               site::HttpOptions httpOptions)
    : folder_(std::move(folder)),
      http_(std::move(siteBase), std::move(httpOptions)),
      database_(folder_.ReferenceDatabaseFile()) {}

bool ProgramSession::HasReferenceDatabase() const {
    return std::filesystem::exists(folder_.ReferenceDatabaseFile());
}

std::unique_ptr<EngineRun> ProgramSession::CreateRun(RunSettings settings, RunHost& host) {
    return std::make_unique<EngineRun>(
        std::move(settings), std::make_unique<site::SiteClient>(http_, cookieText_, database_),
        host);
}

}  // namespace velmora
