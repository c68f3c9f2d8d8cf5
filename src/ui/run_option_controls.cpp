/*
 * Builds the run option controls on the main window: the list and output encodings, the wait
 * seconds with their up/down buttons, and the optional start row. `Load` puts saved settings into
 * the boxes, `Store` reads them back, and `Fill` copies the current choices into a run request.
 * `SetReady` enables or disables the whole group around a run. The start row box and its label
 * follow the checkbox in both `SetReady` and `chkCountClick`.
 */
#include "ui/run_option_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <algorithm>

#include "ui/extras/my_edit.h"
#include "ui/up_down_buttons.h"
#include "ui/window_widgets.h"

namespace velmora::ui {

RunOptionControls::RunOptionControls(QWidget* window) : QObject(window), window_(window) {
    // Encodings sit in the free space above the path box.
    lblListEncoding = MakeLabel(window, "lblListEncoding", "文字コード :", 186, 8);
    cmbListEncoding = new QComboBox(window);
    cmbListEncoding->setObjectName("cmbListEncoding");
    cmbListEncoding->setGeometry(252, 4, 100, 20);
    for (const auto& [text, encoding] :
         {std::pair{"自動判別", ListEncoding::Auto}, std::pair{"Shift-JIS", ListEncoding::Cp932},
          std::pair{"UTF-8", ListEncoding::Utf8}}) {
        // Each item keeps its enum as int data, so `Load` finds an item with `findData` and the
        // readers cast `currentData()` back.
        cmbListEncoding->addItem(text, static_cast<int>(encoding));
    }
    connect(cmbListEncoding, &QComboBox::activated, this, &RunOptionControls::listEncodingChosen);
    lblOutputEncoding = MakeLabel(window, "lblOutputEncoding", "出力 :", 362, 8);
    cmbOutputEncoding = new QComboBox(window);
    cmbOutputEncoding->setObjectName("cmbOutputEncoding");
    cmbOutputEncoding->setGeometry(396, 4, 104, 20);
    cmbOutputEncoding->addItem("Shift-JIS", static_cast<int>(OutputEncoding::Cp932));
    cmbOutputEncoding->addItem("UTF-8 (BOM)", static_cast<int>(OutputEncoding::Utf8));

    lblWait = MakeLabel(window, "lblWait", "待機 :", 10, 338);
    editWait = new TMyEdit(window);
    editWait->setObjectName("editWait");
    editWait->setText("1");
    editWait->setGeometry(44, 334, 25, 20);
    // One character holds a single digit, which matches the 1 to 9 range that the up/down buttons
    // keep.
    editWait->setMaxLength(1);
    connect(editWait, &TMyEdit::exited, this, &RunOptionControls::editWaitExit);
    Updown = new UpDownButtons(window);
    Updown->setObjectName("Updown");
    Updown->setGeometry(69, 334, 16, 20);
    connect(Updown, &UpDownButtons::changing, this, &RunOptionControls::UpdownChangingEx);
    lblSec = MakeLabel(window, "lblSec", "秒", 89, 337);

    chkCount = new QCheckBox(window);
    chkCount->setObjectName("chkCount");
    chkCount->setGeometry(119, 336, 18, 17);
    connect(chkCount, &QCheckBox::clicked, this, &RunOptionControls::chkCountClick);
    editCount = new TMyEdit(window);
    editCount->setObjectName("editCount");
    editCount->setText("0");
    editCount->setGeometry(137, 334, 55, 20);
    editCount->setMaxLength(6);
    editCount->setEnabled(false);
    connect(editCount, &TMyEdit::exited, this, &RunOptionControls::editCountExit);
    lblCount = MakeLabel(window, "lblCount", "行目から開始", 196, 338);
    lblCount->setEnabled(false);
}

void RunOptionControls::Load(const ProgramSettings& settings) {
    waitSetting_ = settings.wait;
    editWait->setText(QString::number(waitSetting_));
    // The start row the user left is what they expect to find again.
    chkCount->setChecked(settings.startRowOn);
    editCount->setText(QString::fromStdString(settings.startRow));
    chkCountClick();
    // A stored value with no matching item gives index -1, which leaves no item selected.
    cmbListEncoding->setCurrentIndex(
        cmbListEncoding->findData(static_cast<int>(settings.listEncoding)));
    cmbOutputEncoding->setCurrentIndex(
        cmbOutputEncoding->findData(static_cast<int>(settings.outputEncoding)));
}

void RunOptionControls::Store(ProgramSettings& settings) const {
    settings.wait = waitSetting_;
    settings.startRowOn = chkCount->isChecked();
    // The text is trimmed here but not in `Fill`.
    settings.startRow = editCount->text().trimmed().toStdString();
    settings.listEncoding = SelectedListEncoding();
    settings.outputEncoding = static_cast<OutputEncoding>(cmbOutputEncoding->currentData().toInt());
}

void RunOptionControls::Fill(RunRequest& request) const {
    request.listEncoding = SelectedListEncoding();
    request.outputEncoding = static_cast<OutputEncoding>(cmbOutputEncoding->currentData().toInt());
    // A start row is sent only while the checkbox is ticked; otherwise the request keeps whatever
    // it already held.
    if (chkCount->isChecked()) request.startRowText = editCount->text().toStdString();
    // The run gets the box text rather than `waitSetting_`, and it parses that text on its own.
    request.waitSetting = editWait->text().toStdString();
}

ListEncoding RunOptionControls::SelectedListEncoding() const {
    return static_cast<ListEncoding>(cmbListEncoding->currentData().toInt());
}

void RunOptionControls::SetReady(bool ready) {
    for (QWidget* widget :
         {static_cast<QWidget*>(lblWait), static_cast<QWidget*>(lblSec),
          static_cast<QWidget*>(editWait), static_cast<QWidget*>(Updown),
          static_cast<QWidget*>(chkCount), static_cast<QWidget*>(lblListEncoding),
          static_cast<QWidget*>(cmbListEncoding), static_cast<QWidget*>(lblOutputEncoding),
          static_cast<QWidget*>(cmbOutputEncoding)}) {
        widget->setEnabled(ready);
    }
    // The start row box and its label need both a ready window and a ticked checkbox.
    editCount->setEnabled(ready && chkCount->isChecked());
    lblCount->setEnabled(ready && chkCount->isChecked());
}

std::vector<QWidget*> RunOptionControls::TopTabOrder() const {
    return {cmbListEncoding, cmbOutputEncoding};
}

std::vector<QWidget*> RunOptionControls::BottomTabOrder() const {
    return {editWait, Updown, chkCount, editCount};
}

void RunOptionControls::editWaitExit() {
    // The number never drops below 1, with 1 as the fallback passed to `BoxNumber`; for example
    // "0" becomes 1. The box is then rewritten with the result.
    waitSetting_ = std::max(1, BoxNumber(editWait->text(), 1));
    editWait->setText(QString::number(waitSetting_));
}

void RunOptionControls::UpdownChangingEx(bool up) {
    // Typed text is taken first, so a step starts from what the user entered and not from an older
    // value.
    if (editWait->hasFocus()) editWaitExit();
    Updown->setFocus();
    // Clamped to 1 to 9: 9 stepped up stays 9, and 1 stepped down stays 1.
    waitSetting_ = up ? std::min(9, waitSetting_ + 1) : std::max(1, waitSetting_ - 1);
    editWait->setText(QString::number(waitSetting_));
}

void RunOptionControls::chkCountClick() {
    const bool on = chkCount->isChecked();
    editCount->setEnabled(on);
    lblCount->setEnabled(on);
    // While unticked, the box is painted in the window's button colour so that it looks inactive.
    QPalette boxPalette = editCount->palette();
    boxPalette.setColor(QPalette::Base,
                        window_->palette().color(on ? QPalette::Base : QPalette::Button));
    editCount->setPalette(boxPalette);
}

void RunOptionControls::editCountExit() {
    // Rewrites the box as a plain number, with 0 as the fallback.
    editCount->setText(QString::number(BoxNumber(editCount->text(), 0)));
}

}  // namespace velmora::ui
