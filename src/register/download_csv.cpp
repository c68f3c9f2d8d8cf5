#include "register/download_csv.h"

#include <zip.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/system_files.h"
#include "text/cp932_text.h"
#include "text/encoding.h"

namespace velmora::reg {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Raw CSV bytes, from a plain file or from the one .csv inside a zip.
class Source {
  public:
    virtual ~Source() = default;
    // Bytes read into `buffer`, 0 at the end, -1 on an error that Error() then describes.
    virtual std::int64_t Read(char* buffer, std::size_t size) = 0;
    virtual Failure Error(const std::string& path) const = 0;
};

class FileSource final : public Source {
  public:
    explicit FileSource(FileHandle file) : file_(std::move(file)) {}

    std::int64_t Read(char* buffer, std::size_t size) override {
        const Result<std::size_t, SystemError> got = file_.Read(buffer, size);
        if (!got) {
            error_ = got.error().number;
            return -1;
        }
        return static_cast<std::int64_t>(*got);
    }

    Failure Error(const std::string& path) const override {
        return {FailureCode::DownloadFileUnreadable, path + "\n" + std::strerror(error_)};
    }

  private:
    FileHandle file_;
    int error_ = 0;
};

// A zip names its entries with "/" between folders, in whatever encoding it was made in.
std::string_view ZipEntryFileName(std::string_view name) {
    return name.substr(name.find_last_of('/') + 1);
}

std::string ZipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

class ZipSource final : public Source {
  public:
    ZipSource(zip_t* archive, zip_file_t* file) : archive_(archive), file_(file) {}
    ~ZipSource() override {
        zip_fclose(file_);
        zip_discard(archive_);
    }
    ZipSource(const ZipSource&) = delete;
    ZipSource& operator=(const ZipSource&) = delete;

    std::int64_t Read(char* buffer, std::size_t size) override {
        const zip_int64_t got = zip_fread(file_, buffer, size);
        if (got < 0) error_ = zip_error_strerror(zip_file_get_error(file_));
        return got;
    }

    Failure Error(const std::string& path) const override {
        return {FailureCode::DownloadZipBroken, path + "\n" + error_};
    }

  private:
    zip_t* archive_;
    zip_file_t* file_;
    std::string error_;
};

bool EndsWithCsv(std::string_view name) {
    if (name.size() < 4) return false;
    std::string_view end = name.substr(name.size() - 4);
    static constexpr std::string_view kCsv = ".csv";
    for (std::size_t i = 0; i < 4; ++i) {
        char c = end[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kCsv[i]) return false;
    }
    return true;
}

// Where the last whole character of code page 932 `text` ends, `text` starting on a character.
// Only for a block without a line feed: a record that long is refused right after.
std::size_t Cp932BoundaryBefore(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (IsLeadByte(static_cast<unsigned char>(text[pos]))) {
            if (pos + 1 == text.size()) break;
            pos += IsTrailByte(static_cast<unsigned char>(text[pos + 1])) ? 2 : 1;
        } else {
            ++pos;
        }
    }
    return pos;
}

