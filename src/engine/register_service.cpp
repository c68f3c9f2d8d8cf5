/*
 * Wraps the register and invoice stores of a data folder, passing the folder's file paths to the
 * reg:: calls. The register check reads the register's status first, so a register that is missing
 * or unreadable ends the check before SQLite is asked. ImportDownloadData sorts every file by
 * content before anything is imported. It then runs the register's import and, unless a stop has
 * come, the invoice import, each under its own lock file. Completed and Stopped read the outcome
 * that results.
 */
#include "engine/register_service.h"

#include "register/invoice_file.h"

namespace velmora {

Result<reg::RegisterStatus> RegisterStatusOf(const DataFolder& folder) {
    return reg::ReadRegisterStatus(folder.RegisterFile());
}

RegisterCheckOutcome CheckRegister(const DataFolder& folder, std::stop_token stop) {
    RegisterCheckOutcome outcome;
    // Every early end returns through here: RegisterDamaged alone gives Damaged, and any other
    // failure code gives Failed, with the failure kept for the caller.
    const auto ended = [&outcome](Failure failure) {
        outcome.end = failure.code == FailureCode::RegisterDamaged
                          ? RegisterCheckOutcome::End::Damaged
                          : RegisterCheckOutcome::End::Failed;
        outcome.failure = std::move(failure);
        return outcome;
    };
    auto status = RegisterStatusOf(folder);
    if (!status) return ended(std::move(status).error());
    // The status is stored before the check runs, so an outcome that ends Damaged or Stopped still
    // carries what the register says of itself.
    outcome.status = std::move(*status);
    const auto checked = reg::CheckRegisterFile(folder.RegisterFile(), std::move(stop));
    if (!checked) return ended(checked.error());
    // Any other result of the check leaves `end` at its default, Sound.
    if (*checked == reg::RegisterCheck::Stopped) outcome.end = RegisterCheckOutcome::End::Stopped;
    return outcome;
}

reg::ImportOutcome ImportIntoRegister(const DataFolder& folder,
                                      const std::vector<std::filesystem::path>& files,
                                      const reg::ImportProgressCallback& progress,
                                      std::stop_token stop,
                                      const reg::ShrinkConfirmation& confirmShrink) {
    return reg::ImportDownloadFiles({folder.RegisterFile(), folder.RegisterLockFile()}, files,
                                    progress, std::move(stop), confirmShrink);
}

Result<reg::InvoiceStatus> InvoiceStatusOf(const DataFolder& folder) {
    return reg::ReadInvoiceStatus(folder.InvoiceFile());
}

// A data set that was not imported (an empty optional) counts as completed, so a call made only of
// invoice files completes when their import does.
bool DownloadImportOutcome::Completed() const {
    return !refused && (!register_ || register_->end == reg::ImportOutcome::End::Completed) &&
           (!invoices || invoices->end == reg::ImportOutcome::End::Completed);
}

// True when either import ended Stopped; a refusal or a failure alone leaves it false.
bool DownloadImportOutcome::Stopped() const {
    return (register_ && register_->end == reg::ImportOutcome::End::Stopped) ||
           (invoices && invoices->end == reg::ImportOutcome::End::Stopped);
}

DownloadImportOutcome ImportDownloadData(const DataFolder& folder,
                                         const std::vector<std::filesystem::path>& files,
                                         reg::DownloadKind forcedKind,
                                         const reg::ImportProgressCallback& progress,
                                         std::stop_token stop, const ImportQuestions& questions) {
    DownloadImportOutcome outcome;
    std::vector<std::filesystem::path> corporate;
    std::vector<std::filesystem::path> invoices;
    for (const auto& file : files) {
        const auto kinds = reg::KindsOfDownloadFile(file, forcedKind);
        // A single file that cannot be sorted refuses the whole call before any import begins, so
        // neither data set is touched.
        if (!kinds) {
            outcome.refused = kinds.error();
            return outcome;
        }
        (kinds->data == reg::DownloadData::Invoice ? invoices : corporate).push_back(file);
    }
    // The register's import also runs when no files were given: with both lists empty the
    // condition holds, and the register gets an outcome from an empty file list.
    if (!corporate.empty() || invoices.empty()) {
        outcome.register_ =
            reg::ImportDownloadFiles({folder.RegisterFile(), folder.RegisterLockFile()}, corporate,
                                     progress, stop, questions.register_, forcedKind);
    }
    // A stop requested during the register's import skips the invoice import and leaves `invoices`
    // empty.
    if (!invoices.empty() && !stop.stop_requested()) {
        outcome.invoices =
            reg::ImportInvoiceFiles({folder.InvoiceFile(), folder.InvoiceLockFile()}, invoices,
                                    progress, stop, questions.invoices, forcedKind);
    }
    return outcome;
}

}  // namespace velmora
