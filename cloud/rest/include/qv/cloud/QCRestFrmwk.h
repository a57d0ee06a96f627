/*
 * Gives a C++ caller the numbers, the state type, the notification names and the functions for
 * driving the cloud service. A caller stores the server domain, the tokens and the client
 * credentials, starts an operation, reads its unsigned result and then takes the reply out of a
 * notification's map by the keys declared here. Many operations come as a pair: a form with a
 * queueID and often a postType, and a short form without them. The Handle functions take an HTTP
 * method, a function type and a parameter map instead. A few calls answer in the calling thread,
 * through their return value or an error map.
 */
#pragma once

// The cloud client: one flat entry point per operation of the cloud service. Each call checks the
// stored configuration and its arguments, creates one request object and sends it; a result of 0
// means the outcome follows as exactly one reply notification on the main thread, any other result
// means nothing was sent and nothing will be posted (1 bad argument, 2 no access token, 3 no client
// credentials, 4 no base URL, 5 request not created).
//
// Two builds share these sources: QCRestFrmwk exports the entry points under their plain names;
// QCRestFrmwkClassic (QC_CLASSIC_BUILD, for the scan daemon) exports them under names that encode
// their argument types and leaves out the data-sync and storage family.

#include <QByteArray>
#include <QSslConfiguration>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <optional>

// Keeps a symbol visible to other modules even when the library is compiled with hidden visibility
// by default. A new entry point declared without it would still compile, but in such a build its
// callers outside the library would fail to link.
#define QC_EXPORT __attribute__((visibility("default")))

#if defined(QC_CLASSIC_BUILD)
#define QC_API_BEGIN
#define QC_API_END
#else
// C linkage makes the linker name the bare function name, without the parameter types. Two
// functions in the block therefore cannot share a name, which is why variants carry endings such
// as WithID or _New instead of being overloads. It also means that a changed parameter list still
// links with callers compiled against the old one, so those must be rebuilt together with the
// library. The parameters remain C++ types, so only C++ code can call these functions.
#define QC_API_BEGIN extern "C" {
#define QC_API_END }
#endif

// A plain alias of int64_t, not a type of its own. The compiler accepts a queueID or a postType
// where a function type is expected, and the reverse, so the argument order has to be checked by
// eye. The type is signed because the unknown value is -1.
typedef int64_t QCRestFuncType;
// Also only an integer alias. A function type passed as the method converts without an error, and
// -1 would become the largest 64-bit value.
typedef uint64_t QCHttpMethodType;
typedef int64_t QCResponseStatusCode;

// The enumeration has no name, but its fixed underlying type lets the constants convert to
// QCHttpMethodType without a cast. GET is 0, so a zero-initialised method reads as GET and cannot
// be told from one that was set.
enum : QCHttpMethodType {
    QCHttpMethodType_GET = 0,
    QCHttpMethodType_POST = 1,
    QCHttpMethodType_PUT = 2,
    QCHttpMethodType_DELETE = 3
};

// Function types (the numbers are part of the interface and never change).
enum : QCRestFuncType {
    // Negative, so that it cannot collide with the positive numbers below. Zero has no name here;
    // a zero-initialised function type is therefore not the unknown type.
    QCRestFuncType_Unknown = -1,
    QCRestFuncType_RequestAccessToken = 9,
    QCRestFuncType_RefreshingAccessToken = 10,
    QCRestFuncType_PostNotificationHub = 11,
    QCRestFuncType_GetDeviceList = 12,
    QCRestFuncType_GetAccount = 17,
    QCRestFuncType_GetRegion = 29,
    QCRestFuncType_GetStatus = 40,
    QCRestFuncType_GetFirmInfo = 41,
    QCRestFuncType_GetFolderInfo = 42,
    QCRestFuncType_SetServerDomain = 43,
    QCRestFuncType_PostImage = 47,
    // The list does not run in numeric order: 121 stands before 63, and 143 comes last. Look
    // through the whole list before adding a number, because two enumerators with the same value
    // compile without an error and replies of the two types could then not be told apart.
    QCRestFuncType_PutSyncThumbnail = 121,
    QCRestFuncType_GetNonce = 63,
    QCRestFuncType_GetLinkProviderOptions = 143,
};

// Cloud error codes of the library itself (server answers are a reason byte and the HTTP status).
enum : uint64_t {
    // These codes are a different set of numbers from the unsigned results 1 to 5 of the entry
    // points and must not be compared with them. Each one is above 0xFFFF, this one being 70657 in
    // decimal, so a 16-bit variable would cut it: 0x11401 would become 0x1401.
    QCErrorExpiredAccessToken = 0x11401,
    QCErrorJson = 0x20001,
    QCErrorPostNotificationHub = 0x20003,
    QCErrorLocale = 0x20004,
    // The network and time-out codes share their upper part and differ in the low bits: both
    // 0x30001 and 0x30002 shifted right by 16 give 3. Code that needs to tell them apart has to
    // compare the whole value.
    QCErrorNetwork = 0x30001,
    QCErrorTimeOut = 0x30002,
    QCErrorUndefined = 0x40001,
};

// The process-wide configuration, read as one whole value (empty means "not set").
struct QCModuleState {
    // A default-constructed state holds null texts, which count as "not set" just as empty ones
    // do; test them with isEmpty(), since isNull() is false for an empty text that was assigned.
    // QString shares its data between copies, so passing the whole state by value is cheap, and a
    // copy keeps its texts when the configuration changes later.
    QString f_QC_Main_Domain, f_locale, f_region_qcloud_url, f_region_authorization_url, f_region_notify_url,
        f_region_locale_qcloud_url, f_region_url, f_social_login_url, f_accessToken, f_refresh_token,
        f_client_id, f_client_secret;
};

// Notification names and reply keys.
QC_EXPORT extern const QString QCloudDidSuccessfullReceiveDataNotification;
// The word extern matters: a const object at namespace scope otherwise has internal linkage, and
// each source file would look for a definition of its own. Avoid reading these names while another
// static object is being constructed, because the order of construction between source files is
// not fixed and the text may not exist yet.
QC_EXPORT extern const QString QCloudDidReceiveErrorNotification;
QC_EXPORT extern const QString QCloudDidRefreshTokenAutomaticNotification;
QC_EXPORT extern const QString QCloudDidReceiveImageUploadProgressNotification;
// From here on the names are keys into the reply's QVariantMap, not notification names. Both are
// QString objects, so exchanging a key and a name compiles and simply finds nothing.
QC_EXPORT extern const QString QC_RestFunc_Type;
QC_EXPORT extern const QString QC_Serial_ID;
QC_EXPORT extern const QString QC_POST_TYPE; // "POST_TYPE"
// QVariantMap::value() gives an invalid QVariant for a key that is not there, and that converts to
// 0, the number the synchronous image-processing calls use for success. Check contains() before
// taking a 0 as a good outcome.
QC_EXPORT extern const QString cloud_error_code;
QC_EXPORT extern const QString cloud_error_message;

