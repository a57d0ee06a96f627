/*
 * Looks up region ids in property list tables kept in the QVDBManager resource folder. Each lookup
 * goes from the folder, through a checked path, to a freshly read map, so nothing is cached
 * between calls. The maps iterate in string order of their keys, which settles which match counts
 * as the first. A missing folder, a missing file or a plist of another shape yields nullopt or an
 * empty list instead of an error.
 */
#include "QVDBManager/RegionTable.h"

#include "QVDBManager/Options.h"

#include "qv/Paths.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace qv::db {

const QString RegionTable::ResourceName_QVRegions = QStringLiteral("QVRegions");
const QString RegionTable::kRegionID_Unknown = QStringLiteral("-1");

namespace {
std::optional<QVariantMap> readTable(const QString& resourceName,
                                     const std::optional<QString>& localization) {
    const auto path = RegionTable::resourcePath(resourceName, localization);
    if (!path) return std::nullopt;
    const QVariant v = qv::plist::readPlist(*path);
    // Only a dictionary at the root counts as a table; any other root gives the same nullopt as a
    // missing file, so callers cannot tell the two apart.
    if (v.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return v.toMap();
}
} // namespace

const QStringList& RegionTable::defaultRegionIDs() {
    // This order is fixed here and starts with the unknown id, whereas allRegionIDs follows the
    // keys of the plist in string order.
    static const QStringList ids{"-1",     "0x0409", "0x0809", "0x0410", "0x0C0C", "0x0C0A", "0x0407",
                                 "0x0416", "0x040C", "0x0816", "0x1404", "0x0419", "0x0412", "0x0C04",
                                 "0x0404", "0x0804", "0x0411", "0x0413", "0x0415", "0x3801", "0x3C01",
                                 "0x0C01", "0x040D", "0x2C01", "0x3401", "0x3001", "0x2001", "0xFF01",
                                 "0x4001", "0x041F", "0x0401"};
    return ids;
}

std::optional<QString> RegionTable::bundlePath() {
    const QString dir = QString::fromStdString(qv::paths::resourceDir("QVDBManager"));
    if (!QFileInfo(dir).isDir()) return std::nullopt;
    return dir;
}

QStringList RegionTable::localizations() {
    const auto b = bundlePath();
    if (!b) return {};
    QStringList out;
    // Sorting by name fixes the order in which the searches without a localisation try the tables.
    // The suffix ".lproj" has six characters, so "fr.lproj" becomes "fr".
    for (const auto& name : QDir(*b).entryList({"*.lproj"}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        out << name.chopped(6);
    return out;
}

std::optional<QString> RegionTable::resourcePath(const QString& resourceName,
                                                 const std::optional<QString>& localization) {
    const auto b = bundlePath();
    if (!b) return std::nullopt;
    // A localisation name is one folder name; anything else names no copy.
    if (localization && (localization->isEmpty() || localization->contains('/') || *localization == "." ||
                         *localization == ".."))
        return std::nullopt;
    // An empty name would ask for a file called ".plist", and a slash would lead into another
    // folder, so both are refused.
    if (resourceName.isEmpty() || resourceName.contains('/')) return std::nullopt;
    const QString file = resourceName + ".plist";
    // "QVRegions" with "fr" gives fr.lproj/QVRegions.plist under the folder, and without a
    // localisation QVRegions.plist directly in it. A missing localised copy does not fall back to
    // the plain one.
    const QString path = localization ? *b + "/" + *localization + ".lproj/" + file : *b + "/" + file;
    if (!QFileInfo(path).isFile()) return std::nullopt;
    return path;
}

QStringList RegionTable::allRegionIDs() {
    const auto t = readTable(ResourceName_QVRegions, std::nullopt);
    if (!t) return {};
    return t->keys();
}

std::optional<QString> RegionTable::firstRegionID(const EntryTest& test, const QString& localization) {
    const auto t = readTable(ResourceName_QVRegions, localization);
    if (!t) return std::nullopt;
    // The smallest matching key wins; "-1" sorts before the "0x" ids because '-' precedes '0'.
    for (auto it = t->cbegin(); it != t->cend(); ++it)
        if (test(it.key(), it.value())) return it.key();
    return std::nullopt;
}

std::optional<QStringList> RegionTable::regionIDs(const EntryTest& test, const QString& localization) {
    const auto t = readTable(ResourceName_QVRegions, localization);
    if (!t) return std::nullopt;
    QStringList out;
    for (auto it = t->cbegin(); it != t->cend(); ++it)
        if (test(it.key(), it.value())) out << it.key();
    // No match and no table both come back as nullopt, so a returned list has at least one id.
    if (out.isEmpty()) return std::nullopt;
    return out;
}

std::optional<QString> RegionTable::searchFirstRegionID(const PredicatePtr& p,
                                                        const std::optional<QString>& localization) {
    if (!p) return std::nullopt;
    auto search = [&](const QString& l) -> std::optional<QString> {
        const auto t = readTable(ResourceName_QVRegions, l);
        if (!t) return std::nullopt;
        for (auto it = t->cbegin(); it != t->cend(); ++it)
            if (it.value().typeId() == QMetaType::QString && p->evaluate(it.value())) return it.key();
        return std::nullopt;
    };
    // A given localisation limits the search to its own table; otherwise the tables are tried in
    // name order and the first hit ends the search.
    if (localization) return search(*localization);
    for (const auto& l : localizations())
        if (auto r = search(l)) return r;
    return std::nullopt;
}

std::optional<QStringList> RegionTable::searchRegionIDs(const PredicatePtr& p,
                                                        const std::optional<QString>& localization) {
    if (!p) return std::nullopt;
    // The set answers whether an id was already taken, while the list keeps the order of
    // discovery. If one table matches 0x0409 and the next 0x0407 and 0x0409, the result is 0x0409,
    // 0x0407.
    QSet<QString> found;
    QStringList ordered;
    auto collect = [&](const QString& l) {
        const auto t = readTable(ResourceName_QVRegions, l);
        if (!t) return;
        for (auto it = t->cbegin(); it != t->cend(); ++it)
            if (it.value().typeId() == QMetaType::QString && p->evaluate(trimBlanks(it.value().toString())) &&
                !found.contains(it.key())) {
                found.insert(it.key());
                ordered << it.key();
            }
    };
    if (localization)
        collect(*localization);
    else
        for (const auto& l : localizations())
            collect(l);
    if (ordered.isEmpty()) return std::nullopt;
    return ordered;
}

// The result can be passed to searchFirstRegionID or searchRegionIDs, and its option makes the
// comparison ignore case and accents.
PredicatePtr RegionTable::nameEquals(const QString& name) {
    return Predicate::compare(QString(), Op::Equal, name, CaseDiacriticInsensitive);
}

} // namespace qv::db
