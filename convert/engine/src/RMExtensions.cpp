/*
 * Typed access to variant maps and lists, such as those read from a property list. The getters
 * look up a key and check the stored type before converting, so a missing key and a value of
 * another type end the same way: nothing, a zero value or the caller's default. The list and map
 * helpers change their argument in place and skip values that are not set.
 */
#include "convert/engine/RMExtensions.h"

#include "convert/engine/QVRLog.h"

#include "qv/plist/QtPlist.h"

namespace qv::convert::rm {

namespace {

// Tests the stored type itself, because QVariant would also turn a number into text: 5 would pass
// as "5".
bool isText(const QVariant& v) {
    return v.typeId() == QMetaType::QString;
}

} // namespace

std::optional<QString> getString(const QVariantMap& dict, const QString& key) {
    QVRDebugScope scope("-[NSDictionary(RM) getString:]");
    const QVariant v = dict.value(key);
    if (!isText(v)) return std::nullopt;
    return v.toString();
}

// Returns the variant as stored, so the caller can still tell an integer from a real.
QVariant getNumber(const QVariantMap& dict, const QString& key) {
    QVRDebugScope scope("-[NSDictionary(RM) getNumber:]");
    const QVariant v = dict.value(key);
    return qv::plist::variantIsNumber(v) ? v : QVariant();
}

std::optional<QVariantList> getArray(const QVariantMap& dict, const QString& key) {
    QVRDebugScope scope("-[NSDictionary(RM) getArray:]");
    const QVariant v = dict.value(key);
    // An exact type check: a QStringList is not accepted, although QVariant could convert it.
    if (v.typeId() != QMetaType::QVariantList) return std::nullopt;
    return v.toList();
}

std::optional<QVariantMap> getDictionary(const QVariantMap& dict, const QString& key) {
    QVRDebugScope scope("-[NSDictionary(RM) getDictionary:]");
    const QVariant v = dict.value(key);
    if (v.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return v.toMap();
}

QRectF getRect(const QVariantMap& dict, const QString& key) {
    QVRDebugScope scope("-[NSDictionary(RM) getRect:]");
    const QVariant v = dict.value(key);
    if (v.typeId() == QMetaType::QRectF || v.typeId() == QMetaType::QRect) return v.toRectF();
    // An empty rectangle at the origin also stands for a missing key, so the caller cannot tell it
    // from a stored one.
    return {};
}

int getInt(const QVariantMap& dict, const QString& key, int defaultValue) {
    const QVariant v = dict.value(key);
    if (!qv::plist::variantIsNumber(v)) return defaultValue;
    // The integer form is tried first, as a double holds whole numbers exactly only up to 2^53;
    // without one the double is cut toward zero.
    if (const auto i = qv::plist::variantAsInteger(v)) return int(*i);
    return int(v.toDouble());
}

float getFloat(const QVariantMap& dict, const QString& key, float defaultValue) {
    QVRDebugScope scope("-[NSDictionary(RM) getFloat:defaultValue:]");
    const QVariant v = dict.value(key);
    // The default covers only a value that is no number; a number without a real form gives 0.
    return qv::plist::variantIsNumber(v) ? float(qv::plist::variantAsReal(v).value_or(0)) : defaultValue;
}

double getDouble(const QVariantMap& dict, const QString& key, double defaultValue) {
    QVRDebugScope scope("-[NSDictionary(RM) getDouble:defaultValue:]");
    const QVariant v = dict.value(key);
    return qv::plist::variantIsNumber(v) ? qv::plist::variantAsReal(v).value_or(0) : defaultValue;
}

bool getBOOL(const QVariantMap& dict, const QString& key) {
    QVRDebugScope scope("-[NSDictionary(RM) getBOOL:]");
    const QVariant v = dict.value(key);
    return qv::plist::variantIsNumber(v) && qv::plist::variantAsBool(v).value_or(false);
}

void setObjectEx(QVariantMap& dict, const QVariant& value, const QString& key) {
    QVRDebugScope scope("-[NSMutableDictionary(RM) setObjectEx:forKey:]");
    // An unset value leaves the map untouched, so an entry already under the key stays and is not
    // removed.
    if (value.isValid() && !value.isNull()) dict.insert(key, value);
}

bool containsNumber(const QVariantList& list, const QVariant& number) {
    QVRDebugScope scope("-[NSArray(RM) containsNumber:]");
    if (!qv::plist::variantIsNumber(number)) return false;
    // Both sides are compared as 64-bit integers; where a number has no integer form its fraction
    // is cut off first.
    const qint64 wanted = qv::plist::variantAsInteger(number).value_or(qint64(number.toDouble()));
    for (const QVariant& v : list)
        if (qv::plist::variantIsNumber(v) &&
            qv::plist::variantAsInteger(v).value_or(qint64(v.toDouble())) == wanted)
            return true;
    return false;
}

bool contains(const QVariantList& list, const QString& text, Qt::CaseSensitivity cs) {
    QVRDebugScope scope("-[NSArray(RM) contains:searchOption:]");
    // Compares whole texts, not parts of them, and passes over entries of other types.
    for (const QVariant& v : list)
        if (isText(v) && v.toString().compare(text, cs) == 0) return true;
    return false;
}

void addObjectEx(QVariantList& list, const QVariant& object) {
    QVRDebugScope scope("-[NSMutableArray(RM) addObjectEx:]");
    if (object.isValid() && !object.isNull()) list.append(object);
}

void insertObjectsFromArray(QVariantList& list, const QVariantList& items, int index) {
    QVRDebugScope scope("-[NSMutableArray(RM) insertObjectsFromArray:atIndex:]");
    // An index equal to the size is allowed and appends; anything beyond leaves the list
    // unchanged.
    if (index < 0 || index > list.size()) return;
    // Adding i keeps the items in order: x, y put at 1 into a, b gives a, x, y, b.
    for (int i = 0; i < items.size(); ++i)
        list.insert(index + i, items[i]);
}

void moveItem(QVariantList& list, const QVariant& object, int toIndex) {
    QVRDebugScope scope("-[NSMutableArray(RM) moveItem:toIndex:]");
    // Has to be taken before the removal; it is -1 when the object is not in the list, which is
    // then simply inserted.
    const int current = int(list.indexOf(object));
    // Removes every equal entry, so duplicates end up as one.
    list.removeAll(object);
    int at = toIndex;
    if (toIndex >= 0 && toIndex < current) at = toIndex + 1;
    if (at < 0) at = 0;
    // The list is shorter by now: moving a to 9 in a, b, c leaves two entries, so the position
    // becomes 2 and a goes last.
    if (at > list.size()) at = int(list.size());
    list.insert(at, object);
}

} // namespace qv::convert::rm