// Everything from here to QC_API_END has C linkage in the main build. The constants above stay
// outside, as only the functions need plain linker names.
QC_API_BEGIN

// ---- configuration
QC_EXPORT QCModuleState QCGetModuleState();
// The time-out of one request in seconds (`URLRequestTimeOut` of the cloud setting file, else 30).
QC_EXPORT int QCRequestTimeoutSeconds();
// The TLS settings of the client's requests (the system's authorities, and the test authority the
// machine-wide cloud information file names while it selects the test certificates).
QC_EXPORT QSslConfiguration QCTlsConfiguration();
// The postType is not the last argument here: mode follows it. Both are int64_t, so a call written
// in the usual order, with postType at the end, compiles and exchanges the two.
QC_EXPORT unsigned setServerDomainWithID(int64_t queueID, const QString& domain, const QString& locale,
                                         int64_t postType, int64_t mode);
QC_EXPORT unsigned setServerDomain(const QString& domain, const QString& locale);
// Takes a queueID but no postType, unlike the domain setter above. The four texts have the same
// type and go in the order access token, refresh token, API address, authorisation address; an
// exchanged pair is not caught by the compiler.
QC_EXPORT unsigned setTokenWithID(int64_t queueID, const QString& accessToken, const QString& refreshToken,
                                  const QString& apiURL, const QString& authURL);
QC_EXPORT unsigned setToken(const QString& accessToken, const QString& refreshToken, const QString& apiURL,
                            const QString& authURL);
// Like the token setter, this form has a queueID and no postType. The credentials it takes are the
// ones whose absence makes an operation answer 3.
QC_EXPORT unsigned setClientCredentialsWithID(int64_t queueID, const QString& clientID,
                                              const QString& clientSecret);
QC_EXPORT unsigned setClientCredentials(const QString& clientID, const QString& clientSecret);
// Has no result to check. A caller that needs to know what is still set can read it afterwards
// with QCGetModuleState.
QC_EXPORT void clearConnectInfo();
// This function and the three after it hand their text back directly, with neither a result code
// nor an error map. The text itself is all a caller has to go by, so be ready for an empty one.
QC_EXPORT QString getNotifyUrl();
QC_EXPORT QString GetLangCode();
QC_EXPORT QString getCloudCountryInfo();
QC_EXPORT QString getDefaultFileNameDateFormat();

// ---- replies
QC_EXPORT QString getFuncName(QCRestFuncType type);
// The type and the status are both int64_t and stand side by side. For a token request answered
// with 401 the call starts with 9, 401; written as 401, 9 it compiles and describes another
// request altogether.
QC_EXPORT QVariantMap getErrorInfoWithStatusCode(QCRestFuncType type, QCResponseStatusCode status,
                                                 const QString& error, const QString& description);
// The result has the same 64-bit type as the library's error codes, so keep it in a uint64_t. The
// 400 and 401 forms need the error text and its description, in that order.
QC_EXPORT uint64_t convert400ErrorCode(const QString& error, const QString& description);
QC_EXPORT uint64_t convert401ErrorCode(const QString& error, const QString& description);
// Works from the error text alone; a description that comes with a 424 answer has no influence on
// the code.
QC_EXPORT uint64_t convert424ErrorCode(const QString& error);
// Posts on the main thread: "POST_TYPE" 1 at once, anything else when the main loop is idle;
// notifications coalesce by name and object.
QC_EXPORT void SendNotification(const QString& name, const QVariantMap& userInfo, const void* object);

// ---- tokens
QC_EXPORT unsigned requestAccessTokenWithID(int64_t queueID, const QString& userName, const QString& password,
                                            const QString& mobileUUID, const QString& otp, int64_t postType);
QC_EXPORT unsigned requestAccessToken(const QString& userName, const QString& password,
                                      const QString& mobileUUID, const QString& otp);
// Two int64_t arguments and nothing else, so exchanging them goes unnoticed: 7, 1 means queue 7
// with immediate posting, while 1, 7 means queue 1 with posting when the main loop is idle.
QC_EXPORT unsigned refreshAccessTokenWithID(int64_t queueID, int64_t postType);
QC_EXPORT unsigned refreshAccessToken();
// `triggerCode` < 0: none given.
QC_EXPORT unsigned refreshAccessTokenSync(int64_t queueID, int64_t postType, QCRestFuncType type,
                                          int64_t triggerCode);
// There are two separate answers: the unsigned result reports on the call, and the yes or no goes
// to *usesCloud. Give that variable a defined value before the call and read it only after
// checking the result. The first four arguments match those of refreshAccessTokenSync.
QC_EXPORT unsigned isUsingCloudSync(int64_t queueID, int64_t postType, QCRestFuncType type,
                                    int64_t triggerCode, bool* usesCloud);
// Takes neither a queueID nor a postType; the map behind errorInfo is the only place for details
// beyond the unsigned result.
QC_EXPORT unsigned postNotificationHub(QVariantMap* errorInfo);

// ---- account
QC_EXPORT unsigned getAccountWithID(int64_t queueID, int64_t postType);
QC_EXPORT unsigned getAccount();
// The password stands between the two numbers, whereas getAccountWithID has the numbers alone. The
// short form drops both numbers and keeps the password.
QC_EXPORT unsigned checkPasswordWithID(int64_t queueID, const QString& password, int64_t postType);
QC_EXPORT unsigned checkPassword(const QString& password);
QC_EXPORT unsigned registerAccountWithID(int64_t queueID, const QString& userName, const QString& password,
                                         const QString& timeZone, int64_t postType);
QC_EXPORT unsigned registerAccount(const QString& userName, const QString& password, const QString& timeZone);
QC_EXPORT unsigned checkAccountCodeWithID(int64_t queueID, const QString& userName, const QString& code,
                                          int64_t postType);
QC_EXPORT unsigned checkAccountCode(const QString& userName, const QString& code);
QC_EXPORT unsigned getAccountCodeByMailWithID(int64_t queueID, const QString& userName, int64_t postType);
QC_EXPORT unsigned getAccountCodeByMail(const QString& userName);
// Here the new name comes first and the code second. checkAccountCodeWithID has the same parameter
// list, so only the function name separates checking a code from changing the account name.
QC_EXPORT unsigned updateAccountNameWithID(int64_t queueID, const QString& userName, const QString& code,
                                           int64_t postType);
QC_EXPORT unsigned updateAccountName(const QString& userName, const QString& code);
QC_EXPORT unsigned getTempPasswordByMailWithID(int64_t queueID, int64_t postType);
QC_EXPORT unsigned getTempPasswordByMail();
// Same parameter list as updatePasswordWithID: password, then code. The compiler cannot tell a
// call to one from a call to the other.
QC_EXPORT unsigned updateTempPasswordWithID(int64_t queueID, const QString& password, const QString& code,
                                            int64_t postType);
