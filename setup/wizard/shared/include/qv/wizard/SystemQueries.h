#pragma once

// The wizard's questions to the computer: the joined Wi-Fi network, the system version, whether
// Bluetooth is on, the cloud client's code of a scanner model and the support page of the computer's
// region; and a once-per-token helper. Every question answers in-band ("-", (0, 0), false, 0) and
// nothing is shown to the user.

#include "qv/wizard/WizardTypes.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <utility>

namespace qv::wizard {

// The network name of the computer's Wi-Fi; "-" without a Wi-Fi interface, with its radio off or
// without a joined network.
QString getPcSsid();
// The same with an empty text where getPcSsid() says "-".
QString getSSIDInfo();
// Whether the computer's first Wi-Fi interface is powered on; false without one.
bool getCurrentWLANState();

// The system's major and minor version numbers, from the os-release file's VERSION_ID.
std::pair<int32_t, int32_t> getNewOSProductVersion();
// The same from a version text: "14.4.1" gives (14, 4), "15" (15, 0), "" (0, 0); a component counts
// by its leading digits.
std::pair<int32_t, int32_t> productVersionFromText(const QString& text);
// VERSION_ID of an os-release file's text ("0.0" when it has none).
QString versionIdFromOsRelease(const QByteArray& osRelease);

// Whether the Bluetooth adapter is powered; false when there is none or no answer.
bool checkBluetoothIsOnByCommand();

// The cloud client's scanner-type code of a device type; 0 for any other value.
int64_t getQCScannerType(int64_t deviceType);

// Settings of the wizard's domain naming the maker's web sites (https only).
inline constexpr char kMainSiteKey[] = "makerSiteURL";
inline constexpr char kUSSiteKey[] = "makerUSSiteURL";
inline constexpr char kCASiteKey[] = "makerCASiteURL";
// The support-inquiry page for the current locale's region; empty when the locale has no region or
// the configured site is not an https address.
QString supportInquiryUrl();
// The same for a region code ("JP", "US"; empty for none) and the first preferred language.
QString supportInquiryUrl(const QString& region, const QString& firstLanguage);
// Opens it with the help opener (nothing when empty).
void openURLInBrowserByAskForUseMethod();

// Whether the completion page offers the tutorial video: DisPalyVideo for the region "JP" with a
// language beginning "ja" and the regions "US", "CA" and "GB" with a language beginning "en";
// NoDisPlayVideo otherwise, and for a missing region or language (logged).
QVShowVideo isDisplayVideo(const QString& region, const QString& language);
// The tutorial video's page on the maker's site for a region, language and the model's tutorial code
// (empty: none): the Japanese page for "JP" with "ja…", the English one otherwise, "&d=<code>" after
// it (the completion page's link; the video page names the model with "m"). Empty when the region or
// the language is missing or the site is not an https address.
QString tutorialVideoUrl(const QString& region, const QString& language, const QString& deviceCode,
                         const QString& modelKey = QStringLiteral("d"));

// Runs `block` unless a block already ran for `token` in this process; callers on any thread are
// served one at a time, the block inside the lock.
void dispatchOnce(const QString& token, const std::function<void()>& block);

} // namespace qv::wizard
