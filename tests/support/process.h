#pragma once

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/file_bytes.h"

extern char** environ;

namespace velmora::test {

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

/**
 * The one way tests start a program: in the background, signalled while it runs, killed by its
 * process id if a test leaves it running. Either its stdin is empty and its output goes to files
 * of a work folder, or (`Piped`) its stdin and stdout are pipes the test holds.
 */
class ChildProcess {
  public:
    ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                 const std::filesystem::path& workDir,
                 const std::map<std::string, std::string>& environmentChanges = {})
        : outPath_(workDir / "stdout.txt"), errPath_(workDir / "stderr.txt") {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        Spawn(program, arguments, environmentChanges, actions);
        posix_spawn_file_actions_destroy(&actions);
    }

    struct Piped {};
    /** With pipes on stdin and stdout; stderr goes nowhere. */
    ChildProcess(Piped, const std::filesystem::path& program,
                 const std::vector<std::string>& arguments) {
        int input[2];
        int output[2];
        if (::pipe2(input, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "pipe failed";
            return;
        }
        if (::pipe2(output, O_CLOEXEC) != 0) {
            ::close(input[0]);
            ::close(input[1]);
            ADD_FAILURE() << "pipe failed";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        Spawn(program, arguments, {}, actions);
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        stdin_ = input[1];
        stdout_ = output[0];
    }

    ~ChildProcess() {
        CloseStdin();
        if (stdout_ >= 0) ::close(stdout_);
        if (pid_ > 0 && !exitCode_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid_ > 0; }

    void Signal(int number) const {
        if (pid_ > 0 && !exitCode_) ::kill(pid_, number);
    }

    /** A piped child's next stdout line, without its end; empty when none came in `timeout`. */
    std::string ReadLine(std::chrono::milliseconds timeout) {
        std::string line;
        pollfd descriptor{stdout_, POLLIN, 0};
        while (stdout_ >= 0 && ::poll(&descriptor, 1, static_cast<int>(timeout.count())) > 0) {
            char c = 0;
            if (::read(stdout_, &c, 1) != 1 || c == '\n') break;
            line += c;
        }
        return line;
    }

    /** Ends a piped child's stdin. */
    void CloseStdin() {
        if (stdin_ >= 0) ::close(stdin_);
        stdin_ = -1;
    }

    /** The exit code once the program has ended by itself, or nothing after `limit`. */
    std::optional<int> WaitForExit(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (pid_ > 0 && !exitCode_) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            } else if (std::chrono::steady_clock::now() > deadline) {
                break;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        return exitCode_;
    }

    /**
     * Waits for the end and returns the exit code and output. A program still running after
     * `limit` is a hung program: it is killed and the test fails.
     */
    ProcessResult Wait(std::chrono::seconds limit = std::chrono::seconds(120)) {
        if (pid_ > 0 && !WaitForExit(limit)) {
            ADD_FAILURE() << "the program did not end; killed";
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            exitCode_ = -1;
        }
        return {exitCode_.value_or(-1), ReadBytes(outPath_), ReadBytes(errPath_)};
    }

  private:
    void Spawn(const std::filesystem::path& program, const std::vector<std::string>& arguments,
               const std::map<std::string, std::string>& environmentChanges,
               const posix_spawn_file_actions_t& actions) {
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

        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) {
            ADD_FAILURE() << "cannot start " << program;
            pid_ = -1;
        }
    }

    std::filesystem::path outPath_;
    std::filesystem::path errPath_;
    pid_t pid_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
    std::optional<int> exitCode_;
};

/** Runs a program to its end with stdin empty and its output caught in files of `workDir`. */
inline ProcessResult RunProgram(const std::filesystem::path& program,
                                const std::vector<std::string>& arguments,
                                const std::filesystem::path& workDir) {
    return ChildProcess(program, arguments, workDir).Wait();
}

}  // namespace velmora::test
