/*
 * Reads, writes and compares values inside a tree of QVariants, addressed by key paths. kindOf
 * sorts a variant into a small set of kinds, and the readers, writers and comparisons branch on
 * that kind. A path is parsed into steps; get follows them down one by one, while set recurses to
 * the last step and writes each changed child back into its parent on the way up. An access that
 * does not fit the value prints a message and gives nullopt or leaves the value as it was.
 */
#include "QVReduxKit/AnyWrapper.h"

#include "QVReduxKit/Support.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace qv::redux {

QVObject::~QVObject() = default;
// The default object answers no key: readStep takes the invalid variant as a missing value.
QVariant QVObject::valueForKey(const QString&) const {
    return {};
}
void QVObject::setValueForKey(const QVariant&, const QString&) {}

namespace {

// Values of different kinds are never equal and have no order. Values of one kind are compared
// even when their C++ types differ, such as an int with a double.
enum class Kind { Dictionary, Array, String, Number, Date, Data, Object, Opaque };

Kind kindOf(const QVariant& v) {
    switch (v.metaType().id()) {
    case QMetaType::QVariantMap:
        return Kind::Dictionary;
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return Kind::Array;
    case QMetaType::QString:
        return Kind::String;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::Number;
    case QMetaType::QDateTime:
        return Kind::Date;
    case QMetaType::QByteArray:
        return Kind::Data;
    default:
        break;
    }
    // A null object pointer becomes Opaque, so code that has seen Kind::Object may dereference the
    // pointer without a check.
    if (v.metaType() == QMetaType::fromType<QVObjectPtr>() && v.value<QVObjectPtr>()) return Kind::Object;
    return Kind::Opaque;
}

// A number as the wrapper compares it: integers exactly, floating point as itself, Booleans as 0 or 1.
struct Number {
    // Tells which of i, u and d holds the value; the other two stay 0.
    enum class Type { Signed, Unsigned, Floating } type;
    std::int64_t i = 0;
    std::uint64_t u = 0;
    double d = 0;
    bool isBool = false;

    // Exact on x86-64 and AArch64: long double holds every 64-bit integer and every double.
    long double wide() const {
        switch (type) {
        case Type::Signed:
            return static_cast<long double>(i);
        case Type::Unsigned:
            return static_cast<long double>(u);
        case Type::Floating:
            break;
        }
        return static_cast<long double>(d);
    }
};

Number numberOf(const QVariant& v) {
    // Starts as Signed, so the Boolean and default branches only fill i. The caller must have
    // checked that the variant is a Number.
    Number n{Number::Type::Signed};
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        n.i = v.toBool() ? 1 : 0;
        n.isBool = true;
        break;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        n.type = Number::Type::Unsigned;
        n.u = v.toULongLong();
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        n.type = Number::Type::Floating;
        n.d = v.toDouble();
        break;
    default:
        n.i = v.toLongLong();
        break;
    }
    return n;
}

