#pragma once
// What the page viewer's benchmarks share: running an outside tool to its end, and a scanned JPEG
// page (one colour, a dark dot every 40 lines) carrying this suite's creator, as a scan writes it.

#include "qv/pageviewer/FileRules.h"
#include "qv/pageviewer/JpegData.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QProcess>

#include <cmath>

namespace pageviewerbench {

inline bool run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    return p.waitForFinished(-1) && p.exitCode() == 0;
}

inline QString scannedPage(const QString& path, QSize size, int dpi, const QColor& colour,
                           const QString& creator = QStringLiteral("Quvindra Zove #Raven")) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    for (int y = 0; y < size.height(); y += 40)
        image.scanLine(y)[0] = 0;
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    QString out = path;
    return qv::pageviewer::QTJPEG_SaveImgFile(
               &jpeg, uint32_t(jpeg.size()), 1, &out,
               {{QLatin1String(qv::pageviewer::QVPM_KEY_OUTPUT_OPTIONS_CREATOR), creator}}) == 0
               ? out
               : QString();
}

} // namespace pageviewerbench
