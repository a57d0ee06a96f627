#pragma once

// Bounded reads of a scanner's answer body. A body is outside input: every field is read only within
// the bytes received, and a field past the end reads as zero bytes, so a short answer never exposes
// memory beyond it.

#include <QString>

#include <cstddef>
#include <cstdint>

class RecordBody {
public:
    RecordBody(const uint8_t* data, size_t size) : m_data(data), m_size(data ? size : 0) {}

    size_t size() const { return m_size; }
    const uint8_t* data() const { return m_data; }
    // A sub-body from `offset` (empty past the end).
    RecordBody at(size_t offset) const {
        return offset >= m_size ? RecordBody(nullptr, 0) : RecordBody(m_data + offset, m_size - offset);
    }

    uint8_t u8(size_t offset) const { return offset < m_size ? m_data[offset] : 0; }
    uint16_t u16(size_t offset) const { return uint16_t(u8(offset) | (u8(offset + 1) << 8)); }
    uint32_t u32(size_t offset) const {
        return uint32_t(u8(offset)) | (uint32_t(u8(offset + 1)) << 8) | (uint32_t(u8(offset + 2)) << 16) |
               (uint32_t(u8(offset + 3)) << 24);
    }
    int32_t i32(size_t offset) const { return int32_t(u32(offset)); }

    // The bytes of a text field up to its first NUL, at most `width` bytes and within the body.
    QByteArray bytes(size_t offset, size_t width) const;
    // The field as UTF-8; null when the bytes are not valid UTF-8.
    QString utf8(size_t offset, size_t width) const;
    // The field as Shift JIS; null when it cannot be decoded.
    QString shiftJis(size_t offset, size_t width) const;

    // Strict decoders of byte strings.
    static QString decodeUtf8(const QByteArray& bytes);
    static QString decodeShiftJis(const QByteArray& bytes);

private:
    const uint8_t* m_data;
    size_t m_size;
};
