#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

/**
 * A settings (INI) file as the Windows profile functions see it: section and key names match
 * without regard to ASCII case, the first match wins, and saving keeps every section and key of
 * the file, unknown ones included, in their order and spelling.
 *
 * Read with inih, so the file keeps what inih reports: `key=value` and `key: value` lines (saved
 * with `=`; names and values trimmed of ASCII spaces, a UTF-8 BOM skipped), every duplicate,
 * and lines without `=` as keys without a value (read as absent, written back as they were).
 * Dropped on reading, so missing after a save: comments, blank lines, sections without keys and
 * broken section lines. A `;` inside a value and an indented line are no comment and no
 * continuation, as on Windows. Section names keep their first 49 bytes (inih's limit).
 */
class ProfileFile {
  public:
    /**
     * The file at `path`; a missing or unreadable one is an empty profile. ReadFailed() tells
     * the second apart, for a caller that must not save over a file it could not read.
     */
    static ProfileFile Load(const std::filesystem::path& path);

    /** The file was there but could not be read (permissions, a folder, an I/O error). */
    bool ReadFailed() const { return readFailed_; }

    /**
     * The value of the first key `key` of the first section `section`, both in any ASCII case;
     * nothing when there is none or the line has no `=`. Quotes around the whole value (" or ')
     * are dropped, as GetPrivateProfileString does.
     */
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;

    /**
     * Sets the key found as Value() finds it, keeping its place and spelling; a new key goes at
     * the end of its section, a new section at the end of the file. A line break in `value`
     * ends it, as reading the saved file back would.
     */
    void SetValue(std::string_view section, std::string_view key, std::string_view value);

    /**
     * Writes `[Section]` and `key=value` lines with CR LF to a new file beside `path`, then puts
     * it in place of `path` in one step, so a crash leaves the old file or the new one. A link
     * is followed and the file it names replaced. False, with nothing left behind, when the
     * file cannot be written or is marked read-only.
     */
    bool Save(const std::filesystem::path& path) const;

  private:
    struct Key {
        std::string name;
        std::optional<std::string> value;  // nothing for a line without '='
    };
    struct Section {
        std::string name;  // "" for the keys above the first section line
        std::vector<Key> keys;
    };

    static int OnKey(void* user, const char* section, const char* name, const char* value);
    std::size_t FindSection(std::string_view name) const;  // sections_.size() when none
    std::string Text() const;

    std::vector<Section> sections_;
    bool readFailed_ = false;
};

}  // namespace velmora
