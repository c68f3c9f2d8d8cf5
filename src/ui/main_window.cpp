#include "ui/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <QToolTip>
#include <algorithm>

#include "engine/program_settings.h"
#include "text/encoding.h"
#include "text/list_file.h"
#include "ui/extras/my_edit.h"
#include "ui/extras/vista_alt_fix.h"
#include "ui/extras/w7_taskbar.h"
#include "ui/list_grid.h"
#include "ui/up_down_buttons.h"
#include "ui/user_dialogs.h"
#include "worker/extraction_run.h"
#include "worker/run_messages.h"
#include "worker/start_checks.h"

namespace velmora::ui {
namespace {

using messages::kErrorCaption;
constexpr int kHintMilliseconds = 60000;

const QColor kRoleColours[4] = {QColor(), QColor(0, 128, 128), QColor(128, 0, 128),
                                QColor(128, 128, 0)};

QString FromCp932(const std::string& text) { return QString::fromStdString(Cp932ToUtf8(text)); }

std::filesystem::path ToPath(const QString& text) {
    return std::filesystem::path(QFile::encodeName(text).toStdString());
}

QString FromPath(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

// The designed Japanese fonts where installed, else the installed gothic ones in their place.
QFont Gothic(int pixelSize, bool proportional) {
    QFont font;
    font.setFamilies(proportional ? QStringList{"ＭＳ Ｐゴシック", "MS PGothic", "IPAPGothic",
                                                "Noto Sans CJK JP", "IPAGothic"}
                                  : QStringList{"ＭＳ ゴシック", "MS Gothic", "IPAGothic",
                                                "Noto Sans Mono CJK JP", "IPAPGothic"});
    font.setPixelSize(pixelSize);
    return font;
}

// The box's text as a number, `fallback` when it is none.
int BoxNumber(const QString& text, int fallback) {
    bool isNumber = false;
    const int value = text.trimmed().toInt(&isNumber);
    return isNumber ? value : fallback;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int x, int y) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->adjustSize();
    label->move(x, y);
    return label;
}

}  // namespace

TFrmMain::TFrmMain(WindowEnvironment environment)
    : environment_(std::move(environment)),
      session_(DataFolder(environment_.dataDir), environment_.siteBase, environment_.http) {
    run_ = new RunController(session_, this);
    connect(run_, &RunController::preparing, this, &TFrmMain::ShowPreparing);
    connect(run_, &RunController::progress, this, &TFrmMain::ShowProgress);
    connect(run_, &RunController::finished, this, &TFrmMain::OnRunFinished);
    BuildComponents();
    setAcceptDrops(true);

    // Creation proper: the repaint fix, the taskbar and the database check.
    altFix_ = new TVistaAltFix(this);
    taskbarAvailable_ = environment_.taskbar->InitializeTaskbarAPI();
    databasePresent_ = session_.HasReferenceDatabase();
    img01->installEventFilter(this);
}

// The run controller, a child, stops and waits for a run still going before the session goes.
TFrmMain::~TFrmMain() { delete run_; }

void TFrmMain::BuildComponents() {
    setObjectName("TFrmMain");
    setWindowTitle("Velmoraソフト");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(507, 394);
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
    QPalette boxPalette = txtFileName->palette();
    boxPalette.setColor(QPalette::Base, palette().color(QPalette::Button));
    txtFileName->setPalette(boxPalette);

    btnSelFile = new QPushButton("...", this);
    btnSelFile->setObjectName("btnSelFile");
    btnSelFile->setGeometry(292, 25, 26, 22);
    connect(btnSelFile, &QPushButton::clicked, this, &TFrmMain::btnSelFileClick);

    // Encodings sit in the free space above the path box.
    lblListEncoding = MakeLabel(this, "lblListEncoding", "文字コード :", 186, 8);
    cmbListEncoding = new QComboBox(this);
    cmbListEncoding->setObjectName("cmbListEncoding");
    cmbListEncoding->setGeometry(252, 4, 100, 20);
    for (const auto& [text, encoding] :
         {std::pair{"自動判別", ListEncoding::Auto}, std::pair{"Shift-JIS", ListEncoding::Cp932},
          std::pair{"UTF-8", ListEncoding::Utf8}}) {
        cmbListEncoding->addItem(text, static_cast<int>(encoding));
    }
    connect(cmbListEncoding, &QComboBox::activated, this, &TFrmMain::cmbListEncodingChange);
    lblOutputEncoding = MakeLabel(this, "lblOutputEncoding", "出力 :", 362, 8);
    cmbOutputEncoding = new QComboBox(this);
    cmbOutputEncoding->setObjectName("cmbOutputEncoding");
    cmbOutputEncoding->setGeometry(396, 4, 104, 20);
    cmbOutputEncoding->addItem("Shift-JIS", static_cast<int>(OutputEncoding::Cp932));
    cmbOutputEncoding->addItem("UTF-8 (BOM)", static_cast<int>(OutputEncoding::Utf8));

    chkRowHeader = new QCheckBox("1行目をヘッダーとする", this);
    chkRowHeader->setObjectName("chkRowHeader");
    chkRowHeader->setGeometry(351, 28, 145, 17);
    chkRowHeader->setChecked(true);
    connect(chkRowHeader, &QCheckBox::clicked, this, &TFrmMain::chkRowHeaderClick);

    sGrid = new ListGrid(this);
    sGrid->setObjectName("sGrid");
    sGrid->setGeometry(8, 56, 492, 210);
    sGrid->setFont(Gothic(13, true));
    sGrid->setEnabled(false);
    sGrid->SetCellColours([this](int column, int row) {
        if (chkRowHeader->isChecked() && row == 1) {
            return CellColours{palette().color(QPalette::Midlight),
                               palette().color(QPalette::Text)};
        }
        for (const auto& [role, held] :
             {std::pair{1, association_.nameColumn}, std::pair{2, association_.addressColumn},
              std::pair{3, association_.numberColumn}}) {
            if (held == column) return CellColours{kRoleColours[role], Qt::white};
        }
        return CellColours{palette().color(QPalette::Base), palette().color(QPalette::Text)};
    });
    connect(sGrid, &ListGrid::cellReleased, this, &TFrmMain::sGridMouseUp);

    grpCell = new QGroupBox(this);
    grpCell->setObjectName("grpCell");
    grpCell->setGeometry(8, 278, 492, 42);
    grpCell->setEnabled(false);
    lblConfCell = MakeLabel(grpCell, "lblConfCell", "関連付け設定", 16, 16);
    img01 = new QLabel(grpCell);
    img01->setObjectName("img01");
    img01->setGeometry(90, 15, 17, 17);
    img01->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
    const int radioX[4] = {125, 205, 303, 390};
    const int swatchX[4] = {0, 222, 320, 407};
    const int textX[4] = {147, 238, 336, 423};
    const char* const roleTexts[4] = {"関連なし", " 企業名", " 住所", " 法人番号"};
    for (int role = 0; role < 4; ++role) {
        rdoCell[role] = new QRadioButton(grpCell);
        rdoCell[role]->setObjectName(QString("rdoCell%1").arg(role));
        rdoCell[role]->setGeometry(radioX[role], 12, 16, 22);
        if (role > 0) {
            lblCell[role] = new QLabel("　　", grpCell);
            lblCell[role]->setObjectName(QString("lblCell%1").arg(role));
            lblCell[role]->setGeometry(swatchX[role], 16, 16, 12);
            lblCell[role]->setStyleSheet(
                QString("background-color: %1; color: white;").arg(kRoleColours[role].name()));
            lblCell[role]->setProperty("role", role);
            lblCell[role]->installEventFilter(this);
        }
        lblCellText[role] = MakeLabel(grpCell, "", roleTexts[role], textX[role], 16);
        lblCellText[role]->setObjectName(QString("lblCellText%1").arg(role));
        lblCellText[role]->setProperty("role", role);
        lblCellText[role]->installEventFilter(this);
    }
    rdoCell[0]->setChecked(true);

    lblWait = MakeLabel(this, "lblWait", "待機 :", 10, 338);
    editWait = new TMyEdit(this);
    editWait->setObjectName("editWait");
    editWait->setText("1");
    editWait->setGeometry(44, 334, 25, 20);
    editWait->setMaxLength(1);
    connect(editWait, &TMyEdit::exited, this, &TFrmMain::editWaitExit);
    Updown = new UpDownButtons(this);
    Updown->setObjectName("Updown");
    Updown->setGeometry(69, 334, 16, 20);
    connect(Updown, &UpDownButtons::changing, this, &TFrmMain::UpdownChangingEx);
    lblSec = MakeLabel(this, "lblSec", "秒", 89, 337);

    chkCount = new QCheckBox(this);
    chkCount->setObjectName("chkCount");
    chkCount->setGeometry(119, 336, 18, 17);
    connect(chkCount, &QCheckBox::clicked, this, &TFrmMain::chkCountClick);
    editCount = new TMyEdit(this);
    editCount->setObjectName("editCount");
    editCount->setText("0");
    editCount->setGeometry(137, 334, 55, 20);
    editCount->setMaxLength(6);
    editCount->setEnabled(false);
    connect(editCount, &TMyEdit::exited, this, &TFrmMain::editCountExit);
    lblCount = MakeLabel(this, "lblCount", "行目から開始", 196, 338);
    lblCount->setEnabled(false);

    btnAction = new QPushButton("取得開始 (&R)", this);
    btnAction->setObjectName("btnAction");
    btnAction->setGeometry(280, 328, 110, 32);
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
    prgBar->setGeometry(0, 394 - 16, 507, 16);
    prgBar->setTextVisible(false);
    prgBar->setRange(0, 100);
    prgBar->setValue(0);

    setTabOrder(cmbListEncoding, cmbOutputEncoding);
    setTabOrder(cmbOutputEncoding, txtFileName);
    setTabOrder(txtFileName, btnSelFile);
    setTabOrder(btnSelFile, chkRowHeader);
    setTabOrder(chkRowHeader, sGrid);
    setTabOrder(sGrid, grpCell);
    setTabOrder(grpCell, editWait);
    setTabOrder(editWait, Updown);
    setTabOrder(Updown, chkCount);
    setTabOrder(chkCount, editCount);
    setTabOrder(editCount, btnAction);
    setTabOrder(btnAction, btnCancel);
    setTabOrder(btnCancel, prgBar);
}

void TFrmMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Start-up runs once the window has appeared, as a posted message would.
    if (!startedUp_) {
        startedUp_ = true;
        QTimer::singleShot(0, this, &TFrmMain::StartUp);
    }
}

