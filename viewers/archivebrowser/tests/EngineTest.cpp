/*
 * Runs the engine's newspaper background filter on files made for the test and judges the files it
 * writes. A painted grey page with dark bars goes to disk as JPEG or PDF, the engine writes a
 * result and a preview from it, and the mean greys of paper and bars are compared before and
 * after. The other tests check which error code a bad input gives and that it leaves no output
 * behind. Every file lies in a temporary folder that the fixture makes anew for each test.
 */
#include "qv/archivebrowser/OVEngineController.h"

#include <QvSvcPDFMaker/QvSvcPDFMaker.h>

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace qv::archivebrowser {
namespace {

// An inch is 25.4 mm, so 1 dpi is about 39.37 dots per metre and 300 dpi is 11811.
constexpr double kDotsPerMeterPerDpi = 1000.0 / 25.4;

// A grey newspaper page: a mid-grey paper with dark lines of "text" across its upper half.
QImage newspaperPage(int width, int height, QImage::Format format) {
    QImage page(width, height, format);
    page.fill(QColor(150, 150, 150));
    QPainter p(&page);
    // Bars start at rows 10, 22, 34 and so on, each four rows high with 8 pixels free at both
    // sides. measure() relies on this start and spacing to find them again.
    for (int y = 10; y < height / 2; y += 12)
        p.fillRect(8, y, width - 16, 4, QColor(40, 40, 40));
    return page;
}

// Holds sums of grey values while measure() walks the image and means once it has divided them.
struct Areas {
    double paper = 0;
    double text = 0;
};

// Mean grey of the paper (lower half) and of the text strokes.
Areas measure(const QImage& image) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    Areas a;
    int paper = 0, text = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            // Paper is sampled in the last quarter only, well below the lowest bar: rows 181 to
            // 239 of a 240-row page.
            if (y > grey.height() * 3 / 4) {
                a.paper += row[x];
                ++paper;
            } else if (y < grey.height() / 2 && (y - 10) % 12 >= 1 && (y - 10) % 12 <= 2 && x > 10 &&
                       x < grey.width() - 10 && y >= 10) {
                // Only the two inner rows of a bar count, since JPEG blurs the outer ones into the
                // paper. Row 23 gives (23 - 10) % 12 = 1 and is taken; row 22 gives 0 and is left
                // out.
                a.text += row[x];
                ++text;
            }
        }
    }
    a.paper /= paper;
    a.text /= text;
    return a;
}

class ArchiveBrowserEngine : public testing::Test {
protected:
    void SetUp() override {
        ::setenv("QV_LIBRARY_DIR", QV_TEST_LIBRARY_DIR, 1);
        // A fatal failure here keeps the test body from running without a folder.
        ASSERT_TRUE(dir_.isValid());
    }
    QString save(const QImage& image, const char* name, int dpiX, int dpiY) {
        // The resolution is set on a copy, so the caller's image keeps its own.
        QImage copy = image;
        copy.setDotsPerMeterX(int(std::lround(dpiX * kDotsPerMeterPerDpi)));
        copy.setDotsPerMeterY(int(std::lround(dpiY * kDotsPerMeterPerDpi)));
        const QString path = dir_.filePath(QLatin1String(name));
        // With no format named, Qt picks it from the suffix of the path, so the callers choose
        // JPEG or PNG by name.
        EXPECT_TRUE(copy.save(path, nullptr, 92));
        return path;
    }
    OVEngineController& engine() {
        return OVEngineController::defaultEngineController(LauncherKind::HomeApplication);
    }
    QTemporaryDir dir_;
};

