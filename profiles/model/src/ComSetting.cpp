/*
 * Maps the common-settings classes to and from string-keyed dictionaries through static field
 * tables that bind members to keys. QVComSetting::load copies an existing value, fills the copy
 * from a dictionary and keeps the keys that no field claims; toDict puts those keys back beside
 * the fields, and toSaveDict trims that result. One constant table of numeric limits feeds both
 * checkValueMap and checkValue. Equality walks the same field table, so a member added there is
 * compared without further code.
 */
#include "qv/profiles/ComSetting.h"

namespace qv::profiles {

const QVFolder::FieldTable& QVFolder::fields() {
    // Built on the first call and shared afterwards, so the reference handed out stays valid
    // between calls.
    static const FieldTable t{field<&QVFolder::RootFolder>("RootFolder"),
                              field<&QVFolder::RootFolderType>("RootFolderType")};
    return t;
}

const QVOCRLang::FieldTable& QVOCRLang::fields() {
    static const FieldTable t{field<&QVOCRLang::Document>("Document"), field<&QVOCRLang::Card>("Card"),
                              field<&QVOCRLang::Receipt>("Receipt")};
    return t;
}

const QVReceiptSetting::FieldTable& QVReceiptSetting::fields() {
    // The second string is the dictionary key where it differs from the member name; with a single
    // string the name serves as both.
    static const FieldTable t{
        field<&QVReceiptSetting::CustomCurrency>("CustomCurrency", "Custom Currency"),
        field<&QVReceiptSetting::DefaultCurrency>("DefaultCurrency", "Default Currency")};
    return t;
}

const QVTaxSettings::FieldTable& QVTaxSettings::fields() {
    static const FieldTable t{field<&QVTaxSettings::ShowTax>("ShowTax"),
                              field<&QVTaxSettings::TaxName>("TaxName")};
    return t;
}

const QVPageSize::FieldTable& QVPageSize::fields() {
    static const FieldTable t{field<&QVPageSize::Height>("Height"), field<&QVPageSize::Unit>("Unit"),
                              field<&QVPageSize::Width>("Width")};
    return t;
}

const QVProfileSimple::FieldTable& QVProfileSimple::fields() {
    static const FieldTable t{field<&QVProfileSimple::ID>("ID"),
                              field<&QVProfileSimple::LCDDisplay>("LCDDisplay")};
    return t;
}

const QVComSetting::FieldTable& QVComSetting::fields() {
    using R = QVComSetting;
    // The first string, the name, is what the loader map in load and the comparisons in operator==
    // match on, while toSaveDict works with the keys. Changing either string therefore affects
    // different lookups.
    static const FieldTable t{
        field<&R::UserName>("UserName"),
        field<&R::UserID>("UserID"),
        field<&R::UserColor>("UserColor"),
        field<&R::ReceptionPort>("ReceptionPort", "Reception Port"),
        field<&R::ShowDazuAfterScan>("ShowDazuAfterScan", "Show Scan Files After Scan"),
        field<&R::ShowEscanMsg>("ShowEscanMsg"),
        field<&R::RAWDataSave>("RAWDataSave"),
        field<&R::Folder>("Folder"),
        field<&R::OCRLang>("OCRLang"),
        field<&R::ReceiptSetting>("ReceiptSetting"),
        field<&R::ExtensionAppSettingsforDazu>("ExtensionAppSettingsforDazu",
                                               "Extension App Settings for Zove"),
        field<&R::CustomAppIndex>("CustomAppIndex", "Custom App Index"),
        field<&R::ApplicationList>("ApplicationList", "Application List"),
        field<&R::ExternAppIndex>("ExternAppIndex", "Extern App Index"),
        field<&R::ExtensionAppList>("ExtensionAppList", "Extension App List"),
        field<&R::NoticeResult>("NoticeResult"),
        field<&R::WifiConnectedScanner>("WifiConnectedScanner", "Wifi Connected Scanner"),
        field<&R::AutoStart>("AutoStart"),
        field<&R::CloudServiceAppList>("CloudServiceAppList", "CloudService App List"),
        field<&R::InfoAutoHosei>("InfoAutoHosei"),
        field<&R::TitleAutoHosei>("TitleAutoHosei"),
        field<&R::ShowTitleAutoHoseiMsg>("ShowTitleAutoHoseiMsg"),
        field<&R::PredefineAppList>("PredefineAppList", "Predefine App List"),
        field<&R::ShowProgressWindow>("ShowProgressWindow", "Show Progress Window"),
        field<&R::UserIcon>("UserIcon"),
        field<&R::ShowDuplicateUserNameMsg>("ShowDuplicateUserNameMsg"),
        field<&R::AutoStartUp>("AutoStartUp"),
        field<&R::ProfileSync>("ProfileSync"),
        field<&R::AccountName>("AccountName"),
        field<&R::AccountColor>("AccountColor"),
        field<&R::AutoScanToSync>("AutoScanToSync"),
        field<&R::TaxSettings>("TaxSettings"),
        field<&R::ShowPageNotice>("ShowPageNotice"),
    };
    return t;
}

namespace {

// Limits for one integer setting, both ends included, and the number to use in place of one
// outside them.
struct ValueCheck {
    // Holds the member name, not the dictionary key: ReceptionPort, not "Reception Port".
    const char* name;
    // In each row the fallback lies between low and high, so a replaced value passes the same
    // check afterwards.
    qint64 low, high, fallback;
};
constexpr ValueCheck kChecks[] = {
    {"ReceptionPort", 53220, 65535, 53220},
    {"UserColor", 1, 8, 1},
    {"AccountColor", 1, 8, 1},
    {"AutoStart", 0, 1, 0},
    {"ProfileSync", 0, 1, 0},
    {"ShowDazuAfterScan", 0, 1, 1},
    {"NoticeResult", 0, 1, 1},
    {"RAWDataSave", 0, 1, 1},
    {"ShowEscanMsg", 0, 1, 1},
    {"InfoAutoHosei", 0, 1, 1},
    {"TitleAutoHosei", 0, 1, 1},
    {"ShowTitleAutoHoseiMsg", 0, 1, 1},
    {"ShowProgressWindow", 0, 1, 1},
    {"AutoStartUp", 0, 1, 1},
    {"ShowPageNotice", 0, 1, 1},
};

} // namespace

const QVariantMap& QVComSetting::checkValueMap() {
    // Expanded from kChecks once, by the lambda on the first call; later calls return the same
    // map.
    static const QVariantMap map = [] {
        QVariantMap m;
        for (const ValueCheck& c : kChecks) {
            QVariantList values;
            // The upper limit is included, so UserColor yields 1 to 8. ReceptionPort yields 65535
            // - 53220 + 1 = 12316 entries, which makes wide ranges costly here though not in
            // checkValue.
            for (qint64 v = c.low; v <= c.high; ++v)
                values.append(QVariant::fromValue(v));
            m.insert(QString::fromLatin1(c.name),
                     QVariantMap{{"values", values}, {"default", QVariant::fromValue(c.fallback)}});
        }
        return m;
    }();
    return map;
}

// Returns a replacement only when one is needed: UserColor 9 gives 1, while UserColor 8 gives
// nullopt. A name without a row also gives nullopt, so an empty result doesn't prove that the
// value was checked.
std::optional<qint64> QVComSetting::checkValue(const QString& name, qint64 value) {
    for (const ValueCheck& c : kChecks)
        if (name == QLatin1String(c.name))
            return value < c.low || value > c.high ? std::optional(c.fallback) : std::nullopt;
    return std::nullopt;
}

// Leaves this object untouched and returns the result, so the current values act as the starting
// point for the copy.
QVComSetting QVComSetting::load(const QVariantMap& dict) const {
    // Members that are themselves objects or lists of objects need a loader; each gets a
    // default-constructed instance as its prototype. The map is keyed by member name.
    static const std::map<QString, MemberLoader> members{
        {"ExtensionAppList", memberListLoader(QVExtApplication())},
        {"CloudServiceAppList", memberListLoader(QVExtApplication())},
        {"ApplicationList", memberListLoader(QVCustomApplication())},
        {"PredefineAppList", memberListLoader(QVPredefineApplication())},
        {"TaxSettings", memberListLoader(QVTaxSettings())},
        {"Folder", memberLoader(QVFolder())},
        {"OCRLang", memberLoader(QVOCRLang())},
        {"ReceiptSetting", memberLoader(QVReceiptSetting())},
    };
    QVComSetting copy = loadWithMembers(*this, dict, members);
    // Replaces whatever unknown keys were copied from this object; they are not merged with those
    // of the new dictionary.
    copy.unknownKeys = keysOutsideFields<QVComSetting>(dict);
    return copy;
}

QVariantMap QVComSetting::toDict() const {
    return writtenOver(unknownKeys, _toDict());
}

QVariantMap QVComSetting::toSaveDict() const {
    QVariantMap d = toDict();
    // These are dictionary keys, hence the spaces. Removing a key that isn't present has no
    // effect.
    for (const char* key : {"Extern App Index", "Extension App List", "Application List", "Custom App Index",
                            "Wifi Connected Scanner"})
        d.remove(QString::fromLatin1(key));
    return d;
}

// unknownKeys isn't in the field table, so two settings that differ only there compare equal.
bool operator==(const QVComSetting& a, const QVComSetting& b) {
    for (const Field<QVComSetting>& f : QVComSetting::fields()) {
        const QLatin1String name(f.name);
        // Left out of equality: a change of the connected scanner alone doesn't make two settings
        // differ.
        if (name == QLatin1String("WifiConnectedScanner")) continue;
        if (name == QLatin1String("ExtensionAppSettingsforDazu")) {
            if (!compareDictionaries(a.ExtensionAppSettingsforDazu, b.ExtensionAppSettingsforDazu))
                return false;
            continue;
        }
        // Other members are compared in their dictionary form.
        if (f.dictValue(a) != f.dictValue(b)) return false;
    }
    return true;
}

} // namespace qv::profiles
