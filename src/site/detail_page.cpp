/*
 * Finds label lines opening with "<dt" and gathers the cell text of the lines below each one into
 * the row field that the label names.
 */
#include "site/detail_page.h"

#include "site/page_lines.h"
#include "text/cp932_text.h"
#include "text/encoding.h"

namespace velmora::site {

bool ScanDetailPage(const std::vector<std::string>& lines, RowRecord& row,
                    const std::stop_token& stop) {
    static const Cp932String kNameLabel = ToCp932("商号又は名称");
    static const Cp932String kAddressLabel = ToCp932("本店又は主たる事務所の所在地");
    const auto stopped = [&stop] { return stop.stop_requested(); };
    bool named = false;

    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (LineHead(lines[i]) == "<dt") {
            const Cp932String label = CellText(lines[i]);
            Cp932String* target = label == kNameLabel      ? &row.companyName
                                  : label == kAddressLabel ? &row.address
                                                           : nullptr;
            if (target != nullptr) {
                Cp932String value;
                // On a stop request, the part of the value gathered so far is still stored.
                for (std::size_t j = 1; j < 10 && !stopped() && i + j + 1 < lines.size(); ++j) {
                    const std::string_view head = LineHead(lines[i + j]);
                    if (head == "</d" || head == "<dt") break;
                    const Cp932String piece = CellText(lines[i + j]);
                    if (piece.empty()) continue;
                    if (!value.empty()) value.push_back(' ');
                    value += piece;
                }
                *target = TrimBlanks(Cp932View(value));
                // Only a non-empty name counts, and only one read before the address: the scan
                // returns at the address, so a name label after it is never read.
                if (target == &row.companyName) named = !target->empty();
                if (target == &row.address) return named;
            }
        }
        // A stop between labels returns whatever was found so far.
        if (stopped()) return named;
    }
    return named;
}

}  // namespace velmora::site