void TFrmMain::StartUp() {
    if (!databasePresent_) {
        environment_.dialogs->ShowMessage(this, messages::kDatabaseMissing,
                                          messages::kDatabaseMissingCaption);
        CloseForGood(false);
        return;
    }
    association_ = {};
    sGrid->viewport()->update();
    LoadSettings();
}

void TFrmMain::LoadSettings() {
    const ProgramSettings settings =
        ReadProgramSettings(ProfileFile::Load(session_.Folder().SettingsFile()));
    chkRowHeader->setChecked(settings.headerRow);
    waitSetting_ = settings.wait;
    editWait->setText(QString::number(waitSetting_));
    // The start row the user left is what they expect to find again.
    chkCount->setChecked(settings.startRowOn);
    editCount->setText(QString::fromStdString(settings.startRow));
    chkCountClick();
    cmbListEncoding->setCurrentIndex(
        cmbListEncoding->findData(static_cast<int>(settings.listEncoding)));
    cmbOutputEncoding->setCurrentIndex(
        cmbOutputEncoding->findData(static_cast<int>(settings.outputEncoding)));
}

ListEncoding TFrmMain::SelectedListEncoding() const {
    return static_cast<ListEncoding>(cmbListEncoding->currentData().toInt());
}

OutputEncoding TFrmMain::SelectedOutputEncoding() const {
    return static_cast<OutputEncoding>(cmbOutputEncoding->currentData().toInt());
}

