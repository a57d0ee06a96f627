/*
 * Describes a hand-over of contents from one app to another, and turns that description into keyed
 * archives and back. The sender side builds a record with make() and writes it with
 * archivedData(); unarchive() rebuilds it through initWithCoder(), and readResultContent() later
 * picks up what was left in the results folder. App identities come from a replaceable resolver
 * or, failing that, from the running process. The process-wide settings sit in function-local
 * statics behind two mutexes, and defaultFrom() takes the second before the first.
 */
#include "QVHExchangeData/QVHSendInfo.h"

#include "Internal.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUuid>

#include <mutex>
#include <unistd.h>

using namespace qvh::detail;

// ---- Bundles the running process knows ----
namespace {

// Guards the resolver, the identifier override and its flag together. It isn't recursive, so code
// holding it must not call mainBundleIdentifier().
std::mutex& bundleLock() {
    static std::mutex m;
    return m;
}

QVHAppInfo::BundleResolver& resolver() {
    static QVHAppInfo::BundleResolver r;
    return r;
}

std::optional<QString>& mainIdentifierOverride() {
    static std::optional<QString> id;
    return id;
}

// Tells "never set" apart from "set to nullopt": after setMainBundleIdentifier(std::nullopt),
// mainBundleIdentifier() reports no identifier instead of falling back to the Qt application
// names.
bool& mainIdentifierSet() {
    static bool set = false;
    return set;
}

// canonicalFilePath() is empty for a path that doesn't exist; returning the input then keeps two
// different missing paths from comparing equal.
QString canonical(const QString& path) {
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? path : c;
}

} // namespace

void QVHAppInfo::setBundleResolver(BundleResolver r) {
    std::lock_guard<std::mutex> g(bundleLock());
    resolver() = std::move(r);
}

void QVHAppInfo::setMainBundleIdentifier(std::optional<QString> identifier) {
    std::lock_guard<std::mutex> g(bundleLock());
    mainIdentifierOverride() = std::move(identifier);
    mainIdentifierSet() = true;
}

std::optional<QString> QVHAppInfo::mainBundleIdentifier() {
    {
        std::lock_guard<std::mutex> g(bundleLock());
        if (mainIdentifierSet()) return mainIdentifierOverride();
    }
    // Joined in the order given, without reversing the domain: "example.org" and "Viewer" give
    // "example.org.Viewer".
    const QString domain = QCoreApplication::organizationDomain();
    const QString name = QCoreApplication::applicationName();
    if (domain.isEmpty() || name.isEmpty()) return std::nullopt;
    return domain + QLatin1Char('.') + name;
}

QUrl QVHAppInfo::mainBundleURL() {
    char buf[4096];
    // readlink() returns a length and writes no terminating NUL, so the array below is built from
    // n. Zero or -1 yields an empty URL.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) return {};
    return qvh::fileURLWithPath(QFile::decodeName(QByteArray(buf, int(n))), false);
}

// ---- QVHAppInfo ----
QVHAppInfo::QVHAppInfo(std::optional<QString> bundleIdentifier, QUrl bundleURL)
    : bundleIdentifier_(std::move(bundleIdentifier)), bundleURL_(std::move(bundleURL)) {}

QVHAppInfo::~QVHAppInfo() = default;

QVHAppInfoRef QVHAppInfo::withBundleIdentifier(const QString& identifier) {
    // The resolver is copied under the lock and called after its release, so a callback may use
    // this class again, and the fallback can take the same mutex in mainBundleIdentifier().
    BundleResolver r;
    {
        std::lock_guard<std::mutex> g(bundleLock());
        r = resolver();
    }
    QUrl url;
    // Without a callback, the running process is the one app that can be located. Any other
    // identifier still gives an object, with an empty URL.
    if (r.urlForIdentifier)
        url = r.urlForIdentifier(identifier);
    else if (mainBundleIdentifier() == identifier)
        url = mainBundleURL();
    return std::make_shared<QVHAppInfo>(identifier, url);
}

