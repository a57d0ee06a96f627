#pragma once

// The profile library: the stored-profile records and their checks, the application-profile records
// (the settings dictionary a send-to or extension application gives for the profiles that use it),
// the merge of an application profile into a stored profile and the default profile made from an
// application's template. Every entry point is synchronous and keeps no state between calls; the
// host's answers (the English-version flag, the language-package check, the date-format region) are
// passed in a context rather than read from globals.

#include <QString>
#include <QVariantMap>

#include <array>
#include <functional>
#include <optional>

#define QV_PROFILECHK_EXPORT __attribute__((visibility("default")))

namespace qv::profilechk {

struct ProfileChkContext {
    // Set when the suite runs where v-ozav is not offered: v-ozav settings are reset.
    bool englishLanguageVersion = false;
    // Whether the recognition package of a stored-profile language number is installed for a
    // document type; absent means every language counts as installed.
    std::function<bool(qint64 language, qint64 docType)> isLangPackageInstalled;
    // The date-format region: 0 year-month-day, 1 month-day-year, 2 day-month-year.
    int dateFormatRegion = 0;
};

// Text measures for the length limits of labels and file names.
// The non-zero bytes of the UTF-16 form: a unit below U+0100 counts 1, most wide characters 2.
QV_PROFILECHK_EXPORT int charCount(const QString& text);
// The length in UTF-16 units of the canonically decomposed form.
QV_PROFILECHK_EXPORT int lengthD(const QString& text);
// At most n UTF-16 units, never cutting a composed character sequence.
QV_PROFILECHK_EXPORT QString substringToIndexEnsureCharacterIntegrity(const QString& text, int n);
// At most n decomposed units, never cutting a composed character sequence.
QV_PROFILECHK_EXPORT QString substringDToIndexEnsureCharacterIntegrity(const QString& text, int n);

// ---- Application-profile records: a value out of range is cleared (absent = not specified). ----

// The present fields of one section, numbers as integers and texts as given; a value of the wrong
// kind reads as absent.
class QV_PROFILECHK_EXPORT QVAppRecord {
public:
    virtual ~QVAppRecord() = default;
    void setData(const QVariantMap& dict);
    QVariantMap getData() const;
    std::optional<qint64> num(const char* key) const;
    std::optional<QString> text(const char* key) const;
    bool has(const char* key) const;
    void set(const char* key, const QVariant& value);
    void clear(const char* key);

protected:
    struct Field {
        const char* key;
        bool isText;
    };
    virtual QList<Field> fields() const = 0;
    // Clears a numeric field outside lo..hi.
    void clearOutside(const char* key, qint64 lo, qint64 hi);

private:
    QVariantMap m_values;
};

class QV_PROFILECHK_EXPORT QVInfo : public QVAppRecord {
public:
    std::optional<qint64> ifVersion() const { return num("IFVersion"); }
    std::optional<qint64> fileVersion() const { return num("FileVersion"); }
    // The older manager's format: no interface version, or version 1.
    bool isManagerVersion() const;

protected:
    QList<Field> fields() const override;
};

class QV_PROFILECHK_EXPORT QVLaunch : public QVAppRecord {
public:
    void verifyValid();
    void verifyIfVersionValid(std::optional<qint64> ifVersion);
    std::optional<qint64> convertProfileIcon() const { return num("ProfileIcon"); }

protected:
    QList<Field> fields() const override;
};

class QV_PROFILECHK_EXPORT QVLanguage : public QVAppRecord {
public:
    void verifyValid();

protected:
    QList<Field> fields() const override;
};

class QV_PROFILECHK_EXPORT QVLanguages {
public:
    static const QStringList& languageNames();
    void setData(const QVariantMap& dict);
    QVariantMap getData() const;
    void verifyValid();
    // The entry stored under exactly that name ("English", "zh_CN", ...), nothing for any other.
    std::optional<QVLanguage> languageWithLocalLanguage(const QString& name) const;

private:
    QMap<QString, QVLanguage> m_entries;
};

// The common scan settings of a "Scanning" or "TemplateScanning" section.
class QV_PROFILECHK_EXPORT QVScanningCommonBase : public QVAppRecord {
public:
    bool eScan = false; // the profile scans in v-ozav mode; set by the caller
    virtual void verifyValid(const ProfileChkContext& context);
    virtual void verifyValidForDevice(qint64 deviceType);
    void verifyValidForEScan();
    void verifyValidForIFVersion(std::optional<qint64> ifVersion);
    static bool checkSaveFolderIsValide(const QString& path);
    std::optional<qint64> convertCarrierSheetSeparatePaperSize() const;
    std::optional<qint64> convertCarrierSheetSpreadPaperSize() const;
    std::optional<qint64> convertMultiFeedControl() const;
    std::optional<qint64> convertPaperType() const;

protected:
    QList<Field> fields() const override;
};

class QV_PROFILECHK_EXPORT QVScanningCommon : public QVScanningCommonBase {
public:
    void verifyValid(const ProfileChkContext& context) override;
    void verifyValidForDevice(qint64 deviceType) override;

protected:
    QList<Field> fields() const override;
};

class QV_PROFILECHK_EXPORT QVTemplateScanningCommon : public QVScanningCommonBase {};

// The settings of one document type (1 document, 2 card, 3 receipt, 4 photo).
class QV_PROFILECHK_EXPORT QVScanningConfigBase : public QVAppRecord {
public:
    qint64 docType = 0;
    bool eScan = false; // this document type scans in v-ozav mode; set by the caller
    virtual void verifyValid();
    void verifyValidForDevice(qint64 deviceType, const QVInfo* info);
    virtual void verifyValidForEScan();
    void verifyValidForIFVersion(std::optional<qint64> ifVersion);

