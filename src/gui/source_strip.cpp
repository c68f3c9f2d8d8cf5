/*
 * Builds the source and match controls in a two-column grid and drives two background jobs: the
 * import through ImportController, whose progress and end arrive as signals, and the register
 * check on a BackgroundTask. Both jobs report into the status label, bar and taskbar given by
 * SetProgressView. That call must come before StartImport or StartCheck, since those write to the
 * label and bar directly. The quiet flags let a stop skip the closing message. Refresh re-reads
 * the register's state so that the register entry of sourceBox is enabled only when a register
 * exists.
 */
#include "gui/source_strip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <algorithm>

#include "engine/register_service.h"
#include "gui/background_task.h"
#include "gui/import_controller.h"
#include "gui/taskbar_progress.h"
#include "gui/user_dialogs.h"
#include "gui/window_widgets.h"
#include "texts/run_messages.h"
#include "texts/window_texts.h"

namespace velmora::gui {
namespace {

// The bar's resolution: the import bar runs from 0 to this many steps whatever the file sizes, so
// large byte counts never reach the bar's int range.
constexpr int kImportSteps = 1000;

}  // namespace

SourceStrip::SourceStrip(QWidget* window, QBoxLayout* place, DataFolder folder,
                         UserDialogs* dialogs)
    : QObject(window), folder_(std::move(folder)), dialogs_(dialogs) {
    import_ = new ImportController(this);
    // Receives the register's and the new data's row counts. No is the default button, so pressing
    // Enter declines.
    import_->SetShrinkQuestion([this, window](std::uint64_t registerRows, std::uint64_t newRows) {
        return dialogs_->AskYesNo(
            window,
            QString::fromStdString(messages::ShrinkText(registerRows, newRows)) +
                messages::kShrinkQuestion,
            messages::kImportCaption, false);
    });
    // The same question for invoice data, naming the person kind; the kind is passed to the text
    // helper as an int.
    import_->SetInvoiceShrinkQuestion(
        [this, window](reg::InvoicePersonKind kind, std::uint64_t dataRows, std::uint64_t newRows) {
            return dialogs_->AskYesNo(
                window,
                QString::fromStdString(messages::InvoiceShrinkText(
                    messages::InvoiceKindName(static_cast<int>(kind)), dataRows, newRows)) +
                    messages::kShrinkQuestion,
                messages::kImportCaption, false);
        });
    connect(import_, &ImportController::progress, this, &SourceStrip::ShowImportProgress);
    connect(import_, &ImportController::finished, this, &SourceStrip::OnImportFinished);
    // The check's worker hands its result over through Post, so OnCheckFinished reads
    // checkOutcome_ rather than anything from the worker itself.
    check_ = new BackgroundTask(this);
    connect(check_, &BackgroundTask::finished, this, &SourceStrip::OnCheckFinished);
    sourceLabel = MakeLabel(window, "sourceLabel", messages::kSourceLabel);
    sourceBox = new QComboBox(window);
    sourceBox->setObjectName("sourceBox");
    sourceBox->setMinimumWidth(250);
    // Each item's data is the enum value, which Load, Store and Fill map through findData and
    // currentData. The register must stay at index 1, which Refresh and ChooseRegister address
    // directly.
    sourceBox->addItem(messages::kSiteSource, static_cast<int>(DataSource::Site));
    sourceBox->addItem(messages::kRegisterSourceMissing, static_cast<int>(DataSource::Register));
    importButton = new QPushButton(messages::kImportButton, window);
    importButton->setObjectName("importButton");
    importButton->setMinimumSize(110, 24);

    matchLabel = MakeLabel(window, "matchLabel", messages::kMatchLabel);
    matchBox = new QComboBox(window);
    matchBox->setObjectName("matchBox");
    matchBox->setMinimumWidth(170);
    matchBox->addItem(messages::kExactMatch, static_cast<int>(MatchMode::Exact));
    matchBox->addItem(messages::kTolerantMatch, static_cast<int>(MatchMode::Tolerant));
    reportCheck = new QCheckBox(messages::kMatchReportOption, window);
    reportCheck->setObjectName("reportCheck");
    checkButton = new QPushButton(messages::kCheckButton, window);
    checkButton->setObjectName("checkButton");
    checkButton->setMinimumWidth(110);

    // The labels share a column, so that both boxes start at one edge.
    grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    // Column 1 takes all extra width, so both rows stretch and their buttons stay at the right
    // edge.
    grid->setColumnStretch(1, 1);
    auto* sourceRow = new QHBoxLayout;
    sourceRow->setSpacing(0);
    sourceRow->addWidget(sourceBox);
    // The stretch pushes the import button to the far right of its row.
    sourceRow->addStretch(1);
    sourceRow->addWidget(importButton);
    auto* matchRow = new QHBoxLayout;
    matchRow->setSpacing(0);
    matchRow->addWidget(matchBox);
    matchRow->addSpacing(20);
    matchRow->addWidget(reportCheck);
    matchRow->addStretch(1);
    matchRow->addWidget(checkButton);
    grid->addWidget(sourceLabel, 0, 0);
    grid->addLayout(sourceRow, 0, 1);
    grid->addWidget(matchLabel, 1, 0);
    grid->addLayout(matchRow, 1, 1);
    place->addLayout(grid);
}

void SourceStrip::Refresh() {
    const auto status = RegisterStatusOf(folder_);
    // found points into status, so it is valid only while status lives; it is null when there is
    // no register.
    const reg::RegisterStatus* found = status ? &*status : nullptr;
    const auto invoices = InvoiceStatusOf(folder_);
    // The text depends on the case: no register gives the missing text, a register with invoice
    // data names both dates, and otherwise only the register's date is shown.
    sourceBox->setItemText(
        1, found == nullptr ? QString(messages::kRegisterSourceMissing)
           : invoices       ? QString::fromStdString(messages::RegisterAndInvoiceSourceText(
                                  found->dataDate, invoices->dataDate))
                      : QString::fromStdString(messages::RegisterSourceText(found->dataDate)));
    // The cast relies on a QComboBox's default model being a QStandardItemModel. A disabled item
    // cannot be chosen by the user.
    auto* model = static_cast<QStandardItemModel*>(sourceBox->model());
    model->item(1)->setEnabled(found != nullptr);
    // A register that is gone must not stay selected, so the site is chosen instead.
    if (found == nullptr) sourceBox->setCurrentIndex(0);
}

void SourceStrip::ChooseRegister() {
    auto* model = static_cast<QStandardItemModel*>(sourceBox->model());
    // Does nothing while the register item is disabled. This is why OnImportFinished calls Refresh
    // before it calls this.
    if (model->item(1)->isEnabled()) sourceBox->setCurrentIndex(1);
}

void SourceStrip::Load(const ProgramSettings& settings) {
    // findData returns -1 for a value not in the box, and index -1 clears the selection.
    sourceBox->setCurrentIndex(sourceBox->findData(static_cast<int>(settings.source)));
    matchBox->setCurrentIndex(matchBox->findData(static_cast<int>(settings.match)));
    reportCheck->setChecked(settings.matchReport);
    // Refresh comes last so that a saved choice of the register is undone when no register exists
    // now.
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
    // The brace list needs one element type, hence each pointer is cast to QWidget*.
    for (QWidget* widget : {static_cast<QWidget*>(sourceLabel), static_cast<QWidget*>(sourceBox),
                            static_cast<QWidget*>(importButton), static_cast<QWidget*>(matchLabel),
                            static_cast<QWidget*>(matchBox), static_cast<QWidget*>(reportCheck),
                            static_cast<QWidget*>(checkButton)}) {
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
    // A new import starts with messages on; a quiet stop of an earlier import does not carry over.
    quiet_ = false;
    status_->setText("");
    bar_->setRange(0, kImportSteps);
    bar_->setValue(0);
    import_->Start(folder_, std::move(paths));
}

bool SourceStrip::Importing() const { return import_->Running(); }

void SourceStrip::StopImport(bool quietly) {
    // Once set, quiet stays set until the next StartImport, so a later non-quiet stop cannot undo
    // it.
    quiet_ = quiet_ || quietly;
    import_->Stop();
}

void SourceStrip::ShowImportProgress(const reg::ImportProgress& step) {
    // The fraction of bytes read is scaled to kImportSteps, and max clamps reading past the
    // expected total. For example, 250 of 1000 bytes gives 250, while 1200 of 1000 gives
    // 1200*1000/1200 = 1000. A zero total shows 0.
    const int done = step.totalBytes == 0
                         ? 0
                         : static_cast<int>(step.bytesRead * kImportSteps /
                                            std::max(step.totalBytes, step.bytesRead));
    bar_->setValue(done);
    // The taskbar mirror is optional; it is null on desktops without one.
    if (taskbar_ != nullptr) taskbar_->SetValue(done, kImportSteps);
    switch (step.stage) {
        case reg::ImportProgress::Stage::Copying:
            status_->setText(step.invoices ? messages::kInvoiceImportCopying
                                           : messages::kImportCopying);
            break;
        case reg::ImportProgress::Stage::Indexing:
            status_->setText(messages::kImportIndexing);
            break;
        case reg::ImportProgress::Stage::Compacting:
            status_->setText(messages::kImportCompacting);
            break;
        case reg::ImportProgress::Stage::Checking:
            status_->setText(step.invoices ? messages::kInvoiceChecking
                                           : messages::kRegisterChecking);
            break;
        case reg::ImportProgress::Stage::Reading:
            status_->setText(QString::fromStdString(
                messages::ImportProgressText(step.records, step.bytesRead, step.totalBytes)));
            break;
    }
}

void SourceStrip::StartCheck() {
    // A second request while a check runs is ignored.
    if (check_->Running()) return;
    quietCheck_ = false;
    status_->setText(messages::kRegisterChecking);
    bar_->setRange(0, 0);  // busy: SQLite's check tells nothing of how far it has come
    // The lambda captures a copy of folder_, so the worker never reads the member itself. The
    // outcome reaches checkOutcome_ only through Post.
    check_->Start([this, folder = folder_](std::stop_token stop) {
        RegisterCheckOutcome outcome = CheckRegister(folder, std::move(stop));
        check_->Post([this, outcome = std::move(outcome)] { checkOutcome_ = outcome; });
    });
}

bool SourceStrip::Checking() const { return check_->Running(); }

void SourceStrip::StopCheck(bool quietly) {
    // As with the import, a quiet request sticks until the next StartCheck.
    quietCheck_ = quietCheck_ || quietly;
    check_->RequestStop();
}

void SourceStrip::OnCheckFinished() {
    // The bar leaves busy mode and resets before checkEnded is emitted.
    bar_->setRange(0, kImportSteps);
    bar_->setValue(0);
    emit checkEnded();
    // A quiet stop still emits checkEnded; only the message is skipped.
    if (quietCheck_) return;
    auto* window = static_cast<QWidget*>(parent());
    const RegisterCheckOutcome& outcome = checkOutcome_;
    switch (outcome.end) {
        case RegisterCheckOutcome::End::Sound:
            dialogs_->ShowMessage(window,
                                  QString::fromStdString(messages::RegisterSoundText(
                                      outcome.status.dataDate, outcome.status.rows)),
                                  messages::kCheckCaption);
            break;
        case RegisterCheckOutcome::End::Damaged:
        // Both ends dereference outcome.failure, so these ends must carry one.
        case RegisterCheckOutcome::End::Failed:
            dialogs_->ShowMessage(window,
                                  QString::fromStdString(messages::FailureText(*outcome.failure)),
                                  messages::kErrorCaption);
            break;
        case RegisterCheckOutcome::End::Stopped:
            // A stopped check shows only in the status line, with no box.
            status_->setText(messages::kRegisterCheckStopped);
            break;
    }
}

void SourceStrip::OnImportFinished(const DownloadImportOutcome& outcome) {
    // The taskbar is cleared here, while the window's bar keeps its last value.
    if (taskbar_ != nullptr) taskbar_->SetState(kNoProgress);
    // Refresh runs first so that the register item is enabled before ChooseRegister below.
    Refresh();
    emit importEnded();
    if (quiet_) return;
    auto* window = static_cast<QWidget*>(parent());
    // One message for both data sets: what each import did, an error's caption when one did not.
    std::vector<std::string> lines;
    bool failed = false;
    // Any failure line turns the whole message into an error, so the box takes the error caption.
    const auto failure = [&](const Failure& why) {
        lines.push_back(messages::FailureText(why));
        failed = true;
    };
    if (outcome.refused) failure(*outcome.refused);
    if (const auto& done = outcome.register_) {
        if (done->end == reg::ImportOutcome::End::Completed) {
            ChooseRegister();
            lines.push_back(messages::ImportDoneText(done->records, done->registerRows,
                                                     done->dataDate, done->seconds,
                                                     done->badNumbers, done->olderRecords));
        } else if (done->failure) {
            failure(*done->failure);
        }
    }
    if (const auto& done = outcome.invoices) {
        if (done->end == reg::ImportOutcome::End::Completed) {
            lines.push_back(messages::InvoiceImportDoneText(
                {done->records, done->individualRows, done->corporationRows, done->dataDate,
                 done->badNumbers, done->olderRecords, done->historyRecords},
                done->seconds));
        } else if (done->failure) {
            failure(*done->failure);
        }
    }
    // The status names the register's stop when the register import ended stopped, and otherwise
    // the invoices'. If nothing failed, the function returns here, so parts completed before the
    // stop get no box.
    if (outcome.Stopped()) {
        status_->setText(outcome.register_ &&
                                 outcome.register_->end == reg::ImportOutcome::End::Stopped
                             ? messages::kImportStopped
                             : messages::kInvoiceImportStopped);
        if (!failed) return;
    }
    std::string text;
    // Joins the lines with newlines and none before the first. For example, a completed register
    // and a failed invoice import give two lines under the error caption.
    for (const auto& line : lines) text += (text.empty() ? "" : "\n") + line;
    // An outcome with nothing completed and no failure shows no box.
    if (text.empty()) return;
    dialogs_->ShowMessage(window, QString::fromStdString(text),
                          failed ? messages::kErrorCaption : messages::kImportCaption);
}

}  // namespace velmora::gui
