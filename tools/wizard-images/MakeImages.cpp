// Draws every named picture of the set-up wizard as a simple PNG: a scanner picture is a rounded body
// with its feed slot and power light, closed or with its cover open and a sheet on it, dark for the
// black variants, with a cable on the pictures of the USB connection; a signal level is
// a row of rising bars, as many filled as the level; the picture buttons' states are plain shapes.
//
// qvwizard_makeimages <output folder>

#include "qv/wizard/WizardTypes.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

QImage scannerPicture(const QString& name) {
    QImage image(240, 160, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const bool black = name.endsWith(QLatin1String("_b")) || name.contains(QLatin1String("BK")) ||
                       name.endsWith(QLatin1String("bk"));
    const bool open = name.contains(QLatin1String("Open")) || !name.contains(QLatin1String("Close"));
    const QColor body = black ? QColor(48, 48, 52) : QColor(226, 228, 232);
    const QColor edge(120, 120, 128);
    // A cable into the scanner's side on the pictures of the USB connection.
    if (name.contains(QLatin1String("usb"), Qt::CaseInsensitive)) {
        p.setPen(QPen(QColor(90, 90, 96), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(224, 104), QPointF(236, 104));
        p.drawLine(QPointF(236, 104), QPointF(236, 150));
        p.fillRect(QRectF(214, 98, 10, 12), QColor(90, 90, 96));
    }
    p.setPen(QPen(edge, 2));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(20, 70, 200, 60), 14, 14);
    // The feed slot across the front.
    p.setPen(QPen(black ? QColor(110, 110, 118) : edge, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(50, 112), QPointF(190, 112));
    if (open) {
        // The raised cover with a sheet of paper on it.
        p.setPen(QPen(edge, 2));
        p.setBrush(body.lighter(black ? 160 : 105));
        p.drawRoundedRect(QRectF(40, 20, 160, 56), 10, 10);
        p.setPen(QPen(QColor(170, 170, 176), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(85, 8, 70, 52));
        for (int line = 0; line < 4; ++line)
            p.drawLine(QPointF(93, 18 + line * 9), QPointF(147 - (line % 2) * 14, 18 + line * 9));
    }
    // The power light.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 153, 204));
    p.drawEllipse(QRectF(196, 84, 8, 8));
    return image;
}

QImage signalPicture(int level) {
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    for (int i = 0; i < 4; ++i) {
        const int h = 8 + i * 6;
        p.fillRect(QRect(3 + i * 7, 29 - h, 5, h), i < level ? QColor(40, 40, 40) : QColor(190, 190, 190));
    }
    return image;
}

// The picture buttons: a film frame, arrows and dots, darker when lit ("_h", "_over", "_down").
QImage controlPicture(const QString& name) {
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const bool lit = name.endsWith(QLatin1String("_h")) || name.endsWith(QLatin1String("_over"));
    const bool down = name.endsWith(QLatin1String("_down"));
    const QColor colour = down ? QColor(0, 104, 150) : lit ? QColor(0, 153, 204) : QColor(150, 150, 150);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    if (name.startsWith(QLatin1String("movie"))) {
        p.drawRoundedRect(QRectF(2, 6, 28, 20), 4, 4);
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF{QPointF(13, 11), QPointF(13, 21), QPointF(21, 16)});
    } else if (name.startsWith(QLatin1String("right"))) {
        p.drawPolygon(QPolygonF{QPointF(10, 6), QPointF(10, 26), QPointF(24, 16)});
    } else if (name.startsWith(QLatin1String("left"))) {
        p.drawPolygon(QPolygonF{QPointF(22, 6), QPointF(22, 26), QPointF(8, 16)});
    } else if (name == QLatin1String("anm_load")) {
        // Twelve spokes fading round the circle: reads as turning in steps of 12 degrees.
        p.translate(16, 16);
        for (int i = 0; i < 12; ++i) {
            p.setBrush(QColor(90, 90, 90, 40 + i * 18));
            p.drawRoundedRect(QRectF(-1.5, -14, 3, 8), 1.5, 1.5);
            p.rotate(30);
        }
    } else {
        p.drawEllipse(QRectF(10, 10, 12, 12));
    }
    return image;
}

bool isControlPicture(const QString& name) {
    for (const char* prefix : {"movie_", "right", "left", "dot", "anm_load"})
        if (name.startsWith(QLatin1String(prefix))) return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: qvwizard_makeimages <output folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }
    for (const QString& name : qv::wizard::wizardPictureNames()) {
        const QImage image = name.startsWith(QLatin1String("ico_signal-"))
                                 ? signalPicture(name.section(u'-', 1).toInt())
                             : isControlPicture(name) ? controlPicture(name)
                                                      : scannerPicture(name);
        if (!image.save(folder + u'/' + name + QStringLiteral(".png"))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
            return 1;
        }
    }
    return 0;
}
