#pragma once
// The record of every item of the home application's navigation trees: a string-keyed dictionary
// shared by reference, every single read or write of an entry taken under the dictionary's own
// recursive lock. Items compare by identity only (the class has no equality), so a shown item is
// changed in place and never replaced by a copy. An item is made from a dictionary or from its
// keyed archive, never empty-handed.

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <mutex>
#include <optional>

namespace qv::dazu {

class ThreadSafeNSMutableDictionary {
public:
    // The coding key of the wrapped dictionary.
    static constexpr char kRealDictionary[] = "kThreadSafeNSMutableDictionary_RealDictionary";

    // The type tag of the keyed archive.
    static constexpr char kArchiveType[] = "ThreadSafeNSMutableDictionary";

    // A new dictionary holding a shallow copy of `with` (the values are shared), with a lock of its
    // own.
    explicit ThreadSafeNSMutableDictionary(const QVariantMap& with) : realMutableDictionary_(with) {}
    ThreadSafeNSMutableDictionary(const ThreadSafeNSMutableDictionary&) = delete;
    ThreadSafeNSMutableDictionary& operator=(const ThreadSafeNSMutableDictionary&) = delete;

    // Invalid when the key has no entry.
    QVariant value(const QString& key) const {
        std::lock_guard guard(lock_);
        return realMutableDictionary_.value(key);
    }
    // What `read` makes of the entry where it lies (null when the key has no entry), under the lock:
    // reading one field of an entry copies neither the entry nor the dictionary.
    template <class Read> auto readEntry(const QString& key, Read&& read) const {
        std::lock_guard guard(lock_);
        const auto found = realMutableDictionary_.constFind(key);
        return read(found == realMutableDictionary_.cend() ? nullptr : &*found);
    }
    // An invalid value is ignored.
    void setValue(const QVariant& value, const QString& key) {
        if (!value.isValid()) return;
        std::lock_guard guard(lock_);
        realMutableDictionary_.insert(key, value);
    }
    // Removes the entry and hands its value over (invalid when there was none).
    QVariant takeValue(const QString& key) {
        std::lock_guard guard(lock_);
        return realMutableDictionary_.take(key);
    }
    void removeValue(const QString& key) {
        std::lock_guard guard(lock_);
        realMutableDictionary_.remove(key);
    }
    // A copy of every entry, taken in one piece.
    QVariantMap dictionary() const {
        std::lock_guard guard(lock_);
        return realMutableDictionary_;
    }
    std::recursive_mutex& lock() const { return lock_; }

    // The keyed archive: the entries under kRealDictionary, nested items and colours tagged by
    // class (the lock is not archived). Empty when an entry cannot be archived.
    QByteArray encode() const;
    // An item from its archive with a fresh lock; null when the data is no archive of this type,
    // lacks kRealDictionary, holds anything but a dictionary there, or names a class outside the
    // allow-list (items and colours).
    static std::shared_ptr<ThreadSafeNSMutableDictionary> initWithCoder(const QByteArray& archive);

private:
    mutable std::recursive_mutex lock_;
    QVariantMap realMutableDictionary_;
};

// A sidebar node or a folder info item.
using SidebarNode = std::shared_ptr<ThreadSafeNSMutableDictionary>;
// An ordered list of nodes: a top level, a node's children, a folder's appearances.
using SidebarNodeList = QList<SidebarNode>;

} // namespace qv::dazu

Q_DECLARE_METATYPE(qv::dazu::SidebarNode)
Q_DECLARE_METATYPE(qv::dazu::SidebarNodeList)

namespace qv::dazu {

inline QVariant nodeVariant(const SidebarNode& node) {
    return QVariant::fromValue(node);
}
inline QVariant nodeListVariant(const SidebarNodeList& nodes) {
    return QVariant::fromValue(nodes);
}
// A node held in a value; absent for anything else (a null node included).
inline std::optional<SidebarNode> asNode(const QVariant& v) {
    if (v.metaType() != QMetaType::fromType<SidebarNode>()) return std::nullopt;
    SidebarNode node = v.value<SidebarNode>();
    if (!node) return std::nullopt;
    return node;
}
// A list of nodes held in a value; absent for anything else.
inline std::optional<SidebarNodeList> asNodeList(const QVariant& v) {
    if (v.metaType() != QMetaType::fromType<SidebarNodeList>()) return std::nullopt;
    return v.value<SidebarNodeList>();
}

} // namespace qv::dazu
