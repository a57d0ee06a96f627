/*
 * Serves reads of a preference domain from a cache and funnels changes through the list form of
 * write(). Defaults objects of one name share a DefaultsDomain, which domainFor() creates once and
 * keeps; its mutex guards the cache, the registered defaults and the list of objects. Reads lock
 * that mutex, refresh() the cache and look up the key. write() converts the values first, takes
 * the file lock, then the mutex, builds the new dictionary from the refreshed cache, writes and
 * reloads it, and emits valueChanged once both locks are released.
 */
#include "qv/defaults/Defaults.h"
#include "qv/fs/FileLock.h"

#include "qv/LogSink.h"
#include "qv/Paths.h"
#include "qv/plist/QtPlist.h"

#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qv {

namespace detail {

// What identifies one version of the file. A rename gives a new inode, so even a rewrite of the
// same size within one clock tick is told apart.
struct FileStamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    int64_t mtimeSec = 0;
    int64_t mtimeNsec = 0;

    static FileStamp of(const struct stat& st) {
        FileStamp s;
        s.exists = true;
        s.dev = st.st_dev;
        s.ino = st.st_ino;
        s.size = st.st_size;
        s.mtimeSec = st.st_mtim.tv_sec;
        s.mtimeNsec = st.st_mtim.tv_nsec;
        return s;
    }
    bool operator==(const FileStamp&) const = default;
};

// One per name in the process. Apart from the once flag, the fields above the mutex are set by
// domainFor() before the domain is shared and are only read afterwards, so they need no lock.
struct DefaultsDomain {
    QString name;
    std::string path;
    std::string lockDir;
    std::string lockPath;
    // The file an earlier version kept the domain in ("<name>.plist" for a name ending in ".plist"),
    // taken over once under the new name; empty for other names.
    std::string formerPath;
    // Marks one attempt per process, successful or not: adoptFormerFile() reports failure only in
    // the log, so call_once does not run it again.
    std::once_flag formerChecked;
    bool valid = false;

    std::mutex mutex; // guards everything below
    bool loaded = false;
    FileStamp stamp;
    bool corrupt = false; // the file exists but does not hold a dictionary
    plist::Dict stored;
    QVariantMap registered;
    // Not owned: the constructor adds each object and the destructor takes it out.
    std::vector<Defaults*> instances;

    // Brings the cache up to date with the file. Caller holds `mutex`.
    void refresh() {
        if (!valid) return;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) {
            // Any failed stat counts as a missing file. The cache is emptied only when it is new
            // or described an existing file; otherwise it already says "no file".
            if (!loaded || stamp.exists) {
                stored.clear();
                stamp = FileStamp{};
                corrupt = false;
                loaded = true;
            }
            return;
        }
        if (loaded && stamp == FileStamp::of(st)) return;
        load();
    }

    // Replaces the cache with the file's content; the caller holds the mutex. The state is first
    // reset to that of an absent file, so an early return leaves a consistent cache. Registered
    // defaults are untouched.
    void load() {
        stored.clear();
        corrupt = false;
        stamp = FileStamp{};
        loaded = true;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        // The stamp still says "no file" here, so if the file does exist, the next refresh() sees
        // a difference and tries again.
        if (fd < 0) return;
        struct stat st {};
        std::string bytes;
        if (::fstat(fd, &st) == 0) {
            // Taken from the open descriptor, so stamp and bytes belong to the same inode even if
            // a writer renames a new file into place meanwhile; the next refresh() then notices
            // the new inode.
            stamp = FileStamp::of(st);
            char chunk[65536];
            for (;;) {
                const ssize_t n = ::read(fd, chunk, sizeof chunk);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) {
                    // A read that breaks off yields only part of the file, which must not pass for
                    // the whole: the domain then reads as empty and counts as damaged.
                    if (n < 0) corrupt = true;
                    break;
                }
                bytes.append(chunk, static_cast<size_t>(n));
            }
        }
        ::close(fd);
        // A zero-length file is an empty domain, not a damaged one, so the next write replaces it
        // without moving it aside.
        if (bytes.empty() || corrupt) return;
        std::optional<plist::Value> v = plist::parse(bytes.data(), bytes.size());
        if (v && v->isDict())
            stored = std::move(*v->asDict());
        else
            corrupt = true;
    }
};

namespace {

bool validName(const QString& name) {
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('/')) &&
           !name.contains(QChar(0));
}

std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}

