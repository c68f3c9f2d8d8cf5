/*
 * Builds each run from the session's long-lived parts. CreateRun picks the lookup source from the
 * settings' data source. It adds the master-check columns when details or invoice are asked for.
 * It then hands both to an EngineRun that owns them for as long as the run lasts.
 */
#include "engine/program_session.h"

#include "register/master_check_columns.h"
#include "register/register_lookup.h"
#include "site/site_client.h"

namespace velmora {

EngineRun::EngineRun(RunSettings settings, std::unique_ptr<LookupSource> source, RunHost& host,
                     std::unique_ptr<AddedColumns> added)
    : source_(std::move(source)),
      added_(std::move(added)),
      run_(std::move(settings), *source_, host, sleeper_, added_.get()) {}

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
    reg::Register* runRegister = nullptr;
    switch (settings.source) {
        case DataSource::Site:
            source = std::make_unique<site::SiteClient>(http_, cookieText_, database_,
                                                        settings.dataFolder);
            break;
        case DataSource::Register: {
            // Opened for each run: an import between runs replaces the file.
            auto lookup = std::make_unique<reg::RegisterLookup>(
                folder_.RegisterFile(), database_, [base = http_.SiteBase()](const std::string& n) {
                    return site::DetailPageUrl(base, n);
                });
            // The lookup keeps ownership of this pointer; EngineRun destroys added_ before
            // source_, so the columns never hold it past the lookup's life.
            runRegister = lookup->Store();
            source = std::move(lookup);
            break;
        }
    }
    std::unique_ptr<AddedColumns> added;
    if (settings.details || settings.invoice) {
        // For a site run runRegister is still null, so the columns get no register from the run's
        // source.
        added = std::make_unique<reg::MasterCheckColumns>(
            reg::MasterCheckSettings{settings.details, settings.invoice, settings.asOf,
                                     folder_.RegisterFile(), folder_.InvoiceFile()},
            database_, runRegister);
    }
    return std::make_unique<EngineRun>(std::move(settings), std::move(source), host,
                                       std::move(added));
}

}  // namespace velmora
