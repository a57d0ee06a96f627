// The application entry record: an info plist's attributes with the fixed rules for the suite's
// own and well-known targets, and the save-folder step before a hand-over.
#include "sendto/qmsettings/QQMQVInfo.h"

#include "QVSyncClientSetting.h"
#include "sendto/qmsettings/NewQQMPlist.h"

#include "QVLog/QVLog.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/plist/QtPlist.h"
#include "qv/strings/LocalizedString.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>

namespace {

constexpr qint64 kSaveFolderLimit = 10485760; // 10 MiB

QString suite(const char* rest) {
    return QString(qv::kSuitePrefix) + rest;
}

QVariantMap dictOf(const QVariantMap& d, const char* key) {
    const QVariant v = d.value(key);
    return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap();
}

// An integer in min..max, or the default.
int rangedInt(const QVariantMap& d, const QString& key, int defaultValue, int minimum, int maximum) {
    return getIntFromDict(d, key, defaultValue, minimum, maximum);
}

bool isBlankText(const QString& s) {
    for (QChar c : s)
        if (!c.isSpace()) return false;
    return true;
}

QStringList homeDocumentTargets() {
    return {suite(".QuvindraDazu.document"), suite(".QuvindraDazu.card"), suite(".QuvindraDazu.receipt"),
            suite(".QuvindraDazu.photo")};
}

// Targets whose attributes come from the fixed rules, not an info plist.
QStringList withoutInfoPlist() {
    return QStringList{"com.apple.iPhoto",       "com.apple.Photos",       "com.getdropbox.dropbox",
                       "com.google.GoogleDrive", "com.microsoft.OneDrive", "com.evernote.Evernote",
                       "iCloud Drive",           suite(".QuvindraDazu"),   suite(".QM.Save2Document")} +
           homeDocumentTargets();
}

// The quick menu's language name for the info plists' "Languages" dictionaries.
QString systemLanguage() {
    return QLocale::languageToString(QLocale().language());
}

} // namespace

QSharedPointer<QQMQVInfo> appInfoOf(const QVariantMap& entry) {
    return entry.value("APP_INFO").value<QSharedPointer<QQMQVInfo>>();
}

int QQMQVInfo::dictInt(const QString& key, const QVariantMap& newDict, const QString& oldKey,
                       const QVariantMap& oldDict, int defaultValue, int minimum, int maximum) {
    const int fresh = rangedInt(newDict, key, defaultValue, minimum, maximum);
    if (fresh != defaultValue) return fresh;
    return rangedInt(oldDict, oldKey, defaultValue, minimum, maximum);
}

QString QQMQVInfo::dictString(const QString& key, const QVariantMap& newDict, const QString& oldKey,
                              const QVariantMap& oldDict) {
    const QString fresh = getStringFromDict(newDict, key);
    return fresh.isEmpty() ? getStringFromDict(oldDict, oldKey) : fresh;
}

QString QQMQVInfo::getQvFileName(const QVariantMap& entry) {
    const QString relative = getStringFromDict(entry, "Application Plist Location");
    if (!relative.isEmpty()) {
        const QString location = getStringFromDict(entry, "Application Location");
        // Stored as "/Contents/...": below the location, never the root's.
        return location.isEmpty() ? QString() : QDir::cleanPath(location + u'/' + relative);
    }
    return getStringFromDict(entry, "Application Plist Install Location");
}

QSharedPointer<QQMQVInfo> QQMQVInfo::initWithExtApp(const QVariantMap& entry, int* error) {
    auto info = QSharedPointer<QQMQVInfo>::create();
    if (error) *error = 0;
    info->IsExtApp = true;
    info->CommandID = getIntValueFromDict(entry, "Application Command", -1);
    info->szBundleID = getStringFromDict(entry, "Application Bundle");
    info->AppLocation = getStringFromDict(entry, "Application Location");
    info->strPlistPath = getStringFromDict(entry, "Application Plist Location");
    if (!withoutInfoPlist().contains(info->szBundleID)) {
        const QString path = getQvFileName(entry);
        info->strPlistPath = path;
        info->check3rdParty(path);
        QVariantMap plist;
        const int code = loadPlist(path, &plist);
        if (code != 0) {
            QVLOG_ERROR("Load plist failed.[%d] %s", code, qUtf8Printable(path));
            if (error) *error = -7;
            return info;
        }
        if (info->loadQV(plist, info->szBundleID) != 0) {
            if (error) *error = -9;
            return info;
        }
    }
    info->handleSpecialQVItems();
    return info;
}

