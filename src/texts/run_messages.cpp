/*
 * Turns the program's failures, counts and progress figures into the Japanese text the user reads.
 * FailureText maps each FailureCode to a message and, in most cases, appends the failure's detail
 * after a line break. For a few codes the detail packs values on its first line and the file on
 * the rest, and FirstLineAndRest separates them before the values go into the sentence. The
 * remaining functions format summaries, progress lines and status reports from plain numbers and
 * strings, and keep no state between calls.
 */
#include "texts/run_messages.h"

#include "list/list_file.h"

#include <cstdio>
#include <utility>

namespace velmora::messages {

namespace {

// A detail that carries values for the text on its first line, then the path it names.
std::pair<std::string, std::string> FirstLineAndRest(const std::string& detail) {
    // Splits at the first line break only, so any later breaks stay in the rest; with no break the
    // whole detail is the first part and the rest is empty, e.g. "12\nlist.csv" gives {"12",
    // "list.csv"}.
    const std::size_t end = detail.find('\n');
    if (end == std::string::npos) return {detail, {}};
    return {detail.substr(0, end), detail.substr(end + 1)};
}

}  // namespace

// Codes listed together share one sentence; most cases append the detail after a line break so the
// named file sits on its own line.
std::string FailureText(const Failure& failure) {
    const std::string line = std::to_string(failure.line) + "行目";
    switch (failure.code) {
        case FailureCode::ListUnreadable:
            // The line break is added only when there is a detail, so an empty detail leaves no
            // trailing blank line.
            return std::string(kListUnreadable) + (failure.detail.empty() ? "" : "\n") +
                   failure.detail;
        case FailureCode::ListMissing:
            return std::string(kListUnreadable) + "\n" + kListMissing + failure.detail;
        case FailureCode::ListLocked:
            return std::string(kListUnreadable) + "\n" + kListLocked + failure.detail;
        case FailureCode::ListNotRegularFile:
            return kListNotRegularFile;
        case FailureCode::ListUnusable:
            return kListUnusable;
        case FailureCode::ListReadFailed:
            return kListReadFailed;
        case FailureCode::ListLineTooLong:
            // Shifting by 20 turns the byte limit into whole mebibytes, rounding down, so a limit
            // a few bytes over 3 MiB still reads as 3MB.
            return "リストファイルの" + line + "が長すぎます（" +
                   std::to_string(kMaxListLineBytes >> 20) + "MBまで）。";
        case FailureCode::ListUnclosedQuote:
            return "リストファイルの" + line + "で始まる引用符（\"）が閉じられていません。";
        case FailureCode::StartRowBelowOne:
            return kStartRowBelowOne;
        case FailureCode::StartRowBeyondList:
            return kStartRowBeyondList;
        case FailureCode::NumberColumnInvalid:
            return kNumberColumnInvalid;
        case FailureCode::AssociationMissing:
            return kAssociationMissing;
        case FailureCode::OutputIsList:
            return kOutputIsList;
        case FailureCode::ReportIsOutput:
            return kReportIsOutput;
        case FailureCode::OutputInUse:
            return kOutputInUse;
        case FailureCode::OutputNotRegularFile:
            return std::string(kOutputNotRegularFile) + (failure.detail.empty() ? "" : "\n") +
                   failure.detail;
        case FailureCode::OutputFolderMissing:
            return kOutputFolderMissing + failure.detail;
        case FailureCode::OutputFolderReadOnly:
            return kOutputFolderReadOnly + failure.detail;
        case FailureCode::ProgramFileChosen:
            return kProgramFileChosen;
        case FailureCode::DataFolderMissing:
            return kDataFolderMissing + failure.detail;
        case FailureCode::OutputNotCreated:
            return kOutputNotCreated + failure.detail;
        case FailureCode::OutputWriteFailed:
            return kOutputWriteFailed + failure.detail;
        case FailureCode::WorkFileFailed:
            return kWorkFileFailed + failure.detail;
        case FailureCode::DatabaseFailed:
            // A DatabaseFailed detail from ReferenceDatabase is its file path, a line break and
            // SQLite's message, so both follow the fixed text.
            return kDatabaseFailed + failure.detail;
        case FailureCode::SiteUnreachable:
            return kSiteUnreachable;
        case FailureCode::TextConversionMissing:
            return kTextConversionMissing;
        case FailureCode::DownloadFileUnreadable:
            return "法人番号データのファイルを読み込めませんでした。\n" + failure.detail;
        case FailureCode::DownloadFileNotDownloadData:
            return "法人番号データ（基本3情報）の形式ではない行があります（" + line + "）。\n" +
                   failure.detail;
        case FailureCode::DownloadFileUnclosedQuote:
            return "法人番号データの" + line + "で始まる引用符（\"）が閉じられていません。\n" +
                   failure.detail;
        case FailureCode::DownloadFileBadText:
        // Both text faults share one sentence and differ only in the encoding named, which is
        // chosen from the code.
        case FailureCode::DownloadFileBadShiftJis: {
            // The detail: the byte the fault starts at, then the file.
            const auto [byte, file] = FirstLineAndRest(failure.detail);
            return "法人番号データの" + line + "（" + byte + "バイト目）に" +
                   (failure.code == FailureCode::DownloadFileBadText ? "UTF-8" : "Shift-JIS") +
                   "として読めない文字があります。法人番号データベースは変更していません。\n" +
                   file;
        }
        case FailureCode::DownloadZipBroken:
            return "ZIPファイルが壊れているか、途中で切れています。\n" + failure.detail;
        case FailureCode::DownloadZipWithoutCsv:
            return "ZIPファイルにCSVファイルが入っていません。\n" + failure.detail;
        case FailureCode::DownloadZipSeveralCsv:
            return "ZIPファイルに複数のCSVファイルが入っています。CSVファイルが1つだけのZIPファイル"
                   "を指定してください。\n" +
                   failure.detail;
        case FailureCode::DownloadFileKindUnknown:
            return "ファイル名から全件データか差分データかを判断できません。"
                   "国税庁のファイル名（全件データは「_all_」を含む名前、"
                   "差分データは「diff_」で始まる名前）のまま指定してください。\n" +
                   failure.detail;
        case FailureCode::DownloadFullAfterDiff:
            return "全件データは差分データより前に指定してください。\n" + failure.detail;
        case FailureCode::DownloadDiffOlder: {
            // The detail: "<diff date> <register date>", then the file.
            const auto [dates, file] = FirstLineAndRest(failure.detail);
            // The first line is split at its first space: a first line "A B" gives A as the diff's
            // date and B as the database's date.
            const std::size_t space = dates.find(' ');
            return "差分データの日付（" + dates.substr(0, space) +
                   "）が法人番号データベースのデータの日付（" + dates.substr(space + 1) +
                   "）より古いため、取り込みませんでした。法人番号データベースは変更していません。"
                   "\n" +
                   file;
        }
        case FailureCode::DownloadFileRepeatsCorporation: {
            // The detail: "<corporate number> <line of its first record>", then the file.
            const auto [values, file] = FirstLineAndRest(failure.detail);
            // The first word is the corporate number and the second the line of its first record,
            // so the message cites that line and the current failure's line.
            const std::size_t space = values.find(' ');
            return "全件データに同じ法人（法人番号 " + values.substr(0, space) +
                   "）の最新の情報が2回あります（" + values.substr(space + 1) + "行目と" + line +
                   "）。全件データには各法人が1回だけ載るため、取り込みませんでした。"
                   "法人番号データベースは変更していません。\n" +
                   file;
        }
        case FailureCode::DownloadFileWithoutRecords:
            return "全件データに取り込める法人の行がありません"
                   "（法人番号の検査用数字が合わない行は取り込みません）。"
                   "法人番号データベースは変更していません。\n" +
                   failure.detail;
        case FailureCode::RegisterImportBusy:
            return "このデータフォルダでは別の取り込みが実行中です。"
                   "終わってから実行してください。\n" +
                   failure.detail;
        case FailureCode::RegisterMissing:
            return "法人番号データベースがありません。"
                   "先に国税庁の全件データを取り込んでください。\n" +
                   failure.detail;
        case FailureCode::DetailsWithoutRegister:
            return "登録情報を出力するには法人番号データベースが必要です。"
                   "先に国税庁の全件データを取り込んでください。\n" +
                   failure.detail;
        case FailureCode::RegisterUnreadable:
            return "法人番号データベースを読み込めませんでした。\n" + failure.detail;
        case FailureCode::RegisterOtherLayout:
            return "法人番号データベースの形式が異なります。"
                   "全件データから取り込み直してください。\n" +
                   failure.detail;
        case FailureCode::RegisterWriteFailed:
            return "法人番号データベースを書き込めませんでした。"
                   "ディスクの空き容量と書き込み権限を確認してください。\n" +
                   failure.detail;
        case FailureCode::RegisterWouldShrink:
            return "取り込むと法人番号データベースの件数が半分未満に減るため、取り込みませんでした"
                   "。"
                   "法人番号データベースは変更していません。\n" +
                   failure.detail;
        case FailureCode::RegisterDamaged:
            return "法人番号データベースが壊れています。全件データから取り込み直してください。\n" +
                   failure.detail;
        case FailureCode::NewRegisterDamaged:
            return "取り込んだ法人番号データベースの検査で異常が見つかったため、置き換えませんでし"
                   "た"
                   "。法人番号データベースは変更していません。"
                   "ディスクを確認してから取り込み直してください。\n" +
                   failure.detail;
        case FailureCode::DownloadFileUnknownData:
            return "法人番号データ（基本3情報、30列）とインボイスデータ（24列、2列目が「T」で始まる"
                   "登録番号）"
                   "のどちらの形式でもない行があります（" +
                   line + "）。\n" + failure.detail;
        case FailureCode::InvoiceFileUnreadable:
            return "インボイスデータのファイルを読み込めませんでした。\n" + failure.detail;
        case FailureCode::InvoiceFileNotInvoiceData:
            return "インボイスデータ（適格請求書発行事業者公表データ）の形式ではない行があります"
                   "（" +
                   line + "）。インボイスデータベースは変更していません。\n" + failure.detail;
        case FailureCode::InvoiceFileUnclosedQuote:
            return "インボイスデータの" + line + "で始まる引用符（\"）が閉じられていません。\n" +
                   failure.detail;
        case FailureCode::InvoiceFileBadText:
        case FailureCode::InvoiceFileBadShiftJis: {
            const auto [byte, file] = FirstLineAndRest(failure.detail);
            return "インボイスデータの" + line + "（" + byte + "バイト目）に" +
                   (failure.code == FailureCode::InvoiceFileBadText ? "UTF-8" : "Shift-JIS") +
                   "として読めない文字があります。インボイスデータベースは変更していません。\n" +
                   file;
        }
        case FailureCode::InvoiceFileWithoutRecords:
            return "全件データに取り込める事業者の行がありません"
                   "（登録番号の検査用数字が合わない行は取り込みません）。"
                   "インボイスデータベースは変更していません。\n" +
                   failure.detail;
        case FailureCode::InvoiceDiffOlder: {
            // The detail: "<diff date> <data date>", then the file.
            const auto [dates, file] = FirstLineAndRest(failure.detail);
            const std::size_t space = dates.find(' ');
            return "差分データの日付（" + dates.substr(0, space) +
                   "）がインボイスデータベースのデータの日付（" + dates.substr(space + 1) +
                   "）より古いため、取り込みませんでした。インボイスデータベースは変更していません"
                   "。"
                   "\n" +
                   file;
        }
        case FailureCode::InvoiceDataMissing:
            return "インボイスデータベースがありません。"
                   "先にインボイス公表サイトの全件データを取り込んでください。\n" +
                   failure.detail;
        case FailureCode::InvoiceDataUnreadable:
            return "インボイスデータベースを読み込めませんでした。\n" + failure.detail;
        case FailureCode::InvoiceDataOtherLayout:
            return "インボイスデータベースの形式が異なります。"
                   "全件データから取り込み直してください。\n" +
                   failure.detail;
        case FailureCode::InvoiceDataDamaged:
            return "インボイスデータベースが壊れています。全件データから取り込み直してください。"
                   "\n" +
                   failure.detail;
        case FailureCode::InvoiceWriteFailed:
            return "インボイスデータベースを書き込めませんでした。"
                   "ディスクの空き容量と書き込み権限を確認してください。\n" +
                   failure.detail;
        case FailureCode::InvoiceWouldShrink: {
            // The detail: "<kind> <rows now> <rows after>", then the data file.
            const auto [values, file] = FirstLineAndRest(failure.detail);
            // The first line holds three numbers apart by spaces: "1 2000 900" gives kind 1, named
            // 個人 by InvoiceKindName, 2000 rows now and 900 after, and InvoiceShrinkText builds the
            // sentence from them.
            const std::size_t first = values.find(' ');
            const std::size_t second = values.find(' ', first + 1);
            return InvoiceShrinkText(InvoiceKindName(std::stoi(values.substr(0, first))),
                                     std::stoull(values.substr(first + 1, second - first - 1)),
                                     std::stoull(values.substr(second + 1))) +
                   "インボイスデータベースは変更していません。\n" + file;
        }
        case FailureCode::NewInvoiceDataDamaged:
            return "取り込んだインボイスデータベースの検査で異常が見つかったため、置き換えませんで"
                   "した。"
                   "インボイスデータベースは変更していません。"
                   "ディスクを確認してから取り込み直してください。\n" +
                   failure.detail;
    }
    // Reached only for a code value outside the listed cases, which yields an empty text.
    return {};
}

// Tells the line a run can restart from, e.g. 120 gives "120行目から再開できます。".
std::string ResumeText(std::size_t resumeLine) {
    return std::to_string(resumeLine) + "行目から再開できます。";
}

std::string InvoiceDataOlderText(const std::string& asOf, const std::string& dataDate) {
    return "注意: 基準日 " + asOf + " はインボイスデータの時点（" + dataDate +
           "）より後です。それ以降の登録・取消・失効は反映されていません。";
}

// Walks every match result in enumerator order, casting each index below kMatchResultCount to
// MatchResult, so the labels follow that enum's order; in short form results with no rows are left
// out.
std::string MatchSummaryText(const MatchCounts& counts, bool shortForm) {
    std::string text = "照合結果";
    bool first = true;
    for (std::size_t i = 0; i < kMatchResultCount; ++i) {
        const auto result = static_cast<MatchResult>(i);
        if (shortForm && counts.Of(result) == 0) continue;
        // first picks the separator: a space before the first entry shown and 、 before each later
        // one, e.g. "照合結果 一致 5件、該当なし 2件"; it stays true while short form skips leading zero
        // results.
        text += first ? " " : "、";
        first = false;
        text += MatchResultLabel(result);
        text += " " + std::to_string(counts.Of(result)) + "件";
    }
    // Closed and differing counts always come after the result entries, so each opens with 、; in
    // short form a zero count is dropped like the results above.
    const auto count = [&](std::string_view label, std::size_t rows) {
        if (shortForm && rows == 0) return;
        text += "、";
        text += label;
        text += " " + std::to_string(rows) + "件";
    };
    // Added only when counts.detailsCounted is set; the invoice part below likewise depends on
    // counts.invoiceCounted.
    if (counts.detailsCounted) {
        count("閉鎖", counts.closed);
        count("相違", counts.differing);
    }
    if (counts.invoiceCounted) {
        text += " / インボイス";
        // Reset so the invoice entries start again with a space after the " / インボイス" marker.
        first = true;
        for (std::size_t i = 0; i < kInvoiceAnswerCount; ++i) {
            const auto answer = static_cast<InvoiceAnswer>(i);
            if (shortForm && counts.Of(answer) == 0) continue;
            text += first ? " " : "、";
            first = false;
            text += InvoiceAnswerLabel(answer);
            text += " " + std::to_string(counts.Of(answer)) + "件";
        }
    }
    return text;
}

// e.g. 30 of 120 rows gives "リストファイルより 30件/120件 処理中...".
std::string ProgressStatusText(std::size_t handledRows, std::size_t totalRows) {
    return "リストファイルより " + std::to_string(handledRows) + "件/" + std::to_string(totalRows) +
           "件 処理中...";
}

std::string ImportProgressText(std::uint64_t records, std::uint64_t bytesRead,
                               std::uint64_t totalBytes) {
    // Bytes become decimal megabytes by integer division, so 1,999,999 bytes reads as 1MB and
    // anything under a million as 0.
    return std::to_string(records) + "件 取り込み中 (" + std::to_string(bytesRead / 1000000) + "/" +
           std::to_string(totalBytes / 1000000) + "MB)";
}

std::string ImportDoneText(std::uint64_t records, std::uint64_t registerRows,
                           const std::string& dataDate, double seconds, std::uint64_t badNumbers,
                           std::uint64_t olderRecords) {
    // One decimal place: 12.34 seconds reads as "12.3"; snprintf truncates rather than writes past
    // the buffer if the number is very long.
    char time[32];
    std::snprintf(time, sizeof time, "%.1f", seconds);
    // An empty data date is shown as なし.
    std::string text = "法人番号データを取り込みました: " + std::to_string(records) +
                       "件（データベース " + std::to_string(registerRows) + "件、データの日付 " +
                       (dataDate.empty() ? "なし" : dataDate) + "、所要時間 " + time + "秒）";
    // Each count of rows left out adds its own sentence only when nonzero, so an import with none
    // ends at the closing parenthesis.
    if (badNumbers > 0) {
        text += "。法人番号の誤っている " + std::to_string(badNumbers) + "行は取り込んでいません";
    }
    if (olderRecords > 0) {
        text += "。データベースの同じ法人より古い " + std::to_string(olderRecords) +
                "行は取り込んでいません";
    }
    return text;
}

// Same limit and rounding as the ListLineTooLong message, with the line number given directly
// instead of through a Failure.
std::string InputLineTooLongText(std::size_t line) {
    return "入力の" + std::to_string(line) + "行目が長すぎます（" +
           std::to_string(kMaxListLineBytes >> 20) + "MBまで）。";
}

// Numbers are printed without digit grouping: 1200000 and 500000 read "1200000件から 500000件".
std::string ShrinkText(std::uint64_t registerRows, std::uint64_t newRows) {
    return "取り込むと法人番号データベースの件数が " + std::to_string(registerRows) + "件から " +
           std::to_string(newRows) + "件に減ります（半分未満）。";
}

std::string RegisterSoundText(const std::string& dataDate, std::uint64_t rows) {
    return "法人番号データベースを検査しました。異常はありません（" + std::to_string(rows) +
           "件、データの日付 " + dataDate + "）。";
}

std::string RegisterStatusText(const std::string& dataDate, std::uint64_t rows,
                               const std::vector<std::string>& files,
                               const std::string& importedAt) {
    // Each figure is a "label: value" line; the file names follow, each on its own line indented
    // by two spaces, and the text ends with a line break.
    std::string text = "データの日付: " + dataDate + "\n件数: " + std::to_string(rows) +
                       "\n取り込み日時: " + importedAt + "\nファイル:\n";
    for (const auto& file : files) text += "  " + file + "\n";
    return text;
}

}  // namespace velmora::messages