void TFrmMain::SaveSettings() {
    if (!session_.Folder().Exists()) return;
    const std::filesystem::path path = session_.Folder().SettingsFile();
    ProfileFile file = ProfileFile::Load(path);
    if (file.ReadFailed()) return;  // never write over a file that could not be read
    ProgramSettings settings;
    settings.wait = waitSetting_;
    settings.headerRow = chkRowHeader->isChecked();
    settings.startRowOn = chkCount->isChecked();
    settings.startRow = editCount->text().trimmed().toStdString();
    settings.listEncoding = SelectedListEncoding();
    settings.outputEncoding = SelectedOutputEncoding();
    WriteProgramSettings(settings, file);
    file.Save(path);  // a file that cannot be written is let go: the window still closes
}

void TFrmMain::CloseForGood(bool saveSettings) {
    closingForGood_ = true;
    saveOnClose_ = saveSettings;
    QTimer::singleShot(0, this, &QWidget::close);
}

void TFrmMain::closeEvent(QCloseEvent* event) {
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

void TFrmMain::editWaitExit() {
    waitSetting_ = std::max(1, BoxNumber(editWait->text(), 1));
    editWait->setText(QString::number(waitSetting_));
}

void TFrmMain::UpdownChangingEx(bool up) {
    if (editWait->hasFocus()) editWaitExit();
    Updown->setFocus();
    waitSetting_ = up ? std::min(9, waitSetting_ + 1) : std::max(1, waitSetting_ - 1);
    editWait->setText(QString::number(waitSetting_));
}

void TFrmMain::chkCountClick() {
    const bool on = chkCount->isChecked();
    editCount->setEnabled(on);
    lblCount->setEnabled(on);
    QPalette boxPalette = editCount->palette();
    boxPalette.setColor(QPalette::Base, palette().color(on ? QPalette::Base : QPalette::Button));
    editCount->setPalette(boxPalette);
}

void TFrmMain::editCountExit() {
    editCount->setText(QString::number(BoxNumber(editCount->text(), 0)));
}

void TFrmMain::btnSelFileClick() {
    const QString chosen =
        environment_.dialogs->OpenFileName(this, messages::kPickList, messages::kListFilter);
    if (!chosen.isEmpty()) LoadListFile(ToPath(chosen));
}

void TFrmMain::LoadListFile(const std::filesystem::path& path) {
    txtFileName->setText(FromPath(path));
    ShowListPreview(path);
}

void TFrmMain::ShowListPreview(const std::filesystem::path& path) {
    // Only the head is read, within a byte budget: a list of any size previews at once.
    ListPreviewLines preview = LoadListPreview(path, SelectedListEncoding());
    if (!preview.opened) {
        environment_.dialogs->ShowMessage(
            this, QString::fromStdString(messages::FailureText(*preview.refusal)), kErrorCaption);
        txtFileName->setText(FromPath(listPath_));  // the path box names what the preview shows
        return;
    }
    association_ = {};
    listPath_ = path;
    if (preview.refusal) {
        preview_ = {};
        environment_.dialogs->ShowMessage(
            this, QString::fromStdString(messages::FailureText(*preview.refusal)), kErrorCaption);
        SetControlState(ControlState::NoList);
        return;
    }
    preview_ = std::move(preview);
    std::vector<std::vector<QString>> shown;
    for (std::size_t i = 0; i < std::min(preview_.lines.size(), kPreviewLines); ++i) {
        shown.emplace_back();
        for (const auto& field : preview_.lines[i]) shown.back().push_back(FromCp932(field));
    }
    sGrid->ShowLines(shown, static_cast<int>(preview_.columnCount));
    SetControlState(ControlState::Ready);
    if (chkRowHeader->isChecked() && sGrid->rowCount() == 2) btnAction->setEnabled(false);
}

void TFrmMain::cmbListEncodingChange() {
    if (state_ == ControlState::Ready && !listPath_.empty()) ShowListPreview(listPath_);
}

void TFrmMain::chkRowHeaderClick() {
    sGrid->viewport()->update();
    if (sGrid->rowCount() > 2) return;
    btnAction->setEnabled(!chkRowHeader->isChecked() && sGrid->isEnabled());
}

void TFrmMain::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TFrmMain::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty()) return;
    event->acceptProposedAction();
    DropFile(urls.constFirst().toLocalFile());
}