QC_EXPORT unsigned updateTempPassword(const QString& password, const QString& code);
QC_EXPORT unsigned updatePasswordWithID(int64_t queueID, const QString& password, const QString& code,
                                        int64_t postType);
QC_EXPORT unsigned updatePassword(const QString& password, const QString& code);
QC_EXPORT unsigned getPasswordByMailWithoutTokenWithID(int64_t queueID, const QString& userName,
                                                       int64_t postType);
QC_EXPORT unsigned getPasswordByMailWithoutToken(const QString& userName);
// The order differs from updatePassword: the provisional text comes before the password here,
// while there the password comes before the code. All three texts are QString, so arguments
// carried over from one call to the other compile in the wrong places.
QC_EXPORT unsigned updatePasswordWithoutTokenWithID(int64_t queueID, const QString& userName,
                                                    const QString& provisional, const QString& password,
                                                    int64_t postType);
QC_EXPORT unsigned updatePasswordWithoutToken(const QString& userName, const QString& provisional,
                                              const QString& password);
// Has exactly the parameters of getAccountWithID, with no name, code or password to confirm the
// target. Nothing but the function name keeps a read from becoming a removal.
QC_EXPORT unsigned deleteAccountWithID(int64_t queueID, int64_t postType);
QC_EXPORT unsigned deleteAccount();
// Integers convert to bool without an error. A call with 7, 1, 3 sets settingRaven to true because
// 1 is not zero, and uses 3 as the postType.
QC_EXPORT unsigned updateAccountSettingsWithID(int64_t queueID, bool settingRaven, int64_t postType);
QC_EXPORT unsigned updateAccountSettings(bool settingRaven);
QC_EXPORT unsigned updateAccountUseWithID(int64_t queueID, bool use, const QString& timeZone,
                                          int64_t postType);
QC_EXPORT unsigned updateAccountUse(bool use, const QString& timeZone);
QC_EXPORT unsigned updateAccountInfoWithID(int64_t queueID, const QString& nickName, int64_t colorID,
                                           bool improvement, int64_t postType);
QC_EXPORT unsigned updateAccountInfo(const QString& nickName, int64_t colorID, bool improvement);
// Adds accountName between colorID and improvement. C linkage rules out an overload, hence the
// separate name, and there is no short form of it.
QC_EXPORT unsigned updateAccountInfoWithID_New(int64_t queueID, const QString& nickName, int64_t colorID,
                                               const QString& accountName, bool improvement,
                                               int64_t postType);
// Both providers are texts of the same type, the map provider first. Like the _New form above, it
// exists only with a queueID.
QC_EXPORT unsigned updateAccountInfoForPDFWithID(int64_t queueID, const QString& mapProvider,
                                                 const QString& calendarProvider, int64_t postType);
QC_EXPORT unsigned getLinkProviderOptionsWithID(int64_t queueID, const QString& language, int64_t postType);
QC_EXPORT unsigned postAccountLessWithID(int64_t queueID, const QString& macAddress, const QString& userID,
                                         const QString& locale, int64_t postType);
QC_EXPORT unsigned postAccountLess(const QString& macAddress, const QString& userID, const QString& locale);
QC_EXPORT unsigned postSocialLoginWithID(int64_t queueID, const QString& authorizationCode, int64_t postType);
QC_EXPORT unsigned postSocialLogin(const QString& authorizationCode);

// ---- region and firmware information
QC_EXPORT unsigned GetRegion(QCRestFuncType lookupType);
// The domain comes before the locale, as in setServerDomain. CheckRegionValidWithID below takes
// the two the other way round.
QC_EXPORT unsigned getRegionAuthorizeURLWithID(int64_t queueID, QCRestFuncType lookupType,
                                               const QString& domain, const QString& locale,
                                               int64_t postType);
QC_EXPORT unsigned getRegionAuthorizeURL(QCRestFuncType lookupType, const QString& domain,
                                         const QString& locale);
// 1 when the locale has a region of its own; nothing is posted. The classic build has no out
// parameter.
#if defined(QC_CLASSIC_BUILD)
QC_EXPORT unsigned CheckRegionValidWithID(int64_t queueID, const QString& locale, const QString& domain,
                                          int64_t postType);
#else
// Here 1 is the positive answer, not the "bad argument" of the other calls, so the usual test for
// a non-zero result must not be applied. The locale comes before the domain. Code shared by the
// two builds needs the same #if around its calls, because the classic declaration has no
// errorInfo.
QC_EXPORT unsigned CheckRegionValidWithID(int64_t queueID, const QString& locale, const QString& domain,
                                          int64_t postType, QVariantMap* errorInfo);
#endif
QC_EXPORT unsigned getRegionWithID(int64_t queueID, const QString& locale, const QString& regionURL,
                                   int64_t postType);
// Differs from GetRegion only in the case of its first letter, yet the two take different
// arguments: this one two texts, that one a function type. C++ names are case-sensitive, so they
// are separate symbols.
QC_EXPORT unsigned getRegion(const QString& locale, const QString& regionURL);
QC_EXPORT unsigned getCountryInfoWithID(int64_t queueID, const QString& locale, int64_t postType);
QC_EXPORT unsigned getCountryInfo(const QString& locale);
// The scanner type and the firmware category are both int64_t but are kept apart by two texts, the
// current version first and the language second.
QC_EXPORT unsigned getFirmInfoWithID(int64_t queueID, int64_t scannerType, const QString& currentVersion,
                                     const QString& language, int64_t firmCategory, int64_t postType);
QC_EXPORT unsigned getFirmInfo(int64_t scannerType, const QString& currentVersion, const QString& language,
                               int64_t firmCategory);

// The method comes first and the type second. Reading a nonce would pass 0 and 63; exchanged, 63
// would be taken as the method and 0 as the type, without a compiler error. There is no queueID or
// postType parameter, so whatever else a request needs can only travel in params.
QC_EXPORT unsigned HandleNonceFunc(QCHttpMethodType method, QCRestFuncType type, const QVariantMap& params);
QC_EXPORT unsigned getNonceWithID(int64_t queueID, bool fromQuickMenu, int64_t postType);
QC_EXPORT unsigned getNonce(bool fromQuickMenu);

// ---- scan settings: local form (1 to 7 entries) to cloud form, cloud form (8 or more) to
// { scanner_setting: local form }; none for none.
QC_EXPORT std::optional<QVariantMap> convertScanSetting(const std::optional<QVariantMap>& settings);

// ---- profiles: the scanners' profile records (a required dictionary or string that is absent
// gives 1), the cloud profiles, the local profiles in the service's form, the profiles changed since a
// date and the display order. The local-profile and sync-profile lists keep `extAppList` for the
// conversion of their answers, even when they are refused.
QC_EXPORT unsigned getProfilesWithID(int64_t queueID, const std::optional<QVariantMap>& params,
                                     int64_t postType);
