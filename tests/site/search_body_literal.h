#pragma once

// The search form's fixed fields written out as the site takes them, for tests that compare
// whole request bodies. Kept apart from the client's constants on purpose: a test that built its
// expectation from them would pass whatever they held.
namespace velmora::test {

inline constexpr char kSearchTokenField[] =
    "&jp.go.nta.houjin_bangou.framework.web.common.CNSFWTokenProcessor.request.token=";

// The 31 fixed search options, one literal of 533 characters, in the form's order.
inline constexpr char kSearchOptions[] =
    "&houzinNmShTypeRbtn=2&_kanaCkbx=on&_noconvCkbx=on&_enCkbx=on&houzinAddrShTypeRbtn=1"
    "&houzinNoShSonotaZyoukenSts=0&_houzinKdCkbx=on&_houzinKdCkbx=on&_houzinKdCkbx=on"
    "&_houzinKdCkbx=on&_houzinKdCkbx=on&_houzinKdCkbx=on&_houzinKdCkbx=on&_houzinKdCkbx=on"
    "&_historyCkbx=on&_hideCkbx=on&closeCkbx=1&_closeCkbx=on&_chgYmdShTargetCkbx=on"
    "&chgYmdEyFromLst=000&chgYmdMFromLst=00&chgYmdDFromLst=00&chgYmdEyToLst=000"
    "&chgYmdMToLst=00&chgYmdDToLst=00&orderRbtn=1&houzinKdRbtn=0&_historyCkbx=on"
    "&orderRbtnEn=1&searchFlg=1&preSyousaiScreenId=KJSCR0101010";
static_assert(sizeof kSearchOptions - 1 == 533);

}  // namespace velmora::test
