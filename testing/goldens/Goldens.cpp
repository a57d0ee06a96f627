#include "qv/testing/Goldens.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace qv::testing {

double imageDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col])) +
                   std::abs(qBlue(p[col]) - qBlue(q[col]));
    }
    return sum / (3.0 * x.width() * x.height());
}

void compareWithGolden(const QImage& shot, const QString& goldenDir, const char* name, double tolerance) {
    ASSERT_FALSE(shot.isNull());
    const QString golden = goldenDir + QStringLiteral("/%1.png").arg(QString::fromLatin1(name));
    if (qEnvironmentVariableIsSet("QV_UPDATE_GOLDENS")) {
        ASSERT_TRUE(shot.save(golden));
        return;
    }
    const QImage expected(golden);
    ASSERT_FALSE(expected.isNull()) << "no golden " << golden.toStdString();
    const double diff = imageDifference(shot, expected);
    if (diff < 0 || diff > tolerance)
        shot.save(QString::fromStdString(::testing::TempDir()) + QString::fromLatin1(name) +
                  QStringLiteral("-actual.png"));
    EXPECT_GE(diff, 0) << name << ": size " << shot.width() << "x" << shot.height() << " against "
                       << expected.width() << "x" << expected.height();
    EXPECT_LE(diff, tolerance) << name;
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
        ::close(fds[0]);
        const QByteArray fd = QByteArray::number(fds[1]);
        const QByteArray path = server.toLocal8Bit();
        ::execl(path.constData(), "Xvfb", "-displayfd", fd.constData(), "-screen", "0", "1280x800x24",
                "-nolisten", "tcp", static_cast<char*>(nullptr));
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
