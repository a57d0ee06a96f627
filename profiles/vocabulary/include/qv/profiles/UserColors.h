#pragma once

// The user's colour with which icons and selections are tinted, in both drawing styles, and the
// profile icons drawn in it.

#include "qv/profiles/Identifiers.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <optional>
#include <utility>

namespace qv::profiles {

// `white` true gives white; otherwise the colour of the case (white stays white).
QColor color(UserColor userColor, bool white);
QColor colorTamarack(UserColor userColor, bool white);
std::pair<QColor, QColor> colorTamarackBound(UserColor userColor);
// The background gradients (start, end) of the scan window's lists, light and dark.
std::pair<QColor, QColor> gradientColors(bool dark);

// The account picture: "user" tinted, over a white oval; an empty image when there is no "user".
QImage imageForUser(UserColor userColor);
QImage imageForUserTamarack(UserColor userColor);

// A profile icon drawn for the list: see the rules of each style.
std::optional<QImage> tintImage(UserColor userColor, const std::optional<QString>& name, bool isSelect,
                                ProfileIconSuffix suffix);
std::optional<QImage> tintImageTamarack(UserColor userColor, const std::optional<QString>& name,
                                        bool isSelect, ProfileIconSuffix suffix);

// The selectable profile icons and the retired numbers, in case order.
const QStringList& PROFILEICON_VALUES();
const QStringList& INVALID_PROFILEICON_VALUES();
inline constexpr qint64 MinProfileIcon = 1;
inline constexpr qint64 MaxProfileIcon = 97;
inline constexpr const char QMIconName[] = "055";
inline constexpr const char NasIconName[] = "092";
inline constexpr const char QVHAEIconName[] = "093";
inline constexpr const char QBOIconName[] = "094";
inline constexpr const char UseAIIconName[] = "097";

// UI identifier of a control: its case name.
QString UIIdentifier(QVControlID control);

// The key code of a Qt key (the virtual key numbers the windows test), or none.
std::optional<EventKeyCode> eventKeyCode(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

} // namespace qv::profiles
