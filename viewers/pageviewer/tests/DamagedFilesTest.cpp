// Damaged and hostile files: cut and bit-flipped copies of a JPEG and a PDF give a code, never a
// crash, a hang or a read past the data (the sanitizer build runs these too).

#include "qv/pageviewer/JpegData.h"
#include "qv/pageviewer/JpegFile.h"
#include "qv/pageviewer/PdfFile.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::pageviewer;

namespace {

// Copies of `data`: cut at a spread of lengths, and with bytes flipped (a fixed seed).
std::vector<QByteArray> mutations(const QByteArray& data, int flips) {
    std::vector<QByteArray> out;
    // The step is at least 1, so the loop also ends for data under 40 bytes. With 1000 bytes the
    // cuts are 0, 25, 50 and so on up to 975: the empty copy is included, the whole one is not.
    for (qsizetype n = 0; n < data.size(); n += std::max<qsizetype>(1, data.size() / 40))
        out.push_back(data.left(n));
    // The fixed seed gives the same copies on every run, so a failing index can be reproduced.
    QRandomGenerator random(20261230);
    for (int i = 0; i < flips; ++i) {
        // At most four bytes change, since an index can be drawn twice or a byte can draw its old
        // value. The data must not be empty here, as each index is drawn below its size.
        QByteArray copy = data;
        for (int k = 0; k < 4; ++k)
            copy[random.bounded(int(copy.size()))] = char(random.bounded(256));
        out.push_back(copy);
    }
    return out;
}

// A short write counts as a failure, so a test never goes on with a file cut by accident.
bool writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

} // namespace

TEST(ViewerDamagedFiles, JpegData) {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "JPEG"));
    QTemporaryDir dir;
    int index = 0;
    // Taken by value, because the header reader wants a writable pointer to the bytes.
    for (QByteArray copy : mutations(jpeg, 200)) {
        ImageDescriptionExHandle desc = newDescriptionHandle();
        uint32_t length = uint32_t(copy.size());
        QByteArray comment;
        if (!copy.isEmpty())
            QTJPEG_ReadJPEGHeader(reinterpret_cast<uint8_t*>(copy.data()), &length, desc, false, &comment);
        // The test made this handle itself and disposes of it whatever the reader returned. The
        // handles filled in by the two calls below are disposed of only after a result of 0.
        disposeDescriptionHandle(desc);
        QByteArray second;
        ImageDescriptionExHandle split = nullptr;
        // The split gets its own copy through a pointer, so the read and the file below still see
        // the mutated bytes unchanged.
        QByteArray toSplit = copy;
        if (QTJPEG_SplitJPEG(&toSplit, &second, &split) == 0) disposeDescriptionHandle(split);
        QVIMG* decoded = nullptr;
        ImageDescriptionExHandle out = nullptr;
        if (QTJPEG_ReadJPEG(reinterpret_cast<const uint8_t*>(copy.constData()), uint32_t(copy.size()), &out,
                            &decoded) == 0) {
            DisposeQVIMG(decoded);
            disposeDescriptionHandle(out);
        }
        const QString path = dir.filePath(QStringLiteral("m%1.jpg").arg(index++));
        ASSERT_TRUE(writeFile(path, copy));
        // The results are left unchecked on purpose: a null file or any error code is fine, and
        // the test only needs each call to return. The later calls run even when the support check
        // refuses the file.
        if (const QVPMJpegFileRef file = QVPMJpegFile::initWithUrl(path)) {
            int error = 0;
            file->isSupportFile(&error);
            file->newThumbnailImage(84);
            file->copyImageInfoDicForPreview();
        }
    }
}

TEST(ViewerDamagedFiles, PdfDocuments) {
    QTemporaryDir dir;
    QImage image(200, 300, QImage::Format_Grayscale8);
    image.fill(128);
    const QString jpeg = dir.filePath(QStringLiteral("p.jpg"));
    ASSERT_TRUE(image.save(jpeg));
    const QString source = dir.filePath(QStringLiteral("p.pdf"));
    // Needs the img2pdf tool on the search path. Naming the same JPEG twice gives a PDF of two
    // pages.
    QProcess img2pdf;
    img2pdf.start(QStringLiteral("img2pdf"), {jpeg, jpeg, QStringLiteral("--creator"),
                                              QStringLiteral("Quvindra"), QStringLiteral("-o"), source});
    ASSERT_TRUE(img2pdf.waitForFinished(60000));
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    int index = 0;
    for (const QByteArray& copy : mutations(pdf, 120)) {
        const QString path = dir.filePath(QStringLiteral("m%1.pdf").arg(index++));
        ASSERT_TRUE(writeFile(path, copy));
        if (const QVPMPdfFileRef doc = QVPMPdfFile::initWithUrl(path)) {
            int error = 0;
            doc->isSupportFile(&error);
            // The entry is passed on whatever it holds, so a damaged page list also reaches the
            // image reader.
            const QVariantMap entry = doc->pageEntryAtIndex(0);
            doc->copyImageInfoDic(&entry, kLoadFullImage);
            doc->newThumbnailImage(84);
            doc->keywords();
        }
    }
}
