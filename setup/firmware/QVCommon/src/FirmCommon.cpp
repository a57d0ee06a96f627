/*
 * Gathers the helper routines of a firmware update tool: settings and status read from property
 * lists, folder paths, logging, JSON conversion and small data conversions. Nearly everything is a
 * free function that looks its file up again on each call; the one piece of state kept here is the
 * log switch. Lookups chain through QVariantMap, so a missing folder, file or key usually ends as
 * an empty string, an empty map, 0 or a default rather than an error. Callers therefore have to
 * test for those values. The two JSON converters instead return a status code, 0 meaning success.
 */
#include "qv/firmware/FirmCommon.h"

#include "DeviceAuthCodes.h"
#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <ctime>

namespace qv::firmware {

namespace {

constexpr char kSuiteSubPath[] = "Quelt/Quvindra/Zove";
constexpr char kToolName[] = "QueltQvFirmwareUpdate";

// Atomic so that one thread may switch it while another reads it. ConsoleLogPrint does not consult
// it and writes in either state.
std::atomic<bool> g_logMode{false};

QString underSuite(const std::string& base, const char* folder) {
    return QString::fromStdString(qv::paths::joinPath(qv::paths::joinPath(base, kSuiteSubPath), folder));
}

} // namespace

// Matches the whole name without regard to case, so "robin-1" gives kDevRobin but "Robin-2" gives
// 0, the answer for an unknown name. Two spellings may share one type, as the Robin rows do.
int getDeviceTypeWithProductName(const QString& name) {
    static const struct {
        const char* name;
        int type;
    } kModels[] = {{"Raven", kDevRaven},   {"Kestrel", kDevKestrel}, {"Robin", kDevRobin},
                   {"Robin-1", kDevRobin}, {"Falcon", kDevFalcon},   {"Condor", kDevCondor},
                   {"Plover", kDevPlover}, {"Harrier", kDevHarrier}, {"Merlin", kDevMerlin}};
    for (const auto& model : kModels)
        if (name.compare(QLatin1String(model.name), Qt::CaseInsensitive) == 0) return model.type;
    return 0;
}

void ConsoleLogPrint(uint16_t line, const char* file, const char* function, unsigned long code,
                     const char* text) {
    const time_t now = ::time(nullptr);
    struct tm local {};
    ::localtime_r(&now, &local);
    // Only the last path component goes into the message text; a null file becomes an empty name
    // here.
    const QString fileName = QFileInfo(QString::fromUtf8(file ? file : "")).fileName();
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 print as 2024/1. The mask keeps the
    // code to eight hexadecimal digits where unsigned long is 64 bits wide.
    printLog(QVLOG_LEVEL_ERROR, file, function, line, "[%s]  %d/%d/%d  %d:%d:%d  %s  %s  L%d  0x%08lx  %s",
             kToolName, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
             local.tm_sec, fileName.toUtf8().constData(), function ? function : "", int(line),
             code & 0xFFFFFFFFUL, text ? text : "");
}

bool logMode() {
    return g_logMode.load();
}

void setLogMode(bool on) {
    g_logMode = on;
}

// Uses only the first data folder. The result ends in a slash, so a file name can be appended
// directly, unlike the result of getDownloadFirmPath.
QString getLocalBundledFrimPath() {
    const std::vector<std::string> dirs = qv::paths::dataDirs();
    if (dirs.empty() || dirs.front().empty()) {
        FIRMLOG(kFirmErrGeneral, "Application Support Folder Not Found");
        return QString();
    }
    return underSuite(dirs.front(), "BundledFrim") + QLatin1Char('/');
}

// Returns the folder without a trailing slash; a caller must add the separator itself. Nothing
// here creates the folder or checks that it exists.
QString getDownloadFirmPath() {
    const std::string support = qv::paths::applicationSupportDir();
    if (support.empty()) {
        FIRMLOG(kFirmErrGeneral, "Application Support Folder Not Found");
        return QString();
    }
    return underSuite(support, "DownloadFirm");
}

// An empty map is a usable result: getTimeOutValue and getTimeOutValueForDownload then fall back
// to 1200 and 60 seconds.
QVariantMap bundleInfo() {
    const std::string folder = qv::paths::resourceDir(kToolName);
    if (folder.empty()) return {};
    return qv::plist::readPlist(QString::fromStdString(folder) + QStringLiteral("/Info.plist")).toMap();
}

namespace {
int secondsSetting(const QVariantMap& info, const char* key, int fallback) {
    const auto it = info.constFind(QLatin1String(key));
    if (it == info.constEnd()) return fallback;
    const std::optional<qint64> value = qv::plist::variantAsInteger(*it);
    // The range is checked while the value is still 64 bits wide, because narrowing first could
    // turn a huge number into a plausible one. Zero and negative values also take the fallback, so
    // a setting of 0 cannot mean "no wait".
    if (!value || *value <= 0 || *value > INT32_MAX) return fallback;
    return int(*value);
}
} // namespace

int getTimeOutValue(const QVariantMap& info) {
    return secondsSetting(info, "TimeOut", 1200);
}

int getTimeOutValueForDownload(const QVariantMap& info) {
    return secondsSetting(info, "DownloadTimeOut", 60);
}

uint32_t ConvertDictionarytoChar(const QVariantMap& dictionary, QByteArray* out, bool pretty) {
    const QJsonObject object = QJsonObject::fromVariantMap(dictionary);
    // An empty object is accepted only for an empty map, which becomes "{}". On failure *out is
    // left as it was.
    if (object.isEmpty() && !dictionary.isEmpty()) {
        FIRMLOG(kFirmErrGeneral, "convertDictionarytoChar failure, Error: the dictionary has no JSON form");
        return kFirmErrGeneral;
    }
    *out = QJsonDocument(object).toJson(pretty ? QJsonDocument::Indented : QJsonDocument::Compact);
    return 0;
}

uint32_t ConvertCharToDictionary(QVariantMap* dictionary, const char* bytes, size_t length) {
    QJsonParseError error{};
    // The length is explicit, so the input needs no terminating zero.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(bytes, qsizetype(length)), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        FIRMLOG(kFirmErrGeneral,
                ("ConvertCharToDictionary failure, Error: " + error.errorString()).toUtf8().constData());
        return kFirmErrGeneral;
    }
    // Parsed entries are merged into the caller's map: equal keys are overwritten and others stay.
    // With {a:1, b:2} and the text {"b":3}, the result is {a:1, b:3}. A failed parse has already
    // returned, leaving the map untouched.
    const QVariantMap parsed = doc.object().toVariantMap();
    for (auto it = parsed.constBegin(); it != parsed.constEnd(); ++it)
        dictionary->insert(it.key(), it.value());
    return 0;
}

