#pragma once

#include <QWidget>
#include <filesystem>
#include <string>

#include "engine/program_session.h"
#include "engine/run_start.h"
#include "gui/run_controller.h"
#include "list/list_file.h"
#include "list/output_list.h"
#include "list/row_record.h"
#include "lookup/run_host.h"
#include "site/http_session.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace velmora::gui {

class AssociationPanel;
class ListPreview;
class RunOptionControls;
class SourceStrip;
class MasterCheckControls;
class TaskbarProgress;
class UserDialogs;

/** What differs between the installed program and a test: folders, the site, the dialogs. */
struct WindowEnvironment {
    /** Where vlm.ini, vlm_data.db, the register and the runs' work files are. */
    DataFolder dataFolder;
    /** A list named on the command line ("Open with"): loaded at start-up as a drop would be. */
    std::filesystem::path listToOpen;
    std::string siteBase;
    site::HttpOptions http;
    UserDialogs* dialogs = nullptr;
    /** The taskbar button's progress; the base class shows nothing. */
    TaskbarProgress* taskbar = nullptr;
};

/** The three modes of the window's controls. */
enum class ControlState { NoList, Ready, Running };

/** MainWindow: the one window of the program; layout and wiring, the rules live in the engine. */
class MainWindow final : public QWidget {
    Q_OBJECT
  public:
    explicit MainWindow(WindowEnvironment environment);
    ~MainWindow() override;

    const ColumnAssociation& Association() const { return association_; }
    ControlState State() const { return state_; }
    RunState Run() const { return run_->State(); }
    bool WorkerExists() const { return run_->WorkerExists(); }
    const std::string& CookieText() const { return session_.CookieText(); }

  signals:
    /** Start-up has run: the settings are shown, or the window is closing for want of data. */
    void startedUp();

  protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    // The btn...Click, ...Exit and ...Change handlers answer the control of their name.
    /** "...": picks a list file through the open dialog. */
    void ChooseListFile();
    void OnHeaderOptionClicked();
    /** 取得開始: the start checks, the save dialog, then the run. */
    void StartRun();
    /** キャンセル: asks, then stops the run after its current row. */
    void CancelRun();
    /** A click on a column title of listPreview gives the column the chosen role. */
    void OnPreviewTitleClicked(int column, int row);
    /** A file dropped on the window: a .csv is loaded as from "...". */
    void DropFile(const QString& path);
    /** データ取込: imports the chosen download files into the register, off this thread. */
    void ImportDownloadFiles();
    /** データ検査: checks the register for damage, off this thread. */
    void CheckRegister();
    /** The end of the strip's import or check, whichever way it came; the strip shows it. */
    void OnStripWorkEnded();
    void BuildComponents();
    /** "..." as narrow as its dots allow in the window's font, not a push button's usual width. */
    void FitChooseListButton();
    void StartUp();
    void LoadSettings();
    void SaveSettings();
    /** The "..." button and a drop both load a list here. */
    void LoadListFile(const std::filesystem::path& path);
    /** Reads the list's head into the grid, or says why the list cannot be used. */
    void ShowListPreview(const std::filesystem::path& path);
    RunRequest CurrentRequest() const;
    void ShowPreparing(std::size_t totalRows);
    void ShowProgress(std::size_t handledRows, std::size_t totalRows);
    /** The failure's text in an error box, with `more` on its own line when given. */
    void ShowFailure(const Failure& failure, const std::string& more = {});
    /** The end of a run, whichever way it came. */
    void OnRunFinished(const RunOutcome& outcome, RunState endedIn);
    void OnListEncodingChanged();
    void SetControlState(ControlState state);
    void CloseForGood(bool saveSettings);

    WindowEnvironment environment_;
    ProgramSession session_;
    RunController* run_ = nullptr;
    ControlState stateBeforeStripWork_ = ControlState::NoList;
    bool closeAfterStripWork_ = false;
    std::filesystem::path listPath_;  // the list the preview shows
    std::filesystem::path outputPath_;
    ColumnAssociation association_;
    ControlState state_ = ControlState::NoList;
    bool databasePresent_ = false;
    bool taskbarAvailable_ = false;
    bool startedUp_ = false;
    /** Set once the window may close without asking; the settings then saved unless told not. */
    bool closingForGood_ = false;
    bool saveOnClose_ = true;
    ListPreviewLines preview_;  // split, code page 932

    QLabel* listFileLabel = nullptr;
    RunOptionControls* options_ = nullptr;
    SourceStrip* source_ = nullptr;
    MasterCheckControls* masterCheck_ = nullptr;
    /** What the run's start warned of (a reference date after the invoice data's). */
    QString startWarning_;
    QLineEdit* listPathEdit = nullptr;
    QPushButton* chooseListButton = nullptr;
    QCheckBox* headerCheck = nullptr;
    /** listPreview: the list preview, with the column titles the user associates. */
    ListPreview* listPreview = nullptr;
    AssociationPanel* associationPanel = nullptr;
    QPushButton* startButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QLabel* statusLabel = nullptr;
    QProgressBar* progressBar = nullptr;
};

}  // namespace velmora::gui
