/*
 * Answers whether the application selected in a display object can be used, and builds the error
 * code and texts for the message when it cannot. Most checks start from selectedApp, and without a
 * selected entry they report no error or no result. Installation, sync folders and OCR packages
 * are queried through m_env, while extension versions come from the settings found by bundle ID.
 * Further helpers load an extension's stored settings into the object and hand out identifiers for
 * custom applications.
 */
#include "qv/profiles/ProfileMethods.h"

#include "RulesCommon.h"
#include "qv/defaults/Defaults.h"
#include "qv/profiles/Lookups.h"

namespace qv::profiles {

namespace {

// The entry of the selected application, or null.
QSharedPointer<QVDisplayAppObject> selectedApp(const QVDisplayObject& o) {
    if (const auto* apps = std::get_if<DisplayAppList>(&o.ApplicationID->content))
        return find(*apps, QString::number(o.ApplicationID->value));
    return {};
}

// These IDs pass the language check without an entry in the language information, so
// doBasePakageCheck can fail them just for the OCR module or the base package.
bool isLanguageWithoutPackage(qint64 id) {
    return id == 99 || id == 1000 || id == 9999;
}

// The interface version an extension declares, or nothing.
std::optional<qint64> declaredVersion(const std::optional<QVariantMap>& info) {
    if (!info) return std::nullopt;
    const QVariant inner = info->value(QStringLiteral("Info"));
    if (inner.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariant version = inner.toMap().value(QStringLiteral("IFVersion"));
    // Just real integer types count as a version. A text "2" or a floating point 2.0 gives
    // nothing, which isOldVersionQuvindraInfo then treats as old.
    switch (version.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return version.toLongLong();
    default:
        return std::nullopt;
    }
}

} // namespace

qint64 NSProfileMethods::doBasePakageCheck(qint64 lagID) const {
    // Without the module or a list of languages the later questions make no sense, so this comes
    // first.
    if (getUIInfoOfAllOCRLanguages().isEmpty() || !m_env.ocrModuleLoaded())
        return rawValue(QVSettingErrorCode::englishPackageNotExist);
    const int id = int(lagID);
    const bool known = m_env.languageInfoWithID(id).has_value();
    // When both packages are missing, one combined error is reported. This must precede the single
    // checks, which would name just one of them.
    if (!m_env.ocrBasePackageCheck() && !isLanguageWithoutPackage(lagID) && !known)
        return rawValue(QVSettingErrorCode::baseAndLanguagePackageError);
    const qint64 result = m_env.ocrBasePackageCheck() ? 0 : rawValue(QVSettingErrorCode::basePackageError);
    // An accepted language leaves the base package as the sole possible error. The last line is
    // thus reached with the base package present and the language unknown.
    if (isLanguageWithoutPackage(lagID) || known) return result;
    return rawValue(QVSettingErrorCode::languagePackageError);
}

UIError NSProfileMethods::addProfileChkForCloudAppTemplate(const QString&, const QVDisplayObject& o) const {
    const auto app = selectedApp(o);
    if (!app) return {};
    // A destination without any text does not count as empty; just a text of length zero does.
    const bool emptyFolder = o.Destination->strValue && o.Destination->strValue->isEmpty();
    const UIError noFolder{rawValue(QVUIErrorCode::cloudAppSyncFolderEmpty),
                           {app->ApplicationName, app->ApplicationName}};
    // For command 306 the folder is the whole check; no client is looked for.
    if (app->ApplicationCommand == 306) return emptyFolder ? noFolder : UIError{};
    const qint64 kind = getCloudServiceKind(app->ApplicationCommand);
    // A client is installed when its sync folder is set up; the others have no client here.
    const bool installed = kind == 0
                               ? m_env.isAppInstalled(QString(), {rawString(QVCloudAppBundleID::Evernote)})
                               : m_env.syncFolder(kind).has_value();
    if (!installed)
        return {rawValue(QVUIErrorCode::cloudAppNotInstall),
                {getCloudServiceClientAppName(app->ApplicationCommand),
                 localString(QStringLiteral("IDS_TITLE_ADD"))}};
    // The missing client is reported before the empty folder. Kind 0 is recognised by its bundle
    // ID and has no sync folder check, so an empty destination passes there.
    if (kind != 0 && emptyFolder) return noFolder;
    return {};
}

UIError NSProfileMethods::addOrSaveProfileChkForPredefineApp(const QVDisplayObject& o,
                                                             bool bProfileAdd) const {
    const auto app = selectedApp(o);
    if (!app) return {};
    if (m_env.isAppInstalled(app->ApplicationLocation, getBundleIDbyAppCommand(app->ApplicationCommand)))
        return {};
    // The texts are positional: application name, then the title of the action, then the names
    // added by the switch. Commands without a case keep just the first two.
    UIError e{rawValue(QVUIErrorCode::predefineAppNotInstall),
              {app->ApplicationName, localString(bProfileAdd ? QStringLiteral("IDS_TITLE_ADD")
                                                             : QStringLiteral("IDS_TITLE_SAVE"))}};
    const auto add = [&](std::initializer_list<const char*> keys) {
        for (const char* k : keys)
            e.errInfo << localString(QString::fromLatin1(k));
    };
    switch (app->ApplicationCommand) {
    case 52:
        add({"IDS_APPLICATIONNAME_ACROBATREADER", "IDS_APPLICATIONNAME_ACROBATREADER"});
        break;
    case 53:
        add({"IDS_APPLICATIONNAME_ACROBAT", "IDS_APPLICATIONNAME_ACROBATREADER",
             "IDS_APPLICATIONNAME_ACROBAT"});
        // This case replaces the general code set above, and its list of texts is one longer than
        // in the other cases.
        e.errCode = rawValue(QVUIErrorCode::acrobatReaderAppNotInstall);
        break;
    case 57:
        add({"IDS_APPLICATIONNAME_POWERPDF", "IDS_APPLICATIONNAME_POWERPDF"});
        break;
    case 59:
        add({"IDS_APPLICATIONNAME_PDFCONVERTER", "IDS_APPLICATIONNAME_PDFCONVERTER"});
        break;
    default:
        break;
    }
    return e;
}

UIError NSProfileMethods::addOrSaveProfileChkForCloudClientApp(const QVDisplayObject& o,
                                                               bool bProfileAdd) const {
    const auto app = selectedApp(o);
    if (!app) return {};
    // No installation test happens here: a selected entry always yields cloudAppNotInstall, so
    // callers decide whether the message applies. Commands without a title give one text instead
    // of two, which moves the action title to the first place.
    UIError e{rawValue(QVUIErrorCode::cloudAppNotInstall), {}};
    const char* title = nullptr;
    switch (app->ApplicationCommand) {
    case 407:
        title = "IDS_TITLE_TEAM";
        break;
    case 408:
        title = "IDS_TITLE_SLACK";
        break;
    case 410:
        title = "IDS_TITLE_ONENOTE";
        break;
    case 411:
        title = "IDS_TITLE_SHAREPOINT";
        break;
    case 412:
        title = "IDS_TITLE_NOTION";
        break;
    default:
        break;
    }
    if (title) e.errInfo << localString(QString::fromLatin1(title));
    e.errInfo << localString(bProfileAdd ? QStringLiteral("IDS_TITLE_ADD")
                                         : QStringLiteral("IDS_TITLE_SAVE"));
    return e;
}

QStringList NSProfileMethods::getBundleIDbyAppCommand(qint64 command) {
    using B = QVPredefineAppBundleID;
    const auto ids = [](std::initializer_list<B> list) {
        QStringList out;
        for (B b : list)
            out << rawString(b);
        return out;
    };
    switch (command) {
    case 52:
        return ids({B::BundleID_AcrobatNew, B::BundleID_AcrobatOld});
    case 53:
        return ids({B::BundleID_AcrobatReaderNew, B::BundleID_AcrobatReaderOld});
    case 57:
        return ids({B::BundleID_PDFConverter});
    case 59:
        return ids({B::BundleID_PowerPDF_Kofax_MAC, B::BundleID_PowerPDF_Kofax, B::BundleID_PowerPDF_Nuance});
    default:
        // With no known bundle IDs, addOrSaveProfileChkForPredefineApp has just the application's
        // location to go by.
        return {};
    }
}

QString NSProfileMethods::getCloudServiceClientAppName(qint64 cloudAppID) const {
    switch (cloudAppID) {
    case 300:
        return localString(QStringLiteral("IDS_CLOUDSERVICE_CLIENTAPPNAME_DROPBOX"));
    case 301:
        return localString(QStringLiteral("IDS_CLOUDSERVICE_CLIENTAPPNAME_EVERNOTE"));
    case 302:
        return localString(QStringLiteral("IDS_CLOUDSERVICE_CLIENTAPPNAME_GOOGLEDRIVE"));
    case 303:
        return localString(QStringLiteral("IDS_CLOUDSERVICE_CLIENTAPPNAME_ONEDRIVE"));
    default:
        // Other commands get an empty name, which then goes into the not installed error as it is.
        return {};
    }
}

// Extension applications.

const QList<std::pair<QString, QString>>& NSProfileMethods::builtInSendToSettingDomains() {
    // Pairs an extension's bundle ID with the preference domain of its settings. The table is
    // built on the first call and lives until the program ends, so the returned reference stays
    // valid.
    static const QList<std::pair<QString, QString>> table{
        {QStringLiteral("jp.co.quelt.Quvindra.ZODAvu"),
         QStringLiteral("jp.co.quelt.Quvindra.MailSendLauncherSetting")},
        {QStringLiteral("jp.co.quelt.Quvindra.VEZUvo"),
         QStringLiteral("jp.co.quelt.Quvindra.PrintSendLauncherSetting")},
        {QStringLiteral("jp.co.quelt.Quvindra.SalesforceBridge"),
         QStringLiteral("jp.co.quelt.Quvindra.SalesforceBridgeSetting")},
        {QStringLiteral("com.dorvex.quelt.ScanToQVDazu"),
         QStringLiteral("com.dorvex.quelt.Scan2QVDazuSetting")},
        {QStringLiteral("com.dorvex.quelt.QBOBridge"), QStringLiteral("com.dorvex.quelt.QBOLinkSetting")},
    };
    return table;
}

void NSProfileMethods::updateExtensionAppSettings(QVDisplayObject& o) const {
    const auto app = selectedApp(o);
    if (!app || app->ApplicationBundle.isEmpty()) return;
    QString domain;
    for (const auto& [bundle, name] : builtInSendToSettingDomains())
        if (bundle == app->ApplicationBundle) domain = name;
    // Extensions outside the table have no known domain, and the object's stored settings stay
    // unchanged.
    if (domain.isEmpty()) return;
    // The send-to program keeps its settings in its own preference domain.
    const qv::Defaults defaults(domain);
    const QVariant settings = defaults.value(QStringLiteral("Quvindra Settings"));
    if (settings.typeId() != QMetaType::QVariantMap) return;
    // Work on a copy of the stored map, so settings of other extensions survive. insert replaces
    // an older entry under the same bundle ID.
    QVariantMap all;
    if (const auto* stored = std::get_if<QVariantMap>(&o.ExtensionAppSettings->content)) all = *stored;
    all.insert(app->ApplicationBundle, settings.toMap());
    o.ExtensionAppSettings->content = all;
}

std::optional<qint64> NSProfileMethods::getIFVersionFromExtApp(const QVDisplayObject& o) const {
    const auto app = selectedApp(o);
    if (!app || (app->ApplicationType != 2 && app->ApplicationType != 3)) return std::nullopt;
    return declaredVersion(getExtAppSettingByBundleID(app->ApplicationBundle));
}

bool NSProfileMethods::isOldVersionQuvindraInfo(const QVDisplayObject& o) const {
    const auto app = selectedApp(o);
    if (!app || (app->ApplicationType != 2 && app->ApplicationType != 3)) return false;
    const auto version = declaredVersion(getExtAppSettingByBundleID(app->ApplicationBundle));
    // An extension that declares no usable version counts as old, just like version 1; version 2
    // does not. Applications other than types 2 and 3 were answered with false above.
    return !version || *version == 1;
}

QList<QVCustomApplication> NSProfileMethods::displayAppObject2CustomApplication(const DisplayAppList& list) {
    QList<QVCustomApplication> out;
    for (const auto& app : list) {
        // Type 4 marks the custom applications; null entries and other types are left out, so the
        // result can be shorter than the input.
        if (!app || app->ApplicationType != 4) continue;
        QVCustomApplication c;
        c.ApplicationName = app->ApplicationName;
        c.ApplicationLocation = app->ApplicationLocation;
        c.ApplicationDescription = app->ApplicationDescription;
        c.ApplicationCommand = app->ApplicationCommand;
        c.SupportFormat = app->SupportFormat;
        out.append(c);
    }
    return out;
}

bool NSProfileMethods::updateCusAppList(qint64& counter, QVCustomApplication& app,
                                        QList<QVCustomApplication>& list) {
    // A counter outside 100 to 199 is set anew from the highest command in the list: with entries
    // 100 and 105 it becomes 105 and the new entry gets 106, with an empty list 100. A counter
    // inside the range is used without a look at the list, so it must not lie below an ID in use.
    if (counter < 100 || counter > 199) {
        counter = 99;
        for (const QVCustomApplication& c : list)
            counter = std::max(counter, c.ApplicationCommand);
    }
    qint64 id = counter + 1;
    if (id < 200) {
        counter = id;
    } else {
        // The counter ran out: the lowest identifier no entry has. 200 and above belong to other
        // applications, so a full range takes no new entry.
        std::optional<qint64> free;
        // Reached for example with counter 199, where the next ID would be 200. If 103 is the
        // lowest gap, the entry gets 103 and the counter stays at 199, so the next call searches
        // again.
        for (qint64 candidate = 100; candidate <= 199 && !free; ++candidate)
            if (std::none_of(list.begin(), list.end(),
                             [&](const QVCustomApplication& c) { return c.ApplicationCommand == candidate; }))
                free = candidate;
        // On failure neither app nor list has been changed, though the counter may have been set
        // anew above.
        if (!free) return false;
        id = *free;
    }
    app.ApplicationCommand = id;
    list.append(app);
    return true;
}

} // namespace qv::profiles
