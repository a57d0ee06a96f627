/*
 * Keeps scan settings per document type and the cloud account's data in one map that is mirrored
 * to a property list file. Defaults() loads the map once and hands out a reference to it; changes
 * are made in that map, and synchronize() then writes the whole map to disk. A setting object
 * replaces its document type's entry on construction and reads it back through its own setters,
 * each of which stores its value again. The account functions share the map under a separate key,
 * but save tokens to the keyring instead of the file.
 */
#include "qv/cloud/account/QCImageProcessingSetting.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/keychain/Keychain.h"
#include "qv/plist/QtPlist.h"
#include "qv/strings/LocalizedString.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace qv::cloud::account {

namespace {

constexpr char kFile[] = "QCImageProcessingSetting";
const QString kAccountInfo = QStringLiteral("ACCOUNT_INFO");
const QString kUnclassified = QStringLiteral("unclassified");
const QString kScannerSetting = QStringLiteral("scanner_setting");

// Top-level keys that synchronize() leaves out of the file. They stay in the map in memory, so
// they last only as long as the process.
QStringList& ignored() {
    static QStringList keys;
    return keys;
}

// The bridge's two tokens, one keyring item each.
qv::keychain::Attributes tokenItem(const char* which) {
    // Saving, finding and removing all build the item here. Changing the service or account text
    // would leave tokens stored under the old one unfound.
    qv::keychain::Attributes item;
    item.service = "jp.co.quelt.QuvindraDazu.cloudbridge";
    item.account = which;
    item.label = std::string("Quvindra Zove cloud bridge ") + which;
    return item;
}

// Any status other than success counts as no token, so a keyring that cannot be read looks the
// same as one without the item.
std::optional<QString> readToken(const char* which) {
    std::string secret;
    if (qv::keychain::defaultStore().find(tokenItem(which), &secret) != qv::keychain::kSuccess)
        return std::nullopt;
    return QString::fromStdString(secret);
}

void removeTokens() {
    qv::keychain::defaultStore().remove(tokenItem("access"));
    qv::keychain::defaultStore().remove(tokenItem("refresh"));
}

// Merges one value into the dictionary stored under top and writes the file. A missing value, an
// empty key or an empty top changes nothing and gives false. False can also mean that the write
// failed, in which case the map in memory already holds the new value.
bool setIn(const QString& top, const std::optional<QVariant>& value, const QString& key) {
    if (!value || key.isEmpty() || top.isEmpty()) return false;
    QVariantMap& defaults = Defaults();
    // toMap() returns a copy, so the changed dictionary has to be inserted again below.
    QVariantMap inner = defaults.value(top).toMap();
    inner.insert(key, *value);
    defaults.insert(top, inner);
    return synchronize(defaults);
}

// Puts a capital at the start of each word and lower case elsewhere. A word starts after any
// character that is neither letter nor digit: "my card" gives "My Card", while "3d" stays "3d"
// because the digit already began the word.
QString capitalised(const QString& text) {
    QString out = text.toLower();
    bool start = true;
    for (QChar& c : out) {
        if (start && c.isLetter()) c = c.toUpper();
        start = !c.isLetterOrNumber();
    }
    return out;
}

// An absent key and a stored null both give no value, so callers can supply one default for the
// two cases.
std::optional<QString> textIn(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    if (!v.isValid() || isNullValue(v)) return std::nullopt;
    return textForm(v);
}

} // namespace

QString DefaultsPlistPath() {
    return QString::fromStdString(qv::paths::preferencesDir()) +
           QStringLiteral("/jp.co.quelt.QuvindraDazu-info.plist");
}

// Callers receive a reference to the single shared map, so a change made through it is visible
// everywhere at once but reaches the disk only with synchronize().
QVariantMap& Defaults() {
    static QVariantMap defaults = [] {
        const QString path = DefaultsPlistPath();
        const QVariant read = QFileInfo::exists(path) ? qv::plist::readPlist(path) : QVariant();
        // A missing file, or one whose root is not a dictionary, falls through and is replaced by
        // an empty one. synchronize() must not call Defaults() itself: it runs here while the
        // static is still being initialised, and re-entering that initialisation is undefined.
        if (read.typeId() == QMetaType::QVariantMap) return read.toMap();
        QVariantMap empty;
        synchronize(empty);
        return empty;
    }();
    return defaults;
}

