#pragma once

// The quick menu's settings library: the settings file that every program of the suite reads the
// same way (groups of target applications, favourites, recommendations per document type, newness
// marks and the quick menu's view settings), the process-wide state that mirrors it, and the small
// file, property-list and help utilities its users share.
//
// Results are 0 for success and a negative code otherwise (the codes below). The state is used
// from the calling program's main thread; the file itself is changed under its lock, because the
// scan daemon and the partner-upload program write it too.

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#define QV_QMSETTINGS_EXPORT __attribute__((visibility("default")))

// Result codes.
enum QMSettingCode : int {
    kQMOk = 0,
    kQMCannotMake = -1,
    kQMNoArgument = -2,
    kQMNoFile = -4,
    kQMNoViewSettings = -5,
    kQMHasBrightnessSetting = -6,
    kQMUnreadable = -7,
    kQMNoValue = -8,
    kQMNoLaunchApp = -9,
    kQMNoFreeSpace = -10,
    kQMCannotCreateFolder = -12,
    kQMCopyFailed = -13,
    kQMMoveOverLimit = -14,
    kQMMoveUnderLimit = -15,
    kQMMoveFailed = -16,
    kQMDeleteFailed = -17,
    kQMNoDestName = -18,
    kQMBadSaveFolder = -19,
    kQMDeleteMissing = -20,
    kQMWriteFailed = -21,
    kQMBadLaunchArgument = -50,
    kQMCannotMakeEntry = -108,
};

// ---- process-wide state (owned by the library, cleared by releaseAppData)
QV_QMSETTINGS_EXPORT extern QVariantList g_arrGroupList;
QV_QMSETTINGS_EXPORT extern QVariantList g_arrGroupListForOrignalValue;
QV_QMSETTINGS_EXPORT extern QVariantList g_arrFavoriteList;
QV_QMSETTINGS_EXPORT extern QVariantList g_arrFavoriteListForOrignalValue;
QV_QMSETTINGS_EXPORT extern QVariantMap g_dicRecommendApp;
QV_QMSETTINGS_EXPORT extern QVariantMap g_dicLastConnectAppInfo;
QV_QMSETTINGS_EXPORT extern QVariantMap g_dictUI;
QV_QMSETTINGS_EXPORT extern bool g_haveUI; // g_dictUI is loaded
QV_QMSETTINGS_EXPORT extern QVariantList g_arrQMConfig;
QV_QMSETTINGS_EXPORT extern QVariantList g_arrISVAppList;
QV_QMSETTINGS_EXPORT extern QVariantList g_arrAppList;
QV_QMSETTINGS_EXPORT extern int g_iGroupVersion;
QV_QMSETTINGS_EXPORT extern int g_iInitMode;
QV_QMSETTINGS_EXPORT extern unsigned char f_isAddFront;
QV_QMSETTINGS_EXPORT extern unsigned char g_isShowSaveFolder;
QV_QMSETTINGS_EXPORT extern unsigned char g_isCreateProfile;
QV_QMSETTINGS_EXPORT extern unsigned char g_isDeleteScanFiles;
QV_QMSETTINGS_EXPORT extern int g_SupportDocType;
QV_QMSETTINGS_EXPORT extern int g_ScanContentDocType;
QV_QMSETTINGS_EXPORT extern unsigned char g_bOffice;

// ---- the settings file
QV_QMSETTINGS_EXPORT QString getQMSettingFileName();
QV_QMSETTINGS_EXPORT QString getOldQMSettingFileName();
QV_QMSETTINGS_EXPORT int importQMSetting(int* importMode);
QV_QMSETTINGS_EXPORT int restoreQMApps(bool fresh, bool defaults);
QV_QMSETTINGS_EXPORT int saveQMSettingFile();
QV_QMSETTINGS_EXPORT void releaseAppData();
QV_QMSETTINGS_EXPORT void mergeQMSetting();

