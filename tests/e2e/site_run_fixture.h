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
#include <string_view>
#include <thread>
#include <vector>

#include "support/process.h"
#include "support/site_sim_process.h"
#include "support/test_files.h"

namespace velmora::test {

inline constexpr const char* kOutputHeader = "\"法人番号\",\"会社名\",\"住所\",\"取得元URL\"\r\n";
inline constexpr const char* kUnreachableShown =
    "サイトへのアクセスができませんでした。\nしばらく時間を置いてから再度実行してください。\n";
/** The end message of a run that could not reach the site, naming the line to resume from. */
inline std::string UnreachableShown(std::size_t resumeLine) {
    const std::string line = std::to_string(resumeLine);
    return kUnreachableShown + line + "行目から再開できます。 (--start-row " + line + ")\n";
}
inline constexpr const char* kWarmUpPath = "/henkorireki-johoto.html?selHouzinNo=7000012050002";

/** One output line as UTF-8: four quoted values and CR LF. */
inline std::string OutputLine(const std::string& number, const std::string& name,
                              const std::string& address, const std::string& sourceUrl) {
    return "\"" + number + "\",\"" + name + "\",\"" + address + "\",\"" + sourceUrl + "\"\r\n";
}

/**
 * Every line ends in CR LF and holds four quoted values, each one line of text: no line cut short
 * or broken up, no control character inside a value (none is ever a code page 932 trail byte).
 */
inline void ExpectCompleteOutput(const std::string& output, const std::string& context) {
    const std::string header = Sjis(kOutputHeader);
    ASSERT_TRUE(output.starts_with(header)) << context;
    std::size_t start = header.size();
    while (start < output.size()) {
        const std::size_t end = output.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << context << ": last line cut";
        const std::string_view line(output.data() + start, end - start);
        bool whole = line.size() >= 2 && line.front() == '"' && line.back() == '"';
        std::size_t separators = 0;
        for (std::size_t i = 1; whole && i + 1 < line.size(); ++i) {
            if (static_cast<unsigned char>(line[i]) < 0x20) whole = false;
            if (line[i] != '"') continue;
            whole = line.substr(i, 3) == "\",\"";
            ++separators;
            i += 2;
        }
        EXPECT_TRUE(whole && separators == 3) << context << ": " << line.substr(0, 300);
        start = end + 2;
    }
}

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
