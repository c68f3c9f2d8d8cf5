#pragma once

#include <string>
#include <vector>

#include "list/row_record.h"
#include "site/http_session.h"

namespace velmora::site {

/**
 * Reads a detail page's lines into the row: the value under the label "商号又は名称" into
 * `companyName`, the one under "本店又は主たる事務所の所在地" into `address` (which ends the
 * scan); true when the page named the corporation. A value is the non-empty cell texts of up to
 * nine following lines, joined by one space, up to a line opening with "</d" or "<dt"; the page's
 * last line is never part of a value.
 */
bool ScanDetailPage(const std::vector<std::string>& lines, RowRecord& row,
                    const std::stop_token& stop);

}  // namespace velmora::site