// View settings.
QV_QMSETTINGS_EXPORT bool isShowRecommend();
QV_QMSETTINGS_EXPORT void setShowRecommend(bool show);
QV_QMSETTINGS_EXPORT bool isShowDescription();
QV_QMSETTINGS_EXPORT void setShowDescription(bool show);
QV_QMSETTINGS_EXPORT bool isFavoiteMode();
QV_QMSETTINGS_EXPORT int getFavoiteMode();
QV_QMSETTINGS_EXPORT void setFavoriteMode(bool favourites);
QV_QMSETTINGS_EXPORT int getSelectedGroup();
QV_QMSETTINGS_EXPORT void setSelectedGroup(int group);
QV_QMSETTINGS_EXPORT int getIconSize();
QV_QMSETTINGS_EXPORT void setIconSize(int size);
QV_QMSETTINGS_EXPORT int getWindowWidth();
QV_QMSETTINGS_EXPORT int getWindowHeight();
QV_QMSETTINGS_EXPORT int getToolbarWidth();
QV_QMSETTINGS_EXPORT void setWindowSize(int width, int height, int toolbarWidth);
QV_QMSETTINGS_EXPORT void setRegisterToDazu(bool on);
QV_QMSETTINGS_EXPORT bool isRegisterToQVDazu();
QV_QMSETTINGS_EXPORT bool isRecommendViewSelected();
QV_QMSETTINGS_EXPORT int getFocusAppType();
QV_QMSETTINGS_EXPORT int getFocusAppCommand();
QV_QMSETTINGS_EXPORT QString getFocusAppBundle();
QV_QMSETTINGS_EXPORT int setFocusApp(bool recommendView, bool custom, int command, const QString& bundleId);
QV_QMSETTINGS_EXPORT int delFocusApp(bool alsoView);
QV_QMSETTINGS_EXPORT int setNumberKey(const QString& key, int value);
QV_QMSETTINGS_EXPORT int getNumberTempKey(const QString& key);
QV_QMSETTINGS_EXPORT int setCustomizeClosed();
QV_QMSETTINGS_EXPORT bool isCustomizeClosed();
QV_QMSETTINGS_EXPORT int setShowBalloon(bool show);
QV_QMSETTINGS_EXPORT bool isShowBalloon();
QV_QMSETTINGS_EXPORT int getUIKeyValue(const QString& key, int defaultValue);
QV_QMSETTINGS_EXPORT void setAddFront(bool on);
QV_QMSETTINGS_EXPORT void setShowFolder(bool on);
QV_QMSETTINGS_EXPORT void setCreateProfile(bool on);
QV_QMSETTINGS_EXPORT void setDeleteScanFiles(bool on);
QV_QMSETTINGS_EXPORT bool isShowSaveFolder();
QV_QMSETTINGS_EXPORT bool isCreateProfile();
QV_QMSETTINGS_EXPORT bool isDeleteScanFiles();

// Launch bookkeeping, on the file itself (the scan daemon's calls).
QV_QMSETTINGS_EXPORT int setAppLauchTimes(int applicationType, const QVariant& key, bool increment);
QV_QMSETTINGS_EXPORT int setCustAppLaunchedForNew(int command);
QV_QMSETTINGS_EXPORT int setExtAppLaunchedForNew(const QString& bundleId);

