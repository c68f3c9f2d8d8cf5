#pragma once

#include <cstddef>
#include <string>

#include "text/list_file.h"

// Texts the run and its start checks show to the user (UTF-8).
namespace velmora::messages {

inline constexpr const char* kPreparing = "データ取得の準備中です。しばらくお待ちください。";
inline constexpr const char* kFetchingPage = "ページ情報を取得中です。しばらくお待ちください。";

inline constexpr const char* kListUnreadable = "選択したファイルを開けませんでした。";
inline constexpr const char* kListUnusable =
    "選択したファイルはリストファイルとして使用できません。";

inline constexpr const char* kStartRowBelowOne = "開始位置の指定数は1以上の値を入力してください。";
inline constexpr const char* kStartRowBeyondList =
    "開始位置の指定数がリストのデータ数よりも大きすぎます。\r\nデータ数の範囲内で指定してください"
    "。";
inline constexpr const char* kNumberColumnInvalid =
    "法人番号項目の関連付け設定が正しくありません。";
inline constexpr const char* kNumberColumnConfirm =
    "設定した法人番号列に該当する企業名、住所を抽出します。\r\nよろしいですか？";
inline constexpr const char* kAssociationMissing =
    "企業名または住所項目の関連付けが未設定です。\n各列の関連付け設定を行ってください。";
inline constexpr const char* kOutputIsList =
    "リストファイルと同じファイル名は指定できません。\n別のファイル名を指定してください。";
inline constexpr const char* kOutputNotRegularFile =
    "出力先に通常のファイル以外は指定できません。\n別のファイル名を指定してください。";
inline constexpr const char* kProgramFileChosen =
    "プログラムが使用するファイルは指定できません。\n別のファイル名を指定してください。";
inline constexpr const char* kListNotRegularFile =
    "通常のファイルではないため、リストファイルとして使用できません。";
inline constexpr const char* kOutputInUse =
    "選択されたファイルが他のアプリケーションで使用中の為\n開くことができませんでした。";

inline constexpr const char* kSiteUnreachable =
    "サイトへのアクセスができませんでした。\r\nしばらく時間を置いてから再度実行してください。";
inline constexpr const char* kOutputNotCreated = "出力ファイルを作成できませんでした。\n";
inline constexpr const char* kOutputWriteFailed = "出力ファイルへの書き込みに失敗しました。\n";
inline constexpr const char* kWorkFileFailed =
    "作業ファイルを書き込めませんでした。データフォルダを確認してください。\n";
inline constexpr const char* kStopped = "抽出処理を中断しました。";

/** Why the list could not be read to its end, naming the line where it matters. */
std::string ListReadFailedText(ListReadError::Kind kind, std::size_t lineNumber);

/** "12行目から再開できます。": the start row that continues where a run ended. */
std::string ResumeText(std::size_t resumeLine);

/** "リストファイルより 3件/10件 処理中..." */
std::string ProgressStatusText(std::size_t handledRows, std::size_t totalRows);

}  // namespace velmora::messages
