#pragma once

// The text formatter of the cloud dialogs and the preference pages: a field's maximum length (in
// UTF-16 units, never cutting through a character), whether it takes line breaks, and whether it
// takes only the letters A to Z. The edit check works on the field's old text and selection and the
// proposed text and cursor, as a field reports an edit.

#include <QString>

#include <cstdint>
#include <optional>

#define QV_CLOUDRECORDS_EXPORT __attribute__((visibility("default")))

namespace qv::cloud::account {

// The text cut to at most `index` units, before a character that the cut would split.
QV_CLOUDRECORDS_EXPORT QString substringToIndexEnsureCharacterIntegrity(const QString& text, qsizetype index);

class QV_CLOUDRECORDS_EXPORT QVDataFormatter {
public:
    QVDataFormatter() = default;
    static QVDataFormatter initWithMaxLength(uint16_t n) { return {n, false, true}; }
    static QVDataFormatter initWithMaxLengthHasOtherCharacter(uint16_t n) { return {n, false, false}; }
    static QVDataFormatter initWithMaxLengthHasEnterKey(uint16_t n) { return {n, true, true}; }

    // One edit: `proposed` and `proposedLocation` (the cursor after it) are changed to what the
    // field keeps; false when the edit was changed or refused.
    bool isPartialStringValid(QString* proposed, qsizetype* proposedLocation, const QString& original,
                              qsizetype originalLocation, qsizetype originalLength) const;
    // The field's value: with line breaks refused, the text before the first one.
    QString getObjectValue(const QString& text) const;
    bool isValidString(const QString& text) const;
    QString stringForObjectValue(const std::optional<QString>& value) const;

    uint16_t uiMaxLength = 0;
    bool bHasEnterKey = false;
    bool bHasOtherCharacter = true;

private:
    QVDataFormatter(uint16_t n, bool enter, bool other)
        : uiMaxLength(n), bHasEnterKey(enter), bHasOtherCharacter(other) {}
};

} // namespace qv::cloud::account
