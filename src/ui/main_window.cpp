/*
 * Runs the program's one window. It builds a fixed-size form and waits until the window is first
 * shown before starting up. It previews a chosen or dropped CSV list in the grid, and the user
 * assigns column roles by clicking the grid's top row. A start press passes several checks and an
 * output file choice before RunController takes the run; its preparing, progress and finished
 * signals feed the label, the bar and the taskbar. SetControlState switches the controls among
 * NoList, Ready and Running, the last also covering an import by the source strip. Closing is
 * coordinated through closingForGood_, saveOnClose_ and closeAfterImport_, so a run or import ends
 * before the window goes.
 */
#include "ui/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "engine/program_settings.h"
#include "text/encoding.h"
#include "text/list_file.h"
#include "ui/association_panel.h"
#include "ui/extras/vista_alt_fix.h"
#include "ui/extras/w7_taskbar.h"
#include "ui/list_grid.h"
#include "ui/run_option_controls.h"
#include "ui/source_strip.h"
#include "ui/user_dialogs.h"
#include "ui/window_widgets.h"
#include "worker/extraction_run.h"
#include "worker/run_messages.h"
#include "worker/start_checks.h"

namespace velmora::ui {
namespace {

using messages::kErrorCaption;
// Height of the form's own area: the progress bar ends at it and the source strip starts there.
constexpr int kFormHeight = 394;

}  // namespace

TFrmMain::TFrmMain(WindowEnvironment environment)
    : environment_(std::move(environment)),
      session_(environment_.dataFolder, environment_.siteBase, environment_.http) {
    // Created before the controls so its preparing, progress and finished signals already drive
    // the views and the end of a run.
    run_ = new RunController(session_, this);
    connect(run_, &RunController::preparing, this, &TFrmMain::ShowPreparing);
    connect(run_, &RunController::progress, this, &TFrmMain::ShowProgress);
    connect(run_, &RunController::finished, this, &TFrmMain::OnRunFinished);

    // Must precede SetProgressView below, since source_ is created inside it.
    BuildComponents();
    setAcceptDrops(true);

    // Creation proper: the repaint fix, the taskbar and the database check.
    altFix_ = new TVistaAltFix(this);
    // Every later taskbar call is guarded by this flag, and the source strip gets a null taskbar
    // when it is false.
    taskbarAvailable_ = environment_.taskbar->InitializeTaskbarAPI();
    source_->SetProgressView(lblStatus, prgBar, taskbarAvailable_ ? environment_.taskbar : nullptr);
    // Only read by StartUp, which closes the window when the database is absent.
    databasePresent_ = session_.HasReferenceDatabase();
}

// The run controller, a child, stops and waits for a run still going before the session goes.
TFrmMain::~TFrmMain() { delete run_; }

void TFrmMain::BuildComponents() {
    setObjectName("TFrmMain");
    setWindowTitle("Velmoraソフト");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // The strip is placed at y = kFormHeight, so the window is that height plus the strip's.
    setFixedSize(507, kFormHeight + SourceStrip::kHeight);
    move(0, 0);
    setFont(Gothic(12, true));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);

    lblBaseFile = MakeLabel(this, "lblBaseFile", "リストファイルの選択 :", 10, 12);
    txtFileName = new QLineEdit(this);
    txtFileName->setObjectName("txtFileName");
    txtFileName->setGeometry(8, 27, 283, 20);
    txtFileName->setReadOnly(true);
    txtFileName->setFont(Gothic(12, false));
    // The read-only path box takes the form's button colour as its base, so it does not look like
    // an editable field.
    QPalette boxPalette = txtFileName->palette();
    boxPalette.setColor(QPalette::Base, palette().color(QPalette::Button));
    txtFileName->setPalette(boxPalette);

    btnSelFile = new QPushButton("...", this);
    btnSelFile->setObjectName("btnSelFile");
    btnSelFile->setGeometry(292, 25, 26, 22);
    connect(btnSelFile, &QPushButton::clicked, this, &TFrmMain::btnSelFileClick);

    options_ = new RunOptionControls(this);
    connect(options_, &RunOptionControls::listEncodingChosen, this,
            &TFrmMain::cmbListEncodingChange);

    chkRowHeader = new QCheckBox("1行目をヘッダーとする", this);
    chkRowHeader->setObjectName("chkRowHeader");
    chkRowHeader->setGeometry(351, 28, 145, 17);
    // Ticked by default; LoadSettings replaces this with the stored value.
    chkRowHeader->setChecked(true);
    connect(chkRowHeader, &QCheckBox::clicked, this, &TFrmMain::chkRowHeaderClick);

