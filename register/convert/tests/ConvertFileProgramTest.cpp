// The attached files of the earlier card product through the real program: copied under their
// cleaned, free names with the card's labels, with a thumbnail where one can be drawn; refused
// files leave nothing.
#include "ConvertProgram.h"

using namespace qv::reg::testing;

namespace {

using ConvertAttachedFiles = ConvertProgram;

TEST_F(ConvertAttachedFiles, FilesAreCopiedUnderCleanedNamesWithTheirLabels) {
    const QString homeID = homeFolderID();
    const QString files = old->cards + "/Files/1002";
    QDir().mkpath(files);
    ASSERT_TRUE(QFile::copy(old->faceAndBack.face, files + "/a:b?.pdf"));
    ASSERT_TRUE(QFile::copy(old->faceAndBack.face, files + "/plan.pd~"));
    // A file of that name is in the folder already: the copy takes the next free one.
    ASSERT_TRUE(QFile::copy(old->faceAndBack.face, files + "/x*y.pdf"));
    ASSERT_TRUE(QFile::copy(old->faceAndBack.face, home + "/x_y.pdf"));
    auto file = [&](const char* session, const QString& path, bool tags) {
        QVariantMap keys{{"QVHC_SRC_FILE_PATH", path}, {"QVHC_PARENT_FOLDER_ID", homeID}};
        if (tags) keys.insert("QVHC_TAGS", QStringList{"Acme"});
        return message("QVHC_CONVERT_FILE", session, keys);
    };
    const auto got =
        convert({file("pdf", files + "/a:b?.pdf", true), file("tmp", files + "/plan.pd~", true),
                 file("txt", files + "/notes.txt", false), file("taken", files + "/x*y.pdf", true)});
    for (const char* s : {"pdf", "txt", "taken"})
        EXPECT_EQ(got.at(s).value("ERROR_CODE").toLongLong(), 0)
            << s << lines(got.at(s)).join('\n').toStdString();
    EXPECT_NE(got.at("tmp").value("ERROR_CODE").toLongLong(), 0);
    EXPECT_TRUE(
        lines(got.at("tmp")).value(0).startsWith("2 Invalid attatched file. path=" + files + "/plan.pd~"))
        << lines(got.at("tmp")).join('\n').toStdString();
    // No tags: one warning, and the file goes in without labels.
    EXPECT_EQ(lines(got.at("txt")), QStringList{"-1 There was no tag for attatched file. filePath=" + home +
                                                "/notes.txt : at QVHCHandler.cpp(registerConvertFileToDB)<" +
                                                lines(got.at("txt")).value(0).section('<', -1)});
    stopEngine();

    EXPECT_TRUE(qv::reg::testing::run("cmp", {files + "/a:b?.pdf", home + "/a_b_.pdf"}) == 0);
    EXPECT_TRUE(qv::reg::testing::run("cmp", {files + "/notes.txt", home + "/notes.txt"}) == 0);
    EXPECT_FALSE(QFileInfo::exists(home + "/plan.pd~"));
    const QStringList taken = QDir(home).entryList({"x_y*.pdf"}, QDir::Files);
    EXPECT_EQ(taken.size(), 2) << taken.join(',').toStdString();
    const auto content = [&](const QString& name) {
        return sql("SELECT c.contentId || '|' || ifnull((SELECT group_concat(l.name) FROM Label l JOIN "
                   "Z_Content_labels j "
                   "ON j.Z_DST = l.Z_PK WHERE j.Z_SRC = c.Z_PK), '') FROM Content c WHERE c.fileName = '" +
                   name + "'");
    };
    const QString pdf = content("a_b_.pdf"), txt = content("notes.txt");
    EXPECT_TRUE(pdf.endsWith("|Acme")) << pdf.toStdString();
    EXPECT_TRUE(txt.endsWith('|')) << txt.toStdString();
    // The PDF has its thumbnail in the content's managed folder; the text file none.
    const auto thumbnails = [&](const QString& row) {
        QStringList out;
        QDirIterator it(user.suite + "/Managed", {"1.thumbnail.jpg"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            if (f.contains(row.section('|', 0, 0))) out << f;
        }
        return out;
    };
    EXPECT_EQ(thumbnails(pdf).size(), 1);
    EXPECT_TRUE(thumbnails(txt).isEmpty());
    EXPECT_EQ(sql("SELECT count(*) FROM Content WHERE fileName LIKE 'plan%'"), "0");
}

} // namespace
