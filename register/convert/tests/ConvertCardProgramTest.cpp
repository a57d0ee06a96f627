// The earlier card product's cards through the real program: each a PDF of face and back (or its
// face alone) under the card's name with every field in the store; read back with sqlite3,
// pdfinfo, cmp and pdftoppm.
#include "ConvertProgram.h"

#include "qv/Paths.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace qv::reg::testing;

namespace {

using ConvertCards = ConvertProgram;

// Fields in `more` replace those of the same name, since insert overwrites, and the card's other
// fields stay. Text that is no JSON object parses to an empty one, so the result then holds `more`
// alone.
QString with(const QString& json, const QJsonObject& more) {
    QJsonObject o = QJsonDocument::fromJson(json.toUtf8()).object();
    for (auto it = more.begin(); it != more.end(); ++it)
        o.insert(it.key(), it.value());
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// The count comes back as text; "none" stands for output without a "Pages:" line, as when pdfinfo
// cannot open the file, so a failure never equals a number.
QString pdfPages(const QString& pdf) {
    QProcess p;
    p.start("pdfinfo", {pdf});
    p.waitForFinished(30000);
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (line.startsWith("Pages:")) return line.mid(6).trimmed();
    return "none";
}

// The first page drawn small, as pdftoppm draws it.
QByteArray firstPage(const QString& pdf, int page = 1) {
    QProcess p;
    // Without an output name pdftoppm writes the picture to standard output. Equal -f and -l pick
    // a single page, and a fixed resolution in grey makes two drawings comparable byte by byte.
    p.start("pdftoppm", {"-f", QString::number(page), "-l", QString::number(page), "-r", "20", "-gray", pdf});
    p.waitForFinished(30000);
    return p.readAllStandardOutput();
}

// Six cards go through one conversion, each under a session name that finds its reply; the replies
// are checked first, then the store and the files once the engine has stopped.
TEST_F(ConvertCards, CardsBecomePdfsWithEveryField) {
    const QString homeID = homeFolderID();
    // Longer than both limits met below: the title keeps 64 characters, the company field 128.
    const QString company200(200, u'C');
    // 20 and 19 characters, joined by an underscore to 40: within the title's 64 but over the
    // label's 32.
    const QString longFirm = "Twenty_Letters_Firms", longName = "Nineteen_Letters_Nm";
    auto card = [&](const char* session, const QString& json) {
        return message("QVHC_CONVERT_NOMIRO", session,
                       {{"QVHC_SRC_META", json},
                        {"QVHC_SRC_ROOT_FOLDER", old->cards},
                        {"QVHC_PARENT_FOLDER_ID", homeID}});
    };
    // The numbers overflow 16 signed bits on purpose: 65537 - 65536 = 1 and 40000 - 65536 =
    // -25536. The address mixes all three line ends, and each, "\r\n" included, must become one
    // space.
    const auto got = convert(
        {card("face", with(old->faceOnly.json, {{"address", "1 Main St\r\nFloor 2\rRoom 3\nTown"},
                                                {"check", 65537},
                                                {"status", 40000},
                                                {"country", "Italy"},
                                                {"accept_date", 1000.0}})),
         card("both", with(old->faceAndBack.json, {{"country", "Atlantis"}, {"update_date", 2000.0}})),
         card("noback", old->missingBack.json),
         card("long", with(old->faceOnly.json, {{"company", longFirm},
                                                {"full_name", longName},
                                                {"cardid", "1002"},
                                                {"e_mail", company200}})),
         card("wide", with(old->faceOnly.json, {{"company", company200}})),
         card("escape", with(old->faceOnly.json,
                             {{"company", "Esc"}, {"face_image_file", "../Images/1001_face.pdf"}}))});
    // Trouble with a picture is told in the reply's lines and does not fail the card, so "noback"
    // and "escape" answer 0 too.
    for (const char* s : {"face", "both", "noback", "long", "wide", "escape"})
        EXPECT_EQ(got.at(s).value("ERROR_CODE").toLongLong(), 0)
            << s << lines(got.at(s)).join('\n').toStdString();
    // The part from " : at " on names a place in the source, so it is cut off before comparing.
    EXPECT_EQ(lines(got.at("noback")).value(0).section(" : at ", 0, 0),
              "2 Failure join PDFs. name=Crane_Jiro");
    EXPECT_TRUE(lines(got.at("escape")).value(0).startsWith("10 Face image file not exist. path="))
        << lines(got.at("escape")).join('\n').toStdString();
    // A card with attached files names its label, which the reply hands on for the files.
    EXPECT_EQ(got.at("both").value("QVHC_TAGS").toStringList(), QStringList{"Bolt_Hana"})
        << lines(got.at("both")).join(QChar(10)).toStdString();
    // Cut at 32, the label reads "Twenty_Letters_Firms_Nineteen_Le".
    EXPECT_EQ(got.at("long").value("QVHC_TAGS").toStringList(),
              QStringList{(longFirm + '_' + longName).left(32)});
    EXPECT_FALSE(got.at("face").contains("QVHC_TAGS"));
    stopEngine();

    // The title goes into the SQL unquoted, so it must hold no apostrophe; `what` may be any
    // expression on c, a subquery included.
    const auto field = [&](const QString& title, const QString& what) {
        return sql("SELECT " + what + " FROM Content c WHERE c.docType = 3 AND c.title = '" + title + "'");
    };
    EXPECT_EQ(field("Acme_Taro", "c.fileName || '|' || c.totalPages"), "Acme_Taro.pdf|1");
    // A face alone is copied byte for byte, not written anew.
    EXPECT_EQ(qv::reg::testing::run("cmp", {old->faceOnly.face, home + "/Acme_Taro.pdf"}), 0);
    EXPECT_EQ(field("Acme_Taro", "c.address || '|' || c.\"check\" || '|' || c.status"),
              "1 Main St Floor 2 Room 3 Town|1|-25536");
    // Stored dates count seconds from the start of 2001 in UTC: 2015-06-01 09:30 is 5264 days and
    // 34200 seconds, 454843800.
    const QDateTime epoch(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(field("Acme_Taro", "CAST(c.modifiedDate AS INTEGER) || '|' || CAST(c.cardDate AS INTEGER)"),
              "1000|" + QString::number(epoch.secsTo(QDateTime(QDate(2015, 6, 1), QTime(9, 30), Qt::UTC))));
    // Face then back in one PDF; the work folder of the join is gone.
    const QString both = home + "/Bolt_Hana.pdf";
    EXPECT_EQ(field("Bolt_Hana", "c.fileName || '|' || c.totalPages"), "Bolt_Hana.pdf|2");
    EXPECT_EQ(pdfPages(both), "2");
    // A joined PDF is a new file that cmp cannot match to its sources, so the drawn pages show the
    // order.
    EXPECT_EQ(firstPage(both, 1), firstPage(old->faceAndBack.face));
    EXPECT_EQ(firstPage(both, 2), firstPage(QString(old->faceAndBack.back)));
    EXPECT_TRUE(QDir(QString::fromStdString(qv::paths::workDir()) + "/QvhRegisterConverter")
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                    .isEmpty());
    // A card whose back is missing goes in without a file.
    EXPECT_EQ(field("Crane_Jiro", "ifnull(c.fileName, '') || '|' || c.totalPages"), "|0");
    EXPECT_TRUE(QDir(home).entryList({"Crane*"}).isEmpty());
    // Texts cut to their lengths; the region from the table, from the name, or none.
    EXPECT_EQ(field(QString(64, u'C'), "length(c.company)"), "128");
    EXPECT_EQ(field((longFirm + '_' + longName).left(64), "length(c.email)"), "128");
    // The inner ifnull calls matter because NULL makes a whole SQL concatenation NULL: without
    // them a region lacking an identifier would read as "none".
    const auto region = [&](const QString& title) {
        return field(
            title, "ifnull((SELECT ifnull(r.optionID, '') || '/' || ifnull(r.value, '') FROM Region r WHERE "
                   "r.Z_PK = c.region), 'none')");
    };
    // A country the tables know gets its identifier; an unknown one, "Atlantis", keeps its name as
    // the value.
    EXPECT_TRUE(region("Acme_Taro").startsWith("0x0410/")) << region("Acme_Taro").toStdString();
    EXPECT_TRUE(region("Bolt_Hana").endsWith("/Atlantis")) << region("Bolt_Hana").toStdString();
    EXPECT_EQ(region("Crane_Jiro"), "none");
    EXPECT_EQ(field("Bolt_Hana", "CAST(c.modifiedDate AS INTEGER)"), "2000");
    // Scan records carry the card's registration date.
    EXPECT_EQ(field("Bolt_Hana",
                    "(SELECT CAST(s.createDate AS INTEGER) FROM ScanInfo s WHERE s.Z_PK = c.scanInfo)"),
              QString::number(epoch.secsTo(QDateTime(QDate(2015, 6, 1), QTime(9, 30), Qt::UTC))));
    // No journal row may outlast the run, even with cards whose files failed.
    EXPECT_EQ(sql("SELECT count(*) FROM QVH_FILE_JOURNAL"), "0");
}

} // namespace
