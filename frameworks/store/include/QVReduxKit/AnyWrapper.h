#pragma once

#include "QVReduxKit/Export.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMetaProperty>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace qv::redux {

// An object node of a state tree: a shared instance that may offer key-value reading and writing of
// named properties, a copy operation and an equality of its own. Store it in a QVariant as a
// QVObjectPtr. State trees are values: a write through a wrapper never changes an object in place,
// it changes a copy, so an object without a copy operation cannot be written through a wrapper.
class QVREDUX_EXPORT QVObject {
public:
    virtual ~QVObject();
    // The property of that name, invalid when the object has nothing under it.
    virtual QVariant valueForKey(const QString& key) const;
    virtual bool supportsValueWriting() const { return false; }
    virtual void setValueForKey(const QVariant& value, const QString& key);
    // A new instance equal to this one; null when the object cannot be copied.
    virtual std::shared_ptr<QVObject> copy() const { return nullptr; }
    // The object's own equality; identity unless a type defines one.
    virtual bool isEqual(const QVObject& other) const { return this == &other; }
};

using QVObjectPtr = std::shared_ptr<QVObject>;

} // namespace qv::redux

Q_DECLARE_METATYPE(qv::redux::QVObjectPtr)

namespace qv::redux {

inline QVariant objectVariant(QVObjectPtr object) {
    return QVariant::fromValue(std::move(object));
}

// One step of a key path.
struct QVREDUX_EXPORT QVSubscript {
    enum class Kind { Index, Key };
    Kind kind = Kind::Key;
    std::int64_t index = 0;
    QString key;

    static QVSubscript ofIndex(std::int64_t i) { return {Kind::Index, i, {}}; }
    static QVSubscript ofKey(QString k) { return {Kind::Key, 0, std::move(k)}; }
    bool operator==(const QVSubscript&) const = default;
};

// Splits a key path at every "." (there is no escape). A component of up to two characters is a key;
// "[n]" with n a decimal integer (one optional sign, digits, within 64 bits) is an index; everything
// else, brackets included, is a key. "list.[2].name" → key list, index 2, key name; "a..b" → a, "", b.
QVREDUX_EXPORT QList<QVSubscript> parseKeyPath(const QString& keyPath);

// A value of a state tree (dictionaries, arrays, strings, numbers, dates, byte data, objects) with
// reads and writes by key, index and key path, conversions and comparison. It is a value: a change
// through one wrapper is never seen through another or through the tree it was made from (unchanged
// parts stay shared through Qt's implicit sharing).
class QVREDUX_EXPORT AnyWrapper {
public:
    AnyWrapper() = default;
    AnyWrapper(QVariant base) : base_(std::move(base)) {}

    const QVariant& value() const { return base_; }

    // Reads: absent when the path leads nowhere. The empty key path reads the wrapper itself.
    std::optional<AnyWrapper> operator[](const QString& keyPath) const { return get(keyPath); }
    std::optional<AnyWrapper> operator[](std::int64_t index) const { return at(index); }
    std::optional<AnyWrapper> get(const QString& keyPath) const;
    std::optional<AnyWrapper> at(std::int64_t index) const;

    // Writes: an absent value removes the dictionary entry or array element. Writes never create
    // containers and never append; a path through something absent changes nothing. The empty key
    // path writes the entry under the empty key (unlike the read).
    void set(const QString& keyPath, const std::optional<AnyWrapper>& newValue);
    void setAt(std::int64_t index, const std::optional<AnyWrapper>& newValue);

    // Calls the handler with the value at the path (not when there is none) and writes its result
    // back; an absent result removes the value.
    void modify(const QString& keyPath,
                const std::function<std::optional<AnyWrapper>(const AnyWrapper&)>& handler);

    // Like modify for an object of type T: the handler gets a copy of the object. An absent result
    // removes it; a result equal (by T's equality) to the object read writes nothing.
    template <class T>
    void modifyObject(const QString& keyPath,
                      const std::function<std::shared_ptr<T>(const std::shared_ptr<T>&)>& handler);

    std::optional<QVariantList> arrayValue() const;
    std::optional<QVariantMap> dictionaryValue() const;
    std::optional<QString> stringValue() const;
    std::optional<bool> boolValue() const;
    std::optional<qint64> intValue() const;
    std::optional<float> floatValue() const;
    std::optional<double> doubleValue() const;
    std::optional<QDateTime> dateValue() const;
    std::optional<QVObjectPtr> objectValue() const;
    // The array with every element of kind T (numbers only when T holds them exactly).
    template <class T> std::optional<QList<T>> array() const;

