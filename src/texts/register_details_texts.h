#pragma once

#include <string>
#include <string_view>

// The words of the register's official data that a run adds to its output, and the notes the
// match report's 詳細 takes from it (UTF-8).
namespace velmora::messages {

// The titles of the columns a run adds after the four, in their order.
inline constexpr std::string_view kDetailsTitles[] = {
    "登録名称", "登録所在地",     "郵便番号",   "法人種別", "状態",   "閉鎖日",
    "閉鎖事由", "承継先法人番号", "承継先名称", "相違",     "変更日", "データ時点"};
inline constexpr std::string_view kInvoiceTitles[] = {"登録番号", "インボイス登録", "登録日",
                                                      "取消・失効日"};

// 状態: whether the corporation still exists.
inline constexpr std::string_view kStateOpen = "存続";
inline constexpr std::string_view kStateClosed = "閉鎖";

// 相違: what of the list's row differs from the register.
inline constexpr std::string_view kDifferenceName = "名称";
inline constexpr std::string_view kDifferenceAddress = "所在地";
inline constexpr std::string_view kDifferenceNameAndAddress = "名称・所在地";

/** The name of a kind of corporation (法人種別) by its code ("301" 株式会社); empty if unknown. */
std::string_view CorporationKindName(std::string_view kindCode);

/** Why a corporation closed (閉鎖事由) by its code ("11" 合併による解散等); empty if unknown. */
std::string_view CloseCauseName(std::string_view causeCode);

/** "閉鎖: 2024-03-31 合併による解散等"; without a cause, "閉鎖: 2024-03-31". */
std::string ClosedNote(std::string_view closeDate, std::string_view closeCauseName);

/** "承継先: 1234567890123 株式会社〇〇"; without a name, only the number. */
std::string SuccessorNote(std::string_view successorNumber, std::string_view successorName);

/** "名称相違: 登録名称 株式会社〇〇" */
std::string NameDifferenceNote(std::string_view registeredName);
/**
 * Why a registration number the invoice data lacks is 未確認: the kinds of person never imported
 * in full, "インボイス未確認: 個人・法人の全件データ未取込".
 */
std::string UnconfirmedInvoiceNote(bool individualsMissing, bool corporationsMissing);

}  // namespace velmora::messages
