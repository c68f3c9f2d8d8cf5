#pragma once

#include <QObject>
#include <filesystem>
#include <stop_token>
#include <thread>
#include <vector>

#include "engine/data_folder.h"
#include "engine/register_service.h"

namespace velmora::gui {

/**
 * Imports download data into the register off the window's thread; its progress and its end
 * arrive on the window's thread as signals.
 */
class ImportController final : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    /** Stops an import still going and waits for it: the old register stays. */
    ~ImportController() override;

    void Start(const DataFolder& folder, std::vector<std::filesystem::path> files);
    void Stop() { stop_.request_stop(); }
    bool Running() const { return worker_.joinable(); }

  signals:
    void progress(const velmora::reg::ImportProgress& progress);
    void finished(const velmora::reg::ImportOutcome& outcome);

  private:
    std::thread worker_;
    std::stop_source stop_;
};

}  // namespace velmora::gui