bool synchronize(const QVariantMap& dictionary) {
    // The ignored keys are removed from a copy, so the caller's map keeps them.
    QVariantMap copy = dictionary;
    for (const QString& key : ignored())
        copy.remove(key);
    const QString path = DefaultsPlistPath();
    // QSaveFile does not create missing directories.
    QDir().mkpath(QFileInfo(path).path());
    bool ok = false;
    const QByteArray data = qv::plist::toPlistData(copy, qv::plist::Format::Xml, &ok);
    // Returning before the file is opened leaves the existing file as it was when the map cannot
    // be converted.
    if (!ok) return false;
    // QSaveFile writes to a temporary file and replaces the real one on commit. The && chain skips
    // the commit after a failed or short write, so the previous contents survive.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
}

// Takes effect with the next synchronize(); nothing is written here. Duplicates are not filtered
// out.
void addIgnoreSynchronizeKeys(const QStringList& keys) {
    ignored().append(keys);
}

// removeAll drops every copy of a key, so one removal undoes any number of additions.
void removeIgnoreSynchronizeKeys(const QStringList& keys) {
    for (const QString& key : keys)
        ignored().removeAll(key);
}

QStringList ignoreSynchronizeKeys() {
    return ignored();
}

// Removes a whole top-level entry, for example all settings of one document type, not a single
// value inside it.
void ResetDetaults(const QString& key) {
    Defaults().remove(key);
    synchronize(Defaults());
}

bool SetImageProcessingSettingToUserDefaults(const QString& documentType,
                                             const std::optional<QVariant>& value, const QString& key) {
    return setIn(documentType, value, key);
}

bool SetDefaultIPSValue(const std::optional<QVariant>& value, const QString& key) {
    return setIn(kUnclassified, value, key);
}

// Gives no value only if the key is absent; a stored null comes back as a QVariant.
std::optional<QVariant> DefaultIPSValueForKey(const QString& key) {
    const QVariantMap inner = Defaults().value(kUnclassified).toMap();
    const auto it = inner.constFind(key);
    if (it == inner.constEnd()) return std::nullopt;
    return *it;
}

bool SetScannerSettingToUserDefault(const std::optional<QVariant>& value, const QString& key) {
    return setIn(kScannerSetting, value, key);
}

// The name becomes part of a string table key: "Root" looks up "SaveFolder_Root". Without a name
// there is no lookup and the result is empty.
QString GetSaveFolder(const std::optional<QString>& name) {
    if (!name) return QString("");
    return qv::strings::localizedString(QStringLiteral("SaveFolder_%1").arg(*name));
}

QString GetStringDate() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// ---- the bridge's account

bool saveAccountInfo(const AccountInfo* controller, bool withTokens) {
    if (!controller) return false;
    QVariantMap& defaults = Defaults();
    // Starts from the stored entry, so fields that the controller has no value for keep what was
    // saved before.
    QVariantMap info = defaults.value(kAccountInfo).toMap();
    // A token without a value leaves its keyring item alone. The two token keys are taken out of
    // the dictionary so that the file written below no longer carries them.
    if (withTokens) {
        if (controller->accessToken)
            qv::keychain::defaultStore().save(tokenItem("access"), controller->accessToken->toStdString());
        if (controller->refreshToken)
            qv::keychain::defaultStore().save(tokenItem("refresh"), controller->refreshToken->toStdString());
        info.remove(QStringLiteral("ACCESS_TOKEN"));
        info.remove(QStringLiteral("REFRESH_TOKEN"));
    }
    const std::pair<const char*, const std::optional<QString>*> fields[] = {
        {"USER_NAME", &controller->userName},
        {"REGION_URL", &controller->regionURL},
        {"REGION_AUTHOR_URL", &controller->regionAuthorURL},
        {"USER_LOCALE", &controller->locale}};
    // The table holds pointers to the optionals: *value is the optional tested here and **value is
    // its text.
    for (const auto& [key, value] : fields)
        if (*value) info.insert(QLatin1String(key), **value);
    defaults.insert(kAccountInfo, info);
    return synchronize(defaults);
}

// Forgets the account entirely, user name included. The result reports the file write only, not
// the keyring removal.
bool clearAccountInfo() {
    Defaults().remove(kAccountInfo);
    removeTokens();
    return synchronize(Defaults());
}

