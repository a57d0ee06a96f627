#pragma once

// Code enumerations: `enum class E : qint64` whose cases are listed once in a constexpr descriptor
// table (QVEnumTraits<E>::cases), with their title, short-title, icon and description keys. A stored
// code is always turned into a case through fromRaw(), which gives no case for a code outside the
// table; a case is never found through its position.
//
//   template <> struct QVEnumTraits<QVColorMode> {
//       static constexpr qint64 identifier = 26;
//       static constexpr QVEnumCase<QVColorMode> cases[] = {{QVColorMode::ColorMode_Auto, "IDS_...", ...}};
//   };
//
// Enumerations whose title depends on the control that shows them set `titleByControl` and supply
// `static const char* titleFor(E, qint64 control)`; their title() is then empty.

#include "qv/profiles/LocalizedString.h"

#include <QString>
#include <QVariant>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>

namespace qv::profiles {

// The display record of one choice of a settings control.
struct UIInfo {
    qint64 identifier = 0;
    qint64 value = 0;
    std::optional<QString> title;
    std::optional<QString> simpleTitle;
    std::optional<QString> icon;
    std::optional<QString> desc;
    bool isHiddenForScanSetting = false;
    QVariant iconImg; // a loaded image when a window sets one (QImage or QIcon), else invalid

    UIInfo() = default;
    UIInfo(qint64 identifier_, qint64 value_, std::optional<QString> title_ = {},
           std::optional<QString> simpleTitle_ = {}, std::optional<QString> icon_ = {},
           std::optional<QString> desc_ = {}, QVariant iconImg_ = {}, bool isHiddenForScanSetting_ = false)
        : identifier(identifier_), value(value_), title(std::move(title_)),
          simpleTitle(std::move(simpleTitle_)), icon(std::move(icon_)), desc(std::move(desc_)),
          isHiddenForScanSetting(isHiddenForScanSetting_), iconImg(std::move(iconImg_)) {}

