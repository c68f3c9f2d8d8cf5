/*
 * Builds the options for the columns a run adds onto the window's grid, and carries their state
 * between the saved settings, the run request and the window's ready state. The constructor lays
 * out two rows, measures their height and connects the invoice check to FollowInvoiceOption. Load
 * and Store move only the three checks, so the reference date is never saved. Fill copies the
 * checks into the request, and adds the date only when the invoice check is on. SetReady and every
 * toggle of the invoice check go through FollowInvoiceOption, so the date is usable only when the
 * controls are ready and the invoice check is on.
 */
#include "gui/master_check_controls.h"

#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

#include "gui/window_widgets.h"
#include "texts/window_texts.h"

namespace velmora::gui {

// The window is the QObject parent, so this object is deleted with the window.
MasterCheckControls::MasterCheckControls(QWidget* window, QGridLayout* grid, int row)
    : QObject(window) {
    addedColumnsLabel = MakeLabel(window, "addedColumnsLabel", messages::kAddedColumnsLabel);
    detailsCheck = new QCheckBox(messages::kDetailsOption, window);
    detailsCheck->setObjectName("detailsCheck");
    invoiceCheck = new QCheckBox(messages::kInvoiceOption, window);
    invoiceCheck->setObjectName("invoiceCheck");
    asOfLabel = MakeLabel(window, "asOfLabel", messages::kAsOfLabel);
    // The date starts at today on every start, because Load never sets it.
    asOfEdit = new QDateEdit(QDate::currentDate(), window);
    asOfEdit->setObjectName("asOfEdit");
    asOfEdit->setDisplayFormat("yyyy-MM-dd");
    asOfEdit->setCalendarPopup(true);
    keepColumnsCheck = new QCheckBox(messages::kKeepColumnsOption, window);
    keepColumnsCheck->setObjectName("keepColumnsCheck");

    // Two short lines: the window keeps its width.
    auto* first = new QHBoxLayout;
    first->setSpacing(0);
    first->addWidget(detailsCheck);
    first->addSpacing(20);
    first->addWidget(keepColumnsCheck);
    first->addStretch(1);
    auto* second = new QHBoxLayout;
    second->setSpacing(0);
    second->addWidget(invoiceCheck);
    second->addSpacing(12);
    second->addWidget(asOfLabel);
    second->addSpacing(4);
    second->addWidget(asOfEdit);
    second->addStretch(1);
    grid->addWidget(addedColumnsLabel, row, 0);
    grid->addLayout(first, row, 1);
    grid->addLayout(second, row + 1, 1);
    // Each row counts as its tallest widget, plus two grid spacings. For example, rows of 20 and
    // 24 with a spacing of 6 give 20 + 24 + 12 = 56.
    height_ = std::max(detailsCheck->sizeHint().height(), keepColumnsCheck->sizeHint().height()) +
              std::max({invoiceCheck->sizeHint().height(), asOfEdit->sizeHint().height(),
                        asOfLabel->sizeHint().height()}) +
              2 * grid->verticalSpacing();
    connect(invoiceCheck, &QCheckBox::toggled, this, &MasterCheckControls::FollowInvoiceOption);
    // Called once so the date's enabled state matches the check before any toggle; ready_ starts
    // true.
    FollowInvoiceOption();
}

void MasterCheckControls::Load(const ProgramSettings& settings) {
    detailsCheck->setChecked(settings.details);
    // setChecked emits toggled when the state changes, so the date follows the loaded value
    // through the connection.
    invoiceCheck->setChecked(settings.invoice);
    keepColumnsCheck->setChecked(settings.keepColumns);
}

void MasterCheckControls::Store(ProgramSettings& settings) const {
    settings.details = detailsCheck->isChecked();
    settings.invoice = invoiceCheck->isChecked();
    settings.keepColumns = keepColumnsCheck->isChecked();
}

void MasterCheckControls::Fill(RunRequest& request) const {
    request.details = detailsCheck->isChecked();
    request.invoice = invoiceCheck->isChecked();
    // When the invoice check is off, asOf keeps whatever the request already held. The text uses
    // the same yyyy-MM-dd form the box shows.
    if (request.invoice) request.asOf = asOfEdit->date().toString("yyyy-MM-dd").toStdString();
    request.keepColumns = keepColumnsCheck->isChecked();
}

void MasterCheckControls::SetReady(bool ready) {
    ready_ = ready;
    for (QCheckBox* check : {detailsCheck, invoiceCheck, keepColumnsCheck}) {
        check->setEnabled(ready);
    }
    // The date controls are left out of the loop above; they need both ready and the invoice
    // check, and this call sets them.
    FollowInvoiceOption();
}

// The date means something only when the registration is asked for.
void MasterCheckControls::FollowInvoiceOption() {
    const bool dated = ready_ && invoiceCheck->isChecked();
    asOfLabel->setEnabled(dated);
    asOfEdit->setEnabled(dated);
}

std::vector<QWidget*> MasterCheckControls::TabOrder() const {
    // The date box follows the invoice check it belongs to, ahead of keepColumnsCheck, although
    // keepColumnsCheck sits on the first line.
    return {detailsCheck, invoiceCheck, asOfEdit, keepColumnsCheck};
}

}  // namespace velmora::gui