QVHAppInfoRef QVHAppInfo::withBundleURL(const QUrl& url) {
    BundleResolver r;
    {
        std::lock_guard<std::mutex> g(bundleLock());
        r = resolver();
    }
    std::optional<QString> identifier;
    // The two callbacks are tested separately, so a resolver may supply just one. The fallback
    // compares canonical paths, which lets a symlink to the executable match; an unmatched URL
    // leaves the identifier unset.
    if (r.identifierForURL)
        identifier = r.identifierForURL(url);
    else if (!url.isEmpty() && canonical(qvh::pathOfURL(url)) == canonical(qvh::pathOfURL(mainBundleURL())))
        identifier = mainBundleIdentifier();
    return std::make_shared<QVHAppInfo>(identifier, url);
}

// Unset parts are left out rather than written as empty values.
QVariantMap QVHAppInfo::encodeWithCoder() const {
    QVariantMap a;
    if (bundleIdentifier()) a.insert(QString::fromLatin1(kBundleIdentifier), *bundleIdentifier());
    if (!bundleURL().isEmpty())
        a.insert(QString::fromLatin1(kBundleURL), QVHKeyedArchiver::encodeURL(bundleURL()));
    return a;
}

// Doesn't reject a record: a URL that fails to decode becomes an empty one, and the result is
// never null.
QVHAppInfoRef QVHAppInfo::initWithCoder(QVHKeyedUnarchiver& coder, const QVariantMap& a) {
    return std::make_shared<QVHAppInfo>(
        stringValue(a.value(QString::fromLatin1(kBundleIdentifier))),
        coder.decodeURL(a.value(QString::fromLatin1(kBundleURL))).value_or(QUrl()));
}

QByteArray QVHAppInfo::archivedData() const {
    return QVHKeyedArchiver::archivedData(QString::fromLatin1(kArchiveType), encodeWithCoder());
}

// Compares the URLs as stored, without resolving links, so two spellings of one location are
// unequal here although withBundleURL() would match both to the running process.
bool QVHAppInfo::operator==(const QVHAppInfo& o) const {
    return bundleIdentifier() == o.bundleIdentifier() && bundleURL() == o.bundleURL();
}

// ---- QVHSendInfo ----
QVHSendInfo::QVHSendInfo(QVHAppInfoRef from, QVHAppInfoRef to, QString sendInfoID,
                         std::vector<QVHContentInfoRef> contents, const QUrl& tempSaveFolder,
                         const QUrl& tempResultsFolder)
    : from_(std::move(from)), to_(std::move(to)), sendInfoID_(std::move(sendInfoID)),
      contents_(std::move(contents)),
      tempSaveFolder_(qvh::fileURLWithPath(qvh::pathOfURL(tempSaveFolder), true)) {
    // Builds on tempSaveFolder_, already initialised above and marked as a directory. A results
    // folder passed in is kept as given.
    tempResultsFolder_ =
        tempResultsFolder.isEmpty()
            ? qvh::appendingPathComponent(tempSaveFolder_, QString::fromLatin1(Name_ResultsFolder), true)
            : tempResultsFolder;
}

QVHSendInfo::~QVHSendInfo() = default;

QVHSendInfoRef QVHSendInfo::make(QVHAppInfoRef from, QVHAppInfoRef to, QString sendInfoID,
                                 std::vector<QVHContentInfoRef> contents, const QUrl& tempSaveFolder,
                                 const QUrl& tempResultsFolder) {
    return std::make_shared<QVHSendInfo>(std::move(from), std::move(to), std::move(sendInfoID),
                                         std::move(contents), tempSaveFolder, tempResultsFolder);
}

// Discards a results folder chosen earlier and derives it anew from the new folder. The contents
// keep their old folder until updateContentInfo() is called.
void QVHSendInfo::setTempSaveFolder(QUrl value) {
    tempSaveFolder_ = std::move(value);
    tempResultsFolder_ =
        qvh::appendingPathComponent(tempSaveFolder_, QString::fromLatin1(Name_ResultsFolder), true);
}

