#include <gtest/gtest.h>

#include <thread>

#include "support/process.h"
#include "support/test_files.h"

namespace velmora {
namespace {

// The real program: a second copy in the same session ends at once with 1; after the first has
// gone, a new one starts.
TEST(WindowInstance, SecondCopyInTheSameSessionEndsWithOne) {
    test::TempDir dir;
    std::filesystem::create_directory(dir / "runtime");
    std::filesystem::permissions(dir / "runtime", std::filesystem::perms::owner_all);
    const std::map<std::string, std::string> session{
        {"QT_QPA_PLATFORM", "offscreen"},
        {"XDG_RUNTIME_DIR", (dir / "runtime").string()},
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/velmora-test-bus"}};

    test::ChildProcess first(VELMORA_WINDOW, {}, dir.Path(), session);
    // The first copy holds the lock from its first moment; give it that moment.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int second = 0;
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::filesystem::create_directory(dir / "second");
        second = test::ChildProcess(VELMORA_WINDOW, {}, dir / "second", session).Wait().exitCode;
    } while (second != 1 && std::chrono::steady_clock::now() < deadline);
    EXPECT_EQ(second, 1);

    first.Signal(SIGKILL);  // a crashed first copy
    first.Wait();
    test::ChildProcess third(VELMORA_WINDOW, {}, dir.Path(), session);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    third.Signal(SIGTERM);
    EXPECT_NE(third.Wait().exitCode, 1);
}

// The version needs no display and takes no single-instance lock.
TEST(WindowInstance, VersionIsPrintedWithoutAWindow) {
    test::TempDir dir;
    const auto result = test::RunProgram(VELMORA_WINDOW, {"--version"}, dir.Path());
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "velmora " VELMORA_VERSION "\n");
    EXPECT_EQ(result.err, "");
}

}  // namespace
}  // namespace velmora