    friend bool operator==(const UIInfo&, const UIInfo&) = default;
};

template <class E> struct QVEnumCase {
    E value;
    const char* title = nullptr;       // title key
    const char* simpleTitle = nullptr; // short-title key
    const char* icon = nullptr;        // image name
    const char* desc = nullptr;        // description key
    // The second title of enumerations titled by control (the short, the overhead-scanner, the
    // with-time or the Robin title), read by their titleFor().
    const char* alternateTitle = nullptr;
};

// Specialised per enumeration.
template <class E> struct QVEnumTraits;

template <class E>
concept CodeEnum = std::is_enum_v<E> && std::is_same_v<std::underlying_type_t<E>, qint64> && requires {
    QVEnumTraits<E>::cases;
};

template <class E>
concept DisplayEnum = CodeEnum<E> && requires {
    { QVEnumTraits<E>::identifier } -> std::convertible_to<qint64>;
};

template <class E>
concept TitleByControl = CodeEnum<E> && requires(E e, qint64 control) {
    { QVEnumTraits<E>::titleFor(e, control) } -> std::convertible_to<const char*>;
};

template <CodeEnum E> constexpr qint64 rawValue(E e) {
    return static_cast<qint64>(e);
}

template <CodeEnum E> constexpr std::span<const QVEnumCase<E>> enumCases() {
    return std::span<const QVEnumCase<E>>(QVEnumTraits<E>::cases);
}

namespace detail {
// An index from code to case built at compile time: a direct table over the codes' range when it is
// small (every table here), else a search.
template <CodeEnum E> struct RawIndex {
    static constexpr auto range() {
        qint64 lo = static_cast<qint64>(QVEnumTraits<E>::cases[0].value), hi = lo;
        for (const auto& c : QVEnumTraits<E>::cases) {
            lo = std::min(lo, static_cast<qint64>(c.value));
            hi = std::max(hi, static_cast<qint64>(c.value));
        }
        return std::pair{lo, hi};
    }
    static constexpr qint64 lo = range().first;
    static constexpr qint64 hi = range().second;
    static constexpr bool direct = hi - lo < 8192;
    static constexpr auto table = [] {
        std::array<std::int16_t, direct ? size_t(hi - lo + 1) : 1> t{};
        if constexpr (direct) {
            for (size_t i = 0; i < std::size(QVEnumTraits<E>::cases); ++i)
                t[size_t(static_cast<qint64>(QVEnumTraits<E>::cases[i].value) - lo)] = std::int16_t(i + 1);
        }
        return t;
    }();
};
} // namespace detail

// The case whose code is `raw`, or none.
template <CodeEnum E> constexpr std::optional<E> fromRaw(qint64 raw) {
    using Index = detail::RawIndex<E>;
    if constexpr (Index::direct) {
        if (raw < Index::lo || raw > Index::hi) return std::nullopt;
        const std::int16_t at = Index::table[size_t(raw - Index::lo)];
        if (at == 0) return std::nullopt;
        return QVEnumTraits<E>::cases[at - 1].value;
    } else {
        for (const QVEnumCase<E>& c : enumCases<E>())
            if (static_cast<qint64>(c.value) == raw) return c.value;
        return std::nullopt;
    }
}

template <CodeEnum E> constexpr const QVEnumCase<E>* enumCase(E e) {
    for (const QVEnumCase<E>& c : enumCases<E>())
        if (c.value == e) return &c;
    return nullptr;
}

// title(): the title key of the case, none for an enumeration titled by control.
template <CodeEnum E> constexpr const char* title(E e) {
    if constexpr (TitleByControl<E>) {
        return nullptr;
    } else {
        const auto* c = enumCase(e);
        return c ? c->title : nullptr;
    }
}
// title(_:): the title key for one control; none unless the enumeration is titled by control.
template <CodeEnum E> constexpr const char* title(E e, qint64 control) {
    if constexpr (TitleByControl<E>)
        return QVEnumTraits<E>::titleFor(e, control);
    else
        return nullptr;
}
template <CodeEnum E> constexpr const char* simpleTitle(E e) {
    const auto* c = enumCase(e);
    return c ? c->simpleTitle : nullptr;
}
template <CodeEnum E> constexpr const char* imageIcon(E e) {
    const auto* c = enumCase(e);
    return c ? c->icon : nullptr;
}
template <CodeEnum E> constexpr const char* description(E e) {
    const auto* c = enumCase(e);
    return c ? c->desc : nullptr;
}
template <DisplayEnum E> constexpr qint64 identifier(E) {
    return QVEnumTraits<E>::identifier;
}

namespace detail {
inline std::optional<QString> localizedOrNone(const char* key) {
    if (!key) return std::nullopt;
    return titleText(key);
}
inline std::optional<QString> nameOrNone(const char* name) {
    if (!name) return std::nullopt;
    return QString::fromUtf8(name);
}
} // namespace detail

// The display record of a case for the control `control`.
template <CodeEnum E> UIInfo toUIInfo(E e, qint64 control) {
    const char* titleKey = title(e, control);
    if (!titleKey) titleKey = title(e);
    return UIInfo(control, rawValue(e), detail::localizedOrNone(titleKey),
                  detail::localizedOrNone(simpleTitle(e)), detail::nameOrNone(imageIcon(e)),
                  detail::localizedOrNone(description(e)));
}
// The display record of a case for the enumeration's own control.
template <DisplayEnum E> UIInfo toUIInfo(E e) {
    return toUIInfo(e, identifier(e));
}

// Cases whose codes are strings (bundle identifiers, language and key codes).
template <class E> struct QVStringEnumCase {
    E value;
    const char* raw;
};
template <class E> struct QVStringEnumTraits;

template <class E>
concept StringCodeEnum = std::is_enum_v<E> && requires {
    QVStringEnumTraits<E>::cases;
};

template <StringCodeEnum E> std::optional<E> fromRawString(const QString& raw) {
    for (const QVStringEnumCase<E>& c : QVStringEnumTraits<E>::cases)
        if (raw == QLatin1String(c.raw)) return c.value;
    return std::nullopt;
}
template <StringCodeEnum E> QString rawString(E e) {
    for (const QVStringEnumCase<E>& c : QVStringEnumTraits<E>::cases)
        if (c.value == e) return QString::fromLatin1(c.raw);
    return {};
}

} // namespace qv::profiles
