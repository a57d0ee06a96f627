/*
 * Judges edits of text fields, checks the final text and prepares stored values for display. Each
 * check() works on a TextEdit: the helpers split it into the text outside the selection and the
 * text put in its place, and the formatter tests characters and length. The answer accepts,
 * refuses, or carries a replacement. FormatterValidator applies a replacement before it looks at
 * the accepted flag, so an answer marked as not accepted can still change the field. Refusals that
 * make a sound go through one replaceable beeper shared by all formatters.
 */
#include "qv/profiles/TextFormatters.h"

#include "qv/profiles/Vocabulary.h"

#include <QApplication>
#include <QLocale>
#include <QTextBoundaryFinder>

namespace qv::profiles {

namespace {

// A local static is built on first use, so it is ready whenever another static's initialisation
// asks for it. setBeeper() assigns through the returned reference.
std::function<void()>& beeper() {
    static std::function<void()> b = [] { QApplication::beep(); };
    return b;
}

// Previous "12345" with selection start 1 and length 2 leaves "145".
QString remainingOf(const TextEdit& e) {
    return e.previous.left(e.selectionStart) + e.previous.mid(e.selectionStart + e.selectionLength);
}

// The typed text lies between the old selection start and the new caret: proposed "1945", start 1,
// caret 2 gives "9". A caret at or before the start means nothing was inserted, as after a
// deletion.
QString insertedOf(const TextEdit& e) {
    if (!e.caret || *e.caret <= e.selectionStart) return {};
    return e.proposed.mid(e.selectionStart, *e.caret - e.selectionStart);
}

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}
bool isAsciiLetter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}
// Space (32) is included; control characters and DEL (127) are not.
bool isPrintableAscii(QChar c) {
    return c.unicode() >= 32 && c.unicode() <= 126;
}

// Cuts the inserted text at its first line break; true when it had one.
bool cutLineBreak(QString& inserted) {
    qsizetype at = -1;
    for (qsizetype i = 0; i < inserted.size(); ++i)
        if (inserted[i] == u'\r' || inserted[i] == u'\n' || inserted[i] == QChar(0x2028)) {
            at = i;
            break;
        }
    if (at < 0) return false;
    // What follows the break is dropped as well, not joined on: "ab\ncd" becomes "ab".
    inserted.truncate(at);
    return true;
}

// Without a replacement the validator reports Invalid and does not read the caret, so the 0 has no
// effect.
TextEditAnswer refuse() {
    return TextEditAnswer{false, std::nullopt, 0};
}

} // namespace

bool isArabicY() {
    return profileEnvironment().localLanguage() == Languages::LAN_AR;
}

// Maps U+0660 to U+0669 onto 0 to 9, so U+0663 becomes "3"; other characters, including other
// scripts' digits, stay as they are.
QString switchArabicToLocalY(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c.unicode() >= 0x0660 && c.unicode() <= 0x0669) c = QChar(u'0' + (c.unicode() - 0x0660));
    return out;
}

// An empty function restores the default sound. Storing it as it is would make beep() throw
// std::bad_function_call.
void setBeeper(std::function<void()> b) {
    beeper() = b ? std::move(b) : [] { QApplication::beep(); };
}
void beep() {
    beeper()();
}

// --- QVTextFormatter

QVTextFormatter::QVTextFormatter(quint16 maxLength, quint16 before, quint16 after, bool onlyNumber,
                                 bool onlyArabicNumber)
    : m_uiMaxLength(maxLength), m_uiBeforeDecPointLength(before), m_uiAfterDecPointLength(after),
      m_bOnlyNumber(onlyNumber), m_bOnlyArabicNumber(onlyArabicNumber) {
    // With neither part given, the whole length serves as the integer part: (5, 0, 0) allows five
    // digits and no separator.
    if (before == 0 && after == 0) m_uiBeforeDecPointLength = maxLength;
    // A maximum of 0 stays 0, meaning no limit, only when both parts are 0 as well.
    if (maxLength == 0) m_uiMaxLength = (before != 0 || after != 0) ? 1 : 0;
}