void TFrmMain::DropFile(const QString& path) {
    activateWindow();
    raise();
    if (!path.isEmpty() && path.endsWith(".csv", Qt::CaseInsensitive)) {
        LoadListFile(ToPath(path));
    } else {
        txtFileName->setText(FromPath(listPath_));
    }
}

void TFrmMain::lblCellTextClick(int role) {
    if (role >= 0 && role < 4) rdoCell[role]->setChecked(true);
}

void TFrmMain::sGridMouseUp(int column, int row) {
    if (row != 0 || column < 0) return;
    int* roles[3] = {&association_.nameColumn, &association_.addressColumn,
                     &association_.numberColumn};
    if (rdoCell[0]->isChecked()) {
        for (int* held : roles) {
            if (*held == column) {
                *held = -1;
                sGrid->viewport()->update();
                return;
            }
        }
        return;
    }
    for (int role = 1; role <= 3; ++role) {
        if (!rdoCell[role]->isChecked()) continue;
        *roles[role - 1] = column;
        for (int other = 1; other <= 3; ++other) {
            if (other != role && *roles[other - 1] == column) *roles[other - 1] = -1;
        }
        sGrid->viewport()->update();
        return;
    }
}

bool TFrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == img01 && event->type() == QEvent::Enter && hintShown_) {
        QToolTip::showText(img01->mapToGlobal(QPoint(8, 16)), messages::kAssociationHint, img01,
                           QRect(), kHintMilliseconds);
    }
    if (event->type() == QEvent::MouseButtonRelease && watched->property("role").isValid()) {
        lblCellTextClick(watched->property("role").toInt());
    }
    return QWidget::eventFilter(watched, event);
}

