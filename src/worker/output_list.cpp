/*
 * Writes a run's output as CSV: each row becomes four quoted fields ending in CR LF. The file is
 * opened in binary mode so the CR LF reaches the disk unchanged. Once any write, flush or close
 * fails, the failure is kept, so later calls keep returning false and `Close` reports it.
 */
#include "worker/output_list.h"

#include "text/encoding.h"

namespace velmora {
namespace {

void AppendQuoted(std::string& line, const std::string& value) {
    // For example, the value a"b is written as "a""b".
    line.push_back('"');
    for (const char c : value) {
        // A doubled quote keeps the line at four columns; '"' is never a trail byte.
        if (c == '"') line.push_back('"');
        line.push_back(c);
    }
    line.push_back('"');
}

}  // namespace

std::string FormatOutputLine(const RowRecord& row) {
    std::string line;
    line.reserve(row.corporateNumber.size() + row.companyName.size() + row.address.size() +
                 row.sourceUrl.size() + 13);
    AppendQuoted(line, row.corporateNumber);
    line.push_back(',');
    AppendQuoted(line, row.companyName);
    line.push_back(',');
    AppendQuoted(line, row.address);
    line.push_back(',');
    AppendQuoted(line, row.sourceUrl);
    line.append("\r\n");
    return line;
}

const std::string& OutputHeaderLine() {
    static const std::string header =
        Utf8ToCp932("\"法人番号\",\"会社名\",\"住所\",\"取得元URL\"\r\n");
    return header;
}

OutputList::~OutputList() { Close(); }

bool OutputList::Open(const std::filesystem::path& path) {
    // Closes any file opened earlier and clears the failure from the previous file before this one
    // is created.
    Close();
    failed_ = false;
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) return false;
    return WriteText(OutputHeaderLine());
}

bool OutputList::Write(const RowRecord& row) { return WriteText(FormatOutputLine(row)); }

bool OutputList::Flush() {
    if (file_ != nullptr && std::fflush(file_) != 0) failed_ = true;
    return !failed_;
}

bool OutputList::Close() {
    // Closing when no file is open only reports the state kept from earlier.
    if (file_ == nullptr) return !failed_;
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}

bool OutputList::WriteText(const std::string& text) {
    // After a failure nothing more is written, so a partial line cannot follow the point of
    // failure.
    if (file_ == nullptr || failed_) return false;
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) failed_ = true;
    return !failed_;
}

}  // namespace velmora
