#include "engine/register_service.h"

namespace velmora {

Result<reg::RegisterStatus> RegisterStatusOf(const DataFolder& folder) {
    return reg::ReadRegisterStatus(folder.RegisterFile());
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
