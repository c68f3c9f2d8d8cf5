#pragma once

#include <array>
#include <string_view>

// What the site's interface fixes: addresses, paths and the header lines every request carries.
namespace velmora::site {

inline constexpr std::string_view kDefaultSiteBase = "https://www.houjin-bangou.nta.go.jp/";
inline constexpr std::string_view kDetailPath = "henkorireki-johoto.html?selHouzinNo=";
inline constexpr std::string_view kSearchPath = "/kensaku-kekka.html";
/** The corporation whose detail page serves as the warm-up page. */
inline constexpr std::string_view kWarmUpCorporateNumber = "7000012050002";

inline constexpr std::string_view kUserAgent =
    "Mozilla/5.0 (Windows NT 6.1; Win64; x64; rv:57.0) Gecko/20100101 Firefox/57.0";
inline constexpr std::string_view kSessionCookieName = "MyCookie";

inline constexpr std::array<std::string_view, 6> kPostHeaders{
    "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,*/*;q=0.8",
    "Accept-Language: ja,en-US;q=0.7,en;q=0.3",
    "Accept-Encoding: none",
    "Content-Type: application/x-www-form-urlencoded",
    "Upgrade-Insecure-Requests: 1",
    "Connection: keep-alive",
};

}  // namespace velmora::site
