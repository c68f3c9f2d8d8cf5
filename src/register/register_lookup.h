#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <variant>

#include "area/area_resolution.h"
#include "lookup/lookup_source.h"
#include "register/register_store.h"

namespace velmora::reg {

/**
 * The lookups of a run against the local register: the site's two lookups answered from the
 * agency's download data, with the site's own rules for the name, the area and the comparison.
 * No request, no pause.
 */
class RegisterLookup final : public LookupSource {
  public:
    /** `detailUrl` gives the site's page of a number: the row's source, for the user to follow. */
    RegisterLookup(const std::filesystem::path& registerFile, ReferenceDatabase& database,
                   std::function<std::string(const std::string& number)> detailUrl);

    LookupResult SearchByName(RowRecord& row, RunControl& control) override;
    LookupResult ReadDetailPage(RowRecord& row, RunControl& control) override;

    /** The register the lookups read, or null when it could not be opened. */
    Register* Store() { return register_ ? &*register_ : nullptr; }

  private:
    /** The register, or why it could not be opened: then every lookup fails with that. */
    Result<Register> register_;
    AreaResolution area_;
    std::function<std::string(const std::string&)> detailUrl_;
};

}  // namespace velmora::reg
