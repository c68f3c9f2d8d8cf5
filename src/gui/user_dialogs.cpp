/*
 * Implements UserDialogs with Qt's modal message boxes, file dialogs and desktop services. Each
 * call blocks until the user answers. Every message box goes through one helper that keeps it
 * above other windows.
 */
#include "gui/user_dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

namespace velmora::gui {
namespace {

// Runs a modal box and maps its exec result back to the button pressed. For a box built from
// standard buttons, exec returns that button's value.
QMessageBox::StandardButton Show(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                 const QString& caption, QMessageBox::StandardButtons buttons,
                                 QMessageBox::StandardButton defaultButton) {
    QMessageBox box(icon, caption, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    // The stay-on-top flag keeps the box above other programs' windows as well.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

void QtUserDialogs::ShowMessage(QWidget* parent, const QString& text, const QString& caption) {
    Show(parent, QMessageBox::Information, text, caption, QMessageBox::Ok, QMessageBox::Ok);
}

bool QtUserDialogs::AskYesNo(QWidget* parent, const QString& text, const QString& caption,
                             bool yesIsDefault) {
    // Any answer other than Yes, including closing the box, gives false.
    return Show(parent, QMessageBox::Question, text, caption, QMessageBox::Yes | QMessageBox::No,
                yesIsDefault ? QMessageBox::Yes : QMessageBox::No) == QMessageBox::Yes;
}

QString QtUserDialogs::OpenFileName(QWidget* parent, const QString& title, const QString& filter) {
    return QFileDialog::getOpenFileName(parent, title, QString(), filter);
}

QStringList QtUserDialogs::OpenFileNames(QWidget* parent, const QString& title,
                                         const QString& filter) {
    return QFileDialog::getOpenFileNames(parent, title, QString(), filter);
}

QString QtUserDialogs::SaveFileName(QWidget* parent, const QString& title, const QString& filter,
                                    const QString& fileName) {
    // Uses a dialog object rather than the static helper, so that a suggested file name and a size
    // grip can be set.
    QFileDialog dialog(parent, title, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.selectFile(fileName);
    dialog.setSizeGripEnabled(true);
    // A cancelled dialog and an empty selection both give an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

void QtUserDialogs::OpenWithDefaultProgram(const QString& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void QtUserDialogs::DrawAttention(QWidget* window) {
    QApplication::beep();
    QApplication::alert(window);  // flashes until the window is activated
}

}  // namespace velmora::gui
