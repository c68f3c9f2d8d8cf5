#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace velmora::gui {

/**
 * Every message box, file dialog and shell action of the window goes through here, so that
 * tests can answer them.
 */
class UserDialogs {
  public:
    virtual ~UserDialogs() = default;

    /** An OK box with the information icon, on top of everything. */
    virtual void ShowMessage(QWidget* parent, const QString& text, const QString& caption) = 0;
    /** A Yes/No question with the question icon; true for Yes. */
    virtual bool AskYesNo(QWidget* parent, const QString& text, const QString& caption,
                          bool yesIsDefault) = 0;
    /** The chosen file, or empty when cancelled. */
    virtual QString OpenFileName(QWidget* parent, const QString& title, const QString& filter) = 0;
    /** The chosen files in the order shown, or none when cancelled. */
    virtual QStringList OpenFileNames(QWidget* parent, const QString& title,
                                      const QString& filter) = 0;
    /** The chosen file, or empty when cancelled; asks before overwriting. */
    virtual QString SaveFileName(QWidget* parent, const QString& title, const QString& filter,
                                 const QString& fileName) = 0;
    /** Opens a file with the program the desktop associates with it. */
    virtual void OpenWithDefaultProgram(const QString& path) = 0;
    /** The question sound and a flashing taskbar button until the window is in front. */
    virtual void DrawAttention(QWidget* window) = 0;
};

/** The real dialogs. */
class QtUserDialogs final : public UserDialogs {
  public:
    void ShowMessage(QWidget* parent, const QString& text, const QString& caption) override;
    bool AskYesNo(QWidget* parent, const QString& text, const QString& caption,
                  bool yesIsDefault) override;
    QString OpenFileName(QWidget* parent, const QString& title, const QString& filter) override;
    QStringList OpenFileNames(QWidget* parent, const QString& title,
                              const QString& filter) override;
    QString SaveFileName(QWidget* parent, const QString& title, const QString& filter,
                         const QString& fileName) override;
    void OpenWithDefaultProgram(const QString& path) override;
    void DrawAttention(QWidget* window) override;
};

}  // namespace velmora::gui
