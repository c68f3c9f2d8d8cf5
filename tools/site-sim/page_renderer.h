#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "site-sim/corpus.h"
#include "site-sim/site_behaviour.h"

namespace velmora::site_sim {

/** A huge page is at least this long. */
inline constexpr std::size_t kHugePageBytes = 5 * 1024 * 1024;

/** The form field that carries the token, as the top page names it and the search posts it. */
inline constexpr std::string_view kTokenField =
    "jp.go.nta.houjin_bangou.framework.web.common.CNSFWTokenProcessor.request.token";

/**
 * The top page. Its form line (trimmed, it starts with "<fo") names the token field and holds
 * value="TOKEN" followed on the same line by a "/"; with the no-token shape it holds no "value=".
 */
std::string RenderTopPage(std::string_view token, const PageShape& shape);

/**
 * The result list. With the row layout, each hit is a row whose header line starts with
 * <th scope="row">; the number is one line below it; without furigana the name is 7 and the
 * address 12 lines below, with furigana the line 7 below holds it and name and address are 9 and
 * 14 lines below. With the name-block layout, a line starting with <div class="furigana"> follows
 * the row header, with the name 2 and the address 7 lines below it.
 */
std::string RenderResultPage(const SearchQuery& query, const std::vector<const Corporation*>& hits,
                             const PageShape& shape);

/**
 * The detail page: a definition list whose <dt> lines label the values that follow them on
 * their own lines between <dd> and </dd>.
 */
std::string RenderDetailPage(const Corporation& corporation, const PageShape& shape);

/** The detail page's answer for a number the site does not know. */
std::string RenderNotFoundPage(std::string_view requestedNumber, const PageShape& shape);

/** A page with a heading and one message, used for every error; it never carries a marker. */
std::string RenderMessagePage(std::string_view title, std::string_view message,
                              const PageShape& shape);

/** Text made safe to stand between tags or in an attribute, and kept on one line. */
std::string EscapeHtml(std::string_view text);

}  // namespace velmora::site_sim
