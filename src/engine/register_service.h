#pragma once

#include <filesystem>
#include <optional>
#include <stop_token>
#include <vector>

#include "common/result.h"
#include "engine/data_folder.h"
#include "register/invoice_import.h"
#include "register/invoice_store.h"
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

/** The data folder's invoice data: what it holds, or why there is none. */
Result<reg::InvoiceStatus> InvoiceStatusOf(const DataFolder& folder);

/** The questions an import may ask before full files shrink a data set to under half. */
struct ImportQuestions {
    reg::ShrinkConfirmation register_;
    reg::InvoiceShrinkConfirmation invoices;
};

/** How an import of a mixed set of download files ended: each data set on its own. */
struct DownloadImportOutcome {
    /** A file that could not be sorted (unreadable, or neither kind's): nothing was imported. */
    std::optional<Failure> refused;
    /** The corporate files' import into the register, when there were any. */
    std::optional<reg::ImportOutcome> register_;
    /** The invoice files' import into the invoice data, when there were any. */
    std::optional<reg::InvoiceImportOutcome> invoices;

    /** Whether anything was refused, failed or stopped. */
    bool Completed() const;
    bool Stopped() const;
};

/**
 * Imports download files of either kind into the data folder: sorted by their content
 * (reg::KindsOfDownloadFile) into corporate files, imported into the register, and invoice files,
 * imported into the invoice data, each set atomically on its own, the register's first. A stop
 * during the first leaves the second undone. `forcedKind`, unless Unknown, tells full or diff for
 * every file of the call whatever their names say.
 */
DownloadImportOutcome ImportDownloadData(const DataFolder& folder,
                                         const std::vector<std::filesystem::path>& files,
                                         reg::DownloadKind forcedKind,
                                         const reg::ImportProgressCallback& progress,
                                         std::stop_token stop,
                                         const ImportQuestions& questions = {});

}  // namespace velmora