// Replaces the account entry with one that holds at most the user name, so the region addresses
// and the locale go as well. Without a user name the entry is empty, and readAccountInfo then
// treats it as no account.
bool logOutAccount(const AccountInfo* controller) {
    if (!controller) return false;
    QVariantMap info;
    if (controller->userName) info.insert(QStringLiteral("USER_NAME"), *controller->userName);
    Defaults().insert(kAccountInfo, info);
    removeTokens();
    return synchronize(Defaults());
}

void readAccountInfo(AccountInfo* controller) {
    if (!controller) return;
    const QVariantMap info = Defaults().value(kAccountInfo).toMap();
    // With no stored account the controller is left untouched and the keyring is not asked. Past
    // this point each field read below is overwritten, also with no value when its key is absent.
    if (info.isEmpty()) return;
    // An earlier version kept the tokens in the file; they are still read from there.
    controller->accessToken = readToken("access");
    // The keyring has priority; the file's entry counts only if the keyring gave no token.
    if (!controller->accessToken) controller->accessToken = textIn(info, "ACCESS_TOKEN");
    controller->refreshToken = readToken("refresh");
    if (!controller->refreshToken) controller->refreshToken = textIn(info, "REFRESH_TOKEN");
    controller->userName = textIn(info, "USER_NAME");
    controller->regionURL = textIn(info, "REGION_URL");
    controller->regionAuthorURL = textIn(info, "REGION_AUTHOR_URL");
    controller->locale = textIn(info, "USER_LOCALE");
}

// Fills in the country field alone and leaves the other fields of the controller as they are.
void readCountryInfo(AccountInfo* controller) {
    if (!controller) return;
    const QVariantMap info = Defaults().value(kAccountInfo).toMap();
    if (info.isEmpty()) return;
    controller->countryInfo = textIn(info, "COUNTRY_INFO");
}

// ---- the setting

namespace {
// Replaces nulls with empty text, because a property list has no null and the entry is about to be
// written to one. No settings at all give an empty dictionary.
QVariantMap cleaned(const std::optional<QVariantMap>& settings) {
    QVariantMap out = settings.value_or(QVariantMap());
    for (auto it = out.begin(); it != out.end(); ++it)
        if (isNullValue(*it)) *it = QString("");
    return out;
}
} // namespace

QCImageProcessingSetting::QCImageProcessingSetting(const QString& documentType,
                                                   const std::optional<QVariantMap>& settings)
    : QCBaseObject(QVariantMap{{documentType, cleaned(settings)}}), documentType_(documentType),
      docIconName_(QStringLiteral("osx_icn_") + documentType) {
    // Replaces the whole entry, unlike the setters, which merge single keys. Values stored earlier
    // for this document type and not passed in are gone afterwards.
    Defaults().insert(documentType, cleaned(settings));
    // A failed write is only logged; the object goes on with the values held in memory.
    if (!synchronize(Defaults()))
        qv::logError(kFile, "initWithDocumentType:withSettings:", __LINE__, std::string("Write file failed"));
    // Has to follow the insert above, since it fills the members from the shared map and not from
    // the constructor's argument.
    synchronizeSettings();
}

// Loads the members from the stored entry. Most go through setters that write again, so loading
// also stores defaults for absent keys, such as 0 for a number and "none" for a service. The
// result is true whatever those writes return.
bool QCImageProcessingSetting::synchronizeSettings() {
    // This copy must be taken before the first setter runs: setStrExServiceType stores empty
    // folder values in the shared map, and the real ones then survive only here.
    const QVariantMap s = Defaults().value(documentType_).toMap();
    auto integer = [&](const char* key) { return integerReading(s.value(QLatin1String(key))); };
    auto flag = [&](const char* key) { return booleanReading(s.value(QLatin1String(key))); };
    auto text = [&](const char* key) { return textIn(s, key); };
    setAutoRotation(flag("auto_rotation"));
    // Must come before the three folder setters, because it clears folder id, path and name. In
    // the other order the loaded folder would be lost.
    setStrExServiceType(text("external_service").value_or(QStringLiteral("none")));
    setFolderId(text("folder_id"));
    setFolderName(text("folder_title"));
    setFolderPath(text("folder_path"));
    setFileFormat(uint64_t(integer("file_format")));
    setStrSyncExServiceType(text("sync_external_service").value_or(QStringLiteral("none")));
    setExServiceType(integer("external_service_type"));
    setExServiceAuthenticated(integer("external_service_authenticated"));
    setEDocMode(integer("e_document_mode"));
    setBusinessMode(uint64_t(integer("for_business_mode")));
    setPdfFileSplit(text("pdf_file_split"));
    setPdfSearchable(flag("pdf_searchable"));
    setPdfSearchMode(integer("pdf_search_mode"));
    setPdfSearchLang(integer("pdf_search_lang"));
    setFileNameRules(integer("filename_rules"));
    setFileNameDateFormat(integer("filename_date_format"));
    setFileNameDateOption(integer("filename_date_option"));
    setFileNameFixed(text("filename_fixed"));
    setFileNameDateType(integer("filename_datetype"));
    setOcrLang(integer("ocr_lang"));
    setFilenameExtractRule(text("filename_extract_rule"));
    // From here on the members are assigned directly, so absent keys read as 0 without being added
    // to the file.
    resolution = uint64_t(integer("resolution"));
    colorMode = uint64_t(integer("color_mode"));
    paperHandling = uint64_t(integer("paper_handling"));
    quality = uint64_t(integer("quality"));
    transferFileType = integer("transfer_file_type");
    ocrCountry = integer("ocr_country");
    return true;
}

