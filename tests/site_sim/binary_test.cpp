// The executable itself: the port line, its ways of stopping, and its refusals.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "page_scanner.h"
#include "site_sim_test_support.h"

extern char** environ;

namespace velmora::site_sim::test {
namespace {

/** The simulator binary run with pipes on stdin and stdout; killed if still running at the end. */
class SimulatorProcess {
  public:
    explicit SimulatorProcess(const std::vector<std::string>& arguments) {
        int input[2];
        int output[2];
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "pipe failed";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> all{VELMORA_SITE_SIM_BINARY};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& argument : all) argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, VELMORA_SITE_SIM_BINARY, &actions, nullptr, argv.data(), environ) !=
            0) {
            ADD_FAILURE() << "cannot start " << VELMORA_SITE_SIM_BINARY;
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        stdin_ = input[1];
        stdout_ = output[0];
    }

    ~SimulatorProcess() {
        CloseStdin();
        if (stdout_ >= 0) ::close(stdout_);
        if (pid_ > 0 && !exitCode_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;

    /** The first stdout line, or empty when none came within a few seconds. */
    std::string FirstLine() {
        std::string line;
        pollfd descriptor{stdout_, POLLIN, 0};
        while (::poll(&descriptor, 1, 5000) > 0) {
            char c = 0;
            if (::read(stdout_, &c, 1) != 1 || c == '\n') break;
            line += c;
        }
        return line;
    }

    int Port() {
        const std::string line = FirstLine();
        return line.rfind("port=", 0) == 0 ? std::stoi(line.substr(5)) : -1;
    }

    void CloseStdin() {
        if (stdin_ >= 0) ::close(stdin_);
        stdin_ = -1;
    }

    void Signal(int number) { ::kill(pid_, number); }

    /** The exit code once the process has ended by itself, or nothing after `seconds`. */
    std::optional<int> WaitForExit(int seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!exitCode_ && std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        return exitCode_;
    }

  private:
    pid_t pid_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
    std::optional<int> exitCode_;
};

bool ServesTopPage(int port) {
    httplib::Client client("127.0.0.1", port);
    const auto result = client.Get("/");
    return result && result->status == 200 && ScanToken(SplitLines(result->body)).has_value();
}

TEST(SiteSimulatorBinaryTest, PrintsItsPortFirstAndStopsAtTheEndOfStdin) {
    SimulatorProcess process(
        {"--corpus", VELMORA_SITE_SIM_SAMPLE_CORPUS, "--port", "0", "--exit-on-stdin-eof"});
    const int port = process.Port();
    ASSERT_GT(port, 0);
    EXPECT_TRUE(ServesTopPage(port));
    process.CloseStdin();
    EXPECT_EQ(process.WaitForExit(10), 0);
}

TEST(SiteSimulatorBinaryTest, StopsOnSignalsAndAtTheEndOfItsLifetime) {
    for (int signal : {SIGTERM, SIGINT}) {
        SimulatorProcess process({"--corpus", VELMORA_SITE_SIM_SAMPLE_CORPUS});
        ASSERT_GT(process.Port(), 0);
        process.Signal(signal);
        EXPECT_EQ(process.WaitForExit(10), 0) << "signal " << signal;
    }
    SimulatorProcess process({"--corpus", VELMORA_SITE_SIM_SAMPLE_CORPUS, "--lifetime", "1"});
    ASSERT_GT(process.Port(), 0);
    EXPECT_EQ(process.WaitForExit(10), 0);
}

TEST(SiteSimulatorBinaryTest, SwitchesReachTheServedPages) {
    TempFolder folder;
    SimulatorProcess process({"--corpus", VELMORA_SITE_SIM_SAMPLE_CORPUS, "--log",
                              (folder / "log.jsonl").string(), "--status=503", "--retry-after", "2",
                              "--eol", "lf", "--exit-on-stdin-eof"});
    const int port = process.Port();
    ASSERT_GT(port, 0);
    httplib::Client client("127.0.0.1", port);
    const auto result = client.Get("/henkorireki-johoto.html?selHouzinNo=7000012050002");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 503);
    EXPECT_EQ(result->get_header_value("Retry-After"), "2");
    EXPECT_EQ(result->body.find('\r'), std::string::npos);
    const auto log = ReadJsonLines(folder / "log.jsonl");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["outcome"], "status");
}

TEST(SiteSimulatorBinaryTest, RefusesBadCommandLinesWithExitCodeTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--corpus"},
        {"--corpus", VELMORA_SITE_SIM_SAMPLE_CORPUS, "--port", "70000"},
        {"--corpus", VELMORA_SITE_SIM_SAMPLE_CORPUS, "--layout", "grid"},
        {"--corpus", VELMORA_SITE_SIM_SAMPLE_CORPUS, "--cert", "a.crt"},
        {"--corpus", VELMORA_SITE_SIM_SAMPLE_CORPUS, "--frobnicate"},
        {"--corpus", VELMORA_SITE_SIM_SAMPLE_CORPUS, "--drop=1"},
    };
    for (const auto& arguments : cases) {
        SimulatorProcess process(arguments);
        EXPECT_EQ(process.FirstLine(), "");
        EXPECT_EQ(process.WaitForExit(10), 2) << ::testing::PrintToString(arguments);
    }
    SimulatorProcess missingCorpus({"--corpus", "/nonexistent/velmora/corpus.csv"});
    EXPECT_EQ(missingCorpus.WaitForExit(10), 1);
}

}  // namespace
}  // namespace velmora::site_sim::test
