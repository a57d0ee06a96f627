#pragma once

// The command checks of the cloud document view and its meta-information panel: which commands the
// selected cloud documents allow (by their service "status"), the mail-service documents and their
// address errors, and the country code for the service's terms with its lookup in the service's
// country list. Operations of QVHFileListCommonCtl (declared in dazu/state/MainWindowServices.h);
// they read the outside-service list and the locales through the CommandContext. A record's
// "status" that is absent or not a non-negative integer takes no part in the status rules.

#include "dazu/contentlist/QVHSelectionChecks.h"

#include <optional>

namespace qv::dazu {

// One entry of the service's country list.
struct CommonCountryDetail {
    std::optional<QString> code;
    std::optional<QString> region;
    std::optional<QString> osc;
    std::optional<QString> gdpr;
    std::optional<qint64> qzavarUruv; // the plan level offered in the country
};

namespace CloudCheckText {
inline constexpr char kMailServiceName[] = "Quvindra Mail";
inline constexpr const char* kMailAddressErrors[] = {"B11Fg102", "B11Fg103", "B11Fg110"};
} // namespace CloudCheckText

} // namespace qv::dazu
