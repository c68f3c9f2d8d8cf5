/*
 * Writes the output list: each RowRecord becomes four quoted fields ending in CR LF, converted to
 * code page 932 or to UTF-8 with a byte order mark. Lines collect in `pending_` until Flush or
 * Close writes them. Open writes the header at once, Write and WriteLine add lines, and the caller
 * checks NeedsFlush. After any failure, Close cuts the file back to `written_`, the bytes written
 * in whole batches.
 */
#include "list/output_list.h"

#include <algorithm>

#include "platform/system_files.h"
#include "text/encoding.h"

namespace velmora {
namespace {

// Enough lines to make each write worth it, few enough to lose little to a kill.
constexpr std::size_t kPendingLimit = 64 * 1024;
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Encloses `value` in quotes and doubles each quote inside it, so a"b becomes "a""b".
void AppendQuoted(Cp932String& line, Cp932View value) {
    line.push_back('"');
    // A doubled quote keeps the line at four columns; '"' is never a trail byte.
    for (std::size_t quote; (quote = value.find('"')) != Cp932View::npos;) {
        // Copies up to and including the quote, then adds the second one.
        line.append(value.substr(0, quote + 1)).push_back('"');
        value.remove_prefix(quote + 1);
    }
    line.append(value).push_back('"');
}

}  // namespace

void AppendQuotedValue(Cp932String& line, Cp932View value) { AppendQuoted(line, value); }

void AppendOutputLine(const RowRecord& row, Cp932String& text) {
    AppendOutputValues(row, text);
    text.append("\r\n");
}

void AppendOutputValues(const RowRecord& row, Cp932String& text) {
    AppendQuoted(text, row.corporateNumber);
    text.push_back(',');
    AppendQuoted(text, row.companyName);
    text.push_back(',');
    AppendQuoted(text, row.address);
    text.push_back(',');
    AppendQuoted(text, row.sourceUrl);
}

const Cp932String& OutputHeaderLine() {
    // Converted once, on the first call.
    static const Cp932String header = ToCp932("\"法人番号\",\"会社名\",\"住所\",\"取得元URL\"\r\n");
    return header;
}

std::optional<OutputEncoding> ParseOutputEncoding(std::string_view text) {
    // Exact text only: unlike ParseListEncoding, case matters here.
    if (text == "cp932") return OutputEncoding::Cp932;
    if (text == "utf-8") return OutputEncoding::Utf8;
    return std::nullopt;
}

std::string_view OutputEncodingName(OutputEncoding encoding) {
    return encoding == OutputEncoding::Utf8 ? "utf-8" : "cp932";
}

OutputList::~OutputList() { Close(); }

bool OutputList::Open(const std::filesystem::path& path, OutputEncoding encoding) {
    return Open(path, encoding, OutputHeaderLine());
}

bool OutputList::Open(const std::filesystem::path& path, OutputEncoding encoding,
                      Cp932View header) {
    // Finishes any earlier file first, including its cut after a failure, before the state is
    // reset.
    Close();
    failed_ = false;
    pending_.clear();
    written_ = 0;
    path_ = path;
    encoding_ = encoding;
    file_ = OpenStream(path, "wb");
    if (file_ == nullptr) return false;
    // Our own buffer decides what reaches the file: whole lines only.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    // The mark goes ahead of the header, so it is the file's first bytes and counts in `written_`.
    if (encoding_ == OutputEncoding::Utf8) pending_.append(kUtf8Bom);
    return Append(header) && Flush();
}

bool OutputList::Write(const RowRecord& row) {
    if (file_ == nullptr || failed_) return false;
    line_.clear();
    AppendOutputLine(row, line_);
    return Append(line_);
}

bool OutputList::WriteLine(Cp932View line) { return Append(line); }

// The run's text leaves here, in the file's encoding.
bool OutputList::Append(Cp932View line) {
    if (file_ == nullptr || failed_) return false;
    if (encoding_ == OutputEncoding::Utf8) {
        AppendAsUtf8(line, pending_);
    } else {
        AppendCp932FileBytes(line, pending_);
    }
    return true;
}

bool OutputList::Flush() { return file_ != nullptr && !failed_ && WritePending(); }

// Only tells the caller to flush once 64 KiB are waiting; it writes nothing itself.
bool OutputList::NeedsFlush() const { return pending_.size() >= kPendingLimit; }

// Close will cut the file to at most `bytes`. With 5000 bytes written, 3000 cuts it to 3000, while
// 8000 keeps 5000.
void OutputList::KeepOnly(std::uintmax_t bytes) {
    failed_ = true;
    pending_.clear();
    written_ = std::min(written_, bytes);
}

bool OutputList::WritePending() {
    if (pending_.empty()) return true;
    // On a short write `written_` is not advanced, so Close cuts away whatever part of this batch
    // reached the file.
    if (std::fwrite(pending_.data(), 1, pending_.size(), file_) != pending_.size()) {
        failed_ = true;
        return false;
    }
    written_ += pending_.size();
    pending_.clear();
    return true;
}

bool OutputList::Close() {
    if (file_ == nullptr) return !failed_;
    // Once failed, the lines still pending are dropped.
    if (!failed_) WritePending();
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    if (failed_) {
        // A write cut short (a full disk) must not leave half a line behind, nor lines given up.
        std::error_code ignored;
        // The cut is best effort. Close reports failure whether or not it succeeds.
        std::filesystem::resize_file(path_, written_, ignored);
    }
    return !failed_;
}

}  // namespace velmora