QUrl QVHSendInfo::tempResultContentURL() const {
    return qvh::appendingPathComponent(tempResultsFolder(),
                                       QString::fromLatin1(QVHContentInfo::Name_ContentFile), false);
}

// The UUID keeps its dashes, so with process id 4711 the result has 36 + 1 + 4 = 41 characters.
QString QVHSendInfo::defaultSendInfoID() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('-') +
           QString::number(::getpid());
}

namespace {
// Separate from bundleLock() because defaultFrom() holds this one while calling functions that
// lock the other; sharing one mutex would deadlock.
std::mutex& defaultFromLock() {
    static std::mutex m;
    return m;
}
QVHAppInfoRef& defaultFromSlot() {
    static QVHAppInfoRef from;
    return from;
}
} // namespace

// Built on first use and then kept, so a later change of the main identifier or resolver doesn't
// show until setDefaultFrom(nullptr) empties the slot. Callers share one object, and changes to it
// are seen by all of them. A resolver callback runs here under defaultFromLock() and must not call
// back into defaultFrom() or setDefaultFrom().
QVHAppInfoRef QVHSendInfo::defaultFrom() {
    std::lock_guard<std::mutex> g(defaultFromLock());
    if (!defaultFromSlot()) {
        QVHAppInfoRef info = QVHAppInfo::withBundleURL(QVHAppInfo::mainBundleURL());
        // Overrides whatever the URL lookup found, including a resolver's answer.
        info->setBundleIdentifier(QVHAppInfo::mainBundleIdentifier());
        defaultFromSlot() = info;
    }
    return defaultFromSlot();
}

void QVHSendInfo::setDefaultFrom(QVHAppInfoRef from) {
    std::lock_guard<std::mutex> g(defaultFromLock());
    defaultFromSlot() = std::move(from);
}

void QVHSendInfo::updateContentInfo() {
    // Rebuilt as a directory URL because setTempSaveFolder() stores its argument unchanged.
    const QUrl folder = qvh::fileURLWithPath(qvh::pathOfURL(tempSaveFolder()), true);
    for (const QVHContentInfoRef& c : contents())
        if (c) c->setTmpSaveFolderURL(folder);
}

// Apps and contents are nested as complete archives of their own, which is why initWithCoder()
// unpacks each with decodeObject() and its archive type. Null contents are skipped, so the list
// may be shorter than contents().
QVariantMap QVHSendInfo::encodeWithCoder() const {
    QVariantMap a;
    if (from()) a.insert(QString::fromLatin1(kFrom), from()->archivedData());
    if (to()) a.insert(QString::fromLatin1(kTo), to()->archivedData());
    a.insert(QString::fromLatin1(kSendInfoID), sendInfoID());
    QVariantList list;
    for (const QVHContentInfoRef& c : contents())
        if (c) list.push_back(c->archivedData());
    a.insert(QString::fromLatin1(kContents), list);
    if (!tempSaveFolder().isEmpty())
        a.insert(QString::fromLatin1(kTempSaveFolder), QVHKeyedArchiver::encodeURL(tempSaveFolder()));
    if (!tempResultsFolder().isEmpty())
        a.insert(QString::fromLatin1(kTempResultsFolder), QVHKeyedArchiver::encodeURL(tempResultsFolder()));
    return a;
}

