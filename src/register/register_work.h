#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <variant>

#include "register/register_store.h"
#include "text/area_resolution.h"
#include "worker/site_work.h"

namespace velmora::reg {

/**
 * The lookups of a run against the local register: the site's two lookups answered from the
 * agency's download data, with the site's own rules for the name, the area and the comparison.
 * No request, no pause.
 */
class RegisterWork final : public SiteWork {
  public:
    /** `detailUrl` gives the site's page of a number: the row's source, for the user to follow. */
    RegisterWork(const std::filesystem::path& registerFile, ReferenceDatabase& database,
                 std::function<std::string(const std::string& number)> detailUrl);

    SiteWorkResult SearchByName(RowRecord& row, RunControl& control) override;
    SiteWorkResult ReadDetailPage(RowRecord& row, RunControl& control) override;

  private:
    /** The register, or why it could not be opened: then every lookup fails with that. */
    std::variant<Register, Failure> register_;
    AreaResolution area_;
    std::function<std::string(const std::string&)> detailUrl_;
};

}  // namespace velmora::reg
