#include "gui/import_controller.h"

#include <utility>

namespace velmora::gui {

ImportController::ImportController(QObject* parent) : QObject(parent) {
    connect(&task_, &BackgroundTask::finished, this, [this] { emit finished(outcome_); });
}

void ImportController::Start(const DataFolder& folder, std::vector<std::filesystem::path> files) {
    if (task_.Running()) return;
    task_.Start([this, folder, files = std::move(files)](std::stop_token stop) {
        reg::ImportOutcome outcome = ImportIntoRegister(
            folder, files,
            [this](const reg::ImportProgress& step) {
                task_.Post([this, step] { emit progress(step); });
            },
            std::move(stop),
            [this](std::uint64_t registerRows, std::uint64_t newRows) {
                // A window gone by then answers no: the register stays.
                bool replace = false;
                task_.PostAndWait(
                    [&] { replace = askShrink_ && askShrink_(registerRows, newRows); });
                return replace;
            });
        task_.Post([this, outcome = std::move(outcome)] { outcome_ = outcome; });
    });
}

}  // namespace velmora::gui
