#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

/**
 * Splits one line of a list file into its fields. Commas separate; a field opening with a double
 * quote runs to the next lone double quote (a doubled one stands for one quote, commas inside are
 * plain text) and text after its closing quote becomes a further field; a quote never closed runs
 * to the end of the line. A trailing comma adds an empty last field; an empty line has no fields.
 * Nothing is trimmed.
 */
void SplitListLine(std::string_view line, std::vector<std::string>& fields);
std::vector<std::string> SplitListLine(std::string_view line);

/**
 * Reads a list file line by line as raw bytes. Lines end at CR LF, CR or LF; a NUL byte ends the
 * text; a break after the last line adds no line. Memory stays bounded by the longest line.
 */
class ListLineReader {
  public:
    ListLineReader() = default;
    ~ListLineReader();
    ListLineReader(const ListLineReader&) = delete;
    ListLineReader& operator=(const ListLineReader&) = delete;

    /** False when the file cannot be opened for reading (missing, no access, a folder). */
    bool Open(const std::filesystem::path& path);

    /** Next line into `line`; false at the end of the text or on a read error. */
    bool Next(std::string& line);

    /** True when reading stopped on an error rather than at the end of the text. */
    bool Failed() const { return failed_; }

  private:
    int NextByte();

    std::FILE* file_ = nullptr;
    std::vector<char> buffer_;
    std::size_t position_ = 0;
    std::size_t filled_ = 0;
    bool ended_ = false;
    bool failed_ = false;
    bool skipLineFeed_ = false;
};

/** Number of lines of a list file, empty lines included; nothing when it cannot be read. */
std::optional<std::size_t> CountListLines(const std::filesystem::path& path);

/** The first `maxLines` lines of a list file; nothing when it cannot be read. */
std::optional<std::vector<std::string>> ReadListHead(const std::filesystem::path& path,
                                                     std::size_t maxLines);

}  // namespace velmora
