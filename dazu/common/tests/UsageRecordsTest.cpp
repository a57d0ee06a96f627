// The usage-statistics records: rows written by the CSV writer into a private home and parsed back,
// events caught by a recording intake.
#include "dazu/common/CLCommon.h"
#include "dazu/common/QVHCommon.h"
#include "dazu/common/QVInfoGatherForDazuChange.h"

#include "qv/Paths.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace qv::dazu;
using qv::testing::waitUntil;

namespace {

// Expected digests come from the same function the records use. The tests therefore check which
// value is digested and where it ends up, not the algorithm itself.
QString sha(const QString& s) {
    return QVInfoGatherForDazuChange::hmacSha256Encrypt(s);
}

// The functions under test are free functions that write through a shared writer. Each test gets
// its own writer with a fresh folder, a consent switch and a list that catches the events, so rows
// and events can be read back without touching real data.
class UsageRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = QString::fromStdString(qv::testing::makeTempDir("info"));
        QVInfoGatherCSVWriter::Config config;
        config.folder = folder;
        config.appVersion = QStringLiteral("1.0");
        // Read at each call and not copied, so a test can withdraw consent in the middle by
        // changing the member.
        config.isAllowed = [this] { return allowed; };
        config.eventSink = [this](const QVariantMap& e) { events << e; };
        config.accountName = [] { return std::optional<QString>(QStringLiteral("user@example.com")); };
        writer = std::make_shared<QVInfoGatherCSVWriter>(config);
        QVInfoGatherForDazuChange::setShareInstance(writer);
        QVProfileCommon::firstScannerSerial() = [] {
            return std::optional<QString>(QStringLiteral("SN-0001"));
        };
        resetHomeFlags();
    }
    // The writer's callbacks hold a pointer to this fixture, so the shared instance is dropped
    // before the fixture is destroyed.
    void TearDown() override { QVInfoGatherForDazuChange::setShareInstance(nullptr); }

    // The rows of a statistics file, each split into its columns; the header lines are left out.
    QList<QStringList> rows(qint64 changeType, const QString& version) const {
        QFile file(*writer->filePath(changeType, version));
        // A file that was never written gives no rows, so a test sees a wrong count here and not a
        // crash.
        if (!file.open(QIODevice::ReadOnly)) return {};
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        QList<QStringList> out;
        // The first seven lines, 0 to 6, are the header that header() returns; data starts at
        // index 7. The line break at the end leaves an empty last piece, which is skipped.
        for (int i = 7; i < lines.size(); ++i)
            if (!lines[i].isEmpty()) out << lines[i].split(u',');
        return out;
    }
    QStringList header(qint64 changeType, const QString& version) const {
        QFile file(*writer->filePath(changeType, version));
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split(u'\n').mid(0, 7);
    }

    QString folder;
    bool allowed = true;
    QList<QVariantMap> events;
    std::shared_ptr<QVInfoGatherCSVWriter> writer;
};

// The smallest description of a file the records work with. In these tests fileType 1 stands for a
// PDF and 2 for an image.
QVariantMap content(const QString& id, int docType, int fileType) {
    return {{"contentId", id}, {"docType", docType}, {"fileType", fileType}};
}