// ---- recommendations, favourites and display lists
// Changes of one entry (the argument already carries the new value), into its copies in the
// groups of its "GroupIndex", the recommendations and the favourites.
QV_QMSETTINGS_EXPORT void setShowApp(const QVariantMap& entry);
QV_QMSETTINGS_EXPORT void setAppLaunchTime(const QVariantMap& entry);
// Copies "Favorite" and puts the entry at the front of the favourites, or takes it out of them.
QV_QMSETTINGS_EXPORT void setFavorite(const QVariantMap& entry);
// The current scan's document type moves the application to the front of its list (at most four).
QV_QMSETTINGS_EXPORT int setRecommendApp(const QVariantMap& entry);
QV_QMSETTINGS_EXPORT void resetRecommendAppLists();
QV_QMSETTINGS_EXPORT QString getKeyNameForRecommend();
QV_QMSETTINGS_EXPORT void refreshAllAppLists(const QVariantMap& entry, const QString& key);
QV_QMSETTINGS_EXPORT void refreshRecommendAppLists(const QVariantMap& entry, const QString& key);
QV_QMSETTINGS_EXPORT void refreshAppList(const QVariantMap& entry, QVariantList& list, const QString& key);
QV_QMSETTINGS_EXPORT void refreshFavoriteAppLists(const QVariantMap& entry);
QV_QMSETTINGS_EXPORT void removeSameForRecommend(const QVariantMap& entry, QVariantList& list);
QV_QMSETTINGS_EXPORT void refreshRecommendAfter(const QVariantMap& entry, QVariantList& list);
// The stored recommendations of a supported document type 1 to 4.
QV_QMSETTINGS_EXPORT QVariantList getRecommendAppList(int docType);
// The recommendations of the current scan's document type; in eScan mode only those that
// support it.
QV_QMSETTINGS_EXPORT QVariantList getRecommendAppListForDazu();
// After a drag in a display list: the shown entries replace and reorder their full-list
// counterparts; entries not shown keep their positions.
QV_QMSETTINGS_EXPORT void replaceMemoryAppListByShowAppList(QVariantList& full, const QVariantList& shown);
QV_QMSETTINGS_EXPORT void sortMemoryAppListByShowAppList(QVariantList& full, QVariantList& shown);
QV_QMSETTINGS_EXPORT void mergeShowAppListToAppList(const QVariant& unused, QVariantList& shown,
                                                    QVariantList& full);
// A group's entries, or the shown favourites, in the order the user dragged them into.
QV_QMSETTINGS_EXPORT void refreshApplistAfterDrag(const QVariantList& entries, int groupIndex);
QV_QMSETTINGS_EXPORT void refreshFavoriteApplistAfterDrag(const QVariantList& entries);
// The entries of b that a contains, in b's order.
QV_QMSETTINGS_EXPORT QVariantList createOldShowAppList(const QVariantList& a, const QVariantList& b);
class QQMGroupInfo;
QV_QMSETTINGS_EXPORT void setShowGroupInfo(const QQMGroupInfo& group);
// Display lists: in mode 1 (eScan) only the entries that support it; the home application's
// document targets of other document types than the scan's are not shown.
QV_QMSETTINGS_EXPORT bool isAppSupportEScan(const QVariantMap& entry);
QV_QMSETTINGS_EXPORT bool isAppSupportEScanForPreApp(int command);
QV_QMSETTINGS_EXPORT void createAppListForShowGroup(int mode, QVariantList& groups);
QV_QMSETTINGS_EXPORT QVariantList createAppListForShow(int mode, const QVariantList& list);
QV_QMSETTINGS_EXPORT void filterSupportDocTypeDazuAppList(QVariantList& list);
// Recommendation by the scanned document's type, from every known application (at most eight);
// nothing when either plist cannot be read or the scan has no recommending type.
QV_QMSETTINGS_EXPORT QVariantList getRecommendAppList(const QString& scanInfoPath,
                                                      const QString& scanResultPath);
QV_QMSETTINGS_EXPORT void getAppByType(QVariantList& out, int mask, const QVariantMap& scanInfo,
                                       const QVariantMap& scanResult);
QV_QMSETTINGS_EXPORT bool filterRecommendApp(const QVariantMap& entry, int mask, const QVariantMap* scanInfo,
                                             const QVariantMap* scanResult);
QV_QMSETTINGS_EXPORT void filter100Apps();

// ---- files, property lists and help
QV_QMSETTINGS_EXPORT QString getPrefsPath();
QV_QMSETTINGS_EXPORT QString getFileName(const QString& path);
QV_QMSETTINGS_EXPORT QString getFilePrefix(const QString& path);
QV_QMSETTINGS_EXPORT bool isFileExist(const QString& path);
QV_QMSETTINGS_EXPORT int deleteFile(const QString& path);
QV_QMSETTINGS_EXPORT int createDirectory(const QString& path);
QV_QMSETTINGS_EXPORT QString getDestFileName(const QString& source, const QString& destination,
                                             bool isFolder);
