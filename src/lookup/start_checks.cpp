/*
 * Checks the settings of a run before it starts and reads the texts those checks need: the start
 * row, decimal cells, the column association, the output path and its folder, and calendar dates.
 * Each check returns a StartRefusal that is empty when the run may go on, or a Failure with its
 * code and, at times, a path as detail. RemoveExistingOutput deletes a file; the other functions
 * only read the disk or the text.
 */
#include "lookup/start_checks.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <ctime>
#include <system_error>

#include "list/list_file.h"
#include "platform/system_files.h"
#include "text/cp932_text.h"

namespace velmora {
namespace {

// Only A-Z are folded; bytes of 0x80 and above pass unchanged, so two-byte characters still
// compare byte for byte.
std::string LowerAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
    });
    return text;
}

// Digits with an optional sign, fraction and exponent: no "inf", "nan" or hexadecimal.
bool LooksDecimal(std::string_view text) {
    // `i` is shared with the `digits` lambda, which advances it past a run of digits and returns
    // the run's length.
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        return i - start;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    // A sign or a point alone has no digits: "-." and "+" are refused, while ".5" and "5." pass.
    if (mantissa == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        // An exponent needs digits: "1e" and "1e+" are refused, "1e-3" passes.
        if (digits() == 0) return false;
    }
    return i == text.size();
}

}  // namespace

