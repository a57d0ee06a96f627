#pragma once

// The cloud questions the account and data-sync pages ask after a sign-in: whether the cloud offers
// its mail service, and which outside services it offers for the user's country. Each asks through
// the cloud-request service (an answer within a bounded time, on the GUI thread, no nested loop) and
// keeps what it learns in the cloud-information file.

#include <QString>

#include <functional>

namespace qv::preferences {

namespace cloud_queries {
inline constexpr char kEmailServicesList[] = "getEmailExternalServicesListReply";
inline constexpr char kClassicServicesList[] = "getActionPickerClassicServicesListReply";
inline constexpr char kClassicProcessingSetting[] = "GetActionPickerClassicProcessingSettingBasicAuthReply";
} // namespace cloud_queries

// Writes "QuvindraMailAvailable": whether the services list names "Quvindra Mail" (exact letter
// case). Nothing is written when the answer fails or carries no list. `done` runs at the end.
void checkEmailAvailable(std::function<void()> done = {});
// Asks for the outside services of the country of "UserLocale" (its part after the first "_"), then
// for their processing settings; nothing is asked without a country. `done` runs at the end.
void getExternalServices(bool bQM, std::function<void()> done = {});

} // namespace qv::preferences
