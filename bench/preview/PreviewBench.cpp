// The send-to preview against the tools a user would otherwise run, in one run with interleaved
// repetitions on one thread each side:
// - a 200-page 300-dpi PDF: the strip's 128-point-box thumbnails of every page, from the load until
//   the renderer has drawn them all, against pdftoppm -scale-to 128 on the same pages;
// - a 50-page PDF with 10 pages turned and 5 deleted: the send's temporary save against qpdf with
//   --pages and --rotate doing the same edit.
#include <qv/bench/Interleaved.h>
#include <qv/bench/PrivateHome.h>
#include <qv/preview/STOMainView.h>
#include <qv/preview/STOThumbView.h>

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QProcess>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <cstdio>

using namespace qv::preview;

namespace {

bool run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    return p.waitForFinished(-1) && p.exitCode() == 0;
}

QString page(const QString& path, QSize size, int dpi, const QColor& colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    for (int y = 0; y < size.height(); y += 40)
        for (int x = 0; x < size.width(); x += 3)
            image.setPixel(x, y, 0);
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    return image.save(path, "JPEG", 85) ? path : QString();
}

QString pdfOf(const QString& jpeg, int pages, const QString& out) {
    QStringList args{QStringLiteral("--creator"), QStringLiteral("Quvindra Zove")};
    for (int i = 0; i < pages; ++i)
        args << jpeg;
    args << QStringLiteral("-o") << out;
    return run(QStringLiteral("img2pdf"), args) ? out : QString();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    qv::bench::setPrivateHome(dir.filePath(QStringLiteral("private")));
    QApplication app(argc, argv);
    const QString a4 = page(dir.filePath(QStringLiteral("a4.jpg")), {2480, 3508}, 300, QColor(180, 200, 220));
    const QString pdf200 = pdfOf(a4, 200, dir.filePath(QStringLiteral("pages200.pdf")));
    const QString pdf50 = pdfOf(a4, 50, dir.filePath(QStringLiteral("pages50.pdf")));
    if (a4.isEmpty() || pdf200.isEmpty() || pdf50.isEmpty()) {
        std::fprintf(stderr, "the pages could not be made (img2pdf)\n");
        return 1;
    }
    const int reps = argc > 1 ? std::atoi(argv[1]) : 3;

    qv::bench::compareInterleaved(
        "200 pages: the strip's thumbnails", reps,
        [&] {
            QScrollArea mainScroll, stripScroll;
            auto* main = new STOMainView;
            auto* strip = new STOThumbView;
            mainScroll.setWidget(main);
            stripScroll.setWidget(strip);
            stripScroll.resize(200, 600);
            mainScroll.resize(600, 600);
            main->setSTOFileWithPath({pdf200});
            strip->setSTOMainView(main);
            QEventLoop loop;
            QObject::connect(strip, &STOThumbView::renderingFinished, &loop, &QEventLoop::quit,
                             Qt::QueuedConnection);
            strip->drawStart();
            loop.exec();
            strip->drawStop();
            strip->releaseViewMemory();
            main->releaseViewMemory();
        },
        [&] {
            run(QStringLiteral("pdftoppm"), {QStringLiteral("-scale-to"), QStringLiteral("128"), pdf200,
                                             dir.filePath(QStringLiteral("t"))});
        },
        "ours", "pdftoppm -scale-to 128");

    // Pages 1 to 5 deleted (each time the first of those left) and the original pages 6, 8, ... 24
    // turned: qpdf keeps 6-50 and turns the odd output pages 1 to 19.
    QVariantMap turns;
    QStringList odd;
    for (int i = 0; i < 10; ++i) {
        turns.insert(QString::number(6 + 2 * i), 90);
        odd << QString::number(1 + 2 * i);
    }
    const QVariantMap edits{{QStringLiteral("RotateInfo"), turns},
                            {QStringLiteral("ArrDeletePages"), QVariantList{1, 1, 1, 1, 1}}};
    const QVariantList list{
        QVariantMap{{QStringLiteral("F1"), QVariantMap{{QStringLiteral("FILE_PATH"), pdf50},
                                                       {QStringLiteral("FILE_INDEX"), 1},
                                                       {QStringLiteral("FileEditedInfo"), edits}}}}};
    int n = 0;
    qv::bench::compareInterleaved(
        "50 pages: 10 turned, 5 deleted", std::max(reps, 5),
        [&] { saveFilesToTemporary(list, {}, QStringLiteral("Quvindra Zove")); },
        [&] {
            run(QStringLiteral("qpdf"),
                {pdf50, QStringLiteral("--pages"), QStringLiteral("."), QStringLiteral("6-50"),
                 QStringLiteral("--"), QStringLiteral("--rotate=+90:") + odd.join(u','),
                 dir.filePath(QStringLiteral("q%1.pdf").arg(n++))});
        },
        "ours", "qpdf --pages --rotate");
    std::printf("%-44s %8.2f ms\n", "qpdf start-up (--version)",
                qv::bench::millisOf([&] { run(QStringLiteral("qpdf"), {QStringLiteral("--version")}); }));
    return 0;
}
