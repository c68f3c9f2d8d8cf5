#pragma once

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "support/file_bytes.h"
#include "support/scripted_dialogs.h"
#include "ui/extras/w7_taskbar.h"
#include "ui/main_window.h"

namespace velmora::test {

/** A temporary folder with the program's db folder in it; removed at the end. */
class UiTempDir {
  public:
    UiTempDir() {
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() /
                ("velmora-ui-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(path_ / "db");
    }
    ~UiTempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path DataDir() const { return path_ / "db"; }

  private:
    std::filesystem::path path_;
};

inline QString QPath(const std::filesystem::path& path) { return QString::fromStdString(path); }

/** A fresh window over its own data folder, with the reference database in place. */
struct WindowUnderTest {
    explicit WindowUnderTest(bool withDatabase = true,
                             std::string siteBase = "http://127.0.0.1:9/") {
        if (withDatabase) {
            std::filesystem::copy_file(VELMORA_REFERENCE_DB, dir.DataDir() / "vlm_data.db");
        }
        ui::WindowEnvironment environment;
        environment.dataDir = dir.DataDir();
        environment.siteBase = std::move(siteBase);
        environment.dialogs = &dialogs;
        environment.taskbar = &taskbar;
        window = std::make_unique<ui::TFrmMain>(environment);
    }

    void Show() {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTest::qWait(1);  // start-up runs once the window is up
        QCoreApplication::processEvents();
    }

    template <typename Widget>
    Widget* Find(const char* name) {
        return window->findChild<Widget*>(name);
    }

    /** Loads a list file through the open dialog. */
    void Load(const std::filesystem::path& list) {
        dialogs.openNames.push_back(QPath(list));
        window->btnSelFileClick();
    }

    UiTempDir dir;
    ScriptedDialogs dialogs;
    ui::TaskbarProgress taskbar;  // shows nothing, as on a desktop without the facility
    std::unique_ptr<ui::TFrmMain> window;
};

}  // namespace velmora::test