    std::optional<qint64> convertSearchableLang(const QVInfo* info) const;
    std::optional<qint64> convertColorMode() const;
    std::optional<qint64> convertScanMode() const;
    std::optional<qint64> convertScanningSide() const;
    static std::optional<qint64> convertSearchableLang(std::optional<qint64> value, qint64 docType,
                                                       const QVInfo* info);
    static std::optional<qint64> convertScanMode(std::optional<qint64> value);
    static bool isSupportScanningSideDouble(qint64 deviceType, std::optional<qint64> ifVersion,
                                            qint64 docType);
    static bool isScanModeSupportEScan(qint64 scanMode);
    static bool checkFileNameIsValide(const QString& name);

protected:
    QList<Field> fields() const override;
    // The file-name formats this kind of record keeps for its document type.
    virtual bool keepsFileNameFormat(qint64 format) const = 0;
};

class QV_PROFILECHK_EXPORT QVScanningConfig : public QVScanningConfigBase {
public:
    void verifyValid() override;
    void verifyValidForEScan() override;
    void verifyValidForManagerVersion();
    std::optional<QList<qint64>> removeScanModeToResolutions() const;
    QList<qint64> convertRemoveScanModeToResolutions() const;
    static QList<qint64> verifyResolutionsForEScan(const QList<qint64>& modes);
    static std::optional<qint64> resolutionsToRemoveScanMode(const QList<qint64>& modes);

protected:
    QList<Field> fields() const override;
    bool keepsFileNameFormat(qint64 format) const override;
};

class QV_PROFILECHK_EXPORT QVTemplateScanningConfig : public QVScanningConfigBase {
protected:
    bool keepsFileNameFormat(qint64 format) const override;
};

// The common record and the four document-type records of the scanning sections.
template <class Common, class Config> class QVScanningSections {
public:
    Common common;
    std::array<Config, 4> configs;
    // Config of document type 1..4, nothing for any other number.
    Config* getConfigWithDocType(qint64 docType) {
        return docType >= 1 && docType <= 4 ? &configs[size_t(docType - 1)] : nullptr;
    }
    const Config* getConfigWithDocType(qint64 docType) const {
        return docType >= 1 && docType <= 4 ? &configs[size_t(docType - 1)] : nullptr;
    }
    void verifyValidForIFVersion(std::optional<qint64> v) {
        common.verifyValidForIFVersion(v);
        for (Config& c : configs)
            c.verifyValidForIFVersion(v);
    }
};

class QV_PROFILECHK_EXPORT QVScanning : public QVScanningSections<QVScanningCommon, QVScanningConfig> {
public:
    // From the whole application-profile dictionary.
    void setData(const QVariantMap& appProfile);
    QVariantMap getData() const;
    void verifyValid(const ProfileChkContext& context);
    void verifyValidForManagerVersion();
    void verifyValidForDevice(qint64 deviceType, const QVInfo* info);
    void verifyValidForEScan();
};

class QV_PROFILECHK_EXPORT QVTemplateScanning
    : public QVScanningSections<QVTemplateScanningCommon, QVTemplateScanningConfig> {
public:
    void setData(const QVariantMap& appProfile);
    QVariantMap getData() const;
    void verifyValid(const ProfileChkContext& context);
};

// ---- Stored-profile records: a bad value is replaced by a fixed valid one. ----

class QV_PROFILECHK_EXPORT QVProfileRecord {
public:
    virtual ~QVProfileRecord() = default;
    virtual QString getKeyNameForKey(int index) const = 0;
    QVariant getValueForKey(int index) const;
    std::optional<qint64> integerForKey(int index) const;
    // An absent value removes the key; a record without a dictionary ignores every change.
    void setValue(const QVariant& value, int index);
    bool hasData() const { return m_info.has_value(); }
    QVariantMap getData() const { return m_info.value_or(QVariantMap()); }

protected:
    std::optional<QVariantMap> m_info;
    // Replaces a present value outside lo..hi (or not a number) by `replacement`.
    void replaceOutside(int index, qint64 lo, qint64 hi, qint64 replacement);
    void replaceUnless(int index, std::initializer_list<qint64> valid, qint64 replacement);
};

class QV_PROFILECHK_EXPORT QVProfileCommon : public QVProfileRecord {
public:
    QString getKeyNameForKey(int index) const override;
    void setData(const std::optional<QVariantMap>& dict);
    // Stores under a key name outside the table ("SDKSaveFolder").
    void setValueRaw(const QVariant& value, const QString& key);
    void verifyValid(bool eScanProfile, qint64 deviceType);
    void verifyValidForDevice(qint64 deviceType);
    void verifyValidForEScan();
    void verifyValidForAEDevice(qint64 isAE, qint64 deviceType);
    static bool isSupportDocUnite(qint64 deviceType);
    static bool isSupportFixedPositionUnite(qint64 deviceType);
};

class QV_PROFILECHK_EXPORT QVProfileConfig : public QVProfileRecord {
public:
    qint64 docType = 0;
    QString getKeyNameForKey(int index) const override;
    void setData(const std::optional<QVariantMap>& dict);
    bool isTypFNUseTimeValid() const;
    void verifyValid(const ProfileChkContext& context);
    void verifyValidForManagerVersion();
    void verifyValidForEScan();
    void verifyValidForDevice(qint64 deviceType);
    void verifyValidForAEDevice(qint64 isAE, const QVScanning* scanning, qint64 commonDocType);
    static bool isSupportDoubleScan(qint64 deviceType);
    static bool isSupportEscan(qint64 deviceType);
};

class QV_PROFILECHK_EXPORT QVConfigProfile {
public:
    QVProfileCommon common;
    std::array<QVProfileConfig, 4> configs; // document, card, receipt, photo

