#pragma once

// Fixture PDF files for the print tests: pages of given sizes in points, each with a line of text
// and a black block filling its left third.

#include <QApplication>
#include <QDir>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <vector>

inline QApplication* printTestApplication() {
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "PrintSendExtras_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return app;
}

inline QString writePdf(const QString& path, const std::vector<QSizeF>& pages,
                        const QString& label = "Page") {
    printTestApplication();
    QPdfWriter writer(path);
    writer.setResolution(72);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setPageSize(QPageSize(pages.front(), QPageSize::Point));
    QPainter painter(&writer);
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            writer.setPageSize(QPageSize(pages[i], QPageSize::Point));
            writer.newPage();
        }
        painter.fillRect(QRectF(0, 0, pages[i].width() / 3, pages[i].height()), Qt::black);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
        painter.drawText(QPointF(pages[i].width() / 2, 40), label + QStringLiteral(" %1").arg(i + 1));
    }
    painter.end();
    return path;
}
