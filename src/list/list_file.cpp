#include "list/list_file.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/system_files.h"
#include "text/cp932_text.h"
#include "text/encoding.h"

namespace velmora {
namespace {

using ErrorKind = ListReadError::Kind;

constexpr std::size_t kReadBlock = 1 << 16;
constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

// `text` holds at least one byte more than `limit`, so a character across the limit is seen whole.
void CutOnCharBoundary(Cp932String& text, std::size_t limit) {
    std::size_t pos = 0;
    while (pos < limit) {
        const std::size_t length = CharLengthAt(text, pos);
        if (pos + length > limit) break;
        pos += length;
    }
    text.resize(pos);
}

// Position of the first byte at or below '"' at or after `pos`, or `end`. The bytes that steer the
// record scan (NUL, CR, LF, the quote) are all such bytes and rare in a list, so eight bytes are
// tested at a time. None of them is ever the second byte of a character.
std::size_t NextLowByte(const char* data, std::size_t pos, std::size_t end) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kOnes = 0x0101010101010101;
        constexpr std::uint64_t kHighBits = 0x8080808080808080;
        for (; pos + 8 <= end; pos += 8) {
            std::uint64_t word;
            std::memcpy(&word, data + pos, 8);
            // Marks the first byte at or below '"' exactly; bytes after it may be marked falsely.
            const std::uint64_t low = (word - kOnes * ('"' + 1)) & ~word & kHighBits;
            if (low != 0) return pos + static_cast<std::size_t>(std::countr_zero(low)) / 8;
        }
    }
    for (; pos < end; ++pos) {
        if (static_cast<unsigned char>(data[pos]) <= '"') break;
    }
    return pos;
}

}  // namespace

// Quotes and commas are never the second byte of a character, so plain byte searches find them
// on character boundaries.
void SplitListLine(Cp932View line, std::vector<Cp932View>& fields, Cp932String& unquoted) {
    fields.clear();
    unquoted.clear();
    // Unquoting only shortens, so `unquoted` never grows past this and its views stay valid.
    unquoted.reserve(line.size());
    constexpr auto npos = Cp932View::npos;
    std::size_t pos = 0;
    while (pos < line.size()) {
        if (line[pos] == '"') {
            const std::size_t start = ++pos;
            std::size_t copiedUpTo = npos;  // set once a doubled quote made a copy necessary
            std::size_t end = line.size();
            for (std::size_t quote; (quote = line.find('"', pos)) != npos;) {
                if (quote + 1 < line.size() && line[quote + 1] == '"') {
                    if (copiedUpTo == npos) copiedUpTo = unquoted.size();
                    unquoted.append(line.substr(pos, quote + 1 - pos));  // keeps one quote
                    pos = quote + 2;
                    continue;
                }
                end = quote;
                break;
            }
            if (copiedUpTo == npos) {
                fields.push_back(line.substr(start, end - start));
            } else {
                unquoted.append(line.substr(pos, end - pos));
                fields.push_back(Cp932View(unquoted).substr(copiedUpTo));
            }
            pos = end == line.size() ? end : end + 1;  // past the closing quote
        } else {
            const std::size_t end = std::min(line.find(',', pos), line.size());
            fields.push_back(line.substr(pos, end - pos));
            pos = end;
        }
        if (pos < line.size() && line[pos] == ',') {
            ++pos;
            if (pos == line.size()) fields.emplace_back();
        }
    }
}

void SplitListLine(Cp932View line, std::vector<Cp932String>& fields) {
    std::vector<Cp932View> views;
    Cp932String unquoted;
    SplitListLine(line, views, unquoted);
    fields.assign(views.begin(), views.end());
}

