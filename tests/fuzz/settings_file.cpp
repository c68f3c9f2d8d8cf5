// A settings file of arbitrary bytes: read, written back, and read again to the same values.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/profile_file.h"
#include "engine/program_settings.h"
#include "fuzz_support.h"

using velmora::fuzz::Require;

namespace {

// The keys the program reads, and one it does not know, in the cases a user might write.
constexpr const char* kKeys[] = {"SetHeader",    "Wait",           "ChkCount", "Count",
                                 "ListEncoding", "OutputEncoding", "Source",   "Match",
                                 "MatchReport",  "SiteUrl",        "siteurl",  "Other"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static velmora::fuzz::ScratchFile input;
    static const std::filesystem::path saved = input.Path().string() + ".ini";
    input.Write(data, size);

    const velmora::ProfileFile read = velmora::ProfileFile::Load(input.Path());
    const velmora::ProgramSettings settings = velmora::ReadProgramSettings(read);

    // What was read is written back whole, unknown keys included, and reads the same.
    Require(read.Save(saved), "a profile read can be saved");
    const velmora::ProfileFile again = velmora::ProfileFile::Load(saved);
    for (const char* section : {"Config", "config", "Other", ""}) {
        for (const char* key : kKeys) {
            Require(read.Value(section, key) == again.Value(section, key),
                    "every value reads the same after a save");
        }
    }
    Require(velmora::ReadProgramSettings(again) == settings, "the settings read the same");

    // The program's own save gives a file that reads as the settings it was given.
    velmora::ProfileFile written = again;
    velmora::WriteProgramSettings(settings, written);
    Require(written.Save(saved), "the settings can be saved");
    velmora::ProgramSettings back = velmora::ReadProgramSettings(velmora::ProfileFile::Load(saved));
    Require(back == settings, "saved settings read back as they were");
    std::filesystem::remove(saved);
    return 0;
}
