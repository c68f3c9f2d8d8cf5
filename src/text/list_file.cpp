#include "text/list_file.h"

#include <sys/stat.h>

#include "text/cp932_text.h"

namespace velmora {
namespace {

constexpr std::size_t kReadBlock = 1 << 16;

// Position of the next comma at or after `pos` on a character boundary, or the line's end.
std::size_t NextComma(std::string_view line, std::size_t pos) {
    while (pos < line.size() && line[pos] != ',') pos += CharLengthAt(line, pos);
    return pos;
}

}  // namespace

void SplitListLine(std::string_view line, std::vector<std::string>& fields) {
    fields.clear();
    std::size_t pos = 0;
    while (pos < line.size()) {
        std::string field;
        if (line[pos] == '"') {
            ++pos;
            while (pos < line.size()) {
                if (line[pos] != '"') {
                    const std::size_t length = CharLengthAt(line, pos);
                    field.append(line.substr(pos, length));
                    pos += length;
                } else if (pos + 1 < line.size() && line[pos + 1] == '"') {
                    field.push_back('"');
                    pos += 2;
                } else {
                    ++pos;  // the closing quote
                    break;
                }
            }
        } else {
            const std::size_t end = NextComma(line, pos);
            field.assign(line.substr(pos, end - pos));
            pos = end;
        }
        fields.push_back(std::move(field));
        if (pos < line.size() && line[pos] == ',') {
            ++pos;
            if (pos == line.size()) fields.emplace_back();
        }
    }
}

std::vector<std::string> SplitListLine(std::string_view line) {
    std::vector<std::string> fields;
    SplitListLine(line, fields);
    return fields;
}

ListLineReader::~ListLineReader() {
    if (file_ != nullptr) std::fclose(file_);
}

bool ListLineReader::Open(const std::filesystem::path& path) {
    file_ = std::fopen(path.c_str(), "rb");
    if (file_ == nullptr) return false;
    struct stat info {};
    if (fstat(fileno(file_), &info) != 0 || S_ISDIR(info.st_mode)) {
        std::fclose(file_);
        file_ = nullptr;
        return false;
    }
    buffer_.resize(kReadBlock);
    return true;
}

int ListLineReader::NextByte() {
    if (position_ == filled_) {
        if (ended_ || file_ == nullptr) return EOF;
        filled_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
        position_ = 0;
        if (filled_ == 0) {
            failed_ = std::ferror(file_) != 0;
            ended_ = true;
            return EOF;
        }
    }
    return static_cast<unsigned char>(buffer_[position_++]);
}

bool ListLineReader::Next(std::string& line) {
    line.clear();
    if (ended_ && position_ == filled_) return false;
    bool hasText = false;
    for (;;) {
        const int byte = NextByte();
        if (byte == EOF || byte == 0) {
            ended_ = true;
            position_ = filled_;  // a NUL ends the text: drop whatever follows it
            return hasText;
        }
        const bool afterCarriageReturn = skipLineFeed_;
        skipLineFeed_ = false;
        if (byte == '\n' && afterCarriageReturn) continue;
        if (byte == '\r' || byte == '\n') {
            skipLineFeed_ = byte == '\r';
            return true;
        }
        hasText = true;
        line.push_back(static_cast<char>(byte));
    }
}

std::optional<std::size_t> CountListLines(const std::filesystem::path& path) {
    ListLineReader reader;
    if (!reader.Open(path)) return std::nullopt;
    std::size_t count = 0;
    std::string line;
    while (reader.Next(line)) ++count;
    if (reader.Failed()) return std::nullopt;
    return count;
}

std::optional<std::vector<std::string>> ReadListHead(const std::filesystem::path& path,
                                                     std::size_t maxLines) {
    ListLineReader reader;
    if (!reader.Open(path)) return std::nullopt;
    std::vector<std::string> lines;
    std::string line;
    while (lines.size() < maxLines && reader.Next(line)) lines.push_back(line);
    if (reader.Failed()) return std::nullopt;
    return lines;
}

}  // namespace velmora
