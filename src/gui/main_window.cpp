/*
 * Builds the main window and drives its work: the list preview and column association, the
 * extraction run through RunController, and the import and register check through SourceStrip.
 * SetControlState sets the controls for NoList, Ready or Running. A run or strip work switches to
 * Running, and the matching end handler switches back: a run to Ready, strip work to the state
 * saved before it. StartUp runs once after the first show and reads the settings; they are written
 * on close. closeEvent holds off closing while an import, a check or a run is going, and
 * CloseForGood closes once it has ended.
 */
#include "gui/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/program_settings.h"
#include "gui/association_panel.h"
#include "gui/list_preview.h"
#include "gui/master_check_controls.h"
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
#include "texts/window_texts.h"

namespace velmora::gui {
namespace {

using messages::kErrorCaption;
// The window opens at the size of its first version; the preview takes what it has beyond that.
constexpr QSize kDefaultSize(507, 450);

}  // namespace

// session_ is built from environment_'s fields after the move, so environment_ must be declared
// before session_.
MainWindow::MainWindow(WindowEnvironment environment)
    : environment_(std::move(environment)),
      session_(environment_.dataFolder, environment_.siteBase, environment_.http) {
    run_ = new RunController(session_, this);
    connect(run_, &RunController::preparing, this, &MainWindow::ShowPreparing);
    connect(run_, &RunController::progress, this, &MainWindow::ShowProgress);
    // OnRunFinished gets the state the run ended in, and that state decides between closing,
    // asking and reporting.
    connect(run_, &RunController::finished, this, &MainWindow::OnRunFinished);

    BuildComponents();
    setAcceptDrops(true);

    // Creation proper: the taskbar and the database check.
    taskbarAvailable_ = environment_.taskbar->Initialize();
    source_->SetProgressView(statusLabel, progressBar,
                             taskbarAvailable_ ? environment_.taskbar : nullptr);
    // Only recorded here; StartUp reports a missing database once the window is shown.
    databasePresent_ = session_.HasReferenceDatabase();
}

// The run controller, a child, stops and waits for a run still going before the session goes.
MainWindow::~MainWindow() { delete run_; }

void MainWindow::BuildComponents() {
    setObjectName("MainWindow");
    setWindowTitle(messages::kWindowTitle);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    move(0, 0);
    resize(kDefaultSize);
    setFont(Gothic(12, true));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);

    // The form: rows from the list's path down to the status line; the preview takes what the
    // window has beyond its default size. The progress bar spans the whole width under it, then
    // comes the source strip.
    auto* window = new QVBoxLayout(this);
    window->setContentsMargins(0, 0, 0, 0);
    window->setSpacing(0);
    auto* form = new QVBoxLayout;
    form->setContentsMargins(8, 4, 7, 0);
    form->setSpacing(0);
    // Stretch 1: extra height goes to the form, and inside the form to the preview, which is added
    // with stretch 1.
    window->addLayout(form, 1);

    auto* topRow = new QHBoxLayout;
    topRow->setSpacing(0);
    topRow->addSpacing(2);
    listFileLabel = MakeLabel(this, "listFileLabel", messages::kListFileLabel);
    topRow->addWidget(listFileLabel, 0, Qt::AlignBottom);
    topRow->addStretch(1);
    form->addLayout(topRow);
    form->addSpacing(1);

    auto* pathRow = new QHBoxLayout;
    pathRow->setSpacing(0);
    listPathEdit = new QLineEdit(this);
    listPathEdit->setObjectName("listPathEdit");
    listPathEdit->setReadOnly(true);
    listPathEdit->setFont(Gothic(12, false));
    QPalette boxPalette = listPathEdit->palette();
    boxPalette.setColor(QPalette::Base, palette().color(QPalette::Button));
    listPathEdit->setPalette(boxPalette);
    pathRow->addWidget(listPathEdit, 1, Qt::AlignVCenter);
    pathRow->addSpacing(1);

