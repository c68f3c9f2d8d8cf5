#pragma once

#include <QObject>
#include <QStringList>

#include "engine/data_folder.h"
#include "engine/program_settings.h"
#include "engine/run_start.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace velmora::reg {
struct ImportOutcome;
struct ImportProgress;
}  // namespace velmora::reg

namespace velmora::gui {

class ImportController;
class TaskbarProgress;
class UserDialogs;

/**
 * The strip under the window's controls: where runs look rows up (the site, or the register of
 * the agency's download data with its date) and the import of download data, which runs off the
 * window's thread and shows its progress in the window's status line and progress bars; below,
 * how names are compared and whether the run writes its match report beside the output.
 */
class SourceStrip final : public QObject {
    Q_OBJECT
  public:
    /** Builds the strip's controls on `window`, laid out at the end of `place`. */
    SourceStrip(QWidget* window, QBoxLayout* place, DataFolder folder, UserDialogs* dialogs);

    /** Where the import's progress shows; `taskbar` null when the desktop has none. */
    void SetProgressView(QLabel* status, QProgressBar* bar, TaskbarProgress* taskbar);
    /** Imports the files; `importEnded` follows. */
    void StartImport(const QStringList& files);
    bool Importing() const;
    /** Stops the import: the old register stays. With `quietly`, its end shows no message. */
    void StopImport(bool quietly);

    /** Reads the register's state again: the register entry is usable only when there is one. */
    void Refresh();
    void Load(const ProgramSettings& settings);
    void Store(ProgramSettings& settings) const;
    void Fill(RunRequest& request) const;
    void SetReady(bool ready);
    /** Selects the register, once there is one. */
    void ChooseRegister();
    QPushButton* ImportButton() const { return importButton; }

  signals:
    void importEnded();

  private:
    void ShowImportProgress(const reg::ImportProgress& step);
    void OnImportFinished(const reg::ImportOutcome& outcome);

    DataFolder folder_;
    UserDialogs* dialogs_;
    ImportController* import_ = nullptr;
    bool quiet_ = false;
    QLabel* status_ = nullptr;
    QProgressBar* bar_ = nullptr;
    TaskbarProgress* taskbar_ = nullptr;
    QLabel* sourceLabel = nullptr;
    QComboBox* sourceBox = nullptr;
    QPushButton* importButton = nullptr;
    QLabel* matchLabel = nullptr;
    QComboBox* matchBox = nullptr;
    QCheckBox* reportCheck = nullptr;
};

}  // namespace velmora::gui
