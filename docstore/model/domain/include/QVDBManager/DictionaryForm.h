#pragma once
// The dictionary forms in which stored objects and save notifications reach the home application.

#include "QVDBManager/ItemKeys.h"
#include "QVDBManager/TransactionContext.h"

#include <QVariantMap>

#include <functional>
#include <map>
#include <optional>

namespace qv::db {

// Relationship name → the key list its related objects are converted with.
using RelationDetails = std::map<QString, KeyList>;

struct QVDB_EXPORT DictionaryForm {
    // The generic conversion: values by key (computed keys included), followed relationships as
    // nested dictionaries one level deep, the others as object-id texts.
    static QVariantMap asDictionary(const ManagedObject& o, const KeyList& keys, bool containsObjectID,
                                    const RelationDetails* details);
    // The user-interface form of any stored object, by its class.
    static QVariantMap asDictionaryForUI(const ManagedObject& o);
    // Contents: without relationship names the usual form; with a list (even empty) every
    // relationship of contentKeysForUI_All, the named ones followed.
    static QVariantMap asDictionaryForUI(const QVContentMO& c,
                                         const std::optional<QStringList>& relationshipKeyPaths);
    // A content kind with caller-chosen key lists (absent lists: Content empty, kind left out).
    static QVariantMap
    asDictionaryForUI(const QVContentMO& c, bool containsObjectID, const RelationDetails* details,
                      const std::function<std::optional<KeyList>(QVEntityName)>& attributesGetter);
    // A category with its children ("children" led by the default value when one is given).
    static QVariantMap categoryAsDictionaryForUI(const ManagedObject& category,
                                                 const std::optional<QVariantMap>& defaultValue);
    // {"Content": {"inserted": [...], "updated": [...], "deleted": [...]}, "Folder": {...}, ...}
    static QVariantMap asDictionaryForUI(const SaveInfo* saveInfo);

    // The sub-kind's information dictionary key ("documentInfo", ...) and list; none for others.
    static std::optional<QString> infoKey(QVEntityName e);
};

} // namespace qv::db
