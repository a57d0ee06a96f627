/*
 * Gives newly inserted objects their starting values, picks the C++ class for an entity, and walks
 * the content and folder trees. makeObjectOfEntity only builds an object. The awakeFromInsert
 * hooks write through setValue, which throws unless the object belongs to a context with an open
 * write transaction, so they must run after it has joined one. Hooks of derived classes call the
 * base hook first and then add their own values. Trashing and putting back both rest on
 * enumerateContents.
 */
#include "QVDBManager/Entities.h"

#include "QVDBManager/DataStackManager.h"

#include <QUuid>

namespace qv::db {

namespace {
// Process-wide defaults, read at the moment an object is inserted, so a change affects later
// inserts and leaves existing objects alone.
qint64 gProcessStatus = 0;
qint16 gLinkedAppFlag = 0;

QString newUUIDText() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}
QDateTime now() {
    return QDateTime::currentDateTimeUtc();
}

// One timestamp is taken and used twice, so createDate and modifiedDate start out equal; two calls
// to now() could differ slightly.
void contentDefaults(ManagedObject& o) {
    const QDateTime d = now();
    o.setValue("createDate", d);
    o.setValue("modifiedDate", d);
    o.setValue("contentId", newUUIDText());
    o.setValue("processStatus", qlonglong(QVContentProcessStatus::defaultValue()));
}
} // namespace

qint64 QVContentProcessStatus::defaultValue() {
    return gProcessStatus;
}
void QVContentProcessStatus::setDefaultValue(qint64 v) {
    gProcessStatus = v;
}
qint16 LinkedAppFlag::defaultValue() {
    return gLinkedAppFlag;
}
void LinkedAppFlag::setDefaultValue(qint16 v) {
    gLinkedAppFlag = v;
}

void QVContentMO::awakeFromInsert() {
    contentDefaults(*this);
}

// docType tells the content classes apart: 1 here, 2 for photos, 3 for business cards and 4 for
// receipts. The plain content hook sets none.
void QVDocumentMO::awakeFromInsert() {
    QVContentMO::awakeFromInsert();
    setValue("docType", 1);
    setValue("reserveInteger0", 0);
}

void QVPhotoMO::awakeFromInsert() {
    QVContentMO::awakeFromInsert();
    setValue("docType", 2);
    setValue("reserveInteger0", 0);
}

void QVReceiptMO::awakeFromInsert() {
    QVContentMO::awakeFromInsert();
    setValue("docType", 4);
    setValue("reserveInteger0", 0);
    // Runs last, so the hook sees the receipt with its defaults in place and can override them.
    if (const auto hook = DataStackManager::receiptInsertHook()) hook(*this);
}

void QVBusinessCardMO::awakeFromInsert() {
    QVContentMO::awakeFromInsert();
    setValue("docType", 3);
    setValue("reserveInteger0", 0);
    setValue("linkedAppFlag", int(LinkedAppFlag::defaultValue()));
    auto* c = managedObjectContext();
    if (!c) return;
    // The region id is cached per store, but the object is fetched from this card's own context,
    // because setObject refuses a target from another one. With no cached id, or no object for it,
    // the card keeps no region.
    auto id = DataStackManager::cachedDefaultObjectID(c->storeUUID(), QStringLiteral("Region"));
    if (!id) return;
    if (auto region = c->fetchExistingObject<QVRegionMO>(*id)) setObject("region", region);
}

void QVLabelMO::awakeFromInsert() {
    const QDateTime d = now();
    setValue("createDate", d);
    setValue("modifiedDate", d);
}

void QVFolderMO::awakeFromInsert() {
    const QDateTime d = now();
    setValue("createDate", d);
    setValue("modifiedDate", d);
    setValue("folderId", newUUIDText());
}

// Gives indexPath a trailing slash: "/a/b" becomes "/a/b/", empty text becomes "/", and null stays
// null. The endsWith test makes a second call a no-op, so repeated saves do not lengthen the path.
void QVFolderMO::willSave() {
    const QVariant p = value("indexPath");
    if (!p.isNull() && !p.toString().endsWith('/')) setValue("indexPath", p.toString() + "/");
}