QV_QMSETTINGS_EXPORT QString copyFileToPath(const QString& source, const QString& folder, int* code,
                                            bool move);
QV_QMSETTINGS_EXPORT int loadPlist(const QString& path, QVariantMap* out);
// Written to a temporary file renamed over the old one, so a failed write keeps the old file.
QV_QMSETTINGS_EXPORT int overwritePlist(const QString& path, const QVariantMap& dictionary);
QV_QMSETTINGS_EXPORT int getIntValueFromDict(const QVariantMap& dictionary, const QString& key,
                                             int defaultValue);
QV_QMSETTINGS_EXPORT int getIntFromDict(const QVariantMap& dictionary, const QString& key, int defaultValue,
                                        int minimum, int maximum);
QV_QMSETTINGS_EXPORT QString getStringFromDict(const QVariantMap& dictionary, const QString& key);
QV_QMSETTINGS_EXPORT QString GetHelpLanguageCode();
QV_QMSETTINGS_EXPORT QString helpLanguageCodeFor(const QString& language);
QV_QMSETTINGS_EXPORT QString getDeviceHelpName(int device);
QV_QMSETTINGS_EXPORT QString helpAddress(int device, const QString& topic, bool osFlag,
                                         const QString& anchor);
QV_QMSETTINGS_EXPORT bool OpenUrlInBrowser(int device, const QString& topic, bool osFlag,
                                           const QString& anchor);
QV_QMSETTINGS_EXPORT int getErrType(const QVariantMap* reply);

// Folders and applications: a file of the preferences folder; the earlier manager's support folder
// of the user (1) or the machine (2); an application by bundle identifier (none in the trash) and
// the name of the application at a path.
QV_QMSETTINGS_EXPORT QString ServiceFolderInfoPlistPath(const QString& fileName);
QV_QMSETTINGS_EXPORT QString getSupportFolder(int domain);
QV_QMSETTINGS_EXPORT QString getAppPathByBundleID(const QString& bundleId);
QV_QMSETTINGS_EXPORT QString getAppNameByPath(const QString& path);
// The files' total size (a file whose size cannot be had counts 0), and whether the destination's
// volume has at least `factor` times that free.
QV_QMSETTINGS_EXPORT quint64 getFilesSize(const QStringList& paths);
QV_QMSETTINGS_EXPORT bool isDiskHaveFreeSize(const QStringList& paths, const QString& destination,
                                             double factor);
// Copies (or moves) the files into the folder under numbered names where a name is taken; the new
// paths go to `made`. Several files are moved by copying all, then deleting the sources.
QV_QMSETTINGS_EXPORT int copyFilesToPath(const QStringList& sources, const QString& folder, QStringList* made,
                                         bool move);
QV_QMSETTINGS_EXPORT QVariant getObjectFromPlist(const QString& path, const QString& key);
// A preferences domain's values, and the home application's settings domain.
QV_QMSETTINGS_EXPORT int loadBundleIDArray(const QString& domain, const QString& key, QVariant* out);
QV_QMSETTINGS_EXPORT int loadBundleIDInt(const QString& domain, const QString& key, int* out);
QV_QMSETTINGS_EXPORT int getR10u10Array(const QString& key, QVariant* out);
QV_QMSETTINGS_EXPORT int getR10u10Int(const QString& key, int* out);
QV_QMSETTINGS_EXPORT int updateR10u10Array(const QVariant& value, const QString& key);
QV_QMSETTINGS_EXPORT int loadR10u103rdPartySettingFolder(QString* out);
// The cloud account, account-less and partner-service information files: nothing when the file
// does not exist; an empty string when the account files cannot be read.
QV_QMSETTINGS_EXPORT QVariant getQVAccountInfo(const QString& key);
QV_QMSETTINGS_EXPORT QVariant getAccountLessInfo(const QString& key);
QV_QMSETTINGS_EXPORT QVariantMap getServiceInfo();
QV_QMSETTINGS_EXPORT QVariant getServiceFolderInfo(const QString& key);
// The text of a key in the quick menu's string table; empty (never the key) when it has none.
QV_QMSETTINGS_EXPORT QString getLocalString(const QString& key);

