#pragma once

// What the preferences window asks of the application around it when it is made: whether the older
// manager product is installed, the custom-install option that hides the account page, whether the
// cloud service is offered, whether the AI controls are shown, and the region of the locale.

#include <QString>

namespace qv::preferences {

struct PreferencesWindowEnvironment {
    bool managerInstalled = false;
    bool customInstallAccountNoView = false;
    bool cloudAvailable = false;
    bool showAIControl = false;
    // The locale's territory as a two-letter code ("JP"); empty when none.
    QString regionCode;
};

} // namespace qv::preferences