namespace velmora::messages {

// Kind 1 means individuals; any other value, 0 included, is named 法人.
std::string InvoiceKindName(int kind) { return kind == 1 ? "個人" : "法人"; }

std::string InvoiceShrinkText(const std::string& kindName, std::uint64_t dataRows,
                              std::uint64_t newRows) {
    return "取り込むとインボイスデータベースの" + kindName + "の件数が " +
           std::to_string(dataRows) + "件から " + std::to_string(newRows) +
           "件に減ります（半分未満）。";
}

// Like ImportDoneText, but with the individual and corporation row counts given apart and a third
// optional sentence for history rows left out.
std::string InvoiceImportDoneText(const InvoiceImportCounts& counts, double seconds) {
    char time[32];
    std::snprintf(time, sizeof time, "%.1f", seconds);
    std::string text = "インボイスデータを取り込みました: " + std::to_string(counts.records) +
                       "件（データベース 個人 " + std::to_string(counts.individualRows) +
                       "件・法人 " + std::to_string(counts.corporationRows) + "件、データの日付 " +
                       (counts.dataDate.empty() ? "なし" : counts.dataDate) + "、所要時間 " + time +
                       "秒）";
    if (counts.badNumbers > 0) {
        text += "。登録番号の誤っている " + std::to_string(counts.badNumbers) +
                "行は取り込んでいません";
    }
    if (counts.olderRecords > 0) {
        text += "。データベースの同じ登録番号より古い " + std::to_string(counts.olderRecords) +
                "行は取り込んでいません";
    }
    if (counts.historyRecords > 0) {
        text += "。過去の履歴 " + std::to_string(counts.historyRecords) + "行は取り込んでいません";
    }
    return text;
}

std::string InvoiceStatusText(const InvoiceStatusFigures& status) {
    // Formats one kind's row count with whether its full data has been imported, e.g. 500 and
    // false give "500件（全件未取込）".
    const auto kind = [](std::uint64_t rows, bool full) {
        return std::to_string(rows) + "件（" + (full ? "全件取込済み" : "全件未取込") + "）";
    };
    std::string text = "インボイスデータ\nデータの日付: " + status.dataDate +
                       "\n件数: " + std::to_string(status.rows) +
                       "\n個人: " + kind(status.individualRows, status.individualsFull) +
                       "\n法人: " + kind(status.corporationRows, status.corporationsFull) +
                       "\n取り込み日時: " + status.importedAt + "\nファイル:\n";
    // Files are listed as in RegisterStatusText, two spaces in and one per line.
    for (const auto& file : status.files) text += "  " + file + "\n";
    return text;
}

}  // namespace velmora::messages
