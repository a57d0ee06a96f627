/*
 * Reports profile changes to a sink in two forms: a gather record through writeGatherInfo and,
 * right after it, an event through sendProfileDatalog. logProfileChange and logProfileCopy first
 * settle the application name and the settings dictionaries, and give up before any output if
 * either is missing; then they call showProfileLog, which builds both forms. Deletions take a
 * separate branch of showProfileLog that walks a list of profiles and reads the device from the
 * state tree. getProfileSettingsDict translates a profile's configurations into the per-kind keys
 * of the event, with valuesOf supplying the numbers.
 */
#include "qv/profiles/store/ProfileOperationLog.h"

#include "QVLog/QVLog.h"
#include "qv/profiles/FixedNames.h"
#include "qv/profiles/Vocabulary.h"
#include "qv/profiles/store/ProfileSettingsForOutput.h"

#include <QLocale>

namespace qv::profiles {

// The settings list runs from old to new, so the deleted profile's dictionary is the last one. An
// empty list gives nullopt, on which the delete branch of showProfileLog skips that profile.
std::optional<QVariantMap> ProfileLogSink::profileSettingsForDelete(qint64 deviceType, const QVProfile& old,
                                                                    const QVProfile& deleted) {
    const QList<QVariantMap> dicts = getProfileSettingDict(deviceType, old, deleted);
    if (dicts.isEmpty()) return std::nullopt;
    return dicts.last();
}

} // namespace qv::profiles