// Passing {} creates an empty optional, which counts as absent, and not an empty dictionary. Write
// QVariantMap{} for a dictionary that is present but has no entries.
QC_EXPORT unsigned getProfiles(const std::optional<QVariantMap>& params);
QC_EXPORT unsigned postProfilesWithID(int64_t queueID, int64_t version, const QString& profID,
                                      const QString& profName, const QString& profDesc, int64_t iconID,
                                      int64_t classificationType, int64_t profType, int64_t profRevision,
                                      const QString& serialNo, int64_t postType);
// Four int64_t values follow the description in the order icon, classification, profile type and
// revision. A value left out or moved among them shifts the meaning of the others without a type
// error.
QC_EXPORT unsigned postProfiles(int64_t version, const QString& profID, const QString& profName,
                                const QString& profDesc, int64_t iconID, int64_t classificationType,
                                int64_t profType, int64_t profRevision, const QString& serialNo);
QC_EXPORT unsigned deleteProfilesWithID(int64_t queueID, const QString& profID, int64_t postType);
QC_EXPORT unsigned deleteProfiles(const QString& profID);
QC_EXPORT unsigned getCloudProfilesWithID(int64_t queueID, const QString& serialNo, int64_t postType);
QC_EXPORT unsigned getCloudProfiles(const QString& serialNo);
// Has a queueID although its name does not end in WithID, and selects by a scanner type where
// getCloudProfilesWithID selects by a serial number. There is no short form.
QC_EXPORT unsigned getCloudProfilesWithScannerType(int64_t queueID, int64_t scannerType, int64_t postType);
QC_EXPORT unsigned postCloudProfilesWithID(int64_t queueID, const std::optional<QVariantList>& profiles,
                                           const QString& serialNo, int64_t postType);
// Same parameters as postCloudProfilesWithID, so the two can be exchanged by mistake without an
// error. A list passed as {} is absent; QVariantList{} is present and empty.
QC_EXPORT unsigned postCloudProfilesWithIDForResident(int64_t queueID,
                                                      const std::optional<QVariantList>& profiles,
                                                      const QString& serialNo, int64_t postType);
QC_EXPORT unsigned postCloudProfiles(const std::optional<QVariantList>& profiles, const QString& serialNo);
// The functions with a capitalised HTTP method in their names put queueID and postType at the end,
// while deleteProfilesWithID starts with the queueID. Because the profile id is a text, a call in
// the wrong one of these two orders is at least refused by the compiler.
QC_EXPORT unsigned DELETELocalProfile(const QString& profID, int64_t queueID, int64_t postType);
QC_EXPORT unsigned GETLocalProfiles(const QVariantMap& extAppList, int64_t queueID, int64_t postType);
QC_EXPORT unsigned GETProfilesDisplayOrder(int64_t queueID, int64_t postType);
QC_EXPORT unsigned GETSyncProfiles(const QString& lastSyncDate, const QVariantMap& extAppList,
                                   int64_t queueID, int64_t postType);
// Only params can be absent: baseParams is a plain dictionary, so the least a caller can give is
// an empty one. PUTLocalProfile has the same list of parameters.
QC_EXPORT unsigned POSTLocalProfile(const QVariantMap& baseParams, const std::optional<QVariantMap>& params,
                                    int64_t queueID, int64_t postType);
QC_EXPORT unsigned POSTProfilesDisplayOrder(const QVariantList& order, int64_t queueID, int64_t postType);
QC_EXPORT unsigned PUTLocalProfile(const QVariantMap& baseParams, const std::optional<QVariantMap>& params,
                                   int64_t queueID, int64_t postType);

// ---- devices, scan settings, scan configuration, camera settings
QC_EXPORT unsigned getDeviceListWithID(int64_t queueID, int64_t postType);
QC_EXPORT unsigned getDeviceList();
QC_EXPORT unsigned updateDeviceWithID(int64_t queueID, const QString& serial, int64_t scannerType,
                                      const QString& name, const QString& mac, int64_t firmCategory,
                                      int64_t postType);
QC_EXPORT unsigned updateDevice(const QString& serial, int64_t scannerType, const QString& name,
                                const QString& mac, int64_t firmCategory);
// The colour form inserts modelColor before the postType and exists only with a queueID. The
// serial number, name and MAC address are all texts, with the scanner type between the first two.
QC_EXPORT unsigned updateDeviceWithIDModelColor(int64_t queueID, const QString& serial, int64_t scannerType,
                                                const QString& name, const QString& mac, int64_t firmCategory,
                                                const QString& modelColor, int64_t postType);
QC_EXPORT unsigned putDeviceWithID(int64_t queueID, const QString& macAddressList, int64_t postType);
QC_EXPORT unsigned putDevice(const QString& macAddressList);
QC_EXPORT unsigned deleteDeviceWithID(int64_t queueID, const QString& serial, int64_t postType);
QC_EXPORT unsigned deleteDevice(const QString& serial);
// Takes the same arguments as deleteDeviceWithID and, unlike it, has no short form. The two are
// separate operations to the linker as well, so replacing one by the other is a change of
// behaviour and not a tidying up.
QC_EXPORT unsigned deleteDeviceByQueryParamWithID(int64_t queueID, const QString& serial, int64_t postType);
QC_EXPORT unsigned postDeviceAuthWithID(int64_t queueID, const QString& serial, int64_t postType);
QC_EXPORT unsigned getScanSettingWithID(int64_t queueID, uint64_t scanMode, const QString& profileID,
                                        int64_t postType);
QC_EXPORT unsigned getScanSetting(uint64_t scanMode, const QString& profileID);
// The setting is a plain dictionary, so "absent" cannot be expressed here, in contrast to
// updateCameraSettings, whose optional argument distinguishes none from empty.
QC_EXPORT unsigned postScanSettingWithID(int64_t queueID, const QVariantMap& scanSetting, int64_t postType);
QC_EXPORT unsigned postScanSetting(const QVariantMap& scanSetting);
QC_EXPORT unsigned postScanConfigWithID(int64_t queueID, const QVariantMap& config, int64_t postType);
QC_EXPORT unsigned postScanConfig(const QVariantMap& config);
QC_EXPORT unsigned HandleSettingsFunc(QCHttpMethodType method, QCRestFuncType type,
                                      const QVariantMap& params);
QC_EXPORT unsigned getCameraSettingsWithID(int64_t queueID, int64_t postType);
QC_EXPORT unsigned getCameraSettings();
// The camera update has only this form: no queueID and no postType can be given, although reading
// the same settings offers both forms.
QC_EXPORT unsigned updateCameraSettings(const std::optional<QVariantMap>& settings);

