#include "SettingsLookups.h"

#include "MRCCommon.h"

#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/plist/QtPlist.h"

namespace qv::reg {

namespace {

constexpr int64_t kNoOCRLanguage = 99;
constexpr int64_t kReceiptDefaultLanguage = 1000;

QVariantMap commonGroup() {
    return getPreferencesForQuvindraDazuSetting().value_or(QVariantMap()).value("Common").toMap();
}

std::optional<int64_t> numberAt(const QVariantMap& m, const char* key) {
    return qv::plist::variantAsInteger(m.value(QLatin1String(key)));
}

// The scan settings' group of a content kind; kinds other than 2 to 4 read the document group.
QVariantMap scanGroup(const QVariantMap& settings, int64_t contentType) {
    const char* group = "Document Settings";
    if (contentType == 2) group = "Card Settings";
    if (contentType == 3) group = "Receipt Settings";
    if (contentType == 4) group = "Photo Settings";
    return settings.value(QLatin1String(group)).toMap();
}

QVariantMap readDictionary(const QString& path) {
    if (path.isEmpty()) return {};
    return qv::plist::readPlist(path).toMap();
}

} // namespace

std::optional<QVariantMap> getPreferencesForQuvindraDazuSetting() {
    const QString path = QString::fromStdString(qv::paths::preferencesDir()) + u'/' +
                         QLatin1String(qv::kSuitePrefix) + QStringLiteral(".QuvindraDazuSetting.plist");
    const QVariant v = qv::plist::readPlist(path);
    if (v.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return v.toMap();
}

int64_t getOCRLanguageFromSettingFile(QVContentType contentType) {
    const QVariantMap lang = commonGroup().value("OCRLang").toMap();
    switch (contentType) {
    case QVContentType::Doc:
        return numberAt(lang, "Document").value_or(kNoOCRLanguage);
    case QVContentType::Card:
        return numberAt(lang, "Card").value_or(kNoOCRLanguage);
    case QVContentType::recepit:
        return numberAt(lang, "Receipt").value_or(kReceiptDefaultLanguage);
    case QVContentType::Photo:
        break;
    }
    return kNoOCRLanguage;
}

DazuFolderType getFolderTypeFromSettingFile() {
    const QVariantMap folder = commonGroup().value("Folder").toMap();
    auto type = numberAt(folder, "FolderType");
    if (!type) type = numberAt(folder, "RootFolderType");
    // Only 1 names a network volume; any other number reads as local.
    return type == 1 ? DazuFolderType::Net : DazuFolderType::Local;
}

bool isNeedFeedback() {
    const QVariant v = commonGroup().value("InfoAutoHosei");
    return v.typeId() == QMetaType::Bool ? v.toBool() : true;
}

int64_t getOCRLanguageFromScanSettingFile(QVContentType contentType, const QString& settingFilePath) {
    return numberAt(scanGroup(readDictionary(settingFilePath), int64_t(contentType)), "OCR Lang")
        .value_or(kNoOCRLanguage);
}

int64_t Common::getTitleExtractMode(const QString& settingPath, int64_t contentType) {
    return numberAt(scanGroup(readDictionary(settingPath), contentType), "Get Title").value_or(1);
}

QString Common::trimContentTitle(const QString& title) {
    return substringToIndexEnsureCharacterIntegrity(title, 64);
}

QString Common::trimString(const QString& string, qsizetype length) {
    return string.size() <= length ? string : string.left(std::max<qsizetype>(0, length));
}

std::optional<QString> Common::getTitle(const std::optional<QString>& title) {
    if (!title) return std::nullopt;
    QString t = QString::fromUtf8(title->toUtf8());
    t.remove(u'/');
    t.remove(u':');
    while (t.startsWith(u'.'))
        t.remove(0, 1);
    return t;
}

} // namespace qv::reg
