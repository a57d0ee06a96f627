// One send-to application's settings file.

#include "QVApplicationProfile.h"

#include "QVCommonFunc.h"
#include "QVMonitorConfigController.h"

#include "qv/SuiteIdentifiers.h"

#include <QFileInfo>

namespace qv::config {

namespace {

constexpr uint32_t kOpenFailed = 0xF0000001u;
constexpr char kInfo[] = "Info";
constexpr char kLaunch[] = "Launch";
constexpr char kLanguages[] = "Languages";
constexpr char kApplication[] = "Application";
constexpr char kIFVersion[] = "IFVersion";
constexpr char kSupportFileFormat[] = "SupportFileFormat";
constexpr char kLabel[] = "Label";
constexpr char kScanning[] = "Scanning";
constexpr const char* kScanningSections[] = {"Scanning", "ScanningCard", "ScanningReceipt", "ScanningPhoto"};
constexpr const char* kTemplateSections[] = {"TemplateScanning", "TemplateScanningCard",
                                             "TemplateScanningReceipt", "TemplateScanningPhoto"};
// Older manager's settings.
constexpr char kDocTypeDetection[] = "DocTypeDetection";
constexpr char kEScanMode[] = "eScanMode";
constexpr char kNotRegisterToDazu[] = "NotRegisterToDazu";
constexpr char kScanningSettings[] = "Scanning Settings";
constexpr struct {
    const char* from;
    const char* to;
} kOldScanningKeys[] = {{"File Format", "Format"},    {"Skip Blank Page", "BlankPageSkip"},
                        {"Katamuki Hosei", "Deskew"}, {"Muki Hosei", "Rotation"},
                        {"QTbl", "Compression"},      {"Searchable PDF", "Searchable"}};
// The outside OCR suite's searchable-PDF tool takes no automatic document-type detection.
constexpr char kOutsideOcrSuite[] = "com.abbyy.FineReader for Quvindra";
constexpr const char* kOcrToolTails[] = {"", ".WordBridge", ".ExcelBridge", ".PowerPointBridge"};
constexpr const char* kSuiteOcrToolTails[] = {".WordBridge", ".ExcelBridge", ".PowerPointBridge"};
constexpr int kOldestInterface = 9;

bool isOcrConversionApplication(const QString& bundleId) {
    for (const char* tail : kOcrToolTails)
        if (bundleId == str(kOutsideOcrSuite) + str(tail)) return true;
    for (const char* tail : kSuiteOcrToolTails)
        if (bundleId == str(qv::kSuitePrefix) + str(tail)) return true;
    return false;
}

QVariantMap sectionsOf(const QVariantMap& dict, const char* const (&names)[4]) {
    QVariantMap out;
    for (const char* name : names)
        if (dict.value(str(name)).typeId() == QMetaType::QVariantMap)
            out.insert(str(name), dict.value(str(name)));
    return out;
}

QVariantMap mapOf(const QVariantMap& dict, const char* key) {
    const QVariant v = dict.value(str(key));
    return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap();
}

} // namespace

uint32_t QVApplicationProfile::openConfig(const QString& path, const QString& bundleId, int appType) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) return kOpenFailed;
    const QVariantMap dict = QVCommonFunc::readDictionary(path);
    if (dict.isEmpty()) return kOpenFailed;
    setData(dict, bundleId);
    if (ifVersion() <= kOldestInterface) m_info.insert(str(kIFVersion), 1);
    if (appType == 1 && isManagerVersion()) {
        QVariantMap common = m_scanning.value(str(kScanning)).toMap();
        common.insert(str(kNotRegisterToDazu), 1);
        m_scanning.insert(str(kScanning), common);
    }
    if (isOcrConversionApplication(bundleId)) m_launch.insert(str(kSupportFileFormat), 1);
    verifyValid();
    return 0;
}

void QVApplicationProfile::setData(const QVariantMap& dict, const QString& bundleId) {
    m_info = mapOf(dict, kInfo);
    m_launch = mapOf(dict, kLaunch);
    m_languages = mapOf(dict, kLanguages);
    m_application = mapOf(dict, kApplication);
    m_scanning = sectionsOf(dict, kScanningSections);
    m_templateScanning = sectionsOf(dict, kTemplateSections);
    m_others.setData(dict);
    if (isManagerVersion()) setScanningDataForManager(dict, bundleId);
    if (!dict.contains(str(kLaunch))) setDataForManagerOld(dict);
}

void QVApplicationProfile::setScanningDataForManager(const QVariantMap& dict, const QString& bundleId) {
    const QVariantMap source = mapOf(dict, kScanning);
    QVariantMap common = m_scanning.value(str(kScanning)).toMap();
    if (bundleId != str(kOutsideOcrSuite)) common.insert(str(kDocTypeDetection), 1);
    const auto mode = storedInteger(source.value(str(kEScanMode)));
    if (mode == 1 || mode == 2)
        common.insert(str(kEScanMode), 1);
    else if (mode == 0)
        common.insert(str(kEScanMode), 0);
    else
        common.remove(str(kEScanMode));
    m_scanning.insert(str(kScanning), common);
}

void QVApplicationProfile::setDataForManagerOld(const QVariantMap& dict) {
    if (dict.contains(str(kLabel))) m_launch.insert(str(kLabel), dict.value(str(kLabel)));
    const QVariantList settings = dict.value(str(kScanningSettings)).toList();
    if (settings.isEmpty()) return;
    const QVariantMap first = settings.first().toMap();
    QVariantMap document = m_scanning.value(str(kScanning)).toMap();
    for (const auto& k : kOldScanningKeys)
        if (first.contains(str(k.from)))
            document.insert(str(k.to), storedInteger(first.value(str(k.from))).value_or(0));
    m_scanning.insert(str(kScanning), document);
}

QVariantMap QVApplicationProfile::getData() const {
    QVariantMap out{{str(kInfo), m_info},
                    {str(kLaunch), m_launch},
                    {str(kLanguages), m_languages},
                    {str(kApplication), m_application}};
    for (auto it = m_scanning.cbegin(); it != m_scanning.cend(); ++it)
        out.insert(it.key(), it.value());
    for (auto it = m_templateScanning.cbegin(); it != m_templateScanning.cend(); ++it)
        out.insert(it.key(), it.value());
    m_others.getData(out);
    return out;
}

void QVApplicationProfile::verifyValid() {
    m_others.verifyValid();
}

qint64 QVApplicationProfile::ifVersion() const {
    return storedInteger(m_info.value(str(kIFVersion))).value_or(0);
}

bool QVApplicationProfile::isManagerVersion() const {
    return !m_info.contains(str(kIFVersion)) || ifVersion() == 1;
}

} // namespace qv::config
