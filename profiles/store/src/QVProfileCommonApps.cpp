// The application, label, scanner and language questions of the profile windows.
#include "qv/profiles/store/QVProfileCommon.h"

#include "qv/SuiteIdentifiers.h"
#include "qv/plist/QtPlist.h"
#include "qv/profiles/DisplayObject.h"
#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/Vocabulary.h"

#include <QFileInfo>

namespace qv::profiles {

namespace {

std::optional<QVariantMap> mapOf(const QVariant& v) {
    if (v.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return v.toMap();
}

// The Int under "Launch" / `flag` of an application's settings, when every level is there.
std::optional<qint64> launchFlag(const StateTree& state, qint64 appID, const char* flag) {
    // The settings are keyed by bundle, not by number, so the application list first translates
    // appID into its ApplicationBundle. A gap at any level ends in nullopt rather than in 0.
    const auto common = QVProfileCommon::getCommonData(state);
    if (!common) return std::nullopt;
    const auto app = std::find_if(common->ExtensionAppList.begin(), common->ExtensionAppList.end(),
                                  [&](const QVExtApplication& a) { return a.ApplicationCommand == appID; });
    if (app == common->ExtensionAppList.end()) return std::nullopt;
    const auto settings = QVProfileCommon::getExtAppSettingByBundleID(state, app->ApplicationBundle);
    if (!settings) return std::nullopt;
    const auto launch = mapOf(settings->value(QStringLiteral("Launch")));
    if (!launch) return std::nullopt;
    const QVariant value = launch->value(QLatin1String(flag));
    if (!qv::plist::variantIsInteger(value)) return std::nullopt;
    return value.toLongLong();
}

// Adds no separator, so callers pass the name with its leading dot, as in ".WordBridge".
QString suiteBundle(const char* name) {
    return QString::fromLatin1(kSuitePrefix) + QLatin1String(name);
}

} // namespace

// Takes a typed list as it is, or a generic list whose elements may mix typed groups and maps. A
// single element of another kind makes the result nullopt, which callers treat as "no groups",
// unlike a list that is merely empty.
std::optional<QList<QVTemplateType>> templateGroupsFrom(const QVariant& value) {
    if (value.userType() == qMetaTypeId<QList<QVTemplateType>>()) return value.value<QList<QVTemplateType>>();
    if (value.typeId() != QMetaType::QVariantList) return std::nullopt;
    QList<QVTemplateType> groups;
    for (const QVariant& item : value.toList()) {
        if (item.userType() == qMetaTypeId<QVTemplateType>())
            groups << item.value<QVTemplateType>();
        else if (item.typeId() == QMetaType::QVariantMap)
            groups << QVTemplateType().load(item.toMap());
        else
            return std::nullopt;
    }
    return groups;
}

std::optional<QVariantMap> QVProfileCommon::getExtAppSettings(const StateTree& state) {
    const auto slice = getCommonState(state);
    return slice ? mapOf(slice->value(QLatin1String(COMMON_KEY_EXTAPPSETTINGS))) : std::nullopt;
}

// An application with no entry and one whose entry is not a dictionary both give nullopt.
std::optional<QVariantMap> QVProfileCommon::getExtAppSettingByBundleID(const StateTree& state,
                                                                       const QString& bundleID) {
    const auto settings = getExtAppSettings(state);
    return settings ? mapOf(settings->value(bundleID)) : std::nullopt;
}

bool QVProfileCommon::isHideAppList(const StateTree& state, qint64 appID) {
    // An empty optional never equals 1, so a missing application, setting or flag means false, as
    // does any integer other than 1.
    return launchFlag(state, appID, "HideAppList") == 1;
}

bool QVProfileCommon::isReserveProfile(const StateTree& state, qint64 appID) {
    return launchFlag(state, appID, "DisableScanButton") == 1;
}

// The key is the ApplicationBundle, despite the method's name. The comparison is exact, and the
// first match in the list wins.
std::optional<QVExtApplication> QVProfileCommon::getAppByID(const StateTree& state, const QString& bundleID) {
    const auto common = getCommonData(state);
    if (!common) return std::nullopt;
    for (const QVExtApplication& app : common->ExtensionAppList)
        if (app.ApplicationBundle == bundleID) return app;
    return std::nullopt;
}

QString QVProfileCommon::getCloudAppNameFromTemplate(const StateTree& state, qint64 cloudAppID) {
    // Maps the cloud application's ID to the ID of the template that carries its name. An ID
    // outside the table gets an empty name before the state is read.
    static const QHash<qint64, qint64> kTemplateOf{{300, 30}, {301, 32}, {302, 28}, {303, 29}, {306, 49}};
    const auto wanted = kTemplateOf.constFind(cloudAppID);
    if (wanted == kTemplateOf.constEnd()) return {};
    const auto slice = getCommonState(state);
    const auto groups =
        slice ? templateGroupsFrom(slice->value(QLatin1String(COMMON_KEY_TEMPLATES))) : std::nullopt;
    if (!groups) return {};
    // Both numbers have to match: for application 300 the search wants template 30 whose profile
    // also has ApplicationID 300. A template 30 set to another application is passed over, and the
    // search goes on through the remaining groups.
    for (const QVTemplateType& group : *groups)
        for (const QVTemplate& t : group.Templates)
            if (t.TemplateID == *wanted && t.Profile.ApplicationID == cloudAppID) return t.curTemplateName();
    return {};
}

// Supplies the entries that appNameForLog() names by command and not by path, since no location is
// set here. Only the value 1 selects command 305; 0, 2 or any other value selects 304.
QList<QVDisplayAppObject> QVProfileCommon::builtInLogApps(qint64 bNotRegisterToDazu) {
    auto entry = [](qint64 command, const char* nameKey) {
        QVDisplayAppObject a;
        a.ApplicationType = 0;
        a.ApplicationName = localizedString(nameKey);
        a.ApplicationCommand = command;
        a.beScanModeSupport = true;
        a.IFVersion = 10;
        return a;
    };
    return {entry(0, "IDS_APPLICATIONNONE"), bNotRegisterToDazu == 1
                                                 ? entry(305, "IDS_APPNAME_DISPLAYINFINDER")
                                                 : entry(304, "IDS_APPNAME_DISPLAYINHOME")};
}

// Turns an application ID into the name written to the log. An application with a location is
// named after its file; the others are named by command, and then by bundle where one is
// recognised. The first candidate with the ID wins, so the order of the list matters.
QString QVProfileCommon::appNameForLog(const QList<QVDisplayAppObject>& candidates, qint64 appID,
                                       bool* isSDKApp, const std::function<bool()>& evernoteInstalled) {
    const auto found = std::find_if(candidates.begin(), candidates.end(), [&](const QVDisplayAppObject& a) {
        return a.ApplicationCommand == appID;
    });
    // Gives the same text as command 0. isSDKApp is left untouched on this path, so the caller has
    // to set it beforehand.
    if (found == candidates.end()) return QStringLiteral("Non");
    const QVDisplayAppObject& a = *found;
    if (isSDKApp) *isSDKApp = a.ApplicationType == 3;
    QString name;
    // A path ending in a slash has an empty file name and so takes the branch for applications
    // without a location.
    const QString last = QFileInfo(a.ApplicationLocation).fileName();
    if (!last.isEmpty()) {
        // Only the last suffix is cut before ".app" is added: "My.Tool.app" stays "My.Tool.app",
        // and "Tool" becomes "Tool.app". A name such as ".app" has an empty base, so the whole
        // name is kept and the result is ".app.app".
        const QString base =
            QFileInfo(last).completeBaseName().isEmpty() ? last : QFileInfo(last).completeBaseName();
        name = base + QStringLiteral(".app");
        // The four bundles differ, so the prefix is added at most once: the Word bridge in
        // "WordBridge.app" is logged as "Quelt WordBridge.app".
        for (const char* bridge :
             {".WordBridge", ".ExcelBridge", ".PowerPointBridge", ".SearchablePDFBridge"})
            if (a.ApplicationBundle == suiteBundle(bridge)) name.prepend(QStringLiteral("Quelt "));
    } else {
        switch (a.ApplicationCommand) {
        case 305:
            name = QStringLiteral("ShowFinder");
            break;
        case 304:
            name = QStringLiteral("ShowQuvindraDazu");
            break;
        case 0:
            name = QStringLiteral("Non");
            break;
        default:
            name = a.ApplicationName;
            break;
        }
        // Runs after the switch on purpose: a known bundle overrides the name chosen by command,
        // and an unknown one leaves it. evernoteInstalled is called only for the Evernote bundle,
        // and an empty function counts as not installed.
        const QString& b = a.ApplicationBundle;
        if (b == suiteBundle(".ActionPickerClassic") || b == suiteBundle(".ActionPicker"))
            name = QStringLiteral("ActionPickerClassic");
        else if (b == QLatin1String("iCloud Drive"))
            name = QStringLiteral("iCloud Drive");
        else if (b == QLatin1String("com.getdropbox.dropbox"))
            name = QStringLiteral("Dropbox");
        else if (b == QLatin1String("com.google.GoogleDrive"))
            name = QStringLiteral("Google Drive");
        else if (b == QLatin1String("com.microsoft.OneDrive"))
            name = QStringLiteral("OneDrive");
        else if (b == QLatin1String("com.evernote.Evernote"))
            name = evernoteInstalled && evernoteInstalled() ? QStringLiteral("Evernote.app")
                                                            : QStringLiteral("Evernote");
        else if (b == suiteBundle(".Quvindra.DirSaveLauncher"))
            name = QStringLiteral("DirSaveLauncher");
    }
    // Applies to names from every branch above; a name like Scan,"A" is returned as Scan__A_.
    name.replace(QLatin1Char(','), QLatin1Char('_'));
    name.replace(QLatin1Char('"'), QLatin1Char('_'));
    return name;
}

QString QVProfileCommon::getAppNameForLog(qint64 appID, qint64 bNotRegisterToDazu, bool* isSDKApp) {
    QList<QVDisplayAppObject> candidates;
    for (const QSharedPointer<QVDisplayAppObject>& app : NSProfileMethods::shared().getDisplayAppObjects())
        if (app) candidates << *app;
    // Appended last, so an application from the engine with the same command is found before the
    // built-in entry.
    candidates << builtInLogApps(bNotRegisterToDazu);
    return appNameForLog(candidates, appID, isSDKApp);
}

// Tells whether a scanner other than serialNo has the profile, for example before a change that
// would affect both. An unreadable device list gives false, the same as "not used".
bool QVProfileCommon::checkProfileUsed(const StateTree& state, const QString& profileID,
                                       const QString& serialNo) {
    const auto slice = getCommonState(state);
    const auto devices = slice ? devicesFrom(slice->value(QLatin1String(COMMON_KEY_DEVICES))) : std::nullopt;
    if (!devices) return false;
    for (const QVDevice& d : *devices) {
        // The scanner being asked about does not count, so a profile that only it has gives false.
        if (d.DeviceSerialNo == serialNo) continue;
        for (const QVProfileSimple& p : d.Profiles)
            if (p.ID == profileID) return true;
    }
    return false;
}

// Returns 92 when the stored profile names an application in 203 to 206 or 403 to 406 but the
// display object shows none, and 0 otherwise. With ApplicationID 204, a null or 0 selection gives
// 92 and a selection of 204 gives 0; with 207 the result is 0 whatever is shown.
qint64 QVProfileCommon::checkProfileByApp(const QVProfile& selectProfile, const QVDisplayObject& obj) {
    const qint64 a = selectProfile.ApplicationID;
    if (!((a >= 203 && a <= 206) || (a >= 403 && a <= 406))) return 0;
    const qint64 shown = obj.ApplicationID ? obj.ApplicationID->value : 0;
    return shown == 0 ? 92 : 0;
}

// Keeps the given labels in front and appends each profile label the first time it appears. Labels
// [A] with profiles [B, A] and [B, C] give [A, B, C]. When the state has no readable profiles the
// result is empty, even if labels were passed in.
QStringList QVProfileCommon::getAllLabels(const StateTree& state, const QStringList& labels) {
    const auto slice = getCommonState(state);
    const auto profiles =
        slice ? profilesFrom(slice->value(QLatin1String(COMMON_KEY_PROFILES))) : std::nullopt;
    if (!profiles) return {};
    QStringList all = labels;
    for (const QVProfile& p : *profiles)
        for (const QString& label : p.Labels)
            if (!all.contains(label)) all << label;
    return all;
}

// Reads the selection without requiring a non-empty scanner list, unlike getDeviceType(). -1 means
// that no scanner is selected.
qint64 QVProfileCommon::getDeviceMode(const StateTree& state) {
    const auto slice = getCommonState(state);
    const auto device =
        slice ? deviceFrom(slice->value(QLatin1String(COMMON_KEY_SELECTDEVICE))) : std::nullopt;
    return device ? device->DeviceMode : -1;
}

// Compares userID with the common settings, the account or both, depending on the profile type.
// Settings passed in commonData take the place of those in the state, and without either the
// answer is false for each type.
bool QVProfileCommon::isProfileCreateByUser(const StateTree& state, const QString& userID, qint64 profileType,
                                            const std::optional<QVComSetting>& commonData,
                                            const std::optional<QString>& account) {
    const std::optional<QVComSetting> common = commonData ? commonData : getCommonData(state);
    if (!common) return false;
    switch (profileType) {
    // These types compare the user ID exactly, including case, and do not look at the account.
    case 0:
    case 1:
    case 4:
        return common->UserID == userID;
    // Hyphens are removed from the account only and case is ignored: account "ab-12" matches
    // userID "AB12" but not "AB-12".
    case 2:
        return account &&
               QString(*account).remove(QLatin1Char('-')).compare(userID, Qt::CaseInsensitive) == 0;
    // Either the account or the common user ID may match, without regard to case. An account has
    // to be present all the same: without one, a matching common user ID is not enough.
    default:
        if (!account) return false;
        return account->compare(userID, Qt::CaseInsensitive) == 0 ||
               common->UserID.compare(userID, Qt::CaseInsensitive) == 0;
    }
}

Languages QVProfileCommon::getLocalLanguage(const std::optional<QString>& localization) {
    if (!localization) return Languages::LAN_EN;
    const QString& l = *localization;
    // These languages match by prefix, so a regional form such as "pt-BR" gives LAN_PT. The
    // comparison is case-sensitive, unlike the one for the whole names below.
    const std::pair<const char*, Languages> prefixes[] = {
        {"en", Languages::LAN_EN}, {"fr", Languages::LAN_FR}, {"pt", Languages::LAN_PT},
        {"ru", Languages::LAN_RU}, {"ko", Languages::LAN_KO}, {"ja", Languages::LAN_JA}};
    for (const auto& [prefix, language] : prefixes)
        if (l.startsWith(QLatin1String(prefix))) return language;
    // These have to match in full, apart from case. That keeps "zh-Hans" and "zh-Hant" apart, and
    // a name found in neither table falls back to LAN_EN.
    const std::pair<const char*, Languages> whole[] = {
        {"de", Languages::LAN_DE},      {"it", Languages::LAN_IT},      {"es", Languages::LAN_ES},
        {"zh-Hans", Languages::LAN_ZH}, {"zh-Hant", Languages::LAN_ZT}, {"nl", Languages::LAN_NL},
        {"pl", Languages::LAN_PL},      {"ar", Languages::LAN_AR}};
    for (const auto& [name, language] : whole)
        if (l.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return language;
    return Languages::LAN_EN;
}

// A missing localization gives false here, although getLocalLanguage() answers it with LAN_EN.
bool QVProfileCommon::getCurSystemLanIsSupportAE(const std::optional<QString>& localization) {
    return localization &&
           (localization->startsWith(QLatin1String("en")) || localization->startsWith(QLatin1String("fr")));
}

} // namespace qv::profiles
