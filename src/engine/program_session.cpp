#include "engine/program_session.h"

#include "register/register_lookup.h"
#include "site/site_client.h"

namespace velmora {

EngineRun::EngineRun(RunSettings settings, std::unique_ptr<LookupSource> source, RunHost& host)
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
    std::unique_ptr<LookupSource> source;
    switch (settings.source) {
        case DataSource::Site:
            source = std::make_unique<site::SiteClient>(http_, cookieText_, database_,
                                                        settings.dataFolder);
            break;
        case DataSource::Register:
            // Opened for each run: an import between runs replaces the file.
            source = std::make_unique<reg::RegisterLookup>(
                folder_.RegisterFile(), database_, [base = http_.SiteBase()](const std::string& n) {
                    return site::DetailPageUrl(base, n);
                });
            break;
    }
    return std::make_unique<EngineRun>(std::move(settings), std::move(source), host);
}

}  // namespace velmora
