#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>

#include "gui/list_preview.h"
#include "gui/main_window.h"
#include "gui/taskbar_progress.h"
#include "support/file_bytes.h"
#include "support/scripted_dialogs.h"
#include "support/test_files.h"

namespace velmora::test {

inline QString QPath(const std::filesystem::path& path) { return QString::fromStdString(path); }

/**
 * A fresh window over its own data folder, with the reference database in place. Tests drive it
 * as a user does: by clicking its widgets, found by their object names.
 */
struct WindowUnderTest {
    explicit WindowUnderTest(bool withDatabase = true,
                             std::string siteBase = "http://127.0.0.1:9/") {
        std::filesystem::create_directories(DataDir());
        if (withDatabase) {
            std::filesystem::copy_file(VELMORA_REFERENCE_DB, DataDir() / "vlm_data.db");
        }
        environment.dataFolder = DataFolder(DataDir());
        environment.siteBase = std::move(siteBase);
        environment.dialogs = &dialogs;
        environment.taskbar = &taskbar;
        window = std::make_unique<gui::MainWindow>(environment);
    }

    /** A new window in place of the first, told to open `list` as `velmora LIST` does. */
    void OpenAtStart(const std::filesystem::path& list) {
        environment.listToOpen = list;
        window = std::make_unique<gui::MainWindow>(environment);
    }

    std::filesystem::path DataDir() const { return dir / "db"; }

    /** Shows the window and waits until its start-up has run. */
    void Show() {
        QSignalSpy startedUp(window.get(), &gui::MainWindow::startedUp);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_COMPARE(startedUp.count(), 1);
    }

    template <typename Widget>
    Widget* Find(const char* name) {
        return window->findChild<Widget*>(name);
    }

    void Click(const char* buttonName) {
        QAbstractButton* button = Find<QAbstractButton>(buttonName);
        QVERIFY2(button != nullptr, buttonName);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    /** Loads a list file through the open dialog, as the "..." button does. */
    void Load(const std::filesystem::path& list) {
        dialogs.openNames.push_back(QPath(list));
        Click("chooseListButton");
    }

    /** Picks the role a title click gives: 0 none, 1 name, 2 address, 3 number. */
    void ChooseRole(int role) {
        QTest::mouseClick(Find<QWidget>(QString("roleLabel%1").arg(role).toUtf8()), Qt::LeftButton);
    }

    void ClickTitle(int column) {
        auto* grid = Find<gui::ListPreview>("listPreview");
        const QRect cell = grid->visualRect(grid->model()->index(0, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }

    void Associate(int role, int column) {
        ChooseRole(role);
        ClickTitle(column);
    }

    /** Drops files on the window; true when the window took the drag. */
    bool Drop(const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &drop);
        return true;
    }

    TempDir dir;
    ScriptedDialogs dialogs;
    gui::TaskbarProgress taskbar;  // shows nothing, as on a desktop without the facility
    gui::WindowEnvironment environment;
    std::unique_ptr<gui::MainWindow> window;
};

}  // namespace velmora::test
