/*
 * Builds the code page 932 table of bracketed legal-form abbreviations once, then uses it to write
 * a name's abbreviations out in full and strip its spaces of both widths. ExpandLegalForm depends
 * on LegalFormAbbreviations keeping the table's order, because each replacement works on the
 * result of the ones before it.
 */
#include "matching/legal_form.h"

#include <utility>
#include <vector>

#include "text/cp932_text.h"
#include "text/encoding.h"

namespace velmora {

const std::vector<LegalFormAbbreviation>& LegalFormAbbreviations() {
    // A function-local static, so it is converted on the first call and kept for the process. The
    // pairs' order is the order ExpandLegalForm replaces them in, and both （合） and （同） become
    // 合同会社.
    static const std::vector<LegalFormAbbreviation> kAbbreviations = [] {
        const std::pair<const char*, const char*> utf8[] = {
            {"（有）", "有限会社"},       {"（株）", "株式会社"},
            {"（合）", "合同会社"},       {"（同）", "合同会社"},
            {"（医）", "医療法人"},       {"（学）", "学校法人"},
            {"（独）", "独立行政法人"},   {"（弁）", "弁護士法人"},
            {"（名）", "合名会社"},       {"（一財）", "一般財団法人"},
            {"（一社）", "一般社団法人"}, {"（特非）", "特定非営利活動法人"},
        };
        std::vector<LegalFormAbbreviation> table;
        for (const auto& [from, to] : utf8) table.push_back({ToCp932(from), ToCp932(to)});
        return table;
    }();
    return kAbbreviations;
}

Cp932String ExpandLegalForm(Cp932View companyName) {
    // Applied in this order, each to the result of the ones before; then the spaces of either
    // width go.
    static const Cp932String kWideSpace = ToCp932("　");
    Cp932String name(companyName);
    for (const auto& [from, to] : LegalFormAbbreviations()) name = ReplaceAllCp932(name, from, to);
    name = ReplaceAllCp932(name, kWideSpace, "");
    name = ReplaceAllCp932(name, " ", "");
    return Cp932String(TrimBlanks(Cp932View(name)));
}

}  // namespace velmora
