#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/process.h"
#include "support/site_sim_process.h"
#include "support/test_files.h"

namespace velmora::test {

inline constexpr const char* kOutputHeader = "\"法人番号\",\"会社名\",\"住所\",\"取得元URL\"\r\n";
inline constexpr const char* kUnreachableShown =
    "サイトへのアクセスができませんでした。\nしばらく時間を置いてから再度実行してください。\n";
inline constexpr const char* kWarmUpPath = "/henkorireki-johoto.html?selHouzinNo=7000012050002";

/** One output line as UTF-8: four quoted values and CR LF. */
inline std::string OutputLine(const std::string& number, const std::string& name,
                              const std::string& address, const std::string& sourceUrl) {
    return "\"" + number + "\",\"" + name + "\",\"" + address + "\",\"" + sourceUrl + "\"\r\n";
}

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

/**
 * A temp folder with a data folder holding the reference database, a list, an output path and,
 * once started, a simulator of the test's own.
 */
class SiteRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directory(DataDir());
        std::filesystem::copy_file(VELMORA_REFERENCE_DB, DataDir() / "vlm_data.db");
    }

    std::filesystem::path DataDir() const { return dir_ / "db"; }
    std::filesystem::path ListPath() const { return dir_ / "list.csv"; }
    std::filesystem::path OutputPath() const { return dir_ / "out.csv"; }

    /** Starts the simulator on `corpus` (the sample corpus unless given). */
    void StartSite(const std::vector<std::string>& extraArguments = {},
                   const std::filesystem::path& corpus = VELMORA_SITE_SIM_SAMPLE_CORPUS) {
        site_ = std::make_unique<SiteSimProcess>(corpus, dir_ / "requests.jsonl", extraArguments);
        ASSERT_GT(site_->Port(), 0);
    }

    std::filesystem::path WriteCorpus(const std::string& utf8Csv) const {
        const auto path = dir_ / "corpus.csv";
        WriteBytes(path, utf8Csv);
        return path;
    }

    /** The list as the user's files hold it: code page 932. */
    void WriteList(const std::string& utf8) const { WriteBytes(ListPath(), Sjis(utf8)); }

    /** The arguments every run shares: list, output, data folder and the test's site. */
    std::vector<std::string> RunArguments(const std::vector<std::string>& extra) const {
        std::vector<std::string> arguments{"--list",     ListPath().string(),
                                           "--output",   OutputPath().string(),
                                           "--data-dir", DataDir().string()};
        if (site_) arguments.insert(arguments.end(), {"--site", site_->Base()});
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return arguments;
    }

    ProcessResult Cli(const std::vector<std::string>& extra,
                      const std::map<std::string, std::string>& environmentChanges = {}) const {
        ChildProcess cli(VELMORA_CLI, RunArguments(extra), dir_.Path(), environmentChanges);
        return cli.Wait();
    }

    std::string Output() const { return ReadBytes(OutputPath()); }

    std::string DetailUrl(const std::string& number) const {
        return site_->Base() + "henkorireki-johoto.html?selHouzinNo=" + number;
    }

    /** The logged requests with this method and path (a detail path includes its query). */
    std::vector<nlohmann::json> Requests(const std::string& method, const std::string& path) const {
        std::vector<nlohmann::json> found;
        for (auto& entry : site_->Log()) {
            if (entry["method"] == method && entry["path"] == path) found.push_back(entry);
        }
        return found;
    }

    TempDir dir_;
    std::unique_ptr<SiteSimProcess> site_;
};

}  // namespace velmora::test
