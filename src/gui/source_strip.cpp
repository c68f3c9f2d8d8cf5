#include "gui/source_strip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <algorithm>

#include "gui/import_controller.h"
#include "gui/taskbar_progress.h"
#include "gui/user_dialogs.h"
#include "gui/window_widgets.h"
#include "register/register_store.h"
#include "texts/run_messages.h"

namespace velmora::gui {
namespace {

constexpr int kImportSteps = 1000;

}  // namespace

SourceStrip::SourceStrip(QWidget* window, int top, DataFolder folder, UserDialogs* dialogs)
    : QObject(window), folder_(std::move(folder)), dialogs_(dialogs) {
    import_ = new ImportController(this);
    connect(import_, &ImportController::progress, this, &SourceStrip::ShowImportProgress);
    connect(import_, &ImportController::finished, this, &SourceStrip::OnImportFinished);
    sourceLabel = MakeLabel(window, "sourceLabel", messages::kSourceLabel, 10, top + 8);
    sourceBox = new QComboBox(window);
    sourceBox->setObjectName("sourceBox");
    sourceBox->setGeometry(60, top + 4, 250, 20);
    sourceBox->addItem(messages::kSiteSource, static_cast<int>(DataSource::Site));
    sourceBox->addItem(messages::kRegisterSourceMissing, static_cast<int>(DataSource::Register));
    importButton = new QPushButton(messages::kImportButton, window);
    importButton->setObjectName("importButton");
    importButton->setGeometry(390, top + 2, 110, 24);

    matchLabel = MakeLabel(window, "matchLabel", messages::kMatchLabel, 10, top + 34);
    matchBox = new QComboBox(window);
    matchBox->setObjectName("matchBox");
    matchBox->setGeometry(60, top + 30, 170, 20);
    matchBox->addItem(messages::kExactMatch, static_cast<int>(MatchMode::Exact));
    matchBox->addItem(messages::kTolerantMatch, static_cast<int>(MatchMode::Tolerant));
    reportCheck = new QCheckBox(messages::kMatchReportOption, window);
    reportCheck->setObjectName("reportCheck");
    reportCheck->setGeometry(250, top + 30, 160, 20);
}

void SourceStrip::Refresh() {
    const auto status = reg::ReadRegisterStatus(folder_.RegisterFile());
    const reg::RegisterStatus* found = status ? &*status : nullptr;
    sourceBox->setItemText(
        1, found != nullptr ? QString::fromStdString(messages::RegisterSourceText(found->dataDate))
                            : QString(messages::kRegisterSourceMissing));
    auto* model = static_cast<QStandardItemModel*>(sourceBox->model());
    model->item(1)->setEnabled(found != nullptr);
    if (found == nullptr) sourceBox->setCurrentIndex(0);
}

void SourceStrip::ChooseRegister() {
    auto* model = static_cast<QStandardItemModel*>(sourceBox->model());
    if (model->item(1)->isEnabled()) sourceBox->setCurrentIndex(1);
}

void SourceStrip::Load(const ProgramSettings& settings) {
    sourceBox->setCurrentIndex(sourceBox->findData(static_cast<int>(settings.source)));
    matchBox->setCurrentIndex(matchBox->findData(static_cast<int>(settings.match)));
    reportCheck->setChecked(settings.matchReport);
    Refresh();
}

void SourceStrip::Store(ProgramSettings& settings) const {
    settings.source = static_cast<DataSource>(sourceBox->currentData().toInt());
    settings.match = static_cast<MatchMode>(matchBox->currentData().toInt());
    settings.matchReport = reportCheck->isChecked();
}

void SourceStrip::Fill(RunRequest& request) const {
    request.source = static_cast<DataSource>(sourceBox->currentData().toInt());
    request.match = static_cast<MatchMode>(matchBox->currentData().toInt());
    request.reportBesideOutput = reportCheck->isChecked();
}

void SourceStrip::SetReady(bool ready) {
    for (QWidget* widget : {static_cast<QWidget*>(sourceLabel), static_cast<QWidget*>(sourceBox),
                            static_cast<QWidget*>(importButton), static_cast<QWidget*>(matchLabel),
                            static_cast<QWidget*>(matchBox), static_cast<QWidget*>(reportCheck)}) {
        widget->setEnabled(ready);
    }
}

void SourceStrip::SetProgressView(QLabel* status, QProgressBar* bar, TaskbarProgress* taskbar) {
    status_ = status;
    bar_ = bar;
    taskbar_ = taskbar;
}

void SourceStrip::StartImport(const QStringList& files) {
    std::vector<std::filesystem::path> paths;
    for (const QString& name : files) paths.push_back(ToPath(name));
    quiet_ = false;
    status_->setText("");
    bar_->setRange(0, kImportSteps);
    bar_->setValue(0);
    import_->Start(folder_, std::move(paths));
}

bool SourceStrip::Importing() const { return import_->Running(); }

void SourceStrip::StopImport(bool quietly) {
    quiet_ = quiet_ || quietly;
    import_->Stop();
}

void SourceStrip::ShowImportProgress(const reg::ImportProgress& step) {
    const int done = step.totalBytes == 0
                         ? 0
                         : static_cast<int>(step.bytesRead * kImportSteps /
                                            std::max(step.totalBytes, step.bytesRead));
    bar_->setValue(done);
    if (taskbar_ != nullptr) taskbar_->SetValue(done, kImportSteps);
    switch (step.stage) {
        case reg::ImportProgress::Stage::Copying:
            status_->setText(messages::kImportCopying);
            break;
        case reg::ImportProgress::Stage::Indexing:
            status_->setText(messages::kImportIndexing);
            break;
        case reg::ImportProgress::Stage::Reading:
            status_->setText(QString::fromStdString(
                messages::ImportProgressText(step.records, step.bytesRead, step.totalBytes)));
            break;
    }
}

void SourceStrip::OnImportFinished(const reg::ImportOutcome& outcome, double seconds) {
    if (taskbar_ != nullptr) taskbar_->SetState(kNoProgress);
    Refresh();
    emit importEnded();
    if (quiet_) return;
    auto* window = static_cast<QWidget*>(parent());
    switch (outcome.end) {
        case reg::ImportOutcome::End::Completed:
            ChooseRegister();
            dialogs_->ShowMessage(window,
                                  QString::fromStdString(messages::ImportDoneText(
                                      outcome.records, outcome.registerRows, outcome.dataDate,
                                      seconds, outcome.badNumbers)),
                                  messages::kImportCaption);
            break;
        case reg::ImportOutcome::End::Refused:
        case reg::ImportOutcome::End::Failed:
            dialogs_->ShowMessage(window,
                                  QString::fromStdString(messages::FailureText(*outcome.failure)),
                                  messages::kErrorCaption);
            break;
        case reg::ImportOutcome::End::Stopped:
            status_->setText(messages::kImportStopped);
            break;
    }
}

}  // namespace velmora::gui
