/*
 * Fixes, as compile-time constants, the texts and numbers by which the programs sharing the cloud
 * store agree on its contents. The store code joins the suite prefix to the suffixes here for its
 * paths, lock names and keyring services, fills a new or reset store from the initial values, and
 * looks entries up by the key texts. These texts end up on disk and in the keyring, so changing
 * one leaves existing data unreachable under the new text. The types matter as well: several
 * readers test for a Boolean or a text before they use a value, so an initial value has to keep
 * its C++ type.
 */
#pragma once

// The fixed texts of the cloud-information store and its utilities: keys of the store, their
// initial values, the names of the files and locks, the watcher's notification names and the
// language codes. One table for every program that reads or writes the store.

#include "qv/SuiteIdentifiers.h"

namespace qv::cloud {

// ---- keys of the cloud-information store
inline constexpr char QCLOUDINFO_KEY_ACCESSTOKEN[] = "AccessToken";
// This key and the access token are the two that `isTokenKey` recognises; their values are routed
// to the keyring, under the key text as the account name.
inline constexpr char QCLOUDINFO_KEY_REFRESHTOKEN[] = "RefreshToken";
inline constexpr char QCLOUDINFO_KEY_ACCOUNT[] = "Account";
inline constexpr char QCLOUDINFO_KEY_AUTHURL[] = "AuthUrl";
// `getCertificate` compares this value with "US" and "EU"; the empty text of a new store matches
// neither and selects set 0.
inline constexpr char QCLOUDINFO_KEY_COUNTRYINFO[] = "CountryInfo";
inline constexpr char QCLOUDINFO_KEY_PROTECTIONCOUNTRY[] = "ProtectionCountry";
// Left out of the sign-out reset, so the address survives a sign-out, whereas the region address
// next to it is emptied.
inline constexpr char QCLOUDINFO_KEY_QCLOUDURL[] = "QCloudURL";
inline constexpr char QCLOUDINFO_KEY_REGIONURL[] = "RegionUrl";
inline constexpr char QCLOUDINFO_KEY_USERLOCALE[] = "UserLocale";
inline constexpr char QCLOUDINFO_KEY_USERCOLOR[] = "UserColor";
inline constexpr char QCLOUDINFO_KEY_USERNAME[] = "UserName";
inline constexpr char QCLOUDINFO_KEY_QCLOUDTERMACCEPT[] = "QcloudTermAccept";
// Has to be a Boolean true before `getQcloudModuleNotifiy` answers with the SocketOpen name,
// whatever the four scan switches say.
inline constexpr char QCLOUDINFO_KEY_USEQCLOUD[] = "UseQcloud";
inline constexpr char QCLOUDINFO_KEY_TERMACCEPTURL[] = "TermAcceptUrl";
inline constexpr char QCLOUDINFO_KEY_PRIVACYPOLICYURL[] = "PrivacyPolicyUrl";
inline constexpr char QCLOUDINFO_KEY_IMPROVEMENTURL[] = "ImprovementUrl";
// The four scan switches are read as a group: each must be present as a Boolean, and at least one
// must be true for the socket to be wanted.
inline constexpr char QCLOUDINFO_KEY_NOTIFYSCANDATAFINISH[] = "NotifyScanDataFinish";
inline constexpr char QCLOUDINFO_KEY_NOTIFYSCANDATAREGISTER[] = "NotifyScanDataRegister";
inline constexpr char QCLOUDINFO_KEY_NOTIFYSCANDATASAVE[] = "NotifyScanDataSave";
inline constexpr char QCLOUDINFO_KEY_NOTIFYSCANERROR[] = "NotifyScanError";
inline constexpr char QCLOUDINFO_KEY_OCRUSEDPAGE[] = "OcrUsedPage";
inline constexpr char QCLOUDINFO_KEY_OCRMAXPAGE[] = "OcrMaxPage";
inline constexpr char QCLOUDINFO_KEY_SEARCHABLELIMIT[] = "SearchableLimit";
inline constexpr char QCLOUDINFO_KEY_JOINQUVINDRAIMPROVMENT[] = "JoinQuvindraImprovment";
// The installation identifier, an upper-case UUID. It is mirrored in the backup file under the
// same key, so a store that has to be created again gets its old identifier back. The sign-out
// reset leaves it alone; a change of owner replaces it.
inline constexpr char QCLOUDINFO_KEY_ACTIVATIONID[] = "ActivationID";
// Holds the `getSid` text of the user the store was made for, for example "S-1-22-1-1000".
// `checkCopyQCloudInfo` compares it with the current user to notice a store carried over from
// another one.
inline constexpr char QCLOUDINFO_KEY_QCLOUDINFOID[] = "QCloudInfoID";
inline constexpr char QCLOUDINFO_KEY_ACCOUNTID[] = "AccountID";
// Written at creation when the build has `cloudPageKeys`, but kept by the sign-out reset, unlike
// the three page keys of the same group.
inline constexpr char QCLOUDINFO_KEY_QCLOUDTARGETAREA[] = "QCloudTargetArea";
inline constexpr char QCLOUDINFO_KEY_NOTIFYURL[] = "NotifyUrl";
inline constexpr char QCLOUDINFO_KEY_REGIONCHECKDAY[] = "RegionCheckDay";
// The stored text differs from the constant's name, so search the property list for
// "QuvindraMailAvailable".
inline constexpr char QCLOUDINFO_KEY_SHOWEMAILPROFILE[] = "QuvindraMailAvailable";
inline constexpr char QCLOUDINFO_KEY_ACCOUNTNAME[] = "AccountName";
inline constexpr char QCLOUDINFO_KEY_AVAILABLESYNCTOISV[] = "AvailableSyncToISV";
inline constexpr char QCLOUDINFO_KEY_DATASYNC_ACCOUNT_IFNO[] = "DataSyncAccountInfo";
// Not among the creation keys: until a caller or the second step of the sign-out reset writes it,
// a read gives no value rather than false.
inline constexpr char QCLOUDINFO_KEY_USEMFA[] = "UseMFA";
inline constexpr char QCLOUDINFO_KEY_IS_SOCIAL_LOGIN_USE[] = "IsSocialLoginUse";
inline constexpr char QCLOUDINFO_KEY_SOCIAL_PROVIDER_NAME[] = "SocialProviderName";
// The second step of the sign-out reset sets this to the current day in the eight-digit form of
// `getToday`.
inline constexpr char QCLOUDINFO_KEY_NOTICECHECKDAY[] = "NoticeCheckDay";
inline constexpr char QCLOUDINFO_KEY_SOCIALLOGIN_URL[] = "SocialLoginURL";
inline constexpr char QCLOUDINFO_KEY_SOCIALTOKEN[] = "SocialToken";
inline constexpr char QCLOUDINFO_KEY_REFRESH_SOCIAL_TOKEN[] = "Refresh_social_token";
inline constexpr char QCLOUDINFO_KEY_IMAGEPROCURL[] = "ImageProcURL";
// The clickable PDF links' providers, and the lists the service offers for them.
inline constexpr char QCLOUDINFO_KEY_MAP[] = "pdf_clickable_map_provider";
inline constexpr char QCLOUDINFO_KEY_CALENDAR[] = "pdf_clickable_calendar_provider";
inline constexpr char QCLOUDINFO_KEY_MAPARRAY[] = "map_providers";
inline constexpr char QCLOUDINFO_KEY_CALENDARARRAY[] = "calendar_providers";
inline constexpr char QCLOUDINFO_KEY_LABEL[] = "label";
inline constexpr char QCLOUDINFO_KEY_VALUE[] = "value";
// The store's sign-in record: true while the user is signed in with a cloud account. A store whose
// record is missing or not a Boolean counts as unreadable for the readers that need it.
inline constexpr char QCLOUDINFO_KEY_ACCOUNTSIGNIN[] = "QCloudAccountSignIn";

// ---- initial values
inline constexpr int QCLOUDINFO_INITIALVALUE_PROTECTIONCOUNTRY = 0;
// Used both at creation and at the sign-out reset, so a signed-out user returns to colour 1.
inline constexpr int QCLOUDINFO_INITIALVALUE_USERCOLOR = 1;
inline constexpr bool QCLOUDINFO_INITIALVALUE_QCLOUDTERMACCEPT = false;
inline constexpr bool QCLOUDINFO_INITIALVALUE_USEQCLOUD = false;
inline constexpr bool QCLOUDINFO_INITIALVALUE_NOTIFYSCANDATAFINISH = false;
// Three of the four scan switches start true, yet a new store still asks for a closed socket
// because `UseQcloud` starts false. Setting `UseQcloud` to true is then enough to change the
// answer to SocketOpen.
inline constexpr bool QCLOUDINFO_INITIALVALUE_NOTIFYSCANDATAREGISTER = true;
inline constexpr bool QCLOUDINFO_INITIALVALUE_NOTIFYSCANDATASAVE = true;
inline constexpr bool QCLOUDINFO_INITIALVALUE_NOTIFYSCANERROR = true;
inline constexpr int QCLOUDINFO_INITIALVALUE_OCRUSEDPAGE = 0;
inline constexpr int QCLOUDINFO_INITIALVALUE_OCRMAXPAGE = 0;
inline constexpr bool QCLOUDINFO_INITIALVALUE_SEAECHABLELIMIT = true;
inline constexpr bool QCLOUDINFO_INITIALVALUE_JOINQUVINDRAIMPROVMENT = false;
inline constexpr bool QCLOUDINFO_INITIALVALUE_QCLOUDTARGETAREA = false;
inline constexpr bool QCLOUDINFO_INITIALVALUE_SHOWEMAIL = false;
inline constexpr int QCLOUDINFO_INITIALVALUE_AVAILABLESYNCTOISV = 0;
// Written by the second step of the sign-out reset, not at creation.
inline constexpr bool QCLOUDINFO_INITIALVALUE_USEMFA = false;
inline constexpr bool QCLOUDINFO_INITIALVALUE_ISSOCIALLOGINUSE = false;

// ---- files, relative to the user's preferences folder
inline constexpr char UTIL_QCLOUDINFOPLIST_OPERATION_PREFERENCES[] = "Preferences";
// Joined to the suite prefix, this gives the base name of the store, the stem of both lock paths
// and the keyring service name. A change here therefore moves the file, its locks and its tokens
// together.
inline constexpr char UTIL_QCLOUDINFOPLIST_OPERATION_FILENAME_SUFFIX[] = ".QuvindraDazuQCloudInfo";
// Without a dot, because `withPlistExtension` adds it.
inline constexpr char UTIL_QCLOUDINFOPLIST_OPERATION_EXTENSION[] = "plist";
// Used as a whole file name without the suite prefix. Its lock is this name with ".lock" added,
// one dot, whereas the store's locks have two.
inline constexpr char UTIL_QCLOUDINFOPLIST_OPERATION_BACKUPFILE[] = "QVHCloudInfo.plist";
// Named with the suite prefix, as every program that makes or reads the file names it.
inline constexpr char UTIL_ACCOUNTLESSPLIST_OPERATION_FILENAME_SUFFIX[] = ".QvhAccountLessInfo";

// ---- system information
inline constexpr char UTIL_GETLOCALE_KEY[] = "AppleLanguages";
// Matched as a case-sensitive prefix, so "zh-Hans-CN" and plain "zh-Hans" both become "zh-cn".
inline constexpr char GETSYSTEMLOCALE_CHINESE_HANS[] = "zh-Hans";
inline constexpr char GETSYSTEMLOCALE_CHINESE_CN[] = "zh-cn";
inline constexpr char GETSYSTEMLOCALE_CHINESE_HANT[] = "zh-Hant";
inline constexpr char GETSYSTEMLOCALE_CHINESE_TW[] = "zh-tw";
// `getCertificate` has no branch for this text; it gives kind 0, as does any country other than US
// and EU.
inline constexpr char UTIL_GETCERTIFICATION_COUNTRY_JP[] = "JP";
inline constexpr char UTIL_GETCERTIFICATION_COUNTRY_US[] = "US";
inline constexpr char UTIL_GETCERTIFICATION_COUNTRY_EU[] = "EU";

// ---- the notification watcher's steering notifications (suite prefix + these)
inline constexpr char MONITORING_NOTIFICATION_NAME_LOGIN_SUFFIX[] = ".QuvindraDazuQCloud.LogIn";
inline constexpr char MONITORING_NOTIFICATION_NAME_LOGOUT_SUFFIX[] = ".QuvindraDazuQCloud.LogOut";
// `getQcloudModuleNotifiy` returns the suite prefix with either this suffix or the SocketClose
// one, so its answer is a complete notification name.
inline constexpr char MONITORING_NOTIFICATION_NAME_SOCKETOPEN_SUFFIX[] = ".QuvindraDazuQCloud.SocketOpen";
inline constexpr char MONITORING_NOTIFICATION_NAME_SOCKETCLOSE_SUFFIX[] = ".QuvindraDazuQCloud.SocketClose";
inline constexpr char MONITORING_NOTIFICATION_NAME_SOCKETRECONNECT_SUFFIX[] =
    ".QuvindraDazuQCloud.SocketReconnect";

// ---- post types of the cloud requests
inline constexpr int NOTIFICATION_SENDTYPE_POSTWHENIDOL = 0;
inline constexpr int NOTIFICATION_SENDTYPE_POSTNOW = 1;

// ---- keys the cloud framework names but does not set
inline constexpr char KEY_LATEST_HOMEVERSION[] = "LatestDazuVersion";
inline constexpr char KEY_POSTMOBILEDEVICE_CHECKDAY[] = "PostMobileDeviceCheckDay";

// ---- the machine-wide cloud information file (in the suite's machine-wide data folders, below
// INFOPLIST_FOLDER) and the keys the cloud framework reads from it
inline constexpr char INFOPLIST_FOLDER[] = "Quelt/Quvindra/Zove/Config";
inline constexpr char INFOPLIST_FILENAME[] = "CloudInfo.plist";
inline constexpr char INFOPLIST_KEY_CLOUDURL[] = "CloudURL";
inline constexpr char INFOPLIST_KEY_USETESTCERTIFICATION[] = "UseTestCertificate";
// The cloud API's client credentials, supplied with the installation.
inline constexpr char INFOPLIST_KEY_CLIENTID[] = "ClientID";
inline constexpr char INFOPLIST_KEY_CLIENTSECRET[] = "ClientSecret";
// The same text as `QCLOUDINFO_KEY_IMAGEPROCURL`, but a key of the machine-wide file instead of
// the user's store.
inline constexpr char INFOPLIST_KEY_ImageProcURL[] = "ImageProcURL";

// ---- the custom-install option of the controller's start settings
inline constexpr char CI_SILENT_CONNECT[] = "SilentConnect";
inline constexpr int QCI_STANDARD = 0;
inline constexpr int QCI_SILENT = 1;
inline constexpr char CI_QV_ACCOUNT_NO_VIEW[] = "QVAccountNoView";

// ---- reply fields and cloud document types
inline constexpr char GETACCOUNT_NOTIFICATION_USEQCLOUD[] = "use_quvindracloud";
inline constexpr char GETACCOUNT_NOTIFICATION_NICKNAME[] = "nick_name";
inline constexpr char GETACCOUNT_NOTIFICATION_COLORID[] = "color_id";
inline constexpr char GETACCOUNT_NOTIFICATION_ISIMPROVEMENT[] = "is_improvement";
inline constexpr char GETACCOUNT_NOTIFICATION_USERID[] = "user_id";
inline constexpr char GETACCOUNT_NOTIFICATION_USEMFA[] = "use_mfa";
inline constexpr char GETACCOUNT_NOTIFICATION_IS_SOCIAL_LOGIN_USE[] = "is_social_login_use";
inline constexpr char GETACCOUNT_NOTIFICATION_SOCIAL_PROVIDER_NAME[] = "social_provider_name";
inline constexpr char GETACCOUNT_NOTIFICATION_ACCOUNTNAME[] = "account_name";
inline constexpr char GETACCOUNT_NOTIFICATION_COLORIDNEEDCHANGE[] = "color_id_need_change";
inline constexpr char GETACCOUNT_NOTIFICATION_SEARCHABLE_LIMIT[] = "is_searchable_limit";
inline constexpr char GETLICENSEDOCUMENTURL_NOTIFICATION_URL[] = "url";
inline constexpr char PROFILE_NOTIFICATION_RETURNALL[] = "return_all";
inline constexpr char PROFILE_NOTIFICATION_CONTAIN_CONFIG[] = "contain_config";
inline constexpr char PROFILE_NOTIFICATION_SERIALNO[] = "serial_no";
inline constexpr char PROFILE_NOTIFICATION_PROFILETYPE[] = "prof_type";
inline constexpr char PROFILE_PROFILENAME[] = "prof_name";
inline constexpr char PROFILE_ICONID[] = "icon_id";
inline constexpr char PROFILE_PROFILEDESC[] = "prof_desc";
inline constexpr char PROFILE_CLASSIFICATION_TYPE[] = "classification_type";
inline constexpr char PROFILE_FEED_NOMARL[] = "normal";
inline constexpr char PROFILE_FEED_CONTINUOUS[] = "continuous";
inline constexpr char PROFILE_FEED_MANUAL[] = "manual";
// The four values are digits held as text, so they have to be compared and sent as strings, not as
// integers.
inline constexpr char PROFILE_DU_TOP[] = "0";
inline constexpr char PROFILE_DU_BOTTOM[] = "1";
inline constexpr char PROFILE_DU_RIGHT[] = "2";
inline constexpr char PROFILE_DU_LEFT[] = "3";
inline constexpr char PROFILE_NOTIFICATION_PROFILES[] = "profiles";
inline constexpr char DATASYNC_NOTIFICATION_STORAGESERVICES[] = "storage_services";
inline constexpr char DATASYNC_NOTIFICATION_IS_DATASYNC_ENABLED[] = "is_datasync_enabled";
inline constexpr char DATASYNC_NOTIFICATION_SERVICENAME[] = "service_name";
inline constexpr char DATASYNC_NOTIFICATION_ACCOUNTINFO[] = "account_info";
inline constexpr char QCDocTypeCard[] = "card";
inline constexpr char QCDocTypeReceipt[] = "receipt";
inline constexpr char QCDocTypeDocument[] = "document";
inline constexpr char QCDocTypePhoto[] = "photo";
inline constexpr char QCDocTypeUnclassified[] = "unclassified";

// ---- keys of the cloud image-processing settings; the document types come first
inline constexpr char QCUseDefaultKey[] = "use_default";
inline constexpr char QCFeedKey[] = "feed";
inline constexpr char QCCIsReleaseHoldKey[] = "is_release_hold";
inline constexpr char QCRemoveStreakKey[] = "remove_streak";
inline constexpr char QCOcrCountry[] = "ocr_country";
// Equal in text to `PROFILE_DU_TOP`; which one is meant depends on the field that carries it.
inline constexpr char QCPDFFileSplit_0[] = "0";
inline constexpr char QCPDFFileSplit_p_1[] = "p_1";
inline constexpr char QCVERSION[] = "version";
inline constexpr char QCManualCombineKey[] = "manual_combine";
inline constexpr char QCTempScanInfoKey[] = "temporary_scan_info";
inline constexpr char QCDestinationKey[] = "destination";
inline constexpr char QCLongPageSizeScanKey[] = "long_page";
inline constexpr char QCAIModeKey[] = "ai_mode";
inline constexpr char QCForceMergeKey[] = "force_merge";
inline constexpr char QCFrontPlaceMentKey[] = "front_placement";
// Must equal the number of document types at the front of `QCIPSSettingKeys`. Indexes 0 to 4 are
// document types and index 5, "use_default", is the first setting; a new document type goes before
// it and raises this count.
inline constexpr int QCIPSDocumentTypeKeyCount = 5;
// The order is part of the contract, since the count above splits the list by position. The list
// has no terminating null, so loops need its array size. It does not hold all the setting keys:
// "ocr_country" and "version", for example, are absent.
inline constexpr const char* QCIPSSettingKeys[] = {
    QCDocTypeDocument, QCDocTypeCard, QCDocTypeReceipt,    QCDocTypePhoto,   QCDocTypeUnclassified,
    QCUseDefaultKey,   QCFeedKey,     QCCIsReleaseHoldKey, QCRemoveStreakKey};

} // namespace qv::cloud
