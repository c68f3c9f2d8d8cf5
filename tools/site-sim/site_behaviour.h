#pragma once

#include <string>
#include <string_view>

namespace velmora::site_sim {

enum class ResultLayout {
    rows,       // each hit in a row: layout 1 or 2 by whether it has furigana
    nameBlock,  // each hit's name and address in a furigana name block under its row header
};

enum class LineEnding { crlf, lf };

/** How pages look; every field can also be set for a single request. */
struct PageShape {
    ResultLayout layout = ResultLayout::rows;
    LineEnding lineEnding = LineEnding::crlf;
    bool noMarkers = false;  // same data, markup the client's scans do not recognise
    bool huge = false;       // padded with unrelated lines to at least 5 MiB
    bool badUtf8 = false;    // invalid UTF-8 bytes, also inside the name and address cells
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
};

/**
 * Sets one setting by its key ("delay_ms", "status", "drop", "no_markers", "huge", "bad_utf8",
 * "fail_after", "layout", "eol", "session_check", "readable_cookie"). Returns an error text, empty
 * on success; `behaviour` is unchanged on error.
 */
std::string SetBehaviourValue(SiteBehaviour& behaviour, std::string_view key,
                              std::string_view value);

/** Whether `key` names a page-shape setting, the only kind a single request may override. */
bool IsPageShapeKey(std::string_view key);

std::string_view ResultLayoutName(ResultLayout layout);
std::string_view LineEndingName(LineEnding lineEnding);

}  // namespace velmora::site_sim
