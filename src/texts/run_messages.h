#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/result.h"
#include "matching/row_match.h"

// The texts of the core that the user reads (UTF-8, lines broken by "\n"), for the window and
// the CLI alike; the window's own are in window_texts.h.
namespace velmora::messages {

inline constexpr const char* kPreparing = "データ取得の準備中です。しばらくお待ちください。";
inline constexpr const char* kFetchingPage = "ページ情報を取得中です。しばらくお待ちください。";

inline constexpr const char* kListUnreadable = "選択したファイルを開けませんでした。";
// Why the list cannot be opened, then its path.
inline constexpr const char* kListMissing =
    "ファイルが見つかりません。移動または削除された可能性があります。\n";
inline constexpr const char* kListLocked =
    "他のアプリケーションで使用中か、読み取りが許可されていません。\n";
inline constexpr const char* kListUnusable =
    "選択したファイルはリストファイルとして使用できません。";

inline constexpr const char* kStartRowBelowOne = "開始位置の指定数は1以上の値を入力してください。";
inline constexpr const char* kStartRowBeyondList =
    "開始位置の指定数がリストのデータ数よりも大きすぎます。\nデータ数の範囲内で指定してください"
    "。";
inline constexpr const char* kNumberColumnInvalid =
    "法人番号項目の関連付け設定が正しくありません。";
inline constexpr const char* kAssociationMissing =
    "企業名または住所項目の関連付けが未設定です。\n各列の関連付け設定を行ってください。";
inline constexpr const char* kOutputIsList =
    "リストファイルと同じファイル名は指定できません。\n別のファイル名を指定してください。";
inline constexpr const char* kReportIsOutput =
    "照合結果ファイルに出力ファイルと同じファイル名は指定できません。\n別のファイル名を指定してくだ"
    "さい。";
inline constexpr const char* kOutputNotRegularFile =
    "出力先に通常のファイル以外は指定できません。\n別のファイル名を指定してください。";
inline constexpr const char* kOutputFolderMissing = "出力先のフォルダが見つかりません。\n";
inline constexpr const char* kOutputFolderReadOnly =
    "出力先のフォルダに書き込めません。書き込みが許可されているか確認してください。\n";
inline constexpr const char* kProgramFileChosen =
    "プログラムが使用するファイルは指定できません。\n別のファイル名を指定してください。";
inline constexpr const char* kListNotRegularFile =
    "通常のファイルではないため、リストファイルとして使用できません。";
inline constexpr const char* kOutputInUse =
    "選択されたファイルが他のアプリケーションで使用中の為\n開くことができませんでした。";

inline constexpr const char* kSiteUnreachable =
    "サイトへのアクセスができませんでした。\nしばらく時間を置いてから再度実行してください。";
inline constexpr const char* kOutputNotCreated = "出力ファイルを作成できませんでした。\n";
inline constexpr const char* kOutputWriteFailed = "出力ファイルへの書き込みに失敗しました。\n";
inline constexpr const char* kWorkFileFailed =
    "作業ファイルを書き込めませんでした。データフォルダを確認してください。\n";
inline constexpr const char* kStopped = "抽出処理を中断しました。";
inline constexpr const char* kDataFolderMissing = "データフォルダが見つかりません: ";
inline constexpr const char* kDatabaseFailed = "参照データベースを読み込めませんでした。\n";
inline constexpr const char* kListReadFailed = "リストファイルを最後まで読めませんでした。";
inline constexpr const char* kTextConversionMissing =
    "文字コードの変換（Shift-JIS）がこのシステムで使用できません。";

// The register's import (velmora-cli import).
inline constexpr const char* kImportStopped =
    "取り込みを中断しました。法人番号データベースは元のままです。";
inline constexpr const char* kImportCopying = "法人番号データベースを複製中...";
inline constexpr const char* kImportIndexing = "索引を作成中...";
inline constexpr const char* kImportCompacting = "法人番号データベースを圧縮中...";

// The register's check (after an import, velmora-cli import --verify, the window's データ検査).
inline constexpr const char* kRegisterChecking = "法人番号データベースを検査中...";
inline constexpr const char* kRegisterCheckStopped = "法人番号データベースの検査を中断しました。";

/** The text a failure shows its user: one table for every failure of the core. */
std::string FailureText(const Failure& failure);

/** "12行目から再開できます。": the start row that continues where a run ended. */
std::string ResumeText(std::size_t resumeLine);

/**
 * "照合結果 一致 3件、表記ゆれ一致 1件、…、対象外 0件": how the rows of a run ended. The short form
 * leaves out the results no row had, for the window's status line.
 */
/** The reference date lies after the invoice data's: what changed since is not in it. */
std::string InvoiceDataOlderText(const std::string& asOf, const std::string& dataDate);

std::string MatchSummaryText(const MatchCounts& counts, bool shortForm = false);

/** "リストファイルより 3件/10件 処理中..." */
std::string ProgressStatusText(std::size_t handledRows, std::size_t totalRows);

/** "120000件 取り込み中 (52/1100MB)" */
std::string ImportProgressText(std::uint64_t records, std::uint64_t bytesRead,
                               std::uint64_t totalBytes);

/**
 * The one line at an import's end: records taken in, the register's rows, the data's date, the time
 * taken, and the rows left out for a wrong corporate number, and those older than the register's
 * own record, when there are any.
 */
std::string ImportDoneText(std::uint64_t records, std::uint64_t registerRows,
                           const std::string& dataDate, double seconds, std::uint64_t badNumbers,
                           std::uint64_t olderRecords);

/** `velmora-cli area`: an input line over the list reader's limit. */
std::string InputLineTooLongText(std::size_t line);

/** Full files that would leave under half the register's rows: both counts. */
std::string ShrinkText(std::uint64_t registerRows, std::uint64_t newRows);
/** What the CLI adds to ShrinkText. */
inline constexpr const char* kShrinkForce =
    "ファイルが正しい場合は --force を付けて実行してください。"
    "法人番号データベースは変更していません。";

/** A check that found no damage: "法人番号データベースを検査しました。異常はありません（…）。" */
std::string RegisterSoundText(const std::string& dataDate, std::uint64_t rows);

/** What `import --status` prints: one "label: value" line each. */
std::string RegisterStatusText(const std::string& dataDate, std::uint64_t rows,
                               const std::vector<std::string>& files,
                               const std::string& importedAt);

// The invoice data's import, status and check.
inline constexpr const char* kInvoiceImportStopped =
    "取り込みを中断しました。インボイスデータベースは元のままです。";
inline constexpr const char* kInvoiceImportCopying = "インボイスデータベースを複製中...";
inline constexpr const char* kInvoiceChecking = "インボイスデータベースを検査中...";
/** What the CLI adds to the failure of full files that would shrink a kind to under half. */
inline constexpr const char* kInvoiceShrinkForce =
    "ファイルが正しい場合は --force を付けて実行してください。";
/** What the CLI adds to the failure of a file whose name tells neither kind. */
inline constexpr const char* kImportKindOption =
    "全件データか差分データかは --full または --diff でも指定できます。";

/** "個人" for kind 1 (individuals), "法人" for the others (corporations, associations). */
std::string InvoiceKindName(int kind);

/** A full import that would leave a kind of person with under half its rows: both counts. */
std::string InvoiceShrinkText(const std::string& kindName, std::uint64_t dataRows,
                              std::uint64_t newRows);

/** What an invoice import's end reports. */
struct InvoiceImportCounts {
    std::uint64_t records = 0;
    std::uint64_t individualRows = 0;
    std::uint64_t corporationRows = 0;
    std::string dataDate;
    std::uint64_t badNumbers = 0;
    std::uint64_t olderRecords = 0;
    std::uint64_t historyRecords = 0;
};
/** The one line at an invoice import's end, like ImportDoneText. */
std::string InvoiceImportDoneText(const InvoiceImportCounts& counts, double seconds);

/** What the invoice data says of itself, for `import --status`. */
struct InvoiceStatusFigures {
    std::string dataDate;
    std::uint64_t rows = 0;
    std::uint64_t individualRows = 0;
    std::uint64_t corporationRows = 0;
    bool individualsFull = false;
    bool corporationsFull = false;
    std::vector<std::string> files;
    std::string importedAt;
};
/** The invoice part of `import --status`: a heading, then one "label: value" line each. */
std::string InvoiceStatusText(const InvoiceStatusFigures& status);

}  // namespace velmora::messages
