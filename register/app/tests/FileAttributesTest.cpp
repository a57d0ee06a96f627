/*
 * Exercises the file attribute helpers on small files made at run time, then the time, version,
 * date and text helpers on literal values. The file tests each build their own temporary folder,
 * fill it with real PDFs, JPEGs and deliberately misleading files, and compare what the helpers
 * report. Making the encrypted sample needs the qpdf program to be found on the PATH.
 */
#include "FileAttributes.h"

#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::reg;

namespace {

struct Files {
    // Removes the folder and its contents when the struct goes out of scope, so returned paths are
    // valid only while the Files object lives.
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }

    QString pdf(const QString& name, int pages) const {
        QPdfWriter writer(path(name));
        QPainter painter(&writer);
        for (int i = 0; i < pages; ++i) {
            // The painter already starts on a first page, so a new one is added only from the
            // second round on: pages = 3 calls newPage twice.
            if (i) writer.newPage();
            painter.fillRect(100, 100, 50 * (i + 1), 50, Qt::black);
        }
        // Ending the painter completes the PDF on disk before the caller gets its path.
        painter.end();
        return path(name);
    }
    QString jpeg(const QString& name) const {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::gray);
        EXPECT_TRUE(image.save(path(name), "JPEG"));
        return path(name);
    }
    QString bytes(const QString& name, const QByteArray& data) const {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return path(name);
    }
    // The same PDF with a user password, made by qpdf.
    QString encrypted(const QString& source, const QString& name) const {
        // The result is qpdf's exit code, or a negative value if it could not be started or
        // crashed, so both failures show up in the check below.
        const int rc =
            QProcess::execute("qpdf", {"--encrypt", "user", "owner", "256", "--", source, path(name)});
        EXPECT_EQ(rc, 0);
        return path(name);
    }
};

} // namespace

TEST(FileAttributes, KindByExtensionAndContent) {
    Files f;
    const QString pdf = f.pdf("a.pdf", 3);
    const QString jpg = f.jpeg("b.jpg");
    QFile::copy(pdf, f.path("UPPER.PDF"));
    QFile::copy(jpg, f.path("jpeg-named.pdf"));
    QFile::copy(pdf, f.path("pdf-named.txt"));
    QFile::copy(jpg, f.path("c.JPEG"));
    f.bytes("text.pdf", "just some words\n");

    // Neither extension nor content is enough alone: JPEG data named .pdf counts as jpg, while a
    // real PDF named .txt and plain words named .pdf are both Unknow. Extension case does not
    // matter.
    const std::pair<const char*, ImportFileType> cases[] = {
        {"a.pdf", ImportFileType::pdf},          {"UPPER.PDF", ImportFileType::pdf},
        {"b.jpg", ImportFileType::jpg},          {"c.JPEG", ImportFileType::jpg},
        {"jpeg-named.pdf", ImportFileType::jpg}, {"pdf-named.txt", ImportFileType::Unknow},
        {"text.pdf", ImportFileType::Unknow},    {"missing.pdf", ImportFileType::Unknow},
    };
    for (const auto& [name, kind] : cases)
        EXPECT_EQ(getFileType(f.path(name)), kind) << name;

    EXPECT_EQ(getPDFPageCount(pdf), 3);
    EXPECT_EQ(getPDFPageCount(f.path("jpeg-named.pdf")), 0); // never opened as a PDF
    EXPECT_EQ(getPDFPageCount(f.path("pdf-named.txt")), 0);
    EXPECT_EQ(getUniformTypeId(pdf), QString("application/pdf"));
    EXPECT_FALSE(getUniformTypeId(""));
    EXPECT_FALSE(getUniformTypeId(f.path("missing.pdf")));
}

TEST(FileAttributes, EncryptionAndDamage) {
    Files f;
    const QString plain = f.pdf("plain.pdf", 2);
    const QString locked = f.encrypted(plain, "locked.pdf");
    // PDF content by its header, but no document behind it.
    const QString damaged = f.bytes("damaged.pdf", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<<\n");

    EXPECT_FALSE(isPDFEncrypted(plain));
    EXPECT_TRUE(isPDFEncrypted(locked));
    // An unreadable PDF counts as encrypted here, whereas getPDFAttribute below reports the same
    // file as not encrypted, with 0 pages.
    EXPECT_TRUE(isPDFEncrypted(damaged));
    EXPECT_FALSE(isPDFEncrypted(f.jpeg("x.pdf.jpg")));

    const PdfAttributeSync p = getPDFAttributeSync(plain);
    EXPECT_EQ(p.pageCount, 2);
    EXPECT_FALSE(p.isEncrypted);
    EXPECT_FALSE(p.isLocked);
    const PdfAttributeSync l = getPDFAttributeSync(locked);
    EXPECT_TRUE(l.isEncrypted);
    EXPECT_TRUE(l.isLocked);
    const PdfAttribute d = getPDFAttribute(damaged);
    EXPECT_EQ(d.pageCount, 0);
    EXPECT_FALSE(d.isEncrypted);
}

TEST(FileAttributes, RestTimeVersionsDatesAndText) {
    EXPECT_EQ(getRestTime(0, 5, 1000), 0);
    EXPECT_EQ(getRestTime(4, 0, 0), 0);
    // The results fit second argument × third / first, from milliseconds to seconds, rounded up: 6
    // × 1000 / 4 = 1500 ms gives 2, and 1 × 100 / 10 = 10 ms gives 1. A zero first argument must
    // give 0 rather than divide.
    EXPECT_EQ(getRestTime(4, 6, 1000), 2);
    EXPECT_EQ(getRestTime(10, 1, 100), 1);
    EXPECT_EQ(getRestTime(2, 10, 4000), 20);

    // Major × 10000 + minor × 100, the patch dropped: 10 × 10000 + 11 × 100 = 101100. A missing
    // minor counts as 0.
    EXPECT_EQ(versionWithoutPatch("10.11.6"), 101100);
    EXPECT_EQ(versionWithoutPatch("13.4.1"), 130400);
    EXPECT_EQ(versionWithoutPatch("12"), 120000);
    EXPECT_EQ(versionWithoutPatch("unknown"), 0);
    EXPECT_GT(getOSVersionWithoutPatchVersion(), 0);

    EXPECT_FALSE(getPhotoDateFromString(""));
    EXPECT_FALSE(getPhotoDateFromString("2024-01-02"));
    // Eight digits are not enough; month 13 makes no date.
    EXPECT_FALSE(getPhotoDateFromString("20241302"));
    const auto date = getPhotoDateFromString("20240102");
    ASSERT_TRUE(date);
    EXPECT_EQ(date->date(), QDate(2024, 1, 2));
    EXPECT_EQ(date->time(), QTime(0, 0));
    const QString exif = getPhotoDateFromDate(QDate(2024, 1, 2));
    EXPECT_TRUE(exif.startsWith("2024:01:02 ")) << exif.toStdString();
    // Ten characters of date, a space and eight of time make 19.
    EXPECT_EQ(exif.size(), 19);

    EXPECT_FALSE(convertStringWithUTF8(std::nullopt));
    // The explicit length 5 keeps the embedded NUL in the input; the result must stop before it.
    EXPECT_EQ(convertStringWithUTF8(QString::fromUtf8("ab\0cd", 5)), QString("ab"));
    EXPECT_EQ(convertStringWithUTF8(QString::fromUtf8("Größe")), QString::fromUtf8("Größe"));
}