// -1, 0, 1, or nullopt when unordered (NaN).
std::optional<int> compareNumbers(const Number& a, const Number& b) {
    // Two integers are compared in 128 bits, which holds both 64-bit ranges. Signed -1 against
    // unsigned 18446744073709551615 gives -1; a conversion to unsigned 64 bits would make them
    // equal.
    if (a.type != Number::Type::Floating && b.type != Number::Type::Floating) {
        const __int128 x = a.type == Number::Type::Signed ? __int128(a.i) : __int128(a.u);
        const __int128 y = b.type == Number::Type::Signed ? __int128(b.i) : __int128(b.u);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const long double x = a.wide();
    const long double y = b.wide();
    // NaN has no order, and equalValues reads nullopt as not equal. A NaN therefore differs even
    // from itself, and a view model that follows one sees a change at every reduction.
    if (std::isnan(x) || std::isnan(y)) return std::nullopt;
    return x < y ? -1 : (x > y ? 1 : 0);
}

int compareStrings(const QString& a, const QString& b) {
    // Normalizing first makes a precomposed "é" equal to "e" with a combining accent. UCS-4 gives
    // the order of code points: U+10000 comes after U+FF5E, while its UTF-16 surrogates would sort
    // before it.
    const QList<uint> x = a.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> y = b.normalized(QString::NormalizationForm_C).toUcs4();
    const qsizetype n = std::min(x.size(), y.size());
    for (qsizetype i = 0; i < n; ++i)
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    // With a common prefix the shorter string comes first: "ab" before "abc".
    return x.size() < y.size() ? -1 : (x.size() > y.size() ? 1 : 0);
}

// Brings both array forms to one, so a QStringList equals a QVariantList of the same strings.
QVariantList listOf(const QVariant& v) {
    if (v.metaType().id() == QMetaType::QStringList) {
        QVariantList list;
        for (const QString& s : v.toStringList())
            list.push_back(s);
        return list;
    }
    return v.toList();
}

// nested is false for the outermost pair and true for whatever lies inside a list or dictionary.
// It matters only for objects: alone they are equal only if they are the same instance, inside a
// container isEqual decides.
bool equalValues(const QVariant& a, const QVariant& b, bool nested) {
    const Kind ka = kindOf(a);
    const Kind kb = kindOf(b);
    // Boolean true and the integer 1 pass here, both being Numbers, and compare equal; the string
    // "1" and the integer 1 stop here.
    if (ka != kb) return false;
    switch (ka) {
    case Kind::String:
        return compareStrings(a.toString(), b.toString()) == 0;
    case Kind::Number:
        return compareNumbers(numberOf(a), numberOf(b)) == 0;
    case Kind::Date:
        // QDateTime compares moments, so 12:00 UTC equals 13:00 at an offset of one hour.
        return a.toDateTime() == b.toDateTime();
    case Kind::Array: {
        const QVariantList x = listOf(a);
        const QVariantList y = listOf(b);
        if (x.size() != y.size()) return false;
        for (qsizetype i = 0; i < x.size(); ++i)
            if (!equalValues(x[i], y[i], true)) return false;
        return true;
    }
    case Kind::Dictionary: {
        const QVariantMap x = a.toMap();
        const QVariantMap y = b.toMap();
        // With equal sizes, finding each key of x in y proves that the key sets match, so y needs
        // no pass of its own.
        if (x.size() != y.size()) return false;
        for (auto it = x.constBegin(); it != x.constEnd(); ++it) {
            auto other = y.constFind(it.key());
            if (other == y.constEnd() || !equalValues(it.value(), other.value(), true)) return false;
        }
        return true;
    }
    case Kind::Data:
        return a.toByteArray() == b.toByteArray();
    case Kind::Object: {
        const QVObjectPtr x = a.value<QVObjectPtr>();
        const QVObjectPtr y = b.value<QVObjectPtr>();
        return nested ? x->isEqual(*y) : x == y;
    }
    // Opaque values, the invalid variant among them, cannot be compared and count as different
    // even from themselves.
    case Kind::Opaque:
        break;
    }
    return false;
}

// -1, 0, 1 for two strings, two numbers or two dates; nullopt for any other pair.
std::optional<int> orderValues(const QVariant& a, const QVariant& b) {
    const Kind ka = kindOf(a);
    if (ka != kindOf(b)) return std::nullopt;
    switch (ka) {
    case Kind::String:
        return compareStrings(a.toString(), b.toString());
    case Kind::Number:
        return compareNumbers(numberOf(a), numberOf(b));
    case Kind::Date: {
        const QDateTime x = a.toDateTime();
        const QDateTime y = b.toDateTime();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    default:
        break;
    }
    return std::nullopt;
}

std::optional<int> ordered(const AnyWrapper& a, const AnyWrapper& b) {
    std::optional<int> result = orderValues(a.value(), b.value());
    // The message also appears for two numbers when one is NaN, since that pair has no order
    // either.
    if (!result) QVREDUX_PRINT(QStringLiteral("Unknown type!"));
    return result;
}

// A decimal integer with at most one leading sign, within 64 bits.
std::optional<std::int64_t> parseIndex(QStringView inside) {
    if (inside.isEmpty()) return std::nullopt;
    qsizetype pos = 0;
    bool negative = false;
    if (inside[0] == u'+' || inside[0] == u'-') {
        negative = inside[0] == u'-';
        pos = 1;
    }
    if (pos == inside.size()) return std::nullopt;
    unsigned __int128 magnitude = 0;
    for (; pos < inside.size(); ++pos) {
        const QChar c = inside[pos];
        if (c < u'0' || c > u'9') return std::nullopt;
        magnitude = magnitude * 10 + (c.unicode() - u'0');
        // The limit here is 2^63, one above the largest positive value, because the minimum
        // -9223372036854775808 needs that magnitude. Checking after each digit also keeps the
        // 128-bit value from overflowing, however long the text is.
        if (magnitude > static_cast<unsigned __int128>(std::numeric_limits<std::int64_t>::max()) + 1)
            return std::nullopt;
    }
    // Without a minus sign 2^63 does not fit: "9223372036854775807" is accepted,
    // "9223372036854775808" is not.
    if (!negative && magnitude > static_cast<unsigned __int128>(std::numeric_limits<std::int64_t>::max()))
        return std::nullopt;
    // Negated in 128 bits, because 2^63 has no positive form in 64 bits.
    return negative ? static_cast<std::int64_t>(-static_cast<__int128>(magnitude))
                    : static_cast<std::int64_t>(magnitude);
}

} // namespace

// "items.[2].name" gives key items, index 2, key name. The split keeps empty parts, so the result
// has at least one step even for an empty path; writeSteps relies on that.
QList<QVSubscript> parseKeyPath(const QString& keyPath) {
    QList<QVSubscript> steps;
    for (const QString& component : keyPath.split(u'.')) {
        if (component.size() > 2 && component.startsWith(u'[') && component.endsWith(u']')) {
            if (std::optional<std::int64_t> index =
                    parseIndex(QStringView(component).mid(1, component.size() - 2))) {
                steps.push_back(QVSubscript::ofIndex(*index));
                continue;
            }
        }
        // Brackets without a valid integer inside, such as "[x]" or "[]", are an ordinary key.
        steps.push_back(QVSubscript::ofKey(component));
    }
    return steps;
}

void AnyWrapper::print(const char* message, const char* function, int line) {
    printLog(QString::fromLatin1(message), __FILE__, function, line);
}

std::optional<AnyWrapper> AnyWrapper::readStep(const QVSubscript& step) const {
    if (step.kind == QVSubscript::Kind::Index) return at(step.index);
    switch (kindOf(base_)) {
    case Kind::Dictionary: {
        const QVariantMap map = base_.toMap();
        auto found = map.constFind(step.key);
        // An entry that holds an invalid variant counts as missing. A missing key is a normal
        // answer and prints nothing, unlike a key asked of a value that has no keys.
        if (found == map.constEnd() || !found.value().isValid()) return std::nullopt;
        return AnyWrapper(found.value());
    }
    case Kind::Object: {
        const QVariant answer = base_.value<QVObjectPtr>()->valueForKey(step.key);
        if (!answer.isValid()) return std::nullopt;
        return AnyWrapper(answer);
    }
    default:
        break;
    }
    print("Can not access data by key.", __func__, __LINE__);
    return std::nullopt;
}

// Negative indexes do not count from the end; they fail like any other index outside 0 to size -
// 1.
std::optional<AnyWrapper> AnyWrapper::at(std::int64_t index) const {
    if (kindOf(base_) == Kind::Array) {
        const QVariantList list = listOf(base_);
        if (index >= 0 && index < list.size()) return AnyWrapper(list[index]);
    }
    print("Can not access data by index.", __func__, __LINE__);
    return std::nullopt;
}

std::optional<AnyWrapper> AnyWrapper::get(const QString& keyPath) const {
    // Parsing an empty path would give one empty key, so the whole value is returned before that.
    if (keyPath.isEmpty()) return *this;
    std::optional<AnyWrapper> current = *this;
    for (const QVSubscript& step : parseKeyPath(keyPath)) {
        current = current->readStep(step);
        if (!current) return std::nullopt;
    }
    return current;
}

// An absent newValue removes the dictionary entry or list element; on an object it changes
// nothing.
void AnyWrapper::writeStep(const QVSubscript& step, const std::optional<AnyWrapper>& newValue) {
    if (step.kind == QVSubscript::Kind::Index) {
        setAt(step.index, newValue);
        return;
    }
    switch (kindOf(base_)) {
    case Kind::Dictionary: {
        // The edit is made on a copy of the map, so an earlier state that shares the data keeps
        // its old content.
        QVariantMap map = base_.toMap();
        if (newValue)
            map.insert(step.key, newValue->value());
        else
            map.remove(step.key);
        base_ = map;
        return;
    }
    case Kind::Object: {
        const QVObjectPtr object = base_.value<QVObjectPtr>();
        // An object that takes no writes, or below gives no copy, ends at the message and base_
        // stays as it was.
        if (!object->supportsValueWriting()) break;
        if (!newValue) return;
        // The object may be held by an earlier state: write into a copy.
        const QVObjectPtr copy = object->copy();
        if (!copy) break;
        copy->setValueForKey(newValue->value(), step.key);
        base_ = objectVariant(copy);
        return;
    }
    default:
        break;
    }
    print("Can not assign value by key.", __func__, __LINE__);
}

// Only existing positions can be written: an index equal to the size does not append. Removing
// index 1 from [a, b, c] leaves [a, c], so later elements move down.
void AnyWrapper::setAt(std::int64_t index, const std::optional<AnyWrapper>& newValue) {
    if (kindOf(base_) == Kind::Array) {
        QVariantList list = listOf(base_);
        if (index >= 0 && index < list.size()) {
            if (newValue)
                list[index] = newValue->value();
            else
                list.removeAt(index);
            // A QStringList is stored back as a QVariantList, since the new element need not be a
            // string.
            base_ = list;
            return;
        }
    }
    print("Can not modify data by index.", __func__, __LINE__);
}

void AnyWrapper::writeSteps(const QList<QVSubscript>& steps, qsizetype from,
                            const std::optional<AnyWrapper>& newValue) {
    if (from == steps.size() - 1) {
        writeStep(steps[from], newValue);
        return;
    }
    // The child is a separate wrapper, so a change to it must be written back. Setting "a.[1]" to
    // 5 in {a: [1, 2]} reads [1, 2], turns it into [1, 5] and stores that under a.
    std::optional<AnyWrapper> child = readStep(steps[from]);
    if (!child) return; // writes never create containers
    child->writeSteps(steps, from + 1, newValue);
    writeStep(steps[from], child);
}

void AnyWrapper::set(const QString& keyPath, const std::optional<AnyWrapper>& newValue) {
    const QList<QVSubscript> steps = parseKeyPath(keyPath);
    writeSteps(steps, 0, newValue);
}

void AnyWrapper::modify(const QString& keyPath,
                        const std::function<std::optional<AnyWrapper>(const AnyWrapper&)>& handler) {
    const std::optional<AnyWrapper> current = get(keyPath);
    // The handler runs only for a value that exists. If it returns nullopt, set removes the entry.
    if (!current || !handler) return;
    set(keyPath, handler(*current));
}

std::optional<QVariantList> AnyWrapper::arrayValue() const {
    if (kindOf(base_) != Kind::Array) return std::nullopt;
    return listOf(base_);
}

std::optional<QVariantMap> AnyWrapper::dictionaryValue() const {
    if (kindOf(base_) != Kind::Dictionary) return std::nullopt;
    return base_.toMap();
}

std::optional<QString> AnyWrapper::stringValue() const {
    if (kindOf(base_) != Kind::String) return std::nullopt;
    return base_.toString();
}

std::optional<QDateTime> AnyWrapper::dateValue() const {
    if (kindOf(base_) != Kind::Date) return std::nullopt;
    return base_.toDateTime();
}

std::optional<QVObjectPtr> AnyWrapper::objectValue() const {
    if (kindOf(base_) != Kind::Object) return std::nullopt;
    return base_.value<QVObjectPtr>();
}

std::optional<bool> AnyWrapper::boolValue() const {
    if (kindOf(base_) != Kind::Number) return std::nullopt;
    const Number n = numberOf(base_);
    if (n.isBool) return n.i != 0;
    const std::optional<int> zero = compareNumbers(n, Number{Number::Type::Signed, 0});
    // Numbers that are not Booleans count only when exactly 0 or 1: 1.0 is true, while 2, 0.5 and
    // NaN give nullopt.
    if (zero == 0) return false;
    if (compareNumbers(n, Number{Number::Type::Signed, 1}) == 0) return true;
    return std::nullopt;
}

// Gives a value only when nothing is lost: 3.0 gives 3 and true gives 1, but 3.5 and an unsigned
// 2^63 give nullopt.
std::optional<qint64> AnyWrapper::intValue() const {
    if (kindOf(base_) != Kind::Number) return std::nullopt;
    const Number n = numberOf(base_);
    switch (n.type) {
    case Number::Type::Signed:
        return n.i;
    case Number::Type::Unsigned:
        if (n.u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<qint64>(n.u);
    case Number::Type::Floating:
        break;
    }
    // 2^63 is exactly representable as a double; every integral double below it fits.
    if (!std::isfinite(n.d) || n.d != std::trunc(n.d) || n.d < -9223372036854775808.0 ||
        n.d >= 9223372036854775808.0)
        return std::nullopt;
    // The checks above must come first, because converting a double outside the target range is
    // undefined behaviour.
    return static_cast<qint64>(n.d);
}

std::optional<double> AnyWrapper::doubleValue() const {
    if (kindOf(base_) != Kind::Number) return std::nullopt;
    const Number n = numberOf(base_);
    if (n.type == Number::Type::Floating) return n.d;
    const long double wide = n.wide();
    const double d = static_cast<double>(wide);
    // An integer that a double would round is refused: 9007199254740992 (2^53) passes,
    // 9007199254740993 does not.
    if (static_cast<long double>(d) != wide) return std::nullopt;
    return d;
}

std::optional<float> AnyWrapper::floatValue() const {
    if (kindOf(base_) != Kind::Number) return std::nullopt;
    const Number n = numberOf(base_);
    const long double wide = n.wide();
    // NaN is handled apart because it differs from itself and would fail the round-trip check
    // below.
    if (std::isnan(wide)) return std::numeric_limits<float>::quiet_NaN();
    // Infinity passes this check and is returned as a float infinity; only finite values beyond
    // the float range stop here.
    if (std::isfinite(wide) && std::fabs(wide) > static_cast<long double>(std::numeric_limits<float>::max()))
        return std::nullopt;
    const float f = static_cast<float>(wide);
    // 0.5 survives the round trip, but the double 0.1 does not, as the nearest float is a
    // different number.
    if (static_cast<long double>(f) != wide) return std::nullopt;
    return f;
}

bool operator==(const AnyWrapper& a, const AnyWrapper& b) {
    return equalValues(a.value(), b.value(), false);
}

// Without an order all four operators give false, so !(a < b) does not imply a >= b.
bool operator<(const AnyWrapper& a, const AnyWrapper& b) {
    const std::optional<int> c = ordered(a, b);
    return c && *c < 0;
}

bool operator<=(const AnyWrapper& a, const AnyWrapper& b) {
    const std::optional<int> c = ordered(a, b);
    return c && *c <= 0;
}

bool operator>(const AnyWrapper& a, const AnyWrapper& b) {
    const std::optional<int> c = ordered(a, b);
    return c && *c > 0;
}

bool operator>=(const AnyWrapper& a, const AnyWrapper& b) {
    const std::optional<int> c = ordered(a, b);
    return c && *c >= 0;
}

} // namespace qv::redux
