#include "text/list_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <limits>

#include "text/cp932_text.h"
#include "text/encoding.h"

namespace velmora {
namespace {

using ErrorKind = ListReadError::Kind;

constexpr std::size_t kReadBlock = 1 << 16;
constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

// Position of the next comma at or after `pos` on a character boundary, or the line's end.
std::size_t NextComma(std::string_view line, std::size_t pos) {
    while (pos < line.size() && line[pos] != ',') pos += CharLengthAt(line, pos);
    return pos;
}

// `text` holds at least one byte more than `limit`, so a character across the limit is seen whole.
void CutOnCharBoundary(std::string& text, std::size_t limit) {
    std::size_t pos = 0;
    while (pos < limit) {
        const std::size_t length = CharLengthAt(text, pos);
        if (pos + length > limit) break;
        pos += length;
    }
    text.resize(pos);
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

std::optional<ListEncoding> ParseListEncoding(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    for (const ListEncoding encoding :
         {ListEncoding::Auto, ListEncoding::Cp932, ListEncoding::Utf8}) {
        if (lower == ListEncodingName(encoding)) return encoding;
    }
    return std::nullopt;
}

std::string_view ListEncodingName(ListEncoding encoding) {
    switch (encoding) {
        case ListEncoding::Cp932:
            return "cp932";
        case ListEncoding::Utf8:
            return "utf-8";
        case ListEncoding::Auto:
            break;
    }
    return "auto";
}

// Turns a list file into code page 932 blocks and cuts them into records. Every block is scanned
// by one loop that tracks the quote state byte by byte: in code page 932 the bytes that matter
// (quote, comma, CR, LF, NUL) are never the second byte of a character.
class ListRecordScanner {
  public:
    ListRecordScanner() = default;
    ~ListRecordScanner() {
        if (file_ != nullptr) std::fclose(file_);
    }
    ListRecordScanner(const ListRecordScanner&) = delete;
    ListRecordScanner& operator=(const ListRecordScanner&) = delete;

    ErrorKind Open(const std::filesystem::path& path, ListEncoding encoding);

    // Asked before every raw block is read; null for none.
    void SetStopCheck(const std::function<bool()>* stopRequested) {
        stopRequested_ = stopRequested;
    }

    // Raw bytes to read at most; reaching it ends the text early, which BudgetSpent() then tells.
    void SetRawByteBudget(std::size_t bytes) { rawBudget_ = bytes; }

    // Reads the next record into `line`, keeping at most `keepBytes` of it; a record over
    // `maxBytes` is an error. False at the end of the text or on an error. After UnclosedQuote,
    // `line` holds what was kept of the open record.
    bool Next(std::string& line, std::size_t keepBytes, std::size_t maxBytes);

    // Code page 932 bytes of the record read last, kept or not.
    std::size_t RecordBytes() const { return recordBytes_; }
    std::size_t RecordNumber() const { return recordNumber_; }
    const ListReadError& Error() const { return error_; }
    bool BudgetSpent() const { return budgetSpent_; }

  private:
    bool Refill();
    std::size_t ChooseDecoder(std::string_view firstBlock);
    bool Keep(std::string& line, const char* bytes, std::size_t count, std::size_t keepBytes,
              std::size_t maxBytes);

    std::FILE* file_ = nullptr;
    ListEncoding encoding_ = ListEncoding::Auto;
    std::unique_ptr<UnicodeToCp932Stream> decoder_;  // none for code page 932 files
    std::vector<char> raw_;
    std::string decoded_;
    char* block_ = nullptr;  // code page 932 bytes: part of raw_ or decoded_
    std::size_t blockSize_ = 0;
    std::size_t position_ = 0;
    std::size_t rawRead_ = 0;
    std::size_t rawBudget_ = kNoLimit;
    const std::function<bool()>* stopRequested_ = nullptr;
    bool firstBlock_ = true;
    bool inputEnded_ = false;
    bool budgetSpent_ = false;
    bool skipLineFeed_ = false;
    std::size_t recordBytes_ = 0;
    std::size_t recordNumber_ = 0;
    ListReadError error_;
};

ErrorKind ListRecordScanner::Open(const std::filesystem::path& path, ListEncoding encoding) {
    // Without O_NONBLOCK, opening a FIFO would wait for a writer before we could refuse it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return ErrorKind::Unreadable;
    struct stat info {};
    ErrorKind kind = ErrorKind::None;
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        kind = ErrorKind::Unreadable;
    } else if (!S_ISREG(info.st_mode)) {
        kind = ErrorKind::NotRegularFile;  // a run reads the list twice: count, then rows
    } else {
        const int flags = fcntl(fd, F_GETFL);
        if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        file_ = fdopen(fd, "rb");
        if (file_ == nullptr) kind = ErrorKind::Unreadable;
    }
    if (kind != ErrorKind::None) {
        ::close(fd);
        return kind;
    }
    encoding_ = encoding;
    raw_.resize(kReadBlock);
    return ErrorKind::None;
}

std::size_t ListRecordScanner::ChooseDecoder(std::string_view firstBlock) {
    const auto startsWith = [&](std::string_view mark) { return firstBlock.starts_with(mark); };
    const std::string_view utf8Mark = "\xEF\xBB\xBF";
    std::optional<UnicodeForm> form;
    std::size_t markLength = 0;
    if (encoding_ == ListEncoding::Utf8) {
        form = UnicodeForm::Utf8;
        if (startsWith(utf8Mark)) markLength = utf8Mark.size();
    } else if (encoding_ == ListEncoding::Auto) {
        if (startsWith(utf8Mark)) {
            form = UnicodeForm::Utf8;
            markLength = utf8Mark.size();
        } else if (startsWith("\xFF\xFE")) {
            form = UnicodeForm::Utf16Le;
            markLength = 2;
        } else if (startsWith("\xFE\xFF")) {
            form = UnicodeForm::Utf16Be;
            markLength = 2;
        }
    }
    if (form) decoder_ = std::make_unique<UnicodeToCp932Stream>(*form);
    return markLength;
}

bool ListRecordScanner::Refill() {
    for (;;) {
        if (inputEnded_) return false;
        if (stopRequested_ != nullptr && *stopRequested_ && (*stopRequested_)()) {
            error_ = {ErrorKind::Stopped, 0};
            inputEnded_ = true;
            return false;
        }
        const std::size_t wanted = std::min(raw_.size(), rawBudget_ - rawRead_);
        if (wanted == 0) {
            // Budget spent: something was left unread only if one more byte is there.
            budgetSpent_ = std::fgetc(file_) != EOF;
            inputEnded_ = true;
            return false;
        }
        const std::size_t got = std::fread(raw_.data(), 1, wanted, file_);
        rawRead_ += got;
        if (got < wanted && std::ferror(file_)) {
            error_ = {ErrorKind::ReadFailed, recordNumber_ + 1};
            inputEnded_ = true;
            return false;
        }
        const bool atEnd = got < wanted;
        std::size_t markLength = 0;
        if (firstBlock_) {
            firstBlock_ = false;
            markLength = ChooseDecoder(std::string_view(raw_.data(), got));
        }
        if (decoder_) {
            decoded_.clear();
            decoder_->Convert(std::string_view(raw_.data() + markLength, got - markLength),
                              decoded_);
            if (atEnd) decoder_->Finish(decoded_);
            block_ = decoded_.data();
            blockSize_ = decoded_.size();
        } else {
            block_ = raw_.data() + markLength;
            blockSize_ = got - markLength;
        }
        position_ = 0;
        inputEnded_ = atEnd;
        if (blockSize_ > 0) return true;
    }
}

bool ListRecordScanner::Keep(std::string& line, const char* bytes, std::size_t count,
                             std::size_t keepBytes, std::size_t maxBytes) {
    if (count > maxBytes - recordBytes_) {
        error_ = {ErrorKind::LineTooLong, recordNumber_ + 1};
        return false;
    }
    recordBytes_ += count;
    if (line.size() < keepBytes) line.append(bytes, std::min(count, keepBytes - line.size()));
    return true;
}

bool ListRecordScanner::Next(std::string& line, std::size_t keepBytes, std::size_t maxBytes) {
    line.clear();
    recordBytes_ = 0;
    if (error_.kind != ErrorKind::None) return false;
    // A quote opens a quoted field only where a field starts; inside one, a quote followed by
    // another is a doubled quote and any other quote closes it, which only the next byte tells.
    bool fieldStart = true;
    bool inQuotes = false;
    bool quotePending = false;
    for (;;) {
        if (position_ == blockSize_ && !Refill()) {
            if (error_.kind != ErrorKind::None) return false;
            if (inQuotes && !quotePending && !budgetSpent_) {
                error_ = {ErrorKind::UnclosedQuote, recordNumber_ + 1};
                return false;
            }
            if (recordBytes_ == 0) return false;
            ++recordNumber_;
            return true;
        }
        if (skipLineFeed_) {
            skipLineFeed_ = false;
            if (block_[position_] == '\n') {
                ++position_;
                continue;
            }
        }
        char* const data = block_;
        const std::size_t end = blockSize_;
        const std::size_t start = position_;
        std::size_t pos = start;
        bool recordEnded = false;
        while (pos < end) {
            const auto byte = static_cast<unsigned char>(data[pos]);
            if (inQuotes) {
                if (!quotePending) {
                    if (byte == '"') {
                        quotePending = true;
                    } else if (byte == 0) {
                        data[pos] = ' ';
                    }
                    ++pos;
                    continue;
                }
                quotePending = false;
                if (byte == '"') {
                    ++pos;
                    continue;
                }
                inQuotes = false;  // the quote before closed the field; this byte is outside
            }
            if (byte > '"' && byte != ',') {
                fieldStart = false;
            } else if (byte == '\r' || byte == '\n') {
                recordEnded = true;
                break;
            } else if (byte == ',') {
                fieldStart = true;
            } else {
                if (byte == '"' && fieldStart) inQuotes = true;
                if (byte == 0) data[pos] = ' ';
                fieldStart = false;
            }
            ++pos;
        }
        if (!Keep(line, data + start, pos - start, keepBytes, maxBytes)) return false;
        if (recordEnded) {
            skipLineFeed_ = data[pos] == '\r';
            position_ = pos + 1;
            ++recordNumber_;
            return true;
        }
        position_ = pos;
    }
}

ListLineReader::ListLineReader() = default;
ListLineReader::~ListLineReader() = default;

bool ListLineReader::Open(const std::filesystem::path& path, ListEncoding encoding) {
    scanner_ = std::make_unique<ListRecordScanner>();
    openError_ = {};
    const ErrorKind kind = scanner_->Open(path, encoding);
    if (kind == ErrorKind::None) return true;
    scanner_.reset();
    openError_ = {kind, 0};
    return false;
}

bool ListLineReader::Next(std::string& line) {
    if (scanner_ && scanner_->Next(line, kMaxListLineBytes, kMaxListLineBytes)) return true;
    line.clear();
    return false;
}

const ListReadError& ListLineReader::Error() const {
    return scanner_ ? scanner_->Error() : openError_;
}

std::size_t ListLineReader::LineNumber() const { return scanner_ ? scanner_->RecordNumber() : 0; }

ListCount CountListLines(const std::filesystem::path& path, ListEncoding encoding,
                         const std::function<bool()>& stopRequested) {
    ListCount count;
    ListRecordScanner scanner;
    if (const ErrorKind kind = scanner.Open(path, encoding); kind != ErrorKind::None) {
        count.error = {kind, 0};
        return count;
    }
    scanner.SetStopCheck(&stopRequested);
    std::string nothingKept;
    while (scanner.Next(nothingKept, 0, kMaxListLineBytes)) ++count.lines;
    count.error = scanner.Error();
    return count;
}

ListPreview ReadListPreview(const std::filesystem::path& path, std::size_t maxLines,
                            ListEncoding encoding) {
    ListPreview preview;
    ListRecordScanner scanner;
    if (const ErrorKind kind = scanner.Open(path, encoding); kind != ErrorKind::None) {
        preview.error = {kind, 0};
        return preview;
    }
    scanner.SetRawByteBudget(kPreviewByteBudget);
    std::string line;
    while (preview.lines.size() < maxLines) {
        // One byte over the limit shows whether the character at the limit is cut.
        const bool read = scanner.Next(line, kPreviewLineBytes + 1, kNoLimit);
        // A quote left open at the end is the run's refusal; the preview shows the record as read.
        if (!read && scanner.Error().kind != ErrorKind::UnclosedQuote) break;
        if (scanner.RecordBytes() > kPreviewLineBytes) {
            CutOnCharBoundary(line, kPreviewLineBytes);
            preview.cut = true;
        }
        preview.lines.push_back(line);
        if (!read) break;
    }
    if (scanner.BudgetSpent() || scanner.Error().kind == ErrorKind::ReadFailed) preview.cut = true;
    return preview;
}

}  // namespace velmora
