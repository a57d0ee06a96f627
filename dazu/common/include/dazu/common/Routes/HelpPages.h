#pragma once

// Which help offers the user sees, and the maker's manual, troubleshooting, help-topic and support
// contact pages opened in the default browser for the scanner in use and the user's region. The
// hosts are settings (standard user defaults) with the defaults below.

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace qv::dazu {

namespace HelpSetting {
inline constexpr char MakerSite[] = "makerSiteURL";
inline constexpr char TroubleshootingSite[] = "troubleshootingSiteURL";
inline constexpr char USSupportSite[] = "usSupportSiteURL";
inline constexpr char CASupportSite[] = "caSupportSiteURL";
} // namespace HelpSetting

// What the help pages ask of the running application; each part has a default that answers for the
// home application as it is now (tests replace them).
struct HelpEnvironment {
    // The application's delegate is the home application's.
    std::function<bool()> isHomeDelegate;
    // The older manager application is installed.
    std::function<bool()> managerInstalled;
    // A scanner other than the AE kind was added (the resident settings' "isOtherDeciceAdd").
    std::function<bool()> otherDeviceAdded;
    // The preferences window's and the profile windows' chosen scanner, -1 for none.
    std::function<int()> preferencesDeviceType;
    std::function<int()> profileDeviceType;
    // The current locale's region code (two capitals, empty for none) and language code.
    std::function<QString()> region;
    std::function<QString()> language;
    // The first preferred language ("AppleLanguages"[0]); none when it is not text.
    std::function<std::optional<QString>()> firstPreferredLanguage;
    // Opens an address in the browser; false when nothing opened it.
    std::function<bool(const QUrl&)> openUrl;
};
HelpEnvironment& helpEnvironment();
// Puts every part back to its default.
void resetHelpEnvironment();

bool isVideoTutoriaSupport();
bool isVideoTutoriaSupportForDevice();
bool isFAQSupport();

QString getLocalCountry();
QString getLocalCountryForTB();
// The help device type, worked out afresh.
int helpDeviceType();

void openURLInBrowserByManualHelp();
void openURLInBrowserByViewNormalQuestions();
void openURLInBrowserByAskForUseMethod();
void openURLInBrowserByTopicId(const QString& topicId);
void openURLInBrowser(int deviceType, const QString& topicId, int helpType, bool bOSType, const QString& id);

// The addresses the functions above open; none where they open nothing.
std::optional<QString> topicAddress(int deviceType, const QString& topicId, int helpType, bool bOSType,
                                    const QString& id);
std::optional<QString> troubleshootingAddress();
std::optional<QString> contactAddress();
QString manualBase(bool managerInstalled);
QString troubleshootingBase();

} // namespace qv::dazu