    friend QVREDUX_EXPORT bool operator==(const AnyWrapper& a, const AnyWrapper& b);
    friend QVREDUX_EXPORT bool operator<(const AnyWrapper& a, const AnyWrapper& b);
    friend QVREDUX_EXPORT bool operator<=(const AnyWrapper& a, const AnyWrapper& b);
    friend QVREDUX_EXPORT bool operator>(const AnyWrapper& a, const AnyWrapper& b);
    friend QVREDUX_EXPORT bool operator>=(const AnyWrapper& a, const AnyWrapper& b);

private:
    std::optional<AnyWrapper> readStep(const QVSubscript& step) const;
    void writeStep(const QVSubscript& step, const std::optional<AnyWrapper>& newValue);
    void writeSteps(const QList<QVSubscript>& steps, qsizetype from,
                    const std::optional<AnyWrapper>& newValue);
    static void print(const char* message, const char* function, int line);

    QVariant base_;
};

// Reads an optional wrapper's plain value (invalid when absent).
inline QVariant plainValue(const std::optional<AnyWrapper>& wrapper) {
    return wrapper ? wrapper->value() : QVariant();
}

template <class T>
void AnyWrapper::modifyObject(const QString& keyPath,
                              const std::function<std::shared_ptr<T>(const std::shared_ptr<T>&)>& handler) {
    const std::optional<AnyWrapper> current = get(keyPath);
    if (!current) {
        print("Invalid KeyPath!", __func__, __LINE__);
        return;
    }
    const std::optional<QVObjectPtr> object = current->objectValue();
    std::shared_ptr<T> original = object ? std::dynamic_pointer_cast<T>(*object) : nullptr;
    if (!original) {
        print("Invalid Class Type!", __func__, __LINE__);
        return;
    }
    // Always a copy: the object may be shared with an earlier state.
    std::shared_ptr<T> copy = std::dynamic_pointer_cast<T>(original->copy());
    if (!copy) {
        print("Must implement the NSCopying Protocol!", __func__, __LINE__);
        return;
    }
    std::shared_ptr<T> result = handler ? handler(copy) : nullptr;
    if (!result) {
        set(keyPath, std::nullopt);
        return;
    }
    if (result->isEqual(*original)) return;
    set(keyPath, AnyWrapper(objectVariant(std::static_pointer_cast<QVObject>(result))));
}

template <class T> std::optional<QList<T>> AnyWrapper::array() const {
    const std::optional<QVariantList> list = arrayValue();
    if (!list) return std::nullopt;
    QList<T> result;
    result.reserve(list->size());
    for (const QVariant& element : *list) {
        const AnyWrapper w(element);
        std::optional<T> converted;
        if constexpr (std::is_same_v<T, QVariant>)
            converted = element;
        else if constexpr (std::is_same_v<T, QString>)
            converted = w.stringValue();
        else if constexpr (std::is_same_v<T, bool>)
            converted = w.boolValue();
        else if constexpr (std::is_same_v<T, double>)
            converted = w.doubleValue();
        else if constexpr (std::is_same_v<T, float>)
            converted = w.floatValue();
        else if constexpr (std::is_integral_v<T>) {
            const std::optional<qint64> i = w.intValue();
            if (i && std::in_range<T>(*i)) converted = static_cast<T>(*i);
        } else if constexpr (std::is_same_v<T, QDateTime>)
            converted = w.dateValue();
        else if constexpr (std::is_same_v<T, QVariantMap>)
            converted = w.dictionaryValue();
        else if constexpr (std::is_same_v<T, QVariantList>)
            converted = w.arrayValue();
        else if constexpr (std::is_same_v<T, QVObjectPtr>)
            converted = w.objectValue();
        else if (element.metaType() == QMetaType::fromType<T>())
            converted = element.value<T>();
        if (!converted) return std::nullopt;
        result.push_back(std::move(*converted));
    }
    return result;
}

// Field reads by name for a record. Adopt it with the record itself as Record; the record declares
// its stored fields as Q_PROPERTY(... MEMBER ...) of a Q_GADGET, in declaration order. value() gives
// the first field the record itself declares with that name (none inherited), or invalid.
template <class Record> class QVKeyValueCoding {
public:
    QVariant value(const QString& key) const {
        const QMetaObject& meta = Record::staticMetaObject;
        const QByteArray name = key.toUtf8();
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
            const QMetaProperty property = meta.property(i);
            if (name == property.name()) return property.readOnGadget(static_cast<const Record*>(this));
        }
        return {};
    }
};

} // namespace qv::redux
