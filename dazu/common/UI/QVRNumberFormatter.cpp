/*
 * Turns amounts into localized text and back, and filters what is typed into an amount field.
 * formatAmount and parseAmount are the two directions, and stringForObjectValue uses both to
 * normalise a stored value for display. isPartialStringValid checks form and length while typing,
 * not whether a number can be read. Group and decimal separators come from the locale, so each
 * step has to treat the group before the decimal separator where both could look like a dot.
 */
#include "dazu/common/UI/QVRNumberFormatter.h"

#include "dazu/common/Routes/NumberHelpers.h"
#include "dazu/common/UI/QVCustomUI.h"

#include <QRegularExpression>

#include <cmath>

namespace qv::dazu {

namespace {
constexpr QChar kArabicLetterMark(0x061C);
// Beyond this an amount is no longer written exactly with two decimals.
constexpr double kLargestShownAmount = 1e15;

bool isArabicIndicDigit(QChar c) {
    return c.unicode() >= 0x0660 && c.unicode() <= 0x0669;
}
bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}
QString groupingOf(const QLocale& locale) {
    return locale.groupSeparator();
}
} // namespace

// Changes just U+0660 to U+0669; separators and signs stay as they are.
QString switchArabicToLocal(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (isArabicIndicDigit(c)) c = QChar(u'0' + (c.unicode() - 0x0660));
    return out;
}

QString amountDecimalSeparator(const QLocale& locale) {
    return getCurrencyDecimalSeparator(locale).value_or(QStringLiteral("."));
}

QString formatAmount(double amount, int decimals, const QLocale& locale) {
    if (!std::isfinite(amount) || std::fabs(amount) >= kLargestShownAmount) return {};
    if (amount == 0) amount = 0; // never "-0"
    // Formatted without the sign so the grouping loop meets digits alone; the sign is added at the
    // end.
    const QString plain = QString::number(std::fabs(amount), 'f', decimals);
    if (plain.isEmpty()) return {};
    const qsizetype dot = plain.indexOf(QLatin1Char('.'));
    const QString integer = dot < 0 ? plain : plain.left(dot);
    const QString group = groupingOf(locale);
    const QString separator = amountDecimalSeparator(locale);
    QString grouped;
    for (qsizetype i = 0; i < integer.size(); ++i) {
        // Counts from the right: in 1234567, the digits left at positions 1 and 4 are 6 and 3, so
        // separators go there and give 1,234,567 with a comma.
        if (i > 0 && (integer.size() - i) % 3 == 0) grouped += group;
        grouped += integer[i];
    }
    QString text = grouped;
    if (dot >= 0) text += separator + plain.mid(dot + 1);
    // A negative amount that rounds to zero shows without its sign.
    const bool negative = amount < 0 && text.contains(QRegularExpression(QStringLiteral("[1-9]")));
    // So -0.004 at two decimals reads as zero without a sign, while -0.006 rounds to 0.01 and
    // keeps it.
    return negative ? QLatin1Char('-') + text : text;
}

