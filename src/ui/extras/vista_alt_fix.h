#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

class QWidget;

namespace velmora::ui {

/** Reports that the system changed a window's keyboard-cue state (Alt shows or hides them). */
class KeyboardCueWatch : public QObject {
    Q_OBJECT

  signals:
    void cueStateChanged(QWidget* window);
};

/** True on Windows 6.0 or later with visual styles on: the system whose themed controls keep
 * stale keyboard cues until repainted. */
bool VistaWithTheme();

/** The watch of this window system, or null where its controls need no repaint. */
std::unique_ptr<KeyboardCueWatch> CreateKeyboardCueWatch();

/**
 * TVistaAltFix: repaints a window once, at the next idle time, after the system has changed its
 * keyboard-cue state: the whole window, or with RepaintAll off only its buttons, check boxes, radio
 * buttons and labels. Inert where the system has no such defect.
 */
class TVistaAltFix : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool RepaintAll READ RepaintAll WRITE SetRepaintAll)

  public:
    explicit TVistaAltFix(QObject* owner);
    /** With a null watch the fix stays inert. */
    TVistaAltFix(std::unique_ptr<KeyboardCueWatch> watch, QObject* owner);
    ~TVistaAltFix() override;

    bool IsActive() const { return watch_ != nullptr; }
    bool RepaintAll() const { return repaintAll_; }
    /** Applies to windows that are first seen afterwards. */
    void SetRepaintAll(bool repaintAll) { repaintAll_ = repaintAll; }

  public slots:
    /** Runs whenever the application falls idle: follows the set of open windows and repaints
     * those whose cue state changed since. */
    void ApplicationEventsIdle();

  private:
    struct TFormObj {
        QPointer<QWidget> form;
        bool inUse = true;
        bool needsRepaint = false;
        bool repaintAll = true;
    };

    void MarkForRepaint(QWidget* window);
    static void RepaintStep(TFormObj& entry);
    static void RepaintButtonLike(QWidget* parent);

    bool repaintAll_ = true;
    std::unique_ptr<KeyboardCueWatch> watch_;
    std::vector<TFormObj> forms_;
};

}  // namespace velmora::ui
