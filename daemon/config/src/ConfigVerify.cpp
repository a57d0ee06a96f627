// Range checks of the stored records: every value that is present and out of range (or not a
// number where a number belongs) takes the default of its key. The checks repair, never reject.

#include "QVMonitorConfigController.h"

#include "TextTruncation.h"

#include <QMutexLocker>

#include <initializer_list>

namespace qv::config {

namespace {

using Rule = std::function<bool(qint64)>;

Rule boolean() {
    return [](qint64 v) { return v == 0 || v == 1; };
}
Rule range(qint64 lo, qint64 hi) {
    return [lo, hi](qint64 v) { return v >= lo && v <= hi; };
}
Rule oneOf(std::initializer_list<qint64> values) {
    const std::vector<qint64> kept(values);
    return [kept](qint64 v) { return std::find(kept.begin(), kept.end(), v) != kept.end(); };
}
Rule notNegative() {
    return [](qint64 v) { return v >= 0; };
}
Rule never() {
    return [](qint64) { return false; };
}
Rule anyNumber() {
    return [](qint64) { return true; };
}

// Replaces a present value that is not a number or breaks the rule; a default of nothing leaves it.
void repair(QVariantMap& dict, const QString& key, const Rule& ok,
            const std::function<QVariant()>& fallback) {
    const auto it = dict.find(key);
    if (it == dict.end()) return;
    const std::optional<qint64> v = storedInteger(*it);
    if (v && ok(*v)) return;
    const QVariant replacement = fallback();
    if (replacement.isValid()) *it = replacement;
}

QString configsKey() {
    return QString::fromLatin1(key::kConfigs);
}

std::optional<qint64> intValue(const QVariantMap& dict, const QString& key) {
    return storedInteger(dict.value(key));
}

} // namespace

bool QVMonitorConfigController::verifyConfiguratoins() {
    QMutexLocker locker(&m_lockConfig);
    bool ok = verifyCommon();
    if (ok) ok = verifyProfiles();
    if (ok) ok = verifyDevices();
    return ok;
}

bool QVMonitorConfigController::verifyCommon() {
    QMutexLocker locker(&m_lockConfig);
    for (int i = 0; i < kCommonKeyCount; ++i) {
        const QString k = getCommonKeyString(i);
        if (!m_common.contains(k)) {
            const QVariant value = getCommonDefaultValue(i);
            if (value.isValid()) m_common.insert(k, value);
            continue;
        }
        Rule rule;
        switch (i) {
        case kComReceptionPort:
            rule = range(53220, 65535);
            break;
        case kComAutoConnectWifi:
        case kComSpecifiedIP:
        case kComMultifeedDeleteScannedFile:
        case kComNoiseReduction:
        case kComNoticeResult:
        case kComRAWDataSave:
        case kComAutoStart:
        case kComShowEscanMsg:
        case kComInfoAutoHosei:
        case kComTitleAutoHosei:
        case kComShowTitleAutoHoseiMsg:
        case kComShowProgressWindow:
        case kComShowScanFilesAfterScan:
        case kComAutoStartUp:
        case kComShowDuplicateUserNameMsg:
        case kComProfileSync:
        case kComShowPageNotice:
            rule = boolean();
            break;
        default:
            continue;
        }
        repair(m_common, k, rule, [&] { return getCommonDefaultValue(i); });
    }
    return true;
}

bool QVMonitorConfigController::verifyProfiles() {
    QMutexLocker locker(&m_lockConfig);
    for (QVariant& p : m_profiles)
        p = verifyProfileRange(p.toMap(), true);
    return true;
}

int QVMonitorConfigController::getDeviceTypeByProfileID(const QString& profileId) const {
    if (profileId.isEmpty()) return 0;
    const QString profilesKey = getDeviceKeyString(kDevProfiles);
    for (const QVariant& d : getAllDevices()) {
        const QVariantMap device = d.toMap();
        for (const QVariant& entry : device.value(profilesKey).toList())
            if (entry.toMap().value(QLatin1String(key::kDevProfileID)).toString() == profileId)
                return int(storedInteger(device.value(getDeviceKeyString(kDevDeviceType))).value_or(0));
    }
    return 0;
}

QVariantMap QVMonitorConfigController::getProfileConfigFromProfileConfigs(const QVariantList& configs,
                                                                          int docType) {
    const QString docKey = getProfileKeyString(kPfDocType);
    for (const QVariant& c : configs) {
        const QVariantMap config = c.toMap();
        if (config.contains(docKey) && storedInteger(config.value(docKey)) == docType) return config;
    }
    return {};
}

namespace {

// Whether the configuration of the profile's document type (any of the four for type 0) holds
// `key` equal to `value`.
bool profileConfigHas(const QVariantMap& profile, int profileKey, qint64 value) {
    const QVariantList configs = profile.value(configsKey()).toList();
    const qint64 docType = storedInteger(profile.value(getProfileCommonKeyString(kPcDocType))).value_or(0);
    auto has = [&](int d) {
        const QVariantMap config = QVMonitorConfigController::getProfileConfigFromProfileConfigs(configs, d);
        return storedInteger(config.value(getProfileKeyString(profileKey))) == value;
    };
    if (docType == 0) {
        for (int d = kDocDocument; d <= kDocPhoto; ++d)
            if (has(d)) return true;
        return false;
    }
    return has(int(docType));
}

} // namespace

bool QVMonitorConfigController::isProfileCommonEScan(const QVariantMap& profile) {
    return profileConfigHas(profile, kPfEScanMode, 1);
}

bool QVMonitorConfigController::isResolutionBeExcellent(const QVariantMap& profile) {
    return profileConfigHas(profile, kPfResolutions, 4);
}

QVariantMap QVMonitorConfigController::verifyProfileRange(const QVariantMap& profile, bool needEScan) const {
    if (profile.isEmpty()) return profile;
    if (intValue(profile, getProfileCommonKeyString(kPcDestination)) == kDestCloud) {
        // A cloud profile keeps its values, ranges included; only values of the wrong kind go.
        QVariantMap out = profile;
        if (out.contains(configsKey())) {
            QVariantList configs = mapsOf(out);
            for (QVariant& c : configs) {
                const QVariantMap config = c.toMap();
                c = verifyProfileConfigRange(
                    config, int(intValue(config, getProfileKeyString(kPfDocType)).value_or(0)), false, true);
            }
            out.insert(configsKey(), configs);
        }
        return verifyProfileCommon(out, 0, false, true);
    }
    const int deviceType =
        getDeviceTypeByProfileID(profile.value(getProfileCommonKeyString(kPcProfileID)).toString());
    const bool eScan = needEScan && isProfileCommonEScan(profile);
    QVariantMap out = profile;
    if (out.contains(configsKey()))
        out.insert(configsKey(), verifyProfileConfigsRange(mapsOf(out), needEScan));
    return verifyProfileCommon(out, deviceType, eScan);
}

QVariantList QVMonitorConfigController::mapsOf(const QVariantMap& profile) {
    QVariantList out;
    const QVariant raw = profile.value(configsKey());
    if (raw.typeId() != QMetaType::QVariantList) return out;
    for (const QVariant& c : raw.toList())
        if (c.typeId() == QMetaType::QVariantMap) out.append(c);
    return out;
}

QVariantMap QVMonitorConfigController::verifyProfileCommon(const QVariantMap& profile, int t, bool e,
                                                           bool typeOnly) const {
    if (typeOnly) e = false;
    QVariantMap out = profile;
    auto byMode = [&](int index) {
        return [this, index, t, e] { return getProfileCommonDefaultValue(index, t, e); };
    };
    auto byEScan = [&](int index) {
        return [this, index, t] { return getProfileCommonDefaultValue(index, t, true); };
    };
    auto check = [&](int index, const Rule& rule) {
        repair(out, getProfileCommonKeyString(index), typeOnly ? anyNumber() : rule, byMode(index));
    };
    // A value that passes its range but is 1 in v-ozav mode takes the v-ozav default.
    auto eScanOne = [&](int index) {
        const QString k = getProfileCommonKeyString(index);
        if (e && intValue(out, k) == 1) {
            const QVariant v = byEScan(index)();
            if (v.isValid()) out.insert(k, v);
        }
    };

    for (int index : {kPcNonViewer,
                      kPcNotRegisterToDazu,
                      kPcMultiCrop,
                      kPcDocumentUnite,
                      kPcContinueScanForReturnPath,
                      kPcAutoScan,
                      kPcRPP,
                      kPcOspreyContinueScanMode,
                      kPcOspreyContinueScanSetting,
                      kPcOspreyStartScanSetting,
                      kPcVIAqCloud,
                      kPcHighQualityImage,
                      kPcCheckGlazePaper,
                      kPcAutoName,
                      kPcReduceStraightLine,
                      kPcContentsCorrectionSetting,
                      kPcLongPageSizeScan,
                      kPcAutoDataSync,
                      kPcPaperTiltCorrection,
                      kPcFixedPositionUnite,
                      kPcUseAISettings})
        check(index, boolean());
    for (int index : {kPcBookDivideType, kPcPaperType, kPcContinueScan, kPcMixedPaperSizeScanWithMultifeed,
                      kPcContentsCorrectionType})
        check(index, range(0, 2));
    for (int index : {kPcPreCorrection, kPcDarkMode}) {
        check(index, boolean());
        eScanOne(index);
    }
    {
        const QString k = getProfileCommonKeyString(kPcApplicationID);
        if (!typeOnly && intValue(out, k) == 9999) out.insert(k, 10000);
        check(kPcApplicationID, [](qint64 v) { return v == 0 || (v >= 51 && v <= 450) || v == 10000; });
    }
    check(kPcPageSizeCode, [](qint64 v) { return (v >= 0 && v <= 13) || v == 99; });
    check(kPcCSPageSizeCode, oneOf({1, 18, 19, 20}));
    eScanOne(kPcCSPageSizeCode);
    check(kPcCSProcessMode, range(1, 2));
    check(kPcCSSepaPageSizeCode, range(1, 2));
    eScanOne(kPcCSSepaPageSizeCode);
    check(kPcDestination, oneOf({0, 1, 2, 4}));
    check(kPcDocType, range(0, 4));
    check(kPcFirstTimesScanInterval, range(1, 10));
    check(kPcSecondTimesScanInterval, range(0, 10));
    check(kPcDocumentUnitePosition, range(1, 4));
    return out;
}

QVariantList QVMonitorConfigController::verifyProfileConfigsRange(const QVariantList& configs,
                                                                  bool needEScan) const {
    QVariantList out;
    for (int d = kDocDocument; d <= kDocPhoto; ++d) {
        const QVariantMap config = getProfileConfigFromProfileConfigs(configs, d);
        if (config.isEmpty()) continue;
        const bool eScan = needEScan && intValue(config, getProfileKeyString(kPfEScanMode)) == 1;
        out.append(verifyProfileConfigRange(config, d, eScan));
    }
    return out;
}

QVariantMap QVMonitorConfigController::verifyProfileConfigRange(const QVariantMap& config, int d, bool e,
                                                                bool typeOnly) const {
    if (typeOnly) e = false;
    QVariantMap out = config;
    auto fallback = [&](int index) {
        return [this, index, d, e] { return getProfileDefaultValue(index, d, e); };
    };
    auto check = [&](int index, const Rule& rule) {
        repair(out, getProfileKeyString(index), typeOnly ? anyNumber() : rule, fallback(index));
    };
    auto replace = [&](int index) {
        const QString k = getProfileKeyString(index);
        if (!out.contains(k)) return;
        const QVariant v = fallback(index)();
        if (v.isValid()) out.insert(k, v);
    };
    const bool photo = d == kDocPhoto;

    for (int index : {kPfEScanMode, kPfFileSplit, kPfKatamukiHosei, kPfSkipBlankPage, kPfTypFNUseDate,
                      kPfTypFNUseTime, kPfUseFileIndexDigits})
        check(index, boolean());
    for (int index : {kPfBWBrightnessSetting, kPfDocumentMode, kPfReduceBleedThrough})
        check(index, [e](qint64 v) { return v == 0 || (v == 1 && !e); });
    check(kPfButtonDefination, range(1, 2));
    check(kPfColorMode, e ? oneOf({2, 4}) : range(1, 4));
    check(kPfFileFormat, d == kDocDocument ? oneOf({1, 2, 7, 8, 9}) : range(1, 2));
    {
        const QString k = getProfileKeyString(kPfFileNameHead);
        const auto it = out.find(k);
        if (it != out.end() &&
            (it->typeId() != QMetaType::QString || (!typeOnly && lengthD(it->toString()) >= 252)))
            replace(kPfFileNameHead);
    }
    check(kPfFileNamingMethod, photo ? range(1, 2) : range(0, 2));
    check(kPfMMR2, range(-5, 5));
    check(kPfMukiHosei, range(0, 7));
    check(kPfPDFLagOcr, notNegative());
    check(kPfPDFSearchable, photo ? never() : boolean());
    check(kPfQTbl, e ? range(1, 3) : range(1, 5));
    check(kPfResolutions, e ? range(2, 3) : range(1, 5));
    check(kPfSplitPageNumber, range(1, 999));
    check(kPfTypFNDateFormat, range(0, 8));
    check(kPfFileIndexDigits, range(0, 6));
    {
        const QString k = getProfileKeyString(kPfTypFNCustomFormat);
        const auto it = out.find(k);
        const bool needsText = d == kDocCard || d == kDocReceipt;
        if (it != out.end() &&
            (it->typeId() != QMetaType::QString || (!typeOnly && needsText && it->toString().isEmpty())))
            replace(kPfTypFNCustomFormat);
    }
    check(kPfPaperLagOcr, d == kDocReceipt
                              ? Rule([](qint64 v) { return (v >= 1000 && v <= 1016) || v == 9999; })
                              : notNegative());
    for (int index : {kPfAutoHosei, kPfRedEyeHosei, kPfFadingHosei})
        check(index, photo ? boolean() : oneOf({0}));
    check(kPfSavePassword2, range(0, 2));
    check(kPfTextOCRMethod, photo ? never() : range(1, 3));
    check(kPfDocModeValue, range(1, 4));

    struct Office {
        int index;
        QVariantMap (QVMonitorConfigController::*verify)(const QVariantMap&, bool) const;
    };
    for (const Office& office :
         {Office{kPfWordSettings, &QVMonitorConfigController::verifyWordSettingsRange},
          Office{kPfExcelSettings, &QVMonitorConfigController::verifyExcelSettingsRange},
          Office{kPfPowerPointSettings, &QVMonitorConfigController::verifyPowerPointSettingsRange}}) {
        const QString k = getProfileKeyString(office.index);
        const auto it = out.find(k);
        if (it == out.end()) continue;
        if (it->typeId() == QMetaType::QVariantMap)
            *it = (this->*office.verify)(it->toMap(), typeOnly);
        else
            replace(office.index);
    }
    return out;
}

QVariantMap QVMonitorConfigController::verifyWordSettingsRange(const QVariantMap& settings,
                                                               bool typeOnly) const {
    QVariantMap out = settings;
    for (int i = 0; i < kWordSettingCount; ++i) {
        const Rule rule = i == 1 ? range(1, 999) : i == 3 ? notNegative() : i == 8 ? range(0, 2) : boolean();
        repair(out, getWordSettingKeyString(i), typeOnly ? anyNumber() : rule,
               [this, i] { return getWordSettingDefaultValue(i); });
    }
    return out;
}

QVariantMap QVMonitorConfigController::verifyExcelSettingsRange(const QVariantMap& settings,
                                                                bool typeOnly) const {
    QVariantMap out = settings;
    for (int i = 0; i < kExcelSettingCount; ++i) {
        const Rule rule = i == 1 ? range(1, 999) : i == 3 ? notNegative() : boolean();
        repair(out, getExcelSettingKeyString(i), typeOnly ? anyNumber() : rule,
               [this, i] { return getExcelSettingDefaultValue(i); });
    }
    return out;
}

QVariantMap QVMonitorConfigController::verifyPowerPointSettingsRange(const QVariantMap& settings,
                                                                     bool typeOnly) const {
    QVariantMap out = settings;
    for (int i = 0; i < kPowerPointSettingCount; ++i) {
        const Rule rule = i == 1 ? range(1, 999) : i == 3 ? notNegative() : i == 6 ? range(0, 2) : boolean();
        repair(out, getPowerPointSettingKeyString(i), typeOnly ? anyNumber() : rule,
               [this, i] { return getPowerPointSettingDefaultValue(i); });
    }
    return out;
}

bool QVMonitorConfigController::verifyDevices() {
    QMutexLocker locker(&m_lockConfig);
    const QString typeKey = getDeviceKeyString(kDevDeviceType);
    for (qsizetype i = m_devices.size() - 1; i >= 0; --i) {
        const QVariantMap device = m_devices.at(i).toMap();
        m_devices[i] = verifyDevice(device, int(storedInteger(device.value(typeKey)).value_or(0)));
    }
    return true;
}

QVariantMap QVMonitorConfigController::verifyDevice(const QVariantMap& device, int t) const {
    QVariantMap out = device;
    auto check = [&](int index, const Rule& rule) {
        repair(out, getDeviceKeyString(index), rule,
               [this, index, t] { return getDeviceDefaultValue(index, t); });
    };
    for (int index : {kDevPowerOff, kDevStartMode, kDevAEDevice, kDevSupportLongPage})
        check(index, boolean());
    check(kDevPowerOffTime, range(0, 480));
    check(kDevBatteryPowerOffTime, oneOf({0, 1, 3, 5, 10, 15, 60}));
    check(kDevSelectUserForTamarack, range(0, 3));
    return out;
}

} // namespace qv::config
