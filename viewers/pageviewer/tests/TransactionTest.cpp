// The transactions that write the user's own files: a merge into one of its sources, into another
// existing file (asked, cancelled or replaced), a failure after the sources went to the Trash, a
// source changed on disk after it was listed, and the listing of a folder.

#include "qv/pageviewer/FileModel.h"
#include "qv/pageviewer/FileRules.h"
#include "qv/pageviewer/JpegData.h"
#include "qv/pageviewer/JpegFile.h"

#include "qv/fs/FaultHooks.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cerrno>

using namespace qv::pageviewer;

namespace {

QString writePage(const QString& path, QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    image.setDotsPerMeterX(int(std::lround(150 / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(150 / 0.0254)));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", 80)) return {};
    QString out = path;
    const QVariantMap options{{QVPM_KEY_OUTPUT_OPTIONS_CREATOR, QStringLiteral("Quvindra Zove #Raven")}};
    return QTJPEG_SaveImgFile(&jpeg, uint32_t(jpeg.size()), 1, &out, options) == 0 ? out : QString();
}

QString identify(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%w %h"), path});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Where the files in the system's trash came from, sorted: what `gio trash --list` answers where the
// desktop's trash service runs, else the restore records (info/*.trashinfo, "Path=") of the trash
// folder in the private home, which is what that command and the file managers read.
QStringList trashed() {
    QStringList origins;
    QProcess gio;
    gio.start(QStringLiteral("gio"), {QStringLiteral("trash"), QStringLiteral("--list")});
    if (gio.waitForFinished(60000) && gio.exitStatus() == QProcess::NormalExit && gio.exitCode() == 0) {
        for (const QString& line :
             QString::fromUtf8(gio.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
            origins << line.section(u'\t', 1);
    } else {
        const QDir info(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                        QStringLiteral("/Trash/info"));
        for (const QString& name : info.entryList({QStringLiteral("*.trashinfo")}, QDir::Files)) {
            QFile record(info.filePath(name));
            if (!record.open(QIODevice::ReadOnly)) continue;
            const QString text = QString::fromUtf8(record.readAll());
            // A record whose file is missing from files/ restores nothing.
            if (!QFile::exists(info.filePath(QStringLiteral("../files/") + name.chopped(10)))) continue;
            for (const QString& line : text.split(u'\n'))
                if (line.startsWith(u"Path=")) origins << QUrl::fromPercentEncoding(line.mid(5).toUtf8());
        }
    }
    origins.sort();
    return origins;
}

QByteArray bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QVariantMap kSideBySide{{QVPM_KEY_MERGE_MODE_SIDE, 0},
                              {QVPM_KEY_MERGE_MODE_POSITION, 0},
                              {QVPM_KEY_ROTATE_DEGREE_IMAGE1, 0},
                              {QVPM_KEY_ROTATE_DEGREE_IMAGE2, 0}};

class ViewerTransactions : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(loadPrimitiveLibrary(QStringLiteral(QV_TEST_PRIMITIVES))); }
    static void TearDownTestSuite() { unloadPrimitiveLibrary(); }
    void SetUp() override {
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash"))
            .removeRecursively();
        a = writePage(path("a.jpg"), {300, 400}, Qt::red);
        b = writePage(path("b.jpg"), {300, 400}, Qt::blue);
        ASSERT_FALSE(a.isEmpty());
        ASSERT_FALSE(b.isEmpty());
        first = QVPMJpegFile::initWithUrl(a);
        second = QVPMJpegFile::initWithUrl(b);
        ASSERT_TRUE(first && second);
        asked = 0;
        QVPMFileController::setReplaceQuestion([this](const QString&) {
            ++asked;
            return replace;
        });
    }
    void TearDown() override {
        QVPMFileController::setReplaceQuestion({});
        qv::fs::faults::reset();
    }
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    // The folder holds exactly these names (hidden staging folders included).
    QStringList names() const {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir dir;
    QString a, b;
    QVPMJpegFileRef first, second;
    int asked = 0;
    bool replace = false;
};

} // namespace

TEST_F(ViewerTransactions, MergeIntoOneOfItsSourcesAsksNothing) {
    int error = 0;
    const auto entry =
        QVPMFileController::newFileEntryByMerge(first.get(), second.get(), kSideBySide, a, false, &error);
    ASSERT_TRUE(entry) << error;
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(identify(a), QStringLiteral("600 400"));
    EXPECT_EQ(names(), QStringList{QStringLiteral("a.jpg")});
    EXPECT_EQ(trashed(), (QStringList{a, b}));
    EXPECT_EQ(entry->value(QVPM_KEY_FILE_URL).toString(), QFileInfo(a).absoluteFilePath());
}

TEST_F(ViewerTransactions, AnExistingDestinationIsAskedForAndKeptOnCancel) {
    const QString c = writePage(path("c.jpg"), {100, 100}, Qt::green);
    const QByteArray before = bytes(c);
    int error = 0;
    replace = false;
    EXPECT_FALSE(
        QVPMFileController::newFileEntryByMerge(first.get(), second.get(), kSideBySide, c, false, &error));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(error, -2007);
    EXPECT_EQ(bytes(c), before);
    EXPECT_EQ(names(),
              (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")}));
    EXPECT_TRUE(trashed().isEmpty());

    replace = true;
    error = 0;
    ASSERT_TRUE(
        QVPMFileController::newFileEntryByMerge(first.get(), second.get(), kSideBySide, c, false, &error))
        << error;
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(identify(c), QStringLiteral("600 400"));
    EXPECT_EQ(names(), QStringList{QStringLiteral("c.jpg")});
    // The sources and the replaced file can all be taken back from the Trash.
    EXPECT_EQ(trashed(), (QStringList{a, b, c}));
}

TEST_F(ViewerTransactions, AFailedMoveAfterTheTrashBringsEverythingBack) {
    const QString c = writePage(path("c.jpg"), {100, 100}, Qt::green);
    const QByteArray beforeA = bytes(a), beforeC = bytes(c);
    for (const QString& destination : {a, c}) {
        // The move of the result into place is the transaction's first rename.
        qv::fs::faults::setPlan({qv::fs::faults::Action::Fail, 1, EIO, false, "rename"});
        int error = 0;
        EXPECT_FALSE(QVPMFileController::newFileEntryByMerge(first.get(), second.get(), kSideBySide,
                                                             destination, true, &error));
        EXPECT_NE(error, 0);
        EXPECT_EQ(bytes(a), beforeA) << destination.toStdString();
        EXPECT_EQ(bytes(c), beforeC) << destination.toStdString();
        EXPECT_TRUE(QFile::exists(b));
        EXPECT_EQ(names(),
                  (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")}));
        EXPECT_TRUE(trashed().isEmpty());
        qv::fs::faults::reset();
    }
}

TEST_F(ViewerTransactions, ASourceChangedOnDiskIsNeverMergedFromItsOldObject) {
    // Replaced by another file under the same name after it was listed, of the same size, as an
    // editor saves: written aside while the listed one still exists, then moved over it. Removing
    // first would let the new file take the freed file number within the same timestamp tick, and
    // then nothing on disk tells the two apart.
    const QString replacement = writePage(path("b-new.jpg"), {300, 400}, Qt::yellow);
    ASSERT_FALSE(replacement.isEmpty());
    ASSERT_EQ(QFileInfo(replacement).size(), QFileInfo(b).size());
    ASSERT_TRUE(QFile::remove(b));
    ASSERT_TRUE(QFile::rename(replacement, b));
    int error = 0;
    EXPECT_FALSE(QVPMFileController::newFileEntryByMerge(first.get(), second.get(), kSideBySide,
                                                         path("d.jpg"), false, &error));
    EXPECT_EQ(error, -2006);
    EXPECT_FALSE(QFile::exists(path("d.jpg")));
    EXPECT_TRUE(trashed().isEmpty());
}

TEST_F(ViewerTransactions, ListingAFolder) {
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    QFile text(path("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("text");
    text.close();
    const auto listing = QVPMFileController::newFileEntrys(dir.path(), {kKindPdf});
    ASSERT_TRUE(listing);
    EXPECT_EQ(listing->value(kKindJpeg).size(), 2); // asked for PDFs only, the JPEGs are listed too
    EXPECT_TRUE(listing->value(kKindPdf).isEmpty());
    EXPECT_FALSE(QVPMFileController::newFileEntrys(dir.path(), {5}));
    EXPECT_FALSE(QVPMFileController::newFileEntrys(path("none"), {0, 1}));
    // A JPEG without the suite's creator is listed but not supported, and has no thumbnail.
    QImage plain(10, 10, QImage::Format_RGB32);
    plain.fill(Qt::white);
    ASSERT_TRUE(plain.save(path("plain.jpg"), "JPEG"));
    const auto entry = QVPMFileController::newFileEntryByUrl(path("plain.jpg"));
    ASSERT_TRUE(entry);
    EXPECT_FALSE(entry->value(QVPM_KEY_FILE_IS_SUPPORT).toBool());
    EXPECT_FALSE(entry->contains(QVPM_KEY_FILE_THUMNAIL_IMAGE));
}
