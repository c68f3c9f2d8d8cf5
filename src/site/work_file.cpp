/*
 * Gives each run its own file for site pages. Create picks a random "tmp-<16 hex digits>.dat"
 * name, creates it only where no such file exists, and tries again on a clash. Remove deletes the
 * file, and IsWorkFileName recognizes these names and "tmp.dat" in any letter case.
 */
#include "site/work_file.h"

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include "platform/system_files.h"

namespace velmora {
namespace {

constexpr int kNameAttempts = 16;

std::string RandomHex() {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::random_device random;
    std::string text;
    // Four draws, each giving its low four nibbles, make 16 hex digits; only the low 16 bits of
    // each draw are used.
    for (int i = 0; i < 4; ++i) {
        unsigned value = random();
        for (int j = 0; j < 4; ++j, value >>= 4) text.push_back(kDigits[value & 0xF]);
    }
    return text;
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool WorkFile::Create(const std::filesystem::path& folder) {
    Remove();
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::filesystem::path candidate = folder / ("tmp-" + RandomHex() + ".dat");
        // Fails rather than open a file that is already there.
        if (std::FILE* file = CreateNewFile(candidate)) {
            const bool closed = std::fclose(file) == 0;
            path_ = candidate;
            // A file whose close fails is deleted again, and Create returns false.
            if (!closed) Remove();
            return closed;
        }
        // Only a name clash earns another try. Any other error, or 16 clashes, gives false.
        if (errno != EEXIST) return false;
    }
    return false;
}

void WorkFile::Remove() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
    path_.clear();
}

bool IsWorkFileName(std::string_view fileName) {
    std::string name;
    for (const char c : fileName) name.push_back(LowerAscii(c));
    if (name == "tmp.dat") return true;
    // "tmp-.dat" has 8 bytes and is rejected. Any count of hex digits passes: "TMP-0A.DAT" lowers
    // to "tmp-0a.dat" and is accepted.
    if (!name.starts_with("tmp-") || !name.ends_with(".dat") || name.size() <= 8) return false;
    const std::string_view middle = std::string_view(name).substr(4, name.size() - 8);
    return middle.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

}  // namespace velmora