    sGrid = new ListGrid(this);
    sGrid->setObjectName("sGrid");
    sGrid->setGeometry(8, 56, 492, 210);
    sGrid->setFont(Gothic(13, true));
    // Stays disabled until a preview puts the window in the Ready state.
    sGrid->setEnabled(false);
    // Evaluated at paint time, so a change to association_ or to the header box shows only after a
    // viewport update, which is why callers request one. Row 1 is coloured as the header line when
    // the box is ticked.
    sGrid->SetCellColours([this](int column, int row) {
        return AssociationPanel::CellColoursOf(association_, chkRowHeader->isChecked() && row == 1,
                                               column, palette());
    });
    connect(sGrid, &ListGrid::cellReleased, this, &TFrmMain::sGridMouseUp);

    grpCell = new AssociationPanel(this);
    grpCell->setGeometry(8, 278, 492, 42);
    grpCell->setEnabled(false);

    btnAction = new QPushButton("取得開始 (&R)", this);
    btnAction->setObjectName("btnAction");
    btnAction->setGeometry(280, 328, 110, 32);
    // Both buttons start disabled; SetControlState decides them from then on.
    btnAction->setEnabled(false);
    connect(btnAction, &QPushButton::clicked, this, &TFrmMain::btnActionClick);
    btnCancel = new QPushButton("キャンセル (&C)", this);
    btnCancel->setObjectName("btnCancel");
    btnCancel->setGeometry(390, 328, 110, 32);
    btnCancel->setEnabled(false);
    connect(btnCancel, &QPushButton::clicked, this, &TFrmMain::btnCancelClick);

    lblStatus = new QLabel("　　　", this);
    lblStatus->setObjectName("lblStatus");
    lblStatus->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblStatus->setGeometry(94, 364, 400, 14);  // right edge at 494

    prgBar = new QProgressBar(this);
    prgBar->setObjectName("prgBar");
    // Occupies the last 16 pixels of the form's area; the 0 to 100 range holds until ShowPreparing
    // sets the row count.
    prgBar->setGeometry(0, kFormHeight - 16, 507, 16);
    prgBar->setTextVisible(false);
    prgBar->setRange(0, 100);
    prgBar->setValue(0);

    // The source and the import sit in a strip under the form's own controls.
    source_ = new SourceStrip(this, kFormHeight, session_.Folder(), environment_.dialogs);
    connect(source_->ImportButton(), &QPushButton::clicked, this, &TFrmMain::btnImportClick);
    connect(source_, &SourceStrip::importEnded, this, &TFrmMain::OnImportEnded);

