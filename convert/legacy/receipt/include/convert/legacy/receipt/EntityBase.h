#pragma once

// The record objects of the receipt database, one class per table: the table's primary key, its
// ordered columns (the attribute keys) and further attributes kept only in memory. An attribute is
// absent (an invalid QVariant) or a number (qint64, or a double for Image.SkewAngle) or a text.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>

namespace qv::convert::receipt {

struct EntityClass {
    QString name;         // the class name, which is the table's name
    QString pk;           // empty for a class without primary key (HideMaster)
    QStringList keys;     // the attribute keys, in the table's column order
    QStringList extra;    // attributes not in the table
    QStringList textKeys; // the keys that hold texts; all others numbers
};

// The class of the name (exact case); nullptr for any other name.
const EntityClass* entityClass(const QString& name);
// Every class, in the manager's creation order of their tables.
const QList<const EntityClass*>& entityClasses();

class EntityBase {
public:
    explicit EntityBase(const EntityClass& cls) : m_class(&cls) {}
    virtual ~EntityBase() = default;

    const EntityClass& entityClass() const { return *m_class; }
    const QString& className() const { return m_class->name; }
    QString pk() const { return m_class->pk; }
    const QStringList& attributeKeys() const { return m_class->keys; }
    bool hasKey(const QString& key) const;

    // The value of an attribute; absent for a key the class does not have.
    QVariant value(const QString& key) const;
    // Sets an attribute; a key the class does not have, or an empty key, is ignored.
    void setValue(const QString& key, const QVariant& value);

    // A new record of `cls` with each of its attribute keys read from `source` by key (a key the
    // source lacks, or no source at all, gives absent).
    static std::unique_ptr<EntityBase> copyData(const EntityClass& cls, const EntityBase* source);
    // "key:value \n" for each attribute key in order.
    QString description() const;

protected:
    const EntityClass* m_class;
    QVariantMap m_values;
};

// An image row; its RotateType reads 0 when absent.
int imageRotateType(const EntityBase& image);

class Receipt : public EntityBase {
public:
    // A new receipt: OCRPageNumber 1, Unchecked 1, TaxType 0, TaxCategory 0, empty linked records.
    Receipt();

    static std::unique_ptr<Receipt> copyData(const Receipt* source);
    // Copies the attributes, the seven linked records (not the inbox) and the images; 0 or -1.
    static int copyValue(Receipt& target, const Receipt& source);

    void setAmount(const QString& text);
    void setTax(const QString& text);
    void setReceiptDate(const QString& text);
    void clearOcrAreaByTag(int tag);
    void clearAllOcrArea();
    // Clears the areas on the page; whether one was cleared.
    bool clearOcrAreaByPage(int page);

    std::shared_ptr<EntityBase> EntityInbox, EntityVendor, EntityCategory, EntitySubcategory,
        EntityPaymentMethod, EntityCardType, EntityCardNumber, EntityCurrencySign;
    std::optional<QList<std::shared_ptr<EntityBase>>> EntityImage;
    quint8 isTmpData = 0;
};

// The eight area attributes of a receipt, in their order.
const QStringList& receiptAreaKeys();

// A new record of the named class (a Receipt for "Receipt"); nullptr for no class of that name.
std::unique_ptr<EntityBase> makeEntity(const QString& className);

} // namespace qv::convert::receipt
