/*
 * Builds the group box in which the user chooses the role that a click on a column title gives,
 * and supplies the colours the preview paints its cells in. The constructor lays out a first line
 * with the label and the help icon, then one radio button per role, each with its text and, from
 * role 1, a coloured swatch. The invoice-number role starts a second line, indented to sit under
 * the first role. eventFilter catches clicks on a role's text or swatch and checks the matching
 * button. It also shows the icon's hint on hover while SetHintShown allows it, and the icon's
 * image is loaded once, after the first paint.
 */
#include "gui/association_panel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

#include "gui/window_widgets.h"
#include "texts/run_messages.h"
#include "texts/window_texts.h"

namespace velmora::gui {
namespace {

// The hint's display time passed to QToolTip::showText: 60000 ms, one minute.
constexpr int kHintMilliseconds = 60000;
constexpr int kLineSpacing = 2;
// The index of the role whose button begins the second line.
constexpr int kSecondLineRole = static_cast<int>(ColumnRole::InvoiceNumber);

}  // namespace

AssociationPanel::AssociationPanel(QWidget* parent) : QGroupBox(parent) {
    setObjectName("associationPanel");
    associationLabel = MakeLabel(this, "associationLabel", messages::kAssociationLabel);
    associationHelpIcon = new QLabel(this);
    associationHelpIcon->setObjectName("associationHelpIcon");
    associationHelpIcon->setFixedSize(17, 17);
    associationHelpIcon->installEventFilter(this);
    auto* lines = new QVBoxLayout(this);
    lines->setContentsMargins(13, 8, 8, 8);
    lines->setSpacing(kLineSpacing);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    lines->addLayout(row);
    row->addWidget(associationLabel);
    row->addSpacing(3);
    row->addWidget(associationHelpIcon);
    row->addSpacing(18);
    // The registration number's role goes on a second line, under the first role: one line of
    // five would widen the window.
    auto* second = new QHBoxLayout;
    second->setSpacing(0);
    // The indent equals the label's width plus the 3, 17 and 18 pixels of spacing and icon before
    // the first button, so the second line's button lines up under role 0's.
    second->addSpacing(associationLabel->sizeHint().width() + 3 + 17 + 18);
    lines->addLayout(second);
    const auto& roleTexts = messages::kRoleTexts;
    for (int role = 0; role < kRoles; ++role) {
        roleButton[role] = new QRadioButton(this);
        roleButton[role]->setObjectName(QString("roleButton%1").arg(role));
        // Every role from this one on goes on the second line, and the closing stretch below is
        // added to that line.
        if (role == kSecondLineRole) row = second;
        // A 21-pixel gap between roles on the same line; the first role of each line gets none.
        if (role > 0 && role != kSecondLineRole) row->addSpacing(21);
        row->addWidget(roleButton[role]);
        // Role 0 has no colour and so no swatch; the other roles get one, tagged with its role for
        // eventFilter.
        if (role > 0) {
            roleSwatch[role] = new QLabel("　　", this);
            roleSwatch[role]->setObjectName(QString("roleSwatch%1").arg(role));
            roleSwatch[role]->setFixedSize(16, 12);
            roleSwatch[role]->setStyleSheet(
                QString("background-color: %1; color: white;")
                    .arg(RoleColour(static_cast<ColumnRole>(role)).name()));
            roleSwatch[role]->setProperty("role", role);
            roleSwatch[role]->installEventFilter(this);
            row->addSpacing(3);
            row->addWidget(roleSwatch[role]);
        } else {
            row->addSpacing(8);
        }
        roleLabel[role] = MakeLabel(this, "", roleTexts[role]);
        roleLabel[role]->setObjectName(QString("roleLabel%1").arg(role));
        // The "role" property marks texts and swatches, so eventFilter can check the matching
        // button on a mouse release.
        roleLabel[role]->setProperty("role", role);
        roleLabel[role]->installEventFilter(this);
        row->addWidget(roleLabel[role]);
    }
    row->addStretch(1);
    // The panel starts on role 0, which SelectedRole reports as None.
    roleButton[0]->setChecked(true);
    // The spacing plus the tallest of the button, the text and the swatch's 12 pixels.
    secondLineHeight_ =
        kLineSpacing + std::max({roleButton[kSecondLineRole]->sizeHint().height(),
                                 roleLabel[kSecondLineRole]->sizeHint().height(), 12});
}

ColumnRole AssociationPanel::SelectedRole() const {
    // The loop starts at 1, so role 0 checked, or no button checked, gives None.
    for (int role = 1; role < kRoles; ++role) {
        if (roleButton[role]->isChecked()) return static_cast<ColumnRole>(role);
    }
    return ColumnRole::None;
}

void AssociationPanel::Reset() { roleButton[0]->setChecked(true); }

QColor AssociationPanel::RoleColour(ColumnRole role) {
    switch (role) {
        case ColumnRole::Name:
            return QColor(0, 128, 128);
        case ColumnRole::Address:
            return QColor(128, 0, 128);
        case ColumnRole::Number:
            return QColor(128, 128, 0);
        case ColumnRole::InvoiceNumber:
            return QColor(0, 96, 192);
        case ColumnRole::None:
            break;
    }
    // None, or any value not listed, gives an invalid QColor.
    return QColor();
}

CellColours AssociationPanel::CellColoursOf(const ColumnAssociation& association, bool titleLine,
                                            int column, const QPalette& palette) {
    // A title line is shaded the same whatever the association.
    if (titleLine) return {palette.color(QPalette::Midlight), palette.color(QPalette::Text)};
    const ColumnRole role = RoleOf(association, column);
    if (role != ColumnRole::None) return {RoleColour(role), Qt::white};
    return {palette.color(QPalette::Base), palette.color(QPalette::Text)};
}

void AssociationPanel::OnRoleTextClicked(int role) {
    // A role out of range is ignored instead of indexing past the arrays.
    if (role >= 0 && role < kRoles) roleButton[role]->setChecked(true);
}

void AssociationPanel::paintEvent(QPaintEvent* event) {
    QGroupBox::paintEvent(event);
    // The style looks the icon up in the desktop's icon theme, which takes longer than the rest of
    // the window: the window is drawn first, the icon a moment later.
    if (helpIconRequested_) return;
    helpIconRequested_ = true;
    // A zero-delay timer runs after the current round of events, so the rest of the window paints
    // first; `helpIconRequested_` queues this only once.
    QTimer::singleShot(0, this, [this] {
        associationHelpIcon->setPixmap(
            style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
    });
}

bool AssociationPanel::eventFilter(QObject* watched, QEvent* event) {
    // The hint appears on entering the icon, and only while `hintShown_` is set.
    if (watched == associationHelpIcon && event->type() == QEvent::Enter && hintShown_) {
        QToolTip::showText(associationHelpIcon->mapToGlobal(QPoint(8, 16)),
                           messages::kAssociationHint, associationHelpIcon, QRect(),
                           kHintMilliseconds);
    }
    // Only the texts and swatches carry a "role" property, so clicks on other watched objects pass
    // by here.
    if (event->type() == QEvent::MouseButtonRelease && watched->property("role").isValid()) {
        OnRoleTextClicked(watched->property("role").toInt());
    }
    // The event is passed on and not consumed, so each watched widget still handles it.
    return QGroupBox::eventFilter(watched, event);
}

}  // namespace velmora::gui