QVTextFormatter::QVTextFormatter(quint16 maxLength, quint16 before, quint16 after,
                                 const QStringList& attributes)
    : QVTextFormatter(maxLength, before, after, false) {
    // Must come before the flags: while m_attr is unset, isAllowedAttribute() answers true for
    // every identifier.
    m_attr = attributes;
    m_bOnlyNumber = isAllowedAttribute(QLatin1String(QVTextFormatOnlyNumberIdentifier));
    m_bOnlyRoma = isAllowedAttribute(QLatin1String(QVTextFormatOnlyRomaIdentifier));
    m_bNotAllowedSpace = isAllowedAttribute(QLatin1String(QVTextFormatNotAllowedSpaceCharIdentifier));
}

bool QVTextFormatter::isAllowedAttribute(const QString& identifier) const {
    if (!m_attr) return true;
    return m_attr->contains(identifier);
}

std::optional<QString> QVTextFormatter::decimalSeparator() {
    const QString separator = QLocale().decimalPoint();
    // Callers take front() of the separator, which needs at least one unit.
    if (separator.isEmpty()) return std::nullopt;
    return separator;
}

TextEditAnswer QVTextFormatter::check(const TextEdit& e) const {
    const auto separator = decimalSeparator();
    // Without a separator typing is let through unjudged, while isValidString() refuses the text
    // at commit.
    if (!separator) return TextEditAnswer{true, std::nullopt, e.caret.value_or(0)};
    const QString remaining = remainingOf(e);

    if (m_bOnlyNumber) {
        // Deletions skip the number tests. Removing the point from "123.45" leaves "12345", which
        // isValidString() then judges at commit.
        if (e.lastKeyCode == kKeyCodeDelete || e.lastKeyCode == kKeyCodeForwardDelete)
            return TextEditAnswer{true, std::nullopt, e.caret.value_or(0)};
        QString proposed = e.proposed;
        QString inserted = insertedOf(e);
        if (e.lastKeyCode == kKeyCodeKeypadDecimal && !inserted.isEmpty()) {
            // The keypad's decimal key stands for the locale's separator whatever character it
            // produced. The proposed and the inserted text change together, so what is judged is
            // also what reaches the field.
            proposed.replace(e.selectionStart, 1, *separator);
            inserted.replace(0, 1, *separator);
        }
        // Only the copy being judged is converted; the field keeps the digits as they were typed.
        const QString converted =
            isArabicY() && !m_bOnlyArabicNumber ? switchArabicToLocalY(inserted) : inserted;
        bool ok = true;
        for (QChar c : converted)
            if (!isAsciiDigit(c) && !(m_uiAfterDecPointLength != 0 && c == separator->front())) ok = false;
        if (ok) {
            const QString candidate =
                remaining.left(e.selectionStart) + converted + remaining.mid(e.selectionStart);
            // With 3 places before and 2 after, "123.45" has its separator at 3 and 6 - 3 - 1 = 2
            // units behind it, so it passes; "1234.5" has it at 4 and is refused. A second
            // separator is refused too.
            const qsizetype at = candidate.indexOf(separator->front());
            if (at >= 0) {
                if (candidate.indexOf(separator->front(), at + 1) >= 0 || at > m_uiBeforeDecPointLength ||
                    candidate.size() - at - 1 > m_uiAfterDecPointLength)
                    ok = false;
            } else if (candidate.size() > m_uiBeforeDecPointLength) {
                ok = false;
            }
        }
        // Answered as a replacement, because the text may differ from what Qt proposed after the
        // keypad substitution. The caret lands behind the inserted text.
        if (ok) return TextEditAnswer{false, proposed, int(e.selectionStart + inserted.size())};
        beep();
        // A refused character typed over a selection still deletes the selection: "x" over the "2"
        // of "123" leaves "13" with the caret at 1. With a bare caret the field stays as it was.
        if (e.selectionLength > 0) return TextEditAnswer{false, remaining, e.selectionStart};
        return refuse();
    }

    QString inserted = insertedOf(e);
    bool rejected = false;
    QString text = remaining;
    if (m_bOnlyRoma) {
        for (QChar c : inserted)
            if (!isPrintableAscii(c)) {
                // One character outside printable ASCII refuses the whole insertion, not just that
                // character.
                inserted.clear();
                rejected = true;
                break;
            }
        if (!rejected && m_bNotAllowedSpace && inserted.contains(u' ')) {
            inserted.clear();
            rejected = true;
        }
        if (rejected) text = e.previous; // the selection stays when the typed text is refused
    } else {
        rejected = cutLineBreak(inserted);
    }
    int caret = e.selectionStart;
    // With a maximum of 5, "abcd" and a pasted "xyz" have room for one unit, so "x" goes in and
    // the edit beeps.
    if (m_uiMaxLength != 0 && remaining.size() + inserted.size() > m_uiMaxLength) {
        rejected = true;
        if (remaining.size() < m_uiMaxLength)
            inserted =
                substringToIndexEnsureCharacterIntegrity(inserted, int(m_uiMaxLength - remaining.size()));
        else
            inserted.clear();
    }
    if (!(m_bOnlyRoma && rejected))
        text = remaining.left(e.selectionStart) + inserted + remaining.mid(e.selectionStart);
    caret += int(inserted.size());
    if (rejected) {
        beep();
        // m_bOnlyRoma fields refuse such an edit whole, too long ones included; other fields get
        // the shortened text as a replacement.
        if (m_bOnlyRoma) return refuse();
        return TextEditAnswer{false, text, caret};
    }
    return TextEditAnswer{true, text, caret};
}