// Content rows: Date, Action, ContentID, HasRaw, SrcDocType, DstDocType, OCRLan, SearchablePDF.
TEST_F(UsageRecordsTest, ContentRowsRenumberTypesLanguagesAndTheSearchableFlag) {
    struct Case {
        const char* name;
        QVariantMap file;
        QVariantMap info;
        QStringList expected; // from Action on
    };
    // The document types are renumbered: 1 stays 1, 2 becomes 4, 4 becomes 3, and the unknown 9
    // becomes 0. A language depends on the kind of file as well: 11 gives 3 for a PDF document but
    // 0 for a PDF receipt, and 11 as text gives 0. The searchable flag survives for the PDF
    // document and is 0 for the JPEG receipt. DstDocType is written as passed in.
    const Case cases[] = {
        {"JPEG receipt, searchable asked",
         content("c1", 4, 2),
         {{"Action", 2}, {"OCRLan", 1015}, {"SearchablePDF", 1}},
         {"2", sha("c1"), "0", "3", "0", "58", "0"}},
        {"PDF document keeps the flag",
         content("c2", 1, 1),
         {{"Action", 2}, {"OCRLan", 11}, {"SearchablePDF", 1}, {"DstDocType", 3}},
         {"2", sha("c2"), "0", "1", "3", "3", "1"}},
        {"PDF table end",
         content("c3", 1, 1),
         {{"Action", 2}, {"OCRLan", 311}},
         {"2", sha("c3"), "0", "1", "0", "0", "0"}},
        {"receipt table no-OCR",
         content("c4", 4, 1),
         {{"Action", 2}, {"OCRLan", 9999}},
         {"2", sha("c4"), "0", "3", "0", "0", "0"}},
        {"PDF value on a receipt",
         content("c5", 4, 1),
         {{"Action", 2}, {"OCRLan", 11}},
         {"2", sha("c5"), "0", "3", "0", "0", "0"}},
        {"photo, language as text",
         content("c6", 2, 2),
         {{"Action", 2}, {"OCRLan", "11"}},
         {"2", sha("c6"), "0", "4", "0", "0", "0"}},
        {"no id, unknown type",
         QVariantMap{{"docType", 9}},
         {{"Action", 1}},
         {"1", "", "0", "0", "0", "0", "0"}},
    };
    for (const Case& c : cases)
        changeContentLog({c.file}, c.info);
    const QList<QStringList> got = rows(0, "01");
    // Each call adds one row, so row i belongs to case i. The count is asserted first because the
    // loop uses it to index the table.
    ASSERT_EQ(got.size(), int(std::size(cases)));
    for (int i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(got[i].size(), 8);
        EXPECT_EQ(got[i].mid(1), cases[i].expected);
        EXPECT_EQ(got[i][0].size(), 17) << got[i][0].toStdString(); // yy/MM/dd HH:mm:ss
    }
    const QStringList head = header(0, "01");
    EXPECT_EQ(head.value(0), "Version: 01");
    EXPECT_EQ(head.value(1), "APP: Quvindra Zove 1.0");
    // "ID2: " has 5 characters, and a SHA-256 digest in hexadecimal has 64.
    EXPECT_TRUE(head.value(4).startsWith("ID2: ") && head.value(4).size() == 5 + 64);
}

TEST_F(UsageRecordsTest, RowsWithoutTheirRequiredKeysOrWithoutConsentAreNotWritten) {
    // This call lacks Action and the next one lacks MetaType. Each is enough to drop the row, and
    // the file isn't even created.
    changeContentLog({content("a", 1, 1)}, {{"OCRLan", 10}});
    changeImageLog({content("a", 1, 1)}, {{"Action", 1}, {"ImageID", "p1"}});
    EXPECT_FALSE(QFile::exists(*writer->filePath(0, "01")));
    EXPECT_FALSE(QFile::exists(*writer->filePath(1, "02")));

    // The calls below carry the keys that were missing above, so consent is the one thing that can
    // hold them back.
    allowed = false;
    changeContentLog({content("a", 1, 1)}, {{"Action", 2}});
    changeImageLog({content("a", 1, 1)}, {{"Action", 1}, {"ImageID", "p1"}, {"MetaType", 3}});
    sendChangeContentDataLog({content("a", 1, 1)}, {{"Operation", 2}}, 0);
    changeContentLogForDocTypeChange({content("a", 1, 1)}, {}, 3, {}, {});
    // Events of a type change are queued, so the loop has to run once before an empty list means
    // anything.
    QCoreApplication::processEvents();
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(events.isEmpty());
}

// Image rows: Date, Action, ContentID, ImageID, HasRaw, SrcDocType, MetaType.
TEST_F(UsageRecordsTest, AnInvoiceReceiptCountsAsFiveOnlyWhileTheFlagIsSet) {
    QVariantMap invoice = content("r1", 4, 2);
    // This mark alone changes nothing: the first row still says 3. It takes the mark and the home
    // flag together to get 5, so r2, which has no mark, stays at 3 with the flag on.
    invoice.insert("reserveInteger0", 1);
    const QVariantMap info{{"Action", 1}, {"ImageID", "page-1"}, {"MetaType", 7}};
    changeImageLog({invoice}, info);
    homeFlags().isCondorEZRAdd = [] { return true; };
    changeImageLog({invoice, content("r2", 4, 2)}, info);
    const QList<QStringList> got = rows(1, "02");
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(got[0].mid(1), (QStringList{"1", sha("r1"), "page-1", "0", "3", "7"}));
    // Column 5 is SrcDocType, counted from the date at 0.
    EXPECT_EQ(got[1][5], "5");
    EXPECT_EQ(got[2][5], "3");
}

