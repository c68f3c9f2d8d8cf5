#pragma once

#include <string_view>

#include "area/area_resolution.h"
#include "common/result.h"
#include "matching/candidate_choice.h"
#include "matching/tolerant_name.h"
#include "register/register_store.h"
#include "text/cp932_text.h"

namespace velmora::reg {

/** What of a list's row differs from the register's entry (相違). */
enum class ListDifference { None, Name, Address, NameAndAddress };

/** The words of 相違: "", "名称", "所在地", "名称・所在地". */
std::string_view DifferenceWords(ListDifference difference);

/** True for Name and NameAndAddress. */
inline bool NameDiffers(ListDifference difference) {
    return difference == ListDifference::Name || difference == ListDifference::NameAndAddress;
}

/**
 * Compares a list row's cleaned cells with a register entry, by the rules the lookups match by:
 * names under the tolerant comparison (width, case, old kanji, legal-form abbreviations and the
 * legal form's end make no difference; another or a missing legal form does), addresses by their
 * municipality (the list's resolved to its codes, as a name search resolves it) and their street
 * part (the street key that tells namesakes apart). An empty cell, or an entry that holds nothing
 * to compare with (a hidden corporation's blanked name and address), is no difference, and so is
 * an address that names only the entry's municipality, or names it less fully (a city without the
 * ward, a town without the district). A corporation abroad is compared by its address abroad,
 * normalised as names are.
 *
 * One per run; one thread at a time, as the reference database.
 */
class ListComparison {
  public:
    explicit ListComparison(ReferenceDatabase& database) : area_(database) {}

    /** Fails only when the reference database does. */
    Result<ListDifference> Compare(Cp932View listName, Cp932View listAddress,
                                   const RegisterEntry& entry);

  private:
    bool NameDiffers(Cp932View listName, const RegisterEntry& entry);
    Result<bool> AddressDiffers(Cp932View listAddress, const RegisterEntry& entry);

    AreaResolution area_;
    AddressArea listArea_;
    TolerantName listName_;
    TolerantName registeredName_;
};

}  // namespace velmora::reg