bool QVTextFormatter::isValidString(const QString& text) const {
    // A maximum of 0 means no limit; numbers may hold their digits and the separator.
    qsizetype limit = m_uiMaxLength;
    // Number fields raise the limit to what their parts need. Built with (0, 3, 2), m_uiMaxLength
    // is 1 but the limit is 3 + 2 + 1 = 6, so "123.45" fits.
    if (m_bOnlyNumber)
        limit = std::max<qsizetype>(limit, m_uiBeforeDecPointLength + m_uiAfterDecPointLength +
                                               (m_uiAfterDecPointLength ? 1 : 0));
    if (limit != 0 && text.size() > limit) return false;
    const auto separator = decimalSeparator();
    if (!separator) return false;
    if (m_bOnlyNumber) {
        const qsizetype at = text.indexOf(separator->front());
        if (at < 0 && text.size() > m_uiBeforeDecPointLength) return false;
        if (at >= 0 && (at > m_uiBeforeDecPointLength || text.size() - at - 1 > m_uiAfterDecPointLength))
            return false;
        const bool arabic = isArabicY();
        for (QChar c : text) {
            // These digits pass only when the local language is Arabic; check() leaves them
            // unconverted in the field, so they arrive here as typed.
            const bool arabicDigit = c.unicode() >= 0x0660 && c.unicode() <= 0x0669;
            const bool ok = isAsciiDigit(c) || c == separator->front() ||
                            (arabic && (arabicDigit || (m_bNotAllowedSpace && c == u'-')));
            if (!ok) return false;
        }
    }
    if (m_bOnlyRoma)
        for (QChar c : text)
            if (!isPrintableAscii(c)) return false;
    if (m_bNotAllowedSpace && text.contains(u' ')) return false;
    return true;
}

// The text comes back exactly as it stands, neither trimmed nor converted.
std::optional<QString> QVTextFormatter::value(const QString& text) const {
    if (!isValidString(text)) return std::nullopt;
    return text;
}

QString QVTextFormatter::display(const QVariant& value) const {
    const QString text = value.isValid() ? value.toString() : QString();
    // Cuts on a grapheme boundary, so the shown text may be shorter than the maximum.
    if (m_uiMaxLength != 0 && text.size() > m_uiMaxLength)
        return substringToIndexEnsureCharacterIntegrity(text, m_uiMaxLength);
    return text;
}

// --- QVTextFormatterForFullWidth

