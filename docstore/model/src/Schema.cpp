/*
 * Builds the entity model of the store in memory and derives its SQL tables and indexes from that
 * model. Model's constructor works in stages: it creates the entities and links parents, adds
 * attributes, expands the relationship table into both ends, then flattens inherited members and
 * connects inverses. Later stages hold raw pointers into what earlier ones filled, so their order
 * matters. After construction the model is only read: lookups go by enum value or name, and
 * createStatements() turns the tree under a root entity into one table, using tableColumns() for
 * the columns and joinRelationships() for the many-to-many tables.
 */
#include "QVDBManager/Schema.h"

#include <QSet>

#include <functional>
#include <optional>
#include <stdexcept>

namespace qv::db {

namespace {

using T = AttributeType;

// Appends, so the order of the calls for an entity fixes the order of its attributes, and with it
// their index and their column position.
void addAttrs(EntityDescription& e, T type, const QStringList& names) {
    for (const auto& n : names)
        e.ownAttributes.push_back({n, type});
}

// Both ends are included: ("reserveText", 40, 48) gives nine names. A `from` above `to` gives an
// empty list.
QStringList numbered(const QString& prefix, int from, int to) {
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << prefix + QString::number(i);
    return out;
}

// One row describes both ends of a relationship. The constructor expands it into a description on
// the source and a mirrored one on the destination, so the inverse needs no row of its own.
struct RelSpec {
    QVEntityName source;
    QString name;
    bool toMany;
    bool ordered;
    QVEntityName destination;
    QString inverseName;
    bool inverseToMany;
    bool inverseOrdered;
    DeleteRule rule = DeleteRule::Nullify;
    DeleteRule inverseRule = DeleteRule::Nullify;
};

// Dates and decimals share REAL with the floating types, while whole numbers and booleans fall
// through to INTEGER. A new attribute type that is not listed here also becomes INTEGER.
QString sqlType(AttributeType t) {
    switch (t) {
    case T::String:
        return "TEXT";
    case T::Date:
    case T::Decimal:
    case T::Double:
    case T::Float:
        return "REAL";
    default:
        return "INTEGER";
    }
}

} // namespace

// Walks up the parent chain comparing addresses, so an entity counts as its own kind and a null
// `other` gives false. Both sides must come from the same Model, since equal names in two models
// would not match.
bool EntityDescription::isKindOf(const EntityDescription* other) const {
    for (auto* e = this; e; e = e->parent)
        if (e == other) return true;
    return false;
}

// Looks at the entity itself first, then goes depth first through its sub-entities in the order
// they were linked. Asking Content for "receiptDate" therefore finds the attribute of Receipt. If
// two siblings had the same name, the first one linked would win; null means no entity in the tree
// has it.
const AttributeDescription* EntityDescription::attributeInHierarchy(const QString& n) const {
    if (auto* a = attribute(n)) return a;
    for (auto* s : subEntities)
        if (auto* a = s->attributeInHierarchy(n)) return a;
    return nullptr;
}

// Same search order as attributeInHierarchy: "vendor" asked of Content is found on Receipt.
const RelationshipDescription* EntityDescription::relationshipInHierarchy(const QString& n) const {
    if (auto* r = relationship(n)) return r;
    for (auto* s : subEntities)
        if (auto* r = s->relationshipInHierarchy(n)) return r;
    return nullptr;
}

// The entity's own name comes first, followed by those of all its descendants, depth first.
QStringList EntityDescription::kindNames() const {
    QStringList out{name};
    for (auto* s : subEntities)
        out << s->kindNames();
    return out;
}

// The function-local static is built on the first call, exactly once even when threads race for
// it. Entity pointers taken from it stay valid until static destruction, and comparing them by
// address works because callers share this one instance.
const Model& Model::shared() {
    static const Model model;
    return model;
}

Model::Model() {
    struct Def {
        QVEntityName e;
        const char* className;
        std::optional<QVEntityName> parent;
    };
    using E = QVEntityName;
    // Rows are placed by enum value, so their order does not decide where an entity is stored. It
    // does decide the order of siblings in subEntities, which sets the search order of the
    // hierarchy lookups and the column order of the shared table. kEntityCount must match the
    // number of rows and cover the highest enum value.
    const Def defs[kEntityCount] = {
        {E::folder, "QVFolderMO", {}},
        {E::folderAlias, "QVFolderAliasMO", E::folder},
        {E::content, "QVContentMO", {}},
        {E::document, "QVDocumentMO", E::content},
        {E::photo, "QVPhotoMO", E::content},
        {E::businessCard, "QVBusinessCardMO", E::content},
        {E::receipt, "QVReceiptMO", E::content},
        {E::label, "QVLabelMO", {}},
        {E::rawData, "QVRAWDataMO", {}},
        {E::scanInfo, "QVScanInfoMO", {}},
        {E::cardNumber, "QVCardNumberMO", {}},
        {E::cardType, "QVCardTypeMO", {}},
        {E::category, "QVCategoryMO", {}},
        {E::currencySign, "QVCurrencySignMO", {}},
        {E::paymentMethod, "QVPaymentMethodMO", {}},
        {E::vendor, "QVVendorMO", {}},
        {E::taxCategory, "QVTaxCategoryMO", {}},
        {E::taxType, "QVTaxTypeMO", {}},
        {E::dbVersionInfo, "QVDBVersionInfoMO", {}},
        {E::extractedDateInfo, "ExtractedDateInfo", {}},
        {E::extractedTitleInfo, "ExtractedTitleInfo", {}},
        {E::region, "QVRegionMO", {}},
    };
    // Sized once, before any address is taken. Parent, sub-entity, source and destination pointers
    // all point into storage_, so growing it later would leave them dangling.
    storage_.resize(kEntityCount);
    for (const auto& d : defs) {
        auto& ed = storage_[int(d.e)];
        ed.entity = d.e;
        ed.name = rawValue(d.e);
        ed.className = d.className;
    }
    // Links both directions: the child gets its parent and the parent gets the child. Attributes
    // come later, so nothing is inherited at this point; finish() does that.
    for (const auto& d : defs)
        if (d.parent) {
            storage_[int(d.e)].parent = &storage_[int(*d.parent)];
            storage_[int(*d.parent)].subEntities.push_back(&storage_[int(d.e)]);
        }
    auto ent = [&](E e) -> EntityDescription& { return storage_[int(e)]; };

    // Content
    {
        auto& c = ent(E::content);
        addAttrs(c, T::Integer64,
                 {"availableOperations", "fileSize", "fileSystemNumber", "language", "pageNumber",
                  "processStatus", "totalPages", "dpi", "firstImageWidth", "firstImageHeight"});
        addAttrs(c, T::Integer64, numbered("reserveInteger", 0, 9));
        addAttrs(c, T::Integer16, {"docType", "fileType"});
        addAttrs(c, T::Date,
                 {"createDate", "fileCreateDate", "fileModifiedDate", "modifiedDate", "trashedDate"});
        addAttrs(c, T::String,
                 {"contentId", "fileName", "summary", "title", "uniformTypeId", "ocrLanguage", "title1",
                  "title2", "title3"});
        addAttrs(c, T::String, numbered("reserveText", 0, 9));
        addAttrs(c, T::Boolean,
                 {"isFavorite", "isFromQVCloud", "isHistory", "isImportContent", "isInTrash", "isRead",
                  "isAnalyzedFileName"});
    }
    {
        auto& d = ent(E::document);
        addAttrs(d, T::String, {"documentMemo"});
        addAttrs(d, T::Date, {"documentDate"});
        // The numbering continues across the Content tree: Content has 0 to 9, Document 10 to 19,
        // Photo 20 to 29, BusinessCard 30 to 39 and Receipt 40 to 48. All of them share one table,
        // and tableColumns() merges equal names, so overlapping ranges would make two kinds share
        // a column.
        addAttrs(d, T::String, numbered("reserveText", 10, 19));
    }
    {
        auto& p = ent(E::photo);
        // Decimal maps to REAL in sqlType(), so coordinates are declared as floating-point
        // columns.
        addAttrs(p, T::Decimal, {"latitude", "longitude"});
        addAttrs(p, T::Date, {"photoDate"});
        addAttrs(p, T::String, {"photoMemo"});
        addAttrs(p, T::String, numbered("reserveText", 20, 29));
    }
    {
        auto& b = ent(E::businessCard);
        addAttrs(b, T::Integer16, {"check", "countryID", "linkedAppFlag", "status"});
        addAttrs(b, T::Date, {"cardDate"});
        addAttrs(b, T::String,
                 {"address",        "addressXY",      "city",           "company",      "companyKana",
                  "companyXY",      "countryName",    "department",     "departmentXY", "email",
                  "emailXY",        "familyName",     "familyNameKana", "faxNumber",    "faxNumberXY",
                  "firstName",      "firstNameKana",  "fullName",       "fullNameKana", "fullNameXY",
                  "jobTitle",       "jobTitleXY",     "memo",           "memoXY",       "middleName",
                  "middleNameKana", "mobilePhone",    "mobilePhoneXY",  "phoneNumber",  "phoneNumberXY",
                  "prefixName",     "prefixNameKana", "state",          "street",       "suffixName",
                  "suffixNameKana", "syncEmail",      "syncID",         "syncPhoneFax", "syncPhoneMobile",
                  "syncPhoneWork",  "syncStreet",     "syncURL",        "website",      "websiteXY",
                  "zipCode",        "zipCode_XY"});
        addAttrs(b, T::String, numbered("reserveText", 30, 39));
    }
    {
        auto& r = ent(E::receipt);
        addAttrs(r, T::Double, {"amount", "tax"});
        addAttrs(r, T::Integer64, {"ocrPageNumber"});
        addAttrs(r, T::Integer16, {"unchecked"});
        addAttrs(r, T::Date, {"receiptDate"});
        addAttrs(r, T::String,
                 {"comments", "rectAmount", "rectCardNumber", "rectCardType", "rectCurrencySign",
                  "rectPaymentMethod", "rectReceiptDate", "rectTax", "rectVendor", "vendorKana",
                  "receiptAddress", "receiptPhoneNumber"});
        addAttrs(r, T::String, numbered("reserveText", 40, 48));
    }
    {
        auto& f = ent(E::folder);
        addAttrs(f, T::Date, {"createDate", "modifiedDate", "trashedDate"});
        addAttrs(f, T::Integer64, {"fileSystemNumber", "sortIndex"});
        addAttrs(f, T::Integer64, numbered("reserveInteger", 0, 9));
        addAttrs(f, T::Integer16, {"folderType"});
        addAttrs(f, T::String, {"folderId", "indexPath", "name"});
        addAttrs(f, T::String, numbered("reserveText", 0, 9));
        addAttrs(f, T::Boolean, {"isExpanded", "isInTrash", "isTopLevel"});
    }
    {
        auto& l = ent(E::label);
        addAttrs(l, T::Date, {"createDate", "modifiedDate"});
        addAttrs(l, T::String, {"name"});
        addAttrs(l, T::String, numbered("reserveText", 0, 9));
        addAttrs(l, T::Integer64, {"sortIndex"});
    }
    {
        auto& r = ent(E::rawData);
        addAttrs(r, T::Date, {"createDate"});
        addAttrs(r, T::Integer64, {"pageNumber", "sheetNumber"});
        addAttrs(r, T::Integer64, numbered("reserveInteger", 0, 9));
        addAttrs(r, T::String, numbered("reserveText", 0, 9));
        addAttrs(r, T::Integer16, {"sheetSide"});
    }
    {
        auto& s = ent(E::scanInfo);
        addAttrs(s, T::Date, {"createDate"});
        addAttrs(s, T::String, {"extAppPath", "scanDataPath"});
        addAttrs(s, T::Integer64, numbered("reserveInteger", 0, 9));
        addAttrs(s, T::String, numbered("reserveText", 0, 9));
    }
    // These lookup entities get identical attributes in identical order, so a change here alters
    // eight tables at once.
    for (E e : {E::cardNumber, E::cardType, E::currencySign, E::paymentMethod, E::taxCategory, E::taxType,
                E::vendor, E::category}) {
        auto& o = ent(e);
        addAttrs(o, T::Integer64, {"code"});
        addAttrs(o, T::Date, {"createDate", "modifiedDate"});
        addAttrs(o, T::Boolean, {"isHidden", "isPreset"});
        addAttrs(o, T::Integer64, {"sequence"});
        addAttrs(o, T::String, {"value"});
    }
    // Added after the shared attributes, so parentCode gets index 7 in Category, behind the seven
    // common ones, whose indexes match those of the other lookup entities.
    addAttrs(ent(E::category), T::Integer64, {"parentCode"});
    {
        // Region resembles the lookup entities above but has a text optionID and no integer code,
        // so it is declared separately.
        auto& r = ent(E::region);
        addAttrs(r, T::Date, {"createDate", "modifiedDate"});
        addAttrs(r, T::Boolean, {"isHidden", "isPreset"});
        addAttrs(r, T::String, {"optionID", "value"});
        addAttrs(r, T::Integer64, {"sequence"});
    }
    {
        auto& v = ent(E::dbVersionInfo);
        addAttrs(v, T::Float, {"dbVersion", "dbLevel", "dbRelease"});
        addAttrs(v, T::String, {"dbVL", "platform"});
        addAttrs(v, T::String, numbered("reserveText", 0, 9));
    }
    {
        auto& t = ent(E::extractedTitleInfo);
        addAttrs(t, T::String, {"extractedTitleInfoId", "titleString"});
        addAttrs(t, T::Integer64,
                 {"titleScore", "titleRectTop", "titleRectBottom", "titleRectLeft", "titleRectRight"});
    }
    {
        auto& d = ent(E::extractedDateInfo);
        addAttrs(d, T::String, {"extractedDateInfoId"});
        addAttrs(d, T::Integer64,
                 {"score", "year", "month", "day", "rectTop", "rectBottom", "rectLeft", "rectRight"});
    }

    // The text the keyword search looks through, kept folded beside the original.
    static const char* const kFoldedText[] = {
        "title",       "documentMemo", "photoMemo",     "address",       "company",       "companyKana",
        "countryName", "department",   "email",         "faxNumber",     "fullName",      "fullNameKana",
        "jobTitle",    "memo",         "mobilePhone",   "phoneNumber",   "website",       "zipCode",
        "comments",    "vendorKana",   "reserveText41", "reserveText43", "reserveText44", "reserveText45"};
    // Names are compared in full, so "title" does not mark title1 to title3. Marking an attribute
    // makes tableColumns() add a second TEXT column for it, and the flag has to be set before that
    // runs.
    for (E e : {E::content, E::document, E::photo, E::businessCard, E::receipt})
        for (auto& a : ent(e).ownAttributes)
            for (const char* name : kFoldedText)
                if (a.type == T::String && a.name == QLatin1String(name)) a.folded = true;

    // Relationships: (source, name, toMany, ordered, destination, inverse, inverseToMany,
    // inverseOrdered, rule, inverseRule). Records a content owns (raw pages, extracted dates and
    // titles) go with it; everything shared is nullified.
    const DeleteRule C = DeleteRule::Cascade, N = DeleteRule::Nullify;
    // An entity may be its own destination, as in docCollection, parentFolder and Category's
    // parent; both ends then land on the same entity and need different names. Names must also be
    // unique among the relationships an entity owns or inherits, which is why subcategory uses
    // "receiptsOfSub" beside "receipts".
    const RelSpec rels[] = {
        {E::content, "contentFolder", false, false, E::folder, "contents", true, false, N, N},
        {E::content, "docCollection", false, false, E::content, "documents", true, true, N, N},
        {E::content, "labels", true, true, E::label, "contents", true, false, N, N},
        {E::content, "rawdatas", true, true, E::rawData, "content", false, false, C, N},
        {E::content, "scanInfo", false, false, E::scanInfo, "contents", true, false, N, N},
        {E::content, "extractedDateInfos", true, true, E::extractedDateInfo, "content", false, false, C, N},
        {E::content, "extractedTitleInfos", true, true, E::extractedTitleInfo, "content", false, false, C, N},
        {E::folder, "parentFolder", false, false, E::folder, "subFolders", true, true, N, N},
        {E::folder, "folderAlias", false, false, E::folderAlias, "originalFolder", false, false, N, N},
        {E::businessCard, "region", false, false, E::region, "cards", true, false, N, N},
        {E::receipt, "cardNumber", false, false, E::cardNumber, "receipts", true, false, N, N},
        {E::receipt, "cardType", false, false, E::cardType, "receipts", true, false, N, N},
        {E::receipt, "category", false, false, E::category, "receipts", true, false, N, N},
        {E::receipt, "subcategory", false, false, E::category, "receiptsOfSub", true, false, N, N},
        {E::receipt, "currencySign", false, false, E::currencySign, "receipts", true, false, N, N},
        {E::receipt, "paymentMethod", false, false, E::paymentMethod, "receipts", true, false, N, N},
        {E::receipt, "vendor", false, false, E::vendor, "receipts", true, false, N, N},
        {E::receipt, "taxType", false, false, E::taxType, "receipts", true, false, N, N},
        {E::receipt, "taxCategory", false, false, E::taxCategory, "receipts", true, false, N, N},
        {E::category, "parent", false, false, E::category, "children", true, true, N, N},
    };
    // Reserve capacity so pointers into ownRelationships stay valid.
    for (auto& e : storage_)
        e.ownRelationships.reserve(8);
    // `a` is the end on the source and `b` the end on the destination. The two toMany flags
    // together choose the storage, and both ends must agree on the column or join table they use.
    for (const auto& r : rels) {
        RelationshipDescription a;
        a.name = r.name;
        a.destination = r.destination;
        a.toMany = r.toMany;
        a.ordered = r.ordered;
        a.inverseName = r.inverseName;
        a.deleteRule = r.rule;
        RelationshipDescription b;
        b.name = r.inverseName;
        b.destination = r.source;
        b.toMany = r.inverseToMany;
        b.ordered = r.inverseOrdered;
        b.inverseName = r.name;
        b.deleteRule = r.inverseRule;
        const QString srcTable = ent(r.source).tableName();
        // Many-to-one: the source row carries the key. For contentFolder, Content gets a
        // contentFolder column, and Folder's "contents" is read backwards through that same
        // column. An ordered inverse also needs a position beside the key, so "documents" uses
        // Z_documents_POS in the content table.
        if (!a.toMany && b.toMany) {
            a.storage = RelationshipStorage::ForeignKey;
            a.foreignKeyColumn = a.name;
            b.storage = RelationshipStorage::InverseForeignKey;
            b.foreignKeyColumn = a.name;
            if (b.ordered) b.positionColumn = "Z_" + b.name + "_POS";
        } else if (a.toMany && !b.toMany) {
            // One-to-many is the mirror case, with the key on the destination. For rawdatas, the
            // raw data rows hold a "content" key and their place in the list is kept in
            // Z_rawdatas_POS.
            b.storage = RelationshipStorage::ForeignKey;
            b.foreignKeyColumn = b.name;
            a.storage = RelationshipStorage::InverseForeignKey;
            a.foreignKeyColumn = b.name;
            if (a.ordered) a.positionColumn = "Z_" + a.name + "_POS";
        } else if (!a.toMany && !b.toMany) {
            // One-to-one: the inverse side (the alias) holds the key.
            b.storage = RelationshipStorage::ForeignKey;
            // With folderAlias as the only such row, the column is originalFolder. FolderAlias is
            // a sub-entity of Folder, so the column sits in the folder table itself.
            b.foreignKeyColumn = b.name;
            a.storage = RelationshipStorage::InverseForeignKey;
            a.foreignKeyColumn = b.name;
        } else {
            // Many-to-many, as with labels and contents. Both ends carry the same table name, and
            // joinOwner marks the source end so that the table is listed once. No positionColumn
            // is set because the join table has its own Z_POS.
            a.storage = b.storage = RelationshipStorage::JoinTable;
            a.joinTable = b.joinTable = "Z_" + srcTable + "_" + a.name;
            a.joinOwner = true;
            b.joinOwner = false;
        }
        // Copies are stored, so changes to `a` or `b` after this point would be lost. The entity
        // pointers are filled in below, on the stored copies.
        ent(r.source).ownRelationships.push_back(a);
        ent(r.destination).ownRelationships.push_back(b);
    }
    // Covers both ends, since every description now sits in the ownRelationships of the entity it
    // starts from.
    for (auto& e : storage_)
        for (auto& r : e.ownRelationships) {
            r.sourceEntity = &e;
            r.destinationEntity = &storage_[int(r.destination)];
        }

    // Inherited members first, so an attribute keeps its index in every sub-entity.
    std::function<void(EntityDescription&)> finish = [&](EntityDescription& e) {
        // The parent's lists must already be complete when they are copied, which is why the
        // recursion goes from the roots downwards.
        if (e.parent) {
            e.allAttributes_ = e.parent->allAttributes_;
            e.allRelationships_ = e.parent->allRelationships_;
        }
        // The index is the position in the flattened list. Content has 53 attributes, 0 to 52, so
        // documentMemo in Document and latitude in Photo both get 53. An index is therefore
        // meaningful only together with its entity, or for an attribute inherited from a common
        // parent.
        for (auto& a : e.ownAttributes) {
            a.index = int(e.allAttributes_.size());
            e.allAttributes_.push_back(&a);
        }
        // Addresses of relationships are taken here for the first time, after the loop over rels
        // has added the last one. Adding to ownRelationships after this could move the elements
        // and break these pointers.
        for (const auto& r : e.ownRelationships)
            e.allRelationships_.push_back(&r);
        for (auto* a : e.allAttributes_)
            e.attributesByName_.insert(a->name, a);
        for (auto* r : e.allRelationships_)
            e.relationshipsByName_.insert(r->name, r);
        // subEntities holds const pointers, but they refer to elements of storage_, which are not
        // const themselves and are still being built, so writing through the cast is valid.
        for (auto* sub : e.subEntities)
            finish(*const_cast<EntityDescription*>(sub));
    };
    // Starts at roots only, because sub-entities are reached through the recursion. Finishing an
    // entity twice would append its own members twice and shift their indexes.
    for (auto& e : storage_)
        if (!e.parent) finish(e);
    // Needs the name tables that finish() fills, for all entities, since the inverse usually lives
    // on another one. contentFolder on Content, for example, is paired with "contents" on Folder.
    for (auto& e : storage_)
        for (auto& r : e.ownRelationships)
            r.inverse = r.destinationEntity->relationship(r.inverseName);
    // ordered_ follows the enum order, not the order of defs, and fixes the order in which tables
    // and statements are produced.
    for (auto& e : storage_) {
        ordered_.push_back(&e);
        byName_.insert(e.name, &e);
    }
}

// Indexes directly without a range check, so the value must be a real entity.
const EntityDescription& Model::entity(QVEntityName name) const {
    return storage_[int(name)];
}

// Gives null for an unknown name; the match is exact.
const EntityDescription* Model::entity(const QString& name) const {
    return byName_.value(name, nullptr);
}

// Entities without a parent. createStatements() makes one table for each of these, and
// sub-entities store their rows in it.
std::vector<const EntityDescription*> Model::rootEntities() const {
    std::vector<const EntityDescription*> out;
    for (auto* e : ordered_)
        if (!e->parent) out.push_back(e);
    return out;
}

// Takes the owning end only. Both ends name the same table, so listing the inverse too would yield
// every join table twice.
std::vector<const RelationshipDescription*> Model::joinRelationships() const {
    std::vector<const RelationshipDescription*> out;
    for (auto* e : ordered_)
        for (const auto& r : e->ownRelationships)
            if (r.storage == RelationshipStorage::JoinTable && r.joinOwner) out.push_back(&r);
    return out;
}

// Parent before children, starting with the entity itself, so the columns of a root come ahead of
// those its sub-entities add.
static void collectTree(const EntityDescription* e, std::vector<const EntityDescription*>& out) {
    out.push_back(e);
    for (auto* s : e->subEntities)
        collectTree(s, out);
}

// `root` must be an entity without a parent: for a sub-entity the inherited columns would be left
// out. The result covers the whole tree, leaves out Z_PK and Z_ENT, and is grouped as attributes,
// foreign keys, folded text and positions.
std::vector<std::pair<QString, QString>> Model::tableColumns(const EntityDescription& root) const {
    std::vector<std::pair<QString, QString>> cols;
    QSet<QString> seen;
    // The first column of a name wins together with its type, and later ones are dropped without
    // notice. Two sub-entities using one name with different types would both get the type of the
    // first.
    auto add = [&](const QString& n, const QString& t) {
        if (!seen.contains(n)) {
            seen.insert(n);
            cols.push_back({n, t});
        }
    };
    std::vector<const EntityDescription*> tree;
    collectTree(&root, tree);
    // Numeric columns can't be null and start at 0, also in rows of a kind that lacks the
    // attribute. Text, for instance, may stay NULL.
    for (auto* e : tree)
        for (const auto& a : e->ownAttributes)
            add(a.name, a.isNumeric() ? sqlType(a.type) + " NOT NULL DEFAULT 0" : sqlType(a.type));
    // Keys are declared as plain "INTEGER", so NULL stands for no related object.
    // createStatements() recognises them by that exact text.
    for (auto* e : tree)
        for (const auto& r : e->ownRelationships)
            if (r.storage == RelationshipStorage::ForeignKey) add(r.foreignKeyColumn, "INTEGER");
    for (auto* e : tree)
        for (const auto& a : e->ownAttributes)
            if (a.folded) add(a.foldedColumn(), "TEXT");
    // Position columns of ordered relationships whose members live in this table.
    for (auto* e : ordered_)
        for (const auto& r : e->ownRelationships)
            if (!r.positionColumn.isEmpty() && r.destinationEntity->root() == &root)
                add(r.positionColumn, "INTEGER NOT NULL DEFAULT 0");
    return cols;
}

// Tables come before the indexes that refer to them. Everything uses IF NOT EXISTS, so the list
// can be run again on an existing store, but it won't add new columns to a table that is already
// there.
QStringList Model::createStatements() const {
    QStringList out;
    out << "CREATE TABLE IF NOT EXISTS Z_METADATA (Z_KEY TEXT PRIMARY KEY, Z_VALUE TEXT)";
    for (auto* root : rootEntities()) {
        // AUTOINCREMENT keeps SQLite from handing out the key of a deleted row again.
        QStringList cols{"Z_PK INTEGER PRIMARY KEY AUTOINCREMENT", "Z_ENT TEXT NOT NULL"};
        for (const auto& [n, t] : tableColumns(*root))
            cols << QString("\"%1\" %2").arg(n, t);
        out << QString("CREATE TABLE IF NOT EXISTS \"%1\" (%2)").arg(root->name, cols.join(", "));
    }
    // The primary key allows a pair to be linked once only, whatever its Z_POS.
    for (auto* r : joinRelationships())
        out << QString("CREATE TABLE IF NOT EXISTS \"%1\" (Z_SRC INTEGER NOT NULL, Z_DST INTEGER NOT NULL, "
                       "Z_POS INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (Z_SRC, Z_DST))")
                   .arg(r->joinTable);
    for (auto* root : rootEntities()) {
        out << QString("CREATE INDEX IF NOT EXISTS \"%1_Z_ENT\" ON \"%1\" (Z_ENT)").arg(root->name);
        // The comparison is with the whole type text. Numeric attributes and position columns read
        // "INTEGER NOT NULL DEFAULT 0", so they don't match and get no index here.
        for (const auto& [n, t] : tableColumns(*root))
            if (t == "INTEGER")
                // Foreign keys are mostly empty; a partial index costs nothing for those rows.
                out << QString(
                           "CREATE INDEX IF NOT EXISTS \"%1_%2\" ON \"%1\" (\"%2\") WHERE \"%2\" IS NOT NULL")
                           .arg(root->name, n);
    }
    // The primary key index starts with Z_SRC and can't serve a search by Z_DST alone, which is
    // what following the relationship from the other end needs.
    for (auto* r : joinRelationships())
        out << QString("CREATE INDEX IF NOT EXISTS \"%1_DST\" ON \"%1\" (Z_DST)").arg(r->joinTable);
    // What the standard content searches filter and sort by: the kind and the receipt status, the
    // dates of every kind, the scan date and the import date. Stores made before these existed get
    // them when they are opened.
    struct Index {
        // `table` must be the name of a root entity, and `columns` goes into the statement as it
        // is, so it carries its own quotes.
        const char* table;
        const char* name;
        const char* columns;
    };
    // `name` becomes part of the index name, as in "Content_importDate" on reserveText0. It must
    // differ from the foreign key columns of the same table, whose indexes are named the same way;
    // on a clash IF NOT EXISTS would silently skip the later index.
    static const Index kSearchIndexes[] = {
        {"Content", "docType", "\"docType\", \"reserveInteger0\""},
        {"Content", "modifiedDate", "\"modifiedDate\""},
        {"Content", "createDate", "\"createDate\""},
        {"Content", "documentDate", "\"documentDate\""},
        {"Content", "photoDate", "\"photoDate\""},
        {"Content", "cardDate", "\"cardDate\""},
        {"Content", "receiptDate", "\"receiptDate\""},
        {"Content", "importDate", "\"reserveText0\""},
        // The engine finds a content by its id for nearly every request.
        {"Content", "contentId", "\"contentId\""},
        {"ScanInfo", "createDate", "\"createDate\""},
    };
    for (const auto& i : kSearchIndexes)
        out << QString("CREATE INDEX IF NOT EXISTS \"%1_%2\" ON \"%1\" (%3)").arg(i.table, i.name, i.columns);
    return out;
}

} // namespace qv::db