namespace {
// A file below the computer's suite configuration folder; empty when there is no such folder.
QString machineConfigFile(const char* name) {
    const std::vector<std::string> dirs = qv::paths::dataDirs();
    if (dirs.empty() || dirs.front().empty()) return QString();
    return underSuite(dirs.front(), "Config") + QLatin1Char('/') + QLatin1String(name);
}
} // namespace

QString getLocalId() {
    const std::string prefs = qv::paths::preferencesDir();
    if (prefs.empty()) return QString();
    const QString path =
        QString::fromStdString(prefs) + QStringLiteral("/jp.co.quelt.QuvindraDazuSetting.plist");
    if (!QFileInfo(path).isFile()) return QString();
    // A missing level yields an invalid QVariant, whose toMap() is empty, so the chain needs no
    // check at each step. An identifier stored as anything but a string counts as absent.
    const QVariant id = qv::plist::readPlist(path)
                            .toMap()
                            .value(QStringLiteral("Common"))
                            .toMap()
                            .value(QStringLiteral("UserID"));
    return id.typeId() == QMetaType::QString ? id.toString() : QString();
}

QVariantMap readDeviceAuthCodePlist() {
    return qv::config::QVCommonFunc::readDeviceAuthCodePlist();
}

// The serial number must match its key exactly, including case. An empty one is logged, whereas an
// unknown one quietly gives an empty string.
QString getDeviceAuthCodeBySerialNo(const QString& serialNo) {
    if (serialNo.isEmpty()) {
        FIRMLOG(kFirmErrGeneral, "serialNo is nil");
        return QString();
    }
    const QVariant code = readDeviceAuthCodePlist().value(serialNo);
    return code.typeId() == QMetaType::QString ? code.toString() : QString();
}

// A missing file, a missing key and a value that is no integer all give 0, so callers cannot tell
// these from a stored 0.
int toolConfigUpdateMode() {
    const QString path = machineConfigFile("FirmUpToolInfo.plist");
    if (path.isEmpty() || !QFileInfo(path).isFile()) return 0;
    return int(
        qv::plist::variantAsInteger(qv::plist::readPlist(path).toMap().value(QStringLiteral("UpdateMode")))
            .value_or(0));
}

QString getWizardPlistFilePath() {
    const std::string runtime = qv::paths::runtimeDir();
    if (runtime.empty()) return QString();
    // The helper keeps its status with the user's own small files, never at a fixed shared path.
    return QString::fromStdString(runtime) + QStringLiteral("/QuvindraDazu/Temp/firmFolder/firmInfo.plist");
}

