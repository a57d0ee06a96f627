#pragma once
// The region table carried with the store framework: one "QVRegions" property list per
// localisation ("<name>.lproj/QVRegions.plist" in the framework's resource folder), each mapping
// region identifiers ("-1", "0x0409", ...) to the region names of that language, plus an
// unlocalised copy used where no language is named.

#include "QVDBManager/Predicate.h"

#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace qv::db {

class QVDB_EXPORT RegionTable {
public:
    static const QString ResourceName_QVRegions; // "QVRegions"
    static const QString kRegionID_Unknown;      // "-1"
    static const QStringList& defaultRegionIDs();

    // The framework's resource folder; none when it does not exist.
    static std::optional<QString> bundlePath();
    // The localisations the framework carries, in a fixed order.
    static QStringList localizations();
    // The file of a resource in a localisation (none: the unlocalised copy); none when missing.
    static std::optional<QString> resourcePath(const QString& resourceName,
                                               const std::optional<QString>& localization);

    using EntryTest = std::function<bool(const QVariant& key, const QVariant& value)>;

    static QStringList allRegionIDs();
    // The first entry of a localisation's table that passes the test; the test may throw.
    static std::optional<QString> firstRegionID(const EntryTest& test, const QString& localization);
    // Every passing entry's identifier; none (not an empty list) when nothing passes.
    static std::optional<QStringList> regionIDs(const EntryTest& test, const QString& localization);
    // The first identifier whose stored name satisfies a text predicate over the name itself (key
    // path empty); every localisation in turn when none is named.
    static std::optional<QString> searchFirstRegionID(const PredicatePtr& namePredicate,
                                                      const std::optional<QString>& localization);
    // Every identifier whose name, blanks trimmed, satisfies the predicate; each listed once.
    static std::optional<QStringList> searchRegionIDs(const PredicatePtr& namePredicate,
                                                      const std::optional<QString>& localization);
    // The equals search without case and diacritics over a name.
    static PredicatePtr nameEquals(const QString& name);
};

} // namespace qv::db
