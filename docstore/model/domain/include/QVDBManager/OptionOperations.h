#pragma once
// Finding, creating, merging and removing options inside a transaction.

#include "QVDBManager/Options.h"
#include "QVDBManager/Resources.h"
#include "QVDBManager/TransactionContext.h"

#include <QVariantMap>

#include <map>

namespace qv::db {

struct QVDB_EXPORT OptionOperations {
    using Setter = std::function<void(ManagedObject&)>;

    // --- Creation ---
    // The option of an entity whose value equals the text exactly (below the parent, or at the top
    // level for categories), inserted through the setter when there is none.
    static ObjectPtr createIfNotExists(TransactionContext& t, QVEntityName entity, const QString& value,
                                       const ObjectPtr& parent, const Setter& attributeSetter);
    // The same keyed by option identifier (regions).
    static ObjectPtr createIfNotExists(TransactionContext& t, QVEntityName entity, const QString& optionID,
                                       const Setter& attributeSetter);
    // By kind text: "Invalid OptionKind! <text>" for a text that names no kind.
    static ObjectPtr createOptionIfNotExists(TransactionContext& t, const QString& optionKind,
                                             const QString& value, const ObjectPtr& parent = nullptr);
    // Regions only, by region identifier.
    static ObjectPtr createOptionIfNotExistsByOptionID(TransactionContext& t, const QString& optionKind,
                                                       const QString& optionID);
    static ObjectPtr createRegionIfNotExists(TransactionContext& t, const QString& name,
                                             const std::optional<QString>& localizationName);
    // The kind dispatch: trims the value, numbers new options with the transaction's generators,
    // looks region names up in the region table of the localisation.
    static ObjectPtr createOptionIfNotExists(TransactionContext& t, OptionKind kind, const QString& value,
                                             const ObjectPtr& parent,
                                             const std::optional<QString>& localizationName);
    // Finds or creates the option a change record's "value" names.
    static OptionEntity handleInsert(TransactionContext& t, OptionKind kind, const QVariantMap& item,
                                     const ObjectPtr& parent);

    // --- Update, merge and removal ---
    // {"Differences": {kind: [record with "changeFlag"]}, "All": {kind: [record]}}: the change lists
    // first, then the complete lists (vendors and categories).
    static void updateOptions(TransactionContext& t, const QVariantMap& request);
    static void mergeOptions(TransactionContext& t, OptionKind kind, const QVariantList& diffs);
    // Renames or hides the option a record's "code" names; the option must be of the kind.
    static OptionEntity handleUpdate(TransactionContext& t, OptionKind kind, const QVariantMap& item,
                                     const ObjectPtr& parent = nullptr);
    // Deletes the option a record's "code" names; receipts and cards that use it are pointed at
    // the kind's default first.
    static ObjectPtr handleDelete(TransactionContext& t, OptionKind kind, const QVariantMap& item);
    // The saved vendors a complete list is merged against, the default vendor left out.
    static std::vector<ObjectPtr> searchAllOptions(TransactionContext& t, OptionKind kind);
    static std::vector<ObjectPtr> mergeOptions(TransactionContext& t, OptionKind kind,
                                               const QVariantList& all, std::vector<ObjectPtr> existing);
    // {kind: [object-id text]} → {kind: [removed options]}; options still in use are kept.
    static std::map<QString, std::vector<ObjectPtr>> removeOptions(TransactionContext& t,
                                                                   const QVariantMap& request);
    static std::vector<ObjectPtr> removeOptions(TransactionContext& t, const QString& optionKind,
                                                const QStringList& stringObjectIDs);

    // --- Categories ---
    // Makes the stored category tree match a complete list of top-level records, renumbering in
    // list order and keeping every category that receipts still use.
    static void mergeCategories(TransactionContext& t, const QVariantList& all);

    // Whether a receipt or card uses the option.
    static bool isInUse(const ManagedObject& option);
    // The saved options of an entity in display order ("sequence", then "value").
    static std::vector<ObjectPtr> searchOptions(ObjectContext& c, QVEntityName entity,
                                                const PredicatePtr& predicate);
};

struct QVDB_EXPORT CategoryUtility {
    // The complete list that brings back the preset categories of a language while keeping the
    // user's categories in use (in the form mergeCategories takes).
    static QVariantList restoreCategories(LanguageType language, const QVariantList& existed);
};

} // namespace qv::db
