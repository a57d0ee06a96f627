// Prints one value of a defaults suite as an XML property list, read the way every program of the
// suite reads it (for tests that check what another process sees).
//
//   qvtest_defaults_reader SUITE KEY
#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) return 2;
    const QVariant value = qv::Defaults(QString::fromUtf8(argv[1])).value(QString::fromUtf8(argv[2]));
    if (!value.isValid()) return 1;
    const QByteArray data = qv::plist::toPlistData(value, qv::plist::Format::Xml);
    std::fwrite(data.constData(), 1, size_t(data.size()), stdout);
    return 0;
}
