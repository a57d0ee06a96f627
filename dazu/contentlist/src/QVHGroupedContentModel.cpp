#include "dazu/contentlist/QVHGroupedContentModel.h"

#include "ContentValues.h"

#include "QVDBManager/ItemKeys.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QThread>

#include <vector>

namespace qv::dazu {

namespace {

QString idOf(const QVariant& content) {
    return values::objectIdOf(content).value_or(QString());
}

// Keys per content: the object id on its first appearance, empty otherwise; `sections` gets each id
// with its section.
QList<QStringList> keysOf(const QVHGroupedList& grouped, QHash<QString, int>& sections) {
    QList<QStringList> keys;
    keys.reserve(grouped.size());
    qsizetype total = 0;
    for (const QVariantList& section : grouped)
        total += section.size();
    sections.reserve(total);
    for (int s = 0; s < grouped.size(); ++s) {
        QStringList ids;
        ids.reserve(grouped[s].size());
        for (const QVariant& content : grouped[s]) {
            QString id = idOf(content);
            if (!id.isEmpty()) {
                // One look-up: a key already there is a repeat.
                const qsizetype known = sections.size();
                int& section = sections[id];
                if (sections.size() == known)
                    id.clear();
                else
                    section = s;
            }
            ids << id;
        }
        keys << ids;
    }
    return keys;
}

// The records of two lists compared place by place, read ahead of the comparison; a pair that shares
// its data compares without reading it.
void readAhead(const QVariantList& now, const QVariantList& was, qsizetype i) {
    using values::kReadAheadFar, values::kReadAheadNear;
    if (const qsizetype far = i + kReadAheadFar;
        far < now.size() && far < was.size() && !QVHContentRecords::sharesData(now[far], was[far])) {
        values::askForRecord(now[far]);
        values::askForRecord(was[far]);
    }
    if (const qsizetype near = i + kReadAheadNear;
        near < now.size() && near < was.size() && !QVHContentRecords::sharesData(now[near], was[near])) {
        values::askForEntries(now[near]);
        values::askForEntries(was[near]);
    }
}

// Calls `run(first, last)` for each run of marked neighbours, in order.
template <typename Run> void forEachMarkedRun(const std::vector<bool>& marks, Run run) {
    for (int i = 0; i < int(marks.size()); ++i) {
        if (!marks[size_t(i)]) continue;
        int last = i;
        while (last + 1 < int(marks.size()) && marks[size_t(last + 1)])
            ++last;
        run(i, last);
        i = last;
    }
}

} // namespace

QVHGroupedContentModel::QVHGroupedContentModel(QObject* parent) : QAbstractItemModel(parent) {}

bool QVHGroupedContentModel::changeInPlace(const QVHGroupedList& grouped) {
    if (grouped.size() != grouped_.size()) return false;
    for (qsizetype s = 0; s < grouped.size(); ++s)
        if (grouped[s].size() != grouped_[s].size()) return false;
    // The same ids in the same order give the same keys; the records that differ are marked.
    std::vector<std::vector<bool>> changed(size_t(grouped.size()));
    for (qsizetype s = 0; s < grouped.size(); ++s) {
        const QVariantList &now = grouped[s], &was = grouped_[s];
        changed[size_t(s)].resize(size_t(now.size()));
        for (qsizetype i = 0; i < now.size(); ++i) {
            readAhead(now, was, i);
            // A record that differs (compared once) must keep its id.
            if (QVHContentRecords::sameRecord(now[i], was[i])) continue;
            const QString& key = keys_[s][i];
            if (key.isEmpty() ? idOf(now[i]) != idOf(was[i]) : idOf(now[i]) != key) return false;
            changed[size_t(s)][size_t(i)] = true;
        }
    }
    // One signal for each run of changed neighbours.
    for (int s = 0; s < int(grouped.size()); ++s) {
        const QModelIndex parent = index(s, 0);
        forEachMarkedRun(changed[size_t(s)], [&](int first, int last) {
            for (int j = first; j <= last; ++j)
                grouped_[s][j] = grouped[s][j];
            emit dataChanged(index(first, 0, parent), index(last, 0, parent));
        });
    }
    if (!grouped_.isEmpty()) emit dataChanged(index(0, 0), index(int(grouped_.size()) - 1, 0));
    return true;
}

void QVHGroupedContentModel::moveHeldContentsOfSectionsFrom(int section, int by) {
    // A content's index names its section: those of the sections from `section` on follow them.
    QModelIndexList from, to;
    for (const QModelIndex& held : persistentIndexList())
        if (held.internalId() != 0 && int(held.internalId()) - 1 >= section) {
            from << held;
            to << createIndex(held.row(), held.column(), quintptr(int(held.internalId()) + by));
        }
    changePersistentIndexList(from, to);
}

bool QVHGroupedContentModel::changeSections(const QVHGroupedList& grouped) {
    // Each new section stems from the current one its first content stands in, or is new. The
    // sections that stem from current ones must follow them in order and hold the same contents in
    // the same places (their records may have changed); a new one holds only contents not shown
    // now. The current sections none stems from then hold none of the new contents: they leave.
    const int count = int(grouped.size());
    std::vector<int> origin(size_t(count), -1);
    int lastOrigin = -1;
    for (int s = 0; s < count; ++s) {
        if (grouped[s].isEmpty()) return false;
        const QString id = idOf(grouped[s].first());
        if (id.isEmpty()) return false;
        const auto found = sectionOf_.constFind(id);
        if (found == sectionOf_.constEnd()) continue;
        if (*found <= lastOrigin || grouped[s].size() != grouped_[*found].size()) return false;
        origin[size_t(s)] = lastOrigin = *found;
    }
    // The keys of the new sections' contents, and the marks of the kept ones' changed records.
    QList<QStringList> newKeys(count);
    QSet<QString> added;
    std::vector<std::vector<bool>> changed(static_cast<size_t>(count));
    for (int s = 0; s < count; ++s) {
        const QVariantList& now = grouped[s];
        if (origin[size_t(s)] < 0) {
            QStringList& keys = newKeys[s];
            keys.reserve(now.size());
            for (const QVariant& content : now) {
                QString id = idOf(content);
                if (!id.isEmpty()) {
                    if (sectionOf_.contains(id)) return false;
                    // A repeat has no key.
                    const qsizetype known = added.size();
                    added.insert(id);
                    if (added.size() == known) id.clear();
                }
                keys << id;
            }
            continue;
        }
        const QVariantList& was = grouped_[origin[size_t(s)]];
        const QStringList& keys = keys_[origin[size_t(s)]];
        std::vector<bool>& marks = changed[size_t(s)];
        marks.resize(size_t(now.size()));
        for (qsizetype i = 0; i < now.size(); ++i) {
            readAhead(now, was, i);
            const bool same = QVHContentRecords::sameRecord(now[i], was[i]);
            // A content without a key here (no id, or a repeat) is kept only without an id.
            if (keys[i].isEmpty() ? !idOf(now[i]).isEmpty() : !same && idOf(now[i]) != keys[i]) return false;
            marks[size_t(i)] = !same;
        }
    }
    std::vector<bool> kept(size_t(grouped_.size()));
    for (int o : origin)
        if (o >= 0) kept[size_t(o)] = true;

    // Sections that leave go from the end, so that rows stay valid; the keys they held with them.
    for (int o = int(grouped_.size()) - 1; o >= 0; --o) {
        if (kept[size_t(o)]) continue;
        int first = o;
        while (first > 0 && !kept[size_t(first - 1)])
            --first;
        for (int g = first; g <= o; ++g)
            for (const QString& key : keys_[g])
                if (!key.isEmpty()) sectionOf_.remove(key);
        beginRemoveRows({}, first, o);
        grouped_.remove(first, o - first + 1);
        keys_.remove(first, o - first + 1);
        moveHeldContentsOfSectionsFrom(o + 1, -(o - first + 1));
        endRemoveRows();
        o = first;
    }
    // New sections come in where they stand, empty, then their contents at once.
    for (int s = 0; s < count; ++s) {
        if (origin[size_t(s)] >= 0) continue;
        int end = s + 1;
        while (end < count && origin[size_t(end)] < 0)
            ++end;
        beginInsertRows({}, s, end - 1);
        for (int g = s; g < end; ++g) {
            grouped_.insert(g, QVariantList());
            keys_.insert(g, QStringList());
        }
        moveHeldContentsOfSectionsFrom(s, end - s);
        endInsertRows();
        for (int g = s; g < end; ++g) {
            beginInsertRows(index(g, 0), 0, int(grouped[g].size()) - 1);
            grouped_[g] = grouped[g];
            keys_[g] = newKeys[g];
            endInsertRows();
        }
        s = end - 1;
    }
    // Every kept key's section is where its section stands now.
    bool moved = false;
    std::vector<int> placeOf(kept.size(), -1);
    for (int s = 0; s < count; ++s)
        if (origin[size_t(s)] >= 0) {
            placeOf[size_t(origin[size_t(s)])] = s;
            moved = moved || origin[size_t(s)] != s;
        }
    if (moved)
        for (auto it = sectionOf_.begin(); it != sectionOf_.end(); ++it)
            it.value() = placeOf[size_t(it.value())];
    for (int s = 0; s < count; ++s)
        if (origin[size_t(s)] < 0)
            for (const QString& key : newKeys[s])
                if (!key.isEmpty()) sectionOf_.insert(key, s);
    // The kept sections take their new records; each run of changed neighbours is told once.
    for (int s = 0; s < count; ++s) {
        if (origin[size_t(s)] < 0) continue;
        grouped_[s] = grouped[s];
        const QModelIndex parent = index(s, 0);
        forEachMarkedRun(changed[size_t(s)], [&](int first, int last) {
            emit dataChanged(index(first, 0, parent), index(last, 0, parent));
        });
    }
    Q_ASSERT(grouped_ == grouped);
    // A section's header follows its first content.
    if (!grouped_.isEmpty()) emit dataChanged(index(0, 0), index(int(grouped_.size()) - 1, 0));
    return true;
}

bool QVHGroupedContentModel::changeContents(const QVHGroupedList& grouped, const QList<QVHIndexPath>& paths,
                                            const std::function<void()>& change) {
    Q_ASSERT(QThread::currentThread() == thread());
    if (grouped.size() != grouped_.size()) return false;
    for (qsizetype s = 0; s < grouped.size(); ++s)
        if (grouped[s].size() != grouped_[s].size()) return false;
    // A section shared with `grouped` is let go while it changes, so that the change is made on it
    // and not on a copy of it, and then shared again.
    std::vector<bool> shared(size_t(grouped_.size()));
    for (qsizetype s = 0; s < grouped_.size(); ++s)
        if (grouped_[s].isSharedWith(grouped[s])) {
            shared[size_t(s)] = true;
            grouped_[s] = QVariantList();
        }
    change();
    for (qsizetype s = 0; s < grouped_.size(); ++s)
        if (shared[size_t(s)]) grouped_[s] = grouped[s];
    for (const QVHIndexPath& p : paths)
        if (!shared[size_t(p.section)]) grouped_[p.section][p.item] = grouped[p.section][p.item];
    // One signal for each run of changed neighbours.
    for (qsizetype k = 0; k < paths.size();) {
        qsizetype last = k;
        while (last + 1 < paths.size() && paths[last + 1].section == paths[k].section &&
               paths[last + 1].item == paths[last].item + 1)
            ++last;
        const QModelIndex parent = index(int(paths[k].section), 0);
        emit dataChanged(index(int(paths[k].item), 0, parent), index(int(paths[last].item), 0, parent));
        k = last + 1;
    }
    if (!grouped_.isEmpty()) emit dataChanged(index(0, 0), index(int(grouped_.size()) - 1, 0));
    return true;
}

void QVHGroupedContentModel::setGroupedData(const QVHGroupedList& grouped) {
    Q_ASSERT(QThread::currentThread() == thread());
    if (changeInPlace(grouped) || changeSections(grouped)) return;
    // The section of each new key; it also tells which contents are wanted.
    QHash<QString, int> wanted;
    const QList<QStringList> newKeys = keysOf(grouped, wanted);

    // 1. Contents that go, or cannot be followed, leave (from the end, so rows stay valid).
    for (int s = int(grouped_.size()) - 1; s >= 0; --s) {
        for (int i = int(grouped_[s].size()) - 1; i >= 0; --i) {
            if (!keys_[s][i].isEmpty() && wanted.contains(keys_[s][i])) continue;
            int first = i;
            while (first > 0 && (keys_[s][first - 1].isEmpty() || !wanted.contains(keys_[s][first - 1])))
                --first;
            beginRemoveRows(index(s, 0), first, i);
            grouped_[s].remove(first, i - first + 1);
            keys_[s].remove(first, i - first + 1);
            endRemoveRows();
            i = first;
        }
    }
    // 2. A new section that none of the current ones becomes (by the place of its first known content)
    // is inserted where it stands, empty, as long as the current ones follow in order: contents whose
    // day is still shown then stay where they are when days are added before them. Sections the new
    // data has more of are then added at the end, empty.
    std::vector<int> placeOf(size_t(grouped_.size())); // where each section of the last change stands now
    for (size_t o = 0; o < placeOf.size(); ++o)
        placeOf[o] = int(o);
    for (int s = 0; s < int(grouped.size()) && s <= int(grouped_.size()); ++s) {
        int origin = -1;
        for (const QString& key : newKeys[s]) {
            if (key.isEmpty()) continue;
            if (const auto found = sectionOf_.constFind(key); found != sectionOf_.constEnd()) origin = *found;
            break;
        }
        if (origin >= 0) {
            if (placeOf[size_t(origin)] != s) break;
            continue;
        }
        beginInsertRows({}, s, s);
        grouped_.insert(s, QVariantList());
        keys_.insert(s, QStringList());
        // A content's index names its section: those of the sections after it follow them.
        QModelIndexList from, to;
        for (const QModelIndex& held : persistentIndexList())
            if (held.internalId() != 0 && int(held.internalId()) - 1 >= s) {
                from << held;
                to << createIndex(held.row(), held.column(), quintptr(held.internalId() + 1));
            }
        changePersistentIndexList(from, to);
        endInsertRows();
        for (int& place : placeOf)
            if (place >= s) ++place;
    }
    if (grouped.size() > grouped_.size()) {
        beginInsertRows({}, int(grouped_.size()), int(grouped.size()) - 1);
        while (grouped_.size() < grouped.size()) {
            grouped_.append(QVariantList());
            keys_.append(QStringList());
        }
        endInsertRows();
    }
    // The section each kept content stands in now (every key is there once), so that a move looks in
    // one section only: kept from the last change, whose keys are those of the rows left, and the
    // places given in this one.
    QHash<QString, int> placed;
    const auto sectionNow = [&](const QString& key) {
        if (const auto p = placed.constFind(key); p != placed.constEnd()) return *p;
        const auto found = sectionOf_.constFind(key);
        return found == sectionOf_.constEnd() ? -1 : placeOf[size_t(*found)];
    };
    // 3. In order of the new data every place is filled: a content kept is moved there (it stands
    // later, since everything before is done), new ones inserted, each run of neighbours at once.
    // Changed records are told once for each run of changed neighbours, before the rows change again.
    int runSection = -1, runFirst = 0, runLast = -1;
    const auto tellChanged = [&] {
        if (runSection < 0) return;
        const QModelIndex parent = index(runSection, 0);
        emit dataChanged(index(runFirst, 0, parent), index(runLast, 0, parent));
        runSection = -1;
    };
    // A content of the new data not shown now, nor placed in this change.
    const auto isNew = [&](const QString& key) { return key.isEmpty() || sectionNow(key) < 0; };
    for (int s = 0; s < grouped.size(); ++s) {
        tellChanged();
        for (int i = 0; i < grouped[s].size(); ++i) {
            const QString& key = newKeys[s][i];
            const bool inPlace = !key.isEmpty() && i < keys_[s].size() && keys_[s][i] == key;
            if (!inPlace && isNew(key)) {
                int end = i + 1;
                while (end < grouped[s].size() && isNew(newKeys[s][end]))
                    ++end;
                tellChanged();
                beginInsertRows(index(s, 0), i, end - 1);
                grouped_[s].insert(i, end - i, QVariant());
                keys_[s].insert(i, end - i, QString());
                for (int j = i; j < end; ++j) {
                    grouped_[s][j] = grouped[s][j];
                    keys_[s][j] = newKeys[s][j];
                    if (!newKeys[s][j].isEmpty()) placed.insert(newKeys[s][j], s);
                }
                endInsertRows();
                i = end - 1;
                continue;
            }
            if (!inPlace) {
                // Earlier sections may still hold contents past their new end; what stands before
                // a place already filled is never the content looked for.
                int fromS = s, fromI = -1;
                if (const int found = sectionNow(key); found >= 0) {
                    fromS = found;
                    const int start = fromS < s ? int(grouped[fromS].size()) : fromS == s ? i : 0;
                    fromI = int(keys_[fromS].indexOf(key, start));
                }
                placed.insert(key, s);
                tellChanged();
                if (fromI < 0) {
                    beginInsertRows(index(s, 0), i, i);
                    grouped_[s].insert(i, grouped[s][i]);
                    keys_[s].insert(i, key);
                    endInsertRows();
                    continue;
                }
                beginMoveRows(index(fromS, 0), fromI, fromI, index(s, 0), i);
                const QVariant content = grouped_[fromS].takeAt(fromI);
                keys_[fromS].removeAt(fromI);
                grouped_[s].insert(i, content);
                keys_[s].insert(i, key);
                endMoveRows();
            }
            if (!QVHContentRecords::sameRecord(grouped_[s][i], grouped[s][i])) {
                grouped_[s][i] = grouped[s][i];
                if (runSection == s && runLast == i - 1) {
                    runLast = i;
                } else {
                    tellChanged();
                    runSection = s, runFirst = runLast = i;
                }
            }
        }
    }
    tellChanged();
    // 4. The sections left over are empty now.
    if (grouped_.size() > grouped.size()) {
        beginRemoveRows({}, int(grouped.size()), int(grouped_.size()) - 1);
        grouped_.resize(grouped.size());
        keys_.resize(grouped.size());
        endRemoveRows();
    }
    Q_ASSERT(grouped_ == grouped);
    sectionOf_ = std::move(wanted);
    // A section's header follows its first content.
    if (!grouped_.isEmpty()) emit dataChanged(index(0, 0), index(int(grouped_.size()) - 1, 0));
}

QModelIndex QVHGroupedContentModel::indexForPath(const QVHIndexPath& path) const {
    if (path.section < 0 || path.section >= grouped_.size()) return {};
    return index(int(path.item), 0, index(int(path.section), 0));
}

QVHIndexPath QVHGroupedContentModel::pathForIndex(const QModelIndex& index) {
    if (!index.isValid() || index.internalId() == 0) return {};
    return QVHIndexPath{index.row(), qint64(index.internalId()) - 1};
}

QModelIndex QVHGroupedContentModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) return {};
    if (!parent.isValid()) return row < grouped_.size() ? createIndex(row, 0, quintptr(0)) : QModelIndex();
    if (parent.internalId() != 0 || parent.row() >= grouped_.size()) return {};
    if (row >= grouped_[parent.row()].size()) return {};
    return createIndex(row, 0, quintptr(parent.row() + 1));
}

