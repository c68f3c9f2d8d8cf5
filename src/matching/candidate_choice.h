#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "area/area_resolution.h"
#include "common/result.h"
#include "list/row_record.h"
#include "matching/row_match.h"
#include "matching/tolerant_name.h"

namespace velmora {

/** What a search by name asks for, whichever source answers it. */
struct NameSearch {
    /** The row's name as the list gave it, cleaned. */
    Cp932String listName;
    /** The row's name with its legal form written out. */
    Cp932String searchName;
    /** The two-digit prefecture code and the city code of the row's address; empty if unknown. */
    Cp932String areaCode;
    Cp932String cityCode;
    /** The prefecture as the address names it: a candidate's address must hold it. */
    Cp932String rowArea;
    /** The municipality as the address names it. */
    Cp932String rowCity;
    /** The municipality as the reference data names it (石狩郡当別町 where the address writes
     * 当別町), as the sources' addresses write it; empty when it is unknown. */
    Cp932String cityInData;
    /** The row's address. */
    Cp932String address;
};

/** Where a list's address lies, as the searches narrow by it. */
struct AddressArea {
    /** The two-digit prefecture code and the city code; empty if unknown. */
    Cp932String areaCode;
    Cp932String cityCode;
    /** The prefecture and the municipality as the address names them. */
    Cp932String rowArea;
    Cp932String rowCity;
    /** The municipality as the reference data names it; empty when it is unknown. */
    Cp932String cityInData;
};

/** Resolves an address's area; fails only when the reference database does. */
Result<void> ResolveAddressArea(Cp932View address, AreaResolution& area, AddressArea& resolved);

/** Resolves the row's area and expands its name; fails only when the reference database does. */
Result<void> PrepareNameSearch(const RowRecord& row, AreaResolution& area, NameSearch& search);

/**
 * The name a source's search is asked for (the site's name field): the search name, except that in
 * tolerant mode a name that spells its legal form in kana (ｶﾌﾞｼｷｶﾞｲｼｬﾔﾏﾀﾞ) is asked for without it
 * and in full-width katakana (ヤマダ), as registered names hold it, whichever end their legal form
 * is at.
 */
Cp932String QueryName(const NameSearch& search, MatchMode mode);

/**
 * The comparison a candidate of a search result passes: the same name, Latin letter case aside,
 * and an address that holds the row's prefecture when the row named one.
 */
bool CandidateMatches(Cp932View name, Cp932View address, Cp932View searchName, Cp932View rowArea);

/**
 * What decides between namesakes: the address after its prefecture and municipality (each taken
 * off when it stands in front once spaces and a postal code are gone, as the area resolution
 * reads it; the municipality as `city` or as `cityInData` writes it), widths folded, 丁目, 番地,
 * 番, 号 and every dash as "-".
 */
Cp932String StreetKey(Cp932View address, Cp932View area, Cp932View city, Cp932View cityInData = {});

/** A corporation a source offers for a row. */
struct Candidate {
    std::string_view number;  // 13 digits, the same bytes in either encoding
    Cp932View name;
    Cp932View address;
    /** What the report should say of it when it is filled in (a close), UTF-8. */
    std::string_view note;
};

/**
 * Picks the corporation a row names from the candidates its source offers, in the source's order.
 * Exact mode fills the first candidate the site's comparison accepts, as the site's scan does, and
 * only tells when there were more. Tolerant mode fills only a candidate that alone fits, exactly or
 * under the tolerant key; a name that fits only without its legal form or with the legal form at
 * the other end counts when none fits in full. Namesakes are told apart by the street or left
 * unfilled, and so is a row whose street names another corporation than its name does.
 */
class CandidateChoice {
  public:
    CandidateChoice(MatchMode mode, const NameSearch& search);

    /** A candidate of the row's search: in its municipality when the search named one. */
    void Offer(const Candidate& candidate);

    /**
     * True when the row would be filled by a weak fit (the legal form at the other end, or only in
     * the register) found by a search narrowed to the row's municipality: the report then names
     * the corporations of the prefecture's other municipalities whose name fits the list's in
     * full. The source offers them through OfferElsewhere, from a search over the prefecture.
     */
    bool WantsNamesakesElsewhere() const;
    /** A candidate of a search over the row's prefecture; kept when its name fits in full. */
    void OfferElsewhere(const Candidate& candidate);

    RowMatch Decide() const;

  private:
    struct Fitted {
        std::string number;
        Cp932String street;
        std::string note;
        bool exact = true;  // the site's comparison accepts it
        TolerantFit fit = TolerantFit::Same;
        NormalisationSet applied;

        /** The name fits the list's with its legal form where the list has it, or both without. */
        bool Full() const { return exact || fit == TolerantFit::Same; }
    };
    /** What tolerant mode makes of the candidates. */
    struct Pick {
        std::vector<const Fitted*> group;   // the candidates that count
        const Fitted* chosen = nullptr;     // the one that fills the row
        const Fitted* atStreet = nullptr;   // when the row's street names it and its name
        std::vector<const Fitted*> byName;  // these others, neither is taken
    };
    bool Offered(std::string_view number) const;
    Pick PickTolerantly() const;
    /** The one candidate whose street is the row's; null when none or several. */
    const Fitted* ByStreet(const std::vector<const Fitted*>& fitted) const;

    MatchMode mode_;
    const NameSearch& search_;
    Cp932String listStreet_;
    TolerantName listName_;
    TolerantName candidateName_;
    std::vector<Fitted> fitted_;          // in the order offered
    std::vector<std::string> elsewhere_;  // numbers of full fits in other municipalities
};

}  // namespace velmora
