// The quick menu's settings file: loading it into the process-wide state, defaults, saving the
// state back over the file's current content, the view settings and the launch marks.
#include "sendto/qmsettings/NewQQMPlist.h"

#include "QMEntries.h"

#include "QVLog/QVLog.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// Holds the quick menu's process-wide state and moves it between memory and a plist file.
// importQMSetting fills the globals from the file, or builds defaults when the file or its "UI"
// part is absent. The view getters and setters work on g_dictUI and depend on g_haveUI; some
// setters save at once and others wait for the next save. saveQMSettingFile merges the shown lists
// into the full ones and writes the result under a lock. The launch marks take a separate path:
// they edit the file directly and leave the globals alone.
QVariantList g_arrGroupList;
// Full counterpart of g_arrGroupList, paired with it by position when saving. Empty means there is
// no separate full list and g_arrGroupList is written as it stands.
QVariantList g_arrGroupListForOrignalValue;
QVariantList g_arrFavoriteList;
// Full counterpart of g_arrFavoriteList; while it is empty, the shown favourites are the ones
// written.
QVariantList g_arrFavoriteListForOrignalValue;
QVariantMap g_dicRecommendApp;
QVariantMap g_dicLastConnectAppInfo;
QVariantMap g_dictUI;
// Tells a missing "UI" part from an empty one. While false, view settings are not stored and a
// save leaves the file's own "UI" value alone.
bool g_haveUI = false;
// The position here defines the group number: index 0 is group 1. Stored groups get their names by
// the same position.
QVariantList g_arrQMConfig;
QVariantList g_arrISVAppList;
QVariantList g_arrAppList;
// releaseAppData and restoreQMApps do not reset this, so without a file the value already in
// memory is the one saved.
int g_iGroupVersion = 0;
// The value 1 turns on the eScan filter in getRecommendAppListForDazu.
int g_iInitMode = 0;
unsigned char f_isAddFront = 1;
unsigned char g_isShowSaveFolder = 1;
unsigned char g_isCreateProfile = 1;
unsigned char g_isDeleteScanFiles = 0;
// 1 to 4 select a recommendation list; -1 means no type, which also turns the document type filter
// off.
int g_SupportDocType = -1;
int g_ScanContentDocType = 0;
unsigned char g_bOffice = 0;

using qv::qmsettings::listOf;
using qv::qmsettings::recommendKey;

