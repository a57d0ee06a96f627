// Generator of the Chinese card library's address dictionaries from iso-codes: the state lines of
// CnAddr.dic are the ISO 3166-2 subdivisions of China (without Taiwan) in their zh_CN names, cut of
// their "省", "市" and "自治区" suffixes; those of CnAddr_Taiwan.dic the subdivisions of Taiwan in
// their zh_TW and zh_CN names. UTF-16LE with a byte-order mark, CR LF lines; the same sources give the
// same bytes.
//
//   qvcnaddrdics <iso_3166-2.json> <zh_CN iso_3166-2.mo> <zh_TW iso_3166-2.mo> <folder>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMap>
#include <QtCore/QSaveFile>
#include <QtCore/QStringList>

#include "MoCatalogue.h"

#include <cstdio>

namespace {

QString shortName(QString name) {
    for (const char* suffix :
         {"特别行政区", "壮族自治区", "回族自治区", "维吾尔自治区", "自治区", "省", "市"}) {
        const QString s = QString::fromUtf8(suffix);
        if (name.endsWith(s) && name.size() > s.size()) return name.left(name.size() - s.size());
    }
    return name;
}

bool isChinese(const QString& name) {
    return !name.isEmpty() && name.at(0).unicode() >= 0x4E00;
}

bool write(const QString& path, const QStringList& lines) {
    QByteArray bytes("\xFF\xFE", 2);
    for (const QString& line : lines) {
        const QString l = line + "\r\n";
        for (QChar c : l) {
            bytes.append(static_cast<char>(c.unicode() & 0xFF));
            bytes.append(static_cast<char>(c.unicode() >> 8));
        }
    }
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: qvcnaddrdics <iso_3166-2.json> <zh_CN .mo> <zh_TW .mo> <folder>\n");
        return 2;
    }
    QFile json(QString::fromLocal8Bit(argv[1]));
    if (!json.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "qvcnaddrdics: cannot read %s\n", argv[1]);
        return 1;
    }
    const QJsonArray subdivisions =
        QJsonDocument::fromJson(json.readAll()).object().value("3166-2").toArray();
    const auto simplified = catalogue(QString::fromLocal8Bit(argv[2]));
    const auto traditional = catalogue(QString::fromLocal8Bit(argv[3]));
    if (subdivisions.isEmpty() || simplified.isEmpty() || traditional.isEmpty()) {
        std::fprintf(stderr, "qvcnaddrdics: missing iso-codes data\n");
        return 1;
    }
    QStringList mainland, taiwan;
    int taiwanIndex = 0;
    for (const QJsonValue& v : subdivisions) {
        const QString code = v.toObject().value("code").toString(),
                      name = v.toObject().value("name").toString();
        if (code.startsWith("CN-") && code != "CN-TW") {
            const QString zh = simplified.value(name);
            if (isChinese(zh)) mainland << "S" + code.mid(3, 2) + ":" + shortName(zh);
        } else if (code.startsWith("TW-")) {
            // Taiwan's codes have three letters; the dictionary's state codes are two digits.
            const QString id = QString("S%1").arg(++taiwanIndex, 2, 10, QChar('0'));
            QStringList names;
            for (const QString& zh : {traditional.value(name), simplified.value(name)})
                if (isChinese(zh) && !names.contains(zh)) names << zh;
            for (const QString& zh : names)
                taiwan << id + ":" + zh;
        }
    }
    const QString folder = QString::fromLocal8Bit(argv[4]);
    if (mainland.size() > 100 || taiwan.size() > 100 || mainland.isEmpty() || taiwan.isEmpty() ||
        !write(folder + "/CnAddr.dic", mainland) || !write(folder + "/CnAddr_Taiwan.dic", taiwan)) {
        std::fprintf(stderr, "qvcnaddrdics: cannot write the dictionaries below %s\n", argv[4]);
        return 1;
    }
    std::printf("CnAddr.dic: %lld states; CnAddr_Taiwan.dic: %lld state names\n",
                static_cast<long long>(mainland.size()), static_cast<long long>(taiwan.size()));
    return 0;
}
