/*
 * Checks each edit of a text field and converts between the field's text and its value. Both
 * check() methods split an edit into the old text without its selection and the newly typed part,
 * filter or cut the typed part, then put the two together. The answer's flag says whether the edit
 * stands as made; when it is false, a text in the answer replaces the field's and no text keeps
 * the old one. Lengths count UTF-16 units, as QString does. Number entry follows the decimal
 * separator of the current locale.
 */
#include "qv/wizard/controls/QVWizardFormatters.h"

#include <QLocale>

namespace qv::wizard {

using qv::profiles::TextEdit;
using qv::profiles::TextEditAnswer;

namespace {

// The old text without its selection: "12345" with 2 characters selected from index 1 gives "145".
QString baseOf(const TextEdit& e) {
    return e.previous.left(e.selectionStart) + e.previous.mid(e.selectionStart + e.selectionLength);
}

// The typed part runs from the start of the old selection to the new caret: "abc" becoming "aXYbc"
// with start 1 and caret 3 gives "XY". A missing caret, or one not past the start, means nothing
// was typed.
QString typedOf(const QString& proposed, const TextEdit& e) {
    if (!e.caret || *e.caret <= e.selectionStart) return {};
    return proposed.mid(e.selectionStart, *e.caret - e.selectionStart);
}

// Compared by range because QChar::isDigit would also take the digits of other scripts.
bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}
bool isAsciiLetter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}
bool isPrintableAscii(QChar c) {
    return c.unicode() >= 0x20 && c.unicode() <= 0x7E;
}
bool isArabicIndicDigit(QChar c) {
    return c.unicode() >= 0x0660 && c.unicode() <= 0x0669;
}

// Cuts the typed text before its first line break; true when it had one.
bool cutLineBreak(QString& typed) {
    for (qsizetype i = 0; i < typed.size(); ++i)
        if (typed[i] == u'\r' || typed[i] == u'\n' || typed[i] == QChar(0x2028)) {
            typed.truncate(i);
            return true;
        }
    return false;
}

// The maximum-length rule: true when the edit is refused for its length; `typed` keeps what fits.
bool cutToLength(const QString& base, QString& typed, quint16 maxLength) {
    // A limit of 0 means no limit in this check. With 8 allowed, 6 in the base and 5 typed, the
    // first 2 typed are asked for.
    if (maxLength == 0 || base.size() + typed.size() <= maxLength) return false;
    typed = base.size() >= maxLength
                ? QString()
                : qv::profiles::substringToIndexEnsureCharacterIntegrity(typed, int(maxLength - base.size()));
    return true;
}

QString cutTo(const QString& text, quint16 maxLength) {
    return text.size() > maxLength ? qv::profiles::substringToIndexEnsureCharacterIntegrity(text, maxLength)
                                   : text;
}

} // namespace

std::optional<QString> CopyCurrentLocaleNumberSeparator(bool decimal) {
    const QLocale current;
    QLocale locale(current.name());
    // QLocale falls back to another locale when it does not know the name; the current one is then
    // used itself.
    if (locale.name() != current.name()) locale = current;
    if (decimal) {
        const QString separator = locale.decimalPoint();
        if (separator.isEmpty()) return std::nullopt;
        return separator;
    }
    if (locale.numberOptions() & QLocale::OmitGroupSeparator) return QString();
    return locale.groupSeparator();
}

// ---------------------------------------------------------------- QVDataFormatter

QVDataFormatter QVDataFormatter::initWithMaxLength(quint16 maxLength) {
    QVDataFormatter f;
    f.uiMaxLength = maxLength;
    return f;
}

// Despite the name, the formatter made here takes ASCII letters only.
QVDataFormatter QVDataFormatter::initWithMaxLengthHasOtherCharacter(quint16 maxLength) {
    QVDataFormatter f = initWithMaxLength(maxLength);
    f.bHasOtherCharacter = false;
    return f;
}

QVDataFormatter QVDataFormatter::initWithMaxLengthHasEnterKey(quint16 maxLength) {
    QVDataFormatter f = initWithMaxLength(maxLength);
    f.bHasEnterKey = true;
    return f;
}

TextEditAnswer QVDataFormatter::check(const TextEdit& e) const {
    QString typed = typedOf(e.proposed, e);
    const QString base = baseOf(e);
    // Cut first, so that pasted letters followed by a line break keep the letters instead of
    // failing the letter test below.
    bool refused = !bHasEnterKey && cutLineBreak(typed);
    if (!bHasOtherCharacter)
        for (QChar c : typed)
            if (!isAsciiLetter(c)) return TextEditAnswer{false, std::nullopt, 0};
    // The call stands to the left of the "or" so that the length is cut even when a line break has
    // already refused the edit.
    refused = cutToLength(base, typed, uiMaxLength) || refused;
    const QString text = base.left(e.selectionStart) + typed + base.mid(e.selectionStart);
    return TextEditAnswer{!refused, text, int(e.selectionStart + typed.size())};
}

bool QVDataFormatter::isValidString(const QString& text) const {
    if (!bHasOtherCharacter)
        for (QChar c : text)
            if (!isAsciiLetter(c)) return false;
    return text.size() <= uiMaxLength;
}

// For a, carriage return, b, line feed, c the value is a, carriage return, b, because the line
// feed is looked for first.
std::optional<QString> QVDataFormatter::value(const QString& text) const {
    if (bHasEnterKey) return text;
    // Only the first kind of break found, in this order, counts.
    for (const QChar breakChar : {QChar(u'\n'), QChar(0x2028), QChar(u'\r')})
        if (const qsizetype at = text.indexOf(breakChar); at >= 0) return text.left(at);
    return text;
}

