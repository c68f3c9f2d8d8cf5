#include "list/output_list.h"

#include "platform/system_files.h"
#include "text/encoding.h"

namespace velmora {
namespace {

// Enough lines to make each write worth it, few enough to lose little to a kill.
constexpr std::size_t kPendingLimit = 64 * 1024;
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

void AppendQuoted(std::string& line, std::string_view value) {
    line.push_back('"');
    // A doubled quote keeps the line at four columns; '"' is never a trail byte.
    for (std::size_t quote; (quote = value.find('"')) != std::string_view::npos;) {
        line.append(value.substr(0, quote + 1)).push_back('"');
        value.remove_prefix(quote + 1);
    }
    line.append(value).push_back('"');
}

}  // namespace

void AppendQuotedValue(std::string& line, std::string_view value) { AppendQuoted(line, value); }

void AppendOutputLine(const RowRecord& row, std::string& text) {
    AppendQuoted(text, row.corporateNumber);
    text.push_back(',');
    AppendQuoted(text, row.companyName);
    text.push_back(',');
    AppendQuoted(text, row.address);
    text.push_back(',');
    AppendQuoted(text, row.sourceUrl);
    text.append("\r\n");
}

const std::string& OutputHeaderLine() {
    static const std::string header =
        Utf8ToCp932("\"法人番号\",\"会社名\",\"住所\",\"取得元URL\"\r\n");
    return header;
}

std::optional<OutputEncoding> ParseOutputEncoding(std::string_view text) {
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
                      std::string_view cp932Header) {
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
    if (encoding_ == OutputEncoding::Utf8) pending_.append(kUtf8Bom);
    return Append(cp932Header) && Flush();
}

bool OutputList::Write(const RowRecord& row) {
    if (file_ == nullptr || failed_) return false;
    if (encoding_ == OutputEncoding::Utf8) {
        line_.clear();
        AppendOutputLine(row, line_);
        return Append(line_);
    }
    AppendOutputLine(row, pending_);
    return LineAdded();
}

bool OutputList::WriteLine(std::string_view cp932Line) { return Append(cp932Line); }

bool OutputList::Append(std::string_view cp932Line) {
    if (file_ == nullptr || failed_) return false;
    if (encoding_ == OutputEncoding::Utf8) {
        AppendCp932AsUtf8(cp932Line, pending_);
    } else {
        pending_.append(cp932Line);
    }
    return LineAdded();
}

bool OutputList::LineAdded() { return pending_.size() < kPendingLimit || WritePending(); }

bool OutputList::Flush() { return file_ != nullptr && !failed_ && WritePending(); }

bool OutputList::WritePending() {
    if (pending_.empty()) return true;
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
    if (!failed_) WritePending();
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    if (failed_) {
        // A write cut short (a full disk) must not leave half a line behind.
        std::error_code ignored;
        std::filesystem::resize_file(path_, written_, ignored);
    }
    return !failed_;
}

}  // namespace velmora