void QVFolderAliasMO::awakeFromInsert() {
    QVFolderMO::awakeFromInsert();
    setValue("folderType", 4);
}

// These hooks stamp createDate alone; unlike those of labels, folders and contents, they set no
// modifiedDate.
#define QVDB_CREATE_DATE_HOOK(Class)                                                                         \
    void Class::awakeFromInsert() {                                                                          \
        setValue("createDate", now());                                                                       \
    }
QVDB_CREATE_DATE_HOOK(QVCardNumberMO)
QVDB_CREATE_DATE_HOOK(QVCardTypeMO)
QVDB_CREATE_DATE_HOOK(QVCategoryMO)
QVDB_CREATE_DATE_HOOK(QVCurrencySignMO)
QVDB_CREATE_DATE_HOOK(QVPaymentMethodMO)
QVDB_CREATE_DATE_HOOK(QVVendorMO)
QVDB_CREATE_DATE_HOOK(QVTaxCategoryMO)
QVDB_CREATE_DATE_HOOK(QVTaxTypeMO)
QVDB_CREATE_DATE_HOOK(QVRegionMO)
#undef QVDB_CREATE_DATE_HOOK

void QVRAWDataMO::awakeFromInsert() {}
// Nothing to add here: the constructor has already filled in the attribute defaults.
void QVScanInfoMO::awakeFromInsert() {}
void QVDBVersionInfoMO::awakeFromInsert() {}
void ExtractedDateInfo::awakeFromInsert() {}
void ExtractedTitleInfo::awakeFromInsert() {}

// The new object keeps a pointer to the description, so e must outlive it. The switch has no
// default label, which lets compilers warn when a new enumerator lacks a case.
ObjectPtr makeObjectOfEntity(const EntityDescription& e) {
    using E = QVEntityName;
    switch (e.entity) {
    case E::folder:
        return std::make_shared<QVFolderMO>(e);
    case E::folderAlias:
        return std::make_shared<QVFolderAliasMO>(e);
    case E::content:
        return std::make_shared<QVContentMO>(e);
    case E::document:
        return std::make_shared<QVDocumentMO>(e);
    case E::photo:
        return std::make_shared<QVPhotoMO>(e);
    case E::businessCard:
        return std::make_shared<QVBusinessCardMO>(e);
    case E::receipt:
        return std::make_shared<QVReceiptMO>(e);
    case E::label:
        return std::make_shared<QVLabelMO>(e);
    case E::rawData:
        return std::make_shared<QVRAWDataMO>(e);
    case E::scanInfo:
        return std::make_shared<QVScanInfoMO>(e);
    case E::cardNumber:
        return std::make_shared<QVCardNumberMO>(e);
    case E::cardType:
        return std::make_shared<QVCardTypeMO>(e);
    case E::category:
        return std::make_shared<QVCategoryMO>(e);
    case E::currencySign:
        return std::make_shared<QVCurrencySignMO>(e);
    case E::paymentMethod:
        return std::make_shared<QVPaymentMethodMO>(e);
    case E::vendor:
        return std::make_shared<QVVendorMO>(e);
    case E::taxCategory:
        return std::make_shared<QVTaxCategoryMO>(e);
    case E::taxType:
        return std::make_shared<QVTaxTypeMO>(e);
    case E::dbVersionInfo:
        return std::make_shared<QVDBVersionInfoMO>(e);
    case E::extractedDateInfo:
        return std::make_shared<ExtractedDateInfo>(e);
    case E::extractedTitleInfo:
        return std::make_shared<ExtractedTitleInfo>(e);
    case E::region:
        return std::make_shared<QVRegionMO>(e);
    }
    return nullptr;
}

// --- Tree walks and content conveniences ---

std::shared_ptr<QVFolderMO> QVContentMO::contentFolder() const {
    return objectAs<QVFolderMO>("contentFolder");
}

