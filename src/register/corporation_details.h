#pragma once

#include <string>

#include "common/result.h"
#include "register/register_store.h"

namespace velmora::reg {

/**
 * The register's official data of a corporation, as the output's columns hold them (UTF-8), in
 * their order from 登録名称 to 変更日 (相違 and データ時点 are not the entry's).
 */
struct CorporationDetails {
    std::string registeredName;     // 登録名称
    std::string registeredAddress;  // 登録所在地
    std::string postCode;           // 郵便番号
    std::string kindName;           // 法人種別
    std::string state;              // 状態: 存続 or 閉鎖
    std::string closeDate;          // 閉鎖日
    std::string closeCause;         // 閉鎖事由
    std::string successorNumber;    // 承継先法人番号
    std::string successorName;      // 承継先名称
    std::string changeDate;         // 変更日
    bool closed = false;

    bool operator==(const CorporationDetails&) const = default;
};

/**
 * The address as the register holds it: prefecture, municipality and street, or for a corporation
 * abroad (no domestic part) its address abroad.
 */
std::string RegisteredAddress(const RegisterEntry& entry);

/**
 * The details of a register entry, as held: a hidden corporation's blanked name and address stay
 * blank. A kind or close cause of no known code is given as its code. The successor's name is
 * looked up in `register_`, empty when it holds none; that lookup's failure is the only one.
 */
Result<CorporationDetails> DetailsOf(Register& register_, const RegisterEntry& entry);

/**
 * What the match report's 詳細 gains from the details, notes joined by "、": the closure with its
 * date and cause, the successor with its number and name, and the registered name when the list's
 * name differs from it. Empty when none applies.
 */
std::string DetailsReportNotes(const CorporationDetails& details, bool nameDiffers);

}  // namespace velmora::reg