    chooseListButton = new QPushButton("...", this);
    chooseListButton->setObjectName("chooseListButton");
    chooseListButton->setMinimumSize(26, 22);
    // Caps the button's width here; changeEvent fits it again when the font changes.
    FitChooseListButton();
    connect(chooseListButton, &QPushButton::clicked, this, &MainWindow::ChooseListFile);
    pathRow->addWidget(chooseListButton, 0, Qt::AlignVCenter);
    pathRow->addSpacing(38);

    // The wait and the start row open the row of the start and cancel buttons.
    auto* bottomRow = new QHBoxLayout;
    bottomRow->setSpacing(0);
    bottomRow->addSpacing(2);
    // RunOptionControls puts its own widgets into topRow and bottomRow, so both rows must exist
    // before it is made.
    options_ = new RunOptionControls(this, topRow, bottomRow);
    connect(options_, &RunOptionControls::listEncodingChosen, this,
            &MainWindow::OnListEncodingChanged);

    headerCheck = new QCheckBox(messages::kHeaderOption, this);
    headerCheck->setObjectName("headerCheck");
    headerCheck->setChecked(true);
    // clicked fires on user clicks, not on setChecked, so LoadSettings can change the box without
    // running the start-button rule.
    connect(headerCheck, &QCheckBox::clicked, this, &MainWindow::OnHeaderOptionClicked);
    pathRow->addWidget(headerCheck, 0, Qt::AlignVCenter);
    pathRow->addSpacing(4);
    form->addLayout(pathRow);
    form->addSpacing(7);

    listPreview = new ListPreview(this);
    listPreview->setObjectName("listPreview");
    listPreview->setFont(Gothic(13, true));
    listPreview->setEnabled(false);
    // The first data row gets header colouring while the header box is checked. The callback reads
    // association_ at paint time, so a viewport update is enough after any change to it.
    listPreview->SetCellColours([this](int column, int row) {
        return AssociationPanel::CellColoursOf(association_, headerCheck->isChecked() && row == 1,
                                               column, palette());
    });
    // Every click in the preview lands here; OnPreviewTitleClicked keeps only the title-row ones.
    connect(listPreview, &ListPreview::cellClickedAt, this, &MainWindow::OnPreviewTitleClicked);
    form->addWidget(listPreview, 1);
    form->addSpacing(12);

    associationPanel = new AssociationPanel(this);
    associationPanel->setEnabled(false);
    form->addWidget(associationPanel);
    form->addSpacing(8);

    startButton = new QPushButton(messages::kStartButton, this);
    startButton->setObjectName("startButton");
    startButton->setMinimumSize(110, 32);
    startButton->setEnabled(false);
    connect(startButton, &QPushButton::clicked, this, &MainWindow::StartRun);
    cancelButton = new QPushButton(messages::kCancelButton, this);
    cancelButton->setObjectName("cancelButton");
    cancelButton->setMinimumSize(110, 32);
    cancelButton->setEnabled(false);
    connect(cancelButton, &QPushButton::clicked, this, &MainWindow::CancelRun);
    bottomRow->addStretch(1);
    bottomRow->addWidget(startButton);
    bottomRow->addWidget(cancelButton);
    form->addLayout(bottomRow);
    form->addSpacing(4);

    statusLabel = new QLabel("　　　", this);
    statusLabel->setObjectName("statusLabel");
    statusLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    statusLabel->setContentsMargins(0, 0, 6, 0);
    // A long status line is cut at the window's edge rather than widening the window.
    statusLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    form->addWidget(statusLabel);

    progressBar = new QProgressBar(this);
    progressBar->setObjectName("progressBar");
    progressBar->setFixedHeight(16);  // it shows no text: no font needs it taller
    progressBar->setTextVisible(false);
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    window->addWidget(progressBar);

