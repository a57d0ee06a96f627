#pragma once

// The content of a token field as a sequence of UTF-16 units, each either typed text or a token (the
// object replacement character U+FFFC carrying its attachment), and the range algebra over it that
// the field, its editor and the completion list share: the completion range (the last run of typed
// characters), its stem, the titles of the tokens, the token index of a range and the range of one
// attachment. Every query takes an absent string as a null pointer. No widget is needed.

#include <QString>
#include <QStringList>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace qv::dazu {

class QVTokenAttachment;
using QVTokenAttachmentPtr = std::shared_ptr<QVTokenAttachment>;

// The answers of a token field's delegate that may come later.
using QVTokenFlagCallback = std::function<void(bool)>;
using QVTokenListCallback = std::function<void(QStringList)>;

// The not-found location of a range.
inline constexpr qsizetype QVNotFound = std::numeric_limits<qsizetype>::max();
inline constexpr char16_t QVAttachmentCharacter = 0xFFFC;

struct QVRange {
    qsizetype location = QVNotFound;
    qsizetype length = 0;
    bool found() const { return location != QVNotFound; }
    // One past the last index, saturated at the not-found location.
    qsizetype end() const {
        if (!found()) return QVNotFound;
        return length > QVNotFound - location ? QVNotFound : location + length;
    }
    // location <= index < location + length.
    bool contains(qsizetype index) const { return found() && location <= index && index - location < length; }
    bool operator==(const QVRange&) const = default;
};

class QVTokenString {
public:
    // One unit: a typed UTF-16 unit, or a token character when `attachment` is set.
    struct Unit {
        char16_t ch = 0;
        QVTokenAttachmentPtr attachment;
    };

    QVTokenString() = default;
    explicit QVTokenString(const QString& typed);
    static QVTokenString ofToken(QVTokenAttachmentPtr attachment);

    qsizetype length() const { return qsizetype(units_.size()); }
    bool isEmpty() const { return units_.empty(); }
    bool isToken(qsizetype i) const;
    // The token's attachment at `i`, or null for a typed unit or an index outside.
    const QVTokenAttachmentPtr& attachmentAt(qsizetype i) const;
    const std::vector<Unit>& units() const { return units_; }
    // The text, with U+FFFC for each token.
    QString string() const;
    // The text of a range clamped to the string.
    QString textIn(QVRange range) const;

    void append(const QVTokenString& other);
    // Replaces the range (clamped to the string) with `with`.
    void replace(QVRange range, const QVTokenString& with);

private:
    std::vector<Unit> units_;
};

// The last run of typed units: (not found, 0) when there is none or the string is absent.
QVRange rangeForCompletionFromAttrString(const QVTokenString* string);
// The text of the completion range; empty when there is none.
QString completionFromAttrString(const QVTokenString* string);
// The titles of the tokens in text order; empty for an absent string.
QStringList tokenArrayFromAttrString(const QVTokenString* string);
// The number of tokens at or before the range's last index, less one when no typed unit lies there:
// a range ending on a token gives its zero-based index, the completion range the number of tokens in
// front of it. -1 for an absent string or a range whose last index is not found.
qsizetype countOfTokensInRangeFromAttrString(QVRange range, const QVTokenString* string);
// The range of the unit that holds this very attachment, scanning from the end; (not found, 0) when
// it is not in the string.
QVRange rangeOfAttachment(const QVTokenAttachment* attachment, const QVTokenString* string);
// The plain text of a selection: a token gives its title, typed units themselves, joined as they come.
QString stringForSelection(const QVTokenString& string, QVRange selection);

} // namespace qv::dazu