// Code page 932 to UTF-8 by Cp932ToUtf8, remembering its answer for each character: the system's
// conversion takes some 30 ns a character, a lookup a few. A byte that forms no character (an
// unassigned code, a lead byte without its second byte, 80, A0, FD-FF) ends the text: download
// data holds none, and a name turned into U+FFFD would be stored and shown as if it were right.
// Characters are cut where Cp932ToUtf8 cuts them, and a line feed never belongs to a character.
class Cp932Decoder {
  public:
    /**
     * Appends the UTF-8 of `cp932` to `utf8`; `cp932` ends at a line feed or the text's end. The
     * result is where a byte that forms no character starts, npos when there is none.
     */
    std::size_t Append(std::string_view cp932, std::string& utf8) {
        const std::size_t size = cp932.size();
        const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(cp932[i]); };
        std::size_t i = 0;
        while (i < size) {
            const std::size_t asciiStart = i;
            while (i < size && byteAt(i) < 0x80) ++i;
            utf8.append(cp932.data() + asciiStart, i - asciiStart);
            if (i == size) break;
            const unsigned char lead = byteAt(i);
            std::uint32_t* entry = &singles_[lead];
            std::size_t length = 1;
            if (IsLeadByte(lead) && i + 1 < size && IsTrailByte(byteAt(i + 1))) {
                entry = &pairs_[static_cast<std::size_t>(lead) << 8 | byteAt(i + 1)];
                length = 2;
            }
            if (*entry == kUnknown) *entry = Learn(cp932.substr(i, length));
            if (*entry == kIrregular) return i;
            const char bytes[3] = {static_cast<char>(*entry), static_cast<char>(*entry >> 8),
                                   static_cast<char>(*entry >> 16)};
            utf8.append(bytes, *entry >> 24);
            i += length;
        }
        return std::string_view::npos;
    }

  private:
    static constexpr std::uint32_t kUnknown = 0;
    static constexpr std::uint32_t kIrregular = 0xFFFFFFFF;

    // The UTF-8 bytes in the low three bytes, their count in the top one.
    static std::uint32_t Learn(std::string_view character) {
        const std::string utf8 = Cp932ToUtf8(character);
        if (utf8.empty() || utf8.size() > 3 || utf8 == "\xEF\xBF\xBD") return kIrregular;
        const auto first = static_cast<unsigned char>(utf8[0]);
        const std::size_t length = first < 0x80 ? 1 : first < 0xE0 ? 2 : first < 0xF0 ? 3 : 4;
        if (length != utf8.size()) return kIrregular;
        std::uint32_t entry = static_cast<std::uint32_t>(utf8.size()) << 24;
        for (std::size_t k = 0; k < utf8.size(); ++k) {
            entry |= static_cast<std::uint32_t>(static_cast<unsigned char>(utf8[k])) << (8 * k);
        }
        return entry;
    }

    std::vector<std::uint32_t> pairs_ = std::vector<std::uint32_t>(1 << 16, kUnknown);
    std::array<std::uint32_t, 256> singles_{};
};

constexpr std::array<bool, 256> kEndsUnquotedField = [] {
    std::array<bool, 256> ends{};
    ends[','] = ends['\n'] = ends[0] = true;
    return ends;
}();

struct Field {
    std::size_t begin;
    std::size_t end;
    bool quoted;
    bool doubledQuotes;  // "" pairs still to be undone
};

void AssignField(std::string& out, const char* text, const Field& field) {
    if (!field.doubledQuotes) {
        out.assign(text + field.begin, field.end - field.begin);
        return;
    }
    out.clear();
    for (std::size_t i = field.begin; i < field.end; ++i) {
        out.push_back(text[i]);
        if (text[i] == '"') ++i;
    }
}

}  // namespace

struct DownloadCsv::State {
    // What parsing the record at `pos` found.
    enum class Parsed { Record, Blank, NeedMore, WrongShape, UnclosedQuote };
    struct Parse {
        Parsed parsed;
        std::size_t end = 0;          // behind the record's line break
        std::size_t breaks = 0;       // line breaks inside its quoted fields
        std::size_t problemLine = 0;  // for WrongShape and UnclosedQuote
        bool inQuote = false;         // NeedMore inside a quoted field
        std::size_t columns = 0;      // for Record
    };

    std::string path;
    std::unique_ptr<Source> source;
    std::uint64_t bytesRead = 0;
    std::uint64_t totalBytes = 0;
    DownloadEncoding encoding = DownloadEncoding::Undecided;
    DownloadKind kind = DownloadKind::Unknown;

    std::vector<char> raw;    // bytes read but not yet decoded, then the block just read
    std::size_t rawSize = 0;  // bytes held in `raw`
    std::string text;         // UTF-8; [pos, size) is still to be parsed
    std::size_t pos = 0;
    std::size_t line = 1;         // physical line at `pos`
    bool inputEnded = false;      // no more text will come
    bool badText = false;         // the text stops before bytes of no character of its encoding
    std::uint64_t badOffset = 0;  // where they start in the file's bytes
    bool markChecked = false;     // the byte order mark has been looked for

