#pragma once

// The command checks of the cloud document view and its meta-information panel: which commands the
// selected cloud documents allow (by their service "status"), the mail-service documents and their
// address errors, and the country code for the service's terms (looked up in the service's country
// list by QVHCountryInfoXMLParser). Operations of QVHFileListCommonCtl (declared in
// dazu/state/MainWindowServices.h); they read the outside-service list and the locales through the
// CommandContext. A record's "status" that is absent or not a non-negative integer takes no part in the
// status rules.

#include "dazu/contentlist/QVHSelectionChecks.h"

namespace qv::dazu {

namespace CloudCheckText {
inline constexpr char kMailServiceName[] = "Quvindra Mail";
inline constexpr const char* kMailAddressErrors[] = {"B11Fg102", "B11Fg103", "B11Fg110"};
} // namespace CloudCheckText

} // namespace qv::dazu
