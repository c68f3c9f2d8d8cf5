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
 * Imports download data into the register off the window's thread; its progress and its end
 * arrive on the window's thread as signals. Going away stops an import still going and waits for
 * it: the old register stays.
 */
class ImportController final : public QObject {
    Q_OBJECT
  public:
    explicit ImportController(QObject* parent = nullptr);

    /** Asked on the window's thread when full files would leave under half the register's rows;
     * true replaces it. Unset: never. */
    void SetShrinkQuestion(reg::ShrinkConfirmation ask) { askShrink_ = std::move(ask); }

    void Start(const DataFolder& folder, std::vector<std::filesystem::path> files);
    void Stop() { task_.RequestStop(); }
    bool Running() const { return task_.Running(); }

  signals:
    void progress(const velmora::reg::ImportProgress& progress);
    void finished(const velmora::reg::ImportOutcome& outcome);

  private:
    reg::ImportOutcome outcome_;  // the last import's, handed over when its thread has ended
    reg::ShrinkConfirmation askShrink_;
    BackgroundTask task_;
};

}  // namespace velmora::gui
