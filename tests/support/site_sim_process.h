#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace velmora::test {

/**
 * The site simulator binary, run for one test on a port of its own choosing, with its request
 * log in `logPath`. It stops when the object goes: its stdin closes, and if it has not ended a
 * few seconds later it is killed by its process id.
 */
class SiteSimProcess {
  public:
    SiteSimProcess(const std::filesystem::path& corpus, std::filesystem::path logPath,
                   const std::vector<std::string>& extraArguments = {})
        : logPath_(std::move(logPath)) {
        for (const auto& argument : extraArguments) {
            if (argument == "--cert" || argument.starts_with("--cert=")) https_ = true;
        }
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
        std::vector<std::string> all{
            VELMORA_SITE_SIM_BINARY, "--corpus",           corpus.string(), "--port", "0", "--log",
            logPath_.string(),       "--exit-on-stdin-eof"};
        all.insert(all.end(), extraArguments.begin(), extraArguments.end());
        std::vector<char*> argv;
        for (std::string& argument : all) argv.push_back(argument.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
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
        if (pid_ > 0) port_ = ReadPort();
    }

    ~SiteSimProcess() {
        if (stdin_ >= 0) ::close(stdin_);
        if (stdout_ >= 0) ::close(stdout_);
        if (pid_ <= 0) return;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (::waitpid(pid_, nullptr, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    SiteSimProcess(const SiteSimProcess&) = delete;
    SiteSimProcess& operator=(const SiteSimProcess&) = delete;

    /** The port it listens on, or -1 when it did not start. */
    int Port() const { return port_; }

    /** The site base address as the client takes it: "http(s)://127.0.0.1:PORT/". */
    std::string Base() const {
        return std::string(https_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) +
               "/";
    }

    /** Every request logged so far, in order; a line still being written is left out. */
    std::vector<nlohmann::json> Log() const {
        std::vector<nlohmann::json> entries;
        std::ifstream in(logPath_, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t end = text.find('\n', start);
            if (end == std::string::npos) break;
            auto entry = nlohmann::json::parse(text.substr(start, end - start), nullptr, false);
            if (!entry.is_discarded()) entries.push_back(std::move(entry));
            start = end + 1;
        }
        return entries;
    }

    /** Waits until a logged request satisfies `matches`; false when none did in time. */
    bool WaitForRequest(const std::function<bool(const nlohmann::json&)>& matches,
                        std::chrono::milliseconds timeout) const {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        do {
            for (const auto& entry : Log()) {
                if (matches(entry)) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }

    /** POST /__control with `form` (e.g. "drop=1&from_request=4"); the HTTP status, 0 if none. */
    int Control(const std::string& form) const {
        if (https_) {
            ADD_FAILURE() << "control requests are sent to plain-HTTP simulators only";
            return 0;
        }
        httplib::Client client("127.0.0.1", port_);
        const auto result = client.Post("/__control", form, "application/x-www-form-urlencoded");
        return result ? result->status : 0;
    }

    /** GET /__control: the state, whose `requests` counts site requests as they arrive. */
    nlohmann::json State() const {
        if (https_) {
            ADD_FAILURE() << "control requests are sent to plain-HTTP simulators only";
            return {};
        }
        httplib::Client client("127.0.0.1", port_);
        const auto result = client.Get("/__control");
        if (!result || result->status != 200) return {};
        return nlohmann::json::parse(result->body, nullptr, false);
    }

    /** Waits until `count` site requests have arrived, answered or not; false when not in time. */
    bool WaitForArrivals(long count, std::chrono::milliseconds timeout) const {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        do {
            const auto state = State();
            if (state.is_object() && state.value("requests", 0L) >= count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }

  private:
    int ReadPort() {
        std::string line;
        pollfd descriptor{stdout_, POLLIN, 0};
        while (::poll(&descriptor, 1, 10000) > 0) {
            char c = 0;
            if (::read(stdout_, &c, 1) != 1 || c == '\n') break;
            line += c;
        }
        if (!line.starts_with("port=")) {
            ADD_FAILURE() << "the simulator printed no port: " << line;
            return -1;
        }
        return std::stoi(line.substr(5));
    }

    std::filesystem::path logPath_;
    bool https_ = false;
    pid_t pid_ = -1;
    int port_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
};

}  // namespace velmora::test
