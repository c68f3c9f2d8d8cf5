/*
 * Runs an import of download files on a BackgroundTask's worker thread. Start gives the task a
 * closure that calls ImportDownloadData with the task's stop token and turns each progress step
 * into a posted progress signal. Both shrink questions go through PostAndWait to the window's
 * callbacks while the worker waits. The outcome is posted into outcome_, which finished carries
 * when the task ends.
 */
#include "gui/import_controller.h"

#include <utility>

namespace velmora::gui {

ImportController::ImportController(QObject* parent) : QObject(parent) {
    connect(&task_, &BackgroundTask::finished, this, [this] { emit finished(outcome_); });
}

void ImportController::Start(const DataFolder& folder, std::vector<std::filesystem::path> files) {
    // One import at a time: a Start while one runs is dropped.
    if (task_.Running()) return;
    task_.Start([this, folder, files = std::move(files)](std::stop_token stop) {
        // A window gone by the time a question comes answers no: the data stays.
        ImportQuestions questions{
            .register_ =
                [this](std::uint64_t registerRows, std::uint64_t newRows) {
                    bool replace = false;
                    // replace is captured by reference, and PostAndWait holds the worker until the
                    // window-side lambda has set it.
                    task_.PostAndWait(
                        [&] { replace = askShrink_ && askShrink_(registerRows, newRows); });
                    return replace;
                },
            .invoices =
                [this](reg::InvoicePersonKind kind, std::uint64_t dataRows, std::uint64_t newRows) {
                    bool replace = false;
                    task_.PostAndWait([&] {
                        replace = askInvoiceShrink_ && askInvoiceShrink_(kind, dataRows, newRows);
                    });
                    return replace;
                },
        };
        DownloadImportOutcome outcome = ImportDownloadData(
            folder, files, reg::DownloadKind::Unknown,
            [this](const reg::ImportProgress& step) {
                task_.Post([this, step] { emit progress(step); });
            },
            std::move(stop), questions);
        task_.Post([this, outcome = std::move(outcome)] { outcome_ = outcome; });
    });
}

}  // namespace velmora::gui
