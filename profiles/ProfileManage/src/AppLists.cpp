/*
 * Turns stored application records into display entries and picks the ones that suit a scan
 * profile. getDisplayAppList calls getDisplayAppListByDocTypeAndFileFormat, which starts from
 * getDisplayAppObjects; that reads the common data and hands its lists to
 * AppListAll2DisplayAppObject, which runs one converter per kind of record. The entries are then
 * put in a fixed order and filtered by document type, file format and scan mode. The link between
 * the stages is SupportFormat, which the converters set and the format filter reads. Installed
 * applications, extension settings and sync folders come from m_env.
 */
#include "qv/profiles/ProfileMethods.h"

#include "RulesCommon.h"
#include "qv/profiles/FixedNames.h"
#include "qv/profiles/Lookups.h"

#include <QFileInfo>

namespace qv::profiles {

namespace {

// Both ends are included, so 407 and 412 match while 406 and 413 do not. The same six commands
// appear in the ordering list of getDisplayAppListByDocTypeAndFileFormat, so a change to the range
// has to be made there too.
bool isDragTo(qint64 command) {
    return command >= 407 && command <= 412;
}

// Reads dict[part][key] from a two-level map. The fallback is returned when the part is missing or
// is not a map, and also when integerValue yields nothing for the key, so callers need no checks
// of their own.
qint64 intAt(const QVariantMap& dict, const char* part, const char* key, qint64 fallback) {
    const QVariant part_ = dict.value(QLatin1String(part));
    if (part_.typeId() != QMetaType::QVariantMap) return fallback;
    return detail::integerValue(part_.toMap().value(QLatin1String(key))).value_or(fallback);
}

std::optional<QString> textAt(const QVariantMap& dict, const char* part, const char* key) {
    const QVariant part_ = dict.value(QLatin1String(part));
    if (part_.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariant v = part_.toMap().value(QLatin1String(key));
    // Only a real string is accepted. A number stored under the key gives nullopt instead of being
    // converted to text.
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

// A missing label, an empty one and one made only of spaces and tabs all count as blank. Any other
// character, a line break included, makes the label usable.
bool blankLabel(const std::optional<QString>& label) {
    if (!label) return true;
    for (QChar c : *label)
        if (c != u' ' && c != u'\t') return false;
    return true;
}

// Builds an entry from a name and a command alone, for choices with no application record behind
// them. No installation lookup is made.
QSharedPointer<QVDisplayAppObject> fixedEntry(const QString& name, qint64 command) {
    return QSharedPointer<QVDisplayAppObject>::create(0, name, QString(), command, QString(), 6, 0, QString(),
                                                      QString(), QString(), true, 10, false);
}

} // namespace

// Merges three sources: the record r, the application installed at its location, and the settings
// map stored in s under the bundle of r. Without a settings map for that bundle the defaults below
// stand, and the name comes from the installed application or the file name.
QSharedPointer<QVDisplayAppObject> NSProfileMethods::extApp2DisplayAppObject(const QVExtApplication& r,
                                                                             const QVariantMap& s) const {
    auto app = QSharedPointer<QVDisplayAppObject>::create();
    app->ApplicationType = r.ApplicationType == 1 ? 3 : 2;
    const auto installed = m_env.applicationAt(r.ApplicationLocation);
    // Commands 407 to 412 get no icon here even when the application is installed.
    if (!isDragTo(r.ApplicationCommand) && installed) app->ApplicationIcon = installed->icon;
    std::optional<QString> label;
    qint64 support = 0, setting = 0, version = 10;
    bool eScan = false, notHome = false;
    const QVariant settings = s.value(r.ApplicationBundle);
    if (!s.isEmpty() && settings.typeId() == QMetaType::QVariantMap) {
        const QVariantMap d = settings.toMap();
        label = textAt(d, "Launch", "Label");
        const qint64 format = intAt(d, "Launch", "SupportFileFormat", 0);
        // Only 1 and 2 are taken over from the settings; another number, such as 3, becomes 0,
        // which the format filter treats as unrestricted except when f is 6.
        support = format == 1 || format == 2 ? format : 0;
        setting = intAt(d, "Application", "AppSetting", 0);
        const QVariant languages = d.value(QStringLiteral("Language"));
        if (languages.typeId() == QMetaType::QVariantMap) {
            // The text for the local language replaces the Launch label whenever it is a string,
            // even a blank one. With a Launch label "Mail" and a local label of one space, the
            // blank test below rejects the result and the installed name is used, not "Mail".
            const QVariant own = languages.toMap().value(extAppLanguageCode(getLocalLanguage()));
            if (own.typeId() == QMetaType::QVariantMap) {
                const QVariant text = own.toMap().value(QStringLiteral("Label"));
                if (text.typeId() == QMetaType::QString) label = text.toString();
            }
        }
        eScan = intAt(d, "Scanning", "eScanMode", 0) == 1;
        notHome = intAt(d, "Scanning", "NotRegisterToDazu", 0) == 1;
        version = intAt(d, "Info", "IFVersion", 10);
    }
    // The label is stored as it stands, without trimming; blanks matter only for deciding whether
    // to use it.
    if (!blankLabel(label) && !label->isEmpty())
        app->ApplicationName = *label;
    else
        app->ApplicationName =
            installed ? installed->displayName : QFileInfo(r.ApplicationLocation).completeBaseName();
    // The command overrides the settings here: these applications get 6, the one value that passes
    // every branch of the format filter.
    app->SupportFormat =
        isDragTo(r.ApplicationCommand) || r.ApplicationCommand == AppCommand_SCANTOFOLDERAPP ? 6 : support;
    app->ApplicationCommand = r.ApplicationCommand;
    app->ApplicationBundle = r.ApplicationBundle;
    app->ApplicationLocation = r.ApplicationLocation;
    app->ApplicationPlistLocation = r.ApplicationPlistLocation;
    app->AppSetting = setting;
    app->beScanModeSupport = eScan;
    app->IFVersion = version;
    app->bNotRegisterToDazu = notHome;
    return app;
}

// Predefined applications need no settings map. A missing installation only leaves the icon unset;
// the entry is still built.
QSharedPointer<QVDisplayAppObject>
NSProfileMethods::predefineApp2DisplayAppObject(const QVPredefineApplication& r) const {
    auto app = QSharedPointer<QVDisplayAppObject>::create();
    app->ApplicationType = 1;
    app->ApplicationName = r.ApplicationName;
    app->ApplicationCommand = r.ApplicationCommand;
    app->ApplicationLocation = r.ApplicationLocation;
    if (const auto installed = m_env.applicationAt(r.ApplicationLocation))
        app->ApplicationIcon = installed->icon;
    // These commands get SupportFormat 1, so they drop out when format 2 is asked for. Command 55,
    // for example, is not in the list and gets 0, which stays for both 1 and 2.
    static const QList<qint64> pdfOnly{52, 53, 57, 59};
    app->SupportFormat = pdfOnly.contains(r.ApplicationCommand) ? 1 : 0;
    app->beScanModeSupport = true;
    return app;
}

QSharedPointer<QVDisplayAppObject>
NSProfileMethods::cusApp2DisplayAppObject(const QVCustomApplication& r) const {
    auto app = QSharedPointer<QVDisplayAppObject>::create();
    app->ApplicationType = 4;
    app->ApplicationName = r.ApplicationName;
    app->ApplicationCommand = r.ApplicationCommand;
    app->ApplicationLocation = r.ApplicationLocation;
    app->ApplicationDescription = r.ApplicationDescription;
    if (const auto installed = m_env.applicationAt(r.ApplicationLocation))
        app->ApplicationIcon = installed->icon;
    // Values outside 0 to 5 fall back to 0. A stored 6 therefore also becomes 0, so a custom
    // application cannot obtain the value that passes every format filter.
    app->SupportFormat = r.SupportFormat >= 0 && r.SupportFormat <= 5 ? r.SupportFormat : 0;
    app->beScanModeSupport = true;
    return app;
}

// Entries come out as extension, predefined, custom and then cloud applications, and later steps
// keep this order for entries they do not place themselves. Extension and custom records are
// skipped when nothing is installed at their location; predefined and cloud records are not
// checked.
DisplayAppList NSProfileMethods::AppListAll2DisplayAppObject(
    const QList<QVExtApplication>& extAppList, const QList<QVCustomApplication>& cusAppList,
    const QVariantMap& extAppSettings, bool isUsedInProfileAddOrEdit,
    const QList<QVExtApplication>& cloudAppList,
    const QList<QVPredefineApplication>& predefineAppList) const {
    DisplayAppList out;
    for (const QVExtApplication& r : extAppList)
        if (m_env.applicationAt(r.ApplicationLocation))
            out.append(extApp2DisplayAppObject(r, extAppSettings));
    for (const QVPredefineApplication& r : predefineAppList)
        out.append(predefineApp2DisplayAppObject(r));
    // A custom record also needs a command from 100 to 199, so one with command 200 is left out
    // even when its application is installed.
    for (const QVCustomApplication& r : cusAppList)
        if (r.ApplicationCommand >= 100 && r.ApplicationCommand <= 199 &&
            m_env.applicationAt(r.ApplicationLocation))
            out.append(cusApp2DisplayAppObject(r));
    // Cloud services are offered only to callers that add or edit a profile. Their name is looked
    // up by command through m_env.
    if (isUsedInProfileAddOrEdit)
        for (const QVExtApplication& r : cloudAppList)
            out.append(QSharedPointer<QVDisplayAppObject>::create(
                5, m_env.cloudAppName(r.ApplicationCommand), QString(), r.ApplicationCommand,
                r.ApplicationBundle, 6, 0, QString(), QString(), QString(), true, 10, false));
    return out;
}

DisplayAppList NSProfileMethods::getDisplayAppObjects() const {
    const auto common = getCommonData();
    if (!common) return {};
    // This is a copy, so the removal below leaves the list in the common data as it was.
    QList<QVExtApplication> ext = common->ExtensionAppList;
    if (getDeviceIsAE() != 1)
        ext.removeIf([](const QVExtApplication& r) {
            return r.ApplicationCommand == ApplicationCommand_QVHOME ||
                   r.ApplicationCommand == ApplicationCommand_QBO;
        });
    return AppListAll2DisplayAppObject(ext, common->ApplicationList, m_env.extAppSettings(), true,
                                       common->CloudServiceAppList, common->PredefineAppList);
}

// The first extension record with this command decides, through the HideAppList setting of its
// bundle. A command found in no extension record is not hidden. Common data and settings are
// fetched again on each call.
bool NSProfileMethods::isHideAppList(qint64 appID) const {
    const auto common = getCommonData();
    if (!common) return false;
    const QVariantMap settings = m_env.extAppSettings();
    for (const QVExtApplication& r : common->ExtensionAppList) {
        if (r.ApplicationCommand != appID) continue;
        const QVariant s = settings.value(r.ApplicationBundle);
        return s.typeId() == QMetaType::QVariantMap && intAt(s.toMap(), "Launch", "HideAppList", 0) == 1;
    }
    return false;
}

// Gives a null pointer when no location is known or nothing is installed there, so the caller has
// to test the result before adding it.
QSharedPointer<QVDisplayAppObject> NSProfileMethods::getActionPickerClassicApp() const {
    const QString location = m_env.quickMenuLocation();
    if (location.isEmpty()) return {};
    const auto installed = m_env.applicationAt(location);
    if (!installed) return {};
    QString name = installed->displayName;
    if (name.isEmpty()) name = QStringLiteral("ActionPickerClassic");
    return QSharedPointer<QVDisplayAppObject>::create(1, name, installed->icon, ApplicationCommand_NewQM,
                                                      applicationBundleNewQM(), 6, 1, location, QString(),
                                                      QStringLiteral("ActionPickerClassic"), true, 10, true);
}

// Reduces the current document detail to a format code of 0, 1, 2 or 6. For a non-zero type,
// formats 7, 8 and 9 become 6, 1 and 2 stay, and the rest depend on the detail's type: format 3
// gives 1 for type 1 and 2 for another type.
qint64 NSProfileMethods::getfileFormatOfCurDocDetail(const QVDisplayObject& o) {
    const qint64 type = o.DocType->value;
    if (type != 0) {
        const auto detail = rules::detailOf(o, type);
        if (!detail) return 0;
        const qint64 f = detail->FileFormat->value;
        if (f == 7 || f == 8 || f == 9) return 6;
        if (f == 1 || f == 2) return f;
        return detail->DocType->value == 1 ? 1 : 2;
    }
    // For type 0 the details have to agree. Four details with format 1 give 1, four with other
    // formats give 2, and a mix such as three and one gives 0.
    qsizetype pdf = 0, other = 0;
    for (const auto& d : o.DocDetails)
        (d->FileFormat->value == 1 ? pdf : other)++;
    if (pdf == 4) return 1;
    if (other == 4) return 2;
    return 0;
}

// Works in two stages: entries are first moved from a pool into a fixed order, then filtered by t
// and f. An a that is itself hidden takes the early return instead.
DisplayAppList NSProfileMethods::getDisplayAppListByDocTypeAndFileFormat(qint64 t, qint64 f, qint64 a,
                                                                         qint64 n) const {
    const DisplayAppList all = getDisplayAppObjects();
    // A hidden application that is the current choice is listed alone, without the fixed entries
    // or the format filter. If no entry carries its command, the normal list is built.
    if (isHideAppList(a)) {
        DisplayAppList only;
        for (const auto& app : all)
            if (app->ApplicationCommand == a) only.append(app);
        if (!only.isEmpty()) return only;
    }
    DisplayAppList pool;
    for (const auto& app : all)
        if (!isHideAppList(app->ApplicationCommand)) pool.append(app);
    // Removes the first matching entry from the pool and returns it, or returns null. Since a
    // taken entry is gone, it cannot be added again with the leftovers, and the order of these
    // calls sets the order of the list.
    const auto take = [&pool](const std::function<bool(const QVDisplayAppObject&)>& match) {
        for (qsizetype i = 0; i < pool.size(); ++i)
            if (match(*pool[i])) return pool.takeAt(i);
        return QSharedPointer<QVDisplayAppObject>();
    };
    const auto byBundle = [&take](const QString& bundle) {
        return take([&](const QVDisplayAppObject& app) { return app.ApplicationBundle == bundle; });
    };
    const auto byCommand = [&take](qint64 command) {
        return take([&](const QVDisplayAppObject& app) { return app.ApplicationCommand == command; });
    };

    // The list opens with the command 0 entry, followed by a display entry that n selects: 1 gives
    // DISPLAYINFINDER, another value DISPLAYINHOME.
    DisplayAppList result{fixedEntry(localString(QStringLiteral("IDS_APPLICATIONNONE")), 0),
                          n == 1 ? fixedEntry(localString(QStringLiteral("IDS_APPNAME_DISPLAYINFINDER")),
                                              AppCommand_DISPLAYINFINDER)
                                 : fixedEntry(localString(QStringLiteral("IDS_APPNAME_DISPLAYINHOME")),
                                              AppCommand_DISPLAYINHOME)};
    if (getDeviceIsAE() == 1)
        for (QVApplicationBundle b :
             {QVApplicationBundle::AppBundle_ScanToQVDazu, QVApplicationBundle::AppBundle_QBOBridge})
            if (auto app = byBundle(rawString(b))) result.append(app);
    if (auto quickMenu = getActionPickerClassicApp()) result.append(quickMenu);
    result.append(
        fixedEntry(localString(QStringLiteral("IDS_APPNAME_OFFICEDEFAULTAPP")), AppCommand_OFFICEDEFAULTAPP));
    using B = QVApplicationBundle;
    QStringList order;
    for (B b : {B::AppBundle_DirSaveLauncher, B::AppBundle_ScanToEmail, B::AppBundle_PrintSendLauncher,
                B::AppBundle_Word, B::AppBundle_Excel, B::AppBundle_PowerPoint, B::AppBundle_SearchablePDF,
                B::AppBundle_NWord, B::AppBundle_NExcel, B::AppBundle_NPowerPoint,
                B::AppBundle_NSearchablePDF, B::AppBundle_SalesforceCRM})
        order << rawString(b);
    for (QVCloudAppBundleID c :
         {QVCloudAppBundleID::DropBox, QVCloudAppBundleID::Evernote, QVCloudAppBundleID::GoogleDrive,
          QVCloudAppBundleID::iCloud, QVCloudAppBundleID::OneDrive})
        order << rawString(c);
    const QString salesforce = rawString(B::AppBundle_SalesforceCRM);
    // The entry is taken before the Salesforce test, and that order matters: for a t other than 2
    // it is dropped altogether. If it stayed in the pool, the leftover loop below would add it
    // after all.
    for (const QString& bundle : order)
        if (auto app = byBundle(bundle); app && (bundle != salesforce || t == 2)) result.append(app);
    // Commands are placed in exactly this order, so 55 comes before 52 and 409 before 407.
    for (qint64 command : {55, 52, 53, 59, 57, 409, 407, 408, 410, 411, 412})
        if (auto app = byCommand(command)) result.append(app);
    // What is left keeps its source order. Custom applications (type 4) with SupportFormat 3 to 5
    // are added only when t is 2.
    for (const auto& app : pool)
        if (!(app->ApplicationType == 4 && app->SupportFormat >= 3 && app->SupportFormat <= 5 && t != 2))
            result.append(app);

    DisplayAppList out;
    for (const auto& app : result) {
        const qint64 s = app->SupportFormat;
        bool keep;
        // For f 1 and t 2, entries with SupportFormat 2 go and the rest stay; for f 1 and another
        // t, only 0, 1 and 6 stay. An f of 6 keeps nothing but 6, and an f of 0 removes both 1 and
        // 2.
        if (f == 6)
            keep = s == 6;
        else if (f == 0)
            keep = t == 2 ? (s != 1 && s != 2) : (s == 0 || s == 6);
        else
            keep = t == 2 ? !((s == 1 || s == 2) && s != f) : (s == 0 || s == 6 || s == f);
        if (keep) out.append(app);
    }
    return out;
}

// Applies the two remaining rules to the ordered list: eScan mode needs an entry that supports it,
// and the QBO entry shows only when a is already that command. The order is unchanged.
DisplayAppList NSProfileMethods::getDisplayAppList(qint64 t, qint64 f, bool eScanMode, qint64 a,
                                                   qint64 n) const {
    DisplayAppList out;
    for (const auto& app : getDisplayAppListByDocTypeAndFileFormat(t, f, a, n)) {
        if (eScanMode && !app->beScanModeSupport) continue;
        if (a != ApplicationCommand_QBO && app->ApplicationCommand == ApplicationCommand_QBO) continue;
        out.append(app);
    }
    return out;
}

std::optional<QString> NSProfileMethods::getSyncFolderPath(qint64 cloudAppID) const {
    // 306 is handled first because getCloudServiceKind has no case for it and would return 0,
    // which ends in nullopt below. By contrast, 302 maps to 3 and asks for syncFolder(3).
    if (cloudAppID == 306) return m_env.syncFolder(6);
    const qint64 kind = getCloudServiceKind(cloudAppID);
    if (kind == 0) return std::nullopt;
    return m_env.syncFolder(kind);
}

// 0 means that the ID has no kind; getSyncFolderPath relies on it to return nothing, as for 301.
qint64 NSProfileMethods::getCloudServiceKind(qint64 cloudAppID) {
    switch (cloudAppID) {
    case 300:
        return 1;
    case 302:
        return 3;
    case 303:
        return 4;
    default:
        return 0;
    }
}

} // namespace qv::profiles