QString QVDataFormatter::display(const QVariant& value) const {
    QString text = value.isValid() ? value.toString() : QString();
    if (!bHasOtherCharacter) {
        // Cut before the filter: with a limit of 3, "ab1cd" becomes "ab1" and then "AB", not
        // "ABC".
        text = cutTo(text, uiMaxLength);
        QString letters;
        for (QChar c : text)
            if (isAsciiLetter(c)) letters += c.toUpper();
        text = letters;
    }
    return cutTo(text, uiMaxLength);
}

// ---------------------------------------------------------------- QVTextFormatter

TextEditAnswer QVTextFormatter::check(const TextEdit& e) const {
    const std::optional<QString> separator = CopyCurrentLocaleNumberSeparator(true);
    if (!separator || separator->isEmpty()) return TextEditAnswer{true, std::nullopt, e.caret.value_or(0)};
    const QString base = baseOf(e);
    if (m_bOnlyNumber) {
        QString proposed = e.proposed;
        if (e.lastKeyCode == qv::profiles::kKeyCodeKeypadDecimal) {
            // The keypad's decimal key may type a point where the locale uses a comma: "12." with
            // the point typed at index 2 becomes "12,".
            if (e.selectionStart < proposed.size()) proposed.replace(e.selectionStart, 1, separator->front());
        } else if (e.lastKeyCode == qv::profiles::kKeyCodeDelete ||
                   e.lastKeyCode == qv::profiles::kKeyCodeForwardDelete) {
            return TextEditAnswer{true, std::nullopt, e.caret.value_or(0)};
        }
        const QString typed = switchArabicToLocalY(typedOf(proposed, e));
        bool ok = true;
        for (QChar c : typed)
            if (!isAsciiDigit(c) && !(m_uiAfterDecPointLength != 0 && c == separator->front())) ok = false;
        if (ok) {
            const QString candidate = base.left(e.selectionStart) + typed + base.mid(e.selectionStart);
            // With 3 places allowed before a comma and 2 after it, "12,34" passes, "1,234" fails
            // on its 3 decimals, and a second comma fails too.
            const qsizetype at = candidate.indexOf(separator->front());
            if (at >= 0)
                ok = candidate.indexOf(separator->front(), at + 1) < 0 && at <= m_uiBeforeDecPointLength &&
                     candidate.size() - at - 1 <= m_uiAfterDecPointLength;
            else
                ok = candidate.size() <= m_uiBeforeDecPointLength;
        }
        // The field shows the digits as typed.
        if (ok) return TextEditAnswer{false, proposed, int(e.selectionStart + typed.size())};
        qv::profiles::beep();
        // A refused entry over a selection still removes the selection; without a selection the
        // old text stays.
        if (e.selectionLength > 0) return TextEditAnswer{false, base, e.selectionStart};
        return TextEditAnswer{false, std::nullopt, 0};
    }

    QString typed = typedOf(e.proposed, e);
    bool refused = false;
    if (m_bOnlyRoma) {
        // One character outside printable ASCII drops the whole typed part. Line breaks fall
        // outside that range, so this branch needs no cutLineBreak.
        for (QChar c : typed)
            if (!isPrintableAscii(c)) refused = true;
        if (!refused && m_bNotAllowedSpace && typed.contains(u' ')) refused = true;
        if (refused) typed.clear();
    } else {
        refused = cutLineBreak(typed);
    }
    refused = cutToLength(base, typed, m_uiMaxLength) || refused;
    const QString text = base.left(e.selectionStart) + typed + base.mid(e.selectionStart);
    const int caret = int(e.selectionStart + typed.size());
    if (!refused) return TextEditAnswer{true, text, caret};
    qv::profiles::beep();
    // Only-ASCII text keeps the old text; plain text takes what fits.
    if (m_bOnlyRoma) return TextEditAnswer{false, std::nullopt, 0};
    return TextEditAnswer{false, text, caret};
}

bool QVTextFormatter::isValidString(const QString& text) const {
    if (text.size() > m_uiMaxLength) return false;
    const std::optional<QString> separator = CopyCurrentLocaleNumberSeparator(true);
    if (!separator || separator->isEmpty()) return false;
    if (m_bOnlyNumber) {
        const qsizetype at = text.indexOf(separator->front());
        if (at >= 0 && (at > m_uiBeforeDecPointLength || text.size() - at - 1 > m_uiAfterDecPointLength))
            return false;
        if (at < 0 && text.size() > m_uiBeforeDecPointLength) return false;
        // Arabic-Indic digits have to pass here because check() leaves them in the field as typed;
        // the hyphen is let through only when spaces are not allowed.
        const bool arabic = isArabicY();
        for (QChar c : text)
            if (!isAsciiDigit(c) && c != separator->front() &&
                !(arabic && (isArabicIndicDigit(c) || (m_bNotAllowedSpace && c == u'-'))))
                return false;
    } else if (m_bOnlyRoma) {
        for (QChar c : text)
            if (!isPrintableAscii(c)) return false;
    }
    if (m_bNotAllowedSpace && text.contains(u' ')) return false;
    return true;
}

std::optional<QString> QVTextFormatter::value(const QString& text) const {
    // Text that fails gives no value rather than a shortened one, unlike display, which cuts to
    // the limit.
    if (!isValidString(text)) return std::nullopt;
    return text;
}

QString QVTextFormatter::display(const QVariant& value) const {
    if (!value.isValid()) return {};
    return cutTo(value.toString(), m_uiMaxLength);
}

} // namespace qv::wizard