    bool finished = false;
    CsvStep finalStep = CsvStep::End;
    CsvFailureCodes codes{};
    velmora::Failure failure{FailureCode::DownloadFileUnreadable, {}, 0};
    std::size_t rowLine = 0;     // where the row handed out last starts
    std::size_t rowColumns = 0;  // and its columns

    std::array<Field, kMaxDownloadColumns> fields{};
    bool checkSize = false;  // a zip entry's size is known: reading less means it is broken
    Cp932Decoder cp932;

    CsvStep Fail(FailureCode code, std::size_t failureLine, std::string detail = {}) {
        failure = {code, detail.empty() ? path : std::move(detail), failureLine};
        finished = true;
        finalStep = CsvStep::Failed;
        return finalStep;
    }

    // Bytes of no character: the line, and the byte they start at (1-based) before the path.
    CsvStep FailBadText() {
        return Fail(encoding == DownloadEncoding::Cp932 ? codes.badShiftJis : codes.badText,
                    LineAtTextEnd(), std::to_string(badOffset + 1) + "\n" + path);
    }

    // Where text ends that stops at `index` of `raw`.
    void StopBeforeBadBytes(std::size_t index) {
        badText = true;
        inputEnded = true;
        badOffset = bytesRead - rawSize + index;
        rawSize = 0;
    }

    // Line of the end of the text held, for a failure that lies behind it.
    std::size_t LineAtTextEnd() const {
        return line + static_cast<std::size_t>(
                          std::count(text.begin() + static_cast<long>(pos), text.end(), '\n'));
    }

    bool Fill();
    void Decode();
    void KeepRaw(std::size_t from);
    Parse ParseRecord();
    CsvStep Next();
};

// Appends the next decoded text, reading as many blocks as that takes. False when no more text
// will come: at the end, or after a failure (then `finished`).
bool DownloadCsv::State::Fill() {
    if (badText) {
        FailBadText();
        return false;
    }
    if (pos > 0) {
        text.erase(0, pos);
        pos = 0;
    }
    const std::size_t before = text.size();
    while (!inputEnded && text.size() == before) {
        if (raw.size() < rawSize + kDownloadReadBlock) raw.resize(rawSize + kDownloadReadBlock);
        const std::int64_t got = source->Read(raw.data() + rawSize, kDownloadReadBlock);
        if (got < 0) {
            const velmora::Failure error = source->Error(path);
            Fail(error.code, LineAtTextEnd(), error.detail);
            return false;
        }
        if (checkSize && static_cast<std::uint64_t>(got) > totalBytes - bytesRead) {
            // An entry that inflates past the size its directory gives.
            Fail(FailureCode::DownloadZipBroken, LineAtTextEnd());
            return false;
        }
        bytesRead += static_cast<std::uint64_t>(got);
        rawSize += static_cast<std::size_t>(got);
        if (got == 0) {
            inputEnded = true;
            if (checkSize && bytesRead != totalBytes) {
                // A zip entry that stops short of its size.
                Fail(FailureCode::DownloadZipBroken, LineAtTextEnd());
                return false;
            }
        }
        Decode();
    }
    if (badText && text.size() == before) {
        FailBadText();
        return false;
    }
    return text.size() > before;
}

void DownloadCsv::State::KeepRaw(std::size_t from) {
    std::memmove(raw.data(), raw.data() + from, rawSize - from);
    rawSize -= from;
}

