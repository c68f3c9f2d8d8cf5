#pragma once

#include <QObject>
#include <filesystem>
#include <utility>
#include <vector>

#include "engine/data_folder.h"
#include "engine/register_service.h"
#include "gui/background_task.h"

namespace velmora::gui {

/**
 * Imports download data (corporate files into the register, invoice files into the invoice data,
 * mixed as the user chose them) off the window's thread; its progress and its end arrive on the
 * window's thread as signals. Going away stops an import still going and waits for it: the old
 * data stays.
 */
class ImportController final : public QObject {
    Q_OBJECT
  public:
    explicit ImportController(QObject* parent = nullptr);

    /** Asked on the window's thread when full files would leave under half the register's rows;
     * true replaces it. Unset: never. */
    void SetShrinkQuestion(reg::ShrinkConfirmation ask) { askShrink_ = std::move(ask); }
    /** The same for a kind of person in the invoice data. */
    void SetInvoiceShrinkQuestion(reg::InvoiceShrinkConfirmation ask) {
        askInvoiceShrink_ = std::move(ask);
    }

    void Start(const DataFolder& folder, std::vector<std::filesystem::path> files);
    void Stop() { task_.RequestStop(); }
    bool Running() const { return task_.Running(); }

  signals:
    void progress(const velmora::reg::ImportProgress& progress);
    void finished(const velmora::DownloadImportOutcome& outcome);

  private:
    DownloadImportOutcome outcome_;  // the last import's, handed over when its thread has ended
    reg::ShrinkConfirmation askShrink_;
    reg::InvoiceShrinkConfirmation askInvoiceShrink_;
    BackgroundTask task_;
};

}  // namespace velmora::gui
