/*
 * Checks the reading side of the file helper: text lines from OCR result files, and word lists and
 * date formats from JSON. The first tests write small result files into a temporary folder and
 * read them back, and one test reads the resources that ship with the framework. The last group
 * points the framework at a resource folder of its own through an environment variable, to see how
 * bad names and bad contents are reported. Throughout, an empty result is kept apart from an
 * error.
 */
#include "PersonalizeTestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace PersonalizeTest;
using Personalize::PersonalizeError;
using Kind = PersonalizeError::Kind;

namespace {

// Each call asks for a fresh folder, so a test that wants several files side by side calls it once
// and keeps the path.
std::string Folder() {
    return qv::paths::makeTempDir(qv::paths::cacheHome(), "ocrtext");
}

TEST(OcrText, LinesWithTextInPageOrderKeepingTheirRectangles) {
    const std::string path = Folder() + "/page.ocr";
    // Four lines are written and three come back, because the one saved without text is dropped.
    // The rectangles go in as left, top, right, bottom and come out as top, bottom, left, right:
    // {100, 10, 400, 40} is read as {10, 40, 100, 400}.
    ASSERT_TRUE(WriteOcrFile(path, {{U"  Invoice No. 12 ", {100, 10, 400, 40}},
                                    {U"", {0, 50, 10, 60}},
                                    {U"請求書 \U0001F600", {5, 80, 300, 120}},
                                    {U"upside", {7, 200, 90, 150}}}));
    const auto lines = FileUtil().getOCRText(QString::fromStdString(path));
    ASSERT_TRUE(lines.ok());
    ASSERT_EQ(lines->size(), 3);
    // Blanks at the ends are part of the text and are not trimmed.
    EXPECT_EQ(lines->at(0).text, "  Invoice No. 12 ");
    EXPECT_EQ(lines->at(0).position, (Position{10, 40, 100, 400}));
    // The height is bottom minus top, 40 - 10 here and 150 - 200 for the last line.
    EXPECT_EQ(lines->at(0).height, 30);
    // The emoji lies outside the 16-bit range, so in a QString it takes two code units and must
    // arrive as a proper pair.
    EXPECT_EQ(lines->at(1).text, QString::fromUcs4(U"請求書 \U0001F600"));
    // A bottom edge above the top edge is kept as it is.
    EXPECT_EQ(lines->at(2).height, -50);
}

TEST(OcrText, FilesWithoutLinesGiveEmptyListsAndAMissingFileFails) {
    const std::string folder = Folder();
    ASSERT_TRUE(WriteOcrFile(folder + "/blank.ocr", {{U"", {0, 0, 1, 1}}, {U"", {0, 5, 1, 9}}}));
    WriteText(QString::fromStdString(folder + "/foreign.txt"), "not a result file at all");
    FileUtil util;
    // The folder itself is the third path. It exists but holds no lines, so it counts as empty;
    // the failure is kept for a path that does not exist.
    for (const std::string& path : {folder + "/blank.ocr", folder + "/foreign.txt", folder}) {
        SCOPED_TRACE(path);
        const auto lines = util.getOCRText(QString::fromStdString(path));
        ASSERT_TRUE(lines.ok());
        EXPECT_TRUE(lines->isEmpty());
    }
    const QString missing = QString::fromStdString(folder + "/missing.ocr");
    const auto none = util.getOCRText(missing);
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().kind, Kind::fileAccess);
    EXPECT_EQ(none.error().param, missing);
    EXPECT_EQ(none.error().message, "OCR binary file do not exist.");

    // A document without an OCR copy: the copy's path fails, and its data directory now exists.
    const auto copy = util.getOCRTextOfDocument("zq-without-copy");
    ASSERT_FALSE(copy.ok());
    EXPECT_EQ(copy.error().param, FileUtil::ocrDataRootPath() + "zq/zq-without-copy");
    EXPECT_TRUE(QDir(FileUtil::ocrDataRootPath() + "zq").exists());
}