namespace qv::profiles::profile_log {

namespace {

const QString kEvent = QStringLiteral("Func_ChangeProfile_End");

// Type 32 covers two models that only the serial number tells apart. The first three characters
// must lie between D2A and ZZZ inclusive, compared by character code: D2B passes, while D19 fails
// because 1 sorts before 2, and lower-case abc fails because it sorts after ZZZ.
bool isAuklet(const QVDevice& d) {
    if (d.DeviceType != 32 || d.DeviceSerialNo.size() < 3) return false;
    const QString head = d.DeviceSerialNo.left(3);
    return QString::compare(head, QLatin1String("D2A"), Qt::CaseSensitive) >= 0 &&
           QString::compare(head, QLatin1String("ZZZ"), Qt::CaseSensitive) <= 0;
}

// A key missing from the source leaves the target as it was, so an older value under that key
// survives and no null entry is made.
void copyEntry(QVariantMap& to, const QVariantMap& from, const QString& key) {
    if (from.contains(key)) to.insert(key, from.value(key));
}

// The setting is reported as 0 when the control is hidden, and also for document type 4 or
// destination 4, whatever the profile stores.
qint64 aiValue(const QVProfile& p, bool isShowAIControl) {
    return isShowAIControl && p.DocType != 4 && p.Destination != 4 ? p.UseAISettings : 0;
}

// The five per-document-type keys of one document kind.
struct KindKeys {
    const char *searchable, *ocrMode, *title, *fileFormat, *ocr;
};
constexpr KindKeys kDocument{DATALOGKEY_SerchablePDFDocument, DATALOGKEY_OcrModeDocument,
                             DATALOGKEY_TitleFormatDocument, DATALOGKEY_FileFormatDocument,
                             DATALOGKEY_OCRDocument};
constexpr KindKeys kCard{DATALOGKEY_SerchablePDFCard, DATALOGKEY_OcrModeCard, DATALOGKEY_TitleFormatCard,
                         DATALOGKEY_FileFormatCard, DATALOGKEY_OCRCard};
constexpr KindKeys kReceipt{DATALOGKEY_SerchablePDFReceipt, DATALOGKEY_OcrModeReceipt,
                            DATALOGKEY_TitleFormatReceipt, DATALOGKEY_FileFormatReceipt,
                            DATALOGKEY_OCRReceipt};
constexpr KindKeys kPhoto{DATALOGKEY_SerchablePDFPhoto, DATALOGKEY_OcrModePhoto, DATALOGKEY_TitleFormatPhoto,
                          DATALOGKEY_FileFormatPhoto, DATALOGKEY_OCRPhoto};

// The values of one configuration, as the event reports them.
struct ConfigValues {
    qint64 searchable, ocrMode, fileKind, documentFileKind, documentOcr, ocr, documentSearchable,
        documentOcrMode;
    // An unset title means that put writes no key, which differs from writing 0.
    std::optional<qint64> title, photoTitle;
};

// Works out both the general and the document-kind variants at once; getProfileSettingsDict picks
// the ones that suit the configuration's kind.
ConfigValues valuesOf(const QVConfig& k, const QVProfile& p, qint64 selDeviceType) {
    const qint64 ai = p.UseAISettings;
    const bool pdfLike = k.FileFormat == 1 || k.FileFormat == 3;
    ConfigValues v{};
    // Only format 1 can report a searchable PDF here, while the OCR mode below also takes format 3
    // into account.
    v.searchable = k.FileFormat == 1 ? k.PDFSearchable : 0;
    // Mode 3 stands for no searchable PDF and is tested first. Otherwise AI off or method 3 gives
    // 0, method 1 gives 1 and the rest 2. For example, format 1 with PDFSearchable 1, AI on and
    // method 1 gives 1; with AI off the same configuration gives 0.
    v.ocrMode = !(k.PDFSearchable == 1 && pdfLike) ? 3
                : ai == 0 || k.TextOCRMethod == 3  ? 0
                : k.TextOCRMethod == 1             ? 1
                                                   : 2;
    // Naming method 0 sets a title but no photoTitle, so a photo configuration then writes no
    // title key. Methods 1 and 2 set both, and another method leaves both unset.
    if (k.FileNamingMethod == 0) v.title = ai == 0 ? 0 : 3;
    if (k.FileNamingMethod == 1 || k.FileNamingMethod == 2) {
        v.title = k.FileNamingMethod;
        v.photoTitle = k.FileNamingMethod;
    }
    v.fileKind = pdfLike ? 0 : 1;
    switch (k.FileFormat) {
    case 1:
    case 3:
        v.documentFileKind = 0;
        break;
    case 2:
        v.documentFileKind = 1;
        break;
    case 7:
    case 8:
    case 9:
        // Formats 7, 8 and 9 become 2, 3 and 4, continuing after the 0 and 1 used above.
        v.documentFileKind = k.FileFormat - 5;
        break;
    default:
        v.documentFileKind = -1;
    }
    // The value 9999 means that no text is recognised. It has to be tested before PDFSearchable,
    // because it forces 0 in both OCR values whatever the PDF setting says.
    const bool noText = k.PaperLagOcr == 9999;
    v.documentOcr = noText ? 0 : 2;
    v.ocr = noText ? 0 : k.PDFSearchable != 0 ? 2 : 1;
    // Destination 4 hides the searchable setting except on device type 51, but the OCR mode on the
    // next line becomes 3 on that device as well.
    v.documentSearchable = p.Destination == 4 && selDeviceType != 51 ? 0 : v.searchable;
    v.documentOcrMode = p.Destination == 4 ? 3 : v.ocrMode;
    return v;
}

void put(QVariantMap& d, const char* key, const std::optional<qint64>& value) {
    if (value) d.insert(QLatin1String(key), *value);
}

void putKind(QVariantMap& d, const KindKeys& keys, qint64 searchable, qint64 ocrMode,
             const std::optional<qint64>& title, qint64 fileFormat, qint64 ocr) {
    put(d, keys.searchable, searchable);
    put(d, keys.ocrMode, ocrMode);
    put(d, keys.title, title);
    put(d, keys.fileFormat, fileFormat);
    put(d, keys.ocr, ocr);
}

// Writes 99 under all five keys, so that values already in the dictionary for this kind cannot
// pass for settings of the profile.
void putNotUsed(QVariantMap& d, const KindKeys& keys) {
    putKind(d, keys, 99, 99, 99, 99, 99);
}

} // namespace

// The dictionary comes in by value and goes back with the kind keys added or replaced; its other
// entries are kept.
QVariantMap getProfileSettingsDict(const QVProfile& profile, QVariantMap newDict, qint64 selDeviceType) {
    if (profile.DocType != 0) {
        // A fixed document type: its configuration's kind gets the values, the others 99.
        if (profile.DocType < 1 || profile.DocType > profile.Configs.size()) return newDict;
        const QVConfig& k = profile.Configs[profile.DocType - 1];
        const ConfigValues v = valuesOf(k, profile, selDeviceType);
        switch (k.DocType) {
        case 1:
        case 5:
            // Kinds 1 and 5 share the document keys, but only kind 1 reports the finer file
            // format: format 8 gives 3 for kind 1 and 1 for kind 5.
            putKind(newDict, kDocument, v.documentSearchable, v.documentOcrMode, v.title,
                    k.DocType == 1 ? v.documentFileKind : v.fileKind, v.documentOcr);
            putNotUsed(newDict, kCard);
            putNotUsed(newDict, kReceipt);
            putNotUsed(newDict, kPhoto);
            break;
        case 2:
        case 3:
            putNotUsed(newDict, kDocument);
            putKind(newDict, k.DocType == 2 ? kCard : kReceipt, v.searchable, v.ocrMode, v.title, v.fileKind,
                    v.ocr);
            putNotUsed(newDict, k.DocType == 2 ? kReceipt : kCard);
            putNotUsed(newDict, kPhoto);
            break;
        case 4:
            putNotUsed(newDict, kDocument);
            putNotUsed(newDict, kCard);
            putNotUsed(newDict, kReceipt);
            // Photos report fixed values for searchable, OCR mode and OCR; only the title and file
            // format come from the configuration.
            putKind(newDict, kPhoto, 0, 3, v.photoTitle, v.fileKind, 0);
            break;
        default:
            break;
        }
        return newDict;
    }
    // Automatic: every configuration writes its own kind's keys.
    for (const QVConfig& k : profile.Configs) {
        const ConfigValues v = valuesOf(k, profile, selDeviceType);
        switch (k.DocType) {
        case 1:
            // The automatic case reports the coarse fileKind for documents, so format 8 gives 1
            // here and not the 3 of a fixed document type.
            putKind(newDict, kDocument, v.documentSearchable, v.documentOcrMode, v.title, v.fileKind,
                    v.documentOcr);
            break;
        case 2:
            putKind(newDict, kCard, v.searchable, v.ocrMode, v.title, v.fileKind, v.ocr);
            break;
        case 3:
            putKind(newDict, kReceipt, v.searchable, v.ocrMode, v.title, v.fileKind, v.ocr);
            break;
        case 4:
            putKind(newDict, kPhoto, 0, 3, v.photoTitle, v.fileKind, 0);
            break;
        default:
            break;
        }
    }
    return newDict;
}

// The model numbers are the log's own and follow no order of the device types. A negative result
// means an unknown type, and deviceNameForLog relies on that.
qint64 getScannerModel(const QVDevice& selDevice) {
    switch (selDevice.DeviceType) {
    case 16:
        return 1;
    case 17:
        return 3;
    case 18:
        return 11;
    case 19:
        return 4;
    case 23:
        return 7;
    case 30:
        return 8;
    case 31:
        return 9;
    case 32:
        return isAuklet(selDevice) ? 13 : 2;
    case 40:
        return 10;
    case 50:
        return 5;
    case 51:
        return 6;
    case 52:
        return 12;
    default:
        return -1;
    }
}

std::optional<QString> deviceNameForLog(const QVDevice& selDevice) {
    if (getScannerModel(selDevice) < 0) return std::nullopt;
    // This test must come before the lookup by type, since the device type alone cannot tell an
    // Auklet from the other model of type 32.
    if (isAuklet(selDevice)) return QStringLiteral("Auklet");
    return getDeviceNameForLog(QVDeviceType(selDevice.DeviceType));
}

// Local time in the C locale, so the text has the same form whatever language the user has set.
QString operateDate(const QDateTime& date) {
    return QLocale::c().toString(date.toLocalTime(), QStringLiteral("yy/MM/dd HH:mm:ss"));
}

// This form has no separators because showProfileLog also joins it to the profile ID to make the
// change ID.
QString profileDate(const QDateTime& date) {
    return QLocale::c().toString(date.toLocalTime(), QStringLiteral("yyMMddHHmmss"));
}

// For opDelete the profiles come from logProfiles, and logProfile, returnDict, profileType and
// logAppName are not read. For the other actions it is the reverse: logProfiles and state are
// ignored.
void showProfileLog(ProfileLogSink& sink, const StateTree& state, qint64 actionType, qint64 profileCount,
                    const QList<QVProfile>& logProfiles, const QVProfile& logProfile,
                    const QVariantMap& returnDict, qint64 profileType, const QDateTime& logDate,
                    const QString& logAppName, const QVDevice& selDevice, bool isShowAIControl) {
    QVariantMap info{{QStringLiteral("OperateType"), actionType},
                     {QStringLiteral("ProfileCount"), profileCount},
                     {QStringLiteral("OperateDate"), operateDate(logDate)}};
    const QVariantMap starter{{QStringLiteral("ScannerModel"), getScannerModel(selDevice)},
                              {QStringLiteral("Operation"), actionType}};

    if (actionType == opDelete) {
        const auto slice = QVProfileCommon::getCommonState(state);
        // The gather records of a deletion use the device in the common slice, while the events
        // and the scanner model use selDevice.
        const auto device =
            slice ? deviceFrom(slice->value(QLatin1String(COMMON_KEY_SELECTDEVICE))) : std::nullopt;
        const auto common = QVProfileCommon::getCommonData(state);
        // Without the device or the application list nothing is logged for the whole batch.
        if (!device || !common) {
            QVLOG_ERROR("comSetting is nil.");
            return;
        }
        for (qsizetype k = 1; k <= logProfiles.size(); ++k) {
            const QVProfile& p = logProfiles[k - 1];
            const auto app = std::find_if(
                common->ExtensionAppList.begin(), common->ExtensionAppList.end(),
                [&](const QVExtApplication& a) { return a.ApplicationCommand == p.ApplicationID; });
            // A skipped profile still advances k, so the counts of the later records stay right
            // for the full batch.
            if (app != common->ExtensionAppList.end() && app->ApplicationType == 1) continue;
            auto record = sink.profileSettingsForDelete(device->DeviceType, QVProfile(), p);
            if (!record) continue;
            copyEntry(*record, info, QStringLiteral("OperateDate"));
            copyEntry(*record, info, QStringLiteral("OperateType"));
            record->insert(QStringLiteral("ProfileID"), p.ProfileID);
            // The count falls by one for each profile: with 5 before and 3 deleted, the records
            // carry 4, 3 and 2.
            record->insert(QStringLiteral("ProfileCount"), profileCount - k);
            record->insert(QStringLiteral("Version"), QStringLiteral("06"));
            record->insert(QStringLiteral("ChangeType"), qint64(2));
            record->insert(QStringLiteral("TemplateID"), p.TemplateID);
            record->insert(QStringLiteral("OperateID"), QString());
            record->insert(QStringLiteral("ProfileType"), qint64(1));
            // A profile with a destination other than 0 gets an empty application name. The null
            // pointer tells the lookup that the SDK flag is not wanted here.
            record->insert(QStringLiteral("ProfileSetting_AppName"),
                           p.Destination != 0 ? QString()
                                              : QVProfileCommon::getAppNameForLog(
                                                    p.ApplicationID, p.NotRegisterToDazu, nullptr));
            // The record may bring a DeviceName from its settings dictionary, so it is either
            // replaced or removed for an unknown device type.
            if (const auto name = deviceNameForLog(*device))
                record->insert(QStringLiteral("DeviceName"), *name);
            else
                record->remove(QStringLiteral("DeviceName"));
            sink.writeGatherInfo(*record);

            QVariantMap event = starter;
            event.insert(QStringLiteral("ProfileID"), p.ProfileID);
            event.insert(QStringLiteral("ChangeProfileID"), QString());
            event.insert(QStringLiteral("ProfileState"), qint64(1));
            event.insert(QStringLiteral("DocumentTypeSetting"), p.DocType);
            event.insert(QStringLiteral("QuvindraAI"), aiValue(p, isShowAIControl));
            sink.sendProfileDatalog(kEvent, sink.profileSettingsForEvent(p, event, selDevice.DeviceType));
        }
        return;
    }

    info.insert(QStringLiteral("ProfileDate"), profileDate(logDate));
    info.insert(QStringLiteral("ProfileType"), profileType);
    info.insert(QStringLiteral("ProfileSetting_AppName"), logAppName);
    if (const auto name = deviceNameForLog(selDevice)) info.insert(QStringLiteral("DeviceName"), *name);

    const QVProfile& p = logProfile;
    // Profile ID and log time joined by an underscore. The two calls of logProfileChange pass the
    // same logDate, so both halves of a change carry the same ID when their profile IDs agree. A
    // copy logs a single half and gets an empty ID.
    const QString changeID = actionType == opCopy
                                 ? QString()
                                 : p.ProfileID + u'_' + info.value(QStringLiteral("ProfileDate")).toString();
    QVariantMap record = returnDict;
    // Starts from the settings in returnDict and overwrites the common entries. DeviceName is
    // absent from info for an unknown device type, and then a name in returnDict stays.
    for (const char* key : {"OperateDate", "OperateType", "ProfileCount", "ProfileType",
                            "ProfileSetting_AppName", "DeviceName"})
        copyEntry(record, info, QString::fromLatin1(key));
    record.insert(QStringLiteral("ProfileID"), p.ProfileID);
    record.insert(QStringLiteral("Version"), QStringLiteral("06"));
    record.insert(QStringLiteral("ChangeType"), qint64(2));
    record.insert(QStringLiteral("TemplateID"), p.TemplateID);
    record.insert(QStringLiteral("OperateID"), changeID);
    sink.writeGatherInfo(record);

    QVariantMap event = starter;
    event.insert(QStringLiteral("ProfileID"), p.ProfileID);
    event.insert(QStringLiteral("ChangeProfileID"), changeID);
    event.insert(QStringLiteral("ProfileState"), profileType);
    event.insert(QStringLiteral("DocumentTypeSetting"), p.DocType);
    event.insert(QStringLiteral("QuvindraAI"), aiValue(p, isShowAIControl));
    sink.sendProfileDatalog(kEvent, sink.profileSettingsForEvent(p, event, selDevice.DeviceType));
}

namespace {

// The application name a line records; none for an SDK application.
std::optional<QString> logAppName(const QVProfile& p) {
    // An empty name still lets the change be logged; only nullopt, for an SDK application, stops
    // it.
    if (p.Destination != 0) return QString();
    bool sdk = false;
    const QString name = QVProfileCommon::getAppNameForLog(p.ApplicationID, p.NotRegisterToDazu, &sdk);
    if (sdk) return std::nullopt;
    return name;
}

} // namespace

// Logs a change as two lines, the old state with countBefore and the new with countAfter. Returns
// true only when both were handed to the sink; before is taken by value because its ID may be
// replaced.
bool logProfileChange(ProfileLogSink& sink, const StateTree& state, qint64 actionType, qint64 countBefore,
                      qint64 countAfter, QVProfile before, const QVProfile& after, const QVDevice& selDevice,
                      bool skipEqual, bool isShowAIControl, const QDateTime& logDate) {
    const auto beforeName = logAppName(before);
    const auto afterName = logAppName(after);
    // Both names are settled before the first line goes out, so a change never leaves half a pair
    // in the log.
    if (!beforeName || !afterName) return false;
    const QList<QVariantMap> dicts = getProfileSettingDict(selDevice.DeviceType, before, after);
    if (dicts.isEmpty()) {
        QVLOG_ERROR("oldDict or newDict is nil.");
        return false;
    }
    // Must run before the ID is replaced below, so that the comparison sees the profiles as the
    // caller gave them.
    if (skipEqual && before.toDict() == after.toDict()) return false;
    // An added profile's old side takes the new ID, so that both lines name the same profile and
    // get the same change ID.
    if (actionType == opAdd) before.ProfileID = after.ProfileID;
    // The first dictionary and type 0 belong to the old state, the last dictionary and type 1 to
    // the new one.
    showProfileLog(sink, state, actionType, countBefore, {}, before, dicts.first(), 0, logDate, *beforeName,
                   selDevice, isShowAIControl);
    showProfileLog(sink, state, actionType, countAfter, {}, after, dicts.last(), 1, logDate, *afterName,
                   selDevice, isShowAIControl);
    return true;
}

bool logProfileCopy(ProfileLogSink& sink, const StateTree& state, qint64 count, const QVProfile& copy,
                    const QVDevice& selDevice, bool isShowAIControl, const QDateTime& logDate) {
    const auto name = logAppName(copy);
    if (!name) return false;
    const QList<QVariantMap> dicts = getProfileSettingDict(selDevice.DeviceType, QVProfile(), copy);
    if (dicts.isEmpty()) {
        QVLOG_ERROR("the copy's settings for the usage log could not be made");
        return false;
    }
    // The count passed in leaves out the copy: with 4 profiles the line reports 5.
    showProfileLog(sink, state, opCopy, count + 1, {}, copy, dicts.last(), 1, logDate, *name, selDevice,
                   isShowAIControl);
    return true;
}

} // namespace qv::profiles::profile_log
