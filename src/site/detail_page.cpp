#include "site/detail_page.h"

#include "site/page_lines.h"
#include "text/cp932_text.h"
#include "text/encoding.h"

namespace velmora::site {

bool ScanDetailPage(const std::vector<std::string>& lines, RowRecord& row,
                    const std::stop_token& stop) {
    static const std::string kNameLabel = Utf8ToCp932("商号又は名称");
    static const std::string kAddressLabel = Utf8ToCp932("本店又は主たる事務所の所在地");
    const auto stopped = [&stop] { return stop.stop_requested(); };
    bool named = false;

    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (LineHead(lines[i]) == "<dt") {
            const std::string label = CellText(lines[i]);
            std::string* target = label == kNameLabel      ? &row.companyName
                                  : label == kAddressLabel ? &row.address
                                                           : nullptr;
            if (target != nullptr) {
                std::string value;
                for (std::size_t j = 1; j < 10 && !stopped() && i + j + 1 < lines.size(); ++j) {
                    const std::string_view head = LineHead(lines[i + j]);
                    if (head == "</d" || head == "<dt") break;
                    const std::string piece = CellText(lines[i + j]);
                    if (piece.empty()) continue;
                    if (!value.empty()) value.push_back(' ');
                    value += piece;
                }
                *target = std::string(TrimBlanks(value));
                if (target == &row.companyName) named = !target->empty();
                if (target == &row.address) return named;
            }
        }
        if (stopped()) return named;
    }
    return named;
}

}  // namespace velmora::site