TEST_F(ArchiveBrowserEngine, GreyBackgroundIsLightenedAndTextKeptAtTheStoredResolution) {
    for (const QImage::Format format : {QImage::Format_RGB888, QImage::Format_Grayscale8}) {
        SCOPED_TRACE(int(format));
        // An odd width leaves gaps between the decoded rows of the colour page.
        const QString source = save(newspaperPage(301, 240, format), "page.jpg", 299, 301);
        // The bytes are read before the filter runs and the file is closed again when the lambda
        // returns. A failed read gives an empty array, which then differs from the stored page
        // below.
        const QByteArray before = [&] {
            QFile f(source);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        const QString out = dir_.filePath("out.jpg"), preview = dir_.filePath("preview.jpg");
        ASSERT_EQ(engine().doNewspaperBackgroundFilter(source, 0, out, preview, QString(), 389), kOVOk);

        QFile stored(source);
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        EXPECT_EQ(stored.readAll(), before) << "the stored page is never changed";

        // The original is read back from its JPEG, so both measured images have been through
        // compression.
        const QImage original(source), result(out);
        ASSERT_FALSE(result.isNull());
        EXPECT_EQ(result.size(), original.size());
        // The expected resolution is the stored one taken down to a multiple of ten, for each axis
        // by itself: 299 becomes 290 and 301 becomes 300.
        EXPECT_EQ(std::lround(result.dotsPerMeterX() / kDotsPerMeterPerDpi), 290);
        EXPECT_EQ(std::lround(result.dotsPerMeterY() / kDotsPerMeterPerDpi), 300);
        const Areas a = measure(original), b = measure(result);
        // The paper is painted at 150, so it has to come out above about 190. The bars may get
        // lighter too, but not by more than the paper does.
        EXPECT_GT(b.paper, a.paper + 40) << a.paper << " -> " << b.paper;
        EXPECT_GE(b.paper - b.text, a.paper - a.text) << "the text keeps its contrast";
        EXPECT_FALSE(QImage(preview).isNull());
        // Without this the second format could pass on the files left by the first.
        QFile::remove(out);
        QFile::remove(preview);
    }
}

TEST_F(ArchiveBrowserEngine, FailuresAreNamedAndWriteNothing) {
    // One bit per pixel is a depth the filter refuses. The page is saved as PNG because JPEG
    // cannot hold it.
    QImage mono(64, 64, QImage::Format_Mono);
    mono.fill(1);
    const QString out = dir_.filePath("out.jpg"), preview = dir_.filePath("preview.jpg");
    const QString bitPage = save(mono, "mono.png", 300, 300);
    EXPECT_EQ(engine().doNewspaperBackgroundFilter(bitPage, 0, out, preview, QString(), 389), kOVErrProcess);
    EXPECT_EQ(
        engine().doNewspaperBackgroundFilter(dir_.filePath("absent.jpg"), 0, out, preview, QString(), 389),
        kOVErrProcess);
    // An empty source or output path is a parameter error, while a path that leads to no file is a
    // processing error.
    EXPECT_EQ(engine().doNewspaperBackgroundFilter(QString(), 0, out, preview, QString(), 389), kOVErrParam);
    const QString page = save(newspaperPage(64, 64, QImage::Format_Grayscale8), "page.jpg", 300, 300);
    EXPECT_EQ(engine().doNewspaperBackgroundFilter(page, 0, QString(), preview, QString(), 389), kOVErrParam);
    // All four calls share these two paths, so one check at the end covers them all.
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_FALSE(QFile::exists(preview));
}

// What a tool nobody here wrote prints for `arguments`, with its exit status.
std::pair<int, QString> run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    // Also false when the program cannot be started, so a missing tool gives -1 and fails the
    // callers' checks for 0.
    if (!p.waitForFinished(60000)) return {-1, QString()};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

TEST_F(ArchiveBrowserEngine, PdfPagesAreRenderedErasedAndWrittenAsOnePagePdfs) {
    // A stored one-page PDF of a grey page at 300 dpi.
    const QString jpeg = save(newspaperPage(600, 450, QImage::Format_RGB888), "page.jpg", 300, 300);
    QFile jf(jpeg);
    ASSERT_TRUE(jf.open(QIODevice::ReadOnly));
    const QByteArray bytes = jf.readAll();
    const QString stored = dir_.filePath("stored.pdf");
    QvPDFContextRef pdf = nullptr;
    ASSERT_EQ(QvSvcPDFCreateEmptyFileWithQuartz(QFile::encodeName(stored).constData(), &pdf), 0);
    QvImageRef image = QvImageCreateWithJPEGData(bytes.constData(), size_t(bytes.size()));
    ASSERT_TRUE(image);
    ASSERT_EQ(QvSvcPDFAddImageWithQuartz(pdf, image, nullptr, 0, 300, 300, QvRect{0, 0, 144, 108}), 0);
    QvImageRelease(image);
    // The PDF has to be complete on disk here, since the engine opens it by its path.
    QvSvcPDFSavePDFWithQuartz(&pdf);

    const QString out = dir_.filePath("out.pdf"), preview = dir_.filePath("preview.jpg");
    ASSERT_EQ(engine().doNewspaperBackgroundFilter(stored, 0, out, preview, QString(), 389), kOVOk);
    EXPECT_EQ(run("qpdf", {"--check", out}).first, 0);
    const QString info = run("pdfinfo", {out}).second;
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+144 x 108 pts"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Creator:\\s+Quvindra Manager #Osprey")))
        << info.toStdString();
    EXPECT_FALSE(QImage(preview).isNull());

    // Locked with a password: refused without the stored one, erased with it.
    const QString locked = dir_.filePath("locked.pdf");
    // qpdf takes the user password first and the owner password second, so "secret" is the one
    // that opens the file.
    ASSERT_EQ(run("qpdf", {"--encrypt", "secret", "owner", "256", "--", stored, locked}).first, 0);
    // The earlier result goes first, so that the check after the refusal shows that the refused
    // call wrote nothing.
    QFile::remove(out);
    EXPECT_EQ(engine().doNewspaperBackgroundFilter(locked, 0, out, preview, QString(), 389), kOVErrMemory);
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_EQ(engine().doNewspaperBackgroundFilter(locked, 0, out, preview, "secret", 389), kOVOk);
}

} // namespace
} // namespace qv::archivebrowser
