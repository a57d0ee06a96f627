/*
 * Maps entity names to their stored text and back, and defines the constant keys that pair an
 * entity with one of its attributes. A single table of names serves both directions, and the hash
 * of a key goes through it too. The constants are built while the program loads; the ForUI
 * functions gather some of them into ordered lists on first use and hand out references to those
 * lists.
 */
#include "QVDBManager/AttributeKey.h"

#include <QHash>

namespace qv::db {

namespace {
// Position is meaning here: rawValue indexes the table with the enumerator's number, so the order
// must match QVEntityName. Inserting a name in the middle without the same change to the enum
// shifts the text of what follows.
const char* const kEntityNames[kEntityCount] = {"Folder",
                                                "FolderAlias",
                                                "Content",
                                                "Document",
                                                "Photo",
                                                "BusinessCard",
                                                "Receipt",
                                                "Label",
                                                "RAWData",
                                                "ScanInfo",
                                                "CardNumber",
                                                "CardType",
                                                "Category",
                                                "CurrencySign",
                                                "PaymentMethod",
                                                "Vendor",
                                                "TaxCategory",
                                                "TaxType",
                                                "DBVersionInfo",
                                                "ExtractedDateInfo",
                                                "ExtractedTitleInfo",
                                                "Region"};
}

QString rawValue(QVEntityName name) {
    return QString::fromLatin1(kEntityNames[int(name)]);
}

// The match is exact and case-sensitive: "Label" is found at index 7 and returned as
// QVEntityName(7), while "label" gives nullopt.
std::optional<QVEntityName> entityNameFromRawValue(const QString& text) {
    for (int i = 0; i < kEntityCount; ++i)
        if (text == QLatin1String(kEntityNames[i])) return QVEntityName(i);
    return std::nullopt;
}

// Mixing in the entity text keeps apart keys that share an attribute name, such as the createDate
// of rawData and of label.
size_t QVItemAttributeKey::hashValue() const {
    return qHash(qv::db::rawValue(entityName_)) ^ qHash(key_);
}

// Joins the attribute names with dots and drops the entities: originalFolderKey followed by
// labelName gives "originalFolder.name". An empty list gives an empty string.
QString QVItemAttributeKey::keyPath(const std::vector<QVItemAttributeKey>& keys) {
    QString path;
    for (const auto& k : keys) {
        if (!path.isEmpty()) path += '.';
        path += k.key();
    }
    return path;
}

using E = QVEntityName;
using K = QVItemAttributeKey;
const K K::objectIdKey{E::folder, K::kObjectIdKeyText};
const K K::originalFolderKey{E::folderAlias, "originalFolder"};
const K K::rawData_createDate{E::rawData, "createDate"};
const K K::rawData_pageNumber{E::rawData, "pageNumber"};
const K K::rawData_sheetNumber{E::rawData, "sheetNumber"};
const K K::rawData_sheetSide{E::rawData, "sheetSide"};
const K K::extractedDateInfo_Id{E::extractedDateInfo, "extractedDateInfoId"};
const K K::extractedDateInfo_score{E::extractedDateInfo, "score"};
const K K::extractedDateInfo_year{E::extractedDateInfo, "year"};
const K K::extractedDateInfo_month{E::extractedDateInfo, "month"};
const K K::extractedDateInfo_day{E::extractedDateInfo, "day"};
const K K::extractedDateInfo_rectTop{E::extractedDateInfo, "rectTop"};
const K K::extractedDateInfo_rectBottom{E::extractedDateInfo, "rectBottom"};
const K K::extractedDateInfo_rectLeft{E::extractedDateInfo, "rectLeft"};
const K K::extractedDateInfo_rectRight{E::extractedDateInfo, "rectRight"};
const K K::labelCreateDate{E::label, "createDate"};
const K K::labelModifiedDate{E::label, "modifiedDate"};
const K K::labelName{E::label, "name"};
const K K::labelSortIndex{E::label, "sortIndex"};
const K K::labelChangeFlag{E::label, "changeFlag"};
const K K::labelContents{E::label, "contents"};
const K K::dbVersion{E::dbVersionInfo, "dbVersion"};
const K K::dbLevel{E::dbVersionInfo, "dbLevel"};
const K K::dbRelease{E::dbVersionInfo, "dbRelease"};
const K K::dbVL{E::dbVersionInfo, "dbVL"};
const K K::platform{E::dbVersionInfo, "platform"};

// The list copies the constants above on the first call, so a static initialiser elsewhere must
// not call this before they are built. The reference stays valid until the program exits.
const std::vector<K>& K::rawDataKeyForUI() {
    static const std::vector<K> v{rawData_createDate, rawData_pageNumber, rawData_sheetNumber,
                                  rawData_sheetSide};
    return v;
}
const std::vector<K>& K::extractedDateInfoForUI() {
    static const std::vector<K> v{
        extractedDateInfo_Id,         extractedDateInfo_score,    extractedDateInfo_year,
        extractedDateInfo_month,      extractedDateInfo_day,      extractedDateInfo_rectTop,
        extractedDateInfo_rectBottom, extractedDateInfo_rectLeft, extractedDateInfo_rectRight};
    return v;
}
const std::vector<K>& K::folderAliasKeysForUI() {
    static const std::vector<K> v{originalFolderKey};
    return v;
}
// labelChangeFlag and labelContents are left out of this list, though both are label keys.
const std::vector<K>& K::labelKeysForUI() {
    static const std::vector<K> v{labelCreateDate, labelModifiedDate, labelName, labelSortIndex};
    return v;
}

} // namespace qv::db
