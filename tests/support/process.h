#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/test_files.h"

namespace velmora::test {

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

/**
 * A program started in the background with stdin empty and its output caught in files; it can
 * be signalled while it runs. Killed by its process id if a test leaves it running.
 */
class ChildProcess {
  public:
    ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                 const std::filesystem::path& workDir,
                 const std::map<std::string, std::string>& environmentChanges = {})
        : outPath_(workDir / "stdout.txt"), errPath_(workDir / "stderr.txt") {
        std::map<std::string, std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text(*entry);
            const std::size_t equals = text.find('=');
            if (equals != std::string::npos) environment[text.substr(0, equals)] = text;
        }
        for (const auto& [name, value] : environmentChanges) environment[name] = name + "=" + value;
        std::vector<std::string> environmentStrings;
        for (auto& [name, text] : environment) environmentStrings.push_back(text);
        std::vector<char*> envp;
        for (auto& text : environmentStrings) envp.push_back(text.data());
        envp.push_back(nullptr);

        std::vector<std::string> argvStrings{program.string()};
        argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& argument : argvStrings) argv.push_back(argument.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, outPath_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errPath_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) {
            ADD_FAILURE() << "cannot start " << program;
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }

    ~ChildProcess() {
        if (pid_ > 0 && !exitCode_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void Signal(int number) const {
        if (pid_ > 0 && !exitCode_) ::kill(pid_, number);
    }

    /**
     * Waits for the end and returns the exit code and output. A program still running after
     * `limit` is a hung program: it is killed and the test fails.
     */
    ProcessResult Wait(std::chrono::seconds limit = std::chrono::seconds(120)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (pid_ > 0 && !exitCode_) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            } else if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the program did not end; killed";
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
                exitCode_ = -1;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        return {exitCode_.value_or(-1), ReadBytes(outPath_), ReadBytes(errPath_)};
    }

  private:
    std::filesystem::path outPath_;
    std::filesystem::path errPath_;
    pid_t pid_ = -1;
    std::optional<int> exitCode_;
};

/** Runs a program to its end with stdin empty and its output caught in files of `workDir`. */
inline ProcessResult RunProgram(const std::filesystem::path& program,
                                const std::vector<std::string>& arguments,
                                const std::filesystem::path& workDir) {
    return ChildProcess(program, arguments, workDir).Wait();
}

}  // namespace velmora::test
