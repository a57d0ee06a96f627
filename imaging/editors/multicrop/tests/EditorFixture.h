#pragma once

// The sheets of the multi-crop editor's tests: dark sheets holding light cards, and their areas'
// corners in the crop plist's form.

#include <QImage>
#include <QPainter>
#include <QTransform>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace editortest {

// A 1240 x 1754 sheet on a dark bed with `count` cards (85.6 x 54 mm); each card's corners upper
// left, upper right, lower right, lower left.
inline std::vector<std::array<QPointF, 4>> makeSheet(const QString& path, int count) {
    QImage image(1240, 1754, QImage::Format_RGB888);
    image.fill(QColor(45, 45, 50));
    QPainter painter(&image);
    const QSizeF card(505, 319);
    const QPointF centres[] = {{330, 300}, {870, 800}, {400, 1400}};
    std::vector<std::array<QPointF, 4>> cards;
    for (int i = 0; i < count; ++i) {
        QTransform t;
        t.translate(centres[i].x(), centres[i].y());
        painter.setTransform(t);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(240, 238, 230));
        painter.drawRect(QRectF(-card.width() / 2, -card.height() / 2, card.width(), card.height()));
        painter.setBrush(QColor(30, 30, 90));
        for (int line = 0; line < 4; ++line)
            painter.drawRect(QRectF(-card.width() / 2 + 40, -card.height() / 2 + 45 + line * 60, 300, 15));
        const double w = card.width() / 2, h = card.height() / 2;
        cards.push_back(
            {t.map(QPointF(-w, -h)), t.map(QPointF(w, -h)), t.map(QPointF(w, h)), t.map(QPointF(-w, h))});
    }
    painter.end();
    image.setDotsPerMeterX(5906);
    image.setDotsPerMeterY(5906);
    EXPECT_TRUE(image.save(path, "JPG", 92));
    return cards;
}

inline QVariantMap rectOf(const std::array<QPointF, 4>& c) {
    return {{"left upperX", int(c[0].x())},   {"left upperY", int(c[0].y())},
            {"right upperX", int(c[1].x())},  {"right upperY", int(c[1].y())},
            {"right bottomX", int(c[2].x())}, {"right bottomY", int(c[2].y())},
            {"left bottomX", int(c[3].x())},  {"left bottomY", int(c[3].y())}};
}

} // namespace editortest