long ParseStartRow(std::string_view text) {
    text = TrimBlanks(text);
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Anything left over, an overflow, or a leading '+' (which from_chars does not take for
    // integers) gives 0, which CheckStartRow refuses: "12x" and "+5" become 0.
    return (error == std::errc() && end == text.data() + text.size()) ? value : 0;
}

StartRefusal CheckStartRow(long startRow, const std::filesystem::path& listPath,
                           ListEncoding encoding) {
    if (startRow < 1) return Failure{FailureCode::StartRowBelowOne, {}};
    const ListCount count = CountListLines(listPath, encoding, {});
    // A list that cannot be read counts as 0 lines, so any start row is then refused as beyond the
    // list.
    const std::size_t lines = count.error.kind == ListReadError::Kind::None ? count.lines : 0;
    // With a list of 10 lines, start row 10 passes and 11 is refused.
    if (lines < static_cast<unsigned long>(startRow))
        return Failure{FailureCode::StartRowBeyondList, {}};
    return std::nullopt;
}

std::optional<double> ParseDecimal(std::string_view text) {
    text = TrimBlanks(text);
    if (!LooksDecimal(text)) return std::nullopt;
    // from_chars does not take a leading '+' for doubles, so it is dropped after LooksDecimal has
    // checked the form.
    if (text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A value out of double's range, such as "1e999", gives an error and so nothing.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

StartRefusal CheckNumberColumn(const std::vector<std::vector<Cp932String>>& previewLines,
                               bool headerRow, int numberColumn) {
    // Rows past kPreviewLines are not looked at, even when more were passed in.
    const std::size_t last = std::min(previewLines.size(), kPreviewLines);
    for (std::size_t i = headerRow ? 1 : 0; i < last; ++i) {
        const auto& fields = previewLines[i];
        // A row too short for the column is skipped; a negative column skips every row, so the
        // check refuses.
        if (numberColumn < 0 || static_cast<std::size_t>(numberColumn) >= fields.size()) continue;
        // A cell that is no number counts as 0. For cells "0", "abc", "12" the check passes at
        // "12"; for "0" and "-3" alone it refuses.
        if (ParseDecimal(BytesOf(fields[static_cast<std::size_t>(numberColumn)])).value_or(0) > 0) {
            return std::nullopt;
        }
    }
    return Failure{FailureCode::NumberColumnInvalid, {}};
}

StartRefusal CheckAssociation(const ColumnAssociation& columns) {
    if (columns.numberColumn == -1 && columns.invoiceNumberColumn == -1 &&
        (columns.nameColumn == -1 || columns.addressColumn == -1)) {
        return Failure{FailureCode::AssociationMissing, {}};
    }
    return std::nullopt;
}

StartRefusal CheckOutputPath(const std::filesystem::path& outputPath,
                             const std::filesystem::path& listPath) {
    if (LowerAscii(PathText(outputPath)) == LowerAscii(PathText(listPath))) {
        return Failure{FailureCode::OutputIsList, {}};
    }
    // Another spelling of the same file (./list.csv, a link) would truncate the list; and a file
    // that does not exist yet is the same file when the paths come to the same place.
    std::error_code error;
    // equivalent reports an error and false when either file does not exist; the next check covers
    // that case.
    if (std::filesystem::equivalent(outputPath, listPath, error))
        return Failure{FailureCode::OutputIsList, {}};
    const auto place = [](const std::filesystem::path& path) {
        std::error_code ignored;
        const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
        // weakly_canonical resolves the part of the path that exists and appends the rest, so an
        // output not yet made still compares by where it would be.
        const std::filesystem::path whole = std::filesystem::weakly_canonical(absolute, ignored);
        return LowerAscii(PathText(ignored ? absolute.lexically_normal() : whole));
    };
    if (place(outputPath) == place(listPath)) return Failure{FailureCode::OutputIsList, {}};
    return std::nullopt;
}

StartRefusal CheckOutputTarget(const std::filesystem::path& path, bool named) {
    const std::string detail = named ? PathText(path) : std::string();
    std::error_code error;
    // Judged by what a link points to, as the file will be written through it.
    const auto target = std::filesystem::status(path, error);
    if (std::filesystem::exists(target) && !std::filesystem::is_regular_file(target)) {
        return Failure{FailureCode::OutputNotRegularFile, detail};
    }
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    const std::filesystem::path folder = (error ? path : absolute).parent_path();
    if (!std::filesystem::is_directory(folder, error)) {
        return Failure{FailureCode::OutputFolderMissing, PathText(folder)};
    }
    if (!IsWritableFolder(folder))
        return Failure{FailureCode::OutputFolderReadOnly, PathText(folder)};
    return std::nullopt;
}

StartRefusal RemoveExistingOutput(const std::filesystem::path& outputPath) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(outputPath, error);
    if (!std::filesystem::exists(status) || std::filesystem::is_directory(status)) {
        return std::nullopt;
    }
    // Judged by what a link points to (/dev/stdout is a link to a pipe or a terminal), but only
    // the link itself is ever removed.
    const auto target = std::filesystem::status(outputPath, error);
    // A dangling link has no target, so it is removed like a regular file.
    if (std::filesystem::exists(target) && !std::filesystem::is_regular_file(target) &&
        !std::filesystem::is_directory(target)) {
        return Failure{FailureCode::OutputNotRegularFile, {}};
    }
    // remove returns false when nothing was removed, so a file that vanished meanwhile is also
    // refused as in use.
    if (!std::filesystem::remove(outputPath, error) || error)
        return Failure{FailureCode::OutputInUse, {}};
    return std::nullopt;
}

bool IsCalendarDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    const auto number = [text](std::size_t at, std::size_t length) {
        int value = -1;
        const char* first = text.data() + at;
        const auto [end, error] = std::from_chars(first, first + length, value);
        return error == std::errc() && end == first + length ? value : -1;
    };
    const int year = number(0, 4);
    const int month = number(5, 2);
    const int day = number(8, 2);
    if (year < 0 || month < 0 || day < 0) return false;
    // ok() checks the month and the day within it, leap years included: 2024-02-29 passes,
    // 2023-02-29 and 2024-13-01 do not.
    return std::chrono::year_month_day(std::chrono::year(year),
                                       std::chrono::month(static_cast<unsigned>(month)),
                                       std::chrono::day(static_cast<unsigned>(day)))
        .ok();
}

std::string TodayText() {
    const std::time_t now = std::time(nullptr);
    // Zeroed, so a failed localtime gives an empty text.
    char text[16] = {};
    // Called from the thread that starts a run, before any worker: std::localtime's buffer is
    // not shared then.
    if (const std::tm* local = std::localtime(&now)) {
        std::strftime(text, sizeof text, "%Y-%m-%d", local);
    }
    return text;
}

}  // namespace velmora