QSharedPointer<QQMQVInfo> QQMQVInfo::initWithCustApp(const QVariantMap& custom) {
    auto info = QSharedPointer<QQMQVInfo>::create();
    if (custom.isEmpty()) return info;
    info->Label = getStringFromDict(custom, "Application Name");
    info->Description = getStringFromDict(custom, "Application Description");
    info->AppLocation = getStringFromDict(custom, "Application Location");
    const int format = getIntValueFromDict(custom, "Support Format", 0);
    info->FileFormat = info->FileFormatForCard = info->FileFormatForReceipt = info->FileFormatForPhoto =
        format;
    if (format == 3 || format == 5) info->SupportDocType = 2;
    info->ActionPickerClassic = 1;
    info->CommandID = getIntValueFromDict(custom, "Application Command", -1);
    return info;
}

QSharedPointer<QQMQVInfo> QQMQVInfo::initWithQVCloudApp(const QVariantMap& service) {
    auto info = QSharedPointer<QQMQVInfo>::create();
    info->IconFile = getStringFromDict(service, "iconPath");
    info->Bundle = suite(".PartnerBridge");
    info->Label = getStringFromDict(service, "display_service_name");
    info->Description = info->Label;
    info->ActionPickerClassic = 1;
    return info;
}

void QQMQVInfo::check3rdParty(const QString& plistPath) {
    if (plistPath.isEmpty()) {
        QVLOG_ERROR("QV file name nil.");
        return;
    }
    // Installed for the earlier manager: below its support folder of this user.
    const QString folder = getSupportFolder(1);
    b3rdParty = !folder.isEmpty() && plistPath.contains(folder, Qt::CaseInsensitive);
}

void QQMQVInfo::set3rdPartySettingFile() {
    if (!b3rdParty) return;
    const QString support = getSupportFolder(1);
    QString folder;
    if (support.isEmpty() || loadR10u103rdPartySettingFolder(&folder) != kQMOk) return;
    // The folder's name comes from the settings: one plain component, never a way out.
    if (folder.isEmpty() || folder.contains(u'/') || folder == "." || folder == "..") {
        QVLOG_ERROR("The application-settings folder name %s is refused.", qUtf8Printable(folder));
        return;
    }
    SettingFile = support + "/AppSettings/" + folder + u'/' + szBundleID + ".AppSettings.plist";
}

void QQMQVInfo::loadLabelDesc(const QVariantMap& plist) {
    const QVariantMap launch = dictOf(plist, "Launch");
    const QVariantMap languages = dictOf(plist, "Languages");
    const QVariantMap language = dictOf(languages, systemLanguage().toUtf8().constData());
    for (const QString& candidate :
         {getStringFromDict(language, "ActionPickerClassicLabel"),
          getStringFromDict(launch, "ActionPickerClassicLabel"), getStringFromDict(language, "Label"),
          getStringFromDict(launch, "Label"), getStringFromDict(plist, "Label")})
        if (!candidate.isEmpty()) {
            Label = candidate;
            break;
        }
    if (Description.isEmpty()) {
        const QString apc =
            dictString("ActionPickerClassicDescription", language, "ActionPickerClassicDescription", launch);
        Description = apc.isEmpty() ? dictString("Description", language, "Description", launch) : apc;
    }
}

