#include "gui/import_controller.h"

#include <QMetaObject>

namespace velmora::gui {

ImportController::~ImportController() {
    stop_.request_stop();
    if (worker_.joinable()) worker_.join();
}

void ImportController::Start(const DataFolder& folder, std::vector<std::filesystem::path> files) {
    if (worker_.joinable()) return;
    stop_ = std::stop_source();
    worker_ = std::thread([this, folder, files = std::move(files), stop = stop_.get_token()] {
        const reg::ImportOutcome outcome = ImportIntoRegister(
            folder, files,
            [this](const reg::ImportProgress& step) {
                QMetaObject::invokeMethod(
                    this, [this, step] { emit progress(step); }, Qt::QueuedConnection);
            },
            stop);
        QMetaObject::invokeMethod(
            this,
            [this, outcome] {
                if (worker_.joinable()) worker_.join();
                emit finished(outcome);
            },
            Qt::QueuedConnection);
    });
}

}  // namespace velmora::gui
