// The translations of a gettext catalogue (little-endian .mo file), shared by the dictionary
// generators.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QMap>
#include <QtCore/QString>

// Pairs entry i of the originals table with entry i of the translations table, both reached
// through offsets in the header. An unreadable file or a wrong magic number gives an empty map.
inline QMap<QString, QString> catalogue(const QString& path) {
    QMap<QString, QString> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return out;
    const QByteArray data = f.readAll();
    auto u32 = [&](qsizetype at) -> quint32 {
        // Out-of-range reads give 0, so a file too short for its magic number fails the test
        // below.
        if (at < 0 || at + 4 > data.size()) return 0;
        const auto* p = reinterpret_cast<const unsigned char*>(data.constData() + at);
        return p[0] | p[1] << 8 | p[2] << 16 | static_cast<quint32>(p[3]) << 24;
    };
    if (u32(0) != 0x950412de) return out;
    const quint32 count = u32(8), originals = u32(12), translations = u32(16);
    auto text = [&](quint32 table, quint32 i) {
        // A table entry takes 8 bytes, length then offset: entry 2 starts 16 bytes into its table.
        const quint32 length = u32(table + 8 * i), offset = u32(table + 8 * i + 4);
        if (static_cast<qsizetype>(offset) + length > data.size()) return QString();
        return QString::fromUtf8(data.constData() + offset, length);
    };
    for (quint32 i = 0; i < count; ++i)
        out.insert(text(originals, i), text(translations, i));
    return out;
}
