/*
 * Reads the detail tables' choices from the home settings.
 */
#include "DetailListSettings.h"

#include "dazu/common/Routes/HomeSettings.h"

namespace qv::dazu::detailsettings {

std::array<TaxColumn, 5> taxColumns() {
    std::array<TaxColumn, 5> out;
    const std::optional<QList<QVTaxSettings>> taxSlots = getTaxSettingsArray();
    for (int i = 0; i < 5; ++i) {
        // Position i goes through multiTaxIndex to find its settings entry; without one, the
        // column keeps its default, hidden and unnamed.
        if (const std::optional<TaxSlot> slot = getTaxSettingItemByIndex(taxSlots, multiTaxIndex(i)))
            out[size_t(i)] = TaxColumn{slot->showTax, slot->taxNameValue};
    }
    return out;
}

bool kanaColumnsOffered() {
    return isOSJPOrCh();
}

} // namespace qv::dazu::detailsettings
