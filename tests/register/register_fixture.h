#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "matching/name_key.h"
#include "register/register_import.h"
#include "register/register_store.h"
#include "support/download_data.h"
#include "support/test_files.h"
#include "text/encoding.h"

namespace velmora::reg {

inline void PrintTo(const RegisterEntry& entry, std::ostream* out) {
    *out << "{" << entry.number << " " << entry.name << " " << entry.prefectureCode << "/"
         << entry.cityCode << " position " << entry.position << (entry.hidden ? " hidden" : "")
         << (entry.closeDate.empty() ? "" : " closed " + entry.closeDate) << "}";
}

using test::DownloadRow;
using Rows = std::vector<DownloadRow>;

/** A current corporation of Tokyo's Chiyoda (13/101) unless told otherwise. */
inline DownloadRow Corporation(std::uint64_t serial, std::string name,
                               std::string prefectureCode = "13", std::string cityCode = "101") {
    DownloadRow row;
    row.sequenceNumber = std::to_string(serial);
    row.corporateNumber = test::CorporateNumberFrom(1000000 + serial);
    row.name = std::move(name);
    row.prefectureName = prefectureCode == "13" ? "東京都" : "大阪府";
    row.cityName = cityCode == "101" ? "千代田区" : cityCode == "102" ? "中央区" : "北区";
    row.streetNumber = "本町" + std::to_string(serial) + "番";
    row.prefectureCode = std::move(prefectureCode);
    row.cityCode = std::move(cityCode);
    return row;
}

/** The entry the register should hold for `row` at `position`. */
inline RegisterEntry EntryOf(const DownloadRow& row, std::int64_t position) {
    RegisterEntry entry;
    entry.number = row.corporateNumber;
    entry.name = row.name;
    entry.prefectureName = row.prefectureName;
    entry.cityName = row.cityName;
    entry.streetNumber = row.streetNumber;
    entry.prefectureCode = row.prefectureCode;
    entry.cityCode = row.cityCode;
    entry.postCode = row.postCode;
    entry.kind = row.kind;
    entry.addressOutside = row.addressOutside;
    entry.closeDate = row.closeDate;
    entry.closeCause = row.closeCause;
    entry.successorNumber = row.successorCorporateNumber;
    entry.changeDate = row.changeDate;
    entry.updateDate = row.updateDate;
    entry.furigana = row.furigana;
    entry.hidden = row.hihyoji == "1";
    entry.position = position;
    return entry;
}

/** The name key of a UTF-8 name, as a list row's code page 932 name gives it. */
inline std::string KeyOf(std::string_view utf8Name) { return ExactNameKey(ToCp932(utf8Name)); }

/** A failure as text, for the message of a failed check. */
inline std::string Describe(const std::optional<Failure>& failure) {
    if (!failure) return "no failure";
    return "code " + std::to_string(static_cast<int>(failure->code)) + " \"" + failure->detail +
           "\" line " + std::to_string(failure->line);
}

inline std::string Describe(const Result<void>& result) {
    return Describe(result.has_value() ? std::nullopt : std::optional<Failure>(result.error()));
}

/** The entry a number lookup found, if any; a failed lookup fails the test. */
inline std::optional<RegisterEntry> EntryFound(const Result<std::optional<RegisterEntry>>& answer) {
    if (!answer) {
        ADD_FAILURE() << "lookup failed: " << answer.error().detail;
        return std::nullopt;
    }
    return *answer;
}

/** A data folder with its register and lock file, and the download files written beside. */
class RegisterFixture : public ::testing::Test {
  protected:
    std::filesystem::path Write(const std::string& name, const Rows& rows,
                                test::DownloadFileOptions options = {}) {
        const auto path = dir_ / name;
        test::WriteDownloadFile(path, rows, options);
        return path;
    }

    ImportOutcome Import(const std::vector<std::filesystem::path>& files,
                         const ImportProgressCallback& progress = {},
                         const ShrinkConfirmation& confirmShrink = {}) {
        return ImportDownloadFiles(paths_, files, progress, stop_.get_token(), confirmShrink);
    }

    /** Imports files that must be imported; the test stops otherwise. */
    void ImportOrFail(const std::vector<std::filesystem::path>& files) {
        const ImportOutcome outcome = Import(files);
        ASSERT_EQ(outcome.end, ImportOutcome::End::Completed) << Describe(outcome.failure);
    }

    Register OpenRegister() {
        auto opened = Register::Open(paths_.registerFile);
        if (!opened) {
            ADD_FAILURE() << "register refused: " << opened.error().detail;
            throw std::runtime_error("no register");
        }
        return std::move(*opened);
    }

    /** The names in the data folder that are neither inputs nor the register and its lock. */
    std::set<std::string> Leftovers() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.Path())) {
            const std::string name = entry.path().filename().string();
            if (name != "corporations.db" && name != "corporations.lock" &&
                !name.ends_with(".csv") && !name.ends_with(".zip")) {
                names.insert(name);
            }
        }
        return names;
    }

    test::TempDir dir_;
    RegisterPaths paths_{dir_ / "corporations.db", dir_ / "corporations.lock"};
    std::stop_source stop_;
};

}  // namespace velmora::reg