QModelIndex QVHGroupedContentModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == 0) return {};
    return createIndex(int(child.internalId() - 1), 0, quintptr(0));
}

int QVHGroupedContentModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return int(grouped_.size());
    if (parent.column() != 0 || parent.internalId() != 0 || parent.row() >= grouped_.size()) return 0;
    return int(grouped_[parent.row()].size());
}

int QVHGroupedContentModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() && parent.internalId() != 0 ? 0 : 1;
}

QVariant QVHGroupedContentModel::data(const QModelIndex& index, int role) const {
    const QVHIndexPath path = pathForIndex(index);
    if (!path.isValid() || path.section >= grouped_.size() || path.item >= grouped_[path.section].size())
        return {};
    const QVariant& content = grouped_[path.section][path.item];
    switch (role) {
    case Qt::DisplayRole: {
        const QVariant title = content.toMap().value(QLatin1String(db::ItemKey::Text::titleKey));
        return title.typeId() == QMetaType::QString ? title : QVariant();
    }
    case ContentRole:
        return content;
    case ObjectIdRole: {
        const QString id = idOf(content);
        return id.isEmpty() ? QVariant() : QVariant(id);
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> QVHGroupedContentModel::roleNames() const {
    QHash<int, QByteArray> names = QAbstractItemModel::roleNames();
    names.insert(ContentRole, "content");
    names.insert(ObjectIdRole, "objectId");
    return names;
}

} // namespace qv::dazu
