#include "gui/run_option_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <algorithm>

#include "gui/digits_edit.h"
#include "gui/up_down_buttons.h"
#include "gui/window_widgets.h"

namespace velmora::gui {

RunOptionControls::RunOptionControls(QWidget* window) : QObject(window), window_(window) {
    // Encodings sit in the free space above the path box.
    listEncodingLabel = MakeLabel(window, "listEncodingLabel", "文字コード :", 186, 8);
    listEncodingBox = new QComboBox(window);
    listEncodingBox->setObjectName("listEncodingBox");
    listEncodingBox->setGeometry(252, 4, 100, 20);
    for (const auto& [text, encoding] :
         {std::pair{"自動判別", ListEncoding::Auto}, std::pair{"Shift-JIS", ListEncoding::Cp932},
          std::pair{"UTF-8", ListEncoding::Utf8}}) {
        listEncodingBox->addItem(text, static_cast<int>(encoding));
    }
    connect(listEncodingBox, &QComboBox::activated, this, &RunOptionControls::listEncodingChosen);
    outputEncodingLabel = MakeLabel(window, "outputEncodingLabel", "出力 :", 362, 8);
    outputEncodingBox = new QComboBox(window);
    outputEncodingBox->setObjectName("outputEncodingBox");
    outputEncodingBox->setGeometry(396, 4, 104, 20);
    outputEncodingBox->addItem("Shift-JIS", static_cast<int>(OutputEncoding::Cp932));
    outputEncodingBox->addItem("UTF-8 (BOM)", static_cast<int>(OutputEncoding::Utf8));

    waitLabel = MakeLabel(window, "waitLabel", "待機 :", 10, 338);
    waitEdit = new DigitsEdit(window);
    waitEdit->setObjectName("waitEdit");
    waitEdit->setText("1");
    waitEdit->setGeometry(44, 334, 25, 20);
    waitEdit->setMaxLength(1);
    connect(waitEdit, &DigitsEdit::exited, this, &RunOptionControls::OnWaitEditLeft);
    waitUpDown = new UpDownButtons(window);
    waitUpDown->setObjectName("waitUpDown");
    waitUpDown->setGeometry(69, 334, 16, 20);
    connect(waitUpDown, &UpDownButtons::changing, this, &RunOptionControls::OnWaitStep);
    waitUnitLabel = MakeLabel(window, "waitUnitLabel", "秒", 89, 337);

    startRowCheck = new QCheckBox(window);
    startRowCheck->setObjectName("startRowCheck");
    startRowCheck->setGeometry(119, 336, 18, 17);
    connect(startRowCheck, &QCheckBox::clicked, this, &RunOptionControls::OnStartRowOptionClicked);
    startRowEdit = new DigitsEdit(window);
    startRowEdit->setObjectName("startRowEdit");
    startRowEdit->setText("0");
    startRowEdit->setGeometry(137, 334, 55, 20);
    startRowEdit->setMaxLength(6);
    startRowEdit->setEnabled(false);
    connect(startRowEdit, &DigitsEdit::exited, this, &RunOptionControls::OnStartRowEditLeft);
    startRowLabel = MakeLabel(window, "startRowLabel", "行目から開始", 196, 338);
    startRowLabel->setEnabled(false);
}

void RunOptionControls::Load(const ProgramSettings& settings) {
    waitSetting_ = settings.wait;
    waitEdit->setText(QString::number(waitSetting_));
    // The start row the user left is what they expect to find again.
    startRowCheck->setChecked(settings.startRowOn);
    startRowEdit->setText(QString::fromStdString(settings.startRow));
    OnStartRowOptionClicked();
    listEncodingBox->setCurrentIndex(
        listEncodingBox->findData(static_cast<int>(settings.listEncoding)));
    outputEncodingBox->setCurrentIndex(
        outputEncodingBox->findData(static_cast<int>(settings.outputEncoding)));
}

void RunOptionControls::Store(ProgramSettings& settings) const {
    settings.wait = waitSetting_;
    settings.startRowOn = startRowCheck->isChecked();
    settings.startRow = startRowEdit->text().trimmed().toStdString();
    settings.listEncoding = SelectedListEncoding();
    settings.outputEncoding = static_cast<OutputEncoding>(outputEncodingBox->currentData().toInt());
}

void RunOptionControls::Fill(RunRequest& request) const {
    request.listEncoding = SelectedListEncoding();
    request.outputEncoding = static_cast<OutputEncoding>(outputEncodingBox->currentData().toInt());
    if (startRowCheck->isChecked()) request.startRowText = startRowEdit->text().toStdString();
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
    startRowEdit->setEnabled(ready && startRowCheck->isChecked());
    startRowLabel->setEnabled(ready && startRowCheck->isChecked());
}

std::vector<QWidget*> RunOptionControls::TopTabOrder() const {
    return {listEncodingBox, outputEncodingBox};
}

std::vector<QWidget*> RunOptionControls::BottomTabOrder() const {
    return {waitEdit, waitUpDown, startRowCheck, startRowEdit};
}

void RunOptionControls::OnWaitEditLeft() {
    waitSetting_ = std::max(1, BoxNumber(waitEdit->text(), 1));
    waitEdit->setText(QString::number(waitSetting_));
}

void RunOptionControls::OnWaitStep(bool up) {
    if (waitEdit->hasFocus()) OnWaitEditLeft();
    waitUpDown->setFocus();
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
    startRowEdit->setText(QString::number(BoxNumber(startRowEdit->text(), 0)));
}

}  // namespace velmora::gui