int QQMQVInfo::loadQV(const QVariantMap& plist, const QString& bundleId) {
    Q_UNUSED(bundleId);
    if (plist.isEmpty()) return -2;
    if (rangedInt(plist, "LaunchBundle", 0, 1, 1) == 1) {
        const QString launchId = getStringFromDict(plist, "LaunchBundleID");
        if (qv::config::QVSyncClientSetting::isInstalledByInstallationLocation(QString(),
                                                                               QStringList{launchId})
                .isEmpty()) {
            QVLOG_ERROR("%s doesn't exist.", qUtf8Printable(launchId));
            return -9;
        }
    }
    loadLabelDesc(plist);
    const QVariantMap launch = dictOf(plist, "Launch");
    const QVariantMap application = dictOf(plist, "Application");
    const QVariantMap scanning = dictOf(plist, "Scanning");
    int version = getIntValueFromDict(dictOf(plist, "Info"), "IFVersion", 1);
    if (version < 10) version = 1;
    if (b3rdParty && version >= 10 && version <= 14)
        ActionPickerClassic = 0;
    else
        ActionPickerClassic =
            dictInt("ActionPickerClassic", launch, "ActionPickerClassic", application, 0, 1, 1);
    Bundle = dictString("Bundle", launch, "Bundle", application);
    BundleSetting = dictString("BundleSetting", launch, "BundleSetting", application);
    if (qv::plist::variantIsNumber(launch.value("SupportFileFormat"))) {
        const int f = getIntValueFromDict(launch, "SupportFileFormat", 0);
        FileFormat = FileFormatForCard = FileFormatForReceipt = FileFormatForPhoto = f >= 0 && f <= 2 ? f : 0;
    } else {
        FileFormat = rangedInt(scanning, "Format", 0, 0, 2);
        if (version >= 15) {
            FileFormatForCard = rangedInt(dictOf(plist, "ScanningCard"), "Format", 0, 0, 2);
            FileFormatForReceipt = rangedInt(dictOf(plist, "ScanningReceipt"), "Format", 0, 0, 2);
            FileFormatForPhoto = rangedInt(dictOf(plist, "ScanningPhoto"), "Format", 0, 0, 2);
        } else {
            FileFormatForCard = FileFormatForReceipt = FileFormatForPhoto = FileFormat;
        }
    }
    const QVariantList earlier = plist.value("Scanning Settings").toList();
    const QVariantMap firstEarlier = earlier.isEmpty() ? QVariantMap() : earlier.first().toMap();
    if (FileFormat == 0) {
        FileFormat = dictInt("File Format", firstEarlier, "Format", application, 0, 1, 2);
        if (version <= 14) FileFormatForCard = FileFormatForReceipt = FileFormatForPhoto = FileFormat;
    }
    CardMode = dictInt("CardMode", scanning, "Card Mode", firstEarlier, 0, 1, 1);
    IconFile = getStringFromDict(launch, "Icon");
    Recommend = (rangedInt(launch, "RecommendBusinessCard", 0, 1, 1) ? 2 : 0) |
                (rangedInt(launch, "RecommendReceipt", 0, 1, 1) ? 4 : 0) |
                (rangedInt(launch, "RecommendBook", 0, 1, 1) ? 16 : 0) |
                (rangedInt(launch, "RecommendDocument", 0, 1, 1) ? 1 : 0) |
                (rangedInt(launch, "RecommendPhoto", 0, 1, 1) ? 8 : 0);
    SupportDocType = rangedInt(launch, "ActionPickerClassicSupportDocType", 0, 0, 4);
    RegisterToDazu = rangedInt(launch, "ActionPickerClassicRegisterToDazu", 0, 0, 2);
    ResultFileType = rangedInt(launch, "ResultFileType", 0, 1, 1);
    WithoutLaunch = rangedInt(launch, "WithoutLaunch", 0, 1, 1);
    SaveFolderMode = rangedInt(launch, "SaveFolderMode", 0, 0, 1);
    CardDataFileFormat = rangedInt(launch, "CardDataFileFormat", 2, -1, 2);
    CardDataFileOption = rangedInt(launch, "CardDataFileOption", 0, 0, 1);
    CardDataPassApp = rangedInt(launch, "CardDataPassApp", 0, 0, 1);
    CardImageFileFormat = rangedInt(launch, "CardImageFileFormat", 1, 0, 2);
    if (version >= 12) DisableScanButton = rangedInt(launch, "DisableScanButton", 0, 0, 1);
    AppSetting = rangedInt(application, "AppSetting", 0, 1, 1);
    SettingExe = getStringFromDict(application, "SettingExe");
    const QString settingFile = getStringFromDict(application, "SettingFile");
    if (!settingFile.isEmpty()) SettingFile = settingFile;
    UseAppSetting = rangedInt(application, "UseAppSetting", 0, 1, 1);
    Wait = rangedInt(application, "Wait", 0, 0, 2);
    OCRValidity = rangedInt(plist, "OCRValidity", 0, 1, 1);
    QString saveFolder = getStringFromDict(scanning, "SaveFolder");
    if (saveFolder.startsWith("~")) saveFolder = QDir::homePath() + saveFolder.mid(1);
    SaveFolder = saveFolder;
    EscanMode = rangedInt(scanning, "eScanMode", 0, 0, 2);
    return 0;
}

