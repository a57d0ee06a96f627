// The records the converter reads from the earlier products: cards' JSON, the organizer's page
// records and their archived scan parameters, and the scan-settings file made of them.
#include "Entity/ImageParam.h"
#include "Entity/QVHCBookInfoPlist.h"
#include "Entity/QVHCNomiroEntity.h"
#include "Entity/QVHCReceiptEntity.h"
#include "QVHCError.h"
#include "TaskInfoDataConvert.h"

#include "register/files/FileHandler.h"

#include "qv/plist/Archive.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cerrno>

using namespace qv::reg;

namespace {

// The tests write their files below this folder, and createAndSave and the page records are given
// paths inside it.
QString dir() {
    return QString::fromStdString(qv::testing::makeTempDir("records"));
}

// The JSON is built from the entity's own key lists, so a key added to a list is tried here
// without a new line; only the expected total has to follow.
TEST(ConvertRecords, CardJsonDecodesEveryFieldOrNothing) {
    // Every key of the table, each of its kind.
    QJsonObject all;
// The key is the field's identifier turned into text, so a field and its JSON key share one
// spelling. The sample value has the list's type: whole number, fraction or text.
#define QVHC_KEY_INT(name) all.insert(#name, 7);
#define QVHC_KEY_DATE(name) all.insert(#name, 1.5);
#define QVHC_KEY_TEXT(name) all.insert(#name, "t");
    QVHC_NOMIRO_INTEGERS(QVHC_KEY_INT)
    QVHC_NOMIRO_DATES(QVHC_KEY_DATE)
    QVHC_NOMIRO_TEXTS(QVHC_KEY_TEXT)
#undef QVHC_KEY_INT
#undef QVHC_KEY_DATE
#undef QVHC_KEY_TEXT
    const auto full = QVHCNomiroEntity::newInstance(QString::fromUtf8(QJsonDocument(all).toJson()));
    ASSERT_TRUE(full);
    // This is the sum over the three lists. A value that failed to decode would give no entity at
    // all, and one left out would lower the count.
    EXPECT_EQ(full->presentCount(), 74);
    const auto none = QVHCNomiroEntity::newInstance(QStringLiteral("{}"));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->presentCount(), 0);
    // JSON null counts as absent while 0 counts as a value: company stays unset, register_date is
    // present, so the count is 1 and not 2 or 0.
    const auto zero = QVHCNomiroEntity::newInstance(QStringLiteral(R"({"company":null,"register_date":0})"));
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->presentCount(), 1);
    EXPECT_EQ(zero->register_date, 0.0);
    // A key outside the table is passed over without failing the record, and it is gone when the
    // record is encoded again.
    const auto city = QVHCNomiroEntity::newInstance(QStringLiteral(R"({"unknown":1,"city":"Oslo"})"));
    ASSERT_TRUE(city);
    EXPECT_EQ(city->presentCount(), 1);
    EXPECT_EQ(city->encode(), R"({"city":"Oslo"})");
    // One wrong value refuses the whole record. 2147483648 is one more than a 32-bit signed
    // integer holds, 1.5 is no whole number, and "1" in quotes is text. The later entries fail
    // sooner, as their root is no object or they do not parse.
    for (const char* bad : {R"({"check":"1"})", R"({"check":2147483648})", R"({"check":1.5})",
                            R"({"city":3})", R"({"accept_date":"x"})", "[1]", "", "{", "null"}) {
        EXPECT_FALSE(QVHCNomiroEntity::newInstance(QString::fromUtf8(bad))) << bad;
    }
    EXPECT_FALSE(QVHCNomiroEntity::newInstance(std::nullopt));
    // The text is well-formed JSON, so only its size can refuse it: kMaxJsonBytes letters plus the
    // 11 characters around them, one byte each in UTF-8.
    const QString huge = R"({"memo":")" + QString(QVHCNomiroEntity::kMaxJsonBytes, u'm') + R"("})";
    EXPECT_FALSE(QVHCNomiroEntity::newInstance(huge));
}

