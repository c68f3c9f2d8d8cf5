#include "register/list_comparison.h"

#include "text/encoding.h"
#include "texts/register_details_texts.h"

namespace velmora::reg {

std::string_view DifferenceWords(ListDifference difference) {
    switch (difference) {
        case ListDifference::None:
            return {};
        case ListDifference::Name:
            return messages::kDifferenceName;
        case ListDifference::Address:
            return messages::kDifferenceAddress;
        case ListDifference::NameAndAddress:
            return messages::kDifferenceNameAndAddress;
    }
    return {};
}

Result<ListDifference> ListComparison::Compare(Cp932View listName, Cp932View listAddress,
                                               const RegisterEntry& entry) {
    const bool name = NameDiffers(TrimBlanks(listName), entry);
    const Result<bool> address = AddressDiffers(TrimBlanks(listAddress), entry);
    if (!address) return address.error();
    if (name) return *address ? ListDifference::NameAndAddress : ListDifference::Name;
    return *address ? ListDifference::Address : ListDifference::None;
}

bool ListComparison::NameDiffers(Cp932View listName, const RegisterEntry& entry) {
    const Cp932String registered(TrimBlanks(Cp932View(ToCp932(entry.name))));
    if (listName.empty() || registered.empty() || EqualsIgnoringCase(listName, registered)) {
        return false;
    }
    MakeTolerantName(listName, listName_);
    MakeTolerantName(registered, registeredName_);
    // The legal form at the other end is the same name; a list name without it is not the
    // registered name.
    const TolerantFit fit = Fit(listName_, registeredName_);
    return fit != TolerantFit::Same && fit != TolerantFit::LegalFormPositionDiffers;
}

Result<bool> ListComparison::AddressDiffers(Cp932View listAddress, const RegisterEntry& entry) {
    if (listAddress.empty()) return false;
    if (entry.prefectureName.empty() && entry.cityName.empty() && entry.streetNumber.empty()) {
        if (entry.addressOutside.empty()) return false;
        return NormalisedText(listAddress) != NormalisedText(ToCp932(entry.addressOutside));
    }
    if (auto done = ResolveAddressArea(listAddress, area_, listArea_); !done.has_value()) {
        return done.error();
    }
    if (!listArea_.areaCode.empty() && listArea_.areaCode != AsCp932(entry.prefectureCode)) {
        return true;
    }
    if (!listArea_.rowCity.empty() && listArea_.cityCode != AsCp932(entry.cityCode)) {
        // Named less fully, the same municipality: the city without its ward (横浜市 of
        // 横浜市中区), the town without its district (当別町 of 石狩郡当別町).
        const Cp932String city = ToCp932(entry.cityName);
        if (!Cp932View(city).starts_with(listArea_.rowCity) &&
            !Cp932View(city).ends_with(listArea_.rowCity)) {
            return true;
        }
    }
    // A street the list leaves out, or the register does not hold, is nothing to compare.
    const Cp932String listStreet =
        StreetKey(listAddress, listArea_.rowArea, listArea_.rowCity, listArea_.cityInData);
    const Cp932String registeredStreet = StreetKey(ToCp932(entry.streetNumber), {}, {});
    return !listStreet.empty() && !registeredStreet.empty() && listStreet != registeredStreet;
}

}  // namespace velmora::reg
