#pragma once

#include <string_view>

// The words of the match report and of the CLI's progress line (UTF-8): what a row's lookup
// came to and the notes on how. Constants only, so that every layer may use them.
namespace velmora::messages {

// What became of a row.
inline constexpr std::string_view kResultMatch = "一致";
inline constexpr std::string_view kResultTolerantMatch = "表記ゆれ一致";
inline constexpr std::string_view kResultAmbiguous = "候補複数";
inline constexpr std::string_view kResultNotFound = "該当なし";
inline constexpr std::string_view kResultBadNumber = "番号不正";
inline constexpr std::string_view kResultFailed = "取得失敗";
inline constexpr std::string_view kResultNothingToLookUp = "対象外";

// The notes of the report's 詳細 column, joined by kNoteSeparator.
inline constexpr std::string_view kNoteSeparator = "、";
inline constexpr std::string_view kNoteByStreet = "住所で特定";
inline constexpr std::string_view kNoteNotSingledOut = "特定できず";
/** "名称と住所が別の法人を指す、名称一致 4010001087461、住所一致 9120001135502" */
inline constexpr std::string_view kNoteNameAndStreetDisagree = "名称と住所が別の法人を指す";
inline constexpr std::string_view kNoteByName = "名称一致 ";
inline constexpr std::string_view kNoteAtStreet = "住所一致 ";
/** "同名の法人が他の市区町村にあり: 4010001087461", several numbers apart by a space. */
inline constexpr std::string_view kNoteNamesakeElsewhere = "同名の法人が他の市区町村にあり: ";
inline constexpr std::string_view kNoteNumberRewritten = "番号の表記を補正";
inline constexpr std::string_view kNoteExponentForm = "指数表記（表計算ソフトで桁が失われた番号）";
inline constexpr std::string_view kNoteNotThirteenDigits = "13桁の数字ではない";
inline constexpr std::string_view kNoteCheckDigit = "チェックデジット不一致";
/** "閉鎖 2021-03-31 承継先 1234567890123" */
// The invoice registration on the reference date (the output's インボイス登録, the summary).
inline constexpr std::string_view kInvoiceRegistered = "登録";
inline constexpr std::string_view kInvoiceRevoked = "取消";
inline constexpr std::string_view kInvoiceExpired = "失効";
inline constexpr std::string_view kInvoiceNotYetRegistered = "登録前";
inline constexpr std::string_view kInvoiceNotRegistered = "登録なし";
inline constexpr std::string_view kInvoiceUnconfirmed = "未確認";
// A list row with more fields than the list's first line: kept whole, out of line.
inline constexpr std::string_view kNoteMoreColumns = "列数超過";
// A registration number that cannot be one; the row's other cells may still be looked up.
inline constexpr std::string_view kNoteBadInvoiceNumber = "登録番号が不正: ";

inline constexpr std::string_view kNoteClosed = "閉鎖 ";
inline constexpr std::string_view kNoteSuccessor = " 承継先 ";

// How a name was read tolerantly.
inline constexpr std::string_view kNormalisedWidth = "全角半角";
inline constexpr std::string_view kNormalisedLetterCase = "大文字小文字";
inline constexpr std::string_view kNormalisedSpaceOrDot = "空白・中黒";
inline constexpr std::string_view kNormalisedDash = "長音・ダッシュ";
inline constexpr std::string_view kNormalisedSmallKe = "ヶ・ケ";
inline constexpr std::string_view kNormalisedVariantForm = "旧字体・異体字";
inline constexpr std::string_view kNormalisedDuplicateCode = "重複コード";
inline constexpr std::string_view kNormalisedLegalFormAbbreviation = "法人格の略記";
inline constexpr std::string_view kNormalisedLegalFormInKana = "法人格のカナ表記";
inline constexpr std::string_view kFitLegalFormPosition = "法人格の位置";
inline constexpr std::string_view kFitNoLegalForm = "法人格なし";

// The report file: its header line and the name it takes beside the output.
inline constexpr std::string_view kReportHeader =
    "\"行番号\",\"照合結果\",\"候補数\",\"法人番号\",\"詳細\"\r\n";
inline constexpr std::string_view kReportFileSuffix = "_照合結果.csv";

// The CLI's progress line: "経過 0:12 残り 0:36".
inline constexpr std::string_view kElapsed = "経過 ";
inline constexpr std::string_view kTimeLeft = " 残り ";

}  // namespace velmora::messages
