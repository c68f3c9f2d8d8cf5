#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora::site_sim {

enum class ResultLayout {
    rows,       // each hit in a row: layout 1 or 2 by whether it has furigana
    nameBlock,  // each hit's name and address in a furigana name block under its row header
};

enum class LineEnding { crlf, lf };

/** The most bytes `amp_flood` and `pad_bytes` may ask for: a page well over 16 MiB, no more. */
inline constexpr std::size_t kMaxFillBytes = 64 * 1024 * 1024;

/** How pages look; every field can also be set for a single request. */
struct PageShape {
    ResultLayout layout = ResultLayout::rows;
    LineEnding lineEnding = LineEnding::crlf;
    bool noMarkers = false;     // same data, markup the client's scans do not recognise
    bool huge = false;          // padded with unrelated lines to at least 5 MiB
    bool badUtf8 = false;       // invalid UTF-8 bytes, also inside the name and address cells
    bool noToken = false;       // the top page's form line names the token field without a value
    bool controlChars = false;  // raw and referenced control characters in names and addresses
    std::size_t ampFlood = 0;   // this many '&' after every name, on the name's own line
    std::size_t padBytes = 0;   // padded with unrelated lines to at least this many bytes

    friend bool operator==(const PageShape&, const PageShape&) = default;
};

/** Everything a running simulator can be told to change. */
struct SiteBehaviour {
    PageShape shape;
    int delayMs = 0;
    int status = 0;       // 0: normal pages; otherwise every page is an error page with this status
    bool drop = false;    // close the connection without answering
    long failAfter = -1;  // < 0: never; otherwise requests after the first failAfter are dropped
    bool sessionCheck = true;    // a search must carry a session cookie handed out earlier
    bool readableCookie = true;  // hand out the script-readable session cookie at all
    int retryAfterSeconds = 0;   // > 0: answers with status 429 or 503 carry Retry-After
    bool cutBody = false;        // close the connection halfway through the announced body
    int stallMs = 0;             // > 0: pause this long halfway through the body

    friend bool operator==(const SiteBehaviour&, const SiteBehaviour&) = default;
};

/**
 * Sets one setting by its key ("delay_ms", "status", "drop", "no_markers", "huge", "bad_utf8",
 * "fail_after", "layout", "eol", "session_check", "readable_cookie", "retry_after", "no_token",
 * "cut_body", "stall_ms", "amp_flood", "control_chars", "pad_bytes"). Returns an error text, empty
 * on success; `behaviour` is unchanged on error.
 */
std::string SetBehaviourValue(SiteBehaviour& behaviour, std::string_view key,
                              std::string_view value);

/** Whether `key` names a page-shape setting, the only kind a single request may override. */
bool IsPageShapeKey(std::string_view key);

std::string_view ResultLayoutName(ResultLayout layout);
std::string_view LineEndingName(LineEnding lineEnding);

}  // namespace velmora::site_sim
