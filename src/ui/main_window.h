#pragma once

#include <QPointer>
#include <QWidget>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "site/http_session.h"
#include "text/list_file.h"
#include "text/reference_database.h"
#include "worker/output_list.h"
#include "worker/row_record.h"
#include "worker/run_host.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace velmora::ui {

class ListGrid;
class TMyEdit;
class TMyThread;
class TVistaAltFix;
class UpDownButtons;
class UserDialogs;

/** What differs between the installed program and a test: folders, the site, the dialogs. */
struct WindowEnvironment {
    /** Holds vlm.ini, vlm_data.db and the runs' work files. */
    std::filesystem::path dataDir;
    std::string siteBase;
    site::HttpOptions http;
    UserDialogs* dialogs = nullptr;
};

/** The site address from the settings key "SiteUrl", else the real site's. */
std::string SiteBaseFromSettings(const std::filesystem::path& dataDir);

/** The three modes of the window's controls. */
enum class ControlState { NoList, Ready, Running };

/** How the current run ends. */
enum RunEndCode : int {
    kRunCompleted = 0,
    kRunCancelled = 2,
    kRunClosing = 5,
    kRunClosingStopSent = 6,
};

/** The one window of the program. */
class TFrmMain final : public QWidget {
    Q_OBJECT
  public:
    explicit TFrmMain(WindowEnvironment environment);
    ~TFrmMain() override;

    // Steps of the worker, run on this window's thread while the worker waits.
    void ShowPreparing(std::size_t totalRows);
    void ShowProgress(std::size_t handledRows, std::size_t totalRows);
    void NotifyFinished(const RunOutcome& outcome);

    const ColumnAssociation& Association() const { return association_; }
    ControlState State() const { return state_; }
    bool WarmUpUnderWay() const { return warmUp_ != nullptr; }
    bool WorkerExists() const { return worker_ != nullptr; }
    const std::string& CookieText() const { return cookieText_; }

  public slots:
    void btnSelFileClick();
    void chkRowHeaderClick();
    void btnActionClick();
    void btnCancelClick();
    void lblCellTextClick(int role);
    void sGridMouseUp(int column, int row);
    void DropFile(const QString& path);

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct WarmUp;

    void BuildComponents();
    void StartUp();
    void LoadSettings();
    void SaveSettings();
    void LoadListFile();
    /** Reads the list's head into the grid, or says why the list cannot be used. */
    void ShowListPreview(const std::filesystem::path& path);
    void cmbListEncodingChange();
    ListEncoding SelectedListEncoding() const;
    OutputEncoding SelectedOutputEncoding() const;
    void SetControlState(ControlState state);
    void FinishRun(int runEndCode);
    void StartWorker(bool warmedUp = false);
    void StartWarmUp();
    void OnWarmUpDone(const site::HttpSession::WarmUpResult& result);
    void AbandonWarmUp();

    void editWaitExit();
    void UpdownChangingEx(bool up);
    void chkCountClick();
    void editCountExit();

    WindowEnvironment environment_;
    site::HttpSession http_;
    ReferenceDatabase database_;
    std::filesystem::path listPath_;  // the list the preview shows
    std::filesystem::path outputPath_;
    std::string cookieText_;
    ColumnAssociation association_;
    ControlState state_ = ControlState::NoList;
    int runEndCode_ = kRunCompleted;
    RunOutcome lastOutcome_;
    int waitSetting_ = 1;
    bool databasePresent_ = false;
    bool taskbarAvailable_ = false;
    bool dropping_ = false;
    bool startedUp_ = false;
    bool hintShown_ = false;
    bool endAnnounced_ = false;
    bool closingForGood_ = false;
    bool skipSettingsOnClose_ = false;
    bool settingsSaved_ = false;
    std::vector<std::vector<std::string>> previewLines_;  // split, code page 932
    std::unique_ptr<TMyThread> worker_;
    QPointer<TMyThread> endingWorker_;  // announced its end, finishing by itself
    std::unique_ptr<WarmUp> warmUp_;

    QLabel* lblBaseFile = nullptr;
    QLabel* lblListEncoding = nullptr;
    QComboBox* cmbListEncoding = nullptr;
    QLabel* lblOutputEncoding = nullptr;
    QComboBox* cmbOutputEncoding = nullptr;
    QLineEdit* txtFileName = nullptr;
    QPushButton* btnSelFile = nullptr;
    QCheckBox* chkRowHeader = nullptr;
    ListGrid* sGrid = nullptr;
    QGroupBox* grpCell = nullptr;
    QLabel* lblConfCell = nullptr;
    QLabel* img01 = nullptr;
    QRadioButton* rdoCell[4] = {};
    QLabel* lblCell[4] = {};  // swatches of roles 1 to 3; [0] unused
    QLabel* lblCellText[4] = {};
    QLabel* lblWait = nullptr;
    TMyEdit* editWait = nullptr;
    UpDownButtons* Updown = nullptr;
    QLabel* lblSec = nullptr;
    QCheckBox* chkCount = nullptr;
    TMyEdit* editCount = nullptr;
    QLabel* lblCount = nullptr;
    QPushButton* btnAction = nullptr;
    QPushButton* btnCancel = nullptr;
    QLabel* lblStatus = nullptr;
    QProgressBar* prgBar = nullptr;
    TVistaAltFix* altFix_ = nullptr;
};

}  // namespace velmora::ui