std::vector<Cp932String> SplitListLine(Cp932View line) {
    std::vector<Cp932String> fields;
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

// Turns a list file into code page 932 blocks and cuts them into records. The scan jumps from one
// byte that can change the quote state to the next: in code page 932 those bytes (quote, CR, LF,
// NUL) are never the second byte of a character. A record that lies within one block is handed out
// where it lies; only a record across blocks is copied together.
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
    void SetStop(std::stop_token stop) { stop_ = std::move(stop); }

    // Raw bytes to read at most; reaching it ends the text early, which BudgetSpent() then tells.
    void SetRawByteBudget(std::size_t bytes) { rawBudget_ = bytes; }

    // Reads the next record, keeping at most `keepBytes` of it; a record over `maxBytes` is an
    // error. `record` views the block or the scanner's copy until the next call. False at the end
    // of the text or on an error. After UnclosedQuote, `record` holds what was kept of the open
    // record.
    bool Next(std::string_view& record, std::size_t keepBytes, std::size_t maxBytes);

    // Code page 932 bytes of the record read last, kept or not.
    std::size_t RecordBytes() const { return recordBytes_; }
    std::size_t RecordNumber() const { return recordNumber_; }
    const ListReadError& Error() const { return error_; }
    bool BudgetSpent() const { return budgetSpent_; }
    // The encoding as Open decided it: Auto only where a byte order mark will decide.
    ListEncoding Resolved() const { return resolved_; }

  private:
    // Where the scan of a record stands. A quote opens a quoted field only where a field starts;
    // inside one, a quote followed by another is a doubled quote and any other quote closes it,
    // which only the next byte tells.
    struct QuoteState {
        bool fieldStart = true;
        bool inQuotes = false;
        bool quotePending = false;
    };

    bool Refill();
    std::size_t ChooseDecoder(std::string_view firstBlock);
    // Utf8 when the file is UTF-8 holding something beyond ASCII (all of it, or as much as a raw
    // byte budget set before Open lets the preview read), Auto when it starts with a byte order
    // mark, else Cp932; goes back to its start.
    ListEncoding DecideWithoutMark();
    // Scans the block from position_ and returns where the record ends (its CR or LF), or the
    // block's end. Turns NUL bytes into spaces on the way.
    std::size_t ScanToRecordEnd(QuoteState& state);

    std::FILE* file_ = nullptr;
    ListEncoding encoding_ = ListEncoding::Auto;
    ListEncoding resolved_ = ListEncoding::Auto;
    std::unique_ptr<UnicodeToCp932Stream> decoder_;  // none for code page 932 files
    std::vector<char> raw_;
    std::string decoded_;
    char* block_ = nullptr;  // code page 932 bytes: part of raw_ or decoded_
    std::size_t blockSize_ = 0;
    std::size_t position_ = 0;
    std::size_t rawRead_ = 0;
    std::size_t rawBudget_ = kNoLimit;
    std::stop_token stop_;
    bool firstBlock_ = true;
    bool inputEnded_ = false;
    bool budgetSpent_ = false;
    bool skipLineFeed_ = false;
    std::size_t recordBytes_ = 0;
    std::size_t recordNumber_ = 0;
    std::string kept_;  // a record across blocks, as much as is kept of it
    ListReadError error_;
};

namespace {

ListReadError::Kind OpeningError(const FileOpening& opening) {
    using Kind = ListReadError::Kind;
    // A run reads the list twice (count, then rows), which a pipe cannot give.
    if (opening.kind == FileKind::Other) return Kind::NotRegularFile;
    if (opening.kind == FileKind::Folder) return Kind::Unreadable;
    if (opening.file.IsOpen()) return Kind::None;
    switch (opening.error.number) {
        case ENOENT:
        case ENOTDIR:
            return Kind::Missing;
        // Windows reports a file another program holds without sharing as EACCES.
        case EACCES:
        case EPERM:
        case EBUSY:
            return Kind::Locked;
        default:
            return Kind::Unreadable;
    }
}

}  // namespace

ListReadError CheckListOpens(const std::filesystem::path& path) {
    return {OpeningError(OpenFileForReading(path)), 0};
}

ErrorKind ListRecordScanner::Open(const std::filesystem::path& path, ListEncoding encoding) {
    FileOpening opening = OpenFileForReading(path);
    if (const ErrorKind kind = OpeningError(opening); kind != ErrorKind::None) return kind;
    file_ = fdopen(opening.file.Descriptor(), "rb");
    if (file_ == nullptr) return ErrorKind::Unreadable;
    opening.file.Release();  // the stream closes it
    encoding_ = encoding;
    raw_.resize(kReadBlock);
    // Lists saved by tools other than Excel are often UTF-8 without a mark: a file that reads as
    // UTF-8 through its end, and holds more than ASCII, is one.
    resolved_ = encoding_ == ListEncoding::Auto ? DecideWithoutMark() : encoding_;
    return ErrorKind::None;
}

