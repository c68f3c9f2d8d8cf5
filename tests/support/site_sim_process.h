#pragma once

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

#include "support/process.h"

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
        : logPath_(std::move(logPath)),
          process_(ChildProcess::Piped{}, VELMORA_SITE_SIM_BINARY,
                   Arguments(corpus, extraArguments)) {
        for (const auto& argument : extraArguments) {
            if (argument == "--cert" || argument.starts_with("--cert=")) https_ = true;
        }
        if (!process_.Started()) return;
        const std::string line = process_.ReadLine(std::chrono::seconds(10));
        if (!line.starts_with("port=")) {
            ADD_FAILURE() << "the simulator printed no port: " << line;
            return;
        }
        port_ = std::stoi(line.substr(5));
    }

    // The end of its stdin stops it; one that does not stop is killed.
    ~SiteSimProcess() {
        process_.CloseStdin();
        process_.WaitForExit(std::chrono::seconds(10));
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
    // Reads logPath_, which is set before the process starts.
    std::vector<std::string> Arguments(const std::filesystem::path& corpus,
                                       const std::vector<std::string>& extraArguments) const {
        std::vector<std::string> arguments{
            "--corpus",        corpus.string(),      "--port", "0", "--log",
            logPath_.string(), "--exit-on-stdin-eof"};
        arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
        return arguments;
    }

    std::filesystem::path logPath_;
    bool https_ = false;
    ChildProcess process_;
    int port_ = -1;
};

}  // namespace velmora::test