// Moves what can be decoded of `raw` to `text`. The edition is decided by the first block that
// holds non-ASCII bytes; until then ASCII reads the same either way.
void DownloadCsv::State::Decode() {
    const std::string_view bytes(raw.data(), rawSize);
    std::size_t start = 0;
    if (!markChecked) {
        if (bytes.size() < kUtf8Mark.size() && !inputEnded) return;
        markChecked = true;
        if (bytes.starts_with(kUtf8Mark)) {
            start = kUtf8Mark.size();
            encoding = DownloadEncoding::Utf8;
        }
    }
    if (encoding == DownloadEncoding::Undecided) {
        const auto firstHigh = std::find_if(bytes.begin() + static_cast<long>(start), bytes.end(),
                                            [](char c) { return (c & 0x80) != 0; });
        const std::size_t high = static_cast<std::size_t>(firstHigh - bytes.begin());
        if (high == bytes.size()) {
            text.append(bytes.substr(start));
            rawSize = 0;
            return;
        }
        // A UTF-8 file cut inside a character is still UTF-8, and refused at its end. Several
        // UTF-8 characters before a bad byte make a UTF-8 file with a fault, refused there, not
        // Shift-JIS read as mojibake; Shift-JIS text hardly ever reads as three of them.
        const Utf8Check check = CheckUtf8(bytes.substr(high));
        const auto characters =
            std::count_if(bytes.begin() + static_cast<long>(high),
                          bytes.begin() + static_cast<long>(high + check.validEnd),
                          [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0xC0; });
        if (check.status == Utf8Check::Invalid && characters < 3) {
            encoding = DownloadEncoding::Cp932;
        } else if (check.validEnd > 0) {
            encoding = DownloadEncoding::Utf8;
        } else if (inputEnded) {
            encoding = DownloadEncoding::Cp932;
        } else {
            // Only the start of one character so far: the next block tells.
            text.append(bytes.substr(start, high - start));
            KeepRaw(high);
            return;
        }
    }
    if (encoding == DownloadEncoding::Utf8) {
        const Utf8Check check = CheckUtf8(bytes.substr(start));
        text.append(bytes.substr(start, check.validEnd));
        if (check.status == Utf8Check::Invalid ||
            (check.status == Utf8Check::Incomplete && inputEnded)) {
            StopBeforeBadBytes(start + check.validEnd);
            return;
        }
        KeepRaw(start + check.validEnd);
        return;
    }
    // Code page 932: a line feed is never part of a two-byte character, so the text up to the
    // last one converts whole and the rest waits for the next block.
    std::size_t end = bytes.size();
    if (!inputEnded) {
        const std::size_t lastBreak = bytes.rfind('\n');
        end = lastBreak != std::string_view::npos && lastBreak >= start
                  ? lastBreak + 1
                  : start + Cp932BoundaryBefore(bytes.substr(start));
    }
    if (const std::size_t bad = cp932.Append(bytes.substr(start, end - start), text);
        bad != std::string_view::npos) {
        StopBeforeBadBytes(start + bad);
        return;
    }
    KeepRaw(end);
}

