#pragma once

// User defaults: one preference domain or suite, stored as one XML property list at
// <preferences>/<name>.plist and shared by every program of the user.
//
// A read answers from a per-process cache that is checked against the file's status (inode, size,
// modification time to the nanosecond) first, so another program's write is seen at the next read.
// A write re-reads the file under an exclusive lock on <runtime folder>/<name>.plist.lock, changes
// one key and renames a complete new file into place: concurrent writers of different keys lose
// nothing and a reader never sees part of a file. A file that does not parse, or holds what could
// not be written again, counts as damaged: it reads as empty and is moved aside at the next write.
// Dates keep whole seconds in the file, and the writer's cache holds what the file holds. Keys missing from
// the file fall back to the registration domain (registerDefaults), which lives in this process only and is
// shared by every Defaults object of the same name. valueChanged is emitted on every such object in this
// process.

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <utility>
#include <vector>

#define QV_DEFAULTS_EXPORT __attribute__((visibility("default")))

namespace qv {

namespace detail {
struct DefaultsDomain;
}

class QV_DEFAULTS_EXPORT Defaults : public QObject {
    Q_OBJECT
public:
    // The program's own domain, named by setApplicationDomain (a reverse-domain identifier such as
    // "jp.co.quelt.QuvindraDazu"); until one is set, the application name. Owned by the library.
    static Defaults* standard();
    static void setApplicationDomain(const QString& domain);
    static QString applicationDomain();

    // A domain or suite by name. A name that cannot be a file name (empty, holding '/' or a NUL,
    // starting with '.') gives an object that reads only registered defaults and refuses writes.
    explicit Defaults(const QString& suiteName, QObject* parent = nullptr);
    ~Defaults() override;

    QString name() const;
    QString filePath() const;
    bool isValid() const;

    // The stored value, else the registered default, else an invalid QVariant.
    QVariant value(const QString& key) const;
    // Whether value(key) is valid (stored or registered).
    bool contains(const QString& key) const;
    // Whether the file holds the key (registered defaults not counted).
    bool isStored(const QString& key) const;

    // Stores a value (any type the property-list adapter accepts); an invalid QVariant removes the
    // key. False, with lastError(), when the value cannot be stored or the file cannot be written.
    bool setValue(const QString& key, const QVariant& value);
    bool remove(const QString& key);
    // Removes the key only while the file holds `expected` under it: checked and changed in one
    // locked step, so a value another process stored meanwhile stays. True when nothing failed
    // (also when the key held another value and was kept).
    bool removeIfEqual(const QString& key, const QVariant& expected);
    // Stores several values (an invalid QVariant removes its key) in one change of the file: a
    // reader sees all of them or none. False, with lastError(), when one cannot be stored; then
    // nothing is changed.
    bool setValues(const QVariantMap& values);
    // Stores those of `values` whose keys the file does not hold yet, in one locked step: a key
    // another process stored first keeps its value. True when nothing failed.
    bool addIfAbsent(const QVariantMap& values);
    // Stores `values` only while the file holds `expected` under `key`, checked and changed in one
    // locked step. True when nothing failed (also when the key held another value).
    bool setValuesIfEqual(const QVariantMap& values, const QString& key, const QVariant& expected);

    // How long a write of this object waits for another program's write of the same domain: at
    // most `msec` milliseconds, then it fails with lastError() "timed out"; negative waits as long as
    // it takes (the default). A program that dies releases its lock, so nobody waits on it.
    void setLockTimeout(int msec) { m_lockTimeoutMs = msec; }

    // Adds to the registration domain (kept in memory, never written).
    void registerDefaults(const QVariantMap& defaults);
    // The registered defaults overlaid with the stored values.
    QVariantMap dictionaryRepresentation() const;

    // Typed reads with the property-list layer's number bridging; `fallback` when absent or of a
    // type that does not bridge.
    bool boolValue(const QString& key, bool fallback = false) const;
    qint64 integerValue(const QString& key, qint64 fallback = 0) const;
    double doubleValue(const QString& key, double fallback = 0.0) const;
    // A string, or a number written as text.
    QString stringValue(const QString& key, const QString& fallback = QString()) const;
    QVariantMap mapValue(const QString& key) const;
    QVariantList listValue(const QString& key) const;

    QString lastError() const;

signals:
    void valueChanged(const QString& key);

private:
    bool write(const QString& key, const QVariant* value);
    // `expected`, when given, is a key and the value it must hold for the change to be made.
    // `onlyAbsent` keeps the changes to keys the file does not hold.
    bool write(const std::vector<std::pair<QString, QVariant>>& changes,
               const std::pair<QString, QVariant>* expected = nullptr, bool onlyAbsent = false);

    std::shared_ptr<detail::DefaultsDomain> m_domain;
    QString m_name;
    mutable QString m_lastError;
    int m_lockTimeoutMs = -1;
};

} // namespace qv