void TFrmMain::SetControlState(ControlState state) {
    state_ = state;
    const bool ready = state == ControlState::Ready;
    if (state == ControlState::NoList) {
        sGrid->Reset();
        rdoCell[0]->setChecked(true);
    } else {
        for (QWidget* widget : std::initializer_list<QWidget*>{
                 chkRowHeader, btnSelFile, lblWait, lblSec, editWait, Updown, chkCount,
                 lblListEncoding, cmbListEncoding, lblOutputEncoding, cmbOutputEncoding}) {
            widget->setEnabled(ready);
        }
        editCount->setEnabled(ready && chkCount->isChecked());
        lblCount->setEnabled(ready && chkCount->isChecked());
        hintShown_ = ready;
        btnCancel->setEnabled(!ready);
    }
    sGrid->setEnabled(ready);
    btnAction->setEnabled(ready);
    grpCell->setEnabled(ready);
    lblStatus->setText(state == ControlState::Running ? messages::kFetchingPage : "");
    prgBar->setValue(0);
}

RunRequest TFrmMain::CurrentRequest() const {
    RunRequest request;
    request.listPath = listPath_;
    request.listEncoding = SelectedListEncoding();
    request.outputEncoding = SelectedOutputEncoding();
    request.headerRow = chkRowHeader->isChecked();
    request.columns = association_;
    if (chkCount->isChecked()) request.startRowText = editCount->text().toStdString();
    request.waitSetting = editWait->text().toStdString();
    return request;
}

