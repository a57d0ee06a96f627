#pragma once

// What the receipt rows depend on besides the contents: the extended receipt features, the vendor's
// reading row and the tax settings of the extra tax lines.

#include "qv/profiles/ComSetting.h"

#include <QList>

#include <optional>

namespace qv::dazu {

struct QVHReceiptSectionSwitches {
    bool extended = false; // the extended receipt features (document kind, invoice rows)
    bool kana = false;     // the vendor's reading row
    // The tax settings of the five extra tax lines, in line order; none when unreadable.
    std::optional<QList<qv::profiles::QVTaxSettings>> taxSettings;
};
// The switches of the running application (its settings and first language).
QVHReceiptSectionSwitches currentReceiptSwitches();
// The reading rows of names (vendors, card names and companies) are shown: the first language is
// Japanese or Chinese.
bool currentKanaRows();

} // namespace qv::dazu
