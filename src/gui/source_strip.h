#pragma once

#include <QObject>
#include <QStringList>

#include "engine/data_folder.h"
#include "engine/program_settings.h"
#include "engine/register_service.h"
#include "engine/run_start.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace velmora::reg {
struct ImportOutcome;
struct ImportProgress;
}  // namespace velmora::reg

namespace velmora::gui {

class BackgroundTask;
class ImportController;
class TaskbarProgress;
class UserDialogs;

/**
 * The strip under the window's controls: where runs look rows up (the site, or the register of
 * the agency's download data with its date, and the invoice data's date beside it when there is
 * any) and the import of download data of either kind, which runs off the
 * window's thread and shows its progress in the window's status line and progress bars; below,
 * how names are compared, whether the run writes its match report beside the output, and the
 * check of the register for damage (off the window's thread too).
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

    /** Checks the register for damage; `checkEnded` follows, then a message says what it found. */
    void StartCheck();
    bool Checking() const;
    /** Stops the check; with `quietly`, its end shows nothing. */
    void StopCheck(bool quietly);

    /** Reads the register's state again: the register entry is usable only when there is one. */
    void Refresh();
    void Load(const ProgramSettings& settings);
    void Store(ProgramSettings& settings) const;
    void Fill(RunRequest& request) const;
    void SetReady(bool ready);
    /** Selects the register, once there is one. */
    void ChooseRegister();
    /** The strip's rows, label and controls: more rows line up with them. */
    QGridLayout* Grid() const { return grid; }
    QPushButton* ImportButton() const { return importButton; }
    QPushButton* CheckButton() const { return checkButton; }

  signals:
    void importEnded();
    void checkEnded();

  private:
    void ShowImportProgress(const reg::ImportProgress& step);
    void OnImportFinished(const DownloadImportOutcome& outcome);
    void OnCheckFinished();

    DataFolder folder_;
    UserDialogs* dialogs_;
    QGridLayout* grid = nullptr;
    ImportController* import_ = nullptr;
    bool quiet_ = false;
    BackgroundTask* check_ = nullptr;
    RegisterCheckOutcome checkOutcome_;  // the last check's, handed over when its thread has ended
    bool quietCheck_ = false;
    QLabel* status_ = nullptr;
    QProgressBar* bar_ = nullptr;
    TaskbarProgress* taskbar_ = nullptr;
    QLabel* sourceLabel = nullptr;
    QComboBox* sourceBox = nullptr;
    QPushButton* importButton = nullptr;
    QLabel* matchLabel = nullptr;
    QComboBox* matchBox = nullptr;
    QCheckBox* reportCheck = nullptr;
    QPushButton* checkButton = nullptr;
};

}  // namespace velmora::gui
