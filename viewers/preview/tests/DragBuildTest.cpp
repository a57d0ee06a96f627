// The drag build keeps no folder of its own: the edited copies of a send go below the folder its
// caller names, and without one nothing is written.
#include "PreviewFixtures.h"

#include "qv/preview/STOContentFile.h"
#include "qv/preview/STOMainView.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qv::preview;
using namespace preview_test;

TEST(PreviewDragBuild, EditedCopiesGoBelowTheCallersFolder) {
    const QString dir = freshFolder();
    const QString source = dir + "/three.pdf";
    ASSERT_TRUE(makeTextPdf(source, 3, "Quvindra Zove"));
    const QByteArray before = fileBytes(source);
    const QVariantList list{QVariantMap{
        {"F1", QVariantMap{{"FILE_PATH", source},
                           {"FILE_INDEX", 1},
                           {"FileEditedInfo", QVariantMap{{"RotateInfo", QVariantMap{{"2", "90"}}},
                                                          {"ArrDeletePages", QVariantList{1}}}}}}}};
    EXPECT_TRUE(saveFilesToTemporary(list, {}, "x").isEmpty()) << "no folder of its own";

    STOMainView view;
    EXPECT_TRUE(view.saveFileToTemporary(list, {}, "x").isEmpty());
    const QString caller = freshFolder(QStringLiteral("caller"));
    view.setTempEdieFolderName(caller);
    const QString saved = view.saveFileToTemporary(list, {}, "x");
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_EQ(QFileInfo(saved).absolutePath(), QFileInfo(caller).absoluteFilePath());
    EXPECT_EQ(QDir(saved).entryList(QDir::Files | QDir::Hidden), QStringList{"three.pdf"});
    EXPECT_EQ(pdfPages(saved + "/three.pdf"), 2);
    EXPECT_EQ(pdfRotations(saved + "/three.pdf"), std::vector<int>({90, 0}));
    EXPECT_EQ(fileBytes(source), before);
    // The next send replaces the folder below the caller's, which stays.
    const QString again = view.saveFileToTemporary(list, {}, "x");
    ASSERT_FALSE(again.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(saved));
    EXPECT_TRUE(QFileInfo(caller).isDir());
}