// ---- mobile devices that receive the account's notifications. The registrations' flags go out as
// "true" or "false"; OS type 0 to 9, certificate kind 0 to 5, call timing 0 or 1; an empty
// notification token or mobile name is left out.
QC_EXPORT unsigned getMobileDeviceWithID(int64_t queueID, int64_t postType);
QC_EXPORT unsigned getMobileDevice();
QC_EXPORT unsigned postMobileDeviceWithID(int64_t queueID, bool notification,
                                          const QString& notificationToken, bool levelSuccess,
                                          bool levelError, bool levelInformation, bool levelAccept,
                                          bool levelHold, int64_t osType, int64_t certificate,
                                          const QString& osVersion, const QString& applicationVersion,
                                          int64_t callTiming, const QString& mobileName, int64_t postType);
// Five level flags stand in a row after the token: success, error, information, accept, hold. They
// are plain bools, so two exchanged flags compile and register the wrong notifications; name them
// at the call when literals are used.
QC_EXPORT unsigned postMobileDevice(bool notification, const QString& notificationToken, bool levelSuccess,
                                    bool levelError, bool levelInformation, bool levelAccept, bool levelHold,
                                    int64_t osType, int64_t certificate, const QString& osVersion,
                                    const QString& applicationVersion, int64_t callTiming,
                                    const QString& mobileName);
// An absent UUID gives 1; an empty one removes without a query.
QC_EXPORT unsigned deleteMobileDeviceWithID(int64_t queueID, const QString& uuid, int64_t postType);
// For a QString the absent value is the null string. deleteMobileDevice({}) passes a null text and
// gives 1, while deleteMobileDevice("") passes an empty one and sends the removal without a query.
// Comparing with == cannot tell the two apart; only isNull() can.
QC_EXPORT unsigned deleteMobileDevice(const QString& uuid);
// One letter separates this from deleteMobileDeviceWithID, but it takes no UUID. A forgotten UUID
// together with the plural name therefore compiles as a different removal.
QC_EXPORT unsigned deleteMobileDevicesWithID(int64_t queueID, int64_t postType);
QC_EXPORT unsigned deleteMobileDevices();
QC_EXPORT unsigned getMobileDevicesWithID(int64_t queueID, int64_t postType);
QC_EXPORT unsigned getMobileDevices();
// As in setServerDomainWithID, mode follows the postType, so the last number is not the postType.
QC_EXPORT unsigned NewGetMobileDevicesWithID(int64_t queueID, int64_t postType, int64_t mode);
QC_EXPORT unsigned NewGetMobileDevices(int64_t mode);
// An absent mobile-device name is left out of the body.
QC_EXPORT unsigned NewPostMobileDeviceWithID(int64_t queueID, bool notification,
                                             const QString& notificationToken, bool levelSuccess,
                                             bool levelError, bool levelInformation, bool levelAccept,
                                             bool levelHold, int64_t osType, int64_t certificate,
                                             const QString& osVersion, const QString& applicationVersion,
                                             int64_t callTiming, const QString& mobileName, bool syncOption,
                                             const QString& mobileDeviceName, int64_t postType);
// Adds syncOption and mobileDeviceName after mobileName. The two names are separate arguments, and
// only the second is the one that is left out when absent.
QC_EXPORT unsigned NewPostMobileDevice(bool notification, const QString& notificationToken, bool levelSuccess,
                                       bool levelError, bool levelInformation, bool levelAccept,
                                       bool levelHold, int64_t osType, int64_t certificate,
                                       const QString& osVersion, const QString& applicationVersion,
                                       int64_t callTiming, const QString& mobileName, bool syncOption,
                                       const QString& mobileDeviceName);

// ---- version check and document addresses
QC_EXPORT unsigned getVersionCheckWithID(int64_t queueID, const QString& version, int64_t postType);
QC_EXPORT unsigned getVersionCheck(const QString& version);
QC_EXPORT unsigned getLicenseDocumentURLWithID(int64_t queueID, const QString& locale, const QString& os,
                                               uint64_t urlType, const QString& appVersion, int64_t postType);
QC_EXPORT unsigned getLicenseDocumentURL(const QString& locale, const QString& os, uint64_t urlType,
                                         const QString& appVersion);

// ---- images and uploads (the image and the thumbnail are read synchronously)
QC_EXPORT unsigned getImageListWithID(int64_t queueID, const QString& documentID, bool isPdfUnitID,
                                      int64_t postType);
QC_EXPORT unsigned getImageList(const QString& documentID, bool isPdfUnitID);
// The bytes are the return value and failures go to the map, which stands before the postType. The
// call waits for the download, so on the main thread it also holds up the reply notifications of
// other requests, which are delivered there.
QC_EXPORT QByteArray getImageWithID(int64_t queueID, const QString& imageID, bool fromQuickMenu,
                                    QVariantMap* error, int64_t postType);
QC_EXPORT QByteArray getImage(const QString& imageID, bool fromQuickMenu, QVariantMap* error);
QC_EXPORT QByteArray getThumbImageWithID(int64_t queueID, const QString& imageID, QVariantMap* error,
                                         int64_t postType);
QC_EXPORT QByteArray getThumbImage(const QString& imageID, QVariantMap* error);
QC_EXPORT unsigned postImageWithID(int64_t queueID, const QString& batchID, uint64_t requestOrder,
                                   uint64_t face, uint64_t documentType, const QString& imagePath,
                                   bool bothSides, bool multiFeed, const QString& mode, bool paperJam,
                                   int64_t postType);
// The order, face and document type are three uint64_t values in a row, and a negative number
// given for one of them wraps to a huge value instead of being refused by the compiler.
QC_EXPORT unsigned postImage(const QString& batchID, uint64_t requestOrder, uint64_t face,
                             uint64_t documentType, const QString& imagePath, bool bothSides, bool multiFeed,
                             const QString& mode, bool paperJam);
QC_EXPORT unsigned postCloudImageWithID(int64_t queueID, const QString& folderID,
                                        const QString& externalService, const QString& imagePath,
                                        int64_t postType);

// ---- the images of the cloud image-processing service (its own base, its authorisation mode: 1 the
// client credentials, any other the caller's token)
QC_EXPORT unsigned getListofImagesWithID(int64_t queueID, const QString& documentID, const QString& mobileID,
                                         int64_t mode, const QString& token, int64_t postType);
// With mode 1 the token does not authorise the request. Other numbers, 0 included, select the
// caller's token, so a zero-initialised mode needs a valid one.
QC_EXPORT unsigned getListofImages(const QString& documentID, const QString& mobileID, int64_t mode,
                                   const QString& token);
// Downloads a result file to `savePath` in the calling thread (a temporary name beside it, renamed when
// whole); failures only in `error`. Nothing is sent, and `error` is left as it is, without an image id,
// a save path or a mobile identifier.
QC_EXPORT void getImageForImageProcWithID(int64_t queueID, const QString& imageID, const QString& savePath,
                                          const QString& mobileID, int64_t mode, const QString& token,
                                          QVariantMap* error, int64_t postType);