    void setData(const QVariantMap& profile);
    QVariantMap getData() const;
    QVProfileConfig* getConfigWithDocType(qint64 docType);
    const QVProfileConfig* getConfigWithDocType(qint64 docType) const;
    qint64 getProfileCommonDocType() const;
    bool isProfileCommonEScan() const;
    bool isProfileCommonColor() const;

    void verifyValidWithDeviceType(qint64 deviceType, const ProfileChkContext& context);
    void verifyValidForManagerVersion();
    void verifyValidForEScan();
    void verifyValidForDevice(qint64 deviceType);
    void verifyValidForAEDevice(qint64 isAE, qint64 deviceType, const QVScanning* scanning);

    // The merge of an application profile: changes the records and returns the used keys
    // {"CommonKeys": [...], "ConfigKeys": {"1": [...], ..., "4": [...]}}.
    QVariantMap mergeWithScanning(const QVScanning* scanning, const QVLaunch* launch, const QVInfo* info,
                                  qint64 deviceType, const ProfileChkContext& context);
    // The merge of an application template (no checks, no used keys).
    void mergeWithTemplateScanning(const QVTemplateScanning& templ, const QVLaunch& launch,
                                   const std::optional<QVLanguage>& language, const QVInfo& info,
                                   qint64 deviceType, const QVScanningCommon& scanningCommon);
};

// ---- Entry points ----

// {"ProfileData": merged profile, "UsedKeys": used keys}. An absent (or empty) application profile
// still runs the profile's checks. Nothing for an empty profile dictionary.
QV_PROFILECHK_EXPORT std::optional<QVariantMap>
mergeAppProfileToProfile(const QVariantMap& profile, const std::optional<QVariantMap>& appProfile,
                         qint64 deviceType, qint64 isAE, const ProfileChkContext& context);
// Only the merged profile dictionary (empty when nothing could be merged).
QV_PROFILECHK_EXPORT QVariantMap
mergeAppProfileToProfileForResident(const QVariantMap& profile, const std::optional<QVariantMap>& appProfile,
                                    qint64 deviceType, qint64 isAE, const ProfileChkContext& context);
// The v-ozav step of the merge; does nothing unless all three records are given.
QV_PROFILECHK_EXPORT void updateEScanForDocType(QVConfigProfile* profile, QVScanning* scanning,
                                                const QVLaunch* launch);
// A new profile from a base profile and an application's template, with the texts of the UI
// language ("English", "Japanese", ...). Nothing for an empty base.
QV_PROFILECHK_EXPORT std::optional<QVariantMap> createDefaultProfile(const QVariantMap& base,
                                                                     const QVariantMap& appTemplate,
                                                                     const QString& uiLanguage,
                                                                     qint64 deviceType);

} // namespace qv::profilechk