    // The source and the import sit in a strip under the form's own controls.
    auto* strip = new QVBoxLayout;
    strip->setContentsMargins(10, 2, 7, 4);
    window->addLayout(strip);
    // The strip gets the data folder and the dialogs. Its import and check buttons are wired here,
    // and both of its end signals share OnStripWorkEnded.
    source_ = new SourceStrip(this, strip, session_.Folder(), environment_.dialogs);
    connect(source_->ImportButton(), &QPushButton::clicked, this, &MainWindow::ImportDownloadFiles);
    connect(source_->CheckButton(), &QPushButton::clicked, this, &MainWindow::CheckRegister);
    connect(source_, &SourceStrip::importEnded, this, &MainWindow::OnStripWorkEnded);
    connect(source_, &SourceStrip::checkEnded, this, &MainWindow::OnStripWorkEnded);
    masterCheck_ = new MasterCheckControls(this, source_->Grid(), 2);
    // The window grows by the rows, so that every other control keeps its place.
    resize(kDefaultSize + QSize(0, masterCheck_->Height() + associationPanel->SecondLineHeight()));

    std::vector<QWidget*> tabOrder = options_->TopTabOrder();
    tabOrder.insert(tabOrder.end(),
                    {listPathEdit, chooseListButton, headerCheck, listPreview, associationPanel});
    for (QWidget* widget : options_->BottomTabOrder()) tabOrder.push_back(widget);
    tabOrder.insert(tabOrder.end(), {startButton, cancelButton, progressBar});
    tabOrder.push_back(source_->ImportButton());
    tabOrder.push_back(source_->CheckButton());
    for (QWidget* widget : masterCheck_->TabOrder()) tabOrder.push_back(widget);
    // Chains the widgets pairwise so that Tab walks the list in order: top options, the path row,
    // preview, panel, bottom options, buttons, then the strip and master-check controls.
    for (std::size_t i = 1; i < tabOrder.size(); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

// Example: dots 10 pixels wide give 10 + 14 = 24, which is raised to the 26 minimum; at 20 pixels
// the cap is 34.
void MainWindow::FitChooseListButton() {
    constexpr int kSideRoom = 14;  // the button's frame and a little air either side of the dots
    chooseListButton->setMaximumWidth(
        std::max(26, chooseListButton->fontMetrics().horizontalAdvance("...") + kSideRoom));
}

void MainWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // setFont in BuildComponents sends a FontChange before chooseListButton is made, and the null
    // test covers that case.
    if (event->type() == QEvent::FontChange && chooseListButton != nullptr) FitChooseListButton();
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
    // Without the database the window closes without saving settings; startedUp is emitted on both
    // paths.
    if (!databasePresent_) {
        environment_.dialogs->ShowMessage(this, messages::kDatabaseMissing,
                                          messages::kDatabaseMissingCaption);
        CloseForGood(false);
        emit startedUp();
        return;
    }
    // Clears any column roles and repaints the preview so that it shows none.
    association_ = {};
    listPreview->viewport()->update();
    LoadSettings();
    // The command-line list opens after LoadSettings, so its preview uses the list encoding that
    // the settings chose.
    if (!environment_.listToOpen.empty()) LoadListFile(environment_.listToOpen);
    emit startedUp();
}

void MainWindow::LoadSettings() {
    const ProgramSettings settings =
        ReadProgramSettings(ProfileFile::Load(session_.Folder().SettingsFile()));
    headerCheck->setChecked(settings.headerRow);
    options_->Load(settings);
    source_->Load(settings);
    masterCheck_->Load(settings);
}

void MainWindow::SaveSettings() {
    // Without the data folder nothing is written.
    if (!session_.Folder().Exists()) return;
    const std::filesystem::path path = session_.Folder().SettingsFile();
    ProfileFile file = ProfileFile::Load(path);
    if (file.ReadFailed()) return;  // never write over a file that could not be read
    // What the window has no control for is written back as the file held it.
    ProgramSettings settings = ReadProgramSettings(file);
    settings.headerRow = headerCheck->isChecked();
    options_->Store(settings);
    source_->Store(settings);
    masterCheck_->Store(settings);
    WriteProgramSettings(settings, file);
    file.Save(path);  // a file that cannot be written is let go: the window still closes
}

void MainWindow::CloseForGood(bool saveSettings) {
    // closingForGood_ makes closeEvent accept without asking. The close is posted, so the caller
    // (StartUp, OnRunFinished or OnStripWorkEnded) returns before the window closes.
    closingForGood_ = true;
    saveOnClose_ = saveSettings;
    QTimer::singleShot(0, this, &QWidget::close);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The checks go in this order: an import asks first, a check stops without asking, an idle or
    // forced close is accepted, and a running run asks.
    if (source_->Importing() && !closingForGood_) {
        // The import stops at once and leaves the old register; the window closes after it.
        event->ignore();
        // closeAfterStripWork_ also stops a second close attempt from asking again while the
        // import stops.
        if (!closeAfterStripWork_ &&
            environment_.dialogs->AskYesNo(this, messages::kImportCloseQuestion,
                                           messages::kCloseCaption, true)) {
            // OnStripWorkEnded sees this flag and closes the window with settings saved.
            closeAfterStripWork_ = true;
            source_->StopImport(true);
        }
        return;
    }
    if (source_->Checking() && !closingForGood_) {
        // A check changes nothing: it stops without a question, and the window closes after it.
        event->ignore();
        closeAfterStripWork_ = true;
        source_->StopCheck(true);
        return;
    }
    if (closingForGood_ || run_->State() == RunState::Idle) {
        // saveOnClose_ is cleared after use, so a later close event writes nothing.
        if (saveOnClose_) SaveSettings();
        saveOnClose_ = false;
        event->accept();
        return;
    }
    // A run goes on until it has ended; the window closes then.
    event->ignore();
    // Closing means a stop for closing was already asked for; further attempts are ignored without
    // a question.
    if (run_->State() == RunState::Closing) return;
    if (environment_.dialogs->AskYesNo(this, messages::kCloseQuestion, messages::kCloseCaption,
                                       true)) {
        // The run then ends in the Closing state, and OnRunFinished closes the window with
        // settings saved.
        run_->StopForClose();
    }
}

void MainWindow::ChooseListFile() {
    const QString chosen =
        environment_.dialogs->OpenFileName(this, messages::kPickList, messages::kListFilter);
    // An empty name leaves the current list as it is.
    if (!chosen.isEmpty()) LoadListFile(ToPath(chosen));
}

void MainWindow::LoadListFile(const std::filesystem::path& path) {
    // The box shows the new path at once; ShowListPreview puts listPath_ back if the file cannot
    // be opened.
    listPathEdit->setText(FromPath(path));
    ShowListPreview(path);
}

void MainWindow::ShowListPreview(const std::filesystem::path& path) {
    // Only the head is read, within a byte budget: a list of any size previews at once.
    ListPreviewLines preview = LoadListPreview(path, options_->SelectedListEncoding());
    // Three outcomes are possible. An unopened file keeps the previous list and preview. An opened
    // but refused file becomes current with an empty NoList window. Otherwise the lines are shown
    // and the window is Ready.
    if (!preview.opened) {
        ShowFailure(*preview.refusal);
        listPathEdit->setText(FromPath(listPath_));  // the path box names what the preview shows
        return;
    }
    // A newly opened list clears any column roles.
    association_ = {};
    listPath_ = path;
    if (preview.refusal) {
        preview_ = {};
        ShowFailure(*preview.refusal);
        SetControlState(ControlState::NoList);
        return;
    }
    preview_ = std::move(preview);
    listPreview->ShowLines(preview_.lines, kPreviewLines, static_cast<int>(preview_.columnCount));
    SetControlState(ControlState::Ready);
    // Two rows are the titles and one line. With the header box checked that line is the header,
    // which leaves no data, so start stays off.
    if (headerCheck->isChecked() && listPreview->rowCount() == 2) startButton->setEnabled(false);
}

void MainWindow::OnListEncodingChanged() {
    // Reading again with the new encoding applies only to a list already shown.
    if (state_ == ControlState::Ready && !listPath_.empty()) ShowListPreview(listPath_);
}

void MainWindow::OnHeaderOptionClicked() {
    listPreview->viewport()->update();
    // With more than one data line the header box never changes the start button. With one line,
    // start is on only when that line counts as data (box unchecked) and the preview is enabled;
    // the enabled test excludes the empty grid that Reset leaves, which also has 2 rows.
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
    // Only the first dropped item is used. toLocalFile gives an empty string for a non-file URL,
    // and DropFile rejects that.
    DropFile(urls.constFirst().toLocalFile());
}

void MainWindow::DropFile(const QString& path) {
    activateWindow();
    raise();
    // Anything but a .csv file (in any letter case) puts the path box back to the current list.
    if (!path.isEmpty() && path.endsWith(".csv", Qt::CaseInsensitive)) {
        LoadListFile(ToPath(path));
    } else {
        listPathEdit->setText(FromPath(listPath_));
    }
}

void MainWindow::OnPreviewTitleClicked(int column, int row) {
    // Only title-row clicks assign roles; column -1 is a click outside every cell.
    if (row != 0 || column < 0) return;
    const ColumnRole role = associationPanel->SelectedRole();
    // An empty role on a column that has no role changes nothing; on a column that has one, the
    // empty role is passed on to AssignColumn.
    if (role == ColumnRole::None && RoleOf(association_, column) == ColumnRole::None) return;
    AssignColumn(association_, role, column);
    listPreview->viewport()->update();
}

void MainWindow::SetControlState(ControlState state) {
    state_ = state;
    const bool ready = state == ControlState::Ready;
    // idle covers both NoList and Ready. The controls that start work are enabled in both, and
    // cancel is on only while Running.
    const bool idle = state != ControlState::Running;
    if (state == ControlState::NoList) {
        // NoList also empties the preview and the association panel.
        listPreview->Reset();
        associationPanel->Reset();
    }
    headerCheck->setEnabled(idle);
    chooseListButton->setEnabled(idle);
    options_->SetReady(idle);
    source_->SetReady(idle);
    masterCheck_->SetReady(idle);
    associationPanel->SetHintShown(ready);
    cancelButton->setEnabled(!idle);
    listPreview->setEnabled(ready);
    startButton->setEnabled(ready);
    associationPanel->setEnabled(ready);
    // The status line and progress bar are reset on every change, so callers set their own text
    // after this call.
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
    masterCheck_->Fill(request);
    return request;
}

void MainWindow::StartRun() {
    const auto refuse = [this](const Failure& failure) { ShowFailure(failure); };
    const RunRequest request = CurrentRequest();
    // The checks run before any file dialog: list and columns (with a possible question about the
    // number column), then the data source, then the added data. Only after that is the output
    // chosen and checked.
    const StartVerdict verdict = CheckBeforeOutput(request, preview_, [this] {
        return environment_.dialogs->AskYesNo(this, messages::kNumberColumnConfirm,
                                              messages::kConfirmCaption, false);
    });
    if (verdict.kind == StartVerdict::Kind::Refused) return refuse(*verdict.failure);
    // Declined: the user answered no to the question, and nothing more is shown.
    if (verdict.kind == StartVerdict::Kind::Declined) return;
    if (auto refusal = CheckDataSource(request.source, session_.Folder())) return refuse(*refusal);
    if (auto refusal = CheckAddedData(request, session_.Folder())) return refuse(*refusal);

    QString chosen = environment_.dialogs->SaveFileName(
        this, messages::kPickOutput, messages::kListFilter, messages::kOutputDefaultName);
    if (chosen.isEmpty()) return;
    const std::filesystem::path output = ToPath(WithCsvExtension(chosen));
    if (auto refusal = CheckOutput(output, request, session_.Folder())) return refuse(*refusal);
    outputPath_ = output;

    // The busy cursor and the disabled drops last until OnRunFinished restores both.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    SetControlState(ControlState::Running);
    setAcceptDrops(false);
    // Worked out before the run starts; ShowPreparing and the final summary both show it.
    startWarning_ =
        QString::fromStdString(AddedDataWarning(request, session_.Folder()).value_or(""));
    statusLabel->setText(messages::kPreparing);
    // repaint draws the preparing text now, before run_->Start.
    repaint();
    run_->Start(BuildRunSettings(request, output, session_.Folder()));
}

void MainWindow::ShowPreparing(std::size_t totalRows) {
    // The bar's range is an int. A total of 0 rows becomes 1 so the range is not empty, and counts
    // beyond INT32_MAX are capped. ShowProgress caps the value the same way, while the taskbar
    // gets the full counts.
    progressBar->setRange(0, static_cast<int>(std::clamp<std::size_t>(totalRows, 1, INT32_MAX)));
    progressBar->setValue(0);
    // Shown while the run prepares, and again with its counts at the end.
    statusLabel->setText(startWarning_.isEmpty() ? QString(messages::kPreparing) : startWarning_);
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
    // One cancel button serves three kinds of work: an import asks before stopping, a check stops
    // at once, and a run asks only while it is Running.
    if (source_->Importing()) {
        if (environment_.dialogs->AskYesNo(this, messages::kImportCancelQuestion,
                                           messages::kCancelCaption, true)) {
            source_->StopImport(false);
        }
        return;
    }
    if (source_->Checking()) {
        source_->StopCheck(false);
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
    // A run stopped for closing reports nothing; the window closes and saves its settings.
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
    // SetControlState clears the status line, so the summary below must be written after it.
    SetControlState(ControlState::Ready);
    // The whole count stays at hand in the tip; the line shows what occurred.
    const bool counted = outcome.counts.Total() > 0;
    statusLabel->setToolTip(
        counted ? QString::fromStdString(messages::MatchSummaryText(outcome.counts)) : QString());
    // A stop with a resume row shows the stopped text and that row. Otherwise any counts show as a
    // short summary, followed by the start warning after two spaces. With neither, the line stays
    // empty.
    if (outcome.end == RunEnd::Stopped && !resume.empty()) {
        statusLabel->setText(QString::fromStdString(std::string(messages::kStopped) + resume));
    } else if (counted) {
        const QString summary =
            QString::fromStdString(messages::MatchSummaryText(outcome.counts, true));
        statusLabel->setText(startWarning_.isEmpty() ? summary : summary + "  " + startWarning_);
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
    // The state before the strip work is kept so that OnStripWorkEnded can return to NoList or
    // Ready.
    stateBeforeStripWork_ = state_;
    SetControlState(ControlState::Running);
    setAcceptDrops(false);
    source_->StartImport(chosen);
}

void MainWindow::CheckRegister() {
    stateBeforeStripWork_ = state_;
    SetControlState(ControlState::Running);
    setAcceptDrops(false);
    source_->StartCheck();
}

void MainWindow::OnStripWorkEnded() {
    setAcceptDrops(true);
    SetControlState(stateBeforeStripWork_);
    // A close asked for during the strip work goes ahead now, with settings saved.
    if (closeAfterStripWork_) return CloseForGood(true);
    // SetControlState(Ready) turns start on regardless of the header box, so the header rule is
    // applied again, as after a list load.
    if (state_ == ControlState::Ready) OnHeaderOptionClicked();
}

}  // namespace velmora::gui