QVTextFormatterForFullWidth QVTextFormatterForFullWidth::withMaxLength(quint16 n) {
    QVTextFormatterForFullWidth f;
    f._uiMaxLength = n;
    return f;
}
// Letters only means ASCII letters: check() refuses any other character, and display() drops it
// and turns the rest to upper case.
QVTextFormatterForFullWidth QVTextFormatterForFullWidth::withMaxLengthHasOtherCharacter(quint16 n) {
    QVTextFormatterForFullWidth f = withMaxLength(n);
    f._bHasOtherCharacter = false;
    return f;
}
QVTextFormatterForFullWidth QVTextFormatterForFullWidth::withMaxLengthHasEnterKey(quint16 n) {
    QVTextFormatterForFullWidth f = withMaxLength(n);
    f.bHasEnterKey = true;
    return f;
}

TextEditAnswer QVTextFormatterForFullWidth::check(const TextEdit& e) const {
    const QString remaining = remainingOf(e);
    QString inserted = insertedOf(e);
    // The break is cut before the letter test below, so "ab\n" typed into a letters-only field is
    // judged as "ab" instead of being refused for its line break.
    bool rejected = !bHasEnterKey && cutLineBreak(inserted);
    if (!_bHasOtherCharacter)
        for (QChar c : inserted)
            if (!isAsciiLetter(c)) return refuse();
    // Lengths count decomposed units, so "é" costs 2. With a maximum of 4 and "abc" in the field
    // only 1 is free, and the cut leaves nothing of the "é".
    if (_uiMaxLength != 0 && lengthD(remaining) + lengthD(inserted) > _uiMaxLength) {
        if (lengthD(remaining) >= _uiMaxLength) {
            beep();
            // No room is left, so nothing goes in, but the selected text is still removed.
            return TextEditAnswer{false, remaining, e.selectionStart};
        }
        inserted = substringDToIndexEnsureCharacterIntegrity(inserted, _uiMaxLength - lengthD(remaining));
        rejected = true;
    }
    const QString text = remaining.left(e.selectionStart) + inserted + remaining.mid(e.selectionStart);
    const int caret = int(e.selectionStart + inserted.size());
    if (rejected) {
        beep();
        return TextEditAnswer{false, text, caret};
    }
    return TextEditAnswer{true, text, caret};
}

bool QVTextFormatterForFullWidth::isValidString(const QString& text) const {
    if (!_bHasOtherCharacter)
        for (QChar c : text)
            if (!isAsciiLetter(c)) return false;
    return _uiMaxLength == 0 || lengthD(text) <= _uiMaxLength;
}

std::optional<QString> QVTextFormatterForFullWidth::value(const QString& text) const {
    // Never refuses: a single-line field gives its text up to a line break, a multi-line one all
    // of it.
    if (bHasEnterKey) return text;
    for (QChar stop : {QChar(u'\n'), QChar(0x2028), QChar(u'\r')}) {
        const qsizetype at = text.indexOf(stop);
        if (at >= 0) return text.left(at);
    }
    return text;
}

QString QVTextFormatterForFullWidth::display(const QVariant& value) const {
    QString text = value.isValid() ? value.toString() : QString();
    if (!_bHasOtherCharacter) {
        // The cut comes before the filter, so dropped characters use up the limit too: with a
        // maximum of 3, "a1bc" becomes "a1b" and then "AB".
        if (_uiMaxLength != 0) text = substringDToIndexEnsureCharacterIntegrity(text, _uiMaxLength);
        QString letters;
        for (QChar c : text)
            if (isAsciiLetter(c)) letters += c.toUpper();
        text = letters;
    }
    if (_uiMaxLength != 0 && lengthD(text) > _uiMaxLength)
        text = substringDToIndexEnsureCharacterIntegrity(text, _uiMaxLength);
    return text;
}

// --- QVNameTextFormatter

