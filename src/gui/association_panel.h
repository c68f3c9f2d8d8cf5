#pragma once

#include <QColor>
#include <QGroupBox>

#include "gui/list_preview.h"
#include "list/row_record.h"

class QLabel;
class QRadioButton;

namespace velmora::gui {

/**
 * associationPanel: the association settings under the preview. Its radio buttons choose the role
 * that a click on a column title gives; the swatches show each role's colour.
 */
class AssociationPanel final : public QGroupBox {
    Q_OBJECT
  public:
    explicit AssociationPanel(QWidget* parent);

    ColumnRole SelectedRole() const;
    /** Back to "関連なし". */
    void Reset();
    /** The hint over the information icon shows only while a list can be associated. */
    void SetHintShown(bool shown) { hintShown_ = shown; }

    /** The colour a column holding `role` is painted in. */
    static QColor RoleColour(ColumnRole role);
    /** What the registration number's line adds to the panel's height. */
    int SecondLineHeight() const { return secondLineHeight_; }
    /** A data cell's colours: a title line shaded, a column in its role's colour. */
    static CellColours CellColoursOf(const ColumnAssociation& association, bool titleLine,
                                     int column, const QPalette& palette);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    /** A click on a role's text or swatch chooses that role, as on its radio button. */
    void OnRoleTextClicked(int role);

    bool hintShown_ = false;
    bool helpIconRequested_ = false;
    QLabel* associationLabel = nullptr;
    QLabel* associationHelpIcon = nullptr;
    static constexpr int kRoles = 5;  // ColumnRole's values
    int secondLineHeight_ = 0;
    QRadioButton* roleButton[kRoles] = {};
    QLabel* roleSwatch[kRoles] = {};  // swatches of the roles from 1; [0] unused
    QLabel* roleLabel[kRoles] = {};
};

}  // namespace velmora::gui
