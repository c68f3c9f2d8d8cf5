#pragma once

#include <string>
#include <string_view>

// The search form as the site takes it, written out here for tests that compare whole request
// bodies. Kept apart from the client's constants on purpose: a test that built its expectation
// from them would pass whatever they held.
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

/** Letters, digits and ! $ ' ( ) * - . @ _ stay, a space is "+", every other byte %XX. */
inline std::string FormEncoded(std::string_view bytes) {
    static constexpr std::string_view kKept = "!$'()*-.@_";
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const unsigned char byte : bytes) {
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
            (byte >= '0' && byte <= '9') || kKept.find(static_cast<char>(byte)) != kKept.npos) {
            encoded += static_cast<char>(byte);
        } else if (byte == ' ') {
            encoded += '+';
        } else {
            encoded += {'%', kHex[byte >> 4], kHex[byte & 0x0F]};
        }
    }
    return encoded;
}

/** A search body in the client's order, the name form-encoded as UTF-8; codes left out if empty. */
inline std::string SearchBody(std::string_view token, std::string_view utf8Name,
                              std::string_view prefectureCode = {},
                              std::string_view cityCode = {}) {
    std::string body = std::string(kSearchTokenField) + std::string(token) + kSearchOptions +
                       "&houzinNmTxtf=" + FormEncoded(utf8Name);
    if (!prefectureCode.empty()) body += "&prefectureLst=" + std::string(prefectureCode);
    if (!cityCode.empty()) body += "&cityLst=" + std::string(cityCode);
    return body + "&houzinNoShTyoumeSts=0";
}

/** The token a posted body carries, empty when it carries none. */
inline std::string TokenOf(std::string_view body) {
    const std::string_view field = kSearchTokenField;
    if (!body.starts_with(field)) return {};
    const std::string_view rest = body.substr(field.size());
    return std::string(rest.substr(0, rest.find('&')));
}

}  // namespace velmora::test