TEST_F(UsageRecordsTest, ATypeChangeReportsTheTargetOnlyForChangedContentsAndSendsItsEventsLater) {
    const QVariantList oldFiles{content("a", 1, 1), content("b", 4, 2)};
    // Names "a" as the one changed content, so "b" gets the target 0 in the first call. The entry
    // in the second call has no OldContent, and there both rows get the target.
    const QVariantList someChanged{
        QVariantMap{{"OldContent", content("a", 1, 1)}, {"NewContents", QVariantList()}}};
    changeContentLogForDocTypeChange(oldFiles, someChanged, 3, {{"a", 1}}, {});
    EXPECT_TRUE(events.isEmpty()); // queued on the GUI thread
    changeContentLogForDocTypeChange(oldFiles, {QVariantMap{{"NewContents", QVariantList()}}}, 3, {}, {});
    const QList<QStringList> got = rows(0, "01");
    ASSERT_EQ(got.size(), 4);
    // The third value is HasRaw, taken from the map that lists "a" with 1. The target type 3 is
    // renumbered to 2 like a source type.
    EXPECT_EQ(got[0].mid(1), (QStringList{"1", sha("a"), "1", "1", "2", "0", "0"}));
    EXPECT_EQ(got[1].mid(1), (QStringList{"1", sha("b"), "0", "3", "0", "0", "0"}));
    EXPECT_EQ(got[2][5], "2");
    EXPECT_EQ(got[3][5], "2");

    // Two calls with two files each make four events. They arrive through the event loop, so the
    // test waits for the number before looking at the first one.
    ASSERT_TRUE(waitUntil([&] { return events.size() == 4; }, 10000));
    const QVariantMap e = events.first();
    EXPECT_EQ(e.value("EventName").toString(), "Func_ChangeContent_End");
    EXPECT_EQ(e.value("OcrMode").toInt(), 99);
    EXPECT_EQ(e.value("TextInfoInPDF").toInt(), 0);
    EXPECT_EQ(e.value("Operation").toInt(), 1);
    EXPECT_EQ(e.value("DocumentType").toInt(), 1);
    EXPECT_EQ(e.value("AfterChangeDocumentType").toInt(), 2);
    EXPECT_EQ(e.value("ContentID").toString(), sha("a"));
    EXPECT_EQ(e.value("Serial").toString(), sha("SN-0001"));
    // The account leaves only as its digest.
    EXPECT_EQ(e.value("Account").toString(), sha("user@example.com"));
}

// The same information is sent for an image, a PDF and a content without a file type. OcrMode and
// TextInfoInPDF become 0 for the image and are kept for the other two.
TEST_F(UsageRecordsTest, ReRecognitionEventsZeroThePdfOnlyValuesOfImageContents) {
    const QVariantMap info{{"Operation", 2}, {"OcrMode", 3}, {"TextInfoInPDF", 1}};
    sendChangeContentDataLog({content("j", 1, 2), content("p", 1, 1), QVariantMap{{"contentId", 5}}}, info,
                             0);
    // Checked without running the event loop: unlike the events of a type change, these are
    // delivered during the call.
    ASSERT_EQ(events.size(), 3);
    EXPECT_EQ(events[0].value("OcrMode").toInt(), 0);
    EXPECT_EQ(events[0].value("TextInfoInPDF").toInt(), 0);
    EXPECT_EQ(events[1].value("OcrMode").toInt(), 3);
    EXPECT_EQ(events[1].value("TextInfoInPDF").toInt(), 1);
    EXPECT_EQ(events[1].value("AfterChangeDocumentType").toInt(), 0);
    // The id is the number 5 and not a text, so it is reported as "null" and not digested.
    EXPECT_EQ(events[2].value("ContentID").toString(), "null");
    EXPECT_EQ(events[2].value("OcrMode").toInt(), 3); // no file type: kept
}

TEST_F(UsageRecordsTest, AFullFileTakesNoMoreRows) {
    // The first row creates the file with its header, so the limit is tested on a file the writer
    // made itself.
    changeContentLog({content("a", 1, 1)}, {{"Action", 2}});
    const QString path = *writer->filePath(0, "01");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    // A whole kMaxFileSize is appended to what is already there, so the file is past the limit
    // whatever the header's length.
    file.write(QByteArray(QVInfoGatherCSVWriter::kMaxFileSize, 'x'));
    // Closing writes out the buffer; before that the size on disk could still be too small.
    file.close();
    const qint64 size = QFileInfo(path).size();
    changeContentLog({content("b", 1, 1)}, {{"Action", 2}});
    // The size is compared and not the rows, which also shows that the full file was neither cut
    // nor started again.
    EXPECT_EQ(QFileInfo(path).size(), size);
}

} // namespace
