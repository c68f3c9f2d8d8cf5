#pragma once

#include <string>

// The window's own texts (UTF-8, lines broken by "\n"): captions, labels, questions. Only the
// window includes this; the core holds no window label.
namespace velmora::messages {

inline constexpr const char* kWindowTitle = "Velmoraソフト";
inline constexpr const char* kListFileLabel = "リストファイルの選択 :";
inline constexpr const char* kHeaderOption = "1行目をヘッダーとする";
inline constexpr const char* kStartButton = "取得開始 (&R)";
inline constexpr const char* kCancelButton = "キャンセル (&C)";
inline constexpr const char* kListEncodingLabel = "文字コード :";
inline constexpr const char* kAutoDetect = "自動判別";
inline constexpr const char* kOutputEncodingLabel = "出力 :";
inline constexpr const char* kWaitLabel = "待機 :";
inline constexpr const char* kWaitUnit = "秒";
inline constexpr const char* kStartRowLabel = "行目から開始";
inline constexpr const char* kAssociationLabel = "関連付け設定";
/** The association panel's roles, in their order: none, company name, address, number. */
inline constexpr const char* kRoleTexts[5] = {"関連なし", " 企業名", " 住所", " 法人番号",
                                              " 登録番号"};

inline constexpr const char* kNumberColumnConfirm =
    "設定した法人番号列に該当する企業名、住所を抽出します。\nよろしいですか？";

// The window's own questions and notices.
inline constexpr const char* kErrorCaption = "Error";
inline constexpr const char* kDatabaseMissing =
    "DBファイルの設定が正しくありません。\n管理者に確認してください。";
inline constexpr const char* kDatabaseMissingCaption = "設定エラー";
inline constexpr const char* kConfirmCaption = "処理確認";
inline constexpr const char* kCloseQuestion = "抽出処理の実行中ですが終了しますか？";
inline constexpr const char* kCloseCaption = "終了確認";
inline constexpr const char* kCancelQuestion = "抽出処理を中断します。\nよろしいですか？";
inline constexpr const char* kCancelCaption = "中断確認";
inline constexpr const char* kCompletedQuestion =
    "抽出処理が完了しました。\n保存した一覧のファイルを開きますか？";
inline constexpr const char* kOutputMissing = "該当するファイルが見つかりませんでした。";
inline constexpr const char* kPickList = "企業リストファイルを選択してください";
inline constexpr const char* kPickOutput = "取得情報の保存先を指定してください";
inline constexpr const char* kListFilter = "CSVファイル (*.csv)";
inline constexpr const char* kOutputDefaultName = "Velmoraリスト.csv";
inline constexpr const char* kAssociationHint =
    "関連付けは表示されたリストのタイトル列をクリックすることで行えます。";

// The window's source strip and its import.
inline constexpr const char* kSourceLabel = "取得元 :";
inline constexpr const char* kSiteSource = "国税庁サイト";
inline constexpr const char* kRegisterSourceMissing = "ダウンロードデータ（未取込）";
inline constexpr const char* kImportButton = "データ取込...";
inline constexpr const char* kPickDownloadFiles = "取り込むダウンロードデータの選択";
inline constexpr const char* kDownloadFilter = "ダウンロードデータ (*.zip *.csv)";
inline constexpr const char* kImportCaption = "データ取込";
inline constexpr const char* kImportCancelQuestion =
    "ダウンロードデータの取り込みを中断します。\nよろしいですか？";
/** Follows ShrinkText: full files about to replace a register with under half its rows. */
inline constexpr const char* kShrinkQuestion = "\nこのファイルで置き換えますか？";
inline constexpr const char* kImportCloseQuestion =
    "ダウンロードデータの取り込み中ですが終了しますか？\n法人番号データベースは元のままです。";
inline constexpr const char* kCheckButton = "データ検査";
inline constexpr const char* kCheckCaption = "データ検査";

// How names are compared, and the match report.
inline constexpr const char* kMatchLabel = "照合 :";
inline constexpr const char* kExactMatch = "完全一致";
inline constexpr const char* kTolerantMatch = "表記ゆれも照合";
inline constexpr const char* kMatchReportOption = "照合結果を出力";
// The columns a run adds, under the match row.
inline constexpr const char* kAddedColumnsLabel = "追加列 :";
inline constexpr const char* kDetailsOption = "登録情報を出力";
inline constexpr const char* kInvoiceOption = "インボイス登録を確認";
inline constexpr const char* kAsOfLabel = "基準日";
inline constexpr const char* kKeepColumnsOption = "元の列を残す";

/** The register as a source: "ダウンロードデータ（2026-11-30時点）". */
inline std::string RegisterSourceText(const std::string& dataDate) {
    return "ダウンロードデータ（" + dataDate + "時点）";
}

/** The register with the invoice data beside it: "法人番号 2026-11-30時点 / インボイス
 * 2026-12-10時点". */
inline std::string RegisterAndInvoiceSourceText(const std::string& registerDate,
                                                const std::string& invoiceDate) {
    return "法人番号 " + registerDate + "時点 / インボイス " + invoiceDate + "時点";
}

}  // namespace velmora::messages
