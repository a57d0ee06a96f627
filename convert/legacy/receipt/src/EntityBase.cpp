/*
 * Describes the record classes as data instead of separate C++ types: a table built once lists the
 * keys a record may hold, and records keep their values by key, checked against that table.
 * makeEntity turns a class name into a record, and for a receipt it gives a Receipt, which adds
 * linked records and recognition areas. Copying goes through the same functions, so a copy holds
 * its own linked records and images, not those of its source. An absent key stands for "no value"
 * throughout.
 */
#include "convert/legacy/receipt/EntityBase.h"

#include "convert/engine/QVRLog.h"
#include "convert/legacy/receipt/QVRCommon.h"

#include <QDateTime>

namespace qv::convert::receipt {

namespace {

// Shared by the plain value lists (Vendor, PaymentMethod, CardNumber, CardType, Tag,
// CurrencySign). A key added here becomes a key of all six classes at once.
const QStringList kValueListKeys{"ID", "Value", "IsPreset", "RefCount"};
const QStringList kPresetCategoryKeys{"ID", "Sequence", "ParentCategory", "Value", "LanguageType"};

QList<EntityClass> makeClasses() {
    QList<EntityClass> c;
    c.append({"Receipt",
              "ReceiptID",
              {"ReceiptID",
               "InboxID",
               "InTrashBox",
               "Unchecked",
               "Vendor",
               "TaxType",
               "Category",
               "Subcategory",
               "TaxCategory",
               "ReceiptDate",
               "CreatedDate",
               "ModifiedDate",
               "Tax",
               "Amount",
               "PaymentMethod",
               "CardType",
               "CardNumber",
               "Tags",
               "Comments",
               "CurrencySign",
               "OCRPageNumber",
               "VendorRect",
               "ReceiptDateRect",
               "TaxRect",
               "AmountRect",
               "PaymentMethodRect",
               "CardTypeRect",
               "CardNumberRect",
               "CurrencySignRect"},
              {},
              {"ReceiptDate", "CreatedDate", "ModifiedDate", "Tax", "Amount", "Tags", "Comments",
               "VendorRect", "ReceiptDateRect", "TaxRect", "AmountRect", "PaymentMethodRect", "CardTypeRect",
               "CardNumberRect", "CurrencySignRect"}});
    // "NameOld" stands in the extra list, not among the keys: setValue accepts it, but copyData
    // and description walk the keys alone and so leave it out. "hideID" of Vendor and "Value" of
    // HideMaster work the same way.
    c.append({"Inbox",
              "InboxID",
              {"InboxID", "Name", "InTrashBox", "IsPreset", "Sequence"},
              {"NameOld"},
              {"Name", "NameOld"}});
    c.append({"Image",
              "ImageID",
              {"ImageID", "ReceiptID", "DeleteTarget", "PageNumber", "RotateType", "SkewAngle", "ImageFile"},
              {},
              {"ImageFile"}});
    c.append({"Vendor", "ID", kValueListKeys, {"hideID"}, {"Value"}});
    c.append({"Category", "ID", {"ID", "Sequence", "ParentCategory", "Value", "RefCount"}, {}, {"Value"}});
    for (const char* name : {"PaymentMethod", "CardNumber", "CardType", "Tag", "CurrencySign"})
        c.append({name, "ID", kValueListKeys, {}, {"Value"}});
    c.append({"Filter",
              "FilterID",
              {"FilterID",     "Sequence",     "ParentFolder",  "DeleteTarget",  "IsPreset",
               "Name",         "FilterType",   "SearchText",    "Cond1_Left",    "Cond1_Pattern",
               "Cond1_Right1", "Cond1_Right2", "Cond2_Left",    "Cond2_Pattern", "Cond2_Right1",
               "Cond2_Right2", "Cond3_Left",   "Cond3_Pattern", "Cond3_Right1",  "Cond3_Right2"},
              {},
              {"Name", "SearchText", "Cond1_Right1", "Cond1_Right2", "Cond2_Right1", "Cond2_Right2",
               "Cond3_Right1", "Cond3_Right2"}});
    c.append({"Linkage", "ReceiptID", {"ReceiptID", "AppType"}, {}, {}});
    c.append({"QBMapping", "ID", {"ID", "CompanyID", "ItemType", "ItemID", "QBValue"}, {}, {"QBValue"}});
    c.append({"QBCompany", "CompanyID", {"CompanyID", "Name", "FilePath"}, {}, {"Name", "FilePath"}});
    c.append({"QvRCategory", "ID", kPresetCategoryKeys, {}, {"Value"}});
    c.append({"QBCategory", "ID", kPresetCategoryKeys, {}, {"Value"}});
    // The second entry is empty because this class has no single ID key; its rows carry the pair
    // MasterType and ItemID instead.
    c.append({"HideMaster", "", {"MasterType", "ItemID"}, {"Value"}, {"Value"}});
    return c;
}

// Built on first use and constant afterwards. Pointers to its elements are handed out by
// entityClass and entityClasses, so the list must not be changed or rebuilt while the program
// runs.
const QList<EntityClass>& classes() {
    static const QList<EntityClass> all = makeClasses();
    return all;
}

} // namespace

// Exact, case-sensitive search; nullptr for an unknown name. Receipt's constructor and copyValue
// dereference the result for fixed names without a check, so those names must stay in makeClasses.
const EntityClass* entityClass(const QString& name) {
    for (const EntityClass& c : classes())
        if (c.name == name) return &c;
    return nullptr;
}

// Gives the classes in the order of makeClasses, as pointers to the same elements that entityClass
// returns, so pointers from both can be compared.
const QList<const EntityClass*>& entityClasses() {
    static const QList<const EntityClass*> all = [] {
        QList<const EntityClass*> list;
        for (const EntityClass& c : classes())
            list.append(&c);
        return list;
    }();
    return all;
}

bool EntityBase::hasKey(const QString& key) const {
    return m_class->keys.contains(key) || m_class->extra.contains(key);
}

QVariant EntityBase::value(const QString& key) const {
    return m_values.value(key);
}

// A key the class does not have is ignored without a message. An invalid QVariant removes the key,
// which is how a value becomes "none"; a QVariant holding an empty string is valid and is stored
// as such.
void EntityBase::setValue(const QString& key, const QVariant& value) {
    if (key.isEmpty() || !hasKey(key)) return;
    if (!value.isValid())
        m_values.remove(key);
    else
        m_values.insert(key, value);
}

// Copies by the keys of the wanted class, so a key the source lacks ends up absent in the copy.
// Without a source every key is cleared, which also removes defaults set by a constructor. Linked
// records are not copied here; Receipt::copyData does that. Returns nullptr only when the class
// name is unknown.
std::unique_ptr<EntityBase> EntityBase::copyData(const EntityClass& cls, const EntityBase* source) {
    QVRDebugScope scope("+[EntityBase copyData:fromObj:]");
    std::unique_ptr<EntityBase> copy = makeEntity(cls.name);
    if (!copy) return nullptr;
    for (const QString& key : cls.keys)
        copy->setValue(key, source ? source->value(key) : QVariant());
    return copy;
}

QString EntityBase::description() const {
    QVRDebugScope scope("-[EntityBase description]");
    QString text;
    // Both texts go in through one arg call, so a "%1" or "%2" inside a stored value is not taken
    // for a placeholder.
    for (const QString& key : m_class->keys)
        text += QStringLiteral("%1:%2 \n")
                    .arg(key, m_values.contains(key) ? m_values.value(key).toString() : "(null)");
    return text;
}

// An image without a stored rotation counts as 0, as does a value that does not convert to a
// number.
int imageRotateType(const EntityBase& image) {
    const QVariant v = image.value(QStringLiteral("RotateType"));
    return v.isValid() ? v.toInt() : 0;
}

// Starts with four default values and an empty record for each linked field, so these links can be
// used without a null check on a new receipt. The image list is not filled here.
Receipt::Receipt() : EntityBase(*::qv::convert::receipt::entityClass("Receipt")) {
    QVRDebugScope scope("-[Receipt init]");
    m_values.insert("OCRPageNumber", qint64(1));
    m_values.insert("Unchecked", qint64(1));
    m_values.insert("TaxType", qint64(0));
    m_values.insert("TaxCategory", qint64(0));
    EntityInbox = makeEntity("Inbox");
    EntityVendor = makeEntity("Vendor");
    EntityCategory = makeEntity("Category");
    EntitySubcategory = makeEntity("Category");
    EntityPaymentMethod = makeEntity("PaymentMethod");
    EntityCardType = makeEntity("CardType");
    EntityCardNumber = makeEntity("CardNumber");
    EntityCurrencySign = makeEntity("CurrencySign");
}

// Without a source the result is a new receipt with its defaults, unlike EntityBase::copyData,
// which clears the values. If copying fails, the half-filled copy is dropped and nullptr returned.
std::unique_ptr<Receipt> Receipt::copyData(const Receipt* source) {
    QVRDebugScope scope("+[Receipt copyData:fromObj:]");
    auto copy = std::make_unique<Receipt>();
    if (source && copyValue(*copy, *source) != 0) return nullptr;
    return copy;
}

// Returns 0, or -1 when a linked record or image cannot be made. The attributes are written first,
// so after -1 the target may already be changed and should not be used further. EntityInbox is not
// touched; the target keeps its own.
int Receipt::copyValue(Receipt& target, const Receipt& source) {
    QVRDebugScope scope("+[Receipt copyValue:fromObject:]");
    for (const QString& key : source.attributeKeys())
        target.setValue(key, source.value(key));
    // A link that is null in the source becomes an empty record in the target, not a null pointer,
    // because copyData accepts a missing source.
    auto copyLinked = [](const std::shared_ptr<EntityBase>& from,
                         const char* cls) -> std::shared_ptr<EntityBase> {
        return EntityBase::copyData(*::qv::convert::receipt::entityClass(cls), from.get());
    };
    auto vendor = copyLinked(source.EntityVendor, "Vendor");
    auto category = copyLinked(source.EntityCategory, "Category");
    auto subcategory = copyLinked(source.EntitySubcategory, "Category");
    auto cardNumber = copyLinked(source.EntityCardNumber, "CardNumber");
    auto cardType = copyLinked(source.EntityCardType, "CardType");
    auto payment = copyLinked(source.EntityPaymentMethod, "PaymentMethod");
    auto currency = copyLinked(source.EntityCurrencySign, "CurrencySign");
    // All seven copies exist before the first is assigned, so a failure here leaves the target's
    // old links in place.
    if (!vendor || !category || !subcategory || !cardNumber || !cardType || !payment || !currency) return -1;
    target.EntityVendor = vendor;
    target.EntityCategory = category;
    target.EntitySubcategory = subcategory;
    target.EntityCardNumber = cardNumber;
    target.EntityCardType = cardType;
    target.EntityPaymentMethod = payment;
    target.EntityCurrencySign = currency;
    // Stays empty when the source has no image list, so the target then gets an empty list in
    // place of its former images.
    QList<std::shared_ptr<EntityBase>> images;
    if (source.EntityImage)
        for (const auto& image : *source.EntityImage) {
            std::shared_ptr<EntityBase> copy =
                EntityBase::copyData(*::qv::convert::receipt::entityClass("Image"), image.get());
            if (!copy) return -1;
            images.append(copy);
        }
    target.EntityImage = images;
    return 0;
}

// Text made only of spaces, tabs or line breaks is stored as "0"; other text is stored unchanged,
// without trimming or a check that it is a number.
void Receipt::setAmount(const QString& text) {
    setValue("Amount", isEmptyString(text) ? QStringLiteral("0") : text);
}

void Receipt::setTax(const QString& text) {
    setValue("Tax", isEmptyString(text) ? QStringLiteral("0") : text);
}

// Empty text is replaced by the current local time in the stored date format. Other text is taken
// as it is, with no check of its format.
void Receipt::setReceiptDate(const QString& text) {
    if (!text.isEmpty()) {
        setValue("ReceiptDate", text);
        return;
    }
    const QString now = convertDate2String(QDateTime::currentDateTime());
    if (!now.isEmpty()) setValue("ReceiptDate", now);
}

// Maps a field's tag to its area key and removes that area; a tag without an area does nothing.
// The eight keys here must match receiptAreaKeys.
void Receipt::clearOcrAreaByTag(int tag) {
    QVRDebugScope scope("-[Receipt clearOcrAreaByTag:]");
    const char* key = nullptr;
    switch (tag) {
    case 1:
        key = "VendorRect";
        break;
    case 7:
        key = "ReceiptDateRect";
        break;
    case 8:
        key = "TaxRect";
        break;
    case 9:
        key = "AmountRect";
        break;
    case 10:
        key = "PaymentMethodRect";
        break;
    case 11:
        key = "CardTypeRect";
        break;
    case 13:
        key = "CardNumberRect";
        break;
    case 16:
        key = "CurrencySignRect";
        break;
    default:
        return;
    }
    m_values.remove(key);
}

void Receipt::clearAllOcrArea() {
    QVRDebugScope scope("-[Receipt clearAllOcrArea]");
    // Runs through the gaps in the numbering too, which clearOcrAreaByTag ignores. The bound is
    // the largest tag with an area, so a higher new tag needs a higher bound.
    for (int tag = 1; tag <= 16; ++tag)
        clearOcrAreaByTag(tag);
}

// Removes the areas that lie on the page and tells whether there was one. For page 2,
// "2/10/20/110/70" is removed and "3/10/20/110/70" stays; text that cannot be parsed stays as
// well.
bool Receipt::clearOcrAreaByPage(int page) {
    QVRDebugScope scope("-[Receipt clearOcrAreaByPage:]");
    bool cleared = false;
    for (const QString& key : receiptAreaKeys()) {
        const QString text = value(key).toString();
        if (text.isEmpty()) continue;
        // The rectangle is not used, but the parser refuses a null output.
        QRectF rect;
        int onPage = 0;
        if (convertString2PageAndRect(text, &rect, &onPage) == 0 && onPage == page) {
            m_values.remove(key);
            cleared = true;
        }
    }
    return cleared;
}

const QStringList& receiptAreaKeys() {
    static const QStringList keys{"VendorRect",     "ReceiptDateRect",   "TaxRect",
                                  "AmountRect",     "PaymentMethodRect", "CardTypeRect",
                                  "CardNumberRect", "CurrencySignRect"};
    return keys;
}

// Receipt is tested first because it is also in the class table: through the general path it would
// become a plain record without defaults or linked records. The caller owns the result; an unknown
// name gives nullptr.
std::unique_ptr<EntityBase> makeEntity(const QString& className) {
    if (className == QLatin1String("Receipt")) return std::make_unique<Receipt>();
    const EntityClass* cls = entityClass(className);
    if (!cls) return nullptr;
    return std::make_unique<EntityBase>(*cls);
}

} // namespace qv::convert::receipt