// There is no result, and a call refused for a missing argument leaves the map untouched. Start
// with an empty map; otherwise an error from an earlier call looks like one from this call. An
// empty map alone does not prove a download either, so check that the file is there.
QC_EXPORT void getImageForImageProc(const QString& imageID, const QString& savePath, const QString& mobileID,
                                    int64_t mode, const QString& token, QVariantMap* error);
// A page (.jpeg or .tiff) for a processing document.
QC_EXPORT unsigned postImageForImageProcWithID(int64_t queueID, const QString& documentID,
                                               uint64_t requestOrder, uint64_t face, const QString& imagePath,
                                               uint64_t rotation, uint64_t resolution,
                                               const QString& mobileID, int64_t mode, const QString& token,
                                               int64_t postType);
// Four numbers surround the path: order and face before it, rotation and resolution after it. The
// document id must be that of a processing document, which postImageProcessing opens.
QC_EXPORT unsigned postImageForImageProc(const QString& documentID, uint64_t requestOrder, uint64_t face,
                                         const QString& imagePath, uint64_t rotation, uint64_t resolution,
                                         const QString& mobileID, int64_t mode, const QString& token);

// ---- outside services and the expense service
QC_EXPORT unsigned HandleExternalServiceFunc(QCHttpMethodType method, QCRestFuncType type,
                                             const QVariantMap& params);
// Its parameters are those of HandleExternalServiceFunc, so the choice between the two rests on
// the name alone.
QC_EXPORT unsigned HandleExternalServiceFuncNoToken(QCHttpMethodType method, QCRestFuncType type,
                                                    const QVariantMap& params);
QC_EXPORT unsigned getExternalServicesListWithID(int64_t queueID, int64_t documentType, bool fromQuickMenu,
                                                 int64_t postType);
QC_EXPORT unsigned getExternalServicesList(int64_t documentType, bool fromQuickMenu);
QC_EXPORT unsigned getEmailExternalServicesListWithID(int64_t queueID, int64_t documentType,
                                                      bool fromQuickMenu, int64_t postType);
// The postType comes before the country code, so it is not the last argument as it is in the two
// service lists above.
QC_EXPORT unsigned getZerevErerServicesListWithID(int64_t queueID, int64_t documentType, int64_t postType,
                                                  const QString& countryCode);
QC_EXPORT unsigned deleteSignedInExternalServiceCredentialsWithID(int64_t queueID, bool fromQuickMenu,
                                                                  int64_t postType);
// Opens an outside service's authorisation page (a web address) in the user's default web browser;
// nothing is sent to the cloud. 2 signed out, 1 for an empty address or when the browser was asked to
// open it, 0 when it was not (no browser, not a web address).
QC_EXPORT unsigned getExternalServiceTokenWithID(int64_t queueID, const QString& address);
// The results run against the usual meaning: 0 says that no browser was asked to open the address,
// and no reply follows it. A caller that waits for a notification after 0 would wait in vain.
// Since 1 covers both an empty address and success, test the address before the call.
QC_EXPORT unsigned getExternalServiceToken(const QString& address);
QC_EXPORT unsigned HandleConcurFunc(QCHttpMethodType method, QCRestFuncType type, const QVariantMap& params);
QC_EXPORT unsigned getConcurSettingsWithID(int64_t queueID, int64_t postType);
// Here mode is a bool, while the image-processing calls use an int64_t mode with several meanings.
// A number such as 2 would simply become true.
QC_EXPORT unsigned putConcurSettingsWithID(int64_t queueID, bool mode, int64_t postType);
QC_EXPORT unsigned getConcurUsersListWithID(int64_t queueID, int64_t postType);
QC_EXPORT unsigned getConcurDelegatorWithID(int64_t queueID, int64_t postType);
QC_EXPORT unsigned putConcurDelegatorWithID(int64_t queueID, const QString& delegator, int64_t postType);

// ---- documents, and the documents of the image-processing service
QC_EXPORT unsigned HandleDocumentFunc(QCHttpMethodType method, QCRestFuncType type,
                                      const QVariantMap& params);
// The count is signed here but unsigned in getDocumentListByUnitIDWithID below. A -1 arrives here
// as -1; there it becomes 18446744073709551615, so do not carry a negative count from one call to
// the other.
QC_EXPORT unsigned getDocumentListWithID(int64_t queueID, const QString& documentID, int64_t count,
                                         uint64_t documentType, uint64_t status, const QString& startID,
                                         uint64_t direction, int64_t postType);
QC_EXPORT unsigned getDocumentList(const QString& documentID, int64_t count, uint64_t documentType,
                                   uint64_t status, const QString& startID, uint64_t direction);
QC_EXPORT unsigned getDocumentListByUnitIDWithID(int64_t queueID, const QString& unitID, uint64_t count,
                                                 uint64_t documentType, uint64_t status,
                                                 const QString& startID, uint64_t direction,
                                                 int64_t postType);
QC_EXPORT unsigned getDocumentWithID(int64_t queueID, const QString& documentID, int64_t postType);
QC_EXPORT unsigned getDocument(const QString& documentID);
QC_EXPORT unsigned updateDocumentWithID(int64_t queueID, const QString& documentID, uint64_t documentType,
                                        const QString& title, const QString& extractedDate,
                                        const QString& fileName, bool isPdfUnitID, int64_t postType);
QC_EXPORT unsigned deleteDocumentWithID(int64_t queueID, const QString& documentID, bool isPdfUnitID,
                                        int64_t postType);
QC_EXPORT unsigned getListofDocumentWithID(int64_t queueID, const QString& mobileID, int64_t mode,
                                           const QString& token, int64_t postType);
// A bool stands between the token and the postType. With needProgress left out, the postType would
// be converted to the flag, but the call then lacks one argument and the compiler refuses it.
QC_EXPORT unsigned getDocumentForImageProcWithID(int64_t queueID, const QString& documentID,
                                                 const QString& mobileID, int64_t mode, const QString& token,
                                                 bool needProgress, int64_t postType);
QC_EXPORT unsigned deleteDocumentForImageWithID(int64_t queueID, const QString& documentID,
                                                const QString& mobileID, int64_t mode, const QString& token,
                                                int64_t postType);
QC_EXPORT unsigned getOCRTextWithID(int64_t queueID, const QString& documentID, const QString& mobileID,
                                    int64_t mode, const QString& token, int64_t postType);

// ---- image-processing settings, metadata and batches
QC_EXPORT unsigned HandleImageProcessingSettingFunc(QCHttpMethodType method, QCRestFuncType type,
                                                    const QVariantMap& params);
