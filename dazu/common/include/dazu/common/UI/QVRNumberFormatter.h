#pragma once

// The amount fields of the metadata panes: what may be typed (digits in the user's locale, one
// decimal separator, a leading minus, at most so many digits before and after the separator), the
// plain value a finished text stands for, and how a stored amount is shown ("#,##0.00" or "#,##0",
// no currency symbol, "-" before negatives, the separators of the user's locale). The search
// variant keeps the text as it is. The read-only formatter refuses every keystroke.

#include <QLocale>
#include <QValidator>
#include <QVariant>

namespace qv::dazu {

// Each Arabic-Indic digit (U+0660 to U+0669) made the ASCII digit of the same value.
QString switchArabicToLocal(const QString& text);
// The decimal separator of amounts: "." or ",".
QString amountDecimalSeparator(const QLocale& locale = QLocale());
// An amount written "#,##0.00" (or "#,##0" with `decimals` 0) with the locale's grouping and the
// amount separator; empty for a number that is not finite or too large to be written exactly.
QString formatAmount(double amount, int decimals, const QLocale& locale = QLocale());
// An amount typed or shown in the locale read back: grouping dropped, Arabic-Indic digits made
// ASCII, the amount separator read as the decimal point. None for anything else.
std::optional<double> parseAmount(const QString& text, const QLocale& locale = QLocale());

class QVRNumberFormatter : public QValidator {
    Q_OBJECT
public:
    explicit QVRNumberFormatter(QObject* parent = nullptr);

    int iMaxIntegerCount = 13;
    int iMaxDecimalCount = 2;
    bool bAllowDecimal = true;
    bool bAllowMinus = true;
    bool bJPOrKorean = false;
    // The locale and interface language the formatter follows; the current ones unless set.
    std::optional<QLocale> locale;
    std::optional<bool> arabic;

    // The keystroke check over the whole proposed text.
    bool isPartialStringValid(const QString& text) const;
    // The plain text a finished entry stands for (digits, "-" and the separator only).
    QString objectValue(const QString& text) const;
    // A stored amount (number or text) as the field shows it; an absent one is empty.
    QString stringForObjectValue(const QVariant& value) const;

    State validate(QString& input, int& pos) const override;

private:
    QLocale theLocale() const;
    bool isArabicUI() const;
};

class QVRNumberFormatterForSearch : public QValidator {
    Q_OBJECT
public:
    explicit QVRNumberFormatterForSearch(QObject* parent = nullptr) : QValidator(parent) {}

    int iMaxIntegerCount = 13;
    int iMaxDecimalCount = 2;
    bool bAllowDecimal = true;
    bool bAllowMinus = true;
    std::optional<QLocale> locale;

    QString objectValue(const QString& text) const { return text; }
    // The stored text with every "." written as the amount separator.
    QString stringForObjectValue(const QVariant& value) const;
    State validate(QString&, int&) const override { return Acceptable; }
};

// A field that shows its value and takes no typing.
class QVRNoEditFormatter : public QValidator {
    Q_OBJECT
public:
    explicit QVRNoEditFormatter(QObject* parent = nullptr) : QValidator(parent) {}
    QString objectValue(const QString& text) const { return text; }
    QString stringForObjectValue(const QVariant& value) const { return value.toString(); }
    // Leaves the text it started with: a change is refused.
    void setAccepted(const QString& text) { accepted_ = text; }
    State validate(QString& input, int&) const override { return input == accepted_ ? Acceptable : Invalid; }

private:
    QString accepted_;
};

} // namespace qv::dazu
