#pragma once

// Helpers of the record tests: bodies written field by field, the tool's log read back, and the
// application facts reset around each test.

#include "wifitool/QueltAppContext.h"

#include <qv/Paths.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstring>
#include <filesystem>

namespace recordstest {

class Body {
public:
    explicit Body(size_t size) : m_bytes(qsizetype(size), '\0') {}
    Body& text(size_t offset, const QByteArray& t) {
        std::memcpy(m_bytes.data() + offset, t.constData(), size_t(t.size()));
        return *this;
    }
    Body& i32(size_t offset, int32_t v) {
        for (int i = 0; i < 4; ++i)
            m_bytes[qsizetype(offset) + i] = char(uint32_t(v) >> (8 * i));
        return *this;
    }
    Body& u16(size_t offset, uint16_t v) {
        m_bytes[qsizetype(offset)] = char(v);
        m_bytes[qsizetype(offset) + 1] = char(v >> 8);
        return *this;
    }
    const uint8_t* data() const { return reinterpret_cast<const uint8_t*>(m_bytes.constData()); }
    size_t size() const { return size_t(m_bytes.size()); }

private:
    QByteArray m_bytes;
};

inline QString logPath() {
    return QString::fromStdString(qv::paths::logsDir()) + "/QueltQvDazuWifiTool.log";
}

// The log's lines; the log is emptied by resetContext().
inline QStringList logLines() {
    QFile f(logPath());
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList l = QString::fromUtf8(f.readAll()).split('\n');
    if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
    return l;
}

// Everything logged, no prototype mode, a scanner of the given name, functional version test
// answering `version` (YES for every index up to it).
inline void resetContext(const QString& scanner = QStringLiteral("Quvindra Robin"), int version = 7) {
    QueltAppContext::reset();
    QueltAppContext::setTheLogLevel(4);
    QueltAppContext::setUsbDeviceNameSource([scanner] { return scanner; });
    QueltAppContext::setFuncVersionTest([version](int index) { return index <= version; });
    std::filesystem::remove(logPath().toStdString());
}

} // namespace recordstest