QC_EXPORT unsigned getImageProcessingSettingWithID(int64_t queueID, const QString& profileID,
                                                   int64_t postType);
QC_EXPORT unsigned getImageProcessingSetting(const QString& profileID);
// An absent setting and an empty one are different arguments. {} gives the absent one,
// QVariantMap{} the empty one.
QC_EXPORT unsigned updateImageProcessingSettingWithID(int64_t queueID,
                                                      const std::optional<QVariantMap>& setting,
                                                      int64_t postType);
QC_EXPORT unsigned getZerevErerProcessingSettingWithID(int64_t queueID, bool fromQuickMenu, int64_t postType);
// The country code follows the postType, as in getZerevErerServicesListWithID; the setting call
// just above ends with the postType.
QC_EXPORT unsigned getZerevErerProcessingSettingBasicAuthReplyWithID(int64_t queueID, int64_t postType,
                                                                     const QString& countryCode);
// Opening and closing a processing document of the image-processing service; the synchronous forms
// answer { cloud_error_code (0 on success), cloud_error_message } in the calling thread, the opening
// one with the service's answer added (none when that answer is not a JSON object).
QC_EXPORT unsigned postImageProcessingWithID(int64_t queueID, const std::optional<QVariantMap>& settings,
                                             const QString& mobileID, int64_t mode, const QString& token,
                                             int64_t postType);
// The settings open a document, postImageForImageProc adds pages to it, and putImageProcessing
// closes it with the number of pages. The id used in the later two steps has to be that of the
// opened document.
QC_EXPORT unsigned postImageProcessing(const std::optional<QVariantMap>& settings, const QString& mobileID,
                                       int64_t mode, const QString& token);
QC_EXPORT unsigned putImageProcessingWithID(int64_t queueID, const QString& documentID, uint64_t pages,
                                            const QString& mobileID, int64_t mode, const QString& token,
                                            int64_t postType);
QC_EXPORT unsigned putImageProcessing(const QString& documentID, uint64_t pages, const QString& mobileID,
                                      int64_t mode, const QString& token);
QC_EXPORT QVariantMap putImageProcessingSynchronized(const QString& documentID, uint64_t pages,
                                                     const QString& mobileID, int64_t mode,
                                                     const QString& token);
// The result can be none, so test it before reading: dereferencing an empty optional is undefined
// behaviour. The closing form returns a plain map and needs only the look at cloud_error_code.
QC_EXPORT std::optional<QVariantMap>
postImageProcessingSynchronized(const std::optional<QVariantMap>& settings, const QString& mobileID,
                                int64_t mode, const QString& token);
QC_EXPORT unsigned getMetaInfoForImageProcWithID(int64_t queueID, const QString& imageID,
                                                 const QString& mobileID, int64_t mode, const QString& token,
                                                 int64_t postType);
QC_EXPORT unsigned getMetaInfoForImageProc(const QString& imageID, const QString& mobileID, int64_t mode,
                                           const QString& token);
// Takes no mobile identifier, mode or token, unlike getMetaInfoForImageProc, so a caller cannot
// choose the authorisation here.
QC_EXPORT unsigned getMetaInfoWithID(int64_t queueID, const QString& imageID, int64_t postType);
QC_EXPORT unsigned putMetaInfoWithID(int64_t queueID, const QString& imageID,
                                     const std::optional<QVariantMap>& metaInfo, int64_t postType);
QC_EXPORT unsigned HandleBatchFunc(QCHttpMethodType method, QCRestFuncType type, const QVariantMap& params);
QC_EXPORT unsigned getBatchListWithID(int64_t queueID, int64_t pageSize, const QString& startBatchID,
                                      uint64_t direction, const QString& startDate, int64_t postType);
QC_EXPORT unsigned getBatchList(int64_t pageSize, const QString& startBatchID, uint64_t direction,
                                const QString& startDate);
QC_EXPORT unsigned postBatchWithID(int64_t queueID, const QString& profileID, int64_t postType);
// The page count is unsigned, so a subtraction that falls below zero before the call arrives as a
// huge number. The text is a batch id here, but a profile id in postBatchWithID.
QC_EXPORT unsigned putBatchWithID(int64_t queueID, const QString& batchID, uint64_t pages, int64_t postType);
QC_EXPORT unsigned deleteBatchWithID(int64_t queueID, const QString& batchID, int64_t postType);

// ---- organization and scan logs
QC_EXPORT unsigned getOrganizationWithID(int64_t queueID, uint64_t listMode, int64_t postType);
QC_EXPORT unsigned getOrganization(uint64_t listMode);
QC_EXPORT unsigned postOrganizationWithID(int64_t queueID, const QString& name, int64_t postType);
QC_EXPORT unsigned postOrganization(const QString& name);
QC_EXPORT unsigned putOrganizationWithID(int64_t queueID, const QVariantMap& change, int64_t postType);
QC_EXPORT unsigned deleteOrganizationWithID(int64_t queueID, int64_t postType);
QC_EXPORT unsigned deleteOrganization();
QC_EXPORT unsigned putOrganizationSerialNumberWithID(int64_t queueID, const QVariantMap& change,
                                                     int64_t postType);
// Has the same parameters as putOrganizationWithID and putOrganizationSerialNumberWithID, so only
// the name decides which part changes. In the main build that name, exactly as spelled, is also
// the linker symbol; renaming it breaks programs that are already linked against it.
QC_EXPORT unsigned putOrganizationMumberWithID(int64_t queueID, const QVariantMap& change, int64_t postType);
QC_EXPORT unsigned getScanLogListWithID(int64_t queueID, const QString& batchID, int64_t postType);
QC_EXPORT unsigned getScanLogList(const QString& batchID);

#if !defined(QC_CLASSIC_BUILD)
// ---- data sync and storage (not in the classic build)
QC_EXPORT unsigned getDataSyncSettingWithID(int64_t queueID, int64_t postType);
// The declarations up to the matching #endif do not exist in the classic build. Sources compiled
// for both builds must guard their calls with the same macro, or the classic one stops at an
// undeclared name.
QC_EXPORT unsigned getDataSyncSetting();
QC_EXPORT unsigned putDataSyncSettingWithID(int64_t queueID, bool enabled, const QString& serviceName,
                                            int64_t postType);
QC_EXPORT unsigned putDataSyncSetting(bool enabled, const QString& serviceName);
QC_EXPORT unsigned getListOfSyncMetaInfoWithID(int64_t queueID, const QString& filterType,
                                               int64_t filterSource, const QString& filterContent,
                                               const QString& mobileUUID, uint64_t sortKey, bool ascending,
                                               int64_t pageIndex, int64_t pageSize, int64_t postType);
