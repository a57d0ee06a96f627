// Card and receipt result files as the image-processing server writes them, read back into the
// engine's recognition result: the first block's field lines, their length limits and the
// receipt's currency; and the lines of a run's recognition error log.
#include "OCRControllerPro.h"
#include "OcrResultStore.h"

#include "OcrResultStore/OcrResultStore.h"
#include "qv/testing/TestEnv.h"

#include <QFile>

#include <gtest/gtest.h>

#include <vector>

using qv::reg::OcrResultStore;

namespace {

// A result file of one block whose lines are (field type, text).
QString writeResult(const std::vector<std::pair<int, QString>>& lines) {
    // Numbers the files within this process, so a second call does not overwrite a result another
    // call wrote.
    static int counter = 0;
    // Owns the characters the records point to, so it has to live until the save below. When it
    // grows, the inner vectors are moved and keep their buffers, which leaves the pointers already
    // stored in records valid.
    std::vector<std::vector<wchar_t>> texts;
    std::vector<_OcrLineResults> records(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        // One element per code point, not per UTF-16 unit: the emoji used below is a single
        // element here and becomes two units once it is back in a QString.
        const QList<uint> ucs4 = lines[i].second.toUcs4();
        texts.emplace_back(ucs4.begin(), ucs4.end());
        // The record carries a bare pointer and no length, so the text has to end in a zero.
        texts.back().push_back(0);
        records[i].type = lines[i].first;
        records[i].text = texts.back().data();
    }
    // Value-initialised, so the fields not set here are zero rather than stack garbage.
    _OcrBlockResults block{};
    block.lineCount = int32_t(records.size());
    block.arrayLineResults = records.data();
    _OcrPageResults page{};
    page.blockCount = 1;
    page.arrayBlockResults = &block;
    const QString path =
        QString::fromStdString(qv::testing::testRoot()) + QStringLiteral("/result-%1.bin").arg(++counter);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a QString.
    EXPECT_EQ(SaveOCRResultFile(&page, QFile::encodeName(path).constData()), 0);
    return path;
}

QString repeat(const char* unit, int times) {
    return QString::fromUtf8(unit).repeated(times);
}

} // namespace

TEST(ResultMeta, CardFieldsAreReadTrimmedAndCutToTheirLimits) {
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    // The blank line comes first among the three of type 7, so taking simply the first line, or
    // the last, would fail the test.
    const auto result = OcrResultStore::loadOCRResultFile({writeResult({{7, "  "},
                                                                        {7, " 03-1234-5678\t"},
                                                                        {7, "06-0000-0000"},
                                                                        {4, repeat("a", 63) + emoji},
                                                                        {1, repeat("b", 130)},
                                                                        {10, repeat("c", 300)}})},
                                                          2, 0);
    ASSERT_TRUE(result);
    const QVariantMap& meta = result->_metaDataInfo;
    // The first non-empty telephone line remains, without its spaces and tab.
    EXPECT_EQ(meta.value("7").toString(), "03-1234-5678");
    // A name of 65 units is cut to 64 only by leaving the last character out whole.
    EXPECT_EQ(meta.value("4").toString(), repeat("a", 63));
    // The limits differ by field: 130 units come back as 128 here, and 300 as 255 below.
    EXPECT_EQ(meta.value("1").toString().size(), 128);
    EXPECT_EQ(meta.value("10").toString().size(), 255);
}

TEST(ResultMeta, ReceiptLimitsFollowTheScanModeAndTheCurrencyHasThreeLetters) {
    // The lengths lie between the limits of the two modes, so each mode cuts a different field:
    // mode 0 cuts the vendor from 90 to 80 and leaves the date at 35, mode 1 leaves the vendor at
    // 90 and cuts the date to 31.
    const QString path =
        writeResult({{1, repeat("v", 90)}, {5, repeat("d", 35)}, {10, "EURO"}, {7, "123456"}});
    const struct {
        int64_t scanMode;
        qsizetype vendor, date;
    } cases[] = {{0, 80, 35}, {1, 90, 31}};
    for (const auto& c : cases) {
        const auto result = OcrResultStore::loadOCRResultFile({path}, 3, c.scanMode);
        ASSERT_TRUE(result);
        const QVariantMap& meta = result->_metaDataInfo;
        // The scan mode is streamed into the failure message, since both cases run through the
        // same lines.
        EXPECT_EQ(meta.value("1").toString().size(), c.vendor) << c.scanMode;
        EXPECT_EQ(meta.value("5").toString().size(), c.date) << c.scanMode;
        EXPECT_EQ(meta.value("10").toString(), "EUR");
        EXPECT_EQ(meta.value("7").toString(), "1234");
    }
}

// Covers two failures: a file that exists but holds no result, and a path with no file behind it.
TEST(ResultMeta, AFileTheLibraryRefusesGivesNoResult) {
    const QString path = QString::fromStdString(qv::testing::testRoot()) + "/not-a-result.bin";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("plain text, no result");
    // Closing flushes the buffered text, so the loader, which opens the file by its path, finds it
    // on disk.
    f.close();
    EXPECT_FALSE(OcrResultStore::loadOCRResultFile({path}, 3, 0));
    EXPECT_FALSE(OcrResultStore::loadOCRResultFile({path + ".gone"}, 2, 0));
}

TEST(OcrErrorLog, OneLinePerFailureInRecordingOrderWithItsKind) {
    using qv::reg::QVContentType;
    const QDateTime when(QDate(2026, 3, 29), QTime(1, 59, 59));
    // The entries differ just in type, invoice flag and title; the shared fixed time keeps the
    // expected text the same on every run.
    auto failure = [&](QVContentType type, int64_t invoice, const char* title) {
        qv::reg::OCRErrorInfo e;
        e._contentID = "id";
        e._ocrDate = when;
        e._contentType = type;
        e._isInvoice = invoice;
        e._title = QString::fromUtf8(title);
        e._cause = "no server";
        return e;
    };
    // The first two entries have the same content type and differ in the invoice flag, which alone
    // turns Receipt into Invoice.
    const QByteArray log = qv::reg::ocrErrorLogData(
        {failure(QVContentType::recepit, 1, "Bakery"), failure(QVContentType::recepit, 0, "Shop"),
         failure(QVContentType::Card, 0, "Supplier"), failure(QVContentType::Photo, 0, "Garden"),
         failure(QVContentType::Doc, 0, "Minutes")});
    // Compares the whole log at once, so the order of the entries and the newline after the last
    // one are checked too.
    EXPECT_EQ(QString::fromUtf8(log),
              "OcrTime=2026/03/29 01:59:59, DocType=Invoice, Title=Bakery, Cause=no server\n"
              "OcrTime=2026/03/29 01:59:59, DocType=Receipt, Title=Shop, Cause=no server\n"
              "OcrTime=2026/03/29 01:59:59, DocType=Card, Title=Supplier, Cause=no server\n"
              "OcrTime=2026/03/29 01:59:59, DocType=Photo, Title=Garden, Cause=no server\n"
              "OcrTime=2026/03/29 01:59:59, DocType=Document, Title=Minutes, Cause=no server\n");
}
