#include "qv/testing/Goldens.h"

#include <gtest/gtest.h>

#include <cstdlib>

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

} // namespace qv::testing