// Each type has a bit of its own. The comparison is case-sensitive, and any other name, such as
// "Card", gives 16.
uint64_t QCImageProcessingSetting::docType() const {
    if (documentType_ == QLatin1String("document")) return 1;
    if (documentType_ == QLatin1String("card")) return 2;
    if (documentType_ == QLatin1String("receipt")) return 4;
    if (documentType_ == QLatin1String("photo")) return 8;
    return 16;
}

// The outcome of the write is not passed on, so a setter's member holds the new value even if
// storing it failed.
void QCImageProcessingSetting::write(const char* key, const QVariant& value) {
    SetImageProcessingSettingToUserDefaults(documentType_, value, QLatin1String(key));
}

// Encodes the split as one text: type 0 with count 3 gives "p_3", type 1 gives "s_3". Any other
// type, or a count below 1, is stored as "0", which the two readers below take as no split.
void QCImageProcessingSetting::setPDFFileSplitWithType(int64_t type, int64_t count) {
    if ((type != 0 && type != 1) || count < 1) {
        setPdfFileSplit(QStringLiteral("0"));
        return;
    }
    setPdfFileSplit(
        QStringLiteral("%1_%2").arg(type == 0 ? QStringLiteral("p") : QStringLiteral("s")).arg(count));
}

// Reverses the encoding above: "p_3" gives 0 and "S_3" gives 1. No value, "0", an unknown letter
// or a text without exactly one underscore gives -1.
int64_t QCImageProcessingSetting::getPDFFileSplitTypeWithSplit(const std::optional<QString>& split) {
    if (!split || *split == QLatin1String("0")) return -1;
    const QStringList parts = split->split(QLatin1Char('_'));
    if (parts.size() != 2) return -1;
    if (parts[0].compare(QLatin1String("p"), Qt::CaseInsensitive) == 0) return 0;
    if (parts[0].compare(QLatin1String("s"), Qt::CaseInsensitive) == 0) return 1;
    return -1;
}

// Reads only the part behind the underscore, so "p_3" gives 3. The letter is not checked here:
// "x_5" gives 5 although its type is -1.
int64_t QCImageProcessingSetting::getPDFFileSplitCountWithSplit(const std::optional<QString>& split) {
    if (!split || *split == QLatin1String("0")) return 0;
    const QStringList parts = split->split(QLatin1Char('_'));
    if (parts.size() != 2) return 0;
    return integerReading(parts[1]);
}

// Builds the default folder text from service and document type. For "dropbox", a receipt gives
// the Root text, a slash and the Receipt text, while "document" and unknown types stay at the
// root. A service that is not handled here, including "none", gives the NA text.
QString QCImageProcessingSetting::getDestinationFolder() const {
    const QString service = strExServiceType_.toLower();
    if (service == QLatin1String("evernote"))
        return docType() == 16 ? GetSaveFolder(QStringLiteral("Document"))
                               : GetSaveFolder(capitalised(documentType_));
    // The entries must be in lower case, because the service name is lowered before the lookup.
    static const QStringList rooted{"dropbox", "googledrive", "onedrive", "onedrive for business", "box"};
    if (rooted.contains(service)) {
        QString folder = GetSaveFolder(QStringLiteral("Root"));
        if (docType() != 1 && docType() != 16)
            folder += QLatin1Char('/') + GetSaveFolder(capitalised(documentType_));
        return folder;
    }
    return GetSaveFolder(QStringLiteral("NA"));
}