// Domains live as long as the process so their registration domain does too.
std::shared_ptr<DefaultsDomain> domainFor(const QString& name) {
    static std::map<QString, std::shared_ptr<DefaultsDomain>> domains;
    std::lock_guard lock(registryMutex());
    auto it = domains.find(name);
    if (it != domains.end()) return it->second;
    auto d = std::make_shared<DefaultsDomain>();
    d->name = name;
    d->valid = validName(name);
    if (d->valid) {
        // A suite named like its file ("<prefix>.QuvindraTutorial.plist") is that file; any other
        // domain's file is its name with ".plist".
        const bool named = name.endsWith(QLatin1String(".plist"));
        // For example, "a" is stored in "a.plist"; "a.plist" is stored there too, with
        // "a.plist.plist" as its former file. Both names lock "a.plist.lock", yet each has its own
        // cache and registered defaults.
        const std::string file = name.toStdString() + (named ? "" : ".plist");
        d->path = paths::joinPath(paths::preferencesDir(), file);
        if (named) d->formerPath = d->path + ".plist";
        // Locks are run-time state: they live in the per-user runtime folder, not among the settings.
        d->lockDir = paths::runtimeDir();
        d->lockPath = paths::joinPath(d->lockDir, file + ".lock");
    }
    domains.emplace(name, d);
    return d;
}

QString& appDomainStorage() {
    static QString domain;
    return domain;
}

// A file of the domain's former name becomes the domain's file, unless one of the new name exists
// already (that one is newer and stays; the former file is then left alone).
void adoptFormerFile(DefaultsDomain& d) {
    struct stat st {};
    if (d.formerPath.empty() || ::lstat(d.formerPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    if (!paths::ensureDir(d.lockDir, 0700)) return;
    const fs::FileLock lock(d.lockPath, 10000);
    if (!lock.locked()) {
        QV_PLATFORM_LOG_ERROR("%s stays under its former name %s: cannot lock %s: %s", qUtf8Printable(d.name),
                              d.formerPath.c_str(), d.lockPath.c_str(), lock.error().c_str());
        return;
    }
    // RENAME_NOREPLACE makes the check and the rename one step. EEXIST means a file of the new
    // name is already there; ENOENT means the former file went away after the lstat, as when
    // another program took it over first. Neither is logged as an error.
    if (::renameat2(AT_FDCWD, d.formerPath.c_str(), AT_FDCWD, d.path.c_str(), RENAME_NOREPLACE) != 0 &&
        errno != EEXIST && errno != ENOENT)
        QV_PLATFORM_LOG_ERROR("cannot rename %s to %s: %s", d.formerPath.c_str(), d.path.c_str(),
                              std::strerror(errno));
}

} // namespace

} // namespace detail

// ---- The program's own domain

Defaults* Defaults::standard() {
    // Each domain name gets its own object, so a pointer obtained before setApplicationDomain()
    // stays valid and keeps its old domain, while later calls return another object.
    const QString domain = applicationDomain();
    static std::mutex mutex;
    static std::map<QString, std::unique_ptr<Defaults>> instances; // live until the program exits
    std::lock_guard lock(mutex);
    std::unique_ptr<Defaults>& d = instances[domain];
    if (!d) d = std::make_unique<Defaults>(domain);
    return d.get();
}

void Defaults::setApplicationDomain(const QString& domain) {
    std::lock_guard lock(detail::registryMutex());
    detail::appDomainStorage() = domain;
}

QString Defaults::applicationDomain() {
    {
        std::lock_guard lock(detail::registryMutex());
        if (!detail::appDomainStorage().isEmpty()) return detail::appDomainStorage();
    }
    const QString app = QCoreApplication::applicationName();
    if (!app.isEmpty()) return app;
    // Reached when neither a domain nor an application name is set, so that standard() still has a
    // name to work with.
    return QString::fromLocal8Bit(program_invocation_short_name);
}

// ---- One domain

Defaults::Defaults(const QString& suiteName, QObject* parent)
    : QObject(parent), m_domain(detail::domainFor(suiteName)), m_name(suiteName) {
    // Runs before the first read, so the former file's values are seen at once, and outside the
    // domain mutex because the takeover may wait up to ten seconds for the file lock.
    std::call_once(m_domain->formerChecked, [this] { detail::adoptFormerFile(*m_domain); });
    std::lock_guard lock(m_domain->mutex);
    m_domain->instances.push_back(this);
}

