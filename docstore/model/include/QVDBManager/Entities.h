#pragma once
// The stored-object classes of the 22 entities, their life-cycle hooks and the tree walks over
// folders and contents.

#include "QVDBManager/ManagedObject.h"

#include <QVariantMap>

#include <functional>
#include <memory>

namespace qv::db {

// Process-wide defaults read by the insert hooks (both empty unless a program sets them).
struct QVDB_EXPORT QVContentProcessStatus {
    static constexpr qint64 titleExtracting = 0x1;
    static constexpr qint64 summaryExtracting = 0x4;
    static constexpr qint64 metaExtracting = 0x10;
    static constexpr qint64 feedbacking = 0x40;
    static constexpr qint64 searchablePdfMaking = 0x100;
    static constexpr qint64 AIOCRExtracting = 0x400;
    static constexpr qint64 fromScan = 0x10000;
    static constexpr qint64 fromImport = 0x40000;
    static constexpr qint64 fromEdit = 0x100000;
    static constexpr qint64 fromTypeChange = 0x400000;
    static constexpr qint64 fromUserFolder = 0x1000000;
    static constexpr qint64 finished = 0x80000000LL;
    static constexpr qint64 allExtracting =
        titleExtracting | summaryExtracting | metaExtracting | AIOCRExtracting;
    static qint64 defaultValue();
    static void setDefaultValue(qint64 v);
};
struct QVDB_EXPORT LinkedAppFlag {
    static qint16 defaultValue();
    static void setDefaultValue(qint16 v);
};

#define QVDB_ENTITY_CLASS(Class, Base, Entity)                                                               \
    class QVDB_EXPORT Class : public Base {                                                                  \
    public:                                                                                                  \
        static QString entityName() { return QStringLiteral(Entity); }                                       \
        explicit Class(const EntityDescription& e) : Base(e) {}                                              \
        void awakeFromInsert() override;                                                                     \
        void willSave() override;                                                                            \
    };

class QVFolderMO;

class QVDB_EXPORT QVContentMO : public ManagedObject {
public:
    static QString entityName() { return QStringLiteral("Content"); }
    explicit QVContentMO(const EntityDescription& e) : ManagedObject(e) {}
    void awakeFromInsert() override;

    QDateTime creationDate() const { return dateValue("createDate"); }
    QString title() const { return stringValue("title"); }
    QString fileName() const { return stringValue("fileName"); }
    qint64 docType() const { return integerValue("docType"); }
    bool isInTrash() const { return boolValue("isInTrash"); }
    QDateTime trashedDate() const { return dateValue("trashedDate"); }
    std::shared_ptr<QVFolderMO> contentFolder() const;
    std::shared_ptr<QVContentMO> docCollection() const { return objectAs<QVContentMO>("docCollection"); }
    std::vector<std::shared_ptr<QVContentMO>> documents() const {
        return objectsAs<QVContentMO>("documents");
    }

    // Walks the content and the contents of its ordered "documents", depth first; the handler gets
    // a content before (reverse false) or after (reverse true) its documents. A handler error ends
    // the walk and reaches the caller.
    void enumerateContents(bool reverse, const std::function<bool(QVContentMO&)>& isSkipSubContents,
                           const std::function<void(QVContentMO&)>& contentHandler);
    // Marks the content and its documents as trashed at `date` (those already trashed keep theirs).
    void moveToTrash(const QDateTime& trashedDate);
    // Brings back the tree members trashed at the restore date; fails with inTrash when no date is
    // given and the content's folder is itself in the trash.
    void putBack(const std::optional<QDateTime>& trashedDate = std::nullopt);
    // Fails with param for a name that is not one path component.
    void rename(const QString& fileName);
    // Whether a name is one path component: not empty, no "/", no NUL, not "." or "..".
    static bool isValidFileName(const QString& name);
    // Puts the content into a folder and out of any collection.
    void move(const std::shared_ptr<QVFolderMO>& folder);
};

class QVDB_EXPORT QVFolderMO : public ManagedObject {
public:
    static QString entityName() { return QStringLiteral("Folder"); }
    explicit QVFolderMO(const EntityDescription& e) : ManagedObject(e) {}
    void awakeFromInsert() override;
    void willSave() override;

    QDateTime creationDate() const { return dateValue("createDate"); }
    QString name() const { return stringValue("name"); }
    QVariant indexPath() const { return value("indexPath"); }
    bool isInTrash() const { return boolValue("isInTrash"); }
    qint64 folderType() const { return integerValue("folderType"); }
    std::shared_ptr<QVFolderMO> parentFolder() const { return objectAs<QVFolderMO>("parentFolder"); }
    std::vector<std::shared_ptr<QVFolderMO>> subFolders() const {
        return objectsAs<QVFolderMO>("subFolders");
    }
    std::vector<std::shared_ptr<QVContentMO>> contents() const { return objectsAs<QVContentMO>("contents"); }