// All or nothing: returns null as soon as a needed part fails to decode, so no half-filled record
// gets out. The results folder alone may be absent.
QVHSendInfoRef QVHSendInfo::initWithCoder(QVHKeyedUnarchiver& coder, const QVariantMap& a) {
    const QString appType = QString::fromLatin1(QVHAppInfo::kArchiveType);
    const std::optional<QVariantMap> fromMap =
        coder.decodeObject(a.value(QString::fromLatin1(kFrom)), appType);
    if (!fromMap) return nullptr;
    const std::optional<QVariantMap> toMap = coder.decodeObject(a.value(QString::fromLatin1(kTo)), appType);
    if (!toMap) return nullptr;
    const std::optional<QString> sendInfoID = stringValue(a.value(QString::fromLatin1(kSendInfoID)));
    if (!sendInfoID) return nullptr;
    const QVariant contentsValue = a.value(QString::fromLatin1(kContents));
    // Checked first because toList() gives an empty list for a value it can't convert, which would
    // pass for a record without contents.
    if (contentsValue.typeId() != QMetaType::QVariantList) return nullptr;
    std::vector<QVHContentInfoRef> contents;
    for (const QVariant& v : contentsValue.toList()) {
        const std::optional<QVariantMap> c =
            coder.decodeObject(v, QString::fromLatin1(QVHContentInfo::kArchiveType));
        if (!c) return nullptr;
        QVHContentInfoRef content = QVHContentInfo::initWithCoder(coder, *c);
        if (!content) return nullptr;
        contents.push_back(std::move(content));
    }
    const std::optional<QUrl> tempSave = coder.decodeURL(a.value(QString::fromLatin1(kTempSaveFolder)));
    if (!tempSave) return nullptr;
    // An empty URL makes the constructor derive the folder from tempSave.
    const QUrl results = coder.decodeURL(a.value(QString::fromLatin1(kTempResultsFolder))).value_or(QUrl());
    return make(QVHAppInfo::initWithCoder(coder, *fromMap), QVHAppInfo::initWithCoder(coder, *toMap),
                *sendInfoID, std::move(contents), *tempSave, results);
}

QByteArray QVHSendInfo::archivedData() const {
    return QVHKeyedArchiver::archivedData(QString::fromLatin1(kArchiveType), encodeWithCoder());
}

QVHSendInfoRef QVHSendInfo::unarchive(const QByteArray& data) {
    return unarchiveRecord<QVHSendInfo>(data, QString::fromLatin1(kArchiveType));
}

// Accepts an existing local file that lies below the temporary folder or is one of the files
// originally handed over, so a receiver may also answer with the original itself.
bool QVHSendInfo::isAcceptableResultFile(const QUrl& fileURL) const {
    if (fileURL.isEmpty() || !fileURL.isLocalFile()) return false;
    // Resolves symlinks and "..", so a link inside the folder is judged by its target: with folder
    // /tmp/s, the path /tmp/s/../x counts as /tmp/x.
    const QString path = QFileInfo(qvh::pathOfURL(fileURL)).canonicalFilePath();
    if (path.isEmpty()) return false; // not there
    const QString folder = QFileInfo(qvh::pathOfURL(tempSaveFolder())).canonicalFilePath();
    // The added slash keeps /tmp/s from matching /tmp/s2/a, and also excludes the folder itself.
    if (!folder.isEmpty() && path.startsWith(folder + QLatin1Char('/'))) return true;
    auto isOriginal = [&](const QVHFileInfoRef& f) {
        if (!f || f->fileURL().isEmpty()) return false;
        const QString original = QFileInfo(qvh::pathOfURL(f->fileURL())).canonicalFilePath();
        return !original.isEmpty() && original == path;
    };
    for (const QVHContentInfoRef& c : contents()) {
        if (!c) continue;
        if (isOriginal(c->fileInfo())) return true;
        for (const QVHFileInfoRef& f : c->subDocuments())
            if (isOriginal(f)) return true;
    }
    return false;
}

// Returns null if the result can't be loaded or if a single file it names is refused; the
// remaining files are not handed on.
QVHContentInfoRef QVHSendInfo::readResultContent() const {
    QVHContentInfoRef result = QVHContentInfo::initWithContentsOf(tempResultContentURL());
    if (!result) return nullptr;
    auto check = [&](const QVHFileInfoRef& f) {
        // An entry that names no file has nothing to check and passes.
        if (!f || f->fileURL().isEmpty()) return true;
        if (isAcceptableResultFile(f->fileURL())) return true;
        diagnostic(QStringLiteral("Result names a file outside the hand-over: %1")
                       .arg(qvh::pathOfURL(f->fileURL())));
        return false;
    };
    if (!check(result->fileInfo())) return nullptr;
    for (const QVHFileInfoRef& f : result->subDocuments())
        if (!check(f)) return nullptr;
    return result;
}