ListEncoding ListRecordScanner::DecideWithoutMark() {
    std::string pending;  // a block, after the start of a character cut at the last one's end
    bool beyondAscii = false;
    bool valid = true;
    std::size_t scanned = 0;
    for (bool first = true;; first = false) {
        const std::size_t wanted = std::min(raw_.size(), rawBudget_ - scanned);
        const std::size_t got = wanted == 0 ? 0 : std::fread(raw_.data(), 1, wanted, file_);
        if (got == 0) break;
        scanned += got;
        const std::string_view block(raw_.data(), got);
        // A byte order mark decides on its own.
        if (first && (block.starts_with("\xEF\xBB\xBF") || block.starts_with("\xFF\xFE") ||
                      block.starts_with("\xFE\xFF"))) {
            std::rewind(file_);
            return ListEncoding::Auto;
        }
        beyondAscii = beyondAscii || std::any_of(block.begin(), block.end(),
                                                 [](char c) { return (c & 0x80) != 0; });
        pending.append(block);
        const Utf8Check check = CheckUtf8(pending);
        if (check.status == Utf8Check::Invalid) {
            valid = false;
            break;
        }
        pending.erase(0, check.validEnd);
    }
    // A character cut by the budget is no fault: the rest of it lies beyond what is read.
    valid = valid && (pending.empty() || scanned == rawBudget_) && !std::ferror(file_);
    std::clearerr(file_);
    std::rewind(file_);
    return valid && beyondAscii ? ListEncoding::Utf8 : ListEncoding::Cp932;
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
        if (startsWith(utf8Mark) || resolved_ == ListEncoding::Utf8) {
            form = UnicodeForm::Utf8;
            if (startsWith(utf8Mark)) markLength = utf8Mark.size();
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
        if (stop_.stop_requested()) {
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

std::size_t ListRecordScanner::ScanToRecordEnd(QuoteState& state) {
    char* const data = block_;
    const std::size_t end = blockSize_;
    std::size_t pos = position_;
    while (pos < end) {
        if (state.quotePending) {
            state.quotePending = false;
            if (data[pos] == '"') {
                ++pos;
                continue;
            }
            state.inQuotes = false;  // the quote before closed the field; this byte is outside
        }
        const std::size_t from = pos;
        pos = NextLowByte(data, pos, end);
        if (state.inQuotes) {
            if (pos == end) break;
            if (data[pos] == '"') {
                state.quotePending = true;
            } else if (data[pos] == '\0') {
                data[pos] = ' ';
            }
            ++pos;
            continue;
        }
        // Of the bytes skipped, only the last tells whether a field starts here.
        if (pos > from) state.fieldStart = data[pos - 1] == ',';
        if (pos == end) break;
        const char byte = data[pos];
        if (byte == '\r' || byte == '\n') return pos;
        if (byte == '"' && state.fieldStart) state.inQuotes = true;
        if (byte == '\0') data[pos] = ' ';
        state.fieldStart = false;
        ++pos;
    }
    return end;
}

bool ListRecordScanner::Next(std::string_view& record, std::size_t keepBytes,
                             std::size_t maxBytes) {
    record = {};
    kept_.clear();
    recordBytes_ = 0;
    if (error_.kind != ErrorKind::None) return false;
    QuoteState state;
    for (;;) {
        if (position_ == blockSize_ && !Refill()) {
            if (error_.kind != ErrorKind::None) return false;
            record = kept_;
            if (state.inQuotes && !state.quotePending && !budgetSpent_) {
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
        const std::size_t start = position_;
        const std::size_t end = ScanToRecordEnd(state);
        const std::size_t count = end - start;
        if (count > maxBytes - recordBytes_) {
            error_ = {ErrorKind::LineTooLong, recordNumber_ + 1};
            return false;
        }
        const bool recordEnded = end < blockSize_;
        const bool wholeInBlock = recordEnded && recordBytes_ == 0;
        recordBytes_ += count;
        if (wholeInBlock) {
            record = std::string_view(block_ + start, std::min(count, keepBytes));
        } else if (kept_.size() < keepBytes) {
            kept_.append(block_ + start, std::min(count, keepBytes - kept_.size()));
        }
        if (recordEnded) {
            skipLineFeed_ = block_[end] == '\r';
            position_ = end + 1;
            ++recordNumber_;
            if (!wholeInBlock) record = kept_;
            return true;
        }
        position_ = end;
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

bool ListLineReader::Next(Cp932String& line) {
    Cp932View record;
    const bool read = Next(record);
    line.assign(record);
    return read;
}

// The list's text enters the run here: code page 932 bytes as the file held them, or converted
// from Unicode as it was read.
bool ListLineReader::Next(Cp932View& record) {
    std::string_view bytes;
    if (scanner_ && scanner_->Next(bytes, kMaxListLineBytes, kMaxListLineBytes)) {
        record = AsCp932(bytes);
        return true;
    }
    record = {};
    return false;
}

const ListReadError& ListLineReader::Error() const {
    return scanner_ ? scanner_->Error() : openError_;
}

std::size_t ListLineReader::LineNumber() const { return scanner_ ? scanner_->RecordNumber() : 0; }

Failure ListReadError::ToFailure(const std::filesystem::path& list) const {
    const std::string named = list.empty() ? std::string() : PathText(list);
    switch (kind) {
        case Kind::Missing:
            return {FailureCode::ListMissing, named, lineNumber};
        case Kind::Locked:
            return {FailureCode::ListLocked, named, lineNumber};
        case Kind::Unreadable:
            return {FailureCode::ListUnreadable, named, lineNumber};
        case Kind::NotRegularFile:
            return {FailureCode::ListNotRegularFile, {}, lineNumber};
        case Kind::LineTooLong:
            return {FailureCode::ListLineTooLong, {}, lineNumber};
        case Kind::UnclosedQuote:
            return {FailureCode::ListUnclosedQuote, {}, lineNumber};
        case Kind::None:
        case Kind::ReadFailed:
        case Kind::Stopped:
            break;
    }
    return {FailureCode::ListReadFailed, {}, lineNumber};
}

ListCount CountListLines(const std::filesystem::path& path, ListEncoding encoding,
                         std::stop_token stop) {
    ListCount count;
    ListRecordScanner scanner;
    if (const ErrorKind kind = scanner.Open(path, encoding); kind != ErrorKind::None) {
        count.error = {kind, 0};
        return count;
    }
    scanner.SetStop(std::move(stop));
    count.encoding = scanner.Resolved();
    std::string_view nothingKept;
    while (scanner.Next(nothingKept, 0, kMaxListLineBytes)) ++count.lines;
    count.error = scanner.Error();
    return count;
}

ListPreview ReadListPreview(const std::filesystem::path& path, std::size_t maxLines,
                            ListEncoding encoding) {
    ListPreview preview;
    ListRecordScanner scanner;
    // Before Open: the preview decides the encoding by the bytes it may read, not the whole file.
    scanner.SetRawByteBudget(kPreviewByteBudget);
    if (const ErrorKind kind = scanner.Open(path, encoding); kind != ErrorKind::None) {
        preview.error = {kind, 0};
        return preview;
    }
    std::string_view record;
    while (preview.lines.size() < maxLines) {
        // One byte over the limit shows whether the character at the limit is cut.
        const bool read = scanner.Next(record, kPreviewLineBytes + 1, kNoLimit);
        // A quote left open at the end is the run's refusal; the preview shows the record as read.
        if (!read && scanner.Error().kind != ErrorKind::UnclosedQuote) break;
        Cp932String line(AsCp932(record));
        if (scanner.RecordBytes() > kPreviewLineBytes) {
            CutOnCharBoundary(line, kPreviewLineBytes);
            preview.cut = true;
        }
        preview.lines.push_back(std::move(line));
        if (!read) break;
    }
    if (scanner.BudgetSpent() || scanner.Error().kind == ErrorKind::ReadFailed) preview.cut = true;
    return preview;
}

}  // namespace velmora
