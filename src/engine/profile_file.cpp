/*
 * Keeps an INI file's sections and keys in memory in file order and writes them back whole. Load
 * feeds inih's callbacks into sections_. Value and SetValue look names up without regard to ASCII
 * case and take the first match. Save turns the list back into text through Text, writes it to a
 * randomly named file beside the target and moves that file into place. readFailed_ is set only by
 * Load, to tell an unreadable file from a missing one.
 */
#include "engine/profile_file.h"

#include "platform/profile_parse_options.h"

#include <ini.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include "platform/system_files.h"

namespace velmora {
namespace {

// How many random names CreateBeside tries while each one it draws is already taken.
constexpr int kNameAttempts = 16;

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return true;
}

// Eight hex digits, four from the low 16 bits of each of two random draws, least significant digit
// first.
std::string RandomHex() {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::random_device random;
    std::string text;
    for (int i = 0; i < 2; ++i) {
        unsigned value = random();
        for (int j = 0; j < 4; ++j, value >>= 4) text.push_back(kDigits[value & 0xF]);
    }
    return text;
}

// A new file of its own beside `target`; nothing when none can be made.
std::FILE* CreateBeside(const std::filesystem::path& target, std::filesystem::path& created) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::filesystem::path candidate = target;
        candidate += ".new-" + RandomHex();
        // Fails rather than write into a file that is already there.
        if (std::FILE* file = CreateNewFile(candidate)) {
            created = std::move(candidate);
            return file;
        }
        // Only a name clash is worth another try; any other failure ends the search at once.
        if (errno != EEXIST) return nullptr;
    }
    return nullptr;
}

}  // namespace

ProfileFile ProfileFile::Load(const std::filesystem::path& path) {
    SetProfileParseOptions();
    ProfileFile profile;
    std::FILE* file = OpenStream(path, "rb");
    if (file == nullptr) {
        // A missing file, or a path that runs through a non-folder, gives an empty profile that is
        // not marked failed, so Save may create the file.
        profile.readFailed_ = errno != ENOENT && errno != ENOTDIR;
        return profile;
    }
    const int parsed = ini_parse_file(file, &ProfileFile::OnKey, &profile);
    // inih reads a failed read as the end of the file: only the stream knows.
    const bool failed = parsed < 0 || std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        // Partly read content is dropped so that a caller cannot save a partial copy over the
        // file.
        profile.sections_.clear();
        profile.readFailed_ = true;
    }
    return profile;
}

int ProfileFile::OnKey(void* user, const char* section, const char* name, const char* value) {
    auto& sections = static_cast<ProfileFile*>(user)->sections_;
    // inih names the section of every key; a change of spelling starts the next section.
    if (sections.empty() || sections.back().name != section) sections.push_back({section, {}});
    Key key{name, std::nullopt};
    if (value != nullptr) key.value = value;
    sections.back().keys.push_back(std::move(key));
    // Nonzero tells inih to go on parsing.
    return 1;
}

std::size_t ProfileFile::FindSection(std::string_view name) const {
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        if (SameName(sections_[i].name, name)) return i;
    }
    return sections_.size();
}

std::optional<std::string> ProfileFile::Value(std::string_view section,
                                              std::string_view key) const {
    const std::size_t found = FindSection(section);
    if (found == sections_.size()) return std::nullopt;
    for (const Key& entry : sections_[found].keys) {
        if (!SameName(entry.name, key)) continue;
        if (!entry.value) return std::nullopt;
        const std::string& value = *entry.value;
        // Example: "abc" and 'abc' both give abc, while "abc' and a lone " come back unchanged.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front()) {
            return value.substr(1, value.size() - 2);
        }
        return value;
    }
    return std::nullopt;
}

void ProfileFile::SetValue(std::string_view section, std::string_view key, std::string_view value) {
    // Example: "a\r\nb" becomes "a"; the view is built with length 3 so that NUL is one of the
    // stop characters.
    value = value.substr(0, value.find_first_of(std::string_view("\r\n\0", 3)));
    std::size_t found = FindSection(section);
    if (found == sections_.size()) {
        // Keys above every section line can only be written first.
        found = section.empty() ? 0 : sections_.size();
        // Index 0 keeps an unnamed section first, where Text writes it without a header line.
        sections_.insert(sections_.begin() + static_cast<std::ptrdiff_t>(found),
                         Section{std::string(section), {}});
    }
    std::vector<Key>& keys = sections_[found].keys;
    for (Key& entry : keys) {
        if (SameName(entry.name, key)) {
            entry.value = std::string(value);
            return;
        }
    }
    // A key not found is appended with the spelling the caller gave.
    keys.push_back({std::string(key), std::string(value)});
}

std::string ProfileFile::Text() const {
    std::string text;
    for (const Section& section : sections_) {
        // Only keys above every section line go without one.
        if (!section.name.empty() || &section != &sections_.front()) {
            text += "[" + section.name + "]\r\n";
        }
        for (const Key& key : section.keys) {
            text += key.name;
            // A key without a value goes back as its bare name, as it was read.
            if (key.value) text += "=" + *key.value;
            text += "\r\n";
        }
    }
    return text;
}

bool ProfileFile::Save(const std::filesystem::path& path) const {
    namespace fs = std::filesystem;
    std::error_code error;
    // Replacing a link would cut it from the file it stands for.
    fs::path target = path;
    if (fs::is_symlink(fs::symlink_status(path, error))) {
        // canonical resolves the whole chain, so a link to a link writes the final file.
        target = fs::canonical(path, error);
        if (error) return false;
    }
    const fs::file_status old = fs::status(target, error);
    const bool replacing = fs::exists(old);
    error.clear();  // a file not there yet is no failure
    // The profile functions refuse a read-only file; a rename would not.
    if (replacing && (old.permissions() & fs::perms::owner_write) == fs::perms::none) {
        return false;
    }

    fs::path temporary;
    std::FILE* file = CreateBeside(target, temporary);
    if (file == nullptr) return false;
    const std::string text = Text();
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    written = std::fclose(file) == 0 && written;
    // The new file takes the old file's permission bits; a file that did not exist keeps the ones
    // it was created with.
    if (written && replacing) fs::permissions(temporary, old.permissions(), error);
    // Skipped when copying the permissions failed, so the old file is not replaced by one with
    // other permissions.
    if (written && !error) MoveIntoPlace(temporary, target, error);
    if (!written || error) {
        std::error_code ignored;
        // The leftover .new- file is removed, and a failure to remove it is not reported.
        fs::remove(temporary, ignored);
        return false;
    }
    return true;
}

}  // namespace velmora
