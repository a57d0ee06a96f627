// Keywords and the creator of a finished PDF through the helper program: the real QVCreateMarkerPDF
// on PDFs made with the suite's PDF maker (read back with pdfinfo, checked with qpdf --check), and
// the step's codes with the disk and the helper replaced.

#include "ResidentUtils.h"
#include "WorkFiles.h"

#include "QvSvcPDFMaker/QvSvcPDFMaker.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"
#include "qv/volumes/Volumes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sys/stat.h>

using namespace qv::resident;
using namespace qv::resident::scan;

namespace {

QString tempDir(const char* name) {
    return QString::fromStdString(qv::testing::makeTempDir(name));
}
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void writeFile(const QString& path, const QByteArray& data, bool executable = false) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    f.close();
    if (executable) ::chmod(QFile::encodeName(path).constData(), 0700);
}

// A one-page PDF from the suite's PDF maker, with a creator of its own when one is given.
void makePDF(const QString& path, const char* creator = nullptr) {
    QvPDFContextRef ctx = nullptr;
    ASSERT_EQ(QvSvcPDFCreateEmptyFileWithQuartz(QFile::encodeName(path).constData(), &ctx), 0);
    if (creator) {
        ASSERT_EQ(QvSvcPDFSetPDFAttributeWithQuartz(ctx, "kCGPDFContextCreator", creator), 0);
    }
    std::vector<unsigned char> bits(2 * 16, 0xAA);
    QvImageRef img = QvImageCreateWithSamples(16, 16, 1, 2, bits.data());
    ASSERT_NE(img, nullptr);
    ASSERT_EQ(QvSvcPDFAddImageWithQuartz(ctx, img, nullptr, 0, 72, 72, QvRect{0, 0, 16, 16}), 0);
    QvImageRelease(img);
    QvSvcPDFSavePDFWithQuartz(&ctx);
}

QString run(const QString& program, const QStringList& args, int* status = nullptr) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (status) *status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}
// The value of one pdfinfo line.
QString infoLine(const QString& pdf, const QString& key) {
    for (const QString& line : run("pdfinfo", {"-enc", "UTF-8", pdf}).split('\n'))
        if (line.startsWith(key + ':')) return line.mid(key.size() + 1).trimmed();
    return "<absent>";
}
bool qpdfChecks(const QString& pdf) {
    int status = -1;
    run("qpdf", {"--check", pdf}, &status);
    return status == 0;
}

class PDFKeywords : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QV_CREATE_MARKER_PDF_PATH", QV_CREATE_MARKER_PDF_PATH, 1);
        dir = tempDir("keywords");
        pdf = dir + "/scan.pdf";
        makePDF(pdf);
        original = readFile(pdf);
        ASSERT_EQ(GetTempFolder(&tempFolder, "MarkerOCRFiles"), 0);
    }
    void TearDown() override { qv::volumes::clearRecordedVolumeRoots(); }
    QString dir, pdf, tempFolder;
    QByteArray original;
};

TEST_F(PDFKeywords, ThePDFMakersFileGetsTheTrimmedKeywordsInPlace) {
    const QString longWord(300, QChar('w'));
    ASSERT_EQ(addKeyWordsToPDF({"  a \n", "", longWord}, pdf, 0, " #Osprey"), 0);
    EXPECT_EQ(infoLine(pdf, "Keywords"), "a, " + longWord.left(254));
    EXPECT_EQ(infoLine(pdf, "Creator"), "Quvindra Manager #Osprey");
    EXPECT_EQ(infoLine(pdf, "Pages"), "1");
    EXPECT_TRUE(qpdfChecks(pdf));
    // The attribute list stays in the temporary folder under the PDF's name.
    const QVariantMap list = qv::plist::readPlist(tempFolder + "/scan.plist").toMap();
    EXPECT_EQ(list.value("Creator").toString(), "Quvindra Manager #Osprey");
    EXPECT_EQ(list.value("Keywords").toStringList(), (QStringList{"a", longWord.left(254)}));
    EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"scan.pdf"});
}

