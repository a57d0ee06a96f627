/*
 * Supplies the fixed names, file URLs and small value conversions that the store relies on. The
 * directory functions join the name texts onto the application support folder and turn the result
 * into an encoded file URL; pathForFileURL goes the other way. A computed URL is kept once per
 * case, and a caller may set its own in its place. Text that matches no known value comes back as
 * nullopt.
 */
#include "QVDBManager/Constants.h"

#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"

#include <QUrl>

#include <mutex>

namespace qv::db {

const QString kLocalizationName = QStringLiteral("##LocalizationName##");

QString rawValue(QVBundleID id) {
    const QString prefix = QString::fromUtf8(qv::kSuitePrefix);
    return id == QVBundleID::qvDazu ? prefix + ".QuvindraDazu" : prefix + ".QuvindraDazu.QVDBManager";
}

// Compares whole strings, which matters because the dbManager text begins with the qvDazu text.
std::optional<QVBundleID> bundleIDFromRawValue(const QString& t) {
    for (auto c : {QVBundleID::qvDazu, QVBundleID::dbManager})
        if (rawValue(c) == t) return c;
    return std::nullopt;
}

QString rawValue(Platform p) {
    return p == Platform::win ? "Win" : "Mac";
}
std::optional<Platform> platformFromRawValue(const QString& t) {
    if (t == "Win") return Platform::win;
    if (t == "Mac") return Platform::mac;
    return std::nullopt;
}
QString rawValue(CompanyName) {
    return "Quelt";
}
QString rawValue(AppName) {
    return "Quvindra Zove";
}

QString rawValue(DefaultName n) {
    switch (n) {
    case DefaultName::xcdatamodelFile:
        return "Document";
    case DefaultName::storeFile:
        return "QuvindraDazu.sqlite";
    case DefaultName::managedDir:
        return "Managed";
    case DefaultName::contentDir:
        return "Content";
    case DefaultName::rawDir:
        return "raw";
    case DefaultName::thumbnailDir:
        return "thumbnail";
    }
    return {};
}

// Tries the listed cases one by one, so a new DefaultName must be added here as well as to the
// switch above.
std::optional<DefaultName> defaultNameFromRawValue(const QString& t) {
    for (auto n : {DefaultName::xcdatamodelFile, DefaultName::storeFile, DefaultName::managedDir,
                   DefaultName::contentDir, DefaultName::rawDir, DefaultName::thumbnailDir})
        if (rawValue(n) == t) return n;
    return std::nullopt;
}

QString fileURLForPath(const QString& path, bool isDirectory) {
    QString p = path;
    if (isDirectory && !p.endsWith('/')) p += '/';
    return QString::fromUtf8(QUrl::fromLocalFile(p).toEncoded());
}

QString pathForFileURL(const QString& url) {
    return QUrl(url).toLocalFile();
}

// The store file lies in Managed, while raw and thumbnail lie one level deeper in Managed/Content.
// Nothing is created on disk, and without a support folder there is no URL for any case.
std::optional<QString> DefaultPathDirectory::url(Case c) {
    const std::string support = qv::paths::applicationSupportDir();
    if (support.empty()) return std::nullopt;
    const QString containerPath = QString::fromStdString(support) + "/" + rawValue(CompanyName::quelt) + "/" +
                                  rawValue(AppName::qvDazu);
    const QString managedPath = containerPath + "/" + rawValue(DefaultName::managedDir);
    const QString contentPath = managedPath + "/" + rawValue(DefaultName::contentDir);
    switch (c) {
    case container:
        return fileURLForPath(containerPath, true);
    case managed:
        return fileURLForPath(managedPath, true);
    case content:
        return fileURLForPath(contentPath, true);
    case store:
        return fileURLForPath(managedPath + "/" + rawValue(DefaultName::storeFile), false);
    case raw:
        return fileURLForPath(contentPath + "/" + rawValue(DefaultName::rawDir), true);
    case thumbnail:
        return fileURLForPath(contentPath + "/" + rawValue(DefaultName::thumbnailDir), true);
    }
    return std::nullopt;
}

namespace {
// Both arrays are indexed by the Case value, so the cases must stay within 0 to 5 unless the
// arrays grow.
struct StoredLocations {
    std::once_flag once[6];
    std::optional<QString> value[6];
};
StoredLocations& stored() {
    static StoredLocations s;
    return s;
}
} // namespace

std::optional<QString> DefaultPathDirectory::storedURL(Case c) {
    auto& s = stored();
    // The first result is kept, even when it is nullopt, so a support folder that turns up later
    // is not noticed.
    std::call_once(s.once[c], [&] { s.value[c] = url(c); });
    return s.value[c];
}

void DefaultPathDirectory::setStoredURL(Case c, std::optional<QString> u) {
    auto& s = stored();
    // Uses up the once flag, so that a later storedURL does not compute a URL over the one set
    // here.
    std::call_once(s.once[c], [] {});
    s.value[c] = std::move(u);
}

QString rawValue(NameFormat f) {
    return f == NameFormat::thumbnail ? "%d.thumbnail.jpg" : "%d.bookmark";
}
QString thumbnailName(qint64 page) {
    return QString::number(page) + ".thumbnail.jpg";
}
QString bookmarkName(qint64 page) {
    return QString::number(page) + ".bookmark";
}

// Only 1 and 2 name a side; 0 or 3, for example, gives nullopt.
std::optional<SheetSide> sheetSideFromRawValue(qint64 raw) {
    if (raw == 1) return SheetSide::front;
    if (raw == 2) return SheetSide::back;
    return std::nullopt;
}

static QVOperations gDefaultOperations;
// The caller gets its own object; to change the default, pass the new value to setDefaultValue.
QVOperations QVOperations::defaultValue() {
    return gDefaultOperations;
}
void QVOperations::setDefaultValue(QVOperations v) {
    gDefaultOperations = v;
}

} // namespace qv::db
