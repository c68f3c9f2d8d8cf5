#pragma once

#include <filesystem>
#include <optional>
#include <stop_token>
#include <vector>

#include "common/result.h"
#include "engine/data_folder.h"
#include "register/register_import.h"
#include "register/register_store.h"

namespace velmora {

/** The data folder's register, for both hosts: what it holds, and imports into it. */
Result<reg::RegisterStatus> RegisterStatusOf(const DataFolder& folder);

/** How a check of the data folder's register ended. */
struct RegisterCheckOutcome {
    enum class End {
        Sound,    // SQLite's check found nothing wrong
        Damaged,  // it found damage (RegisterDamaged): the register must be imported again
        Failed,   // there is no register to check, or it cannot be read (`failure` says which)
        Stopped,  // a stop was requested
    };
    End end = End::Sound;
    std::optional<Failure> failure;  // for Damaged and Failed
    /** What the register says of itself; for Sound. */
    reg::RegisterStatus status;
};

/**
 * The check of velmora-cli import --verify and of the window: the register's own description,
 * then SQLite's quick check of every page of it (reg::CheckRegisterFile); `stop` ends it early.
 */
RegisterCheckOutcome CheckRegister(const DataFolder& folder, std::stop_token stop);

/** Imports download files into the data folder's register; see reg::ImportDownloadFiles. */
reg::ImportOutcome ImportIntoRegister(const DataFolder& folder,
                                      const std::vector<std::filesystem::path>& files,
                                      const reg::ImportProgressCallback& progress,
                                      std::stop_token stop,
                                      const reg::ShrinkConfirmation& confirmShrink = {});

}  // namespace velmora
