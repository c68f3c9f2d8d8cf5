#pragma once

#include <filesystem>
#include <stop_token>
#include <vector>

#include "common/result.h"
#include "engine/data_folder.h"
#include "register/register_import.h"
#include "register/register_store.h"

namespace velmora {

/** The data folder's register, for both hosts: what it holds, and imports into it. */
Result<reg::RegisterStatus> RegisterStatusOf(const DataFolder& folder);

/** Imports download files into the data folder's register; see reg::ImportDownloadFiles. */
reg::ImportOutcome ImportIntoRegister(const DataFolder& folder,
                                      const std::vector<std::filesystem::path>& files,
                                      const reg::ImportProgressCallback& progress,
                                      std::stop_token stop,
                                      const reg::ShrinkConfirmation& confirmShrink = {});

}  // namespace velmora
