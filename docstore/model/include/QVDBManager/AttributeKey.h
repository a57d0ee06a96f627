#pragma once
// Attribute keys: an entity and one of its attribute (or relationship) names.

#include "QVDBManager/EntityName.h"
#include "QVDBManager/Export.h"

#include <QHashFunctions>
#include <QString>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace qv::db {

class QVDB_EXPORT QVItemAttributeKey {
public:
    using RawValue = std::pair<QVEntityName, QString>;

    QVItemAttributeKey(QVEntityName entity, QString key) : entityName_(entity), key_(std::move(key)) {}
    explicit QVItemAttributeKey(const RawValue& raw) : entityName_(raw.first), key_(raw.second) {}

    RawValue rawValue() const { return {entityName_, key_}; }
    QVEntityName entityName() const { return entityName_; }
    const QString& key() const { return key_; }

    bool operator==(const QVItemAttributeKey& o) const {
        return entityName_ == o.entityName_ && key_ == o.key_;
    }
    bool operator!=(const QVItemAttributeKey& o) const { return !(*this == o); }

    // The hash of the entity name's text combined by exclusive or with the hash of the key.
    size_t hashValue() const;

    // The attribute names joined with "." in order; empty names at the front leave no leading ".".
    static QString keyPath(const std::vector<QVItemAttributeKey>& keys);
    static QString keyPath(std::initializer_list<QVItemAttributeKey> keys) {
        return keyPath(std::vector<QVItemAttributeKey>(keys));
    }

    // Keys of the entities (raw pages, extracted dates and titles, aliases) that no entity-specific
    // key table lists elsewhere.
    static constexpr char kObjectIdKeyText[] = "objectId";
    static const QVItemAttributeKey objectIdKey;
    static const QVItemAttributeKey originalFolderKey;

    static const QVItemAttributeKey rawData_createDate;
    static const QVItemAttributeKey rawData_pageNumber;
    static const QVItemAttributeKey rawData_sheetNumber;
    static const QVItemAttributeKey rawData_sheetSide;

    static const QVItemAttributeKey extractedDateInfo_Id;
    static const QVItemAttributeKey extractedDateInfo_score;
    static const QVItemAttributeKey extractedDateInfo_year;
    static const QVItemAttributeKey extractedDateInfo_month;
    static const QVItemAttributeKey extractedDateInfo_day;
    static const QVItemAttributeKey extractedDateInfo_rectTop;
    static const QVItemAttributeKey extractedDateInfo_rectBottom;
    static const QVItemAttributeKey extractedDateInfo_rectLeft;
    static const QVItemAttributeKey extractedDateInfo_rectRight;

    static const QVItemAttributeKey labelCreateDate;
    static const QVItemAttributeKey labelModifiedDate;
    static const QVItemAttributeKey labelName;
    static const QVItemAttributeKey labelSortIndex;
    static const QVItemAttributeKey labelChangeFlag; // no stored attribute
    static const QVItemAttributeKey labelContents;

    static const QVItemAttributeKey dbVersion;
    static const QVItemAttributeKey dbLevel;
    static const QVItemAttributeKey dbRelease;
    static const QVItemAttributeKey dbVL;
    static const QVItemAttributeKey platform;

    static const std::vector<QVItemAttributeKey>& rawDataKeyForUI();
    static const std::vector<QVItemAttributeKey>& rawDataKeysForUI() { return rawDataKeyForUI(); }
    static const std::vector<QVItemAttributeKey>& extractedDateInfoForUI();
    static const std::vector<QVItemAttributeKey>& folderAliasKeysForUI();
    static const std::vector<QVItemAttributeKey>& labelKeysForUI();

private:
    QVEntityName entityName_;
    QString key_;
};

inline size_t qHash(const QVItemAttributeKey& k, size_t seed = 0) {
    return k.hashValue() ^ seed;
}

// Keys of result dictionaries: exactly one of the two entries is present.
class QVDB_EXPORT QVFetchedResultsInfoKey {
public:
    explicit QVFetchedResultsInfoKey(QString raw) : raw_(std::move(raw)) {}
    const QString& rawValue() const { return raw_; }
    bool operator==(const QVFetchedResultsInfoKey& o) const { return raw_ == o.raw_; }

    static QVFetchedResultsInfoKey fetchedResultsKey() {
        return QVFetchedResultsInfoKey("FetchedResultsKey");
    }
    static QVFetchedResultsInfoKey errorKey() { return QVFetchedResultsInfoKey("ErrorKey"); }

private:
    QString raw_;
};

} // namespace qv::db

template <> struct std::hash<qv::db::QVItemAttributeKey> {
    size_t operator()(const qv::db::QVItemAttributeKey& k) const noexcept { return k.hashValue(); }
};