void QQMQVInfo::handleSpecialQVItems() {
    const QString id = szBundleID;
    if (!SettingFile.isEmpty() && !QDir::isAbsolutePath(SettingFile))
        SettingFile = QDir(getPrefsPath()).filePath(SettingFile);
    if (UseAppSetting == 1 && SettingFile.isEmpty() && b3rdParty) set3rdPartySettingFile();
    const QStringList fixedLabels =
        QStringList{"com.apple.Photos",       "com.getdropbox.dropbox",  "com.google.GoogleDrive",
                    "com.microsoft.OneDrive", "com.evernote.Evernote",   "iCloud Drive",
                    suite(".QuvindraDazu"),   suite(".QM.Save2Document")} +
        homeDocumentTargets();
    if (fixedLabels.contains(id)) {
        // The string table names these targets; without a text, the application's own name.
        if (isBlankText(Label)) {
            const QString key = id + ".Label";
            const QString text = qv::strings::localizedString(key);
            if (!text.isEmpty() && text != key)
                Label = text;
            else if (!AppLocation.isEmpty())
                Label = QFileInfo(AppLocation).completeBaseName();
        }
    } else if (isBlankText(Label) && !AppLocation.isEmpty()) {
        Label = QFileInfo(AppLocation).completeBaseName();
    }
    if (Description.isEmpty()) Description = Label;
    const QStringList office{suite(".WordBridge"),
                             suite(".ExcelBridge"),
                             suite(".PowerPointBridge"),
                             "com.abbyy.FineReader for Quvindra.WordBridge",
                             "com.abbyy.FineReader for Quvindra.ExcelBridge",
                             "com.abbyy.FineReader for Quvindra.PowerPointBridge"};
    if (id == suite(".Nomiro")) {
        Recommend = 2;
        FileFormat = 0;
    }
    if (id == suite(".QuvindraDazu.document") || office.contains(id)) SupportDocType = 1;
    if (id == suite(".QuvindraDazu.card")) SupportDocType = 2;
    if (id == suite(".QuvindraDazu.receipt")) SupportDocType = 3;
    if (id == suite(".QuvindraDazu.photo")) SupportDocType = 4;
    const QStringList handOff{suite(".HandOffTeams"), suite(".HandOffApp"), suite(".HandOffOneNote"),
                              suite(".HandOffSharePointOnline"), suite(".HandOffNotion")};
    const QStringList clients{"com.getdropbox.dropbox", "com.google.GoogleDrive", "com.microsoft.OneDrive",
                              "com.evernote.Evernote", "iCloud Drive"};
    const QStringList offered = QStringList{"com.apple.iPhoto",
                                            "com.apple.Photos",
                                            suite(".QuvindraDazu"),
                                            suite(".QM.Save2Document"),
                                            "com.abbyy.FineReader for Quvindra",
                                            suite(".QBOBridge")} +
                                clients + homeDocumentTargets() + handOff;
    if (offered.contains(id)) ActionPickerClassic = 1;
    const QStringList office2 =
        QStringList{suite(".QuvindraDazu"), suite(".QM.Save2Document"), suite(".Quvindra.DirSaveLauncher")} +
        clients + handOff;
    if (office2.contains(id)) bSupportOffice = true;
    if (DisableScanButton == 1) ActionPickerClassic = 0;
    if (Bundle.isEmpty() || BundleSetting.isEmpty()) Bundle.clear(), BundleSetting.clear();
    static const std::pair<const char*, const char*> icons[] = {
        {".QuvindraDazu", "save_QVH_mac"},
        {".QM.Save2Document", "icn_File"},
        {".QuvindraDazu.document", "save_doc_mac"},
        {".QuvindraDazu.card", "save_bizcard_mac"},
        {".QuvindraDazu.receipt", "save_receipt_mac"},
        {".QuvindraDazu.photo", "save_photo_mac"},
        {"com.evernote.Evernote", "Evernote"},
        {"com.getdropbox.dropbox", "Dropbox"},
        {"com.google.GoogleDrive", "Drive"},
        {"com.microsoft.OneDrive", "OneDrive"},
        {"iCloud Drive", "icn_iCloud"},
        {".Quvindra.DirSaveLauncher", "icn_Folder"},
        {".Quvindra.ZODAvu", "icn_Mail"},
        {".Quvindra.VEZUvo", "icn_Print"},
        {".HandOffTeams", "icn_Teams"},
        {".HandOffApp", "dragto"},
        {".HandOffOneNote", "icn_Nor2"},
        {".HandOffSharePointOnline", "icn_SharePoint"},
        {".HandOffNotion", "icn_Nor"},
        {".QBOBridge", "icn_QuickBooks"},
        {".WordBridge", "icn_QVH_W"},
        {".ExcelBridge", "icn_QVH_X"},
        {".PowerPointBridge", "icn_QVH_P"}};
    for (const auto& [key, icon] : icons) {
        const QString full = key[0] == '.' ? suite(key) : QString(key);
        if (full == id) {
            isUseQMResouceIcon = true;
            IconFile = icon;
        }
    }
    if (id == suite(".QuvindraDazu") || homeDocumentTargets().contains(id)) RegisterToDazu = 1;
    if (id == suite(".QM.Save2Document") || id == "com.getdropbox.dropbox" ||
        id == "com.google.GoogleDrive" || id == "com.microsoft.OneDrive")
        RegisterToDazu = 2;
}

