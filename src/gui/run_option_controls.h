#pragma once

#include <QObject>
#include <vector>

#include "engine/program_settings.h"
#include "engine/run_start.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QWidget;

namespace velmora::gui {

class DigitsEdit;
class UpDownButtons;

/**
 * The run's options on the window: the encodings on the top row, the wait and the start row at
 * the bottom left. Built on the window into the two rows it is given; their values kept in step
 * here.
 */
class RunOptionControls final : public QObject {
    Q_OBJECT
  public:
    RunOptionControls(QWidget* window, QBoxLayout* encodingRow, QBoxLayout* paceRow);

    void Load(const ProgramSettings& settings);
    /** Wait, start row and encodings into `settings`; the rest is left as it is. */
    void Store(ProgramSettings& settings) const;
    /** Wait, start row and encodings as the run asks for them. */
    void Fill(RunRequest& request) const;
    ListEncoding SelectedListEncoding() const;
    /** Usable while a list waits to be run; locked during a run. */
    void SetReady(bool ready);

    /** The controls in tab order: the top row's, then the bottom's. */
    std::vector<QWidget*> TopTabOrder() const;
    std::vector<QWidget*> BottomTabOrder() const;

  signals:
    /** The user chose another list encoding. */
    void listEncodingChosen();

  private:
    void OnWaitEditLeft();
    void OnWaitStep(bool up);
    void OnStartRowOptionClicked();
    void OnStartRowEditLeft();

    QWidget* window_;
    int waitSetting_ = 1;
    QLabel* listEncodingLabel = nullptr;
    QComboBox* listEncodingBox = nullptr;
    QLabel* outputEncodingLabel = nullptr;
    QComboBox* outputEncodingBox = nullptr;
    QLabel* waitLabel = nullptr;
    DigitsEdit* waitEdit = nullptr;
    UpDownButtons* waitUpDown = nullptr;
    QLabel* waitUnitLabel = nullptr;
    QCheckBox* startRowCheck = nullptr;
    DigitsEdit* startRowEdit = nullptr;
    QLabel* startRowLabel = nullptr;
};

}  // namespace velmora::gui
