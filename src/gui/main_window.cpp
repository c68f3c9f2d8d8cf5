#include "gui/main_window.h"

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
#include "gui/association_panel.h"
#include "gui/list_preview.h"
#include "gui/run_option_controls.h"
#include "gui/source_strip.h"
#include "gui/taskbar_progress.h"
#include "gui/user_dialogs.h"
#include "gui/window_widgets.h"
#include "list/list_file.h"
#include "lookup/extraction_run.h"
#include "lookup/start_checks.h"
#include "text/encoding.h"
#include "texts/run_messages.h"

namespace velmora::gui {
namespace {

using messages::kErrorCaption;
constexpr int kFormHeight = 394;

}  // namespace

MainWindow::MainWindow(WindowEnvironment environment)
    : environment_(std::move(environment)),
      session_(environment_.dataFolder, environment_.siteBase, environment_.http) {
    run_ = new RunController(session_, this);
    connect(run_, &RunController::preparing, this, &MainWindow::ShowPreparing);
    connect(run_, &RunController::progress, this, &MainWindow::ShowProgress);
    connect(run_, &RunController::finished, this, &MainWindow::OnRunFinished);

    BuildComponents();
    setAcceptDrops(true);

    // Creation proper: the taskbar and the database check.
    taskbarAvailable_ = environment_.taskbar->Initialize();
    source_->SetProgressView(statusLabel, progressBar,
                             taskbarAvailable_ ? environment_.taskbar : nullptr);
    databasePresent_ = session_.HasReferenceDatabase();
}

// The run controller, a child, stops and waits for a run still going before the session goes.
MainWindow::~MainWindow() { delete run_; }

void MainWindow::BuildComponents() {
    setObjectName("MainWindow");
    setWindowTitle("Velmoraソフト");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(507, kFormHeight + SourceStrip::kHeight);
    move(0, 0);
    setFont(Gothic(12, true));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);

    listFileLabel = MakeLabel(this, "listFileLabel", "リストファイルの選択 :", 10, 12);
    listPathEdit = new QLineEdit(this);
    listPathEdit->setObjectName("listPathEdit");
    listPathEdit->setGeometry(8, 27, 283, 20);
    listPathEdit->setReadOnly(true);
    listPathEdit->setFont(Gothic(12, false));
    QPalette boxPalette = listPathEdit->palette();
    boxPalette.setColor(QPalette::Base, palette().color(QPalette::Button));
    listPathEdit->setPalette(boxPalette);

    chooseListButton = new QPushButton("...", this);
    chooseListButton->setObjectName("chooseListButton");
    chooseListButton->setGeometry(292, 25, 26, 22);
    connect(chooseListButton, &QPushButton::clicked, this, &MainWindow::ChooseListFile);

    options_ = new RunOptionControls(this);
    connect(options_, &RunOptionControls::listEncodingChosen, this,
            &MainWindow::OnListEncodingChanged);

    headerCheck = new QCheckBox("1行目をヘッダーとする", this);
    headerCheck->setObjectName("headerCheck");
    headerCheck->setGeometry(351, 28, 145, 17);
    headerCheck->setChecked(true);
    connect(headerCheck, &QCheckBox::clicked, this, &MainWindow::OnHeaderOptionClicked);

    listPreview = new ListPreview(this);
    listPreview->setObjectName("listPreview");
    listPreview->setGeometry(8, 56, 492, 210);
    listPreview->setFont(Gothic(13, true));
    listPreview->setEnabled(false);
    listPreview->SetCellColours([this](int column, int row) {
        return AssociationPanel::CellColoursOf(association_, headerCheck->isChecked() && row == 1,
                                               column, palette());
    });
    connect(listPreview, &ListPreview::cellReleased, this, &MainWindow::OnPreviewTitleClicked);

    associationPanel = new AssociationPanel(this);
    associationPanel->setGeometry(8, 278, 492, 42);
    associationPanel->setEnabled(false);

    startButton = new QPushButton("取得開始 (&R)", this);
    startButton->setObjectName("startButton");
    startButton->setGeometry(280, 328, 110, 32);
    startButton->setEnabled(false);
    connect(startButton, &QPushButton::clicked, this, &MainWindow::StartRun);
    cancelButton = new QPushButton("キャンセル (&C)", this);
    cancelButton->setObjectName("cancelButton");
    cancelButton->setGeometry(390, 328, 110, 32);
    cancelButton->setEnabled(false);
    connect(cancelButton, &QPushButton::clicked, this, &MainWindow::CancelRun);

    statusLabel = new QLabel("　　　", this);
    statusLabel->setObjectName("statusLabel");
    statusLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    statusLabel->setGeometry(94, 364, 400, 14);  // right edge at 494

    progressBar = new QProgressBar(this);
    progressBar->setObjectName("progressBar");
    progressBar->setGeometry(0, kFormHeight - 16, 507, 16);
    progressBar->setTextVisible(false);
    progressBar->setRange(0, 100);
    progressBar->setValue(0);

