/*
 * Reads text fields from a record and decodes them, giving a null string for undecodable text and
 * a non-null empty one for an empty field.
 */
#include "wifitool/RecordBody.h"

#include <QStringDecoder>

QByteArray RecordBody::bytes(size_t offset, size_t width) const {
    // An offset past the end counts as an empty field; this test also keeps the subtraction below
    // from wrapping around.
    if (offset >= m_size) return QByteArray("");
    const size_t limit = std::min(width, m_size - offset);
    size_t n = 0;
    while (n < limit && m_data[offset + n] != 0)
        ++n;
    return QByteArray(reinterpret_cast<const char*>(m_data + offset), qsizetype(n));
}

QString RecordBody::utf8(size_t offset, size_t width) const {
    return decodeUtf8(bytes(offset, width));
}

QString RecordBody::shiftJis(size_t offset, size_t width) const {
    return decodeShiftJis(bytes(offset, width));
}

QString RecordBody::decodeUtf8(const QByteArray& b) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion runs on assignment to QString, so hasError() is meaningful only after this
    // line.
    QString s = decoder.decode(b);
    if (decoder.hasError()) return QString();
    if (s.isNull()) s = QLatin1String("");
    return s;
}

QString RecordBody::decodeShiftJis(const QByteArray& b) {
    QStringDecoder decoder("Shift_JIS", QStringDecoder::Flag::Stateless);
    if (!decoder.isValid()) return QString();
    QString s = decoder.decode(b);
    if (decoder.hasError()) return QString();
    if (s.isNull()) s = QLatin1String("");
    return s;
}