namespace {

constexpr char kAppInfo[] = "APP_INFO";
// Must hold the same strings as recommendKey, or the default lists would be stored under keys that
// are never looked up.
const char* const kRecommendKeys[] = {"Document", "Card", "Receipt", "Photo"};

// The settings file is shared with the scan daemon and the partner-upload program: every
// read-modify-write holds this lock (a file beside it, so the rename of a write does not lose it).
class SettingsLock {
public:
    SettingsLock() {
        const QString path = getQMSettingFileName();
        // Without a path m_fd stays -1 and the destructor has nothing to close.
        if (path.isEmpty()) return;
        QDir().mkpath(QFileInfo(path).path());
        // O_CLOEXEC keeps a program started meanwhile from inheriting the descriptor, which would
        // hold the lock beyond this object's life.
        m_fd = ::open(QFile::encodeName(path + ".lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // Waits until the lock is free. The lock belongs to this particular open, so a second
        // SettingsLock in the same process waits too: calling saveQMSettingFile while one is held
        // would block forever.
        if (m_fd >= 0) ::flock(m_fd, LOCK_EX);
    }
    ~SettingsLock() {
        // Closing the descriptor also releases the lock.
        if (m_fd >= 0) ::close(m_fd);
    }
    // A copy would close the same descriptor a second time and end the lock early.
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;

private:
    int m_fd = -1;
};

// The default covers both a missing "UI" part and a missing key.
int uiInt(const char* key, int defaultValue) {
    if (!g_haveUI) return defaultValue;
    return getIntValueFromDict(g_dictUI, key, defaultValue);
}

// Changes memory only and drops the value when there is no "UI" part; the caller decides whether
// to save.
void setUI(const char* key, const QVariant& value) {
    if (g_haveUI) g_dictUI.insert(key, value);
}

// Works on copies, so the entries in memory keep their APP_INFO while the file never receives it.
QVariantList withoutAppInfo(const QVariantList& entries) {
    QVariantList out;
    for (const QVariant& e : entries) {
        QVariantMap entry = e.toMap();
        entry.remove(kAppInfo);
        out << entry;
    }
    return out;
}

bool boolOf(const QVariant& value, bool defaultValue) {
    const auto b = qv::plist::variantAsBool(value);
    return b ? *b : defaultValue;
}

// Marks every entry of the type and key (a command number for custom applications, a bundle
// identifier otherwise) in one list; true when one was found.
bool markLaunched(QVariantList& list, int type, const QVariant& key, bool increment) {
    for (QVariant& item : list) {
        QVariantMap entry = item.toMap();
        // An entry without a type is treated as type 1.
        if (getIntValueFromDict(entry, "Application Type", 1) != type) continue;
        // Types other than 1 and 2 match on the type alone, and the key is ignored.
        const bool same = type == 2   ? getIntValueFromDict(entry, "Application Command", -1) == key.toInt()
                          : type == 1 ? getStringFromDict(entry, "Application Bundle")
                                                .compare(key.toString(), Qt::CaseInsensitive) == 0
                                      : true;
        if (!same) continue;
        // With increment, 2 becomes 3 and a missing count becomes 0, since -1 stands in for it.
        // Without increment the count is set to 3 whatever it was.
        entry.insert("Launch Times", increment ? getIntValueFromDict(entry, "Launch Times", -1) + 1 : 3);
        item = entry;
        return true; // later matches in the list are left alone
    }
    return false;
}

} // namespace

// An unknown preferences folder gives an empty name, which callers must check before using it as a
// path.
QString getQMSettingFileName() {
    const QString prefs = getPrefsPath();
    return prefs.isEmpty() ? QString() : prefs + u'/' + qv::kSuitePrefix + ".NewQMSetting.plist";
}

QString getOldQMSettingFileName() {
    const QString prefs = getPrefsPath();
    return prefs.isEmpty() ? QString() : prefs + u'/' + qv::kSuitePrefix + ".QMSetting.plist";
}

// Also clears the configuration and the service list, so a caller that still needs them takes
// copies first. The option flags, g_iGroupVersion and g_arrAppList are not reset.
void releaseAppData() {
    g_arrISVAppList.clear();
    g_arrQMConfig.clear();
    g_arrGroupList.clear();
    g_dicRecommendApp.clear();
    g_dicLastConnectAppInfo.clear();
    g_arrFavoriteList.clear();
    g_dictUI.clear();
    g_haveUI = false;
    g_arrGroupListForOrignalValue.clear();
    g_arrFavoriteListForOrignalValue.clear();
}

// The two flags are independent: fresh empties the groups and favourites, defaults restores the
// recommendations, options and view settings. With both, the groups are also rebuilt from the
// configuration.
int restoreQMApps(bool fresh, bool defaults) {
    if (fresh) {
        if (defaults) {
            g_arrGroupList.clear();
            for (int i = 0; i < g_arrQMConfig.size(); ++i)
                g_arrGroupList << QVariantMap{
                    {"groupIndex", i + 1},
                    {"groupName", g_arrQMConfig.at(i).toMap().value("Label").toString()},
                    {"AppList", QVariantList()},
                    {"Show group", true},
                    {"Show all Apps", true}};
        } else {
            // Without defaults the groups keep their names, numbers and show flags and lose only
            // their applications.
            for (QVariant& g : g_arrGroupList) {
                QVariantMap group = g.toMap();
                group.insert("AppList", QVariantList());
                g = group;
            }
        }
        g_arrFavoriteList.clear();
    }
    if (!defaults) return kQMOk;
    int homeGroup = 0;
    // Takes the first configured group that lists the home application: index 2 gives group 3. If
    // none does, the number stays 0.
    for (int i = 0; i < g_arrQMConfig.size() && homeGroup == 0; ++i)
        for (const QVariant& id : listOf(g_arrQMConfig.at(i).toMap().value("AppList")))
            if (id.toString() == qv::kHomeAppBundleId) homeGroup = i + 1;
    const QVariantMap home{
        {"GroupIndex", homeGroup}, {"Application Bundle", qv::kHomeAppBundleId},
        {"Application Type", 1},   {"Application Location", "/Applications/QuvindraDazuMain.app"},
        {"Show app", 1},           {"Favorite", 0},
        {"Launch Times", 3}};
    // Each document type starts with the home application as its only recommendation.
    g_dicRecommendApp.clear();
    for (const char* key : kRecommendKeys)
        g_dicRecommendApp.insert(key, QVariantList{home});
    g_dicLastConnectAppInfo.clear();
    f_isAddFront = 1;
    g_isShowSaveFolder = 1;
    g_isCreateProfile = 1;
    g_isDeleteScanFiles = 0;
    // Replaces the whole dictionary, so keys not listed here, such as "Icon Size", fall back to
    // their getters' defaults. The sizes equal those in getWindowWidth, getWindowHeight and
    // getToolbarWidth and should change together with them.
    g_dictUI = {
        {"Favorite Mode", 0}, {"Window Width", 958}, {"Window Height", 736}, {"Operation View Width", 188}};
    g_haveUI = true;
    return kQMOk;
}

// importMode receives 0 without a file, 1 for a file without a "UI" part and 2 for a complete one.
int importQMSetting(int* importMode) {
    if (!importMode) return kQMNoArgument;
    QVariantMap file;
    const int loaded = loadPlist(getQMSettingFileName(), &file);
    // A missing file is a normal first start. Any other failure returns before releaseAppData, so
    // the state in memory is kept.
    if (loaded != kQMOk && loaded != kQMNoFile) return kQMCannotMake;
    // The configuration and the service list stay; what the file holds is loaded afresh.
    const QVariantList config = g_arrQMConfig, services = g_arrISVAppList;
    releaseAppData();
    g_arrQMConfig = config;
    g_arrISVAppList = services;
    const bool haveFile = loaded == kQMOk;
    if (haveFile) {
        if (file.value("Recommend Apps").typeId() == QMetaType::QVariantMap)
            g_dicRecommendApp = file.value("Recommend Apps").toMap();
        if (file.value("LastConnect App Info").typeId() == QMetaType::QVariantMap)
            g_dicLastConnectAppInfo = file.value("LastConnect App Info").toMap();
        const QVariantList stored = listOf(file.value("Groups"));
        for (int i = 0; i < stored.size(); ++i) {
            const QVariantMap s = stored.at(i).toMap();
            // Name and number come from the position in the configuration, not from the file. A
            // stored group beyond the configuration gets an empty name.
            const QVariantMap config = i < g_arrQMConfig.size() ? g_arrQMConfig.at(i).toMap() : QVariantMap();
            g_arrGroupList << QVariantMap{{"groupName", config.value("Label").toString()},
                                          {"groupIndex", i + 1},
                                          {"AppList", listOf(s.value("AppList"))},
                                          {"Show group", boolOf(s.value("Show group"), true)},
                                          {"Show all Apps", boolOf(s.value("Show all Apps"), true)}};
        }
        g_arrFavoriteList = listOf(file.value("FavoriteMode"));
        g_haveUI = file.value("UI").typeId() == QMetaType::QVariantMap;
        if (g_haveUI) g_dictUI = file.value("UI").toMap();
        // Any nonzero number in the file becomes 1; a missing option takes its default.
        f_isAddFront = getIntValueFromDict(file, "Add Order", 1) != 0;
        g_isShowSaveFolder = getIntValueFromDict(file, "Show SaveFolder every time", 1) != 0;
        g_isCreateProfile = getIntValueFromDict(file, "Recommend create profile", 1) != 0;
        g_isDeleteScanFiles = getIntValueFromDict(file, "Delete ScanFiles", 0) != 0;
        g_iGroupVersion = getIntValueFromDict(file, "GroupVersion", 0);
        *importMode = g_haveUI ? 2 : 1;
        if (g_haveUI) {
            // Both pairs start out equal. Later filtering of the shown lists then cannot lose
            // entries, because the full lists still have them.
            g_arrGroupListForOrignalValue = g_arrGroupList;
            g_arrFavoriteListForOrignalValue = g_arrFavoriteList;
            return kQMOk;
        }
    } else {
        *importMode = 0;
    }
    // A file without a "UI" part keeps its groups and favourites, but the recommendations, the
    // last connected application and the options read above are replaced by defaults. Without a
    // file the groups are built too. Either way the result is written at once.
    if (restoreQMApps(!haveFile, true) != kQMOk) return kQMCannotMake;
    return saveQMSettingFile();
}

int saveQMSettingFile() {
    const QString path = getQMSettingFileName();
    if (path.isEmpty()) return kQMCannotMake;
    // Held until the function returns, so no other holder of the lock can write between the load
    // and the overwrite.
    SettingsLock lock;
    // Every save starts from the file's current content, so keys written by others survive.
    QVariantMap file;
    const int loaded = loadPlist(path, &file);
    // A missing file means starting from an empty map. Any other load error stops the save, since
    // writing then would replace content that could not be read.
    if (loaded != kQMOk && loaded != kQMNoFile) return loaded;
    // The displayed lists are merged into the full ones, which are written.
    if (!g_arrGroupListForOrignalValue.isEmpty()) {
        // Groups are paired by position, so both lists must keep the same group order.
        for (qsizetype i = 0; i < g_arrGroupListForOrignalValue.size() && i < g_arrGroupList.size(); ++i) {
            QVariantMap full = g_arrGroupListForOrignalValue.at(i).toMap();
            const QVariantMap shown = g_arrGroupList.at(i).toMap();
            full.insert("Show group", shown.value("Show group", true));
            full.insert("Show all Apps", shown.value("Show all Apps", true));
            QVariantList fullApps = listOf(full.value("AppList"));
            QVariantList shownApps = listOf(shown.value("AppList"));
            // Updates the matching entries first and then reorders them. Entries hidden by a
            // filter exist only in the full list and survive there.
            replaceMemoryAppListByShowAppList(fullApps, shownApps);
            sortMemoryAppListByShowAppList(fullApps, shownApps);
            full.insert("AppList", fullApps);
            g_arrGroupListForOrignalValue[i] = full;
        }
        // After a save the shown groups are the full ones, so a filtered view has to be built
        // again.
        g_arrGroupList = g_arrGroupListForOrignalValue;
    }
    QVariantList favourites = g_arrFavoriteList;
    if (!g_arrFavoriteListForOrignalValue.isEmpty()) {
        QVariantList shown = g_arrFavoriteList;
        replaceMemoryAppListByShowAppList(g_arrFavoriteListForOrignalValue, shown);
        sortMemoryAppListByShowAppList(g_arrFavoriteListForOrignalValue, shown);
        // Unlike the groups, the shown favourites stay as they were; only the full list takes the
        // merged result.
        favourites = g_arrFavoriteListForOrignalValue;
    }
    const QVariantList& groups = g_arrGroupList;
    QVariantList storedGroups;
    for (const QVariant& g : groups) {
        const QVariantMap group = g.toMap();
        // Name and number are not stored, because importQMSetting derives them from the position;
        // the order written here is therefore significant.
        storedGroups << QVariantMap{{"Show group", boolOf(group.value("Show group"), true)},
                                    {"Show all Apps", boolOf(group.value("Show all Apps"), true)},
                                    {"AppList", withoutAppInfo(listOf(group.value("AppList")))}};
    }
    file.insert("Groups", storedGroups);
    file.insert("FavoriteMode", withoutAppInfo(favourites));
    QVariantMap recommend;
    for (auto it = g_dicRecommendApp.cbegin(); it != g_dicRecommendApp.cend(); ++it)
        recommend.insert(it.key(), withoutAppInfo(listOf(it.value())));
    file.insert("Recommend Apps", recommend);
    if (g_haveUI) file.insert("UI", g_dictUI);
    file.insert("GroupVersion", g_iGroupVersion);
    file.insert("Add Order", f_isAddFront ? 1 : 0);
    file.insert("Show SaveFolder every time", g_isShowSaveFolder ? 1 : 0);
    file.insert("Recommend create profile", g_isCreateProfile ? 1 : 0);
    file.insert("Delete ScanFiles", g_isDeleteScanFiles ? 1 : 0);
    return overwritePlist(path, file);
}

void mergeQMSetting() {
    const QString prefs = getPrefsPath();
    const QString source = prefs + u'/' + qv::kSuitePrefix + ".QuvindraDazuQMSetting.plist";
    if (!QFileInfo(source).isFile() || !QFileInfo(source).isReadable()) return;
    int code = kQMOk;
    const QString target = prefs + u'/' + qv::kSuitePrefix + ".QuvindraDazuNewQMSetting.plist";
    // QFile::copy does not overwrite an existing file, so the old target has to go first.
    QFile::remove(target);
    if (!QFile::copy(source, target)) code = kQMCopyFailed;
    if (code != kQMOk || !QFileInfo::exists(target)) QVLOG_ERROR("copy file failed.");
}

// ---- view settings

bool isShowRecommend() {
    return uiInt("Show Recommend", 1) == 1;
}
void setShowRecommend(bool show) {
    // Stays in memory until something saves, unlike setShowDescription, which writes the file
    // itself.
    setUI("Show Recommend", show ? 1 : 0);
}
bool isShowDescription() {
    return uiInt("Show Description", 0) == 1;
}
void setShowDescription(bool show) {
    // Without a "UI" part there is nothing to change, so the file write is skipped as well.
    if (!g_haveUI) return;
    setUI("Show Description", show ? 1 : 0);
    saveQMSettingFile();
}
bool isFavoiteMode() {
    return uiInt("Favorite Mode", 0) == 1;
}
int getFavoiteMode() {
    // Returns the raw mode: 0 or 1 from setFavoriteMode, 2 once a group has been selected.
    return uiInt("Favorite Mode", 0);
}
void setFavoriteMode(bool favourites) {
    setUI("Favorite Mode", favourites ? 1 : 0);
}
int getSelectedGroup() {
    // The stored group counts only in mode 2; setFavoriteMode leaves the old number in place, and
    // this test hides it.
    return uiInt("Favorite Mode", 0) == 2 ? uiInt("Selected Group", 0) : 0;
}
void setSelectedGroup(int group) {
    setUI("Favorite Mode", 2);
    setUI("Selected Group", group);
}
int getIconSize() {
    const int size = uiInt("Icon Size", 48);
    // An out-of-range size is replaced, not clamped: 70 gives 48, not 64. setIconSize applies the
    // same rule before storing.
    return size >= 32 && size <= 64 ? size : 48;
}
void setIconSize(int size) {
    if (!g_haveUI) return;
    setUI("Icon Size", size >= 32 && size <= 64 ? size : 48);
    saveQMSettingFile();
}
int getWindowWidth() {
    return uiInt("Window Width", 958);
}
int getWindowHeight() {
    return uiInt("Window Height", 736);
}
int getToolbarWidth() {
    return uiInt("Operation View Width", 188);
}
void setWindowSize(int width, int height, int toolbarWidth) {
    setUI("Window Width", width);
    setUI("Window Height", height);
    setUI("Operation View Width", toolbarWidth);
}
void setRegisterToDazu(bool on) {
    if (!g_haveUI) return;
    setUI("RegisterToDazu", on ? 1 : 0);
    saveQMSettingFile();
}
bool isRegisterToQVDazu() {
    return false;
}
bool isRecommendViewSelected() {
    return uiInt("Selected View", 1) == 1;
}
int getFocusAppType() {
    return uiInt("Selected AppType", 0);
}
int getFocusAppCommand() {
    // The command is meaningful only for type 2 and the bundle identifier in getFocusAppBundle
    // only for type 1, so each getter checks the type first.
    return uiInt("Selected AppType", 0) == 2 ? uiInt("Selected AppCommand", 0) : 0;
}
QString getFocusAppBundle() {
    if (!g_haveUI || uiInt("Selected AppType", 0) != 1) return {};
    return getStringFromDict(g_dictUI, "Selected AppBundleID");
}
int setFocusApp(bool recommendView, bool custom, int command, const QString& bundleId) {
    if (!g_haveUI) return kQMNoViewSettings;
    g_dictUI.insert("Selected View", recommendView ? 1 : 2);
    g_dictUI.insert("Selected AppType", custom ? 2 : 1);
    // Only one of command and identifier is filled. A custom application with command 150 stores
    // type 2, 150 and an empty identifier; with command 250 it stores 0.
    g_dictUI.insert("Selected AppCommand", custom && command >= 100 && command <= 199 ? command : 0);
    g_dictUI.insert("Selected AppBundleID", custom || bundleId.isEmpty() ? QString() : bundleId);
    return saveQMSettingFile();
}
int delFocusApp(bool alsoView) {
    if (!g_haveUI) return kQMNoViewSettings;
    g_dictUI.remove("Selected AppType");
    g_dictUI.remove("Selected AppCommand");
    g_dictUI.remove("Selected AppBundleID");
    // The selected view survives unless asked for; once removed, isRecommendViewSelected returns
    // to its default of true.
    if (alsoView) g_dictUI.remove("Selected View");
    return saveQMSettingFile();
}
int setNumberKey(const QString& key, int value) {
    // Reports success without a "UI" part, where setFocusApp and delFocusApp return
    // kQMNoViewSettings.
    if (!g_haveUI) return kQMOk;
    g_dictUI.insert(key, value);
    return saveQMSettingFile();
}
// Reads a value once: the key is removed and the file saved, so a second call returns 0.
int getNumberTempKey(const QString& key) {
    if (!g_haveUI) return 0;
    const int value = getIntValueFromDict(g_dictUI, key, 0);
    g_dictUI.remove(key);
    saveQMSettingFile();
    return value;
}
int setCustomizeClosed() {
    return setNumberKey("Customize Closed", 1);
}
bool isCustomizeClosed() {
    // Asking uses up the mark. After setCustomizeClosed the first call returns true and the next
    // one false, so callers should keep the answer.
    return getNumberTempKey("Customize Closed") == 1;
}
int setShowBalloon(bool show) {
    return setNumberKey("Show Balloon", show ? 1 : 0);
}
bool isShowBalloon() {
    return uiInt("Show Balloon", 1) == 1;
}
int getUIKeyValue(const QString& key, int defaultValue) {
    return g_haveUI ? getIntValueFromDict(g_dictUI, key, defaultValue) : defaultValue;
}
void setAddFront(bool on) {
    // This and the three option setters below need no "UI" part and reach the file with the next
    // save.
    f_isAddFront = on;
}
void setShowFolder(bool on) {
    g_isShowSaveFolder = on;
}
void setCreateProfile(bool on) {
    g_isCreateProfile = on;
}
void setDeleteScanFiles(bool on) {
    g_isDeleteScanFiles = on;
}
bool isShowSaveFolder() {
    return g_isShowSaveFolder;
}
bool isCreateProfile() {
    return g_isCreateProfile;
}
bool isDeleteScanFiles() {
    return g_isDeleteScanFiles;
}

// ---- launch marks

int setAppLauchTimes(int type, const QVariant& key, bool increment) {
    const QString path = getQMSettingFileName();
    if (path.isEmpty()) return kQMCannotMake;
    SettingsLock lock;
    QVariantMap file;
    // Unlike saveQMSettingFile, this does not create a missing file.
    if (loadPlist(path, &file) != kQMOk) return kQMNoFile;
    if (file.value("FavoriteMode").typeId() != QMetaType::QVariantList) return kQMNoValue;
    bool found = false;
    QVariantList groups = listOf(file.value("Groups"));
    for (QVariant& g : groups) {
        QVariantMap group = g.toMap();
        QVariantList apps = listOf(group.value("AppList"));
        // Each list holds its own copy of the entry, so every group is tried and only changed ones
        // are put back.
        if (markLaunched(apps, type, key, increment)) {
            found = true;
            group.insert("AppList", apps);
            g = group;
        }
    }
    QVariantList favourites = listOf(file.value("FavoriteMode"));
    // The call stands left of the ||, otherwise an earlier match in a group would skip the
    // favourites.
    found = markLaunched(favourites, type, key, increment) || found;
    QVariantMap recommend = file.value("Recommend Apps").toMap();
    for (auto it = recommend.begin(); it != recommend.end(); ++it) {
        QVariantList list = listOf(it.value());
        if (markLaunched(list, type, key, increment)) {
            found = true;
            it.value() = list;
        }
    }
    Q_UNUSED(found);
    file.insert("Groups", groups);
    file.insert("FavoriteMode", favourites);
    // The check avoids adding an empty "Recommend Apps" to a file that has none.
    if (file.contains("Recommend Apps")) file.insert("Recommend Apps", recommend);
    return overwritePlist(path, file);
}

int setCustAppLaunchedForNew(int command) {
    // Zero is accepted as a command number; negative values are refused before the file is
    // touched.
    if (command < 0) return kQMBadLaunchArgument;
    return setAppLauchTimes(2, command, false);
}

int setExtAppLaunchedForNew(const QString& bundleId) {
    if (bundleId.isEmpty()) return kQMBadLaunchArgument;
    return setAppLauchTimes(1, bundleId, false);
}

// ---- recommendations

namespace {
bool sameEntry(const QVariantMap& a, const QVariantMap& b) {
    return qv::qmsettings::sameApplication(a, b);
}
} // namespace

void replaceMemoryAppListByShowAppList(QVariantList& full, const QVariantList& shown) {
    for (const QVariant& s : shown) {
        const QVariantMap entry = s.toMap();
        const int command = getIntValueFromDict(entry, "Application Command", 0);
        const QString bundle = getStringFromDict(entry, "Application Bundle");
        for (QVariant& f : full) {
            const QVariantMap candidate = f.toMap();
            // Matches on a nonzero command or an identical identifier, case included, without
            // comparing types. An entry with neither matches nothing.
            if ((command != 0 && getIntValueFromDict(candidate, "Application Command", 0) == command) ||
                (!bundle.isEmpty() && getStringFromDict(candidate, "Application Bundle") == bundle)) {
                // The whole entry is replaced but its slot stays; sortMemoryAppListByShowAppList
                // does the moving.
                f = entry;
                break;
            }
        }
    }
}

void sortMemoryAppListByShowAppList(QVariantList& full, QVariantList& shown) {
    QList<qsizetype> positions;
    // Going backwards keeps the indexes valid when an entry unknown to the full list is removed,
    // and prepending keeps positions in step with shown.
    for (qsizetype i = shown.size() - 1; i >= 0; --i) {
        qsizetype at = -1;
        for (qsizetype j = 0; j < full.size(); ++j)
            if (sameEntry(full.at(j).toMap(), shown.at(i).toMap())) {
                at = j;
                break;
            }
        if (at < 0)
            shown.removeAt(i);
        else
            positions.prepend(at);
    }
    // The slots the shown entries occupy are sorted and refilled in shown order. Full [A, B, C]
    // with shown [C, A] collects slots 2 and 0, sorts them to 0 and 2, and gives [C, B, A]; the
    // hidden B does not move.
    std::sort(positions.begin(), positions.end());
    for (qsizetype i = 0; i < shown.size() && i < positions.size(); ++i)
        full[positions.at(i)] = shown.at(i);
}