    // The source and the import sit in a strip under the form's own controls.
    source_ = new SourceStrip(this, kFormHeight, session_.Folder(), environment_.dialogs);
    connect(source_->ImportButton(), &QPushButton::clicked, this, &MainWindow::ImportDownloadFiles);
    connect(source_, &SourceStrip::importEnded, this, &MainWindow::OnImportEnded);

    std::vector<QWidget*> tabOrder = options_->TopTabOrder();
    tabOrder.insert(tabOrder.end(),
                    {listPathEdit, chooseListButton, headerCheck, listPreview, associationPanel});
    for (QWidget* widget : options_->BottomTabOrder()) tabOrder.push_back(widget);
    tabOrder.insert(tabOrder.end(), {startButton, cancelButton, progressBar});
    tabOrder.push_back(source_->ImportButton());
    for (std::size_t i = 1; i < tabOrder.size(); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Start-up runs once the window has appeared, as a posted message would.
    if (!startedUp_) {
        startedUp_ = true;
        QTimer::singleShot(0, this, &MainWindow::StartUp);
    }
}

void MainWindow::StartUp() {
    if (!databasePresent_) {
        environment_.dialogs->ShowMessage(this, messages::kDatabaseMissing,
                                          messages::kDatabaseMissingCaption);
        CloseForGood(false);
        emit startedUp();
        return;
    }
    association_ = {};
    listPreview->viewport()->update();
    LoadSettings();
    if (!environment_.listToOpen.empty()) LoadListFile(environment_.listToOpen);
    emit startedUp();
}

void MainWindow::LoadSettings() {
    const ProgramSettings settings =
        ReadProgramSettings(ProfileFile::Load(session_.Folder().SettingsFile()));
    headerCheck->setChecked(settings.headerRow);
    options_->Load(settings);
    source_->Load(settings);
}

void MainWindow::SaveSettings() {
    if (!session_.Folder().Exists()) return;
    const std::filesystem::path path = session_.Folder().SettingsFile();
    ProfileFile file = ProfileFile::Load(path);
    if (file.ReadFailed()) return;  // never write over a file that could not be read
    // What the window has no control for is written back as the file held it.
    ProgramSettings settings = ReadProgramSettings(file);
    settings.headerRow = headerCheck->isChecked();
    options_->Store(settings);
    source_->Store(settings);
    WriteProgramSettings(settings, file);
    file.Save(path);  // a file that cannot be written is let go: the window still closes
}

void MainWindow::CloseForGood(bool saveSettings) {
    closingForGood_ = true;
    saveOnClose_ = saveSettings;
    QTimer::singleShot(0, this, &QWidget::close);
}

void MainWindow::closeEvent(QCloseEvent* event) {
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
    if (closingForGood_ || run_->State() == RunState::Idle) {
        if (saveOnClose_) SaveSettings();
        saveOnClose_ = false;
        event->accept();
        return;
    }
    // A run goes on until it has ended; the window closes then.
    event->ignore();
    if (run_->State() == RunState::Closing) return;
    if (environment_.dialogs->AskYesNo(this, messages::kCloseQuestion, messages::kCloseCaption,
                                       true)) {
        run_->StopForClose();
    }
}

void MainWindow::ChooseListFile() {
    const QString chosen =
        environment_.dialogs->OpenFileName(this, messages::kPickList, messages::kListFilter);
    if (!chosen.isEmpty()) LoadListFile(ToPath(chosen));
}

void MainWindow::LoadListFile(const std::filesystem::path& path) {
    listPathEdit->setText(FromPath(path));
    ShowListPreview(path);
}

void MainWindow::ShowListPreview(const std::filesystem::path& path) {
    // Only the head is read, within a byte budget: a list of any size previews at once.
    ListPreviewLines preview = LoadListPreview(path, options_->SelectedListEncoding());
    if (!preview.opened) {
        ShowFailure(*preview.refusal);
        listPathEdit->setText(FromPath(listPath_));  // the path box names what the preview shows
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
    listPreview->ShowCp932Lines(preview_.lines, kPreviewLines,
                                static_cast<int>(preview_.columnCount));
    SetControlState(ControlState::Ready);
    if (headerCheck->isChecked() && listPreview->rowCount() == 2) startButton->setEnabled(false);
}

void MainWindow::OnListEncodingChanged() {
    if (state_ == ControlState::Ready && !listPath_.empty()) ShowListPreview(listPath_);
}

void MainWindow::OnHeaderOptionClicked() {
    listPreview->viewport()->update();
    if (listPreview->rowCount() > 2) return;
    startButton->setEnabled(!headerCheck->isChecked() && listPreview->isEnabled());
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty()) return;
    event->acceptProposedAction();
    DropFile(urls.constFirst().toLocalFile());
}

void MainWindow::DropFile(const QString& path) {
    activateWindow();
    raise();
    if (!path.isEmpty() && path.endsWith(".csv", Qt::CaseInsensitive)) {
        LoadListFile(ToPath(path));
    } else {
        listPathEdit->setText(FromPath(listPath_));
    }
}

void MainWindow::OnPreviewTitleClicked(int column, int row) {
    if (row != 0 || column < 0) return;
    const ColumnRole role = associationPanel->SelectedRole();
    if (role == ColumnRole::None && RoleOf(association_, column) == ColumnRole::None) return;
    AssignColumn(association_, role, column);
    listPreview->viewport()->update();
}

void MainWindow::SetControlState(ControlState state) {
    state_ = state;
    const bool ready = state == ControlState::Ready;
    const bool idle = state != ControlState::Running;
    if (state == ControlState::NoList) {
        listPreview->Reset();
        associationPanel->Reset();
    }
    headerCheck->setEnabled(idle);
    chooseListButton->setEnabled(idle);
    options_->SetReady(idle);
    source_->SetReady(idle);
    associationPanel->SetHintShown(ready);
    cancelButton->setEnabled(!idle);
    listPreview->setEnabled(ready);
    startButton->setEnabled(ready);
    associationPanel->setEnabled(ready);
    statusLabel->setText(state == ControlState::Running ? messages::kFetchingPage : "");
    progressBar->setValue(0);
}

RunRequest MainWindow::CurrentRequest() const {
    RunRequest request;
    request.listPath = listPath_;
    request.headerRow = headerCheck->isChecked();
    request.columns = association_;
    options_->Fill(request);
    source_->Fill(request);
    return request;
}

void MainWindow::StartRun() {
    const auto refuse = [this](const Failure& failure) { ShowFailure(failure); };
    const RunRequest request = CurrentRequest();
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

    QApplication::setOverrideCursor(Qt::BusyCursor);
    SetControlState(ControlState::Running);
    setAcceptDrops(false);
    statusLabel->setText(messages::kPreparing);
    repaint();
    run_->Start(BuildRunSettings(request, output, session_.Folder()));
}

void MainWindow::ShowPreparing(std::size_t totalRows) {
    progressBar->setRange(0, static_cast<int>(std::clamp<std::size_t>(totalRows, 1, INT32_MAX)));
    progressBar->setValue(0);
    statusLabel->setText(messages::kPreparing);
}

void MainWindow::ShowProgress(std::size_t handledRows, std::size_t totalRows) {
    progressBar->setValue(static_cast<int>(std::min<std::size_t>(handledRows, INT32_MAX)));
    if (taskbarAvailable_) {
        environment_.taskbar->SetValue(static_cast<qint64>(handledRows),
                                       static_cast<qint64>(totalRows));
    }
    statusLabel->setText(
        QString::fromStdString(messages::ProgressStatusText(handledRows, totalRows)));
}

void MainWindow::CancelRun() {
    if (source_->Importing()) {
        if (environment_.dialogs->AskYesNo(this, messages::kImportCancelQuestion,
                                           messages::kCancelCaption, true)) {
            source_->StopImport(false);
        }
        return;
    }
    if (run_->State() != RunState::Running) return;  // a stop is on its way already
    if (environment_.dialogs->AskYesNo(this, messages::kCancelQuestion, messages::kCancelCaption,
                                       true)) {
        run_->Stop();
    }
}

void MainWindow::OnRunFinished(const RunOutcome& outcome, RunState endedIn) {
    QApplication::restoreOverrideCursor();
    if (endedIn == RunState::Closing) {
        cancelButton->setEnabled(false);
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
    if (taskbarAvailable_) environment_.taskbar->SetState(kNoProgress);
    setAcceptDrops(true);
    SetControlState(ControlState::Ready);
    // The whole count stays at hand in the tip; the line shows what occurred.
    const bool counted = outcome.counts.Total() > 0;
    statusLabel->setToolTip(
        counted ? QString::fromStdString(messages::MatchSummaryText(outcome.counts)) : QString());
    if (outcome.end == RunEnd::Stopped && !resume.empty()) {
        statusLabel->setText(QString::fromStdString(std::string(messages::kStopped) + resume));
    } else if (counted) {
        statusLabel->setText(
            QString::fromStdString(messages::MatchSummaryText(outcome.counts, true)));
    }
}

void MainWindow::ShowFailure(const Failure& failure, const std::string& more) {
    const std::string text = messages::FailureText(failure);
    environment_.dialogs->ShowMessage(
        this, QString::fromStdString(more.empty() ? text : text + "\n" + more), kErrorCaption);
}

void MainWindow::ImportDownloadFiles() {
    const QStringList chosen = environment_.dialogs->OpenFileNames(
        this, messages::kPickDownloadFiles, messages::kDownloadFilter);
    if (chosen.isEmpty()) return;
    stateBeforeImport_ = state_;
    SetControlState(ControlState::Running);
    setAcceptDrops(false);
    source_->StartImport(chosen);
}

void MainWindow::OnImportEnded() {
    setAcceptDrops(true);
    SetControlState(stateBeforeImport_);
    if (closeAfterImport_) return CloseForGood(true);
    if (state_ == ControlState::Ready) OnHeaderOptionClicked();
}

}  // namespace velmora::gui
