// The print list's kind, the JPEG-to-PDF conversion (pages checked with pdfinfo), the free-space test
// through its probe and the whole-file reader's refusals.
#include "sendto/print/STPConversion.h"

#include "PrintFixtures.h"

#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include <cstdlib>

using namespace qv::sendto::print;

namespace {

QString tempDir() {
    return QString::fromStdString(qv::testing::makeTempDir("printconv"));
}

// A JPEG of the given size; dpi 0 writes no resolution.
QString writeJpeg(const QString& folder, const QString& name, int width, int height, int dpi) {
    // QImage::save makes no folders, and the callers pass subfolders such as "a" and "b" that do
    // not exist yet, so the folder is made first.
    QDir().mkpath(folder);
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(200);
    if (dpi > 0) {
        // Resolution is stored per metre; adding 0.5 makes the cast round instead of cut: 300 dpi
        // gives 11811.02 and is stored as 11811, 72 dpi gives 2834.65 and is stored as 2835.
        image.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
        image.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
    }
    const QString path = QDir(folder).filePath(name);
    EXPECT_TRUE(image.save(path, "JPEG", 50));
    if (dpi == 0) {
        // Units 0: an aspect ratio, no resolution.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // The explicit length keeps the closing zero byte in the pattern; from the bare literal
        // the search would stop at "JFIF".
        const qsizetype jfif = bytes.indexOf(QByteArray("JFIF\0", 5));
        EXPECT_GT(jfif, 0);
        // The identifier takes five bytes and the version two, so the units byte is the eighth, at
        // offset 7.
        bytes[jfif + 7] = 0;
        // readAll left the position at the end; without the seek the write would append a second
        // copy. The length does not change, so the old bytes are fully overwritten.
        file.seek(0);
        file.write(bytes);
    }
    return path;
}

// Returns the trimmed text after "field:" on the first line that starts with it, or an empty
// string when no line does. The colon is part of the match, so a field name that only begins
// another one is not taken for it.
QString pdfinfo(const QString& path, const QString& field) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    EXPECT_TRUE(p.waitForFinished(30000));
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(field + QLatin1Char(':'))) return line.mid(field.size() + 1).trimmed();
    return {};
}

} // namespace

// The rows fit a scan that passes over PDFs and is decided by the first other file: a JPEG gives 1
// whatever follows, anything else gives 0. Case is ignored, and an empty list counts as all PDF.
TEST(PrintListKind, AsTable) {
    const struct {
        QStringList files;
        int kind;
    } cases[] = {
        {{"a.pdf", "b.PDF"}, 2}, {{"a.jpg"}, 1}, {{"a.pdf", "b.JPEG", "c.txt"}, 1},
        {{"a.txt", "b.jpg"}, 0}, {{"a"}, 0},     {{}, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(getFileTypeWithFiles(c.files), c.kind) << c.files.join(',').toStdString();
}

TEST(PrintConversion, NamesPagesAndResolution) {
    const QString in = tempDir();
    // Two JPEGs of the same name from different folders, and a PDF of that name too, all want
    // "scan.pdf" in one output folder.
    const QStringList originals{writeJpeg(QDir(in).filePath("a"), "scan.jpg", 2480, 3508, 300),
                                writeJpeg(QDir(in).filePath("b"), "scan.jpg", 100, 50, 0)};
    writePdf(QDir(in).filePath("scan.pdf"), {QSizeF(612, 792)});
    QStringList files = originals;
    files << QDir(in).filePath("scan.pdf");
    QStringList printFiles;
    const QString parent = tempDir();
    ASSERT_EQ(convertJPG2PDF(files, parent, &printFiles), 0);
    // Fatal, because the lines below index three entries.
    ASSERT_EQ(printFiles.size(), 3);
    const QStringList names{QFileInfo(printFiles[0]).fileName(), QFileInfo(printFiles[1]).fileName(),
                            QFileInfo(printFiles[2]).fileName()};
    EXPECT_EQ(names, (QStringList{"scan.pdf", "scan_0.pdf", "scan_copy.pdf"}));
    EXPECT_EQ(QFileInfo(printFiles[0]).absolutePath(), QFileInfo(printFiles[2]).absolutePath());
    // Pixels become points through the resolution: 2480 / 300 * 72 = 595.2 and 3508 / 300 * 72 =
    // 841.92. The second picture has no resolution, so one pixel counts as one point.
    EXPECT_EQ(pdfinfo(printFiles[0], "Page size"), QStringLiteral("595.2 x 841.92 pts (A4)"));
    EXPECT_EQ(pdfinfo(printFiles[1], "Page size"), QStringLiteral("100 x 50 pts"));
    EXPECT_EQ(pdfinfo(printFiles[0], "Pages"), QStringLiteral("1"));
    EXPECT_TRUE(deleteTempFileFromJPG(printFiles));
    // Cleaning up removes the folder the conversion made, not just the files in it, and leaves the
    // source pictures alone.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(printFiles[0]).absolutePath()));
    EXPECT_TRUE(QFileInfo::exists(originals[0]));
}

// The limit is twice the JPEG's size: exactly that much free space passes, one byte less gives
// -13. The print list holds one entry in either case.
TEST(PrintConversion, FreeSpaceProbeRefuses) {
    const QString jpeg = writeJpeg(tempDir(), "scan.jpg", 64, 64, 300);
    const qint64 size = QFileInfo(jpeg).size();
    for (const auto& [free, result] : {std::pair<uint64_t, int>{uint64_t(size) * 2, 0},
                                       std::pair<uint64_t, int>{uint64_t(size) * 2 - 1, -13}}) {
        // The init capture copies the value, since C++17 lambdas cannot capture a structured
        // binding by name.
        setFreeSpaceProbe([free = free](const QString&, uint64_t* bytes) {
            *bytes = free;
            return true;
        });
        QStringList printFiles;
        EXPECT_EQ(convertJPG2PDF({jpeg}, tempDir(), &printFiles), result) << free;
        EXPECT_EQ(printFiles.size(), 1);
    }
    // Takes the fake probe out again, so its last figure does not reach later tests.
    setFreeSpaceProbe({});
}

TEST(PrintConversion, WholeFileReaderRefusals) {
    const QString folder = tempDir();
    const QString jpeg = writeJpeg(folder, "scan.jpg", 8, 8, 72);
    // The name ends in .jpg, so only the content can give the file away.
    QFile text(QDir(folder).filePath("note.jpg"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("plain text, not an image");
    text.close();
    void* buffer = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(ReadScanTempFile(nullptr, &buffer, &size), -50);
    EXPECT_EQ(ReadScanTempFile(QFile::encodeName(text.fileName()).constData(), &buffer, &size), -4960);
    EXPECT_EQ(buffer, nullptr);
    // The size is read on entry as well as written: with 3 the same JPEG is refused that is
    // accepted below with 0. It therefore has to be reset before each further call.
    size = 3;
    EXPECT_EQ(ReadScanTempFile(QFile::encodeName(jpeg).constData(), &buffer, &size), -4960);
    size = 0;
    EXPECT_LT(ReadScanTempFile(QFile::encodeName(folder + "/none.jpg").constData(), &buffer, &size), 0);
    ASSERT_EQ(ReadScanTempFile(QFile::encodeName(jpeg).constData(), &buffer, &size), 0);
    EXPECT_EQ(qint64(size), QFileInfo(jpeg).size());
    // The buffer belongs to the caller and is released with free, not delete.
    std::free(buffer);
    // A file that is not a JPEG is not converted.
    QStringList printFiles;
    EXPECT_EQ(convertJPG2PDF({text.fileName()}, tempDir(), &printFiles), -2);
}