TEST(ConvertRecords, ReceiptJsonDecodesEveryFieldOrNothing) {
    const auto empty = QVHCReceiptEntity::newInstance(QStringLiteral("{}"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->presentCount(), 0);
    QJsonObject all;
#define QVHC_KEY_INT(name) all.insert(#name, 3);
#define QVHC_KEY_TEXT(name) all.insert(#name, "t");
    // Receipts keep integers and texts in one list that takes both macros, so each row picks the
    // macro of its own type.
    QVHC_RECEIPT_FIELDS(QVHC_KEY_INT, QVHC_KEY_TEXT)
#undef QVHC_KEY_INT
#undef QVHC_KEY_TEXT
    EXPECT_EQ(QVHCReceiptEntity::newInstance(QString::fromUtf8(QJsonDocument(all).toJson()))->presentCount(),
              37);
    // Amount is a text field, so the bare number 12.5 is refused, just as ReceiptID refuses a
    // number in quotes. No conversion is made between the two kinds.
    for (const char* bad :
         {R"({"Amount":12.5})", R"({"Unchecked":2147483648})", R"({"ReceiptID":"9"})", "[]", ""})
        EXPECT_FALSE(QVHCReceiptEntity::newInstance(QString::fromUtf8(bad))) << bad;
    // The lowest 32-bit value is still accepted, which places the limit exactly at the edge of the
    // range.
    EXPECT_EQ(QVHCReceiptEntity::newInstance(QStringLiteral(R"({"Unchecked":-2147483648})"))->Unchecked,
              INT32_MIN);
    const auto two =
        QVHCReceiptEntity::newInstance(QStringLiteral(R"({"ReceiptID":4,"Amount":"1","Extra":true})"));
    ASSERT_TRUE(two);
    // The output order does not follow the input: ReceiptID came first and Amount leads here. The
    // unknown Extra is dropped.
    EXPECT_EQ(two->encode(), R"({"Amount":"1","ReceiptID":4})");
    const auto image =
        QVHCReceiptImageEntity::newInstance(QStringLiteral(R"({"SkewAngle":1.5,"ImageFile":"T1.jpg"})"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->SkewAngle, 1.5);
    EXPECT_EQ(image->ImageFile, "T1.jpg");
    // Keys missing from the JSON leave their fields unset, although two others of the same record
    // were read.
    EXPECT_FALSE(image->ImageID || image->ReceiptID || image->DeleteTarget || image->PageNumber ||
                 image->RotateType);
    EXPECT_FALSE(QVHCReceiptImageEntity::newInstance(QStringLiteral(R"({"PageNumber":"1"})")));
}

// The path under test runs from an archived record through ImageParam to the settings map, and
// from there to a file on disk.
TEST(ConvertRecords, ScanParametersBecomeTheSettingsFile) {
    const QByteArray archive = qv::plist::archiveRecord("ImageParam", {{"_uiFileFormat", 0},
                                                                       {"_bDarkMode", 2},
                                                                       {"_bKatamuki", true},
                                                                       {"_u8ScanMode", 1},
                                                                       {"_ucColorMode", 5}});
    const auto p = ImageParam::decode(archive);
    ASSERT_TRUE(p);
    // The archive holds 2 for this flag and it must read as false, so a number other than 0 is not
    // enough to switch it on.
    EXPECT_FALSE(p->_bDarkMode);
    EXPECT_EQ(ImageParam::decode(p->encode())->_ucColorMode, 5);
    const QVariantMap root = QVHCImgScanSettingPlist::settings(*p, 9);
    // The one set of scan parameters is repeated for all four kinds of content, so each group must
    // equal the first.
    for (const char* group : {"Document Settings", "Card Settings", "Receipt Settings", "Photo Settings"}) {
        const QVariantMap g = root.value(group).toMap();
        EXPECT_EQ(g, root.value("Document Settings").toMap()) << group;
        // The archive's _uiFileFormat of 0 appears as 1 in the settings; the stored number is not
        // copied as it is.
        EXPECT_EQ(g.value("File Format").toInt(), 1);
        // The type is checked apart from the value because QVariant turns a bool into 1 on
        // request, so toInt alone could not tell a bool from an int. This flag was archived as a
        // bool and leaves as an int.
        EXPECT_EQ(g.value("Katamuki hosei").typeId(), QMetaType::Int);
        EXPECT_EQ(g.value("Katamuki hosei").toInt(), 1);
        EXPECT_EQ(g.value("Escan").typeId(), QMetaType::Bool);
        EXPECT_TRUE(g.value("Escan").toBool());
        EXPECT_EQ(g.value("OCR Lang").toInt(), 9);
    }
    // Dark Mode stands at the root and not in a group. The archived 2 became false on decoding and
    // is written as 0.
    EXPECT_EQ(root.value("Dark Mode").toInt(), 0);
    EXPECT_EQ(root.value("A3 Auto Merge").typeId(), QMetaType::Bool);
    // Values a field cannot hold and archives of other types are refused.
    for (const QVariantMap& bad :
         {QVariantMap{{"_ucColorMode", 300}}, QVariantMap{{"_ulPaperLength", -1}},
          QVariantMap{{"_uiFileFormat", qlonglong(4294967296LL)}}, QVariantMap{{"_bDarkMode", "yes"}}})
        EXPECT_FALSE(ImageParam::decode(qv::plist::archiveRecord("ImageParam", bad)))
            << bad.firstKey().toStdString();
    // The class name in the archive decides, even where the record carries no field that could be
    // wrong.
    EXPECT_FALSE(ImageParam::decode(qv::plist::archiveRecord("Other", {})));
    EXPECT_FALSE(ImageParam::decode("not an archive"));
    // The file is written once: a second call keeps the first file.
    const QString folder = dir();
    const QVHCImgScanSettingPlist writer(QStringLiteral("QvhImgScanSettings.plist"));
    const auto first = writer.createAndSave(p, folder);
    ASSERT_TRUE(first);
    QFile f(*first);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    // QFile refuses to open while it is already open, so it is closed here to let the second read
    // below start afresh.
    f.close();
    // The second parameters differ from the first, with a file format of 4 instead of 0. Equal
    // bytes afterwards therefore mean that nothing was written, not that the same content was
    // written twice.
    ImageParam other = *p;
    other._uiFileFormat = 4;
    // Finding the file already there is no failure: the call answers with the same path as the
    // first one.
    EXPECT_EQ(writer.createAndSave(other, folder), first);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // Without parameters there is no path in return, even though the settings file exists by now.
    EXPECT_FALSE(writer.createAndSave(std::nullopt, folder));
    // Hidden entries are listed too, so a temporary file left beside the result would show up.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"QvhImgScanSettings.plist"});
}

TEST(ConvertRecords, PageRecordsNameTheirSidesAndRawFiles) {
    const QString folder = dir();
    // Each call overwrites the same file and reads it back, so a record returned earlier no longer
    // matches what is on disk. The image index is always 4; the list's key decides whether the
    // entry is a book page or a cut sheet.
    const auto record = [&](const QVariant& mode, qint64 scanned, qint64 position,
                            const char* list = "Book Image Info") {
        const QString path = folder + "/bookInfo_1.plist";
        EXPECT_TRUE(qv::plist::writePlist(
            path,
            QVariantMap{
                {"Crop Mode", mode},
                {"Scanned Index", scanned},
                {list, QVariantList{QVariantMap{{"Image Index", 4}, {"Image Position Type", position}}}}},
            qv::plist::Format::Xml));
        return QVHCBookInfoPlist::init(path);
    };
    struct Case {
        int mode;
        qint64 scanned, position;
        std::optional<qint64> side;
        QString raw;
    };
    // The raw name is the scanned index, a dash and the side. In mode 4 the sides are swapped:
    // position 2 gives side 1 and position 1 gives side 2. In mode 3 position 7 stays 7. In the
    // mode 2 row, scanned index 0 counts as 1 and position 2 gives side 1, hence "1-1.raw".
    for (const Case& c : {Case{4, 4, 2, 1, "4-1.raw"}, Case{4, 4, 1, 2, "4-2.raw"},
                          Case{3, 4, 7, 7, "4-7.raw"}, Case{2, 0, 2, 1, "1-1.raw"}}) {
        SCOPED_TRACE(c.raw.toStdString());
        const auto r = record(c.mode, c.scanned, c.position);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->getSheetSideForBookImageInfo(), c.side);
        EXPECT_EQ(r->rawFileName(), c.raw);
        EXPECT_EQ(r->getPageNum(), 4);
    }
    // A scanned index of 0 is written as 1.
    const auto zero = record(2, 0, 1);
    // The value is already raised when the record is read, so callers see 1 before anything is
    // written.
    EXPECT_EQ(zero->scannedIndex, 1);
    ASSERT_TRUE(zero->write(folder + "/out.plist"));
    EXPECT_EQ(qv::plist::readPlist(folder + "/out.plist").toMap().value("Scanned Index").toInt(), 1);
    // A cut sheet names its raw page by its image index.
    EXPECT_EQ(record(5, 1, 1, "Cut Image Info")->rawFileName(), "4-1.raw");
    // Crop modes outside the organizer's: nothing converted.
    for (const QVariant& mode : {QVariant(6), QVariant(-1), QVariant("2")}) {
        // The record itself still loads; only its mode is missing, and without a mode it gives no
        // page number. The text "2" is not taken for the number 2.
        auto r = record(mode, 1, 1);
        ASSERT_TRUE(r);
        EXPECT_FALSE(r->cropMode);
        EXPECT_FALSE(r->getPageNum());
        RawConvertError err;
        r->update(folder, folder + "/raw", folder + "/thumb", folder + "/profile", err);
        // The failure arrives through the error object as exactly one entry, and the raw folder is
        // not even created.
        EXPECT_EQ(err.raw, std::vector<ActionErr>{ActErr_InfoError});
        EXPECT_FALSE(QFileInfo::exists(folder + "/raw"));
    }
    // A file whose root is no dictionary: a record without entries that writes nothing.
    ASSERT_TRUE(qv::plist::writePlist(folder + "/list.plist", QVariantList{1, 2}, qv::plist::Format::Xml));
    const auto list = QVHCBookInfoPlist::init(folder + "/list.plist");
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->bookImageInfos.empty());
    EXPECT_FALSE(list->write(folder + "/never.plist"));
    // A missing file gives no record, unlike the readable file with the wrong root above, which
    // gives an empty one.
    EXPECT_FALSE(QVHCBookInfoPlist::init(folder + "/missing.plist"));
}

} // namespace

