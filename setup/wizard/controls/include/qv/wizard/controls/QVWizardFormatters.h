#pragma once

// The wizard's formatters: QVDataFormatter for free text (a maximum length in UTF-16 units, line
// breaks, or letters only) and the wizard's QVTextFormatter, the profile windows' formatter with the
// wizard's rules: Arabic-Indic digits always count as digits while typing, and the maximum length
// bounds the final text and the text shown (0 allows only the empty text).

#include "qv/profiles/TextFormatters.h"

#include <optional>

namespace qv::wizard {

using qv::profiles::isArabicY;
using qv::profiles::switchArabicToLocalY;

// The current locale's decimal separator (`decimal`), or its grouping separator (empty when numbers
// are not grouped); nothing when the locale gives none.
std::optional<QString> CopyCurrentLocaleNumberSeparator(bool decimal);

class QVDataFormatter : public qv::profiles::TextFormatterBase {
public:
    quint16 uiMaxLength = 0;
    bool bHasEnterKey = false;
    bool bHasOtherCharacter = true;

    QVDataFormatter() = default;
    static QVDataFormatter initWithMaxLength(quint16 maxLength);
    // Letters only.
    static QVDataFormatter initWithMaxLengthHasOtherCharacter(quint16 maxLength);
    static QVDataFormatter initWithMaxLengthHasEnterKey(quint16 maxLength);

    qv::profiles::TextEditAnswer check(const qv::profiles::TextEdit& edit) const override;
    bool isValidString(const QString& text) const;
    // The text up to its first line break (always a value).
    std::optional<QString> value(const QString& text) const override;
    QString display(const QVariant& value) const override;
};

class QVTextFormatter : public qv::profiles::QVTextFormatter {
public:
    using qv::profiles::QVTextFormatter::QVTextFormatter;

    qv::profiles::TextEditAnswer check(const qv::profiles::TextEdit& edit) const override;
    bool isValidString(const QString& text) const;
    std::optional<QString> value(const QString& text) const override;
    QString display(const QVariant& value) const override;
};

} // namespace qv::wizard
