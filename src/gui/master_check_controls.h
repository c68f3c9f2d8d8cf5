#pragma once

#include <QObject>
#include <vector>

#include "engine/program_settings.h"
#include "engine/run_start.h"

class QCheckBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QWidget;

namespace velmora::gui {

/**
 * The columns a run adds, in the strip under the match row: the register's official data, the
 * invoice registration with its reference date (today's until changed; never saved), and the
 * list's own columns kept in front.
 */
class MasterCheckControls final : public QObject {
    Q_OBJECT
  public:
    /** Builds the controls on `window` into rows `row` and `row` + 1 of the strip's `grid`. */
    MasterCheckControls(QWidget* window, QGridLayout* grid, int row);
    /** The height the two rows add to the window. */
    int Height() const { return height_; }

    void Load(const ProgramSettings& settings);
    void Store(ProgramSettings& settings) const;
    void Fill(RunRequest& request) const;
    /** Usable while no run or import goes on. */
    void SetReady(bool ready);
    std::vector<QWidget*> TabOrder() const;

  private:
    void FollowInvoiceOption();

    bool ready_ = true;
    int height_ = 0;
    QLabel* addedColumnsLabel = nullptr;
    QCheckBox* detailsCheck = nullptr;
    QCheckBox* invoiceCheck = nullptr;
    QLabel* asOfLabel = nullptr;
    QDateEdit* asOfEdit = nullptr;
    QCheckBox* keepColumnsCheck = nullptr;
};

}  // namespace velmora::gui
