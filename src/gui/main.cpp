#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>

#include "engine/program_settings.h"
#include "gui/main_window.h"
#include "gui/taskbar_progress.h"
#include "gui/user_dialogs.h"
#include "gui/window_widgets.h"
#include "platform/program_folder.h"
#include "platform/single_instance.h"
#include "text/encoding.h"
#include "texts/run_messages.h"
#include "texts/window_texts.h"

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::printf("velmora %s\n", VELMORA_VERSION);
        return 0;
    }
    // A second copy in the same desktop session ends at once, without a window.
    velmora::SingleInstanceGuard guard("Velmoralist_to_csv");
    if (!guard.Acquire()) return 1;

    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(velmora::messages::kWindowTitle);
    QGuiApplication::setDesktopFileName("jp.velmora.Velmora");  // the menu entry: icon, progress
    try {
        velmora::gui::QtUserDialogs dialogs;
        if (const auto checked = velmora::CheckTextConversions(); !checked.has_value()) {
            dialogs.ShowMessage(
                nullptr, QString::fromStdString(velmora::messages::FailureText(checked.error())),
                velmora::messages::kErrorCaption);
            return 1;
        }
        const auto taskbar = velmora::gui::CreateTaskbarProgress();
        velmora::gui::WindowEnvironment environment;
        environment.dataFolder =
            velmora::LocateDataFolder(velmora::ProgramFolder(), velmora::ProcessEnvironment);
        // An installed program's user may not have its folders yet; without them the window
        // says the database is missing, as for a broken folder.
        velmora::CreateUserFolders(environment.dataFolder);
        environment.siteBase =
            velmora::ReadProgramSettings(
                velmora::ProfileFile::Load(environment.dataFolder.SettingsFile()))
                .siteBase;
        if (const char* caFile = std::getenv("VELMORA_CA_FILE")) environment.http.caFile = caFile;
        // The first argument that is no option is a list to open; Qt has taken its own options.
        for (const QString& argument : QApplication::arguments().mid(1)) {
            if (argument.startsWith('-')) continue;
            environment.listToOpen = velmora::gui::ToPath(argument);
            break;
        }
        environment.dialogs = &dialogs;
        environment.taskbar = taskbar.get();
        velmora::gui::MainWindow window(environment);
        window.show();
        return QApplication::exec();
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, velmora::messages::kWindowTitle,
                              QString::fromLocal8Bit(error.what()));
    } catch (...) {
        QMessageBox::critical(nullptr, velmora::messages::kWindowTitle, QString());
    }
    return 1;  // a program that could not run is no success
}
