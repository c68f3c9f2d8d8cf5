#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/cp932_text.h"

namespace velmora {

/** Where a name carries its legal form: in front (前株), behind (後株) or nowhere found. */
enum class LegalFormPosition : std::uint8_t { None, Front, Back };

/** The ways the tolerant key may write a name differently from how it was given. */
enum class NormalisationKind : std::uint8_t {
    Width,                  // full-width Latin, digits and signs; half-width katakana
    LetterCase,             // small letters of any script that has case
    SpaceOrDot,             // spaces of either width and the middle dot, dropped
    Dash,                   // a dash or long-vowel mark between two kana or two digits
    SmallKe,                // ヶ/ヵ between two kanji
    VariantForm,            // old and variant kanji forms
    DuplicateCode,          // a character under its other code in the NEC/IBM extensions
    LegalFormAbbreviation,  // (株), ㈱, ｶ) and the like written out
    LegalFormInKana,  // ｶﾌﾞｼｷｶﾞｲｼｬ, ユウゲンガイシャ: the legal form spelled in kana
};

/** A set of NormalisationKind, kept in one word so that a name's result needs no allocation. */
class NormalisationSet {
  public:
    constexpr void Add(NormalisationKind kind) { bits_ |= Bit(kind); }
    constexpr void Add(NormalisationSet other) { bits_ |= other.bits_; }
    constexpr bool Contains(NormalisationKind kind) const { return (bits_ & Bit(kind)) != 0; }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr void Clear() { bits_ = 0; }
    /** The kinds in the set, in the order of the enumeration. */
    std::vector<NormalisationKind> Kinds() const;
    bool operator==(const NormalisationSet&) const = default;

  private:
    static constexpr std::uint16_t Bit(NormalisationKind kind) {
        return static_cast<std::uint16_t>(1u << static_cast<unsigned>(kind));
    }
    std::uint16_t bits_ = 0;
};

/** A short Japanese label of the kind for reports, as UTF-8 (旧字体・異体字, 全角半角, ...). */
std::string_view NormalisationLabel(NormalisationKind kind);

/**
 * A company name as the tolerant comparison sees it. `key` is the name without its legal form,
 * in code page 932, with every normalisation applied; two names that differ only in the ways
 * NormalisationKind lists have equal keys. `legalForm` is the legal form found at either end,
 * written out in full in code page 932 (株式会社, 合同会社, ...), empty when none was found; it
 * views static storage.
 */
struct TolerantName {
    std::string key;
    std::string_view legalForm;
    LegalFormPosition position = LegalFormPosition::None;
    NormalisationSet applied;  // what changed the name on its way to `key` and `legalForm`
};

/**
 * The tolerant name of a code page 932 name. Deterministic and never fails: bytes that do not form
 * a character become "?". One legal form is split off, the longest that stands at the front, else
 * the longest at the back, and only when some name is left beside it; one amid the name stays.
 */
TolerantName MakeTolerantName(Cp932View name);

/** MakeTolerantName into `into`, reusing its key's buffer; no allocation once it is big enough. */
void MakeTolerantName(Cp932View name, TolerantName& into);

/**
 * Every character of a code page 932 text normalised as the key's are, legal forms left where they
 * stand: for texts other than names (the street of an address).
 */
Cp932String NormalisedText(Cp932View cp932Text);

/**
 * A name that spells its legal form in kana at either end (ｶﾌﾞｼｷｶﾞｲｼｬﾔﾏﾀﾞ, ヤマダユウゲンガイシャ),
 * without it and with its half-width katakana in full width (ヤマダ), as a registered name holds
 * it; empty for any other name, and for a legal form with no name beside it.
 */
Cp932String WithoutKanaLegalForm(Cp932View name);

/** True when both names carry the same legal form, or neither carries one. */
bool SameLegalForm(const TolerantName& a, const TolerantName& b);

/**
 * How a register name fits a list name under the tolerant comparison. Only equal keys fit, and
 * never across different legal forms. The weaker fits are meant to count only when a single
 * candidate has them; counting is the caller's.
 */
enum class TolerantFit : std::uint8_t {
    None,
    Same,                      // same legal form in the same place, or neither has one
    LegalFormPositionDiffers,  // same legal form, the other end of the name
    ListHasNoLegalForm,        // the list name has none, the candidate has one
};

TolerantFit Fit(const TolerantName& listName, const TolerantName& candidate);

/** A short Japanese label of a fit for reports, as UTF-8 (法人格の位置, ...); empty for None. */
std::string_view FitLabel(TolerantFit fit);

/** One entry of the table of old and variant kanji forms, both as UTF-8. */
struct VariantFormEntry {
    std::string_view from;
    std::string_view to;
};

/** The table of old and variant kanji forms the key writes in their common form. */
std::span<const VariantFormEntry> VariantForms();

}  // namespace velmora