TEST_F(PDFKeywords, APDFsOwnCreatorIsKept) {
    const QString own = dir + "/own.pdf";
    makePDF(own, "Scanner \u00c4\u00e9");
    ASSERT_EQ(addKeyWordsToPDF({"k"}, own, 0, " #Falcon (W)"), 0);
    EXPECT_EQ(infoLine(own, "Creator"), "Scanner \u00c4\u00e9");
    EXPECT_EQ(infoLine(own, "Keywords"), "k");
}

TEST_F(PDFKeywords, AFileOnAnotherVolumeGoesThroughTheHiddenFile) {
    // The volumes layer's own notion of a volume: a recorded root.
    qv::volumes::recordVolumeRoot(QFile::encodeName(dir).toStdString());
    EXPECT_FALSE(checkFileIsInSystemDisk(pdf));
    EXPECT_TRUE(checkFileIsInSystemDisk(QDir::homePath() + "/Documents/x.pdf"));
    const QString results = tempDir("results");
    QStringList moves;
    PDFKeywordSteps steps;
    steps.resultFolder = results;
    steps.move = [&](const QString& from, const QString& to) {
        moves << from << to;
        return QFile::rename(from, to);
    };
    ASSERT_EQ(addKeyWordsToPDF({"x", "y"}, pdf, 0, " #Osprey", steps), 0);
    EXPECT_EQ(moves, (QStringList{results + "/scan.pdf", dir + "/.Quvindra_scan.pdf"}));
    EXPECT_EQ(infoLine(pdf, "Keywords"), "x, y");
    EXPECT_TRUE(qpdfChecks(pdf));
    EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"scan.pdf"});
    EXPECT_TRUE(QDir(results).isEmpty());
}

TEST_F(PDFKeywords, CodesOfTheStep) {
    constexpr qint64 kMB = 1024 * 1024;
    struct Case {
        const char* name;
        qint64 pdfSize, free;
        int32_t searchable;
        bool systemDisk;
        int32_t helper; // what the helper answers
        bool moveOk;
        int renameFailures; // failed renames before one succeeds
        int32_t code;
        bool helperCalled, inPlace, replaced;
    };
    const Case cases[] = {
        {"100 MB with 250 MB free", 100 * kMB, 250 * kMB, 0, true, 0, true, 0, kKeywordsNoSpace, false, false,
         false},
        {"exactly three times free", 100, 300, 0, true, 0, true, 0, 0, true, true, false},
        {"system disk in place", 100, 1000, 0, true, 0, true, 0, 0, true, true, false},
        {"searchable run in place", 100, 1000, 1, false, 0, true, 0, 0, true, true, false},
        {"helper fails in place", 100, 1000, 0, true, -1, true, 0, kKeywordsHelperFailed, true, true, false},
        {"other volume", 100, 1000, 0, false, 0, true, 0, 0, true, false, true},
        {"helper fails, other volume", 100, 1000, 0, false, -1, true, 0, kKeywordsHelperFailed, true, false,
         false},
        {"move fails", 100, 1000, 0, false, 0, false, 0, kKeywordsNoSpace, true, false, false},
        {"rename fails once", 100, 1000, 0, false, 0, true, 1, 0, true, false, true},
        {"rename fails twice", 100, 1000, 0, false, 0, true, 2, kKeywordsNoSpace, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString d = tempDir("codes"), results = tempDir("results"), file = d + "/big.pdf";
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("source");
            ASSERT_TRUE(f.resize(c.pdfSize)); // sparse
        }
        const QByteArray before = readFile(file);
        QStringList outputs;
        int renames = 0;
        PDFKeywordSteps steps;
        steps.resultFolder = results;
        steps.freeSpace = [&](const QString&) { return c.free; };
        steps.isInSystemDisk = [&](const QString&) { return c.systemDisk; };
        steps.writeByProcess = [&](const QString& output, const QString& source, const QString&) {
            outputs << output;
            if (c.helper != 0) return c.helper;
            QFile::remove(output + ".new");
            QFile::copy(source, output + ".new");
            QFile f(output + ".new");
            f.open(QIODevice::Append);
            f.write("+keywords");
            f.close();
            ::rename(QFile::encodeName(output + ".new").constData(), QFile::encodeName(output).constData());
            return 0;
        };
        steps.move = [&](const QString& from, const QString& to) {
            return c.moveOk && QFile::rename(from, to);
        };
        steps.rename = [&](const QString& from, const QString& to) {
            if (renames++ < c.renameFailures) return false;
            return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
        };
        EXPECT_EQ(addKeyWordsToPDF({"k"}, file, c.searchable, " #Osprey", steps), c.code);
        EXPECT_EQ(!outputs.isEmpty(), c.helperCalled);
        if (!outputs.isEmpty()) {
            EXPECT_EQ(outputs.first(), c.inPlace ? file : results + "/big.pdf");
        }
        const QByteArray after = readFile(file);
        if (c.replaced || (c.inPlace && c.helper == 0)) {
            EXPECT_TRUE(after.endsWith("+keywords"));
        } else {
            EXPECT_EQ(after, before) << "the original is kept";
        }
        // Nothing is left beside the file or in the result folder.
        EXPECT_EQ(QDir(d).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"big.pdf"});
        EXPECT_TRUE(QDir(results).isEmpty());
    }
}