// With A holding B and C, the order is A, B, C, or B, C, A when reverse is set, so children are
// handled before their parent. isSkipSubContents may be empty and prunes only what lies below; the
// object itself is still handled. contentHandler is called without a test and must be set.
void QVContentMO::enumerateContents(bool reverse, const std::function<bool(QVContentMO&)>& isSkipSubContents,
                                    const std::function<void(QVContentMO&)>& contentHandler) {
    if (!reverse) contentHandler(*this);
    if (!(isSkipSubContents && isSkipSubContents(*this)))
        for (auto& d : documents())
            d->enumerateContents(reverse, isSkipSubContents, contentHandler);
    if (reverse) contentHandler(*this);
}

// The same date is stamped on the whole subtree, and putBack uses it to recognise what was trashed
// together. Descendants already in the trash keep their earlier date: if B went on Monday and its
// parent A on Tuesday, putting A back leaves B in the trash.
void QVContentMO::moveToTrash(const QDateTime& date) {
    if (isInTrash()) return;
    enumerateContents(true, nullptr, [&](QVContentMO& c) {
        if (!c.isInTrash()) {
            c.setValue("isInTrash", true);
            c.setValue("trashedDate", date);
        }
    });
}

// Restores the objects in this subtree whose trashedDate matches a reference date. Without an
// argument that is this object's own date, and the call throws while its folder is in the trash.
// With an argument the folder is not checked, and this object itself stays trashed if its date
// differs.
void QVContentMO::putBack(const std::optional<QDateTime>& trashedDate) {
    if (!isInTrash()) return;
    QVariant restore;
    if (!trashedDate) {
        auto folder = contentFolder();
        if (folder && folder->isInTrash())
            throw QVDB_ERROR(ErrorKind::makeInTrash(folder->indexPath().toString()), "putBack(trashedDate:)");
        restore = value("trashedDate");
    } else {
        restore = *trashedDate;
    }
    enumerateContents(true, nullptr, [&](QVContentMO& c) {
        const QVariant d = c.value("trashedDate");
        // Two null dates count as a match, so objects trashed without a date can still come back.
        const bool same = (d.isNull() && restore.isNull()) ||
                          (!d.isNull() && !restore.isNull() && d.toDateTime() == restore.toDateTime());
        if (c.isInTrash() && same) {
            c.setValue("isInTrash", false);
            c.setValue("trashedDate", QVariant());
        }
    });
}

void QVContentMO::rename(const QString& name) {
    // A file name is one path component: nothing that would place the file elsewhere.
    if (!isValidFileName(name))
        throw QVDB_ERROR(ErrorKind::makeParam(QStringLiteral("Invalid file name: ") + name), "rename(_:)");
    setValue("fileName", name);
}

// The test is on the whole name: "a.txt" and "..." pass, while "..", "a/b" and empty text fail.
bool QVContentMO::isValidFileName(const QString& name) {
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains(QChar(0));
}

// Both links change together, so content taken out of a collection is not still listed there. A
// null folder leaves it with neither.
void QVContentMO::move(const std::shared_ptr<QVFolderMO>& folder) {
    setObject("contentFolder", folder);
    setObject("docCollection", nullptr);
}

// Contents come before subfolders in both directions; reverse only moves the folder itself from
// first to last. The two predicates prune independently, so skipping a folder's contents does not
// stop the descent into its subfolders. contentHandler receives the direct contents of each
// folder, and one that needs nested contents must call enumerateContents itself. Either handler
// may be empty.
void QVFolderMO::enumerateFolderTree(bool reverse, const std::function<bool(QVFolderMO&)>& isSkipSubContents,
                                     const std::function<bool(QVFolderMO&)>& isSkipSubFolders,
                                     const std::function<void(QVContentMO&)>& contentHandler,
                                     const std::function<void(QVFolderMO&)>& folderHandler) {
    if (!reverse && folderHandler) folderHandler(*this);
    const bool skipContents = isSkipSubContents && isSkipSubContents(*this);
    if (contentHandler && !skipContents)
        for (auto& c : contents())
            contentHandler(*c);
    if (!(isSkipSubFolders && isSkipSubFolders(*this)))
        for (auto& f : subFolders())
            f->enumerateFolderTree(reverse, isSkipSubContents, isSkipSubFolders, contentHandler,
                                   folderHandler);
    if (reverse && folderHandler) folderHandler(*this);
}

} // namespace qv::db