// A stored path wins. Without one, an empty folder id means that no folder was chosen and the
// service's default is shown; otherwise the folder's name stands in for the path.
QString QCImageProcessingSetting::folderPath() const {
    if (!folderPath_.isEmpty()) return folderPath_;
    if (folderId_.isEmpty()) return getDestinationFolder();
    return folderName_;
}

void QCImageProcessingSetting::setAutoRotation(bool value) {
    autoRotation_ = value;
    write("auto_rotation", qlonglong(value ? 1 : 0));
}
// A folder belongs to the service it was chosen in, so setting the service empties id, path and
// name, even if the service is the same as before. Set the folder after the service, never the
// other way round.
void QCImageProcessingSetting::setStrExServiceType(const QString& value) {
    strExServiceType_ = value;
    write("external_service", value);
    setFolderId(QString(""));
    setFolderPath(QString(""));
    setFolderName(QString(""));
}
void QCImageProcessingSetting::setStrSyncExServiceType(const QString& value) {
    strSyncExServiceType_ = value;
    write("sync_external_service", value);
}
// No value is stored as empty text, which is what folderPath() tests for.
void QCImageProcessingSetting::setFolderId(const std::optional<QString>& value) {
    folderId_ = value.value_or(QString(""));
    write("folder_id", folderId_);
}
void QCImageProcessingSetting::setFolderPath(const std::optional<QString>& value) {
    folderPath_ = value.value_or(QString(""));
    write("folder_path", folderPath_);
}
void QCImageProcessingSetting::setFolderName(const std::optional<QString>& value) {
    folderName_ = value.value_or(QString(""));
    write("folder_title", folderName_);
}
// No value clears the member but writes nothing, so loading an entry without this key does not add
// it. A value stored earlier stays in the map.
void QCImageProcessingSetting::setPdfFileSplit(const std::optional<QString>& value) {
    pdfFileSplit_ = value;
    if (value) write("pdf_file_split", *value);
}
void QCImageProcessingSetting::setFileNameFixed(const std::optional<QString>& value) {
    fileNameFixed_ = value;
    if (value) write("filename_fixed", *value);
}
void QCImageProcessingSetting::setFilenameExtractRule(const std::optional<QString>& value) {
    filenameExtractRule_ = value;
    if (value) write("filename_extract_rule", *value);
}
// Flags are stored as 1 or 0, not as booleans; booleanReading turns them back when the entry is
// loaded.
void QCImageProcessingSetting::setPdfSearchable(bool value) {
    pdfSearchable_ = value;
    write("pdf_searchable", qlonglong(value ? 1 : 0));
}

// Defines a setter that updates the member and then stores the number. Every number is converted
// to qlonglong first, so signed and unsigned members reach the map as one variant type.
#define QC_IPS_NUMBER(Type, setter, member, key)                                                             \
    void QCImageProcessingSetting::setter(Type value) {                                                      \
        member = value;                                                                                      \
        write(key, qlonglong(value));                                                                        \
    }

// Each key must match the one synchronizeSettings() reads for the same setter; with a different
// spelling the value would be written but not loaded again.
QC_IPS_NUMBER(uint64_t, setFileFormat, fileFormat_, "file_format")
QC_IPS_NUMBER(int64_t, setExServiceType, exServiceType_, "external_service_type")
QC_IPS_NUMBER(int64_t, setExServiceAuthenticated, exServiceAuthenticated_, "external_service_authenticated")
QC_IPS_NUMBER(int64_t, setEDocMode, eDocMode_, "e_document_mode")
QC_IPS_NUMBER(uint64_t, setBusinessMode, businessMode_, "for_business_mode")
QC_IPS_NUMBER(int64_t, setPdfSearchMode, pdfSearchMode_, "pdf_search_mode")
QC_IPS_NUMBER(int64_t, setPdfSearchLang, pdfSearchLang_, "pdf_search_lang")
QC_IPS_NUMBER(int64_t, setFileNameRules, fileNameRules_, "filename_rules")
QC_IPS_NUMBER(int64_t, setFileNameDateFormat, fileNameDateFormat_, "filename_date_format")
QC_IPS_NUMBER(int64_t, setFileNameDateOption, fileNameDateOption_, "filename_date_option")
QC_IPS_NUMBER(int64_t, setFileNameDateType, fileNameDateType_, "filename_datetype")
QC_IPS_NUMBER(int64_t, setOcrLang, ocrLang_, "ocr_lang")

} // namespace qv::cloud::account