TEST(DataFiles, TheShippedResourcesRead) {
    FileUtil util;
    const auto dates = util.readDateFormatFile("DateFormat.json");
    ASSERT_TRUE(dates.ok());
    EXPECT_FALSE(dates->isEmpty());
    // The entries keep the order of the file, so the first one read is Date1.
    EXPECT_EQ(dates->at(0).Name, "Date1");
    for (const char* name : {"DocumentKey.json", "SymbolKey.json", "CompanyKey_ja.json"}) {
        SCOPED_TRACE(name);
        const auto words = util.readStrListDataFile(name);
        ASSERT_TRUE(words.ok());
        EXPECT_FALSE(words->isEmpty());
    }
    EXPECT_TRUE(util.readSymbolKeyFile("SymbolKey.json")->contains("_"));
    EXPECT_TRUE(util.readDateFormatFile("DateFormat_ja.json").ok());
}

// Data files of the test's own, in a resource folder it points the framework at.
class DataFileErrors : public testing::Test {
protected:
    void SetUp() override {
        // The json folder must exist before a test writes into it, since WriteText neither creates
        // folders nor reports a failed open.
        m_share = Folder();
        QDir().mkpath(QString::fromStdString(m_share + "/Personalize/json"));
        ::setenv("QV_SHARE_DIR", m_share.c_str(), 1);
    }
    // The variable belongs to the whole process. Left set, it would send later tests to this
    // folder for their resources.
    void TearDown() override { ::unsetenv("QV_SHARE_DIR"); }
    // Returns the full path, which the tests compare with the one given in the error.
    QString Put(const QString& name, const QByteArray& json) {
        const QString path = QString::fromStdString(m_share) + "/Personalize/json/" + name;
        WriteText(path, json);
        return path;
    }
    std::string m_share;
};

TEST_F(DataFileErrors, NamesWithoutAnExtensionOrAResourceAreNil) {
    // This file really exists under that name, so the failure below is due to the missing
    // extension and not to a missing file.
    Put("DateFormat", "[]");
    FileUtil util;
    for (const char* name : {"DateFormat", ".json", "Missing.json", ""}) {
        SCOPED_TRACE(name);
        const auto dates = util.readDateFormatFile(name);
        ASSERT_FALSE(dates.ok());
        EXPECT_EQ(dates.error().kind, Kind::jsonInvalid);
        // No path was found for the name, so the error has none to carry. This separates it from a
        // file that was found but did not decode.
        EXPECT_FALSE(dates.error().param.has_value());
        EXPECT_EQ(dates.error().message, "Cannot read json file. filePath is nil.");
        EXPECT_EQ(util.readDocumentKeyFile(name).error().message, "Cannot read json file. filePath is nil.");
    }
}

TEST_F(DataFileErrors, FilesThatDoNotDecodeFailWithTheirPath) {
    const QString empty = Put("Empty.json", "[]");
    // The second entry lacks OutputFormat. One bad entry fails the whole file, and the good one
    // before it is not returned.
    const QString partial =
        Put("Partial.json", R"([{"Name": "Date1", "Regex": "x", "RecogFormat": "y", "OutputFormat": "z"},
                                                   {"Name": "Date2", "Regex": "x", "RecogFormat": "y"}])");
    // Valid JSON, but an object where both kinds of reader expect an array.
    const QString object = Put("Object.json", R"({"words": ["a"]})");
    const QString mixed = Put("Mixed.json", R"(["a", 2])");
    // The extension begins at the last dot, so a name with a dot inside it is still found.
    const QString dotted = Put("Key.v2.json", R"(["a", "b"])");
    FileUtil util;
    EXPECT_TRUE(util.readDateFormatFile("Empty.json")->isEmpty());
    EXPECT_EQ(*util.readCompanyKeyFile("Key.v2.json"), (QStringList{"a", "b"}));
    struct Case {
        // The readers return lists of different types. Reducing each result to its size or its
        // error lets them share one table.
        Personalize::Outcome<int> outcome;
        QString path;
    };
    auto size = [](const auto& o) -> Personalize::Outcome<int> {
        if (!o.ok()) return o.error();
        return int(o->size());
    };
    const Case cases[] = {
        {size(util.readDateFormatFile("Partial.json")), partial},
        {size(util.readDateFormatFile("Object.json")), object},
        {size(util.readDocumentKeyFile("Object.json")), object},
        {size(util.readSymbolKeyFile("Mixed.json")), mixed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        ASSERT_FALSE(c.outcome.ok());
        EXPECT_EQ(c.outcome.error().kind, Kind::jsonInvalid);
        EXPECT_EQ(c.outcome.error().param, c.path);
        EXPECT_EQ(c.outcome.error().message, "Cannot read json file.");
    }
}

} // namespace
