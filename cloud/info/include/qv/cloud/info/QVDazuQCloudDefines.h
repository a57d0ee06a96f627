#pragma once

// The fixed texts of the cloud-information store and its utilities: keys of the store, their
// initial values, the names of the files and locks, the watcher's notification names and the
// language codes. One table for every program that reads or writes the store.

#include "qv/SuiteIdentifiers.h"

namespace qv::cloud {

// ---- keys of the cloud-information store
inline constexpr char QCLOUDINFO_KEY_ACCESSTOKEN[] = "AccessToken";
inline constexpr char QCLOUDINFO_KEY_REFRESHTOKEN[] = "RefreshToken";
inline constexpr char QCLOUDINFO_KEY_ACCOUNT[] = "Account";
inline constexpr char QCLOUDINFO_KEY_AUTHURL[] = "AuthUrl";
inline constexpr char QCLOUDINFO_KEY_COUNTRYINFO[] = "CountryInfo";
inline constexpr char QCLOUDINFO_KEY_PROTECTIONCOUNTRY[] = "ProtectionCountry";
inline constexpr char QCLOUDINFO_KEY_QCLOUDURL[] = "QCloudURL";
inline constexpr char QCLOUDINFO_KEY_REGIONURL[] = "RegionUrl";
inline constexpr char QCLOUDINFO_KEY_USERLOCALE[] = "UserLocale";
inline constexpr char QCLOUDINFO_KEY_USERCOLOR[] = "UserColor";
inline constexpr char QCLOUDINFO_KEY_USERNAME[] = "UserName";
inline constexpr char QCLOUDINFO_KEY_QCLOUDTERMACCEPT[] = "QcloudTermAccept";
inline constexpr char QCLOUDINFO_KEY_USEQCLOUD[] = "UseQcloud";
inline constexpr char QCLOUDINFO_KEY_TERMACCEPTURL[] = "TermAcceptUrl";
inline constexpr char QCLOUDINFO_KEY_PRIVACYPOLICYURL[] = "PrivacyPolicyUrl";
inline constexpr char QCLOUDINFO_KEY_IMPROVEMENTURL[] = "ImprovementUrl";
inline constexpr char QCLOUDINFO_KEY_NOTIFYSCANDATAFINISH[] = "NotifyScanDataFinish";
inline constexpr char QCLOUDINFO_KEY_NOTIFYSCANDATAREGISTER[] = "NotifyScanDataRegister";
inline constexpr char QCLOUDINFO_KEY_NOTIFYSCANDATASAVE[] = "NotifyScanDataSave";
inline constexpr char QCLOUDINFO_KEY_NOTIFYSCANERROR[] = "NotifyScanError";
inline constexpr char QCLOUDINFO_KEY_OCRUSEDPAGE[] = "OcrUsedPage";
inline constexpr char QCLOUDINFO_KEY_OCRMAXPAGE[] = "OcrMaxPage";
inline constexpr char QCLOUDINFO_KEY_SEARCHABLELIMIT[] = "SearchableLimit";
inline constexpr char QCLOUDINFO_KEY_JOINQUVINDRAIMPROVMENT[] = "JoinQuvindraImprovment";
inline constexpr char QCLOUDINFO_KEY_ACTIVATIONID[] = "ActivationID";
inline constexpr char QCLOUDINFO_KEY_QCLOUDINFOID[] = "QCloudInfoID";
inline constexpr char QCLOUDINFO_KEY_ACCOUNTID[] = "AccountID";
inline constexpr char QCLOUDINFO_KEY_QCLOUDTARGETAREA[] = "QCloudTargetArea";
inline constexpr char QCLOUDINFO_KEY_NOTIFYURL[] = "NotifyUrl";
inline constexpr char QCLOUDINFO_KEY_REGIONCHECKDAY[] = "RegionCheckDay";
inline constexpr char QCLOUDINFO_KEY_SHOWEMAILPROFILE[] = "QuvindraMailAvailable";
inline constexpr char QCLOUDINFO_KEY_ACCOUNTNAME[] = "AccountName";
inline constexpr char QCLOUDINFO_KEY_AVAILABLESYNCTOISV[] = "AvailableSyncToISV";
inline constexpr char QCLOUDINFO_KEY_DATASYNC_ACCOUNT_IFNO[] = "DataSyncAccountInfo";
inline constexpr char QCLOUDINFO_KEY_USEMFA[] = "UseMFA";
inline constexpr char QCLOUDINFO_KEY_IS_SOCIAL_LOGIN_USE[] = "IsSocialLoginUse";
inline constexpr char QCLOUDINFO_KEY_SOCIAL_PROVIDER_NAME[] = "SocialProviderName";
inline constexpr char QCLOUDINFO_KEY_NOTICECHECKDAY[] = "NoticeCheckDay";
// The store's sign-in record: true while the user is signed in with a cloud account. A store whose
// record is missing or not a Boolean counts as unreadable for the readers that need it.
inline constexpr char QCLOUDINFO_KEY_ACCOUNTSIGNIN[] = "QCloudAccountSignIn";

// ---- initial values
inline constexpr int QCLOUDINFO_INITIALVALUE_PROTECTIONCOUNTRY = 0;
inline constexpr int QCLOUDINFO_INITIALVALUE_USERCOLOR = 1;
inline constexpr bool QCLOUDINFO_INITIALVALUE_QCLOUDTERMACCEPT = false;
inline constexpr bool QCLOUDINFO_INITIALVALUE_USEQCLOUD = false;
inline constexpr bool QCLOUDINFO_INITIALVALUE_NOTIFYSCANDATAFINISH = false;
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
inline constexpr bool QCLOUDINFO_INITIALVALUE_USEMFA = false;
inline constexpr bool QCLOUDINFO_INITIALVALUE_ISSOCIALLOGINUSE = false;

// ---- files, relative to the user's preferences folder
inline constexpr char UTIL_QCLOUDINFOPLIST_OPERATION_PREFERENCES[] = "Preferences";
inline constexpr char UTIL_QCLOUDINFOPLIST_OPERATION_FILENAME_SUFFIX[] = ".QuvindraDazuQCloudInfo";
inline constexpr char UTIL_QCLOUDINFOPLIST_OPERATION_EXTENSION[] = "plist";
inline constexpr char UTIL_QCLOUDINFOPLIST_OPERATION_BACKUPFILE[] = "QVHCloudInfo.plist";
// Named with the suite prefix, as every program that makes or reads the file names it.
inline constexpr char UTIL_ACCOUNTLESSPLIST_OPERATION_FILENAME_SUFFIX[] = ".QvhAccountLessInfo";

// ---- system information
inline constexpr char UTIL_GETLOCALE_KEY[] = "AppleLanguages";
inline constexpr char GETSYSTEMLOCALE_CHINESE_HANS[] = "zh-Hans";
inline constexpr char GETSYSTEMLOCALE_CHINESE_CN[] = "zh-cn";
inline constexpr char GETSYSTEMLOCALE_CHINESE_HANT[] = "zh-Hant";
inline constexpr char GETSYSTEMLOCALE_CHINESE_TW[] = "zh-tw";
inline constexpr char UTIL_GETCERTIFICATION_COUNTRY_JP[] = "JP";
inline constexpr char UTIL_GETCERTIFICATION_COUNTRY_US[] = "US";
inline constexpr char UTIL_GETCERTIFICATION_COUNTRY_EU[] = "EU";

// ---- the notification watcher's steering notifications (suite prefix + these)
inline constexpr char MONITORING_NOTIFICATION_NAME_LOGIN_SUFFIX[] = ".QuvindraDazuQCloud.LogIn";
inline constexpr char MONITORING_NOTIFICATION_NAME_LOGOUT_SUFFIX[] = ".QuvindraDazuQCloud.LogOut";
inline constexpr char MONITORING_NOTIFICATION_NAME_SOCKETOPEN_SUFFIX[] = ".QuvindraDazuQCloud.SocketOpen";
inline constexpr char MONITORING_NOTIFICATION_NAME_SOCKETCLOSE_SUFFIX[] = ".QuvindraDazuQCloud.SocketClose";
inline constexpr char MONITORING_NOTIFICATION_NAME_SOCKETRECONNECT_SUFFIX[] =
    ".QuvindraDazuQCloud.SocketReconnect";

// ---- post types of the cloud requests
inline constexpr int NOTIFICATION_SENDTYPE_POSTWHENIDOL = 0;
inline constexpr int NOTIFICATION_SENDTYPE_POSTNOW = 1;

// ---- reply fields and cloud document types
inline constexpr char GETACCOUNT_NOTIFICATION_USEQCLOUD[] = "use_quvindracloud";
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

} // namespace qv::cloud
