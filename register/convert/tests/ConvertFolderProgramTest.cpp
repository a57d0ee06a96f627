// The converter's folder requests through the real program.
#include "ConvertProgram.h"

using namespace qv::reg::testing;

namespace {

using ConvertFolders = ConvertProgram;

// Created folders take their cleaned names, free in the store and on disk, below the parent named
// or the home folder, which the converter is told to show open.
TEST_F(ConvertFolders, CreatedFoldersTakeFreeCleanedNames) {
    const QString homeID = homeFolderID();
    auto got = convert({message("QVHC_CREATE_FOLDER", "r0", {{"QVHC_CREATE_FOLDER_NAME", "Report"}})});
    const QString report = got["r0"].value("QVHC_CREATED_FOLDER_ID").toString();
    ASSERT_FALSE(report.isEmpty()) << lines(got["r0"]).join('\n').toStdString();
    ASSERT_TRUE(QDir().mkpath(home + "/Report_1"));
    ASSERT_TRUE(QDir().mkpath(home + "/Report/Sub"));
    got = convert({message("QVHC_CREATE_FOLDER", "r2", {{"QVHC_CREATE_FOLDER_NAME", "Report"}}),
                   message("QVHC_CREATE_FOLDER", "dots", {{"QVHC_CREATE_FOLDER_NAME", ".:.*"}}),
                   message("QVHC_CREATE_FOLDER", "bad", {{"QVHC_CREATE_FOLDER_NAME", "..a/b:c?¥|\"<>*\\d"}}),
                   message("QVHC_CREATE_FOLDER", "sub",
                           {{"QVHC_CREATE_FOLDER_NAME", "Sub"}, {"QVHC_PARENT_FOLDER_ID", report}})});
    struct Case {
        const char* session;
        QString name;
        QString parent;
    };
    for (const Case& c : {Case{"r2", "Report_2", homeID}, Case{"dots", "NewFolder", homeID},
                          Case{"bad", "abcd", homeID}, Case{"sub", "Sub_1", report}}) {
        SCOPED_TRACE(c.session);
        const QVariantMap r = got[c.session];
        EXPECT_EQ(r.value("ERROR_CODE").toLongLong(), 0) << lines(r).join('\n').toStdString();
        EXPECT_EQ(r.value("QVHC_CREATED_FOLDER_NAME").toString(), c.name);
        const QString id = r.value("QVHC_CREATED_FOLDER_ID").toString();
        EXPECT_EQ(
            sql("SELECT f.name || '|' || p.folderId FROM Folder f JOIN Folder p ON f.parentFolder = p.Z_PK "
                "WHERE f.folderId = '" +
                id + "'"),
            c.name + '|' + c.parent);
    }
    EXPECT_TRUE(QFileInfo(home + "/Report_2").isDir());
    EXPECT_TRUE(QFileInfo(home + "/NewFolder").isDir());
    EXPECT_TRUE(QFileInfo(home + "/Report/Sub_1").isDir());
    // Below the home folder the folder is shown open; below another folder as the converter says.
    EXPECT_EQ(sql("SELECT isExpanded FROM Folder WHERE name = 'Report_2'"), "1");
    EXPECT_EQ(sql("SELECT ifnull(isExpanded, 0) FROM Folder WHERE name = 'Sub_1'"), "0");
    stopEngine();
}

// A folder whose store record is refused leaves no directory behind; an unknown parent changes
// nothing; the converter is told of both with the lines that explain them.
TEST_F(ConvertFolders, RefusedFoldersLeaveNothing) {
    const QString folders = sql("SELECT count(*) FROM Folder");
    engine->stop();
    // The store refuses the record of one name, as a store that fails does.
    ASSERT_EQ(
        run("sqlite3", {user.store, "CREATE TRIGGER refuse BEFORE INSERT ON Folder WHEN NEW.name = 'Doomed' "
                                    "BEGIN SELECT RAISE(ABORT, 'refused'); END;"}),
        0);
    start();
    const auto got = convert(
        {message("QVHC_CREATE_FOLDER", "doomed", {{"QVHC_CREATE_FOLDER_NAME", "Doomed"}}),
         message("QVHC_CREATE_FOLDER", "orphan",
                 {{"QVHC_CREATE_FOLDER_NAME", "Orphan"}, {"QVHC_PARENT_FOLDER_ID", "NO-SUCH-ID"}}),
         message("QVHC_LINK_FOLDER", "link",
                 {{"QVHC_SRC_FOLDER_PATH", old->folders[0]}, {"QVHC_PARENT_FOLDER_ID", "NO-SUCH-ID"}})});
    EXPECT_NE(got.at("doomed").value("ERROR_CODE").toLongLong(), 0);
    const QStringList doomed = lines(got.at("doomed"));
    ASSERT_EQ(doomed.size(), 2) << doomed.join('\n').toStdString();
    EXPECT_TRUE(doomed[0].startsWith("-1 DB registration error of folder info. folderName=Doomed Error="))
        << doomed[0].toStdString();
    EXPECT_TRUE(doomed[1].startsWith("-1 DataConvertAction Error. actionName=QVHC_CREATE_FOLDER"));
    EXPECT_FALSE(QFileInfo::exists(home + "/Doomed"));

    EXPECT_NE(got.at("orphan").value("ERROR_CODE").toLongLong(), 0);
    const QStringList orphan = lines(got.at("orphan"));
    ASSERT_FALSE(orphan.isEmpty());
    EXPECT_TRUE(orphan[0].startsWith(
        "13 Parent folder fetch failed. _parentFolderId=NO-SUCH-ID, folderName=Orphan : at "))
        << orphan[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(home + "/Orphan"));

    EXPECT_NE(got.at("link").value("ERROR_CODE").toLongLong(), 0);
    EXPECT_TRUE(
        lines(got.at("link")).value(0).startsWith("-1 DataConvertAction Error. actionName=QVHC_LINK_FOLDER"));
    stopEngine();
    EXPECT_EQ(sql("SELECT count(*) FROM Folder"), folders);
}

// The earlier organizer's folders are linked in place: below a store folder, or as roots reached
// through top-level aliases that take the place after every top-level item and a free alias name.
TEST_F(ConvertFolders, LinkedAndAliasedFoldersStayInPlace) {
    const QString homeID = homeFolderID();
    const int before =
        sql("SELECT count(*) FROM Folder WHERE parentFolder IS NULL AND isTopLevel = 1").toInt();
    ASSERT_LE(before, 5);
    // Top-level aliases until five top-level items are there, one of them named "Docs".
    QVariantList fill;
    for (int i = before; i < 5; ++i) {
        const QString folder = old->root + QString("/Extra%1").arg(i);
        QDir().mkpath(folder);
        fill << message(
            "QVHC_LINK_ALIAS_FOLDER", QString("x%1").arg(i),
            {{"QVHC_SRC_FOLDER_PATH", folder}, {"QVHC_LINK_ALIAS_FOLDER_NAME", i == before ? "Docs" : "X"}});
    }
    if (!fill.isEmpty()) {
        const auto filled = convert(fill);
        for (const auto& [s, r] : filled)
            EXPECT_EQ(r.value("ERROR_CODE").toLongLong(), 0)
                << s.toStdString() << lines(r).join('\n').toStdString();
    }
    ASSERT_EQ(sql("SELECT count(*) FROM Folder WHERE parentFolder IS NULL AND isTopLevel = 1"), "5");
    // A user folder named like the alias does not count.
    auto got = convert({message("QVHC_CREATE_FOLDER", "u", {{"QVHC_CREATE_FOLDER_NAME", "Books"}})});
    const QString boxes = old->root + "/Boxes";
    ASSERT_TRUE(QDir().mkpath(boxes));
    got = convert(
        {message("QVHC_LINK_ALIAS_FOLDER", "a",
                 {{"QVHC_SRC_FOLDER_PATH", old->folders[0]}, {"QVHC_LINK_ALIAS_FOLDER_NAME", "Docs"}}),
         message("QVHC_LINK_ALIAS_FOLDER", "b",
                 {{"QVHC_SRC_FOLDER_PATH", boxes}, {"QVHC_LINK_ALIAS_FOLDER_NAME", "Books"}}),
         message("QVHC_LINK_FOLDER", "l",
                 {{"QVHC_SRC_FOLDER_PATH", old->folders[2]}, {"QVHC_PARENT_FOLDER_ID", homeID}}),
         message("QVHC_LINK_FOLDER", "below",
                 {{"QVHC_SRC_FOLDER_PATH", old->folders[1]}, {"QVHC_PARENT_FOLDER_ID", homeID}}),
         message("QVHC_LINK_FOLDER", "inside",
                 {{"QVHC_SRC_FOLDER_PATH", home + "/Books"}, {"QVHC_PARENT_FOLDER_ID", homeID}}),
         message("QVHC_CHECK_FOLDER_ALLOCATION", "k", {{"QVHC_FETCH_FOLDER_PATH", old->folders[0]}}),
         message("QVHC_COUNT_FOLDER_ALLOCATION", "c", {{"QVHC_SRC_ROOT_FOLDER", old->root}})});
    for (const char* s : {"a", "b", "l", "k", "c"})
        EXPECT_EQ(got[s].value("ERROR_CODE").toLongLong(), 0) << s << lines(got[s]).join('\n').toStdString();
    EXPECT_EQ(got["a"].value("QVHC_CREATED_FOLDER_NAME").toString(), "Docs_1");
    EXPECT_EQ(got["b"].value("QVHC_CREATED_FOLDER_NAME").toString(), "Books");
    // The alias and its folder, both at place 5; the reply names the folder, not the alias.
    const QString a = got["a"].value("QVHC_CREATED_FOLDER_ID").toString();
    EXPECT_EQ(
        sql("SELECT f.name || '|' || f.sortIndex || '|' || f.folderType || '|' || f.isTopLevel || '|' || "
            "ifnull(f.parentFolder, '') || '|' || al.name || '|' || al.sortIndex || '|' || al.isTopLevel "
            "FROM "
            "Folder f JOIN Folder al ON al.originalFolder = f.Z_PK WHERE f.folderId = '" +
            a + "'"),
        "Docs|5|2|0||Docs_1|5|1");
    EXPECT_EQ(sql("SELECT indexPath FROM Folder WHERE folderId = '" + a + "'"),
              QUrl::fromLocalFile(old->folders[0]).toString(QUrl::FullyEncoded) + '/');
    // The linked folder hangs below the home folder record and stays where it is on disk.
    const QString l = got["l"].value("QVHC_CREATED_FOLDER_ID").toString();
    EXPECT_EQ(got["l"].value("QVHC_CREATED_FOLDER_NAME").toString(), "Empty");
    EXPECT_EQ(
        sql("SELECT f.name || '|' || p.folderId FROM Folder f JOIN Folder p ON f.parentFolder = p.Z_PK WHERE "
            "f.folderId = '" +
            l + "'"),
        "Empty|" + homeID);
    EXPECT_TRUE(QFileInfo(old->folders[2]).isDir());
    // A folder of the library, or one inside a folder just aliased, is never linked again.
    for (const char* s : {"inside", "below"}) {
        EXPECT_NE(got[s].value("ERROR_CODE").toLongLong(), 0);
        EXPECT_TRUE(
            lines(got[s]).value(0).startsWith("26 The folder to link lies in a folder of the library. path="))
            << lines(got[s]).join('\n').toStdString();
    }
    EXPECT_EQ(got["k"].value("IS_ALLOCATION"), true);
    EXPECT_EQ(got["c"].value("COUNT").toLongLong(), 5 - before + 2);
    stopEngine();
}

} // namespace
