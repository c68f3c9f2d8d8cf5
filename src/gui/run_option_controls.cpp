/*
 * Builds the encoding choices into one row and the pace controls (the wait and the start row) into
 * another, and moves their values to and from the saved settings and the run request. The wait is
 * kept in waitSetting_ between 1 and 9. It is brought back into range when the box is left or an
 * arrow is stepped, and its text is rewritten each time. The start-row box and its label are
 * usable only while their check is on. OnStartRowOptionClicked keeps that rule for clicks and for
 * Load, and SetReady keeps it when runs start and end.
 */
#include "gui/run_option_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>

#include "gui/digits_edit.h"
#include "gui/up_down_buttons.h"
#include "gui/window_widgets.h"
#include "texts/window_texts.h"

namespace velmora::gui {

// The window is the QObject parent, so this object goes with the window; window_ also gives the
// colours for the start-row box.
RunOptionControls::RunOptionControls(QWidget* window, QBoxLayout* encodingRow, QBoxLayout* paceRow)
    : QObject(window), window_(window) {
    // Encodings sit in the free space above the path box.
    listEncodingLabel = MakeLabel(window, "listEncodingLabel", messages::kListEncodingLabel);
    listEncodingBox = new QComboBox(window);
    listEncodingBox->setObjectName("listEncodingBox");
    listEncodingBox->setMinimumWidth(100);
    for (const auto& [text, encoding] :
         {std::pair{messages::kAutoDetect, ListEncoding::Auto},
          std::pair{"Shift-JIS", ListEncoding::Cp932}, std::pair{"UTF-8", ListEncoding::Utf8}}) {
        // Each item holds its enum as int data. Load, Store and Fill go by that data, so the order
        // of the items is never what gets saved.
        listEncodingBox->addItem(text, static_cast<int>(encoding));
    }
    // activated fires only on the user's choice, not on the setCurrentIndex in Load.
    connect(listEncodingBox, &QComboBox::activated, this, &RunOptionControls::listEncodingChosen);
    outputEncodingLabel = MakeLabel(window, "outputEncodingLabel", messages::kOutputEncodingLabel);
    outputEncodingBox = new QComboBox(window);
    outputEncodingBox->setObjectName("outputEncodingBox");
    outputEncodingBox->setMinimumWidth(104);
    outputEncodingBox->addItem("Shift-JIS", static_cast<int>(OutputEncoding::Cp932));
    outputEncodingBox->addItem("UTF-8 (BOM)", static_cast<int>(OutputEncoding::Utf8));
    auto* encodings = new QHBoxLayout;
    encodings->setSpacing(0);
    encodings->addWidget(listEncodingLabel);
    encodings->addSpacing(4);
    encodings->addWidget(listEncodingBox);
    encodings->addSpacing(10);
    encodings->addWidget(outputEncodingLabel);
    encodings->addSpacing(4);
    encodings->addWidget(outputEncodingBox);
    encodingRow->addLayout(encodings);

    waitLabel = MakeLabel(window, "waitLabel", messages::kWaitLabel);
    waitEdit = new DigitsEdit(window);
    waitEdit->setObjectName("waitEdit");
    waitEdit->setText("1");
    // With a maximum length of 1, the box can hold only one digit, which matches the 1 to 9 range
    // the handlers enforce.
    waitEdit->setMaxLength(1);
    waitEdit->SetWidthInDigits(1);
    waitEdit->setMinimumWidth(25);
    waitEdit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(waitEdit, &DigitsEdit::exited, this, &RunOptionControls::OnWaitEditLeft);
    waitUpDown = new UpDownButtons(window);
    waitUpDown->setObjectName("waitUpDown");
    waitUpDown->setFixedWidth(16);
    // The vertical Ignored policy lets the arrows stretch to the height of the wait box beside
    // them, at a fixed width.
    waitUpDown->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    connect(waitUpDown, &UpDownButtons::changing, this, &RunOptionControls::OnWaitStep);
    waitUnitLabel = MakeLabel(window, "waitUnitLabel", messages::kWaitUnit);

    startRowCheck = new QCheckBox(window);
    startRowCheck->setObjectName("startRowCheck");
    connect(startRowCheck, &QCheckBox::clicked, this, &RunOptionControls::OnStartRowOptionClicked);
    startRowEdit = new DigitsEdit(window);
    startRowEdit->setObjectName("startRowEdit");
    startRowEdit->setText("0");
    startRowEdit->setMaxLength(6);
    startRowEdit->SetWidthInDigits(6);
    startRowEdit->setMinimumWidth(55);
    startRowEdit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The box is disabled until its check is on; Load sets the real state.
    startRowEdit->setEnabled(false);
    connect(startRowEdit, &DigitsEdit::exited, this, &RunOptionControls::OnStartRowEditLeft);
    startRowLabel = MakeLabel(window, "startRowLabel", messages::kStartRowLabel);
    startRowLabel->setEnabled(false);

    // The arrows take the height of the wait box they step.
    auto* waitBox = new QHBoxLayout;
    waitBox->setSpacing(0);
    waitBox->addWidget(waitEdit);
    waitBox->addWidget(waitUpDown);
    auto* pace = new QHBoxLayout;
    pace->setSpacing(0);
    pace->addWidget(waitLabel, 0, Qt::AlignVCenter);
    pace->addSpacing(2);
    pace->addLayout(waitBox);
    pace->setAlignment(waitBox, Qt::AlignVCenter);
    pace->addSpacing(4);
    pace->addWidget(waitUnitLabel, 0, Qt::AlignVCenter);
    pace->addSpacing(18);
    pace->addWidget(startRowCheck, 0, Qt::AlignVCenter);
    pace->addSpacing(4);
    pace->addWidget(startRowEdit, 0, Qt::AlignVCenter);
    pace->addSpacing(4);
    pace->addWidget(startRowLabel, 0, Qt::AlignVCenter);
    paceRow->addLayout(pace);
}

void RunOptionControls::Load(const ProgramSettings& settings) {
    // The saved wait is taken as it is; only leaving the box or stepping the arrows brings it into
    // the range 1 to 9.
    waitSetting_ = settings.wait;
    waitEdit->setText(QString::number(waitSetting_));
    // The start row the user left is what they expect to find again.
    startRowCheck->setChecked(settings.startRowOn);
    startRowEdit->setText(QString::fromStdString(settings.startRow));
    // setChecked does not emit clicked, so this call is needed to match the box, the label and the
    // box colour to the loaded check.
    OnStartRowOptionClicked();
    listEncodingBox->setCurrentIndex(
        listEncodingBox->findData(static_cast<int>(settings.listEncoding)));
    outputEncodingBox->setCurrentIndex(
        outputEncodingBox->findData(static_cast<int>(settings.outputEncoding)));
}

void RunOptionControls::Store(ProgramSettings& settings) const {
    settings.wait = waitSetting_;
    settings.startRowOn = startRowCheck->isChecked();
    // The start row is saved trimmed, while Fill passes the box text as it stands.
    settings.startRow = startRowEdit->text().trimmed().toStdString();
    settings.listEncoding = SelectedListEncoding();
    settings.outputEncoding = static_cast<OutputEncoding>(outputEncodingBox->currentData().toInt());
}

void RunOptionControls::Fill(RunRequest& request) const {
    request.listEncoding = SelectedListEncoding();
    request.outputEncoding = static_cast<OutputEncoding>(outputEncodingBox->currentData().toInt());
    // When the check is off, startRowText keeps whatever the request held.
    if (startRowCheck->isChecked()) request.startRowText = startRowEdit->text().toStdString();
    // The wait is sent as the box's text, not waitSetting_. The two agree after the box is left or
    // an arrow is stepped, because both rewrite the text.
    request.waitSetting = waitEdit->text().toStdString();
}

ListEncoding RunOptionControls::SelectedListEncoding() const {
    return static_cast<ListEncoding>(listEncodingBox->currentData().toInt());
}

void RunOptionControls::SetReady(bool ready) {
    for (QWidget* widget :
         {static_cast<QWidget*>(waitLabel), static_cast<QWidget*>(waitUnitLabel),
          static_cast<QWidget*>(waitEdit), static_cast<QWidget*>(waitUpDown),
          static_cast<QWidget*>(startRowCheck), static_cast<QWidget*>(listEncodingLabel),
          static_cast<QWidget*>(listEncodingBox), static_cast<QWidget*>(outputEncodingLabel),
          static_cast<QWidget*>(outputEncodingBox)}) {
        widget->setEnabled(ready);
    }
    // The start-row box and its label need both ready and the check, so they are set outside the
    // loop.
    startRowEdit->setEnabled(ready && startRowCheck->isChecked());
    startRowLabel->setEnabled(ready && startRowCheck->isChecked());
}

// The controls sit in two rows, so there are two tab-order lists: the encoding boxes for the row
// above and the pace controls for the row below.
std::vector<QWidget*> RunOptionControls::TopTabOrder() const {
    return {listEncodingBox, outputEncodingBox};
}

std::vector<QWidget*> RunOptionControls::BottomTabOrder() const {
    return {waitEdit, waitUpDown, startRowCheck, startRowEdit};
}

void RunOptionControls::OnWaitEditLeft() {
    // Whatever BoxNumber gives, the wait is at least 1; a box number of 0 becomes 1.
    waitSetting_ = std::max(1, BoxNumber(waitEdit->text(), 1));
    waitEdit->setText(QString::number(waitSetting_));
}

void RunOptionControls::OnWaitStep(bool up) {
    // A value typed but not yet confirmed is taken first, so the step counts from it. For example,
    // typing 5 and pressing up gives 6.
    if (waitEdit->hasFocus()) OnWaitEditLeft();
    waitUpDown->setFocus();
    // The wait stays within 1 to 9; up at 9 stays 9, and down at 1 stays 1.
    waitSetting_ = up ? std::min(9, waitSetting_ + 1) : std::max(1, waitSetting_ - 1);
    waitEdit->setText(QString::number(waitSetting_));
}

void RunOptionControls::OnStartRowOptionClicked() {
    const bool on = startRowCheck->isChecked();
    startRowEdit->setEnabled(on);
    startRowLabel->setEnabled(on);
    QPalette boxPalette = startRowEdit->palette();
    boxPalette.setColor(QPalette::Base,
                        window_->palette().color(on ? QPalette::Base : QPalette::Button));
    startRowEdit->setPalette(boxPalette);
}

void RunOptionControls::OnStartRowEditLeft() {
    // The text is rewritten in QString::number's form, with no leading zeros; 0 is what BoxNumber
    // is given to fall back on.
    startRowEdit->setText(QString::number(BoxNumber(startRowEdit->text(), 0)));
}

}  // namespace velmora::gui