// Cuts the record that starts at `pos` into `fields`. A field's end is only certain once the byte
// behind it is there, so text that ends inside a record needs more unless the input has ended.
DownloadCsv::State::Parse DownloadCsv::State::ParseRecord() {
    const char* const data = text.data();
    const std::size_t size = text.size();
    const bool atEnd = inputEnded && !badText;
    Parse result{Parsed::NeedMore};
    std::size_t p = pos;
    std::size_t count = 0;
    for (;;) {
        if (count == kMaxDownloadColumns) {
            result.parsed = Parsed::WrongShape;
            result.problemLine = line;
            return result;
        }
        Field& field = fields[count++];
        if (p < size && data[p] == '"') {
            const std::size_t open = p;
            bool doubled = false;
            std::size_t q = p + 1;
            for (;;) {
                const void* hit = q < size ? std::memchr(data + q, '"', size - q) : nullptr;
                const std::size_t quote =
                    hit != nullptr ? static_cast<std::size_t>(static_cast<const char*>(hit) - data)
                                   : size;
                if (quote + 1 >= size && !atEnd) {
                    // A quote as the last byte may be the first of a doubled one.
                    result.inQuote = true;
                    result.problemLine = line + result.breaks;
                    return result;
                }
                if (quote == size) {
                    result.parsed = Parsed::UnclosedQuote;
                    result.problemLine = line + result.breaks;
                    return result;
                }
                if (quote + 1 < size && data[quote + 1] == '"') {
                    doubled = true;
                    q = quote + 2;
                    continue;
                }
                result.breaks +=
                    static_cast<std::size_t>(std::count(data + open + 1, data + quote, '\n'));
                field = {open + 1, quote, true, doubled};
                p = quote + 1;
                break;
            }
            // Behind the closing quote: a comma, a line break or the end, nothing else.
            if (p < size && data[p] == ',') {
                ++p;
                continue;
            }
            if (p < size && data[p] == '\r') {
                if (p + 1 == size && !atEnd) return result;
                if (p + 1 == size || data[p + 1] == '\n') ++p;
            }
            if (p == size && !atEnd) return result;
            if (p == size || data[p] == '\n') {
                result.end = p < size ? p + 1 : p;
                break;
            }
            result.parsed = Parsed::WrongShape;
            result.problemLine = line + result.breaks;
            return result;
        }
        // The text's terminating NUL stops the scan at its end; a NUL inside is plain text.
        std::size_t q = p;
        for (;; ++q) {
            const auto byte = static_cast<unsigned char>(data[q]);
            if (kEndsUnquotedField[byte] && (byte != 0 || q == size)) break;
        }
        if (q == size && !atEnd) return result;
        if (q < size && data[q] == ',') {
            field = {p, q, false, false};
            p = q + 1;
            continue;
        }
        std::size_t fieldEnd = q;
        if (fieldEnd > p && data[fieldEnd - 1] == '\r') --fieldEnd;
        field = {p, fieldEnd, false, false};
        result.end = q < size ? q + 1 : q;
        break;
    }
    if (count == 1 && !fields[0].quoted && fields[0].begin == fields[0].end) {
        result.parsed = Parsed::Blank;
    } else {
        result.parsed = Parsed::Record;
        result.columns = count;
    }
    return result;
}

CsvStep DownloadCsv::State::Next() {
    if (finished) return finalStep;
    for (;;) {
        if (pos == text.size()) {
            if (inputEnded && !badText) {
                finished = true;
                finalStep = CsvStep::End;
                return finalStep;
            }
            if (!Fill() && finished) return finalStep;
            continue;
        }
        const Parse parse = ParseRecord();
        switch (parse.parsed) {
            case Parsed::NeedMore:
                if (text.size() - pos > kMaxDownloadRecordBytes) {
                    return parse.inQuote ? Fail(codes.unclosedQuote, parse.problemLine)
                                         : Fail(codes.notData, line);
                }
                if (!Fill() && finished) return finalStep;
                continue;
            case Parsed::UnclosedQuote:
                return Fail(codes.unclosedQuote, parse.problemLine);
            case Parsed::WrongShape:
                return Fail(codes.notData, parse.problemLine);
            case Parsed::Blank:
                pos = parse.end;
                line += 1;
                continue;
            case Parsed::Record:
                break;
        }
        // The fields point into `text`, which stays as it is until the next call.
        rowLine = line;
        rowColumns = parse.columns;
        pos = parse.end;
        line += 1 + parse.breaks;
        return CsvStep::Row;
    }
}

