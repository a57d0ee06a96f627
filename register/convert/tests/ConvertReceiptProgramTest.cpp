// The earlier receipt product's receipts through the real program: JPEG files, a JPEG collection
// or a PDF with their thumbnails, amounts, dates, options and the review tag; read back with
// sqlite3, cmp, qpdf and pdfinfo.
#include "ConvertProgram.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

using namespace qv::reg::testing;

namespace {

using ConvertReceipts = ConvertProgram;

// Gives the receipt's JSON with some keys added or replaced. Text that does not parse becomes an
// empty object, so the result would then hold the keys of more alone.
QString with(const QString& json, const QJsonObject& more) {
    QJsonObject o = QJsonDocument::fromJson(json.toUtf8()).object();
    for (auto it = more.begin(); it != more.end(); ++it)
        o.insert(it.key(), it.value());
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

QString imageJson(const QString& file, int page) {
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"ImageFile", file}, {"PageNumber", page}}).toJson(QJsonDocument::Compact));
}

TEST_F(ConvertReceipts, ReceiptsGoInAsJpegsCollectionsOrPdfs) {
    const QString homeID = homeFolderID();
    const auto& three = old->threeJpegs;
    // An empty root stands for the fixture's receipts folder; the "nobody" case passes the cards
    // folder instead, where the receipt's image folder is not found.
    auto receipt = [&](const char* session, const QString& json, const QStringList& images,
                       const QString& root = QString()) {
        return message("QVHC_CONVERT_RECEIPT", session,
                       {{"QVHC_SRC_META", json},
                        {"QVHC_SRC_IMAGE_META", images},
                        {"QVHC_SRC_ROOT_FOLDER", root.isEmpty() ? old->receipts : root},
                        {"QVHC_PARENT_FOLDER_ID", homeID}});
    };
    // Longer than the 80 characters that the store keeps of a vendor, so that the cut can be seen
    // below.
    const QString vendor100(100, u'V');
    // All cases go in one batch, each with its own session for the reply and its own vendor for
    // finding its row later. Apart from "pdf", they vary the three-JPEG receipt, so a difference
    // in the outcome comes from the changed keys, images or root.
    const auto got = convert(
        {receipt("three", three.json, three.imageJson),
         receipt("pdf", old->jpegAndT.json, old->jpegAndT.imageJson),
         receipt("one",
                 with(three.json, {{"Vendor_Name", "Single"},
                                   {"Unchecked", 0},
                                   {"Amount", "12.5 yen"},
                                   {"ReceiptDate", "2016-13-01 10:00:00"},
                                   {"Category_Name", "Food"},
                                   {"Subcategory_Name", "Lunch"},
                                   {"TaxType", 1}}),
                 {three.imageJson[0]}),
         receipt("gap", with(three.json, {{"Vendor_Name", vendor100}}),
                 {three.imageJson[0], imageJson("", 2), three.imageJson[2]}),
         receipt("nobody", with(three.json, {{"Vendor_Name", "Nobody"}}), three.imageJson, old->cards),
         receipt("missing", with(three.json, {{"Vendor_Name", "Missing"}}),
                 {three.imageJson[0], imageJson("gone.jpg", 2)}),
         receipt("failsafe", with(three.json, {{"Vendor_Name", "Failsafe"}, {"OCRPageNumber", QJsonValue()}}),
                 {three.imageJson[0]})});
    // "nobody" and "missing" belong here too: a receipt whose images can't be found still succeeds
    // with code 0, and the problem is told in the error rows alone.
    for (const char* s : {"three", "pdf", "one", "gap", "nobody", "missing"})
        EXPECT_EQ(got.at(s).value("ERROR_CODE").toLongLong(), 0)
            << s << lines(got.at(s)).join('\n').toStdString();
    EXPECT_TRUE(
        lines(got.at("nobody")).value(0).startsWith("11 Receipt image body folder not exist. filePath="))
        << lines(got.at("nobody")).join('\n').toStdString();
    EXPECT_TRUE(lines(got.at("missing")).value(0).startsWith("10 Receipt image not exist."))
        << lines(got.at("missing")).join('\n').toStdString();
    // The null OCRPageNumber makes the whole request fail, unlike the missing images above.
    EXPECT_NE(got.at("failsafe").value("ERROR_CODE").toLongLong(), 0);
    EXPECT_TRUE(lines(got.at("failsafe")).value(0).startsWith("14 Failsafe."));
    stopEngine();

    // Reads a column of the receipt whose title ends with the vendor, since a title may begin with
    // the date, as in "2016-04-01_Shop One". The docCollection condition leaves out the page rows
    // of a collection, which would otherwise give several results.
    const auto field = [&](const QString& vendorLike, const QString& what) {
        return sql("SELECT " + what +
                   " FROM Content c WHERE c.docType = 4 AND c.docCollection IS NULL AND c.title LIKE '%" +
                   vendorLike + "'");
    };
    // Three JPEGs: three files under the receipt's name, a collection of three page receipts.
    const QString threePk = field("Shop One", "c.Z_PK");
    // The key is spliced into the next statements, and an empty one would make them invalid SQL.
    ASSERT_FALSE(threePk.isEmpty());
    EXPECT_EQ(field("Shop One", "c.fileType || '|' || c.totalPages || '|' || c.amount || '|' || c.tax"),
              "3|3|1.0|0.0");
    // The inner query sorts the pages before group_concat joins them. The first file has the plain
    // name and page n after it the suffix n - 1, so page 3 ends in _002.
    EXPECT_EQ(sql("SELECT group_concat(pageNumber || ':' || fileName, ',') FROM (SELECT * FROM Content WHERE "
                  "docCollection = " +
                  threePk + " ORDER BY pageNumber)"),
              "1:2016-04-01_Shop One.jpg,2:2016-04-01_Shop One_001.jpg,3:2016-04-01_Shop One_002.jpg");
    EXPECT_EQ(qv::reg::testing::run("cmp", {three.images[1], home + "/2016-04-01_Shop One_001.jpg"}), 0);
    const QString threeId = field("Shop One", "c.contentId");
    QStringList thumbs;
    QDirIterator it(user.suite + "/Managed", {"*.thumbnail.jpg"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        // The content's ID is part of its thumbnail folder's path, which keeps out the thumbnails
        // of the other receipts.
        if (f.contains(threeId)) thumbs << QFileInfo(f).fileName();
    }
    // The directory iterator promises no order, so the names are sorted before the comparison.
    thumbs.sort();
    EXPECT_EQ(thumbs, (QStringList{"1.thumbnail.jpg", "2.thumbnail.jpg", "3.thumbnail.jpg"}));
    // Unchecked 1 tags the receipt.
    EXPECT_EQ(field("Shop One", "(SELECT count(*) FROM Z_Content_labels j WHERE j.Z_SRC = c.Z_PK)"), "1");
    // A "T" image makes one PDF of both pages.
    const QString pdf = home + "/2016-04-01_Shop Two.pdf";
    EXPECT_EQ(field("Shop Two", "c.fileType || '|' || c.totalPages || '|' || c.fileName"),
              "1|2|2016-04-01_Shop Two.pdf");
    // Exit status 0 means that qpdf found neither errors nor warnings in the merged file.
    EXPECT_EQ(qv::reg::testing::run("qpdf", {"--check", pdf}), 0);
    QByteArray info;
    qv::reg::testing::run("pdfinfo", {pdf}, &info);
    EXPECT_TRUE(QString::fromUtf8(info).contains(QRegularExpression("Pages: +2\\n"))) << info.toStdString();
    // One JPEG: file type 2 of one page; an amount before letters; a month 13 leaves no date; the
    // options of the receipt.
    EXPECT_EQ(
        field("Single",
              "c.fileType || '|' || c.totalPages || '|' || c.amount || '|' || ifnull(c.receiptDate, 'none')"),
        "2|1|12.5|none");
    EXPECT_EQ(field("Single", "(SELECT count(*) FROM Z_Content_labels j WHERE j.Z_SRC = c.Z_PK)"), "0");
    // Joining with || gives NULL if any part is NULL, so a missing category, parent or tax type
    // fails the whole comparison. The subcategory must hang under the category of the same
    // receipt, and the TaxType 1 of the JSON is stored as the row with code 2.
    EXPECT_EQ(
        field("Single",
              "(SELECT value FROM Category WHERE Z_PK = c.category) || '|' || (SELECT s.value || '<' || "
              "p.value FROM Category s JOIN Category p ON s.parent = p.Z_PK WHERE s.Z_PK = c.subcategory) "
              "|| '|' || (SELECT code FROM TaxType WHERE Z_PK = c.taxType)"),
        "Food|Lunch<Food|2");
    // An empty image name is skipped: two files, thumbnails 1 and 2; the vendor cut to 80.
    EXPECT_EQ(field(vendor100.left(40),
                    "c.fileType || '|' || c.totalPages || '|' || (SELECT length(value) FROM Vendor "
                    "WHERE Z_PK = c.vendor)"),
              "3|2|80");
    // No body folder, or an image missing: the receipt goes in without files.
    EXPECT_EQ(field("Nobody", "c.fileType || '|' || c.totalPages || '|' || ifnull(c.fileName, '')"), "4|3|");
    // Two images were named and one was missing: the page count keeps both, though no file was
    // taken in.
    EXPECT_EQ(field("Missing", "c.fileType || '|' || c.totalPages"), "4|2");
    // For "Missing" this also covers the first image, which does exist: one missing page keeps the
    // others out of the home folder.
    EXPECT_TRUE(QDir(home).entryList({"*Missing*", "*Nobody*", "*Failsafe*"}).isEmpty());
    EXPECT_EQ(field("Failsafe", "count(*)"), "0");
    // The journal has to be empty after the stop, for the refused receipt and those without files
    // as well.
    EXPECT_EQ(sql("SELECT count(*) FROM QVH_FILE_JOURNAL"), "0");
}

} // namespace