Defaults::~Defaults() {
    std::lock_guard lock(m_domain->mutex);
    auto& v = m_domain->instances;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

QString Defaults::name() const {
    return m_name;
}
QString Defaults::filePath() const {
    return QString::fromStdString(m_domain->path);
}
bool Defaults::isValid() const {
    return m_domain->valid;
}
QString Defaults::lastError() const {
    return m_lastError;
}

QVariant Defaults::value(const QString& key) const {
    std::lock_guard lock(m_domain->mutex);
    m_domain->refresh();
    auto it = m_domain->stored.find(key.toStdString());
    if (it != m_domain->stored.end()) return plist::toVariant(it->second);
    return m_domain->registered.value(key);
}

bool Defaults::contains(const QString& key) const {
    return value(key).isValid();
}

bool Defaults::isStored(const QString& key) const {
    std::lock_guard lock(m_domain->mutex);
    m_domain->refresh();
    return m_domain->stored.find(key.toStdString()) != m_domain->stored.end();
}

bool Defaults::setValue(const QString& key, const QVariant& value) {
    if (!value.isValid()) return remove(key);
    return write(key, &value);
}

bool Defaults::remove(const QString& key) {
    return write(key, nullptr);
}

bool Defaults::removeIfEqual(const QString& key, const QVariant& expected) {
    const std::pair<QString, QVariant> condition{key, expected};
    return write({{key, QVariant()}}, &condition);
}

bool Defaults::write(const QString& key, const QVariant* value) {
    // A null pointer becomes an invalid QVariant, which the list form of write() takes as a
    // removal.
    return write({{key, value ? *value : QVariant()}});
}

bool Defaults::setValues(const QVariantMap& values) {
    std::vector<std::pair<QString, QVariant>> changes;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        changes.emplace_back(it.key(), it.value());
    return write(changes);
}

bool Defaults::addIfAbsent(const QVariantMap& values) {
    std::vector<std::pair<QString, QVariant>> changes;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (it.value().isValid()) changes.emplace_back(it.key(), it.value());
    return write(changes, nullptr, true);
}

bool Defaults::setValuesIfEqual(const QVariantMap& values, const QString& key, const QVariant& expected) {
    std::vector<std::pair<QString, QVariant>> changes;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        changes.emplace_back(it.key(), it.value());
    const std::pair<QString, QVariant> condition{key, expected};
    return write(changes, &condition);
}

bool Defaults::write(const std::vector<std::pair<QString, QVariant>>& changes,
                     const std::pair<QString, QVariant>* expected, bool onlyAbsent) {
    auto& d = *m_domain;
    if (!d.valid) {
        m_lastError = QStringLiteral("\"%1\" cannot name a defaults domain").arg(m_name);
        return false;
    }
    // Every value is converted before the file is touched: one that cannot be stored changes nothing.
    std::vector<std::pair<std::string, std::optional<plist::Value>>> converted;
    for (const auto& [key, value] : changes) {
        std::optional<plist::Value> v;
        if (value.isValid()) {
            QString why;
            v = plist::fromVariant(value, &why);
            if (!v) {
                m_lastError = QStringLiteral("cannot store \"%1\": %2").arg(key, why);
                return false;
            }
        }
        converted.emplace_back(key.toStdString(), std::move(v));
    }
    if (converted.empty()) {
        m_lastError.clear();
        return true;
    }
    if (!paths::ensureDir(paths::preferencesDir(), 0700)) {
        m_lastError = QStringLiteral("cannot create %1").arg(QString::fromStdString(paths::preferencesDir()));
        return false;
    }
    if (!paths::ensureDir(d.lockDir, 0700)) {
        m_lastError = QStringLiteral("cannot create %1").arg(QString::fromStdString(d.lockDir));
        return false;
    }
    // The file lock comes before the mutex: a wait for another program then leaves this process's
    // readers, which need only the mutex, unblocked.
    std::optional<fs::FileLock> fileLock;
    fileLock.emplace(d.lockPath, m_lockTimeoutMs);
    if (!fileLock->locked()) {
        m_lastError = QStringLiteral("cannot lock %1: %2")
                          .arg(QString::fromStdString(d.lockPath), QString::fromStdString(fileLock->error()));
        return false;
    }
    {
        std::lock_guard lock(d.mutex);
        // Brought up to date under the file lock, since the new file is built from this cache; a
        // stale one would write back old values and drop another program's keys.
        d.refresh();
        // Narrowing the list also narrows the signals: keys already held are neither written nor
        // announced below.
        if (onlyAbsent)
            converted.erase(std::remove_if(converted.begin(), converted.end(),
                                           [&](const auto& change) {
                                               return d.stored.find(change.first) != d.stored.end();
                                           }),
                            converted.end());
        if (onlyAbsent && converted.empty()) {
            m_lastError.clear();
            return true;
        }
        // True when the changes are removals alone and none of their keys is stored. One value to
        // store or one stored key makes it false, and then the whole list goes through.
        const bool removesOnlyAbsent =
            std::all_of(converted.cbegin(), converted.cend(), [&](const auto& change) {
                return !change.second && d.stored.find(change.first) == d.stored.end();
            });
        if (removesOnlyAbsent) {
            m_lastError.clear();
            return true; // nothing to remove; a damaged file is left as it is
        }
        // Compares with the file's value, not a registered default. This comes before the
        // damaged-file step, so a condition that fails, as it must on a damaged file that reads as
        // empty, leaves that file in place.
        if (expected) {
            const auto it = d.stored.find(expected->first.toStdString());
            if (it == d.stored.end() || plist::toVariant(it->second) != expected->second) {
                m_lastError.clear();
                return true; // someone changed the value meanwhile: theirs stays
            }
        }
        if (d.corrupt) {
            // Keep the damaged file for inspection instead of overwriting it.
            const std::string base =
                d.path + ".corrupt-" +
                QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmsszzz")).toStdString();
            std::string aside = base;
            struct stat existing {};
            // A name already taken gets -1, -2 and so on, since rename() would silently replace an
            // earlier damaged file.
            for (int n = 1; ::lstat(aside.c_str(), &existing) == 0; ++n)
                aside = base + "-" + std::to_string(n);
            // On failure the write stops here, with the damaged mark still set, rather than
            // overwriting the file.
            if (::rename(d.path.c_str(), aside.c_str()) != 0) {
                m_lastError = QStringLiteral("cannot move the damaged %1 aside: %2")
                                  .arg(filePath(), QString::fromLocal8Bit(std::strerror(errno)));
                return false;
            }
            d.stored.clear();
            d.corrupt = false;
        }
        // Changes go into a copy; the cache takes them on only when load() reads the written file.
        plist::Dict next = d.stored;
        for (auto& [k, v] : converted) {
            if (v)
                next.insert_or_assign(k, std::move(*v));
            else
                next.erase(k);
        }
        std::string why;
        if (!plist::writeFile(d.path, plist::Value(next), plist::Format::Xml, 0600, &why)) {
            m_lastError = QString::fromStdString(why);
            d.loaded = false; // whatever happened, read the file afresh next time
            return false;
        }
        // The cache holds what the file now holds, read back under the lock (a date keeps whole
        // seconds in XML), so this process sees what every other reader sees.
        d.load();
    }
    // Unlocked before anyone hears of the change: a slot may well write to this suite again.
    fileLock.reset();
    m_lastError.clear();
    std::vector<Defaults*> targets;
    {
        std::lock_guard lock(d.mutex);
        targets = d.instances;
    }
    // Works on a copy of the list with no lock held, because a slot that calls value() would block
    // on the mutex, which is not recursive. Each change is announced on every object in that copy,
    // even when the new value equals the old one.
    for (Defaults* t : targets)
        for (const auto& change : converted)
            emit t->valueChanged(QString::fromStdString(change.first));
    return true;
}

void Defaults::registerDefaults(const QVariantMap& defaults) {
    std::lock_guard lock(m_domain->mutex);
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        m_domain->registered.insert(it.key(), it.value());
}

QVariantMap Defaults::dictionaryRepresentation() const {
    std::lock_guard lock(m_domain->mutex);
    m_domain->refresh();
    QVariantMap out = m_domain->registered;
    for (const auto& [key, v] : m_domain->stored)
        out.insert(QString::fromStdString(key), plist::toVariant(v));
    return out;
}

// A stored value hides the registered default even when it does not convert; the result is then
// the caller's fallback, as for integers and reals below.
bool Defaults::boolValue(const QString& key, bool fallback) const {
    return plist::variantAsBool(value(key)).value_or(fallback);
}

qint64 Defaults::integerValue(const QString& key, qint64 fallback) const {
    return plist::variantAsInteger(value(key)).value_or(fallback);
}

double Defaults::doubleValue(const QString& key, double fallback) const {
    return plist::variantAsReal(value(key)).value_or(fallback);
}

QString Defaults::stringValue(const QString& key, const QString& fallback) const {
    const QVariant v = value(key);
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
        // Seventeen significant digits bring back the same double when read again; 0.1 becomes
        // 0.10000000000000001.
        return QString::number(v.toDouble(), 'g', 17);
    case QMetaType::LongLong:
        return QString::number(v.toLongLong());
    default:
        return fallback;
    }
}

QVariantMap Defaults::mapValue(const QString& key) const {
    const QVariant v = value(key);
    return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap();
}

QVariantList Defaults::listValue(const QString& key) const {
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QVariantList) return v.toList();
    // A QStringList is a type of its own to QVariant, so its strings are wrapped one by one
    // instead of being reported as no list.
    if (v.typeId() == QMetaType::QStringList) {
        QVariantList out;
        for (const QString& s : v.toStringList())
            out.append(s);
        return out;
    }
    return {};
}

} // namespace qv
