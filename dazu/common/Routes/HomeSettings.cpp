/*
 * Reads the stored settings of the home, resident and manager suites and turns them into typed
 * answers such as the selected scanner, its device type and the tax slots. The suites are loaded
 * anew by suiteDictionary on each call, and values are checked for their type before use, so
 * absent or malformed settings lead to a fallback such as -1, an empty value or a default name.
 * The two scanner queries share matchingDeviceTypes, which joins the resident suite's selection
 * with the home suite's device list. Smaller helpers deal with versions, languages and paths.
 */
#include "dazu/common/Routes/HomeSettings.h"

#include "dazu/common/QVHCommon.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/appkit/Appearance.h"
#include "qv/defaults/Defaults.h"
#include "qv/profiles/DeviceCodes.h"
#include "qv/profiles/Vocabulary.h"

#include <QFile>

namespace qv::dazu {

namespace {

// Booleans, floating-point numbers and digits stored as text do not count as integers here.
bool isInteger(const QVariant& v) {
    const int t = v.typeId();
    return t == QMetaType::LongLong || t == QMetaType::Int || t == QMetaType::ULongLong ||
           t == QMetaType::UInt;
}
bool isText(const QVariant& v) {
    return v.typeId() == QMetaType::QString;
}

// A suite's stored dictionary; none when it has no file.
std::optional<QVariantMap> suiteDictionary(const char* suite) {
    qv::Defaults defaults(QString::fromLatin1(suite));
    // The file test tells settings that were never written from a file that holds nothing, which
    // gives an empty map instead of no value.
    if (!defaults.isValid() || !QFile::exists(defaults.filePath())) return std::nullopt;
    return defaults.dictionaryRepresentation();
}

QVariantList deviceList(const std::optional<QVariantMap>& home) {
    if (!home) return {};
    const QVariant devices = home->value(QLatin1String(HomeSettingsKey::Devices));
    if (devices.typeId() != QMetaType::QVariantList) return {};
    const QVariantList list = devices.toList();
    // One entry that is not a map discards the entire list, so matchingDeviceTypes then finds no
    // scanner at all.
    for (const QVariant& d : list)
        if (d.typeId() != QMetaType::QVariantMap) return {};
    return list;
}

// The device types of the devices whose serial number holds "SelectDevice", in stored order; none
// without the resident settings or their "SelectDevice".
std::optional<QList<qint64>> matchingDeviceTypes() {
    const auto resident = suiteDictionary(kResidentSettingsSuite);
    if (!resident) return std::nullopt;
    const QVariant select = resident->value(QLatin1String(HomeSettingsKey::SelectDevice));
    if (!isText(select)) return std::nullopt;
    const QString selected = select.toString();
    QList<qint64> types;
    // An empty selection names no scanner (it is part of no serial number).
    if (selected.isEmpty()) return types;
    for (const QVariant& d : deviceList(getPreferencesForQuvindraDazuSetting())) {
        const QVariantMap device = d.toMap();
        const QVariant serial = device.value(QLatin1String(HomeSettingsKey::DeviceSerialNo));
        const QVariant type = device.value(QLatin1String(HomeSettingsKey::DeviceType));
        // Matches part of the serial number, so several devices can qualify: selection "123" fits
        // both "A1234" and "99123". A match without an integer type is left out.
        if (isText(serial) && serial.toString().contains(selected) && isInteger(type))
            types.append(type.toLongLong());
    }
    return types;
}

} // namespace

// A shared flag that starts as false and is changed through the returned reference. Until it is
// set, getDevicetypeFromManager answers -1 without reading the manager's settings, and the default
// help environment reports no manager.
bool& managerSettingsAvailable() {
    static bool available = false;
    return available;
}

std::optional<QVariantMap> getPreferencesForQuvindraDazuSetting() {
    return suiteDictionary(kHomeSettingsSuite);
}

int getSelectDeviceForScan() {
    const auto types = matchingDeviceTypes();
    if (!types || types->isEmpty()) return -1;
    // With several matches the last stored device wins, and its raw number is returned even if it
    // is no known device type.
    return static_cast<int>(types->last());
}

QString getSelectDevice() {
    QString answer = QString::fromLatin1(kDefaultDeviceName);
    const auto types = matchingDeviceTypes();
    if (!types) return answer;
    // Here too the last match wins, but unknown types are passed over. For a known type followed
    // by an unknown one, this gives the known type's name while getSelectDeviceForScan gives the
    // unknown number.
    for (qint64 raw : *types)
        if (const auto type = qv::profiles::fromRaw<qv::profiles::QVDeviceType>(raw))
            answer = qv::profiles::getDeviceName(*type);
    return answer;
}

int getDevicetypeFromManager() {
    if (!managerSettingsAvailable()) return -1;
    const auto manager = suiteDictionary(kManagerSettingsSuite);
    if (!manager) return -1;
    const QVariant value = manager->value(QLatin1String(HomeSettingsKey::LastConnectedDevices));
    return isInteger(value) ? static_cast<int>(value.toLongLong()) : -1;
}

QString getManagerConversionFilePath(const QString& libraryFolder) {
    // An empty folder stays empty; otherwise the result would become an absolute path starting at
    // "/Logs".
    if (libraryFolder.isEmpty()) return libraryFolder;
    return libraryFolder + QStringLiteral("/Logs/Quvindra/ManagerConversion.txt");
}

QString getManagerConversionFilePath() {
    // The logs folder stands for the library folder's "Logs".
    const QString logs = QString::fromStdString(qv::paths::logsDir());
    if (logs.isEmpty()) return {};
    return logs + QStringLiteral("/Quvindra/ManagerConversion.txt");
}

// An entry that is not a map rejects the whole list, while a map lacking a valid ShowTax or
// TaxName is merely skipped. Positions count the accepted entries: if the second of three is
// skipped, the third gets index 1. An empty stored list gives an empty list, not the failure
// answer.
std::optional<QList<QVTaxSettings>> getTaxSettingsArray() {
    const auto home = getPreferencesForQuvindraDazuSetting();
    // Returns std::nullopt, which converts to the function's optional result, so each failed check
    // can log and leave in a single statement.
    auto wrong = [] {
        QV_LOG_INFO("Quvindra Zove: QVHSettingPlist's content is wrong");
        return std::nullopt;
    };
    if (!home) return wrong();
    const QVariant common = home->value(QLatin1String(HomeSettingsKey::Common));
    if (common.typeId() != QMetaType::QVariantMap) return wrong();
    const QVariant tax = common.toMap().value(QLatin1String(HomeSettingsKey::TaxSettings));
    if (tax.typeId() != QMetaType::QVariantList) return wrong();
    QList<QVTaxSettings> taxSlots;
    for (const QVariant& entry : tax.toList()) {
        if (entry.typeId() != QMetaType::QVariantMap) return wrong();
        const QVariantMap map = entry.toMap();
        const QVariant show = map.value(QLatin1String(HomeSettingsKey::ShowTax));
        const QVariant name = map.value(QLatin1String(HomeSettingsKey::TaxName));
        if (!isInteger(show) || !isText(name)) continue;
        QVTaxSettings slot;
        slot.ShowTax = show.toLongLong();
        slot.TaxName = name.toString();
        taxSlots.append(slot);
    }
    return taxSlots;
}

// A slot is reported as shown only when ShowTax is exactly 1. An index beyond the stored slots
// gives no value.
std::optional<TaxSlot> getTaxSettingItemByIndex(const std::optional<QList<QVTaxSettings>>& taxSlots,
                                                multiTaxIndex index) {
    const auto i = static_cast<qsizetype>(index);
    if (!taxSlots || i >= taxSlots->size()) return std::nullopt;
    return TaxSlot{taxSlots->at(i).ShowTax == 1, taxSlots->at(i).TaxName};
}

// Compares the name alone and ignores ShowTax, so a hidden slot can match. A slot that does not
// exist never does.
bool isTaxSettingItem(const QString& name, multiTaxIndex index,
                      const std::optional<QList<QVTaxSettings>>& taxSlots) {
    const auto i = static_cast<qsizetype>(index);
    return taxSlots && i < taxSlots->size() && taxSlots->at(i).TaxName == name;
}

// The words are indexed by the enum's value, so their order must follow TaxType, and a new value
// needs a word here or the lookup runs past the table.
QString string(TaxType type) {
    static const char* const words[] = {"Personal", "Business", "Other"};
    return QString::fromLatin1(words[static_cast<int>(type)]);
}

// The same rule binds these words to the order of TaxCategory.
QString string(TaxCategory category) {
    static const char* const words[] = {"Unknown", "Deduction", "Not Deduction"};
    return QString::fromLatin1(words[static_cast<int>(category)]);
}

bool isOSJPOrCh(const QString& firstLanguage) {
    // Without a preferred language the answer is yes, as for a first entry that is not text.
    if (firstLanguage.isEmpty()) return true;
    // A prefix test lets regional and script forms through, for example "ja-JP", "zh-Hans" and
    // "zh-TW".
    return firstLanguage.startsWith(QLatin1String("ja")) || firstLanguage.startsWith(QLatin1String("zh"));
}

bool isOSJPOrCh() {
    return isOSJPOrCh(qv::appkit::firstPreferredLanguage());
}

// Takes the first two dot-separated parts and reads the digits each one starts with: "13.6.1"
// gives 13 and 6, "14" gives 14 and 0, and "12beta.3" gives 12 and 3. A part without leading
// digits counts as 0.
std::pair<int, int> productVersionParts(const QString& version) {
    auto leadingInt = [](const QString& part) {
        qsizetype n = 0;
        // Nine digits at most keep the number within an int. The limit of 128 is there because
        // isDigit also accepts digits of other scripts.
        while (n < part.size() && n < 9 && part.at(n).isDigit() && part.at(n).unicode() < 128)
            ++n;
        return n ? part.left(n).toInt() : 0;
    };
    const QStringList parts = version.split(u'.');
    return {leadingInt(parts.value(0)), parts.size() > 1 ? leadingInt(parts.at(1)) : 0};
}

std::pair<int, int> getOSProductVersion() {
    return productVersionParts(QVHCommon::getSystemProductVersion());
}

// Takes the presence of the temporary search database as the sign of an update. The file is not
// opened, and the answer holds only for the moment of the call.
bool isAIDBUpdating() {
    const std::string managed =
        qv::paths::joinPath(qv::paths::suiteSupportDir(), "Managed/QuvindraDazuSearch_V2_Temp.db");
    return QFile::exists(QString::fromStdString(managed));
}

} // namespace qv::dazu
