// A page of arbitrary bytes, read as a response file, through the three scans of the site's
// pages: the top page's form token, the result list and the detail page.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "list/row_record.h"
#include "site/detail_page.h"
#include "site/page_lines.h"
#include "site/search_page.h"
#include "support/search_scan.h"
#include "text/encoding.h"

using velmora::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static velmora::fuzz::ScratchFile responseFile;
    static const std::string searchName = velmora::Utf8ToCp932("山田商事株式会社");
    static const std::string rowArea = velmora::Utf8ToCp932("東京都");

    responseFile.Write(data, size);
    const std::vector<std::string> lines = velmora::site::LoadPageLines(responseFile.Path());

    velmora::site::ScanFormToken(lines, {});

    const auto inArea = velmora::site::ScanSearchResults(lines, searchName, rowArea, {});
    const auto anywhere = velmora::site::ScanSearchResults(lines, searchName, "", {});
    // Without an area every row that matched with one still matches.
    Require(!inArea || anywhere, "a row found within an area is found without one");

    velmora::RowRecord row;
    velmora::site::ScanDetailPage(lines, row, {});
    return 0;
}
