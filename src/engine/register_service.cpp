#include "engine/register_service.h"

namespace velmora {

Result<reg::RegisterStatus> RegisterStatusOf(const DataFolder& folder) {
    return reg::ReadRegisterStatus(folder.RegisterFile());
}

RegisterCheckOutcome CheckRegister(const DataFolder& folder, std::stop_token stop) {
    RegisterCheckOutcome outcome;
    const auto ended = [&outcome](Failure failure) {
        outcome.end = failure.code == FailureCode::RegisterDamaged
                          ? RegisterCheckOutcome::End::Damaged
                          : RegisterCheckOutcome::End::Failed;
        outcome.failure = std::move(failure);
        return outcome;
    };
    auto status = RegisterStatusOf(folder);
    if (!status) return ended(std::move(status).error());
    outcome.status = std::move(*status);
    const auto checked = reg::CheckRegisterFile(folder.RegisterFile(), std::move(stop));
    if (!checked) return ended(checked.error());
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

}  // namespace velmora