std::optional<double> parseAmount(const QString& text, const QLocale& locale) {
    QString plain = switchArabicToLocal(text);
    const QString group = groupingOf(locale);
    const QString separator = amountDecimalSeparator(locale);
    // Must run before the decimal separator becomes a dot. With "." as group and "," as decimal,
    // "1.234,56" becomes "1234,56" and then "1234.56". If both were the same, removing it would
    // turn 12.50 into 1250, hence the comparison.
    if (!group.isEmpty() && group != separator) plain.remove(group);
    for (const QChar mark : {kArabicLetterMark, QChar(0x200E), QChar(0x200F)})
        plain.remove(mark);
    plain = plain.trimmed();
    if (separator != QLatin1String(".")) {
        if (plain.contains(QLatin1Char('.'))) return std::nullopt;
        plain.replace(separator, QStringLiteral("."));
    }
    static const QRegularExpression number(QStringLiteral("^-?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    if (!number.match(plain).hasMatch()) return std::nullopt;
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

// ---- amounts -----------------------------------------------------------------------------------

QVRNumberFormatter::QVRNumberFormatter(QObject* parent) : QValidator(parent) {}

QLocale QVRNumberFormatter::theLocale() const {
    return locale.value_or(QLocale());
}

bool QVRNumberFormatter::isArabicUI() const {
    return arabic.value_or(isArabic());
}

bool QVRNumberFormatter::isPartialStringValid(const QString& proposed) const {
    const QLocale loc = theLocale();
    const QString separator = amountDecimalSeparator(loc);
    QString text = proposed;
    if (const QString group = groupingOf(loc); !group.isEmpty() && group != separator) text.remove(group);
    const bool arabicUI = isArabicUI();
    if (arabicUI && text.startsWith(kArabicLetterMark)) text.remove(0, 1);
    const qsizetype n = text.size();
    const qsizetype s = text.indexOf(separator);
    const qsizetype m = text.indexOf(QLatin1Char('-'));
    qsizetype integerLimit = iMaxIntegerCount;
    // A minus is allowed at the front alone. It is counted in the integer length below, so the
    // limit grows by one to leave the number of digits unchanged.
    if (bAllowMinus && m >= 0) {
        if (m != 0) return false;
        integerLimit += 1;
    }
    if ((s < 0 ? n : s) > integerLimit) return false;
    // n - s includes the separator, hence the + 1: with two decimals "1.23" gives 4 - 1 = 3 and
    // passes. This assumes a separator of one character.
    if (s >= 0 && n - s > iMaxDecimalCount + 1) return false;
    if (text.isEmpty()) return true;
    bool separatorSeen = false, minusSeen = false;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (isAsciiDigit(c) || (arabicUI && isArabicIndicDigit(c))) continue;
        // Compared as a string because a locale's separator may be longer than one character; the
        // index then skips the rest of it.
        if (text.mid(i, separator.size()) == separator) {
            if (!bAllowDecimal || separatorSeen) return false;
            separatorSeen = true;
            i += separator.size() - 1;
            continue;
        }
        if (c == u'-') {
            if (!bAllowMinus || minusSeen) return false;
            minusSeen = true;
            continue;
        }
        return false;
    }
    return true;
}

QValidator::State QVRNumberFormatter::validate(QString& input, int&) const {
    // No Intermediate state is reported, so a lone "-" or separator counts as acceptable where
    // those are allowed. Acceptable therefore does not mean that parseAmount can read the text.
    return isPartialStringValid(input) ? Acceptable : Invalid;
}

// Strips grouping and marks but keeps the locale's decimal separator, so "1.234,5" becomes
// "1234,5" where the comma is the decimal. A second separator is dropped, as i matches first just
// once.
QString QVRNumberFormatter::objectValue(const QString& text) const {
    const QString separator = amountDecimalSeparator(theLocale());
    const qsizetype first = text.indexOf(separator);
    const bool arabicUI = isArabicUI();
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (arabicUI && isArabicIndicDigit(c)) {
            out += QChar(u'0' + (c.unicode() - 0x0660));
        } else if (isAsciiDigit(c)) {
            out += c;
        } else if (c == u'-') {
            if (bAllowMinus) out += c;
        } else if (bAllowDecimal && i == first) {
            out += separator;
            i += separator.size() - 1;
        }
    }
    return out;
}

QString QVRNumberFormatter::stringForObjectValue(const QVariant& value) const {
    if (!value.isValid() || value.isNull()) return {};
    if (!bAllowDecimal) return value.toString();
    const QLocale loc = theLocale();
    const int decimals = bJPOrKorean ? 0 : 2;
    std::optional<double> number;
    const int type = value.typeId();
    if (type == QMetaType::Double || type == QMetaType::Float || type == QMetaType::Int ||
        type == QMetaType::LongLong || type == QMetaType::UInt || type == QMetaType::ULongLong) {
        number = value.toDouble();
        // A stored value that is no amount shows nothing.
        if (!std::isfinite(*number)) return {};
    } else {
        number = parseAmount(value.toString(), loc);
    }
    // Text that cannot be read shows as zero, unlike an infinite or NaN number, which shows as
    // empty.
    if (!number || *number == 0) number = 0.0;
    return formatAmount(*number, decimals, loc);
}

// ---- search ------------------------------------------------------------------------------------

QString QVRNumberFormatterForSearch::stringForObjectValue(const QVariant& value) const {
    const QString text = value.isValid() ? value.toString() : QString();
    if (text.isEmpty()) return {};
    QString shown = text;
    // Swaps dots for the locale's separator without parsing, so "12.50" keeps its last zero.
    return shown.replace(QLatin1Char('.'), amountDecimalSeparator(locale.value_or(QLocale())));
}

} // namespace qv::dazu