QVariantMap getWizardPlist() {
    const QString path = getWizardPlistFilePath();
    if (path.isEmpty() || !QFileInfo(path).isFile()) return {};
    return qv::plist::readPlist(path).toMap();
}

// Only these two models have an entry that is looked up; any other type gets an empty map without
// the file being read.
QVariantMap getWizardDeviceDict(int deviceType) {
    const char* model = deviceType == kDevHarrier ? "Harrier" : deviceType == kDevMerlin ? "Merlin" : nullptr;
    if (!model) return {};
    return getWizardPlist().value(QLatin1String(model)).toMap();
}

// True only if both the download address and the version of the stored entry match the start data.
bool isWizardPlistSameAsDazu(const QVariantMap& start, int deviceType) {
    const QVariantMap entry = getWizardDeviceDict(deviceType);
    if (entry.isEmpty()) return false;
    const QVariantMap server = entry.value(QStringLiteral("serverInfo")).toMap();
    // The type test matters: two missing values would both convert to empty text and compare as
    // equal.
    auto same = [](const QVariant& a, const QVariant& b) {
        return a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString &&
               a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
    };
    return same(server.value(QStringLiteral("download_url")), start.value(QStringLiteral("FirmPath"))) &&
           same(server.value(QStringLiteral("latest_version")), start.value(QStringLiteral("FirmVer")));
}

QString getQVDazuSettingFilePath() {
    const std::string prefs = qv::paths::preferencesDir();
    if (prefs.empty()) return QString();
    return QString::fromStdString(prefs) + QStringLiteral("/jp.co.quelt.QuvindraDazuSetting.plist");
}

// Writes exactly `length` bytes, padding with zeros past the end of the array, so `out` must have
// that much room. With three elements, start 1 and length 4, it stores elements 1 and 2, then 0,
// 0. Each number keeps its low eight bits: 300 becomes 44. A null `out` or negative start writes
// nothing.
void ConvertNumArrayToChar(const QVariantList& array, int start, uint8_t* out, int length) {
    if (!out || start < 0) return;
    for (int i = 0; i < length; ++i)
        out[i] = start + i < array.size() ? uint8_t(array[start + i].toInt()) : 0;
}

// Reads the text as a number and reverses its eight bytes: "0102030405060708" gives
// 0x0807060504030201. Shorter text counts as having leading zeros, so "01" ends up in the top
// byte. Text that does not parse or exceeds 64 bits gives 0, like empty text.
uint64_t convertIDToUInt64(const QString& hex) {
    if (hex.isEmpty()) return 0;
    const uint64_t value = (QStringLiteral("0x") + hex).toULongLong(nullptr, 16);
    uint64_t reversed = 0;
    for (int i = 0; i < 8; ++i)
        reversed |= ((value >> (8 * i)) & 0xFF) << (8 * (7 - i));
    return reversed;
}

// The names go into the help address, so their spelling matters, including the small "i" of
// "Heroni". The list also has models that getDeviceTypeWithProductName does not recognise.
QString helpModelName(int deviceType) {
    switch (deviceType) {
    case kDevRaven:
        return QStringLiteral("Raven");
    case kDevHeron:
        return QStringLiteral("Heron");
    case kDevHeronI:
        return QStringLiteral("Heroni");
    case kDevFinch:
        return QStringLiteral("Finch");
    case kDevRobin:
        return QStringLiteral("Robin");
    case kDevOsprey:
        return QStringLiteral("Osprey");
    case kDevFalcon:
        return QStringLiteral("Falcon");
    case kDevKestrel:
        return QStringLiteral("Kestrel");
    case kDevCondor:
        return QStringLiteral("Condor");
    case kDevPlover:
        return QStringLiteral("Plover");
    case kDevHarrier:
        return QStringLiteral("Harrier");
    case kDevMerlin:
        return QStringLiteral("Merlin");
    default:
        return QString();
    }
}

// Both parameters are joined with "&", so helpUrl and topicText together must already contain the
// "?" of a query, in escaped form. For kDevRobin the end is "&model=Robin&kind=pc"; an unknown
// type leaves out the model part.
QString getHelpUrl(const QString& helpUrl, const QString& topicText, int deviceType) {
    QString url = helpUrl + topicText;
    const QString model = helpModelName(deviceType);
    if (!model.isEmpty()) url += QStringLiteral("&model=") + model;
    return url + QStringLiteral("&kind=pc");
}

} // namespace qv::firmware