TextEditAnswer QVNameTextFormatter::check(const TextEdit& e) const {
    if (e.proposed.size() > maxLength) {
        beep();
        return refuse();
    }
    // Without a caret the inserted part is unknown, so only the length and the tests after this
    // block apply.
    if (e.caret) {
        const QString inserted = insertedOf(e);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, inserted);
        qsizetype start = 0;
        while (start < inserted.size()) {
            // Walks by grapheme, so a letter with its combining marks is looked up in the lists as
            // one entry.
            qsizetype end = finder.toNextBoundary();
            if (end < 0) end = inserted.size();
            const QString character = inserted.mid(start, end - start);
            if ((!allowCharacter.isEmpty() && !allowCharacter.contains(character)) ||
                limitCharacter.contains(character)) {
                beep();
                return refuse();
            }
            start = end;
        }
    }
    // Each listed name must survive the edit in one piece: with "AB" listed, typing "x" inside it
    // to give "AxB" is refused.
    for (const QString& name : allowNames)
        if (!e.proposed.contains(name)) {
            beep();
            return refuse();
        }
    if (!limitCharacter.isEmpty()) return TextEditAnswer{true, std::nullopt, e.caret.value_or(0)};
    const int p = e.selectionStart;
    // Keeps p between 1 and size - 2, so both neighbours read below exist: in a text of 5 units p
    // may be 1 to 3.
    if (p == 0 || p >= e.proposed.size() - 1) return refuse();
    if (allowCharacter.contains(QString(e.proposed[p - 1]))) return refuse();
    if (allowCharacter.contains(QString(e.proposed[p + 1]))) return refuse();
    return TextEditAnswer{true, std::nullopt, e.caret.value_or(p)};
}

// Other variant types show as empty; a number is not turned into text here, unlike in
// QVTextFormatter.
QString QVNameTextFormatter::display(const QVariant& value) const {
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

// --- QVPDFPSWTextFormatter

TextEditAnswer QVPDFPSWTextFormatter::check(const TextEdit& e) const {
    if (e.proposed.size() > maxLength) {
        beep();
        return refuse();
    }
    // Without a caret the edit passes on its length alone.
    if (!e.caret) return TextEditAnswer{true, std::nullopt, 0};
    if (*e.caret > e.proposed.size()) {
        beep();
        return refuse();
    }
    for (QChar c : e.proposed) {
        // Holds the last unit looked at, which after a refusal is the one refused. It is mutable
        // because check() is const.
        ichar = c.unicode();
        if (!isPrintableAscii(c)) return refuse();
    }
    return TextEditAnswer{true, std::nullopt, *e.caret};
}

QString QVPDFPSWTextFormatter::display(const QVariant& value) const {
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

// --- The password and address formatters

TextEditAnswer QVLimitedAsciiFormatter::check(const TextEdit& e) const {
    // 0 is a real limit here, not "no limit": it refuses any text that is not empty.
    if (e.proposed.size() > maxLength) {
        if (beepsOnLength()) beep();
        return refuse();
    }
    if (!e.caret) return TextEditAnswer{true, std::nullopt, 0};
    if (e.proposed.size() < *e.caret) {
        if (beepsOnLength()) beep();
        return refuse();
    }
    // Tests the whole proposed text, not just the typed part, because a deletion can move a
    // character to the front: removing "a" from "a b" leaves a leading space, which
    // QVPSWTextFormatter refuses.
    for (qsizetype i = 0; i < e.proposed.size(); ++i)
        if (!allows(i, e.proposed[i].unicode())) return refuse();
    return TextEditAnswer{true, std::nullopt, *e.caret};
}

QString QVLimitedAsciiFormatter::display(const QVariant& value) const {
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

bool QVPPSWFormat::allows(qsizetype, char16_t u) const {
    // The range begins above the space (0x20) and ends before the tilde (0x7E), so neither needs a
    // case below.
    if (u < 0x21 || u > 0x7D) return false;
    switch (u) {
    case 0x22:
    case 0x26:
    case 0x27:
    case 0x3C:
    case 0x3D:
    case 0x3E:
    case 0x5C:
        return false;
    default:
        return true;
    }
}

// The lower bound drops from 0x21 to 0x20 after the first unit, which is what lets later spaces
// in.
bool QVPSWTextFormatter::allows(qsizetype index, char16_t u) const {
    return u >= (index == 0 ? 0x21 : 0x20) && u <= 0x7E;
}

// A colon is outside the set, so "host:80" is refused.
bool QVHostAddressTextFormatter::allows(qsizetype, char16_t u) const {
    return u == u'-' || u == u'.' || (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') ||
           (u >= u'a' && u <= u'z');
}

} // namespace qv::profiles