void TFrmMain::btnActionClick() {
    const auto refuse = [this](const Failure& failure) {
        environment_.dialogs->ShowMessage(
            this, QString::fromStdString(messages::FailureText(failure)), kErrorCaption);
    };
    const RunRequest request = CurrentRequest();
    const StartVerdict verdict = CheckBeforeOutput(request, preview_, [this] {
        return environment_.dialogs->AskYesNo(this, messages::kNumberColumnConfirm,
                                              messages::kConfirmCaption, false);
    });
    if (verdict.kind == StartVerdict::Kind::Refused) return refuse(*verdict.failure);
    if (verdict.kind == StartVerdict::Kind::Declined) return;

    QString chosen = environment_.dialogs->SaveFileName(
        this, messages::kPickOutput, messages::kListFilter, messages::kOutputDefaultName);
    if (chosen.isEmpty()) return;
    const QString name = QFileInfo(chosen).fileName();
    const qsizetype dot = name.lastIndexOf('.');
    if (dot < 0 || name.mid(dot).compare(".csv", Qt::CaseInsensitive) != 0) chosen += ".csv";
    const std::filesystem::path output = ToPath(chosen);
    if (auto refusal = CheckOutput(output, request, session_.Folder())) return refuse(*refusal);
    outputPath_ = output;

    QApplication::setOverrideCursor(Qt::BusyCursor);
    SetControlState(ControlState::Running);
    setAcceptDrops(false);
    lblStatus->setText(messages::kPreparing);
    repaint();
    run_->Start(BuildRunSettings(request, output, session_.Folder()));
}

void TFrmMain::ShowPreparing(std::size_t totalRows) {
    prgBar->setRange(0, static_cast<int>(std::clamp<std::size_t>(totalRows, 1, INT32_MAX)));
    prgBar->setValue(0);
    lblStatus->setText(messages::kPreparing);
}

void TFrmMain::ShowProgress(std::size_t handledRows, std::size_t totalRows) {
    prgBar->setValue(static_cast<int>(std::min<std::size_t>(handledRows, INT32_MAX)));
    if (taskbarAvailable_) {
        environment_.taskbar->SetTaskbarProgressValue(static_cast<qint64>(handledRows),
                                                      static_cast<qint64>(totalRows));
    }
    lblStatus->setText(
        QString::fromStdString(messages::ProgressStatusText(handledRows, totalRows)));
}

void TFrmMain::btnCancelClick() {
    if (run_->State() != RunState::Running) return;  // a stop is on its way already
    if (environment_.dialogs->AskYesNo(this, messages::kCancelQuestion, messages::kCancelCaption,
                                       true)) {
        run_->Stop();
    }
}

void TFrmMain::OnRunFinished(const RunOutcome& outcome, RunState endedIn) {
    QApplication::restoreOverrideCursor();
    if (endedIn == RunState::Closing) {
        btnCancel->setEnabled(false);
        CloseForGood(true);
        return;
    }
    // A run that ended early names the start row that continues it.
    const std::string resume =
        outcome.resumeLine > 0 ? messages::ResumeText(outcome.resumeLine) : "";
    if (outcome.failure) {
        const std::string message = messages::FailureText(*outcome.failure);
        environment_.dialogs->ShowMessage(
            this, QString::fromStdString(resume.empty() ? message : message + "\n" + resume),
            kErrorCaption);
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
    SetControlState(ControlState::Ready);
    if (outcome.end == RunEnd::Stopped && !resume.empty()) {
        lblStatus->setText(QString::fromStdString(std::string(messages::kStopped) + resume));
    }
}

}  // namespace velmora::ui
