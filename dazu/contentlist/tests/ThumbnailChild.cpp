// Decodes one picture as the collection views do and prints its size or "null" (run as another user
// by the tests).
#include "dazu/contentlist/QVHThumbnailLoader.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    QCoreApplication app(argc, argv);
    const QImage image =
        qv::dazu::QVHThumbnailLoader::decodeScaled(QString::fromLocal8Bit(argv[1]), QSize(80, 80));
    std::printf("%s\n", image.isNull()
                            ? "null"
                            : qPrintable(QStringLiteral("%1x%2").arg(image.width()).arg(image.height())));
    return 0;
}