    // Collected in visiting order and then chained pairwise: n widgets give n−1 setTabOrder calls.
    std::vector<QWidget*> tabOrder = options_->TopTabOrder();
    tabOrder.insert(tabOrder.end(), {txtFileName, btnSelFile, chkRowHeader, sGrid, grpCell});
    for (QWidget* widget : options_->BottomTabOrder()) tabOrder.push_back(widget);
    tabOrder.insert(tabOrder.end(), {btnAction, btnCancel, prgBar});
    tabOrder.push_back(source_->ImportButton());
    for (std::size_t i = 1; i < tabOrder.size(); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

// showEvent fires on every show; startedUp_ lets StartUp run once, and the zero-delay timer runs
// it after the show has finished.
void TFrmMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Start-up runs once the window has appeared, as a posted message would.
    if (!startedUp_) {
        startedUp_ = true;
        QTimer::singleShot(0, this, &TFrmMain::StartUp);
    }
}

// With no database it reports, then closes without saving settings. startedUp is emitted on both
// paths, so a listener never waits forever.
void TFrmMain::StartUp() {
    if (!databasePresent_) {
        environment_.dialogs->ShowMessage(this, messages::kDatabaseMissing,
                                          messages::kDatabaseMissingCaption);
        CloseForGood(false);
        emit startedUp();
        return;
    }
    association_ = {};
    sGrid->viewport()->update();
    LoadSettings();
    // Opened after the settings load, so the encoding read from the file applies to its preview.
    if (!environment_.listToOpen.empty()) LoadListFile(environment_.listToOpen);
    emit startedUp();
}

void TFrmMain::LoadSettings() {
    const ProgramSettings settings =
        ReadProgramSettings(ProfileFile::Load(session_.Folder().SettingsFile()));
    chkRowHeader->setChecked(settings.headerRow);
    options_->Load(settings);
    source_->Load(settings);
}

void TFrmMain::SaveSettings() {
    if (!session_.Folder().Exists()) return;
    const std::filesystem::path path = session_.Folder().SettingsFile();
    ProfileFile file = ProfileFile::Load(path);
    // An unreadable file is left alone; rewriting it from defaults would lose its contents.
    if (file.ReadFailed()) return;  // never write over a file that could not be read
    // What the window has no control for is written back as the file held it.
    ProgramSettings settings = ReadProgramSettings(file);
    settings.headerRow = chkRowHeader->isChecked();
    options_->Store(settings);
    source_->Store(settings);
    WriteProgramSettings(settings, file);
    file.Save(path);  // a file that cannot be written is let go: the window still closes
}

// Flags first, then a posted close, so the current handler returns before closeEvent sees
// closingForGood_ and accepts even during a run or an import.
void TFrmMain::CloseForGood(bool saveSettings) {
    closingForGood_ = true;
    saveOnClose_ = saveSettings;
    QTimer::singleShot(0, this, &QWidget::close);
}

// While an import runs, the user is asked once; closeAfterImport_ blocks a second question, and
// OnImportEnded then closes for good.
void TFrmMain::closeEvent(QCloseEvent* event) {
    if (source_->Importing() && !closingForGood_) {
        // The import stops at once and leaves the old register; the window closes after it.
        event->ignore();
        if (!closeAfterImport_ &&
            environment_.dialogs->AskYesNo(this, messages::kImportCloseQuestion,
                                           messages::kCloseCaption, true)) {
            closeAfterImport_ = true;
            source_->StopImport(true);
        }
        return;
    }
    // A forced close or an idle run accepts the close, saving only when CloseForGood asked for it.
    if (closingForGood_ || run_->State() == RunState::Idle) {
        if (saveOnClose_) SaveSettings();
        // Cleared so a later accepted close does not save a second time.
        saveOnClose_ = false;
        event->accept();
        return;
    }
    // A run goes on until it has ended; the window closes then.
    event->ignore();
    // In Closing a stop for close has already been sent; OnRunFinished then closes with a save.
    if (run_->State() == RunState::Closing) return;
    if (environment_.dialogs->AskYesNo(this, messages::kCloseQuestion, messages::kCloseCaption,
                                       true)) {
        run_->StopForClose();
    }
}

void TFrmMain::btnSelFileClick() {
    const QString chosen =
        environment_.dialogs->OpenFileName(this, messages::kPickList, messages::kListFilter);
    // An empty result means the dialog was cancelled.
    if (!chosen.isEmpty()) LoadListFile(ToPath(chosen));
}

void TFrmMain::LoadListFile(const std::filesystem::path& path) {
    // Set before the preview, which puts back the previous path if the file cannot be opened.
    txtFileName->setText(FromPath(path));
    ShowListPreview(path);
}

// Three outcomes. If the file cannot be opened, the old preview, association and path stay. If it
// opens but is refused, the new path is adopted, the preview is cleared and the state goes to
// NoList. On success the grid shows the head and the state becomes Ready.
void TFrmMain::ShowListPreview(const std::filesystem::path& path) {
    // Only the head is read, within a byte budget: a list of any size previews at once.
    ListPreviewLines preview = LoadListPreview(path, options_->SelectedListEncoding());
    if (!preview.opened) {
        ShowFailure(*preview.refusal);
        txtFileName->setText(FromPath(listPath_));  // the path box names what the preview shows
        return;
    }
    association_ = {};
    listPath_ = path;
    if (preview.refusal) {
        preview_ = {};
        ShowFailure(*preview.refusal);
        SetControlState(ControlState::NoList);
        return;
    }
    preview_ = std::move(preview);
    sGrid->ShowCp932Lines(preview_.lines, kPreviewLines, static_cast<int>(preview_.columnCount));
    SetControlState(ControlState::Ready);
    // With the box ticked and only two grid rows, no line is left below the header, so the start
    // button stays off.
    if (chkRowHeader->isChecked() && sGrid->rowCount() == 2) btnAction->setEnabled(false);
}

void TFrmMain::cmbListEncodingChange() {
    // Only a Ready window with a list re-reads; after a refusal the state is NoList, so a new
    // encoding does not retry the list.
    if (state_ == ControlState::Ready && !listPath_.empty()) ShowListPreview(listPath_);
}

void TFrmMain::chkRowHeaderClick() {
    sGrid->viewport()->update();
    // Beyond two rows the start button is not touched; with two or fewer it is on only when the
    // box is unticked and the grid is enabled.
    if (sGrid->rowCount() > 2) return;
    btnAction->setEnabled(!chkRowHeader->isChecked() && sGrid->isEnabled());
}

void TFrmMain::dragEnterEvent(QDragEnterEvent* event) {
    // Any URL is accepted here; DropFile checks the type.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TFrmMain::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty()) return;
    event->acceptProposedAction();
    // Only the first URL is used; a non-local URL gives an empty path.
    DropFile(urls.constFirst().toLocalFile());
}

void TFrmMain::DropFile(const QString& path) {
    activateWindow();
    raise();
    // Anything but a .csv path only restores the path box to the list already shown.
    if (!path.isEmpty() && path.endsWith(".csv", Qt::CaseInsensitive)) {
        LoadListFile(ToPath(path));
    } else {
        txtFileName->setText(FromPath(listPath_));
    }
}

void TFrmMain::sGridMouseUp(int column, int row) {
    // Only clicks on the grid's top row with a real column assign roles.
    if (row != 0 || column < 0) return;
    const ColumnRole role = grpCell->SelectedRole();
    // With no role selected, a click reaches AssignColumn only when the column already has a role.
    if (role == ColumnRole::None && RoleOf(association_, column) == ColumnRole::None) return;
    AssignColumn(association_, role, column);
    sGrid->viewport()->update();
}

void TFrmMain::SetControlState(ControlState state) {
    state_ = state;
    const bool ready = state == ControlState::Ready;
    // NoList and Ready both count as idle, so files and options can be chosen in either, while
    // only Ready enables the grid, the panel and the start button.
    const bool idle = state != ControlState::Running;
    if (state == ControlState::NoList) {
        sGrid->Reset();
        grpCell->Reset();
    }
    chkRowHeader->setEnabled(idle);
    btnSelFile->setEnabled(idle);
    options_->SetReady(idle);
    source_->SetReady(idle);
    grpCell->SetHintShown(ready);
    // Cancel is on only while Running, which also covers an import.
    btnCancel->setEnabled(!idle);
    sGrid->setEnabled(ready);
    btnAction->setEnabled(ready);
    grpCell->setEnabled(ready);
    // Any status text, including a finished run's summary, is replaced here.
    lblStatus->setText(state == ControlState::Running ? messages::kFetchingPage : "");
    prgBar->setValue(0);
}

RunRequest TFrmMain::CurrentRequest() const {
    RunRequest request;
    request.listPath = listPath_;
    request.headerRow = chkRowHeader->isChecked();
    request.columns = association_;
    options_->Fill(request);
    source_->Fill(request);
    return request;
}

void TFrmMain::btnActionClick() {
    const auto refuse = [this](const Failure& failure) { ShowFailure(failure); };
    const RunRequest request = CurrentRequest();
    // The checks run in order: the request and preview, then the data source, then the output
    // dialog and the output path. Declined means the user answered no to the number-column
    // question.
    const StartVerdict verdict = CheckBeforeOutput(request, preview_, [this] {
        return environment_.dialogs->AskYesNo(this, messages::kNumberColumnConfirm,
                                              messages::kConfirmCaption, false);
    });
    if (verdict.kind == StartVerdict::Kind::Refused) return refuse(*verdict.failure);
    if (verdict.kind == StartVerdict::Kind::Declined) return;
    if (auto refusal = CheckDataSource(request.source, session_.Folder())) return refuse(*refusal);

    QString chosen = environment_.dialogs->SaveFileName(
        this, messages::kPickOutput, messages::kListFilter, messages::kOutputDefaultName);
    if (chosen.isEmpty()) return;
    const std::filesystem::path output = ToPath(WithCsvExtension(chosen));
    if (auto refusal = CheckOutput(output, request, session_.Folder())) return refuse(*refusal);
    outputPath_ = output;

    // Restored in OnRunFinished. The repaint shows the Running state before Start begins.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    SetControlState(ControlState::Running);
    setAcceptDrops(false);
    lblStatus->setText(messages::kPreparing);
    repaint();
    run_->Start(BuildRunSettings(request, output, session_.Folder()));
}

void TFrmMain::ShowPreparing(std::size_t totalRows) {
    // A zero row count still gives a range of 0 to 1 rather than 0 to 0, which Qt draws as a busy
    // bar. Counts above INT32_MAX are capped to it.
    prgBar->setRange(0, static_cast<int>(std::clamp<std::size_t>(totalRows, 1, INT32_MAX)));
    prgBar->setValue(0);
    lblStatus->setText(messages::kPreparing);
}

void TFrmMain::ShowProgress(std::size_t handledRows, std::size_t totalRows) {
    prgBar->setValue(static_cast<int>(std::min<std::size_t>(handledRows, INT32_MAX)));
    if (taskbarAvailable_) {
        // The taskbar gets the full 64-bit counts, not the capped bar value.
        environment_.taskbar->SetTaskbarProgressValue(static_cast<qint64>(handledRows),
                                                      static_cast<qint64>(totalRows));
    }
    lblStatus->setText(
        QString::fromStdString(messages::ProgressStatusText(handledRows, totalRows)));
}

void TFrmMain::btnCancelClick() {
    // An import takes priority, since Running also covers it.
    if (source_->Importing()) {
        if (environment_.dialogs->AskYesNo(this, messages::kImportCancelQuestion,
                                           messages::kCancelCaption, true)) {
            source_->StopImport(false);
        }
        return;
    }
    // In any other run state a stop has already been requested.
    if (run_->State() != RunState::Running) return;  // a stop is on its way already
    if (environment_.dialogs->AskYesNo(this, messages::kCancelQuestion, messages::kCancelCaption,
                                       true)) {
        run_->Stop();
    }
}

void TFrmMain::OnRunFinished(const RunOutcome& outcome, RunState endedIn) {
    QApplication::restoreOverrideCursor();
    // A stop requested by closeEvent ends with the close it was waiting for, settings saved.
    if (endedIn == RunState::Closing) {
        btnCancel->setEnabled(false);
        CloseForGood(true);
        return;
    }
    // A run that ended early names the start row that continues it.
    const std::string resume =
        outcome.resumeLine > 0 ? messages::ResumeText(outcome.resumeLine) : "";
    if (outcome.failure) {
        ShowFailure(*outcome.failure, resume);
    } else if (endedIn == RunState::Running) {
        environment_.dialogs->DrawAttention(this);
        if (environment_.dialogs->AskYesNo(this, messages::kCompletedQuestion,
                                           messages::kConfirmCaption, false)) {
            if (std::filesystem::exists(outputPath_)) {
                environment_.dialogs->OpenWithDefaultProgram(FromPath(outputPath_));
            } else {
                environment_.dialogs->ShowMessage(this, messages::kOutputMissing, kErrorCaption);
            }
        }
    }
    if (taskbarAvailable_) environment_.taskbar->SetTaskbarProgressState(tbpsNone);
    setAcceptDrops(true);
    // SetControlState blanks the status, so the summary and the stopped text must be set after it.
    SetControlState(ControlState::Ready);
    // The whole count stays at hand in the tip; the line shows what occurred.
    const bool counted = outcome.counts.Total() > 0;
    lblStatus->setToolTip(
        counted ? QString::fromStdString(messages::MatchSummaryText(outcome.counts)) : QString());
    if (outcome.end == RunEnd::Stopped && !resume.empty()) {
        // Example: a stopped run with a resume row shows the stopped text followed by that row's
        // resume text; otherwise a counted run shows the short summary.
        lblStatus->setText(QString::fromStdString(std::string(messages::kStopped) + resume));
    } else if (counted) {
        lblStatus->setText(
            QString::fromStdString(messages::MatchSummaryText(outcome.counts, true)));
    }
}

void TFrmMain::ShowFailure(const Failure& failure, const std::string& more) {
    const std::string text = messages::FailureText(failure);
    environment_.dialogs->ShowMessage(
        this, QString::fromStdString(more.empty() ? text : text + "\n" + more), kErrorCaption);
}

void TFrmMain::btnImportClick() {
    const QStringList chosen = environment_.dialogs->OpenFileNames(
        this, messages::kPickDownloadFiles, messages::kDownloadFilter);
    if (chosen.isEmpty()) return;
    // The state is saved for OnImportEnded to restore. Running disables the controls and enables
    // Cancel, which btnCancelClick routes to the import.
    stateBeforeImport_ = state_;
    SetControlState(ControlState::Running);
    setAcceptDrops(false);
    source_->StartImport(chosen);
}

void TFrmMain::OnImportEnded() {
    setAcceptDrops(true);
    // A restored Ready state turns the start button on unconditionally.
    SetControlState(stateBeforeImport_);
    if (closeAfterImport_) return CloseForGood(true);
    // Re-applies the header-only rule to the start button.
    if (state_ == ControlState::Ready) chkRowHeaderClick();
}

}  // namespace velmora::ui
