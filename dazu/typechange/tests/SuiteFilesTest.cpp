// Which result files the change re-processes: those the suite's scanning software wrote, told by
// the JPEG comment or the PDF's creator and producer; and the JPEG walker over damaged files.
#include "dazu/typechange/QVHContentTypeChangeImagePro.h"

#include "dazu/common/QVHCommon.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QRandomGenerator>

namespace qv::dazu {
namespace {

QString path(const QString& name) {
    return QDir::home().filePath("suitefiles/" + name);
}

QByteArray jpeg(const QString& comment) {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    if (!comment.isEmpty()) writer.setText("Comment", comment);
    writer.write(image);
    return buffer.data();
}

QByteArray pdf(const QByteArray& info) {
    return "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[3 0 R]/Count "
           "1>>endobj\n"
           "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]>>endobj\n4 0 obj<<" +
           info + ">>endobj\ntrailer<</Root 1 0 R/Info 4 0 R/Size 5>>\n%%EOF\n";
}

void write(const QString& p, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(p).path());
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(SuiteFiles, OnlyFilesOfTheSuitesScannerAreReprocessed) {
    write(path("suite.jpg"), jpeg("Quvindra Zove"));
    write(path("lower.jpg"), jpeg("quvindra"));
    write(path("plain.jpg"), jpeg(QString()));
    write(path("creator.pdf"), pdf("/Creator(Quvindra Zove)"));
    write(path("producer.pdf"), pdf("/Producer(Quvindra PDF)"));
    write(path("other.pdf"), pdf("/Creator(Other Writer)"));
    // The same document encrypted: without a password it cannot be told.
    QProcess qpdf;
    qpdf.start("qpdf", {"--encrypt", "user", "owner", "256", "--", path("creator.pdf"), path("locked.pdf")});
    ASSERT_TRUE(qpdf.waitForFinished(30000));
    // 3: done, with warnings about the hand-written file's missing cross-reference table.
    ASSERT_TRUE(qpdf.exitCode() == 0 || qpdf.exitCode() == 3) << qpdf.readAllStandardError().toStdString();

    struct Row {
        DocType to;
        int fileType;
        QStringList files;
        bool expected;
    };
    const std::vector<Row> rows = {
        {DocType::receipt, 1, {path("creator.pdf")}, true},
        {DocType::receipt, 1, {path("producer.pdf")}, true},
        {DocType::receipt, 1, {path("other.pdf")}, false},
        {DocType::receipt, 1, {path("locked.pdf")}, false},
        {DocType::receipt, 2, {path("suite.jpg")}, true},
        {DocType::receipt, 2, {path("lower.jpg")}, false},
        {DocType::receipt, 2, {path("plain.jpg")}, false},
        {DocType::document, 3, {path("suite.jpg"), path("plain.jpg")}, false},
        {DocType::photo, 3, {path("suite.jpg"), path("suite.jpg")}, true},
        {DocType::receipt, 3, {path("suite.jpg"), path("plain.jpg")}, true},
        {DocType::bussinessCard, 3, {path("plain.jpg"), path("suite.jpg")}, false},
        {DocType::receipt, 4, {path("suite.jpg")}, false},
        {DocType::receipt, 1, {}, false},
    };
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(
            QVHContentTypeChangeImagePro::isCreatedByQuvindra(rows[i].to, rows[i].fileType, rows[i].files),
            rows[i].expected)
            << "row " << i;
}

// Damaged JPEGs (flipped bytes, cut tails, bogus segment lengths) never make the walker read outside
// the file; run under the sanitizer build.
TEST(SuiteFiles, TheJpegWalkerSurvivesAMutatedCorpus) {
    const QByteArray good = jpeg("Quvindra Zove");
    write(path("good.jpg"), good);
    ASSERT_TRUE(QVHCommon::isJpgCreatedByQuvindra(path("good.jpg")));
    QRandomGenerator random(71);
    for (int i = 0; i < 400; ++i) {
        QByteArray bad = good;
        switch (i % 4) {
        case 0:
            bad.truncate(int(random.bounded(quint32(good.size()))));
            break;
        case 1:
            for (int n = 0; n < 8; ++n)
                bad[int(random.bounded(quint32(bad.size())))] = char(random.bounded(256));
            break;
        case 2: { // a segment length pointing past the end
            const int at = int(random.bounded(quint32(qMin<qsizetype>(bad.size() - 2, 64)))) + 2;
            bad[at] = char(0xFF);
            bad[at + 1] = char(0xFF);
            break;
        }
        case 3:
            bad = bad.left(4) + QByteArray(int(random.bounded(32u)), char(0xFF));
            break;
        }
        write(path("bad.jpg"), bad);
        QVHCommon::isJpgCreatedByQuvindra(path("bad.jpg"));
    }
}

} // namespace
} // namespace qv::dazu
