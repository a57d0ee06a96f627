/*
 * Reads address parts leniently, in the manner of atoi, and builds the checks and the normal form
 * of dotted addresses on that one reader.
 */
#include "wifitool/QueltSub.h"

#include <QStringList>

#include <algorithm>
#include <climits>

int32_t QueltSub::intValue(QStringView part) {
    qsizetype i = 0;
    while (i < part.size() && part[i].isSpace())
        ++i;
    bool negative = false;
    if (i < part.size() && (part[i] == u'+' || part[i] == u'-')) negative = part[i++] == u'-';
    int64_t value = 0;
    for (; i < part.size() && part[i] >= u'0' && part[i] <= u'9'; ++i) {
        value = value * 10 + (part[i].unicode() - u'0');
        // Stopping just past 2^31 keeps the 64-bit value from overflowing on long input. The limit
        // allows 2147483648 because it is valid once negated; without a minus sign it is clamped
        // to 2147483647.
        if (value > int64_t(INT_MAX) + 1) break;
    }
    if (negative) value = -value;
    return int32_t(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

bool QueltSub::check_IP_address(const QString& text) {
    if (text.isEmpty()) return false;
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    int parts = 0, dots = 0;
    for (;;) {
        const qsizetype dot = text.indexOf(u'.', i);
        const QStringView part = QStringView(text).mid(i, (dot < 0 ? text.size() : dot) - i);
        if (part.isEmpty()) return false;
        // The cast makes a negative part huge, so "-1" is refused by the same comparison.
        if (uint32_t(intValue(part)) > 255) return false;
        ++parts;
        if (dot < 0) break;
        if (++dots > 3) return false;
        i = dot + 1;
    }
    return parts == 4 && dots == 3;
}

QString QueltSub::removeZeroSuppress(const QString& text) {
    const QStringList parts = text.split(u'.');
    int32_t v[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4 && k < parts.size(); ++k)
        v[k] = intValue(parts[k]);
    return QStringLiteral("%1.%2.%3.%4").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]);
}