    // Walks the folder tree: the folder handler before (reverse false) or after (reverse true)
    // everything below; a folder's contents come before its sub-folders; collections are not
    // entered. A handler error ends the walk and reaches the caller.
    void enumerateFolderTree(bool reverse, const std::function<bool(QVFolderMO&)>& isSkipSubContents,
                             const std::function<bool(QVFolderMO&)>& isSkipSubFolders,
                             const std::function<void(QVContentMO&)>& contentHandler,
                             const std::function<void(QVFolderMO&)>& folderHandler);
};

class QVDB_EXPORT QVFolderAliasMO : public QVFolderMO {
public:
    static QString entityName() { return QStringLiteral("FolderAlias"); }
    explicit QVFolderAliasMO(const EntityDescription& e) : QVFolderMO(e) {}
    void awakeFromInsert() override;
    std::shared_ptr<QVFolderMO> originalFolder() const { return objectAs<QVFolderMO>("originalFolder"); }
};

#define QVDB_CONTENT_KIND(Class, Entity)                                                                     \
    class QVDB_EXPORT Class : public QVContentMO {                                                           \
    public:                                                                                                  \
        static QString entityName() { return QStringLiteral(Entity); }                                       \
        explicit Class(const EntityDescription& e) : QVContentMO(e) {}                                       \
        void awakeFromInsert() override;                                                                     \
    };
QVDB_CONTENT_KIND(QVDocumentMO, "Document")
QVDB_CONTENT_KIND(QVPhotoMO, "Photo")
QVDB_CONTENT_KIND(QVBusinessCardMO, "BusinessCard")
QVDB_CONTENT_KIND(QVReceiptMO, "Receipt")
#undef QVDB_CONTENT_KIND

#define QVDB_PLAIN_ENTITY(Class, Entity, HasInsertHook)                                                      \
    class QVDB_EXPORT Class : public ManagedObject {                                                         \
    public:                                                                                                  \
        static QString entityName() { return QStringLiteral(Entity); }                                       \
        explicit Class(const EntityDescription& e) : ManagedObject(e) {}                                     \
        void awakeFromInsert() override;                                                                     \
    };
QVDB_PLAIN_ENTITY(QVLabelMO, "Label", true)
QVDB_PLAIN_ENTITY(QVRAWDataMO, "RAWData", false)
QVDB_PLAIN_ENTITY(QVScanInfoMO, "ScanInfo", false)
QVDB_PLAIN_ENTITY(QVCardNumberMO, "CardNumber", true)
QVDB_PLAIN_ENTITY(QVCardTypeMO, "CardType", true)
QVDB_PLAIN_ENTITY(QVCategoryMO, "Category", true)
QVDB_PLAIN_ENTITY(QVCurrencySignMO, "CurrencySign", true)
QVDB_PLAIN_ENTITY(QVPaymentMethodMO, "PaymentMethod", true)
QVDB_PLAIN_ENTITY(QVVendorMO, "Vendor", true)
QVDB_PLAIN_ENTITY(QVTaxCategoryMO, "TaxCategory", true)
QVDB_PLAIN_ENTITY(QVTaxTypeMO, "TaxType", true)
QVDB_PLAIN_ENTITY(QVDBVersionInfoMO, "DBVersionInfo", false)
QVDB_PLAIN_ENTITY(ExtractedDateInfo, "ExtractedDateInfo", false)
QVDB_PLAIN_ENTITY(ExtractedTitleInfo, "ExtractedTitleInfo", false)
QVDB_PLAIN_ENTITY(QVRegionMO, "Region", true)
#undef QVDB_PLAIN_ENTITY
#undef QVDB_ENTITY_CLASS

// Makes the object of the class registered for an entity.
QVDB_EXPORT ObjectPtr makeObjectOfEntity(const EntityDescription& entity);

// Map and reduce over a tree of objects, depth first: R = map(node); with no sub-nodes, or when
// the skip test holds, the result is R; otherwise reducer(R, results of the sub-nodes that are
// not absent).
template <typename T>
std::optional<QVariantMap>
enumerateTreeNode(T& node, const std::function<std::vector<std::shared_ptr<T>>(T&)>& subNodesGetter,
                  const std::function<bool(T&)>& isSkipSubNodes,
                  const std::function<std::optional<QVariantMap>(T&)>& map,
                  const std::function<std::optional<QVariantMap>(const std::optional<QVariantMap>&,
                                                                 const std::vector<QVariantMap>&)>& reducer) {
    auto r = map(node);
    auto subs = subNodesGetter(node);
    if (subs.empty()) return r;
    if (isSkipSubNodes(node)) return r;
    std::vector<QVariantMap> children;
    for (auto& s : subs)
        if (s)
            if (auto c = enumerateTreeNode<T>(*s, subNodesGetter, isSkipSubNodes, map, reducer))
                children.push_back(*c);
    return reducer(r, children);
}

} // namespace qv::db
