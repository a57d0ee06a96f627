/*
 * Binds profiles, with their network-folder and cloud parts, to dictionary keys, and builds
 * descriptions in which secrets are masked. QVProfile::load sends nested objects through their own
 * loaders and reduces Labels to a list for the interface language. toDict merges the unclaimed
 * keys back in, then corrects the optional page size and strips the members that must not be
 * written. Equality goes through the field table but compares nested objects and free-form
 * dictionaries with their own comparisons.
 */
#include "qv/profiles/Profile.h"

#include "qv/profiles/Vocabulary.h"

#include <QSet>

namespace qv::profiles {

#define QV_FIELD(R, name) field<&R::name>(#name)

const QVNetworkFolderInfo::FieldTable& QVNetworkFolderInfo::fields() {
    using R = QVNetworkFolderInfo;
    static const FieldTable t{
        QV_FIELD(R, ServerHost), QV_FIELD(R, IpAddress),     QV_FIELD(R, FolderPath),
        QV_FIELD(R, User),       QV_FIELD(R, Password),      QV_FIELD(R, UseDomain),
        QV_FIELD(R, Domain),     QV_FIELD(R, IsRequestAuth), QV_FIELD(R, NotNeedAuthInfo)};
    return t;
}

namespace {
// The mask is the same eight asterisks for any non-empty text, so it doesn't show the length.
// Empty text stays empty, which lets a reader of the description see that a value is unset.
QString masked(const QString& secret) {
    return secret.isEmpty() ? QString() : QStringLiteral("********");
}
} // namespace

// User and Domain are masked as well as Password; host, address and folder path appear as they
// are.
QString QVNetworkFolderInfo::description() const {
    return QStringLiteral(
               "ServerHost = %1; IpAddress = %2; FolderPath = %3; User = %4; Password = %5; UseDomain = %6; "
               "Domain = %7; IsRequestAuth = %8; NotNeedAuthInfo = %9;")
        .arg(ServerHost, IpAddress, FolderPath, masked(User), masked(Password), UseDomain ? "true" : "false",
             masked(Domain), QString::number(IsRequestAuth), NotNeedAuthInfo ? "true" : "false");
}

const QVCloudCommon::FieldTable& QVCloudCommon::fields() {
    using R = QVCloudCommon;
    static const FieldTable t{QV_FIELD(R, AccountName),  QV_FIELD(R, DocTypeDefault),
                              QV_FIELD(R, ReleaseHold),  QV_FIELD(R, ProfileRevision),
                              QV_FIELD(R, ApiURL),       QV_FIELD(R, AuthURL),
                              QV_FIELD(R, NotifyURL),    QV_FIELD(R, AccessToken),
                              QV_FIELD(R, RefreshToken), QV_FIELD(R, IsCloudEnabled)};
    return t;
}

// ProfileRevision is the only name with a message here; the result is nullptr for the rest and
// must be tested before use.
const char* QVCloudCommon::wrongTypeMessage(const QString& name) {
    return name == QLatin1String("ProfileRevision") ? "Unsupport value tyep for the key name." : nullptr;
}

QVariantMap QVCloudCommon::toDict() const {
    // Only the returned dictionary loses the tokens; the object keeps them, and they remain rows
    // of the field table.
    QVariantMap d = _toDict();
    // The account's tokens stay with the cloud client; no profile dictionary carries them.
    d.remove(QStringLiteral("AccessToken"));
    d.remove(QStringLiteral("RefreshToken"));
    return d;
}

// Only the two tokens are masked. The account name and the URLs appear in full, so anything secret
// placed in a URL would show.
QString QVCloudCommon::description() const {
    return QStringLiteral(
               "AccountName = %1; DocTypeDefault = %2; ReleaseHold = %3; ProfileRevision = %4; ApiURL = %5; "
               "AuthURL = %6; NotifyURL = %7; AccessToken = %8; RefreshToken = %9; IsCloudEnabled = %10;")
        .arg(AccountName, QString::number(DocTypeDefault), QString::number(ReleaseHold),
             QString::number(ProfileRevision), ApiURL, AuthURL, NotifyURL, masked(AccessToken),
             masked(RefreshToken))
        .arg(IsCloudEnabled ? "true" : "false");
}

const QVProfile::FieldTable& QVProfile::fields() {
    using R = QVProfile;
    // Where two strings are given, the first is the name that load and operator== match, and the
    // second is the dictionary key. toDict needs the key instead, for example "Custom Pagesize"
    // for CustomPagesize.
    static const FieldTable t{
        QV_FIELD(R, ProfileID),
        field<&R::SettingName>("SettingName", "Setting Name"),
        QV_FIELD(R, Explanation),
        QV_FIELD(R, ProfileIcon),
        QV_FIELD(R, UserName),
        QV_FIELD(R, UserID),
        QV_FIELD(R, HostName),
        QV_FIELD(R, UserColor),
        QV_FIELD(R, AutoName),
        QV_FIELD(R, TemplateID),
        QV_FIELD(R, VIAqCloud),
        QV_FIELD(R, Destination),
        field<&R::SaveFolder>("SaveFolder", "Save Folder"),
        QV_FIELD(R, SharedFolder),
        QV_FIELD(R, Service),
        field<&R::ExtensionAppSettings>("ExtensionAppSettings", "Extension App Settings"),
        QV_FIELD(R, Labels),
        field<&R::FirstTimesScanInterval>("FirstTimesScanInterval", "First TimesScan Interval"),
        field<&R::OspreyContinueScanMode>("OspreyContinueScanMode", "Osprey ContinueScan Mode"),
        field<&R::SecondTimesScanInterval>("SecondTimesScanInterval", "Second TimesScan Interval"),
        field<&R::OspreyStartScanSetting>("OspreyStartScanSetting", "Osprey StartScan Setting"),
        field<&R::OspreyContinueScanSetting>("OspreyContinueScanSetting", "Osprey ContinueScan Setting"),
        field<&R::ContinueScanForFinch>("ContinueScanForFinch", "Continue Scan For Finch"),
        field<&R::ContinueScan>("ContinueScan", "Continue Scan"),
        field<&R::MixedPaperSizeScan>("MixedPaperSizeScan", "Mixed Paper Size Scan"),
        field<&R::MixedPaperSizeScanwithMultifeed>("MixedPaperSizeScanwithMultifeed",
                                                   "Mixed Paper Size Scan With Multifeed"),
        field<&R::CSProcessMode>("CSProcessMode", "CS Process Mode"),
        field<&R::CSPageSizeCode>("CSPageSizeCode", "CS Page Size Code"),
        field<&R::CSSepaPageSizeCode>("CSSepaPageSizeCode", "CS Sepa Page Size Code"),
        QV_FIELD(R, DocType),
        field<&R::PageSizeCode>("PageSizeCode", "Page Size Code"),
        field<&R::DocumentUnite>("DocumentUnite", "Document Unite"),
        field<&R::CustomPagesize>("CustomPagesize", "Custom Pagesize"),
        field<&R::PaperType>("PaperType", "Paper Type"),
        field<&R::BookDivideType>("BookDivideType", "Book Divide Type"),
        field<&R::PreCorrection>("PreCorrection", "Pre Correction"),
        field<&R::Multicrop>("Multicrop", "Multi crop"),
        field<&R::CheckGlazePaper>("CheckGlazePaper", "Check Glaze paper"),
        QV_FIELD(R, HighQualityImage),
        field<&R::DarkMode>("DarkMode", "Dark Mode"),
        field<&R::ContentsCorrectionType>("ContentsCorrectionType", "Contents Correction Type"),
        field<&R::ContentsCorrectionSetting>("ContentsCorrectionSetting", "Contents Correction Setting"),
        QV_FIELD(R, ReduceStraightLine),
        QV_FIELD(R, AppSettingsFolder),
        field<&R::NonViewer>("NonViewer", "Non Viewer"),
        field<&R::ApplicationID>("ApplicationID", "Application ID"),
        QV_FIELD(R, NotRegisterToDazu),
        QV_FIELD(R, QCloudCommon),
        QV_FIELD(R, QCloudConfig),
        QV_FIELD(R, Synchronized),
        QV_FIELD(R, Configs),
        QV_FIELD(R, WindowID),
        QV_FIELD(R, ResolutionX),
        QV_FIELD(R, ResolutionY),
        QV_FIELD(R, CompressionType),
        QV_FIELD(R, JpegQuality),
        QV_FIELD(R, EmailAddressIsEmpty),
        field<&R::ContinueScanForReturnPath>("ContinueScanForReturnPath", "Continue Scan For ReturnPath"),
        QV_FIELD(R, AutoScan),
        QV_FIELD(R, RPP),
        QV_FIELD(R, SNetworkFolderInfo),
        QV_FIELD(R, LongPageSizeScan),
        QV_FIELD(R, AutoDataSync),
        QV_FIELD(R, TemporaryScanInfo),
        field<&R::PaperTiltCorrection>("PaperTiltCorrection", "Paper Tilt Correction"),
        field<&R::FixedPositionUnite>("FixedPositionUnite", "Fixed Position Unite"),
        field<&R::DocumentUnitePosition>("DocumentUnitePosition", "Document Unite Position"),
        QV_FIELD(R, UseAISettings),
    };
    return t;
}

#undef QV_FIELD

namespace {

// Keys that toDict takes out. Their members stay in the field table, so operator== still compares
// them, and a profile rebuilt from its own dictionary can differ from the source in these values.
// Each has a key equal to its member name, which is why one list is enough.
constexpr const char* kNeverWritten[] = {"WindowID",        "ResolutionX", "ResolutionY",
                                         "CompressionType", "JpegQuality", "EmailAddressIsEmpty"};

// The labels of a per-language dictionary: the interface language's list, or none.
std::optional<QStringList> labelsFrom(const QVariant& v) {
    // Accepts both list types, since a QStringList put into a QVariant keeps its own type id;
    // toList converts either.
    if (v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList) {
        QStringList out;
        for (const QVariant& e : v.toList()) {
            // One element that isn't a string rejects the whole list, so partial labels are never
            // returned.
            if (e.typeId() != QMetaType::QString) return std::nullopt;
            out << e.toString();
        }
        return out;
    }
    // A value that is neither list nor map is reported as unusable, which differs from the empty
    // list returned for a missing language.
    if (v.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariantMap byLanguage = v.toMap();
    // The language is looked up on each call, so a later load follows a change of the interface
    // language.
    const QString name = templateLanguageCode(profileEnvironment().localLanguage());
    auto it = byLanguage.constFind(name);
    // With entries for "en" only and a code of "fr", the result is an empty list; there is no
    // fallback to another language.
    if (it == byLanguage.cend()) return QStringList();
    // The entry goes through the same checks as a plain list. If it is unusable, value_or turns
    // the failure into an empty list, so a map always gives a result.
    return labelsFrom(it.value()).value_or(QStringList());
}

} // namespace

QVProfile QVProfile::load(const QVariantMap& dict) const {
    // Unlike the other entries, Labels uses a lambda, because its value may be a per-language map
    // and not just a list.
    static const std::map<QString, MemberLoader> members{
        {"Configs", memberListLoader(QVConfig())},
        {"CustomPagesize", memberLoader(QVPageSize())},
        {"Labels",
         [](const QVariant& v, const QString&) -> std::optional<QVariant> {
             // Tests the optional, not the list, so an empty list still counts as a loaded value.
             if (auto labels = labelsFrom(v)) return QVariant(*labels);
             return std::nullopt;
         }},
        {"QCloudCommon", memberLoader(QVCloudCommon())},
        {"QCloudConfig", memberLoader(QVCloudConfig())},
        {"SNetworkFolderInfo", memberLoader(QVNetworkFolderInfo())},
    };
    QVProfile copy = loadWithMembers(*this, dict, members);
    // Replaces the unknown keys copied from this profile with those of the new dictionary. Since
    // only one language is kept from Labels, the others are not preserved here: Labels is a field,
    // so its key isn't unknown.
    copy.unknownKeys = keysOutsideFields<QVProfile>(dict);
    return copy;
}

QVariantMap QVProfile::toDict() const {
    // The merge comes first, because the steps below remove or overwrite keys in the combined
    // result.
    QVariantMap d = writtenOver(unknownKeys, _toDict());
    // An unset page size leaves no key at all, instead of an empty entry.
    if (!CustomPagesize)
        d.remove(QStringLiteral("Custom Pagesize"));
    else
        d.insert(QStringLiteral("Custom Pagesize"), CustomPagesize->_toDict());
    // Runs after the merge, so these keys are absent whichever side supplied them.
    for (const char* key : kNeverWritten)
        d.remove(QLatin1String(key));
    return d;
}

// Stops at the first difference. unknownKeys isn't a field and has no influence on the result.
bool operator==(const QVProfile& a, const QVProfile& b) {
    for (const Field<QVProfile>& f : QVProfile::fields()) {
        // The branches match member names, so renaming a row in fields() would silently send that
        // member to the general comparison at the end.
        const QLatin1String name(f.name);
        if (name == QLatin1String("ExtensionAppSettings")) {
            if (!compareDictionaries(a.ExtensionAppSettings, b.ExtensionAppSettings)) return false;
        } else if (name == QLatin1String("TemporaryScanInfo")) {
            if (!compareDictionaries(a.TemporaryScanInfo, b.TemporaryScanInfo)) return false;
        } else if (name == QLatin1String("CustomPagesize")) {
            // Compares the optional itself, so a profile without a custom size differs from one
            // that has it.
            if (a.CustomPagesize != b.CustomPagesize) return false;
        } else if (name == QLatin1String("QCloudCommon")) {
            if (!(a.QCloudCommon == b.QCloudCommon)) return false;
        } else if (name == QLatin1String("QCloudConfig")) {
            if (!(a.QCloudConfig == b.QCloudConfig)) return false;
        } else if (name == QLatin1String("SNetworkFolderInfo")) {
            if (!(a.SNetworkFolderInfo == b.SNetworkFolderInfo)) return false;
        } else if (name == QLatin1String("Configs")) {
            // Uses the comparison of the configurations themselves, not of their dictionary form.
            if (a.Configs != b.Configs) return false;
        } else if (f.dictValue(a) != f.dictValue(b)) {
            return false;
        }
    }
    return true;
}

} // namespace qv::profiles
