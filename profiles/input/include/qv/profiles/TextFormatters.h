#pragma once

// The formatters of the profile windows' text fields: each judges an edit while the user types, the
// final text when the field commits it, and the text shown for a stored value.

#include "qv/profiles/TextCuts.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace qv::profiles {

// Text functions.
bool isArabicY();
QString switchArabicToLocalY(const QString& text);

// The alert sound of a refused edit; replaceable (tests count it).
void setBeeper(std::function<void()> beeper);
void beep();

// Key codes of the last key press that the typing check looks at.
inline constexpr int kKeyCodeDelete = 51;
inline constexpr int kKeyCodeForwardDelete = 117;
inline constexpr int kKeyCodeKeypadDecimal = 65;

struct TextEdit {
    QString previous;
    int selectionStart = 0;
    int selectionLength = 0;
    QString proposed;
    std::optional<int> caret; // the proposed caret
    std::optional<int> lastKeyCode;
};

struct TextEditAnswer {
    bool accepted = false;
    std::optional<QString> replacement; // a refused edit may still replace the text
    int caret = 0;
};

class TextFormatterBase {
public:
    virtual ~TextFormatterBase() = default;
    virtual TextEditAnswer check(const TextEdit& edit) const = 0;
    virtual std::optional<QString> value(const QString& text) const = 0;
    virtual QString display(const QVariant& value) const = 0;
};

class QVTextFormatter : public TextFormatterBase {
public:
    quint16 m_uiMaxLength = 0;
    quint16 m_uiBeforeDecPointLength = 0;
    quint16 m_uiAfterDecPointLength = 0;
    bool m_bOnlyNumber = false;
    bool m_bOnlyRoma = false;
    bool m_bNotAllowedSpace = false;
    bool m_bOnlyArabicNumber = false;
    std::optional<QStringList> m_attr;

    QVTextFormatter() = default;
    QVTextFormatter(quint16 maxLength, quint16 beforeDecPointLength, quint16 afterDecPointLength,
                    bool onlyNumber, bool onlyArabicNumber = false);
    QVTextFormatter(quint16 maxLength, quint16 beforeDecPointLength, quint16 afterDecPointLength,
                    const QStringList& attributes);
    bool isAllowedAttribute(const QString& identifier) const;

    TextEditAnswer check(const TextEdit& edit) const override;
    bool isValidString(const QString& text) const;
    std::optional<QString> value(const QString& text) const override;
    QString display(const QVariant& value) const override;
    // The decimal separator of the current locale; nothing when none can be had.
    static std::optional<QString> decimalSeparator();
};

class QVTextFormatterForFullWidth : public TextFormatterBase {
public:
    quint16 _uiMaxLength = 0;
    bool bHasEnterKey = false;
    bool _bHasOtherCharacter = true;

    static QVTextFormatterForFullWidth withMaxLength(quint16 n);
    static QVTextFormatterForFullWidth withMaxLengthHasOtherCharacter(quint16 n); // letters only
    static QVTextFormatterForFullWidth withMaxLengthHasEnterKey(quint16 n);

    TextEditAnswer check(const TextEdit& edit) const override;
    bool isValidString(const QString& text) const;
    std::optional<QString> value(const QString& text) const override;
    QString display(const QVariant& value) const override;
};

class QVNameTextFormatter : public TextFormatterBase {
public:
    QStringList allowNames;
    QStringList allowCharacter;
    QStringList limitCharacter;
    int maxLength = 64;

    TextEditAnswer check(const TextEdit& edit) const override;
    std::optional<QString> value(const QString& text) const override { return text; }
    QString display(const QVariant& value) const override;
};

class QVPDFPSWTextFormatter : public TextFormatterBase {
public:
    int maxLength = 16;
    mutable quint16 ichar = 0;

    TextEditAnswer check(const TextEdit& edit) const override;
    std::optional<QString> value(const QString& text) const override { return text; }
    QString display(const QVariant& value) const override;
};

// The password and address fields of the preferences windows: an edit longer than the limit, or one
// with a character outside the field's set, is refused whole; the text itself is never changed.
class QVLimitedAsciiFormatter : public TextFormatterBase {
public:
    qint64 maxLength = 0;

    TextEditAnswer check(const TextEdit& edit) const override;
    std::optional<QString> value(const QString& text) const override { return text; }
    QString display(const QVariant& value) const override;

protected:
    explicit QVLimitedAsciiFormatter(qint64 limit) : maxLength(limit) {}
    virtual bool allows(qsizetype index, char16_t unit) const = 0;
    virtual bool beepsOnLength() const { return false; }
};

// The cloud account's password: printable ASCII without space, tilde and " & ' < = > \.
class QVPPSWFormat : public QVLimitedAsciiFormatter {
public:
    QVPPSWFormat() : QVLimitedAsciiFormatter(32) {}

protected:
    bool allows(qsizetype index, char16_t unit) const override;
};

// A client certificate's password: printable ASCII, a space only after the first character.
class QVPSWTextFormatter : public QVLimitedAsciiFormatter {
public:
    QVPSWTextFormatter() : QVLimitedAsciiFormatter(64) {}

protected:
    bool allows(qsizetype index, char16_t unit) const override;
};

// A host name or IPv4 address: letters, digits, "-" and "."; a too long edit beeps.
class QVHostAddressTextFormatter : public QVLimitedAsciiFormatter {
public:
    QVHostAddressTextFormatter() : QVLimitedAsciiFormatter(200) {}

protected:
    bool allows(qsizetype index, char16_t unit) const override;
    bool beepsOnLength() const override { return true; }
};

inline constexpr const char QVTextFormatOnlyNumberIdentifier[] = "QVTextFormatOnlyNumberIdentifier";
inline constexpr const char QVTextFormatOnlyRomaIdentifier[] = "QVTextFormatOnlyRomaIdentifier";
inline constexpr const char QVTextFormatNotAllowedSpaceCharIdentifier[] =
    "QVTextFormatNotAllowedSpaceCharIdentifier";

} // namespace qv::profiles