Result<DownloadCsv> DownloadCsv::Open(const std::filesystem::path& path,
                                      const CsvFailureCodes& codes) {
    const std::string pathText = PathText(path);
    const auto unreadable = [&](int error) {
        return velmora::Failure{codes.unreadable, pathText + "\n" + std::strerror(error)};
    };
    FileOpening opening = OpenFileForReading(path);
    if (opening.kind == FileKind::Folder) return unreadable(EISDIR);
    if (opening.kind == FileKind::Other) return unreadable(EINVAL);
    if (!opening.file.IsOpen()) return unreadable(opening.error.number);

    auto state = std::make_unique<State>();
    state->codes = codes;
    state->path = pathText;
    state->kind = DownloadKindOfName(PathText(path.filename()));

    char signature[4] = {};
    const std::size_t got =
        opening.file.ReadAt(signature, sizeof signature, 0).value_or(std::size_t{0});
    const std::string_view head(signature, got);
    if (head != "PK\x03\x04" && head != "PK\x05\x06") {
        state->source = std::make_unique<FileSource>(std::move(opening.file));
        state->totalBytes = opening.size;
        return DownloadCsv(std::move(state));
    }

    int error = 0;
    zip_t* archive = zip_fdopen(opening.file.Descriptor(), ZIP_CHECKCONS, &error);
    if (archive == nullptr) {
        return velmora::Failure{FailureCode::DownloadZipBroken,
                                pathText + "\n" + ZipErrorText(error)};
    }
    opening.file.Release();  // the archive closes it
    const auto refuse = [&](velmora::Failure failure) {
        zip_discard(archive);
        return failure;
    };
    const zip_int64_t entries = zip_get_num_entries(archive, 0);
    std::optional<zip_uint64_t> csvIndex;
    zip_stat_t csvStat{};
    for (zip_int64_t i = 0; i < entries; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0) {
            return refuse({FailureCode::DownloadZipBroken,
                           pathText + "\n" + zip_error_strerror(zip_get_error(archive))});
        }
        if (stat.name == nullptr || !EndsWithCsv(stat.name)) continue;
        if (csvIndex) return refuse({FailureCode::DownloadZipSeveralCsv, pathText});
        csvIndex = static_cast<zip_uint64_t>(i);
        csvStat = stat;
    }
    if (!csvIndex) return refuse({FailureCode::DownloadZipWithoutCsv, pathText});
    zip_file_t* file = zip_fopen_index(archive, *csvIndex, 0);
    if (file == nullptr) {
        return refuse({FailureCode::DownloadZipBroken,
                       pathText + "\n" + zip_error_strerror(zip_get_error(archive))});
    }
    state->source = std::make_unique<ZipSource>(archive, file);
    state->checkSize = (csvStat.valid & ZIP_STAT_SIZE) != 0;
    state->totalBytes = state->checkSize ? csvStat.size : 0;
    if (state->kind == DownloadKind::Unknown) {
        state->kind = DownloadKindOfName(std::string(ZipEntryFileName(csvStat.name)));
    }
    return DownloadCsv(std::move(state));
}

DownloadCsv::DownloadCsv(std::unique_ptr<State> state) : state_(std::move(state)) {}
DownloadCsv::DownloadCsv(DownloadCsv&&) noexcept = default;
DownloadCsv& DownloadCsv::operator=(DownloadCsv&&) noexcept = default;
DownloadCsv::~DownloadCsv() = default;

CsvStep DownloadCsv::Next() { return state_->Next(); }

std::size_t DownloadCsv::Columns() const { return state_->rowColumns; }

std::size_t DownloadCsv::Line() const { return state_->rowLine; }

void DownloadCsv::Assign(std::size_t column, std::string& out) const {
    AssignField(out, state_->text.data(), state_->fields[column]);
}

std::string_view DownloadCsv::Raw(std::size_t column) const {
    const Field& field = state_->fields[column];
    return std::string_view(state_->text).substr(field.begin, field.end - field.begin);
}

CsvStep DownloadCsv::Fail(FailureCode code, std::size_t line) { return state_->Fail(code, line); }

const Failure& DownloadCsv::Failure() const { return state_->failure; }

const CsvFailureCodes& DownloadCsv::Codes() const { return state_->codes; }

std::uint64_t DownloadCsv::BytesRead() const { return state_->bytesRead; }

std::uint64_t DownloadCsv::TotalBytes() const { return state_->totalBytes; }

DownloadEncoding DownloadCsv::Encoding() const { return state_->encoding; }

DownloadKind DownloadCsv::Kind() const { return state_->kind; }

DownloadKind DownloadKindOfName(std::string_view fileName) {
    if (fileName.find("_all_") != std::string_view::npos) return DownloadKind::Full;
    if (fileName.starts_with("diff_")) return DownloadKind::Diff;
    return DownloadKind::Unknown;
}

}  // namespace velmora::reg
