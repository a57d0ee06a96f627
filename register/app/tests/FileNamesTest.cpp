/*
 * Pins down the name, path and folder helpers with literal inputs and expected results. The last
 * test creates real folders, so its outcome depends on the disk and on the order of its steps.
 */
#include "FileNames.h"

#include "qv/testing/TestEnv.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace qv::reg;

TEST(FileNames, NameRules) {
    struct Case {
        const char* name;
        bool file, folder, convert;
    };
    // The checks differ in strictness: a backslash passes only as a file name, while "?" and "|"
    // pass for files and folders but not for data conversion.
    const Case cases[] = {
        {"report.pdf", true, true, true}, {".hidden", false, false, false}, {"a:b", false, false, false},
        {"a/b", false, false, false},     {"a\\b", true, false, false},     {"why?", true, true, false},
        {"", false, false, false},        {"a|b", true, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(checkFileNameValid(c.name), c.file) << c.name;
        EXPECT_EQ(checkFolderNameValid(c.name), c.folder) << c.name;
        EXPECT_EQ(checkFileNameValidForDataConvert(c.name), c.convert) << c.name;
    }
}

TEST(FileNames, FolderRelationsAndHome) {
    EXPECT_EQ(getFolderRelationShip("/u/x/A", "/u/x/A/"), FolderRelationShip::Equal);
    // "/u/x/A" is a string prefix of "/u/x/AB" but not its parent, so a bare prefix match would
    // fail here.
    EXPECT_EQ(getFolderRelationShip("/u/x/A", "/u/x/AB"), FolderRelationShip::NONE);
    EXPECT_EQ(getFolderRelationShip("/u/x/A/B", "/u/x/A"), FolderRelationShip::ChildToParent);
    EXPECT_EQ(getFolderRelationShip("/u/x/A", "/u/x/A/B"), FolderRelationShip::ParentToChild);
    const QString home = QDir::homePath();
    EXPECT_FALSE(isUserChildFolder(home));
    EXPECT_FALSE(isUserChildFolder(home + "/"));
    EXPECT_TRUE(isUserChildFolder(home + "/Documents"));
    EXPECT_FALSE(isUserChildFolder(home + "x/Documents"));
}

TEST(FileNames, ProbesOfTheFileSystem) {
    EXPECT_EQ(replaceUnSupportedStringInFileSystem("a.b/c"), "a_b_c");
    EXPECT_FALSE(hasUnSupportedStringInFileSystem("plain name"));
    EXPECT_TRUE(hasUnSupportedStringInFileSystem("a/b"));
    const QString dir = QString::fromStdString(qv::testing::makeTempDir("case"));
    // Holds only where the temporary folder's file system distinguishes case.
    EXPECT_TRUE(checkIsSystemCaseSensitive(dir));
    EXPECT_TRUE(QDir(dir).isEmpty()); // the probe folder is gone

    const QString first = Common::getTempFolder();
    // Fails if a "000" folder is left from an earlier run.
    EXPECT_TRUE(first.endsWith("/QuvindraDazu/Temp/000"));
    QDir().mkpath(first);
    // Cutting three characters turns "000" into "001"; with both taken, the next call must give
    // "002".
    QDir().mkpath(first.left(first.size() - 3) + "001");
    EXPECT_TRUE(Common::getTempFolder().endsWith("/002"));
}
