/*
 * Shows a row of four radio buttons for a column's role (none, company name, address, number),
 * with a coloured swatch for the last three and a text label for each. Clicks on a swatch or a
 * text reach eventFilter, which reads the widget's "role" property and checks the matching radio
 * button. SelectedRole reports the checked role and Reset goes back to none. RoleColour and
 * CellColoursOf give the colours the list grid paints a cell with, and hovering the info icon
 * shows the association hint when hintShown_ is set.
 */
#include "ui/association_panel.h"

#include <QEvent>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QToolTip>

#include "ui/window_widgets.h"
#include "worker/run_messages.h"

namespace velmora::ui {
namespace {

// The hint tooltip stays up for 60000 ms, that is 60 seconds, unless the pointer leaves first.
constexpr int kHintMilliseconds = 60000;

}  // namespace

AssociationPanel::AssociationPanel(QWidget* parent) : QGroupBox(parent) {
    setObjectName("grpCell");
    lblConfCell = MakeLabel(this, "lblConfCell", "関連付け設定", 16, 16);
    img01 = new QLabel(this);
    img01->setObjectName("img01");
    img01->setGeometry(90, 15, 17, 17);
    img01->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
    img01->installEventFilter(this);
    const int radioX[4] = {125, 205, 303, 390};
    const int swatchX[4] = {0, 222, 320, 407};
    const int textX[4] = {147, 238, 336, 423};
    const char* const roleTexts[4] = {"関連なし", " 企業名", " 住所", " 法人番号"};
    for (int role = 0; role < 4; ++role) {
        rdoCell[role] = new QRadioButton(this);
        rdoCell[role]->setObjectName(QString("rdoCell%1").arg(role));
        rdoCell[role]->setGeometry(radioX[role], 12, 16, 22);
        // Role 0 (none) has no colour, so only roles 1 to 3 get a swatch label in lblCell.
        if (role > 0) {
            lblCell[role] = new QLabel("　　", this);
            lblCell[role]->setObjectName(QString("lblCell%1").arg(role));
            lblCell[role]->setGeometry(swatchX[role], 16, 16, 12);
            lblCell[role]->setStyleSheet(
                QString("background-color: %1; color: white;")
                    .arg(RoleColour(static_cast<ColumnRole>(role)).name()));
            // The "role" property is what eventFilter uses to turn a click on this label into a
            // radio selection.
            lblCell[role]->setProperty("role", role);
            lblCell[role]->installEventFilter(this);
        }
        lblCellText[role] = MakeLabel(this, "", roleTexts[role], textX[role], 16);
        lblCellText[role]->setObjectName(QString("lblCellText%1").arg(role));
        lblCellText[role]->setProperty("role", role);
        lblCellText[role]->installEventFilter(this);
    }
    // Starting on none makes SelectedRole return None until the user picks a role.
    rdoCell[0]->setChecked(true);
}

ColumnRole AssociationPanel::SelectedRole() const {
    // The loop starts at 1, so a checked none button and no checked button both end in None.
    for (int role = 1; role < 4; ++role) {
        if (rdoCell[role]->isChecked()) return static_cast<ColumnRole>(role);
    }
    return ColumnRole::None;
}

void AssociationPanel::Reset() { rdoCell[0]->setChecked(true); }

QColor AssociationPanel::RoleColour(ColumnRole role) {
    switch (role) {
        case ColumnRole::Name:
            return QColor(0, 128, 128);
        case ColumnRole::Address:
            return QColor(128, 0, 128);
        case ColumnRole::Number:
            return QColor(128, 128, 0);
        case ColumnRole::None:
            break;
    }
    return QColor();
}

CellColours AssociationPanel::CellColoursOf(const ColumnAssociation& association, bool titleLine,
                                            int column, const QPalette& palette) {
    // The title line wins over any association: a title cell in a column set to Name still gets
    // Midlight, not teal.
    if (titleLine) return {palette.color(QPalette::Midlight), palette.color(QPalette::Text)};
    const ColumnRole role = RoleOf(association, column);
    // Associated cells take their role's swatch colour with white text, matching the panel's
    // swatches.
    if (role != ColumnRole::None) return {RoleColour(role), Qt::white};
    return {palette.color(QPalette::Base), palette.color(QPalette::Text)};
}

void AssociationPanel::lblCellTextClick(int role) {
    // Values outside 0 to 3 are ignored, so a bad property cannot index past rdoCell.
    if (role >= 0 && role < 4) rdoCell[role]->setChecked(true);
}

bool AssociationPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == img01 && event->type() == QEvent::Enter && hintShown_) {
        QToolTip::showText(img01->mapToGlobal(QPoint(8, 16)), messages::kAssociationHint, img01,
                           QRect(), kHintMilliseconds);
    }
    // The icon carries no "role" property, so releasing the mouse over it changes nothing.
    if (event->type() == QEvent::MouseButtonRelease && watched->property("role").isValid()) {
        lblCellTextClick(watched->property("role").toInt());
    }
    return QGroupBox::eventFilter(watched, event);
}

}  // namespace velmora::ui