// The flag stands among integers: sort key, direction flag, page index, page size. Both 0 and 1
// convert to bool, so moving the sort key into the flag's place is not reported as a type error.
QC_EXPORT unsigned getListOfSyncMetaInfo(const QString& filterType, int64_t filterSource,
                                         const QString& filterContent, const QString& mobileUUID,
                                         uint64_t sortKey, bool ascending, int64_t pageIndex,
                                         int64_t pageSize);
QC_EXPORT unsigned getSyncMetaInfoWithID(int64_t queueID, const QString& syncDataID, int64_t postType);
QC_EXPORT unsigned deleteSyncDataWithID(int64_t queueID, const QString& syncDataID, int64_t postType);
// The thumbnail is addressed by the id of the sync data it belongs to, not by a thumbnail id. Its
// parameters equal those of deleteSyncDataWithID, where the same id removes the data.
QC_EXPORT unsigned deleteSyncThumbnailWithID(int64_t queueID, const QString& syncDataID, int64_t postType);
QC_EXPORT unsigned getStorageServicesWithID(int64_t queueID, int64_t postType);
QC_EXPORT unsigned getStorageAuthWithID(int64_t queueID, const QString& serviceName, int64_t postType);
QC_EXPORT unsigned putStorageAuthWithID(int64_t queueID, const QString& serviceName, int64_t postType);
// The confirmation is a text and not a flag, and it follows the service name, which is also a
// text.
QC_EXPORT unsigned deleteStorageAuthWithID(int64_t queueID, const QString& serviceName,
                                           const QString& confirm, int64_t postType);
QC_EXPORT unsigned getSyncMetaInfo(const QString& syncDataID);
QC_EXPORT unsigned deleteSyncData(const QString& syncDataID);
QC_EXPORT unsigned deleteSyncThumbnail(const QString& syncDataID);
QC_EXPORT unsigned getStorageServices();
QC_EXPORT unsigned getStorageAuth(const QString& serviceName);
QC_EXPORT unsigned putStorageAuth(const QString& serviceName);
QC_EXPORT unsigned deleteStorageAuth(const QString& serviceName, const QString& confirm);
// Texts that are absent are left out; an empty text is sent.
QC_EXPORT unsigned putSyncMetaInfoWithID(int64_t queueID, const QString& syncDataID, const QString& title,
                                         const QString& scanDate, const QString& documentDate,
                                         const QString& contentID, const QString& contentName,
                                         const QString& thumbnailID, int64_t classificationType,
                                         const QVariantList& fileIDList, const QString& summary,
                                         const QVariantList& metaInfoList, int64_t postType);
// A null QString leaves a text out of the request and an empty one is sent as such, so a title
// given as QString() and one given as QString("") have different effects. The classification type
// is a plain number and has no absent value.
QC_EXPORT unsigned putSyncMetaInfo(const QString& syncDataID, const QString& title, const QString& scanDate,
                                   const QString& documentDate, const QString& contentID,
                                   const QString& contentName, const QString& thumbnailID,
                                   int64_t classificationType, const QVariantList& fileIDList,
                                   const QString& summary, const QVariantList& metaInfoList);
// A multipart body: the data as JSON, then the thumbnail when an image path is given.
QC_EXPORT unsigned postSyncDataWithID(int64_t queueID, const QString& mobileUUID, const QString& contentID,
                                      const QString& contentName, const QString& title,
                                      const QString& scanDate, const QString& documentDate,
                                      const QVariantList& fileIDList, const QString& thumbnailID,
                                      int64_t classificationType, const QString& summary,
                                      const QVariantList& metaInfoList, const QString& imagePath,
                                      int64_t postType);
// The order is not that of putSyncMetaInfo: the content id and name come before the title here and
// after the document date there, and the file list precedes the thumbnail id instead of following
// the classification type. Reorder the arguments when turning an update into a new entry.
QC_EXPORT unsigned postSyncData(const QString& mobileUUID, const QString& contentID,
                                const QString& contentName, const QString& title, const QString& scanDate,
                                const QString& documentDate, const QVariantList& fileIDList,
                                const QString& thumbnailID, int64_t classificationType,
                                const QString& summary, const QVariantList& metaInfoList,
                                const QString& imagePath);
QC_EXPORT unsigned putSyncThumbnailWithID(int64_t queueID, const QString& syncDataID,
                                          const QString& imagePath, int64_t postType);
// Takes the data's id and a path, both QString, in that order. The path names a local image, in
// contrast to the thumbnailID argument of the metadata calls.
QC_EXPORT unsigned putSyncThumbnail(const QString& syncDataID, const QString& imagePath);
// Read in the calling thread: the thumbnail's bytes; failures only in `error` (nothing is posted).
QC_EXPORT QByteArray getSyncThumbnailWithID(int64_t queueID, const QString& syncDataID, QVariantMap* error,
                                            int64_t postType);
// Without a result code, an empty byte array can be told from a failure only by the error map.
// Pass a fresh map so that an older entry is not mistaken for a new one.
QC_EXPORT QByteArray getSyncThumbnail(const QString& syncDataID, QVariantMap* error);
#endif

// ---- folders of outside services (both builds)
QC_EXPORT unsigned getFolderInfoWithID(int64_t queueID, const QString& folderID, const QString& folderPath,
                                       const QString& serviceName, int64_t forBusiness, bool fromQuickMenu,
                                       int64_t postType);
// forBusiness is an int64_t, not a flag, although it stands next to one. Exchanging it with
// fromQuickMenu compiles and reduces a value such as 2 to true.
QC_EXPORT unsigned getFolderInfo(const QString& folderID, const QString& folderPath,
                                 const QString& serviceName, int64_t forBusiness, bool fromQuickMenu);
QC_EXPORT unsigned postDefaultFolderWithID(int64_t queueID, const QString& serviceName, bool fromQuickMenu,
                                           int64_t postType);
QC_EXPORT unsigned postDefaultFolder(const QString& serviceName, bool fromQuickMenu);

// ---- status
QC_EXPORT unsigned getStatusWithID(int64_t queueID, int64_t postType);
QC_EXPORT unsigned getStatus();
// Has no form with a queueID or a postType, unlike getStatus above it.
QC_EXPORT unsigned getNotifyInfo();
QC_EXPORT unsigned HandleUsePolicyFunc(QCHttpMethodType method, QCRestFuncType type,
                                       const QVariantMap& params);
QC_EXPORT unsigned getAcceptableUsePolicyWithID(int64_t queueID, int64_t postType);
QC_EXPORT unsigned getAcceptableUsePolicy();
// The policy is a plain dictionary, so "absent" cannot be expressed; the least a caller can pass
// is an empty one.
QC_EXPORT unsigned putAcceptableUsePolicyWithID(int64_t queueID, const QVariantMap& policy, int64_t postType);
QC_EXPORT unsigned putAcceptableUsePolicy(const QVariantMap& policy);

// New entry points belong above this line. Declared below it, a function would get a C++ linker
// name in the main build, and a lookup by its plain name would fail.
QC_API_END
