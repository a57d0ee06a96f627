// The converter's file steps and its PDFs of pictures, on files made here; the results read with
// cmp, pdfinfo and qpdf.
#include "QVHCFileHandler.h"
#include "QVHCImageHandler.h"

#include "register/files/FileUtility.h"

#include "qv/Paths.h"
#include "qv/testing/TestEnv.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

using qv::reg::QVHCFileHandler;
using qv::reg::QVHCImageHandler;

namespace {

QString tool(const QString& program, const QStringList& args, int* code = nullptr) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (code) *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool same(const QString& a, const QString& b) {
    int code = -1;
    tool("cmp", {a, b}, &code);
    return code == 0;
}

// pdfinfo's line of a key ("Pages", "Creator", "Page    2 size").
QString pdfField(const QString& pdf, const QString& key, int lastPage = 0) {
    QStringList args{pdf};
    if (lastPage) args = QStringList{"-f", "1", "-l", QString::number(lastPage), pdf};
    for (const QString& line : tool("pdfinfo", args).split('\n'))
        if (line.startsWith(key + ':')) return line.mid(key.size() + 1).trimmed();
    return {};
}

bool qpdfChecks(const QString& pdf) {
    int code = -1;
    tool("qpdf", {"--check", pdf}, &code);
    return code == 0;
}

QString jpeg(const QString& path, int width, int height, int dpi = 72, QColor colour = Qt::gray) {
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(colour);
    image.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
    image.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
    QDir().mkpath(QFileInfo(path).path());
    EXPECT_TRUE(image.save(path, "JPEG")) << path.toStdString();
    return path;
}

QString textFile(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return path;
}

ino_t inode(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

QStringList workFiles() {
    const QString work = QString::fromStdString(qv::paths::workDir()) + "/QvhRegisterConverter";
    QStringList out;
    for (const QString& f : QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        out << f;
    return out;
}

class ConvertFiles : public ::testing::Test {
protected:
    QString dir = QString::fromStdString(qv::testing::makeTempDir("files"));
};

// A copy is always a file of its own; an existing destination, a source that is no file or fails
// its check are refused with their codes and leave the disk as it was.
TEST_F(ConvertFiles, LinkOrCopyCopiesOrRefusesWithItsCode) {
    const QString src = textFile(dir + "/a.dat", "model");
    const QString taken = textFile(dir + "/out/taken.dat", "older");
    struct Case {
        const char* name;
        QString from, to;
        bool check;
        qv::reg::ActionErr code;
    };
    for (const Case& c : {Case{"new parent", src, dir + "/new/deeper/a.dat", true, qv::reg::ActErr_OK},
                          Case{"taken", src, taken, true, qv::reg::ActErr_HardlinkMakeFail},
                          Case{"folder", dir + "/out", dir + "/x.dat", true, qv::reg::ActErr_InfoError},
                          Case{"missing", dir + "/none.dat", dir + "/y.dat", true, qv::reg::ActErr_InfoError},
                          Case{"check", src, dir + "/z.dat", false, qv::reg::ActErr_InfoError}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QVHCFileHandler::linkOrCopy(c.from, c.to, true, [&] { return c.check; }), c.code);
    }
    EXPECT_TRUE(same(src, dir + "/new/deeper/a.dat"));
    EXPECT_NE(inode(src), inode(dir + "/new/deeper/a.dat"));
    EXPECT_TRUE(same(taken, textFile(dir + "/older", "older")));
    for (const char* gone : {"/x.dat", "/y.dat", "/z.dat"})
        EXPECT_FALSE(QFileInfo::exists(dir + gone)) << gone;
}

// An organizer's JPEG thumbnail becomes <name>.thumbnail.jpg, over an older one; other files are
// refused, and a document's own thumbnail is made only from what can be drawn.
TEST_F(ConvertFiles, ThumbnailsAreTakenOverOrMade) {
    const QString folder = dir + "/thumbs";
    const QString twelve = jpeg(dir + "/organizer/12.jpg", 60, 80);
    textFile(folder + "/12.thumbnail.jpg", "older");
    std::optional<QString> placed;
    EXPECT_EQ(QVHCFileHandler::linkOrCopyThumbnail(twelve, folder, placed, true), qv::reg::ActErr_OK);
    ASSERT_TRUE(placed);
    EXPECT_EQ(*placed, folder + "/12.thumbnail.jpg");
    EXPECT_TRUE(same(twelve, *placed));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"12.thumbnail.jpg"});

    std::optional<QString> none;
    const QString pdf = dir + "/doc.pdf";
    ASSERT_TRUE(QVHCImageHandler::imageToPdf({twelve}, pdf));
    EXPECT_EQ(QVHCFileHandler::linkOrCopyThumbnail(pdf, folder, none, false), qv::reg::ActErr_InfoError);
    EXPECT_FALSE(none);
    EXPECT_FALSE(QFileInfo::exists(folder + "/doc.thumbnail.jpg"));

    const QString content = "0A1B2C3D-0000-4000-8000-000000000001";
    const QString managed = qv::reg::FileUtility::getThumbnailManagedFolderPath(content);
    EXPECT_EQ(QVHCFileHandler::createThumbnailFileByFilePath(textFile(dir + "/notes.txt", "text"),
                                                             "1.thumbnail.jpg", content),
              qv::reg::ActErr_ThumbnailMakeFail);
    EXPECT_FALSE(QFileInfo::exists(managed));
    EXPECT_EQ(QVHCFileHandler::createThumbnailFileByFilePath(pdf, "1.thumbnail.jpg", content),
              qv::reg::ActErr_OK);
    EXPECT_EQ(tool("file", {"--brief", "--mime-type", managed + "/1.thumbnail.jpg"}).trimmed(), "image/jpeg");
    EXPECT_EQ(QDir(managed).entryList(QDir::Files | QDir::Hidden), QStringList{"1.thumbnail.jpg"});
    // Two work folders asked for in one second are two folders.
    const QString one = QVHCFileHandler::createWorkFolder("t-"),
                  two = QVHCFileHandler::createWorkFolder("t-");
    EXPECT_FALSE(one.isEmpty());
    EXPECT_NE(one, two);
    QDir(one).removeRecursively();
    QDir(two).removeRecursively();
}

// Pictures become pages of their own size in points, in order, the PDF named as this suite's; a
// picture that cannot be read leaves neither the destination nor any page made for it.
TEST_F(ConvertFiles, PicturesBecomePagesOfTheirSize) {
    const QString a = jpeg(dir + "/a.jpg", 1000, 500), b = jpeg(dir + "/b.jpg", 1000, 500, 72, Qt::black);
    const QString two = dir + "/two.pdf";
    ASSERT_TRUE(QVHCImageHandler::imageToPdf({a, b}, two));
    EXPECT_TRUE(qpdfChecks(two));
    EXPECT_EQ(pdfField(two, "Pages"), "2");
    EXPECT_EQ(pdfField(two, "Creator"), "Quvindra Zove");
    EXPECT_EQ(pdfField(two, "Page    1 size", 2), "1000 x 500 pts");
    EXPECT_EQ(pdfField(two, "Page    2 size", 2), "1000 x 500 pts");
    // The page's image is the JPEG itself, edge to edge.
    const QString images = tool("pdfimages", {"-list", two});
    EXPECT_EQ(images.count(" jpeg "), 2) << images.toStdString();
    EXPECT_TRUE(workFiles().isEmpty()) << workFiles().join(',').toStdString();

    struct Case {
        const char* name;
        QStringList sources;
    };
    const QString text = textFile(dir + "/note.txt", "not a picture");
    for (const Case& c :
         {Case{"third of five missing", {a, b, dir + "/gone.jpg", a, b}}, Case{"not a picture", {a, text}}}) {
        SCOPED_TRACE(c.name);
        const QString out = dir + "/failed.pdf";
        EXPECT_FALSE(QVHCImageHandler::imageToPdf(c.sources, out));
        EXPECT_FALSE(QFileInfo::exists(out));
        EXPECT_TRUE(workFiles().isEmpty()) << workFiles().join(',').toStdString();
    }
    // A 300-dpi picture measures its size at that resolution.
    const QString fine = dir + "/fine.pdf";
    ASSERT_TRUE(QVHCImageHandler::imageToPdf({jpeg(dir + "/fine.jpg", 600, 300, 300)}, fine));
    EXPECT_EQ(pdfField(fine, "Page    1 size", 1), "144 x 72 pts");
}

// Joined PDFs keep the order of their sources and of the pages in each; a source that is no PDF
// writes nothing, an older destination stays as it was.
TEST_F(ConvertFiles, JoinedPdfsKeepTheirOrder) {
    const QString three = dir + "/three.pdf", one = dir + "/one.pdf";
    ASSERT_TRUE(QVHCImageHandler::imageToPdf(
        {jpeg(dir + "/p1.jpg", 100, 50), jpeg(dir + "/p2.jpg", 200, 50), jpeg(dir + "/p3.jpg", 300, 50)},
        three));
    ASSERT_TRUE(QVHCImageHandler::imageToPdf({jpeg(dir + "/p4.jpg", 400, 50)}, one));
    const QString joined = dir + "/joined.pdf";
    ASSERT_TRUE(QVHCImageHandler::joinPdf({three, one}, joined));
    EXPECT_TRUE(qpdfChecks(joined));
    EXPECT_EQ(pdfField(joined, "Pages"), "4");
    for (int p = 1; p <= 4; ++p)
        EXPECT_EQ(pdfField(joined, QString("Page    %1 size").arg(p), 4),
                  QString("%1 x 50 pts").arg(p * 100));
    EXPECT_EQ(pdfField(joined, "Creator"), "Quvindra Zove");

    const QString kept = textFile(dir + "/kept.pdf", "older");
    EXPECT_FALSE(QVHCImageHandler::joinPdf({three, textFile(dir + "/no.pdf", "no pdf")}, kept));
    EXPECT_TRUE(same(kept, textFile(dir + "/older", "older")));
    EXPECT_EQ(QDir(dir).entryList({".*.part"}, QDir::Files | QDir::Hidden), QStringList());
}

} // namespace
