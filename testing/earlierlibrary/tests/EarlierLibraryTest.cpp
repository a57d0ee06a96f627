// The earlier products' libraries the generator makes, read back with tools nobody here wrote:
// pdfinfo and qpdf for the PDFs, plistutil for the page records, file for the picture types.
#include "qv/testing/EarlierLibrary.h"

#include "qv/plist/Archive.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

using qv::testing::EarlierLibrary;

namespace {

// Runs a program to its end and returns its standard output as text. The exit code is handed back
// only when the caller passes a place for it; a crash comes back as -1, so it can't pass for a
// clean exit.
QString output(const QString& program, const QStringList& args, int* code = nullptr) {
    QProcess p;
    p.start(program, args);
    // Has to come before the reads below, since the exit status and the complete output exist only
    // once the program has ended.
    p.waitForFinished(60000);
    if (code) *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Takes the number from pdfinfo's "Pages:" line: mid(6) drops the six characters of the label and
// trimmed() the padding, so "Pages:   3" gives 3. Without such a line the result is -1, which no
// expected page count equals.
int pdfPages(const QString& path) {
    for (const QString& line : output("pdfinfo", {path}).split('\n'))
        if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
    return -1;
}

// Only the exit code counts here; qpdf also leaves with a nonzero one for mere warnings, so a file
// with warnings fails too.
bool pdfChecks(const QString& path) {
    int code = -1;
    output("qpdf", {"--check", path}, &code);
    return code == 0;
}

// The type is judged from the file's bytes, not its extension. --brief leaves out the file name
// and trimmed() the line end, so the result compares directly with "image/jpeg".
QString mimeType(const QString& path) {
    return output("file", {"--brief", "--mime-type", path}).trimmed();
}

// ASSERT_TRUE can't be used in a function that returns a value, so a failure is recorded here and
// null returned; each test must assert the pointer before using it.
std::unique_ptr<EarlierLibrary> make() {
    QString error;
    auto lib = EarlierLibrary::make(QString::fromStdString(qv::testing::makeTempDir("earlier")), &error);
    EXPECT_TRUE(lib) << error.toStdString();
    return lib;
}

// The organizer's tree: the PDF and its records beside it, the collections' pages, and the page
// records of each crop-mode family with their archived scan parameters.
TEST(EarlierLibrary, OrganizerTreeHoldsWhatTheOrganizerLeaves) {
    const auto lib = make();
    ASSERT_TRUE(lib);
    for (const QString& f : lib->folders)
        EXPECT_TRUE(QFileInfo(f).isDir()) << f.toStdString();
    EXPECT_EQ(pdfPages(lib->pdf), 1);
    EXPECT_TRUE(pdfChecks(lib->pdf));
    EXPECT_EQ(mimeType(QFileInfo(lib->pdf).path() + "/.organizer/Plan A.pdf/1.jpg"), "image/jpeg");
    // Asking for XML output lets the keys be searched as plain text, whichever plist format the
    // file is stored in.
    const QString info = output(
        "plistutil", {"-f", "xml", "-i", QFileInfo(lib->pdf).path() + "/.organizer/Plan A.pdf/info.plist"});
    EXPECT_TRUE(info.contains("<key>OriginalUpdateDate</key>")) << info.toStdString();
    EXPECT_TRUE(info.contains("<key>OriginalFileSize</key>")) << info.toStdString();

    // entryList sorts by name by default, so this compares the exact set: an extra or missing
    // picture fails.
    EXPECT_EQ(QDir(lib->collection).entryList(QDir::Files), (QStringList{"1.jpg", "2.jpg", "3.jpg"}));
    for (const QString& p : QDir(lib->collection).entryList(QDir::Files))
        EXPECT_EQ(mimeType(lib->collection + '/' + p), "image/jpeg");
    // The name says JPEG while the content is PNG.
    EXPECT_EQ(mimeType(lib->pngInJpeg + "/2.jpg"), "image/png");

    ASSERT_EQ(lib->books.size(), 3u);
    std::vector<int> modes;
    for (const auto& b : lib->books) {
        SCOPED_TRACE(b.document.toStdString());
        modes.push_back(b.cropMode);
        EXPECT_EQ(pdfPages(b.document), b.pages);
        ASSERT_EQ(b.records.size(), b.pages);
        const QString xml = output("plistutil", {"-f", "xml", "-i", b.records.front()});
        // The line break and single tab are plistutil's layout for a key of the outermost
        // dictionary, so a nested "Crop Mode" would not match.
        EXPECT_TRUE(xml.contains(QString("<key>Crop Mode</key>\n\t<integer>%1</integer>").arg(b.cropMode)))
            << xml.toStdString();
        // Mode 5 keeps its image entries under a different key from modes 3 and 4.
        EXPECT_TRUE(
            xml.contains(b.cropMode == 5 ? "<key>Cut Image Info</key>" : "<key>Book Image Info</key>"));
        EXPECT_TRUE(xml.contains("<key>Scanned Settings</key>\n\t<data>"));
        // Every path a record names lies beside it.
        const QVariantMap body = qv::plist::readPlist(b.records.front()).toMap();
        // Only the first image entry is followed; value(0) yields an empty map instead of failing
        // when the array is empty.
        const QVariantMap entry =
            body.value(b.cropMode == 5 ? "Cut Image Info" : "Book Image Info").toList().value(0).toMap();
        for (const char* key :
             {"Result File Path", "Preview Image Path", "Book Model Info", "Original Image Path"})
            if (entry.contains(key)) {
                // The recorded paths are relative to the record folder. An empty path would name
                // the folder itself and fail isFile().
                EXPECT_TRUE(QFileInfo(b.recordFolder + '/' + entry.value(key).toString()).isFile()) << key;
            }
        QString tag;
        const auto settings =
            qv::plist::unarchiveRecord(body.value("Scanned Settings").toByteArray(), {"ImageParam"}, &tag);
        ASSERT_TRUE(settings);
        EXPECT_EQ(settings->size(), 29);
        EXPECT_EQ(settings->value("_bDarkMode").toInt(), 2);
        EXPECT_EQ(settings->value("_uiFileFormat").toInt(), 0);
    }
    // Checks the order as well as the modes: one book each for 3, 4 and 5.
    EXPECT_EQ(modes, (std::vector<int>{3, 4, 5}));
}

// The cards' images are the product's one-page PDFs, the missing back named but absent; the
// receipts' images lie in the body folder under the names their records give.
TEST(EarlierLibrary, CardsAndReceiptsNameTheirImages) {
    const auto lib = make();
    ASSERT_TRUE(lib);
    struct Card {
        const qv::testing::EarlierCard& card;
        // Whether the card's JSON names a back image, which says nothing about the file being
        // there: missingBack has true.
        bool back;
    };
    for (const Card& c :
         {Card{lib->faceOnly, false}, Card{lib->faceAndBack, true}, Card{lib->missingBack, true}}) {
        const QJsonObject o = QJsonDocument::fromJson(c.card.json.toUtf8()).object();
        // The JSON holds a bare file name, while the card holds the full path.
        EXPECT_EQ(lib->cards + "/Images/" + o.value("face_image_file").toString(), c.card.face);
        EXPECT_EQ(pdfPages(c.card.face), 1);
        EXPECT_EQ(o.contains("back_image_file"), c.back);
        if (!c.card.back.isEmpty()) {
            EXPECT_EQ(pdfPages(c.card.back), 1);
        }
    }
    EXPECT_FALSE(QFileInfo::exists(lib->cards + "/Images/1003_back.pdf"));
    EXPECT_TRUE(QFileInfo(lib->cards + "/Files/1002/notes.txt").isFile());

    EXPECT_EQ(lib->threeJpegs.images.size(), 3);
    EXPECT_EQ(lib->jpegAndT.images.size(), 2);
    for (const auto* r : {&lib->threeJpegs, &lib->jpegAndT}) {
        // Stops here on a mismatch because the loop indexes both lists with the same i.
        ASSERT_EQ(r->imageJson.size(), r->images.size());
        for (int i = 0; i < r->images.size(); ++i) {
            const QJsonObject o = QJsonDocument::fromJson(r->imageJson[i].toUtf8()).object();
            EXPECT_EQ(lib->receipts + "/qvrimg/body/" + o.value("ImageFile").toString(), r->images[i]);
            // Page numbers start at 1, so the image at index 0 is page 1.
            EXPECT_EQ(o.value("PageNumber").toInt(), i + 1);
            EXPECT_EQ(mimeType(r->images[i]), "image/jpeg");
        }
    }
    // The second image has a name starting with "T", yet the loop above expects JPEG content of it
    // as well.
    EXPECT_TRUE(QFileInfo(lib->jpegAndT.images[1]).fileName().startsWith('T'));
}

} // namespace