// ---- cloud-storage targets
QV_QMSETTINGS_EXPORT int getCloudServiceKind(int command);
QV_QMSETTINGS_EXPORT QString getCloudAppPath(int kind);
// iCloud Drive does not exist on this system: none, so the target is not offered.
QV_QMSETTINGS_EXPORT QString getiCloudSyncPath();
QV_QMSETTINGS_EXPORT QString getSyncFolderForICloud();

// ---- list assembly
// Loads the quick-menu data: the group configuration (shipped with the quick menu, in its
// resources folder), the home application's send-to, cloud and custom applications, the
// partner-service list and the settings file; keeps what is installed and merges it into the
// stored groups, favourites and recommendations. Without `addOrder` the result is saved.
QV_QMSETTINGS_EXPORT int initAppData(unsigned char* addOrder, bool restore, int mode);
QV_QMSETTINGS_EXPORT QString qmGroupSettingFileName();
QV_QMSETTINGS_EXPORT int getQMGroupSettingInfo(QVariantList* groups, int* version);
QV_QMSETTINGS_EXPORT int loadR10u10File(QVariantList* extensions, QVariantList* customs);
QV_QMSETTINGS_EXPORT int loadR10u10(QVariantList* extensions, QVariantList* customs);
// The same lists from the home settings domain; -6 when it holds a "BW Brightness Setting".
QV_QMSETTINGS_EXPORT int loadR10u10Memory(QVariantList* extensions, QVariantList* customs);
// The photo library applications, when installed, inserted after the last of the send-to
// applications they follow (or first): -2 without a list, -4 when not installed.
QV_QMSETTINGS_EXPORT bool checkIphotoVersion();
QV_QMSETTINGS_EXPORT int addiPhotoToExtApp(QVariantList* extensions);
QV_QMSETTINGS_EXPORT int addPhotosToExtApp(QVariantList* extensions);
QV_QMSETTINGS_EXPORT int getQVCloudAppList(QVariantList* services);
QV_QMSETTINGS_EXPORT bool checkExtensionAppExist(QVariantMap& entry, bool bundleLookup);
// The steps of the assembly.
QV_QMSETTINGS_EXPORT bool isValidServiceList();
QV_QMSETTINGS_EXPORT void convertBundleID(QVariantList& extensions);
QV_QMSETTINGS_EXPORT void fillterExtApp(const QVariantList& services, QVariantList& extensions);
QV_QMSETTINGS_EXPORT void checkR10u10Available(QVariantList& customs, QVariantList& extensions,
                                               bool bundleLookup);
QV_QMSETTINGS_EXPORT void completeQVInfo(QVariantList& customs, QVariantList& extensions,
                                         QVariantList& services);
QV_QMSETTINGS_EXPORT void mergeAppListForRecommend(QVariantList& list, const QVariantList& customs,
                                                   const QVariantList& extensions);
QV_QMSETTINGS_EXPORT void mergeAppListFor(QVariantList& group, const QStringList& ids,
                                          QVariantList& extensions, bool fresh, bool silent,
                                          bool settingsFound, int number);
QV_QMSETTINGS_EXPORT void mergeAppList(QVariantList& group, QVariantList& customs, QVariantList& candidates,
                                       bool fresh, bool silent, bool settingsFound, int number);
QV_QMSETTINGS_EXPORT int addR10U10ToQMSetting(QVariantList& list, const QVariantMap& source, bool custom,
                                              bool launched, int group);
QV_QMSETTINGS_EXPORT QString getBundle(const QVariantMap& entry);
QV_QMSETTINGS_EXPORT void mergeQMAppSetting();
