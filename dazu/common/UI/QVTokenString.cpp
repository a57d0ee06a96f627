#include "dazu/common/UI/QVTokenString.h"

#include "dazu/common/UI/QVTokenAttachment.h"

#include <algorithm>

namespace qv::dazu {

namespace {
const QVTokenAttachmentPtr kNoAttachment;

qsizetype clampTo(qsizetype v, qsizetype lo, qsizetype hi) {
    return std::clamp(v, lo, hi);
}
} // namespace

QVTokenString::QVTokenString(const QString& typed) {
    units_.reserve(typed.size());
    for (QChar c : typed)
        units_.push_back(Unit{c.unicode(), nullptr});
}

QVTokenString QVTokenString::ofToken(QVTokenAttachmentPtr attachment) {
    QVTokenString s;
    s.units_.push_back(Unit{QVAttachmentCharacter, std::move(attachment)});
    return s;
}

bool QVTokenString::isToken(qsizetype i) const {
    return i >= 0 && i < length() && units_[size_t(i)].attachment != nullptr;
}

const QVTokenAttachmentPtr& QVTokenString::attachmentAt(qsizetype i) const {
    return i >= 0 && i < length() ? units_[size_t(i)].attachment : kNoAttachment;
}

QString QVTokenString::string() const {
    QString out;
    out.reserve(length());
    for (const Unit& u : units_)
        out.append(QChar(u.ch));
    return out;
}

QString QVTokenString::textIn(QVRange range) const {
    if (!range.found()) return {};
    const qsizetype from = clampTo(range.location, 0, length());
    const qsizetype to = clampTo(from + std::min(range.length, length()), from, length());
    QString out;
    for (qsizetype i = from; i < to; ++i)
        out.append(QChar(units_[size_t(i)].ch));
    return out;
}

void QVTokenString::append(const QVTokenString& other) {
    units_.insert(units_.end(), other.units_.begin(), other.units_.end());
}

void QVTokenString::replace(QVRange range, const QVTokenString& with) {
    const qsizetype from = range.found() ? clampTo(range.location, 0, length()) : length();
    const qsizetype to = clampTo(from + std::min(range.length, length()), from, length());
    units_.erase(units_.begin() + from, units_.begin() + to);
    units_.insert(units_.begin() + from, with.units_.begin(), with.units_.end());
}

QVRange rangeForCompletionFromAttrString(const QVTokenString* string) {
    if (!string) return {};
    qsizetype last = string->length() - 1;
    while (last >= 0 && string->isToken(last))
        --last;
    if (last < 0) return {};
    qsizetype first = last;
    while (first > 0 && !string->isToken(first - 1))
        --first;
    return {first, last - first + 1};
}

QString completionFromAttrString(const QVTokenString* string) {
    return string ? string->textIn(rangeForCompletionFromAttrString(string)) : QString();
}

QStringList tokenArrayFromAttrString(const QVTokenString* string) {
    QStringList titles;
    if (!string) return titles;
    for (const QVTokenString::Unit& u : string->units())
        if (u.attachment) titles.append(u.attachment->title);
    return titles;
}

qsizetype countOfTokensInRangeFromAttrString(QVRange range, const QVTokenString* string) {
    if (!string || !range.found()) return -1;
    const qsizetype last = range.end() - 1;
    qsizetype count = 0;
    bool plainMet = false;
    for (qsizetype i = std::min(last, string->length() - 1); i >= 0; --i) {
        if (string->isToken(i))
            ++count;
        else
            plainMet = true;
    }
    return plainMet ? count : count - 1;
}

QVRange rangeOfAttachment(const QVTokenAttachment* attachment, const QVTokenString* string) {
    if (!attachment || !string) return {};
    for (qsizetype i = string->length() - 1; i >= 0; --i)
        if (string->attachmentAt(i).get() == attachment) return {i, 1};
    return {};
}

QString stringForSelection(const QVTokenString& string, QVRange selection) {
    if (!selection.found()) return {};
    QString out;
    const qsizetype from = clampTo(selection.location, 0, string.length());
    const qsizetype to = clampTo(from + std::min(selection.length, string.length()), from, string.length());
    for (qsizetype i = from; i < to; ++i) {
        const QVTokenString::Unit& u = string.units()[size_t(i)];
        if (u.attachment)
            out += u.attachment->title;
        else
            out.append(QChar(u.ch));
    }
    return out;
}

} // namespace qv::dazu
