#pragma once
// Constants of the store: bundle identifiers, file and folder names, standard folders, page file
// names, sheet sides and available-operation flags.

#include "QVDBManager/Export.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace qv::db {

enum class QVBundleID { qvDazu, dbManager };
QVDB_EXPORT QString rawValue(QVBundleID id);
QVDB_EXPORT std::optional<QVBundleID> bundleIDFromRawValue(const QString& text);

enum class Platform { win, mac };
QVDB_EXPORT QString rawValue(Platform p); // "Win", "Mac"
QVDB_EXPORT std::optional<Platform> platformFromRawValue(const QString& text);

enum class CompanyName { quelt };
QVDB_EXPORT QString rawValue(CompanyName); // "Quelt"
enum class AppName { qvDazu };
QVDB_EXPORT QString rawValue(AppName); // "Quvindra Zove"

enum class DefaultName { xcdatamodelFile, storeFile, managedDir, contentDir, rawDir, thumbnailDir };
QVDB_EXPORT QString rawValue(DefaultName n);
QVDB_EXPORT std::optional<DefaultName> defaultNameFromRawValue(const QString& text);

// The standard folders under the user's application-support folder. Locations are absolute file
// URL texts: folders end with "/", the store is a file URL.
class QVDB_EXPORT DefaultPathDirectory {
public:
    enum Case { container, managed, content, store, raw, thumbnail };

    // Forms the location from the platform's application-support folder; absent when there is none.
    static std::optional<QString> url(Case c);

    // Stored locations: computed by url() on first read (once per process), replaceable afterwards.
    static std::optional<QString> storedURL(Case c);
    static void setStoredURL(Case c, std::optional<QString> url);

    static std::optional<QString> containerURL() { return storedURL(container); }
    static std::optional<QString> managedURL() { return storedURL(managed); }
    static std::optional<QString> contentURL() { return storedURL(content); }
    static std::optional<QString> storeURL() { return storedURL(store); }
    static std::optional<QString> rawURL() { return storedURL(raw); }
    static std::optional<QString> thumbnailURL() { return storedURL(thumbnail); }
};

// File URL texts: a folder URL ends with "/".
QVDB_EXPORT QString fileURLForPath(const QString& path, bool isDirectory);
QVDB_EXPORT QString pathForFileURL(const QString& url);

enum class NameFormat { thumbnail, bookmark };
QVDB_EXPORT QString rawValue(NameFormat f); // "%d.thumbnail.jpg", "%d.bookmark"
QVDB_EXPORT QString thumbnailName(qint64 page);
QVDB_EXPORT QString bookmarkName(qint64 page);

enum class SheetSide : int { front = 1, back = 2 };
QVDB_EXPORT std::optional<SheetSide> sheetSideFromRawValue(qint64 raw);

// Flags of a content's available operations.
struct QVDB_EXPORT QVOperations {
    std::int64_t rawValue = 0;

    static constexpr std::int64_t curveMend = 0x1;
    static constexpr std::int64_t removeFinger = 0x2;
    static constexpr std::int64_t removeBgColor = 0x4;
    static constexpr std::int64_t mergePage = 0x8;
    static constexpr std::int64_t all = 0xF;

    constexpr QVOperations() = default;
    constexpr explicit QVOperations(std::int64_t raw) : rawValue(raw) {}

    bool contains(std::int64_t flags) const { return (rawValue & flags) == flags; }
    bool isEmpty() const { return rawValue == 0; }
    void insert(std::int64_t flags) { rawValue |= flags; }
    void remove(std::int64_t flags) { rawValue &= ~flags; }
    QVOperations unite(QVOperations o) const { return QVOperations(rawValue | o.rawValue); }
    QVOperations intersect(QVOperations o) const { return QVOperations(rawValue & o.rawValue); }
    QVOperations symmetricDifference(QVOperations o) const { return QVOperations(rawValue ^ o.rawValue); }
    bool isSubset(QVOperations o) const { return (rawValue & ~o.rawValue) == 0; }
    bool isSuperset(QVOperations o) const { return o.isSubset(*this); }
    bool operator==(const QVOperations&) const = default;

    // Process-wide default, empty at start.
    static QVOperations defaultValue();
    static void setDefaultValue(QVOperations v);
};

// The key under which a business-card change carries the language of its region name.
QVDB_EXPORT extern const QString kLocalizationName;

// The framework's debug-log hook: writes nothing.
template <typename... Args> inline void debugLog(Args&&...) {}

} // namespace qv::db