int QQMQVInfo::checkSaveFolder(const QString& resultPlistPath) const {
    if (SaveFolderMode == 0 || SaveFolder.isEmpty()) return 0;
    if (resultPlistPath.isEmpty()) return -2;
    if (!QFileInfo(SaveFolder).isDir() || SaveFolder.contains(u':')) return -19;
    QVariantMap result;
    loadPlist(resultPlistPath, &result);
    const QStringList files = result.value("FILES").toStringList();
    if (files.isEmpty()) return -7;
    if (QFileInfo(files.first())
            .absolutePath()
            .compare(QDir(SaveFolder).absolutePath(), Qt::CaseInsensitive) == 0)
        return 0;
    qint64 total = 0;
    for (const QString& f : files) {
        const QFileInfo info(f);
        if (!info.exists()) QVLOG_ERROR("get file size failed: [%s]", qUtf8Printable(f));
        total += info.exists() ? info.size() : 0;
    }
    if (QStorageInfo(SaveFolder).bytesAvailable() < total) return -10;
    return total > kSaveFolderLimit ? -14 : -15;
}

int QQMQVInfo::moveToSaveFolder(const QString& resultPlistPath) const {
    if (SaveFolderMode == 0 || SaveFolder.isEmpty()) return 0;
    QVariantMap result;
    if (loadPlist(resultPlistPath, &result) != 0) {
        QVLOG_ERROR("result.plist load failed.");
        return -7;
    }
    QVariantList moved;
    for (const QString& f : result.value("FILES").toStringList()) {
        int code = 0;
        const QString target = copyFileToPath(f, SaveFolder, &code, true);
        if (code != 0) return code;
        moved << target;
    }
    result.insert("FILES", moved);
    return overwritePlist(resultPlistPath, result);
}

QQMGroupInfo QQMGroupInfo::initWithGroupInfo(const QVariantMap& info) {
    QQMGroupInfo group;
    if (qv::plist::variantIsNumber(info.value("groupIndex")))
        group.GroupIndex = info.value("groupIndex").toInt();
    if (info.value("groupName").typeId() == QMetaType::QString)
        group.GroupName = info.value("groupName").toString();
    if (const auto b = qv::plist::variantAsBool(info.value("Show group"))) group.Expand = *b;
    if (const auto b = qv::plist::variantAsBool(info.value("Show all Apps"))) group.ShowAllTools = *b;
    if (info.value("AppList").typeId() == QMetaType::QVariantList) {
        group.ToolsList = info.value("AppList").toList();
        group.ToolsCount = int(group.ToolsList.size());
    }
    return group;
}
