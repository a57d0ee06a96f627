#pragma once

// The plain functions the cloud dialogs share: translated texts, moving work between threads, the
// checks of a cloud user name and password, the token-expiry rule of cloud error codes, and the
// outside-service files of the account (the list of services with their quick-menu settings).

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <optional>

#define QV_CLOUDACCOUNT_EXPORT __attribute__((visibility("default")))

namespace qv::cloud::account {

// ---- texts
// The translation of `key`, the key itself when there is none; none for none.
QV_CLOUDACCOUNT_EXPORT std::optional<QString> QVMCLocalizedString(const std::optional<QString>& key);
// The sentence of a cloud error code ("qcloud_err_<code>"); a code without one gets the general
// sentence naming the code in hexadecimal, never a key.
QV_CLOUDACCOUNT_EXPORT QString GetQCloudErrMsg(int64_t code);
// The first two letters of the user's first language ("zh-Hans" gives "zh").
QV_CLOUDACCOUNT_EXPORT QString GetLocalLangCode();
// The help site's language for `GetLocalLangCode()`.
QV_CLOUDACCOUNT_EXPORT QString getHelpLanguage();
QV_CLOUDACCOUNT_EXPORT QString getHelpLanguage(const QString& languageCode);

// ---- work between threads
QV_CLOUDACCOUNT_EXPORT void PerformAsync(std::function<void()> callback);
QV_CLOUDACCOUNT_EXPORT void PerformAfter(std::function<void()> callback, float seconds);
QV_CLOUDACCOUNT_EXPORT void PerformOnMainThreadAsync(std::function<void()> callback);
QV_CLOUDACCOUNT_EXPORT void PerformOnMainThreadAfter(std::function<void()> callback, double seconds);

// ---- checks
// None when valid (at least 8 units, each 0x21 to 0x7D but none of " & ' ; < = > `), else the
// translated message.
QV_CLOUDACCOUNT_EXPORT std::optional<QString> VerifyPasswordAndReturnErrorMessage(const QString& password);
QV_CLOUDACCOUNT_EXPORT std::optional<QString> VerifyUserNameAndReturnErrorMessage(const QString& userName);
// The code's low three hexadecimal digits read as a decimal status (0x13401 gives 401).
QV_CLOUDACCOUNT_EXPORT int64_t GetResponseStatuCodeWithQCloudErrorCode(uint64_t code);
QV_CLOUDACCOUNT_EXPORT bool IsUserTokenExpired(uint64_t code);
// "[0x00,0x7F,0x80]"; none for no bytes.
QV_CLOUDACCOUNT_EXPORT std::optional<QString> STSTR(const QByteArray& bytes);
// The current locale's decimal separator, or its grouping separator ("" without grouping).
QV_CLOUDACCOUNT_EXPORT QString CopyCurrentLocaleNumberSeparator(bool decimal);
// Opens a secure web address in the user's default browser; false for no address, another scheme,
// no browser or a browser that could not be started.
QV_CLOUDACCOUNT_EXPORT bool OpenURLInBrowser(const QString& address);
// The brand mail service's use-policy address under the stored region address.
QV_CLOUDACCOUNT_EXPORT QString getQuvindraMailAgrUrl();

// ---- the outside-service files
// The date order of a region for cloud profiles: 0 year-month-day, 1 month-day-year, 2 day-month-year
// (the machine-wide common settings' "DateFormatRegion"; 0 when the region is in none).
QV_CLOUDACCOUNT_EXPORT int64_t getQVDateFormatRegionCodeForCloudProfile(const QString& regionCode);
// Replaces both outside-service files by the information file holding `info`.
QV_CLOUDACCOUNT_EXPORT bool setQCloudISVFileInfo(const QVariantMap& info);
// The information file exists, reads, and is not of an account-less sign-in.
QV_CLOUDACCOUNT_EXPORT bool isCloudAccountLogin();
// Each service with the first quick-menu setting that names it under "Settings"; empty when either
// list is missing.
QV_CLOUDACCOUNT_EXPORT QVariantList arrMergeExternalServicesWithProcessSettings(
    const std::optional<QVariantList>& settings, const std::optional<QVariantList>& services);

} // namespace qv::cloud::account
