/*
 * Compares, copies and prints a single editable setting. Equality runs from isEqual through
 * compareContent, which picks a comparison by the kind held in the content variant, and on to
 * compareDict, which calls itself for nested dictionaries. The text form follows the same split by
 * kind in printedContent. Nothing here changes a control, so the forms that share one by reference
 * can call these at any time between edits.
 */
#include "qv/profiles/ControlModel.h"

#include <cmath>

namespace qv::profiles {

ControlModel::ControlModel(bool isHidden_, bool isEnable_, qint64 value_, std::optional<QString> strValue_,
                           qint64 identifier_, ControlContent content_, std::optional<QString> tooltip_,
                           bool canSave_)
    : isHidden(isHidden_), isEnable(isEnable_), value(value_), strValue(std::move(strValue_)),
      identifier(identifier_), content(std::move(content_)), tooltip(std::move(tooltip_)), canSave(canSave_) {
}

// The flags count as well as the data: a control whose isEnable or canSave was flipped by a form's
// updateCanSave differs from a copy taken before, even with the same value and text.
bool ControlModel::isEqual(const ControlModel* other) const {
    if (!other) return false;
    return isHidden == other->isHidden && isEnable == other->isEnable && value == other->value &&
           identifier == other->identifier && tooltip == other->tooltip && canSave == other->canSave &&
           strValue == other->strValue && compareContent(content, other->content);
}

// Member-wise copy: a list of applications in the content is copied as pointers, so both controls
// still share the application objects until detail::copyControl replaces them.
QSharedPointer<ControlModel> ControlModel::copy() const {
    return QSharedPointer<ControlModel>::create(*this);
}

namespace {

bool samePageSize(const QVPageSize& a, const QVPageSize& b) {
    // Plain floating-point comparison: a height that is not a number is never equal.
    return a.Height == b.Height && a.Unit == b.Unit && a.Width == b.Width;
}

// Order matters. The size check keeps the index valid in both lists, and the null test must come
// before the call through a[i].
bool sameApps(const DisplayAppList& a, const DisplayAppList& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!a[i] || !a[i]->isEqual(b[i].get())) return false;
    return true;
}

bool isUIInfoList(const QVariant& v) {
    return v.metaType() == QMetaType::fromType<QList<UIInfo>>();
}

QString printed(const std::optional<QString>& s) {
    return s ? *s : QStringLiteral("nil");
}

QString printedContent(const ControlContent& c) {
    return std::visit(
        [](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return QStringLiteral("nil");
            else if constexpr (std::is_same_v<T, QString>)
                return v;
            else if constexpr (std::is_same_v<T, qint64>)
                return QString::number(v);
            else if constexpr (std::is_same_v<T, QVPageSize>)
                return QStringLiteral("QVPageSize(Height: %1, Unit: %2, Width: %3)")
                    .arg(v.Height)
                    .arg(v.Unit)
                    .arg(v.Width);
            else if constexpr (std::is_same_v<T, QStringList>)
                return '[' + v.join(QStringLiteral(", ")) + ']';
            else if constexpr (std::is_same_v<T, QList<qint64>>) {
                QStringList parts;
                for (qint64 i : v)
                    parts << QString::number(i);
                return '[' + parts.join(QStringLiteral(", ")) + ']';
            } else {
                // Dictionaries and record lists land here and show only their size, so three
                // entries print as "[3 entries]". A new content kind without size() needs its own
                // branch above.
                return QStringLiteral("[%1 entries]").arg(v.size());
            }
        },
        c);
}

} // namespace

bool ControlModel::compareContent(const ControlContent& lhs, const ControlContent& rhs) {
    if (lhs.index() != rhs.index()) return false; // one absent, or two kinds (a text against an integer)
    return std::visit(
        [&rhs](const auto& a) -> bool {
            using T = std::decay_t<decltype(a)>;
            // Valid only because the indexes were found equal; for another kind std::get would
            // throw.
            const T& b = std::get<T>(rhs);
            if constexpr (std::is_same_v<T, std::monostate>)
                return true;
            else if constexpr (std::is_same_v<T, QVPageSize>)
                return samePageSize(a, b);
            else if constexpr (std::is_same_v<T, DisplayAppList>)
                return sameApps(a, b);
            else if constexpr (std::is_same_v<T, QVariantMap>)
                return compareDict(a, b);
            else
                return a == b;
        },
        lhs);
}

// Equal sizes plus every left key found on the right prove the same key set, so no reverse pass is
// needed: {a, b} against {a, c} passes the size check and fails at b.
bool ControlModel::compareDict(const QVariantMap& left, const QVariantMap& right) {
    // Every value is compared, so that an edit inside a dictionary (an array entry, a real, a flag)
    // shows as a change of the form.
    if (left.size() != right.size()) return false;
    for (auto it = left.cbegin(); it != left.cend(); ++it) {
        auto other = right.constFind(it.key());
        if (other == right.cend()) return false;
        const QVariant& a = it.value();
        const QVariant& b = other.value();
        if (isUIInfoList(a) && isUIInfoList(b)) {
            if (a.value<QList<UIInfo>>() != b.value<QList<UIInfo>>()) return false;
        } else if (a.typeId() == QMetaType::QVariantMap && b.typeId() == QMetaType::QVariantMap) {
            if (!compareDict(a.toMap(), b.toMap())) return false;
        } else if (!compareDictionaryValues(a, b)) {
            return false;
        }
    }
    return true;
}

QString ControlModel::description() const {
    auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    // The texts go in through one arg call, which fills all markers in a single pass; chained
    // calls would also replace a "%1" that a user typed into strValue.
    return QStringLiteral(
               "isHidden = %1; isEnable = %2; value = %3; strValue = %4; identifier = %5; content = %6; "
               "tooltip = %7; canSave = %8;")
        .arg(flag(isHidden), flag(isEnable), QString::number(value), printed(strValue),
             QString::number(identifier), printedContent(content), printed(tooltip), flag(canSave));
}

} // namespace qv::profiles