TEST_F(PDFKeywords, AnAttributeListThatCannotBeWrittenOrNoTemporaryFolder) {
    // A folder where the list should go.
    QFile::remove(tempFolder + "/scan.plist");
    ASSERT_TRUE(QDir().mkpath(tempFolder + "/scan.plist"));
    PDFKeywordSteps steps;
    bool called = false;
    steps.writeByProcess = [&](const QString&, const QString&, const QString&) { return called = true, 0; };
    EXPECT_EQ(addKeyWordsToPDF({"k"}, pdf, 0, "", steps), kKeywordsListFailed);
    EXPECT_FALSE(called);
    QDir(tempFolder).removeRecursively();
    // The temporary folder's place is taken by a file: nothing is done.
    writeFile(tempFolder, "x");
    EXPECT_EQ(addKeyWordsToPDF({"k"}, pdf, 0, "", steps), 0);
    EXPECT_FALSE(called);
    EXPECT_EQ(readFile(pdf), original);
    QFile::remove(tempFolder);
}

TEST_F(PDFKeywords, TheHelperProgram) {
    // Found beside the program, or where the environment says.
    int argc = 1;
    char name[] = "keyword-tests";
    char* argv[] = {name, nullptr};
    std::optional<QCoreApplication> app;
    if (!QCoreApplication::instance()) app.emplace(argc, argv);
    ::unsetenv("QV_CREATE_MARKER_PDF_PATH");
    EXPECT_EQ(createMarkerPDFProgram(), QCoreApplication::applicationDirPath() + "/QVCreateMarkerPDF");
    ::setenv("QV_CREATE_MARKER_PDF_PATH", QV_CREATE_MARKER_PDF_PATH, 1);
    EXPECT_EQ(createMarkerPDFProgram(), QV_CREATE_MARKER_PDF_PATH);

    const QString args = dir + "/args.sh", failing = dir + "/fail.sh", slow = dir + "/slow.sh";
    writeFile(args, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.txt\"\n", true);
    writeFile(failing, "#!/bin/sh\necho 'broken input' >&2\nexit 3\n", true);
    writeFile(slow, "#!/bin/sh\nexec sleep 60\n", true);
    EXPECT_EQ(writeToURLByProcess("/o u t.pdf", "/s;rc.pdf", "/l $(x).plist", args), 0);
    EXPECT_EQ(readFile(args + ".txt"), "/s;rc.pdf\n/l $(x).plist\n/o u t.pdf\n")
        << "one argument each, no shell";
    EXPECT_EQ(writeToURLByProcess("/o.pdf", "/s.pdf", "/l.plist", failing), kKeywordsHelperFailed);
    EXPECT_EQ(writeToURLByProcess("/o.pdf", "/s.pdf", "/l.plist", dir + "/missing"), kKeywordsHelperFailed);
    EXPECT_EQ(writeToURLByProcess("/o.pdf", "/s.pdf", "/l.plist", slow, std::chrono::milliseconds(200)),
              kKeywordsHelperFailed);
    // The real helper refuses a list it cannot read and leaves the file.
    EXPECT_EQ(writeToURLByProcess(pdf, pdf, dir + "/none.plist"), kKeywordsHelperFailed);
    EXPECT_EQ(readFile(pdf), original);
}

} // namespace
