#include "gui/import_controller.h"

#include <QMetaObject>
#include <chrono>

namespace velmora::gui {

ImportController::~ImportController() {
    stop_ = true;
    if (worker_.joinable()) worker_.join();
}

void ImportController::Start(const DataFolder& folder, std::vector<std::filesystem::path> files) {
    if (worker_.joinable()) return;
    stop_ = false;
    const reg::RegisterPaths paths{folder.RegisterFile(), folder.RegisterLockFile()};
    worker_ = std::thread([this, paths, files = std::move(files)] {
        const auto started = std::chrono::steady_clock::now();
        const reg::ImportOutcome outcome = reg::ImportDownloadFiles(
            paths, files,
            [this](const reg::ImportProgress& step) {
                QMetaObject::invokeMethod(
                    this, [this, step] { emit progress(step); }, Qt::QueuedConnection);
            },
            stop_);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
        QMetaObject::invokeMethod(
            this,
            [this, outcome, seconds = took.count()] {
                if (worker_.joinable()) worker_.join();
                emit finished(outcome, seconds);
            },
            Qt::QueuedConnection);
    });
}

}  // namespace velmora::gui