namespace {

// The converter's vocabulary: kinds by raw value, the codes its errors and the file layer's answer
// with, and the lines the converter is told of.
TEST(ConvertRecords, KindsCodesAndLines) {
    EXPECT_FALSE(qvhcActionTypeFromRaw(10));
    EXPECT_FALSE(qvhcActionTypeFromRaw(-1));
    ASSERT_TRUE(qvhcActionTypeFromRaw(6));
    EXPECT_EQ(qvhcActionName(*qvhcActionTypeFromRaw(6)), "QVHC_CONVERT_FILE");
    // The raised code is a plain int that is cast to ActionErr, so that numbers such as -5 can be
    // tried.
    struct Code {
        int raised;
        ActionErr reported;
    };
    // The reported code can differ from the raised one: 14 stays an information error, while 36
    // and -5 both end as the general I/O error.
    for (const Code& c :
         {Code{14, ActErr_InfoError}, Code{36, ActErr_IoUnknownError}, Code{-5, ActErr_IoUnknownError}})
        EXPECT_EQ(QVHCError::getActionErr(QVHCError(ActionErr(c.raised), QString())), c.reported) << c.raised;
    // Out of space and an invalid name, as the file layer reports them.
    EXPECT_EQ(FileHandler::getActionErr(FileError::posix(ENOSPC)), ActErr_OutOfDisk);
    EXPECT_EQ(FileHandler::getActionErr(FileError::posix(EILSEQ)), ActErr_InvalidFileName);
    EXPECT_EQ(FileHandler::getActionErr(FileError::posix(ENOENT)), ActErr_FileNotExist);
    // A warning without a code: "-1" and the place it was made at.
    const auto line =
        QVHCLog::make(QVHCLog::LogWarn, std::nullopt, QStringLiteral("look"), "/a/b/Handler", "f", 12);
    ASSERT_TRUE(line);
    const QStringList log = line->toLog();
    ASSERT_EQ(log.size(), 5);
    EXPECT_EQ(log[0], "Warn");
    EXPECT_EQ(log[1], "-1");
    EXPECT_EQ(log[3], "QvhRegister");
    // Only the last part of the path is kept, so "/a/b/Handler" becomes "Handler", followed by the
    // function in round and the line in angle brackets.
    EXPECT_EQ(log[4], "look : at Handler(f)<12>");
    // The levels info and none give no line at all, so a caller has to test the result before
    // using it.
    EXPECT_FALSE(QVHCLog::make(QVHCLog::LogInfo, std::nullopt, QStringLiteral("info"), "x", "f", 1));
    EXPECT_FALSE(QVHCLog::make(QVHCLog::LogNone, std::nullopt, QStringLiteral("none"), "x", "f", 1));
}

} // namespace
