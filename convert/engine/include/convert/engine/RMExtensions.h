#pragma once

// The earlier receipt product's tolerant reads of dictionaries and lists: an absent argument does
// nothing, a value of the wrong type reads as absent or as the given default. Numbers follow the
// platform's number bridging (qv/plist/QtPlist.h): a bool is a number, a text never is.

#include <QRectF>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace qv::convert::rm {

// Dictionaries.
std::optional<QString> getString(const QVariantMap& dict, const QString& key);
// The number under the key; an invalid QVariant when there is none.
QVariant getNumber(const QVariantMap& dict, const QString& key);
std::optional<QVariantList> getArray(const QVariantMap& dict, const QString& key);
std::optional<QVariantMap> getDictionary(const QVariantMap& dict, const QString& key);
// The rectangle held under the key; the zero rectangle when there is none.
QRectF getRect(const QVariantMap& dict, const QString& key);
int getInt(const QVariantMap& dict, const QString& key, int defaultValue);
float getFloat(const QVariantMap& dict, const QString& key, float defaultValue);
double getDouble(const QVariantMap& dict, const QString& key, double defaultValue);
// The number's truth value; false for anything else.
bool getBOOL(const QVariantMap& dict, const QString& key);
// Stores the value when it is present (valid and not null); otherwise leaves the dictionary.
void setObjectEx(QVariantMap& dict, const QVariant& value, const QString& key);

// Lists.
// Whether an element's integer value equals the number's.
bool containsNumber(const QVariantList& list, const QVariant& number);
// Whether a text element equals the text under the case rule.
bool contains(const QVariantList& list, const QString& text, Qt::CaseSensitivity cs);
// Appends the object when it is present.
void addObjectEx(QVariantList& list, const QVariant& object);
// Inserts the elements in order at index, index + 1, ...
void insertObjectsFromArray(QVariantList& list, const QVariantList& items, int index);
// Moves the object so that it stands right after the element that stood at `toIndex`.
void moveItem(QVariantList& list, const QVariant& object, int toIndex);

} // namespace qv::convert::rm
