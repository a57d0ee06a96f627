#include "qv/testing/Goldens.h"

#include <QApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QDir>
#include <QFont>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qv::testing {

ImageComparison compareImages(const QImage& shot, const QImage& golden) {
    ImageComparison c;
    if (shot.size() != golden.size()) return c;
    c.sameSize = true;
    const QImage x = shot.convertToFormat(QImage::Format_ARGB32),
                 y = golden.convertToFormat(QImage::Format_ARGB32);
    c.diff = QImage(x.size(), QImage::Format_RGB32);
    c.total = qint64(x.width()) * x.height();
    for (int row = 0; row < x.height(); ++row) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        QRgb* out = reinterpret_cast<QRgb*>(c.diff.scanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const int worst = std::max(
                {std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                 std::abs(qBlue(p[col]) - qBlue(q[col])), std::abs(qAlpha(p[col]) - qAlpha(q[col]))});
            if (worst > kGoldenChannelLevels) {
                ++c.differing;
                c.differingBounds |= QRect(col, row, 1, 1);
                out[col] = qRgb(255, 0, 0);
            } else {
                const int grey = 128 + qGray(q[col]) / 2;
                out[col] = qRgb(grey, grey, grey);
            }
        }
    }
    return c;
}

QStringList goldensToUpdate() {
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    return qEnvironmentVariable("QV_UPDATE_GOLDENS").split(separators, Qt::SkipEmptyParts);
}

void compareWithGolden(const QImage& shot, const QString& goldenDir, const char* name) {
    ASSERT_FALSE(shot.isNull());
    const QString golden = goldenDir + QStringLiteral("/%1.png").arg(QString::fromLatin1(name));
    if (goldensToUpdate().contains(QString::fromLatin1(name))) {
        ASSERT_TRUE(shot.save(golden));
        return;
    }
    const QImage expected(golden);
    ASSERT_FALSE(expected.isNull()) << "no golden " << golden.toStdString();
    const ImageComparison c = compareImages(shot, expected);
    QString kept;
    if (!c.passes()) {
        const auto save = [&](const QString& folder) {
            const QString base = folder + u'/' + QString::fromLatin1(name);
            shot.save(base + QStringLiteral("-actual.png"));
            if (!c.diff.isNull()) c.diff.save(base + QStringLiteral("-diff.png"));
        };
        save(QString::fromStdString(::testing::TempDir()));
        // The test's temporary folder goes with the test: a run that wants the failed pictures names
        // a folder of its own that outlives it.
        const QString failures = qEnvironmentVariable("QV_GOLDEN_FAILURES_DIR");
        if (!failures.isEmpty() && QDir().mkpath(failures)) {
            save(failures);
            kept = QStringLiteral("; the picture and its differences are in ") + failures + u'/' +
                   QString::fromLatin1(name) + QStringLiteral("-actual.png and -diff.png");
        }
    }
    EXPECT_TRUE(c.sameSize) << name << ": size " << shot.width() << "x" << shot.height() << " against "
                            << expected.width() << "x" << expected.height();
    EXPECT_TRUE(c.passes()) << name << ": " << c.differing << " of " << c.total
                            << " pixels differ by more than " << kGoldenChannelLevels << " levels, within "
                            << c.differingBounds.width() << "x" << c.differingBounds.height() << " at ("
                            << c.differingBounds.x() << ", " << c.differingBounds.y() << ")"
                            << kept.toStdString();
}

void compareWithGoldenOnceSettled(const std::function<QImage()>& grab, const QString& goldenDir,
                                  const char* name, int timeoutMs) {
    const auto runEvents = [](int ms) {
        QDeadlineTimer pause(ms);
        while (!pause.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(1);
        }
    };
    QDeadlineTimer deadline(timeoutMs);
    QImage shot = grab();
    if (goldensToUpdate().contains(QString::fromLatin1(name))) {
        for (QImage before; shot != before && !deadline.hasExpired(); shot = grab()) {
            before = shot;
            runEvents(500);
        }
    } else {
        const QImage expected(goldenDir + QStringLiteral("/%1.png").arg(QString::fromLatin1(name)));
        while (!expected.isNull() && !compareImages(shot, expected).passes() && !deadline.hasExpired()) {
            runEvents(50);
            shot = grab();
        }
    }
    compareWithGolden(shot, goldenDir, name);
}

void useGoldenFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    QApplication::setFont(font);
    // The display's pointer starts in the middle of its screen, where the windows come up: moved to
    // the corner, no row or button under it takes the hover look while a picture is taken.
    QCursor::setPos(0, 0);
}

VirtualDisplay& VirtualDisplay::shared() {
    static VirtualDisplay display;
    return display;
}

VirtualDisplay::VirtualDisplay() {
    const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (server.isEmpty()) {
        error_ = QStringLiteral("Xvfb is not installed (package xvfb): the screenshot tests are skipped");
        return;
    }
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
        // The server shares the test's output: it ends with the test, also when the test crashes,
        // so that ctest is not left waiting for that output to close.
        // Without -noreset the server resets each time its last client leaves, and a client that
        // connects meanwhile (a program starting while a test's short xdotool call ends) is closed
        // before its set-up is done: "could not connect to display".
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::close(fds[0]);
        const QByteArray fd = QByteArray::number(fds[1]);
        const QByteArray path = server.toLocal8Bit();
        ::execl(path.constData(), "Xvfb", "-displayfd", fd.constData(), "-screen", "0", "1280x800x24",
                "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    QByteArray number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(fds[0]);
    if (number.isEmpty()) {
        error_ = QStringLiteral("Xvfb did not start");
        stop();
        return;
    }
    qputenv("DISPLAY", ":" + number);
    qputenv("QT_QPA_PLATFORM", "xcb");
}

VirtualDisplay::~VirtualDisplay() {
    stop();
}

void VirtualDisplay::stop() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    pid_ = 0;
}

} // namespace qv::testing
