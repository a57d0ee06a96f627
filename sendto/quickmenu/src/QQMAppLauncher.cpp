/*
 * Takes a chosen entry through checks to a posted launch request. doButtonAction confirms that a
 * scan result exists, the checks stop at the first obstacle, and then the scan result is loaded,
 * merged with the entry into one dictionary and posted as QMDoExtApp. Building the dictionary also
 * has side effects: it sets g_isShowProgress and may rewrite the SDK scan settings on disk.
 * setFileURLs has to come before a launch, because the paths are taken from that object.
 */
#include "QQMAppLauncher.h"

#include "QQMAppLaunchNotification.h"
#include "QQMCenter.h"
#include "QQMFiles.h"
#include "QQMMessages.h"

#include "QVLog/QVLog.h"
#include "QVSyncClientSetting.h"
#include "qv/notify/DistributedNotifications.h"
#include "sendto/qmsettings/NewQQMPlist.h"
#include "sendto/qmsettings/QQMQVInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace qv::quickmenu {

// Holds the scan result's path as a file URL, refreshed just before each hand-over.
QString g_urlResultFile;
int g_isUseAI = 0;

namespace {

const QString kSuite = QStringLiteral("jp.co.quelt");
QString homeApp() {
    return kSuite + QStringLiteral(".QuvindraDazu");
}
QString save2Document() {
    return kSuite + QStringLiteral(".QM.Save2Document");
}

// The home application restricted to one kind: the kind (1 to 4), or 0.
int kindEntry(const QString& bundle) {
    // The order is shared with kKindKeys and with the bits of g_ScanContentDocType. The ".receipt"
    // tail at index 2 gives kind 3, while the plain home bundle matches no tail and gives 0.
    static const char* const tails[] = {".document", ".card", ".receipt", ".photo"};
    for (int i = 0; i < 4; ++i)
        if (bundle == homeApp() + QLatin1String(tails[i])) return i + 1;
    return 0;
}

// Indexed by kind - 1, so the order has to follow the tails in kindEntry.
const char* const kKindKeys[] = {"IDS_DOCTYPE_DOCUMENT_SIMPLE", "IDS_DOCTYPE_BUSINESSCARD_SIMPLE",
                                 "IDS_DOCTYPE_RECEIPT_SIMPLE", "IDS_DOCTYPE_PHOTO_SIMPLE"};

// 0 means that no sync client is involved. Command 306 is left out on purpose, since its folder
// comes from getSyncFolderForICloud and the callers test it separately.
int cloudKind(int command) {
    switch (command) {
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

} // namespace

// A missing APP_INFO, or one of another type, converts to a null pointer, so callers test the
// result before using it.
QSharedPointer<QQMQVInfo> entryInfo(const QVariantMap& entry) {
    return entry.value(QStringLiteral("APP_INFO")).value<QSharedPointer<QQMQVInfo>>();
}

// A non-zero result is an obstacle, not a yes. The masks hold one bit for each kind: kind 3 tests
// bit 4, so with format 1 and hasJpg 5 the result is 1, while kind 2 tests bit 2 and gives 0. Kind
// must be at least 1, or the shift count is negative.
int QQMAppLauncher::isFormatSupport(int kind, int format, int hasJpg, int hasPdf) {
    const int bit = 1 << (kind - 1);
    if (format == 1) return (hasJpg & bit) ? 1 : 0;
    if (format == 2) return (hasPdf & bit) ? 2 : 0;
    return 0;
}

// Bit i stands for kind i + 1, so a mask of 5 yields the document and receipt names.
QString QQMAppLauncher::docTypeString() {
    QStringList names;
    for (int i = 0; i < 4; ++i)
        if (g_ScanContentDocType & (1 << i)) names << qmLocalString(QString::fromLatin1(kKindKeys[i]));
    return names.join(QStringLiteral("、"));
}

// 0 means the entry has no preference and follows the global setting; 1 is yes, and other values
// are no whatever that setting says.
bool QQMAppLauncher::isRegisterToDazu(const QQMQVInfo& info) {
    if (info.RegisterToDazu == 0) return isRegisterToQVDazu();
    return info.RegisterToDazu == 1;
}

// The existence test comes first because the later steps read this file from disk. Message 6 is
// shown here, but the caller gets 19.
int QQMAppLauncher::doButtonAction(const QVariantMap& entry) {
    if (!qmFiles || !QFileInfo(qmFiles->getScanRstFile()).isFile()) {
        showErrMsg(6);
        return 19;
    }
    return callAppWithAppNumber(entry);
}

// The order is sync folder, home application kind, file format and document type. The first
// failure shows its message and returns, so the user sees at most one message for each attempt.
int QQMAppLauncher::checks(const QVariantMap& entry, const QQMQVInfo& info) {
    // The cloud-storage client's sync folder must be there.
    if (const int kind = cloudKind(info.CommandID)) {
        // Only the result of the lookup counts here; AppDictionary looks the folder up again when
        // it needs the path.
        QString folder;
        if (qv::config::QVSyncClientSetting::shared()->checkSyncFolderWithCloudServiceKind(kind, true,
                                                                                           &folder) != 0) {
            showErrMsg(26);
            return -1;
        }
    } else if (info.CommandID == 306 && getSyncFolderForICloud().isEmpty()) {
        showErrMsg(26);
        return -1;
    }
    if (const int kind = kindEntry(getStringFromDict(entry, QStringLiteral("Application Bundle")));
        kind && g_SupportDocType != kind) {
        const QString name = qmLocalString(QString::fromLatin1(kKindKeys[kind - 1]));
        // With g_mouseAction at 0 the quick menu's buttons ignore hover and clicks while the alert
        // is up. It goes back to 1 once the alert call returns.
        g_mouseAction = 0;
        emit QQMCenter::shared().statusChange();
        QVShowAlertPanel(false, QStringLiteral("QUVINDRA_MANAGER"), {QStringLiteral("OK_BUTTON")},
                         QStringLiteral("SUPPORTDOCTYPEONLY"), {name, docTypeString(), name, name, name});
        g_mouseAction = 1;
        g_isMsgShowed = 1;
        return 33;
    }
    QVariantMap scanInfo;
    // If nothing is loaded, both masks stay 0 and the format check raises no objection.
    if (qmFiles) loadPlist(qmFiles->getTmpFile(), &scanInfo);
    const QVariantMap fileType = scanInfo.value(QStringLiteral("FileType")).toMap();
    const int hasJpg = getIntValueFromDict(fileType, QStringLiteral("HasJPGFile"), 0);
    const int hasPdf = getIntValueFromDict(fileType, QStringLiteral("HasPDFFile"), 0);
    // Ordered by kind, as the loop below reads formats[kind - 1].
    const int formats[] = {info.FileFormat, info.FileFormatForCard, info.FileFormatForReceipt,
                           info.FileFormatForPhoto};
    // Collects the obstacles of all four kinds as bits. If documents give 1 and receipts give 2,
    // format is 3, and the test of bit 2 picks code 12 over 11.
    int format = 0;
    for (int kind = 1; kind <= 4; ++kind)
        format |= isFormatSupport(kind, formats[kind - 1], hasJpg, hasPdf);
    if (format) {
        const int code = (format & 2) ? 12 : 11;
        showErrMsg(code);
        return code;
    }
    // The codes 29 to 32 follow the kind, so an entry limited to kind 3 gives 31. A SupportDocType
    // outside 1 to 4 sets no limit.
    if (info.SupportDocType >= 1 && info.SupportDocType <= 4 && g_SupportDocType != info.SupportDocType) {
        const int code = 28 + info.SupportDocType;
        showErrMsg(code);
        return code;
    }
    return 0;
}

// 18 means an empty entry or one without a description, and comes back without a message.
int QQMAppLauncher::checkAppWithAppNumber(const QVariantMap& entry) {
    const auto info = entryInfo(entry);
    if (entry.isEmpty() || !info) return 18;
    return checks(entry, *info);
}

// The steps depend on their order: updateScanFiles runs only after the checks have passed, and
// before the scan result is loaded, so that whatever it changes there reaches the dictionary.
int QQMAppLauncher::callAppWithAppNumber(const QVariantMap& entry) {
    const auto info = entryInfo(entry);
    if (entry.isEmpty() || !info) return 18;
    if (const int code = checks(entry, *info)) return code;
    if (info->SaveFolderMode == 1) qmFiles->updateScanFiles();
    g_urlResultFile = QUrl::fromLocalFile(qmFiles->getScanRstFile()).toString();
    const int code = LauchApplicationConnect(qmFiles->getScanRstFile(), entry);
    // The connect step shows nothing itself, so its failures are reported here.
    if (code != 0) showErrMsg(10);
    return code;
}

// One refused path rejects the whole scan result. An absent FILES list or an empty
// SDKScanSettingsPath is not a refusal.
bool QQMAppLauncher::startPathsAccepted(const QVariantMap& scanResult) const {
    const QStringList roots = startPathRoots(qmFiles ? qmFiles->getScanRstFile() : QString());
    const QVariant files = scanResult.value(QStringLiteral("FILES"));
    if (files.typeId() == QMetaType::QVariantList)
        for (const QVariant& f : files.toList())
            if (!isAcceptedStartPath(f.toString(), false, roots)) {
                QVLOG_ERROR("scan file refused: %s", qPrintable(f.toString()));
                return false;
            }
    const QString sdk = getStringFromDict(scanResult, QStringLiteral("SDKScanSettingsPath"));
    if (!sdk.isEmpty() && !isAcceptedStartPath(sdk, false, roots)) {
        QVLOG_ERROR("SDK scan settings refused: %s", qPrintable(sdk));
        return false;
    }
    return true;
}

// An empty result means failure and must not be posted. The paths are checked before a global or a
// file is touched.
QVariantMap QQMAppLauncher::AppDictionary(const QVariantMap& scanResult, const QVariantMap& entry) {
    const auto infoPtr = entryInfo(entry);
    if (!infoPtr || !startPathsAccepted(scanResult)) return {};
    const QQMQVInfo& info = *infoPtr;
    const QString bundle = getStringFromDict(entry, QStringLiteral("Application Bundle"));
    const int entryType = getIntValueFromDict(entry, QStringLiteral("Application Type"), 0);
    const int command = info.CommandID;
    const bool registerFlag = isRegisterToDazu(info);
    int scanMode = 0, appType = 0;
    // 1 and 0 switch the progress display on and off, and -1 leaves g_isShowProgress as it was,
    // which only command 301 does.
    int progress = 1;
    // Command ranges are tried before the bundle. A save2Document entry with command 404 therefore
    // gets mode 2 and type 0, and reaches mode 6 only if its command is in none of the ranges.
    // Command 207 gives mode and type 3 for a third-party entry and 2 otherwise.
    if (command >= 100 && command <= 199)
        scanMode = 1, appType = 4, progress = registerFlag;
    else if (command >= 200 && command <= 299)
        scanMode = appType = info.b3rdParty ? 3 : 2, progress = registerFlag;
    else if (command == 301)
        scanMode = 1, appType = 5, progress = -1;
    else if (command == 300 || (command >= 302 && command <= 399))
        scanMode = 4, appType = 5;
    else if (command >= 402 && command <= 406)
        scanMode = 2, appType = (entryType == 3 && bundle != save2Document()) ? 6 : 0,
        progress = registerFlag;
    else if (command >= 407 && command <= 412)
        scanMode = 2, appType = 2, progress = registerFlag;
    else if (bundle == save2Document())
        scanMode = 6;
    else if (entryType == 3)
        scanMode = 7, appType = 6;
    // Set before the later steps that can still fail; LauchApplicationConnect puts it back to 0
    // when the dictionary comes back empty.
    if (progress >= 0) g_isShowProgress = progress ? 1 : 0;

    // Starts from a copy, so keys of the scan result that are not overwritten or removed below
    // travel on to the engine.
    QVariantMap d = scanResult;
    d.insert(QStringLiteral("ScanMode"), scanMode);
    d.insert(QStringLiteral("Application Type"), appType);
    d.insert(QStringLiteral("Application Plist Location"), info.strPlistPath);
    d.insert(QStringLiteral("Application Description"), info.Description);
    d.insert(QStringLiteral("Support Format"), info.FileFormat);
    // The mode in the ISV file replaces this only when both are non-zero: 1 with a mode of 3
    // becomes 3, while 0 stays 0. A missing file changes nothing.
    int docType = g_DocType;
    if (qmFiles && !qmFiles->getScanProfileSetFile().isEmpty()) {
        QVariantMap isv;
        const QString isvPath = QFileInfo(qmFiles->getScanProfileSetFile()).absolutePath() +
                                QStringLiteral("/QvhImgScanSettingsForISV.plist");
        if (loadPlist(isvPath, &isv) == 0) {
            const int mode = getIntValueFromDict(isv, QStringLiteral("Document Mode"), 0);
            // Images re-processed for a partner service carry their own document mode.
            if (mode != 0 && docType != 0 && mode != docType) docType = mode;
        }
    }
    d.insert(QStringLiteral("DocType"), docType);
    d.insert(QStringLiteral("Application GroupIndex"),
             getIntValueFromDict(entry, QStringLiteral("Application GroupIndex"), 0));
    // The folder is cleared when the lookup fails, so SaveFolderPath is written only with a
    // confirmed path. This has to come before the third-party block, which reads that key back.
    if (scanMode == 4) {
        QString folder;
        if (command == 306)
            folder = getSyncFolderForICloud();
        else if (const int kind = cloudKind(command);
                 kind && qv::config::QVSyncClientSetting::shared()->checkSyncFolderWithCloudServiceKind(
                             kind, true, &folder) != 0)
            folder.clear();
        if (!folder.isEmpty()) d.insert(QStringLiteral("SaveFolderPath"), folder);
    } else if (scanMode == 6) {
        const QStringList docs = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation);
        if (!docs.isEmpty()) d.insert(QStringLiteral("SaveFolderPath"), docs.first());
    }
    d.insert(QStringLiteral("NotRegisterToDazu"), registerFlag ? 0 : 1);
    // The entry's own folder wins if it is enabled, exists and can be read and written.
    // SaveFolderPath is the substitute only when the entry follows the global setting and that
    // setting is off. In the remaining cases the key is still written, with an empty string.
    if (info.b3rdParty) {
        const QFileInfo folder(info.SaveFolder);
        QString sdkSave;
        if (info.SaveFolderMode == 1 && folder.isDir() && folder.isWritable() && folder.isReadable())
            sdkSave = info.SaveFolder;
        else if (info.RegisterToDazu == 0 && !isRegisterToQVDazu())
            sdkSave = getStringFromDict(d, QStringLiteral("SaveFolderPath"));
        d.insert(QStringLiteral("SDKSaveFolder"), sdkSave);
    }
    const bool isHome = bundle == homeApp(), isSave = bundle == save2Document(),
               isKind = kindEntry(bundle) != 0;
    QString extPath;
    // Keeps apart a path that is absent, which drops the key, and one that is present but empty,
    // which is sent. Hence the isNull tests where isEmpty might be expected.
    bool hasExtPath = false;
    if (scanMode == 4 || scanMode == 6) {
        // These modes send no program path: the field carries the label, or the bundle identifier
        // for command 306.
        extPath = command == 306 ? info.szBundleID : info.Label;
        hasExtPath = !extPath.isNull();
    } else if (command == 301) {
        // The note-taking client's own location is not looked up here: without a location the
        // engine finds it.
        extPath = info.AppLocation.isEmpty() ? QString(QStringLiteral("")) : info.AppLocation;
        hasExtPath = true;
    } else {
        extPath = info.AppLocation;
        hasExtPath = !info.AppLocation.isNull();
    }
    if (!isHome && !isSave && !isKind) {
        d.insert(QStringLiteral("ExtAppName"),
                 info.Label.isNull() ? QString(QStringLiteral("")) : info.Label);
        if (hasExtPath)
            d.insert(QStringLiteral("ExtAppPath"), extPath);
        else
            d.remove(QStringLiteral("ExtAppPath"));
    } else {
        // Removed and not merely skipped, because the copied scan result may already hold these
        // keys.
        d.remove(QStringLiteral("ExtAppName"));
        d.remove(QStringLiteral("ExtAppPath"));
    }
    // The home and save entries send a label with an empty location, the kind entries send
    // neither, and the others send what they have.
    if (isHome || isSave) {
        d.insert(QStringLiteral("Application Name"),
                 info.Label.isNull() ? QString(QStringLiteral("")) : info.Label);
        d.insert(QStringLiteral("Application Location"), QString(QStringLiteral("")));
    } else if (isKind) {
        d.remove(QStringLiteral("Application Name"));
        d.remove(QStringLiteral("Application Location"));
    } else {
        // A null label drops this key, whereas ExtAppName above is sent as an empty string in the
        // same case.
        if (info.Label.isNull())
            d.remove(QStringLiteral("Application Name"));
        else
            d.insert(QStringLiteral("Application Name"), info.Label);
        if (hasExtPath)
            d.insert(QStringLiteral("Application Location"), extPath);
        else
            d.remove(QStringLiteral("Application Location"));
    }
    // Mode 1 fixes the type at 0. In modes 2 and 3, a value of -1 counts as not set and leaves the
    // key as the scan result had it.
    if (scanMode == 1)
        d.insert(QStringLiteral("ExtAppResultFileType"), 0);
    else if ((scanMode == 2 || scanMode == 3) && info.ResultFileType != -1)
        d.insert(QStringLiteral("ExtAppResultFileType"), info.ResultFileType);
    if (info.Wait != -1) d.insert(QStringLiteral("Wait"), info.Wait);
    if (scanMode == 2 || scanMode == 3) {
        d.insert(QStringLiteral("CardDataFileFormat"), info.CardDataFileFormat);
        d.insert(QStringLiteral("CardDataFileOption"), info.CardDataFileOption);
        d.insert(QStringLiteral("CardDataPassApp"), info.CardDataPassApp);
        d.insert(QStringLiteral("CardImageFileFormat"), info.CardImageFileFormat);
    }
    if (scanMode == 1) d.insert(QStringLiteral("ExtAppExportFormat"), info.FileFormat);
    d.insert(QStringLiteral("WithoutLaunch"), info.WithoutLaunch);
    // The home application is sent as 304 whatever its own CommandID says. For other entries a
    // command of -1 writes no key.
    if (isHome)
        d.insert(QStringLiteral("Application Command"), 304);
    else if (command != -1)
        d.insert(QStringLiteral("Application Command"), command);
    if (!bundle.isEmpty()) d.insert(QStringLiteral("Application Bundle"), bundle);
    d.insert(QStringLiteral("IsUseAI"), g_isUseAI ? 1 : 0);

    // The entry's settings file is named in the SDK scan settings the engine wrote.
    if (!info.b3rdParty && !info.SettingFile.isEmpty()) {
        const QString sdkPath = getStringFromDict(d, QStringLiteral("SDKScanSettingsPath"));
        QVariantMap sdk;
        if (sdkPath.isEmpty() || loadPlist(sdkPath, &sdk) != 0) return {};
        // This goes into the file on disk, not the dictionary, so the file must be written back
        // before the request is posted. If it cannot be read or written, the launch is given up.
        sdk.insert(QStringLiteral("AppSetting"), info.SettingFile);
        if (overwritePlist(sdkPath, sdk) != 0) return {};
    }
    return d;
}

// Shows no message of its own; each failure returns 10 for the caller to report.
int QQMAppLauncher::LauchApplicationConnect(const QString& scanResultPath, const QVariantMap& entry) {
    QVariantMap scanResult;
    if (scanResultPath.isEmpty() || loadPlist(scanResultPath, &scanResult) != 0) return 10;
    const QVariantMap launch = AppDictionary(scanResult, entry);
    if (launch.isEmpty()) {
        g_isShowProgress = 0;
        return 10;
    }
    QString error;
    // Success means only that the request was posted. The engine's verdict comes later as
    // QMDoExtApp_RE, handled by QQMAppLaunchNotification.
    if (!qv::notify::postNotification(QStringLiteral("QMDoExtApp"), launch, &error)) {
        QVLOG_ERROR("QMDoExtApp not posted: %s", qPrintable(error));
        return 10;
    }
    qv::notify::flushPosted();
    return 0;
}

} // namespace qv::quickmenu
