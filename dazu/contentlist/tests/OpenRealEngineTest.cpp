// Opening contents of a library served by the real engine: a file changed outside is taken back
// before it opens, and a content whose file is gone is deleted from the offer; each read back from
// the store.
#include "OpenSupport.h"

#include "../../state/tests/EngineLibrary.h"

#include "dazu/contentlist/QVHContentOpener.h"

#include <QFile>
#include <QFileInfo>

using namespace opensupport;

namespace {

QApplication* const kApp = contentarea::app();

class OpenRealEngine : public ::testing::Test {
protected:
    void SetUp() override {
        if (!qv::testing::realEngineRun()) GTEST_SKIP() << "with the real engine only";
        context.install();
        installReducers();
        clearError();
        real.filesRecorded = true;
        real.start({});
        if (HasFatalFailure()) return;
        QVHContentOpener::Services s;
        s.openFiles = [this](const QStringList& paths) {
            opened << paths;
            return true;
        };
        s.showAlert = [this](const QString& key, const QString&, const QStringList&,
                             std::function<void(int)> pressed) {
            alerts << key;
            press = std::move(pressed);
        };
        opener = std::make_unique<QVHContentOpener>(s);
    }
    void TearDown() override {
        opener.reset();
        real.engine.reset();
    }
    // A content as the list holds it, with the file facts the store recorded.
    QVariantMap record(const qv::testing::LibraryContent& c, qint64 recordedSize) const {
        return {{"objectId", c.objectId},
                {"contentId", c.contentId},
                {"title", c.title},
                {"fileType", c.fileType},
                {"docType", c.docType},
                {"fullPath", c.fullPath},
                {"contentFolder", real.folders.value("")},
                {"processStatus", c.processStatus},
                {"fileSize", recordedSize},
                {"fileModifiedDate", QFileInfo(c.fullPath).lastModified()}};
    }
    qint64 fileSizeInStore(const QString& objectId) const {
        return real.count(
            "select fileSize from Content where Z_PK = " + enginetest::EngineLibrary::rowOf(objectId) + ";");
    }

    Context context;
    enginetest::EngineLibrary real;
    std::unique_ptr<QVHContentOpener> opener;
    QList<QStringList> opened;
    QStringList alerts;
    std::function<void(int)> press;
};

TEST_F(OpenRealEngine, AnEditedFileIsTakenBackAndAGoneOneIsDeleted) {
    std::vector<qv::testing::LibraryContent> pdfs;
    for (const auto& c : real.library->listed())
        if (c.pages == 1 && c.fileType == 1) pdfs.push_back(c);
    ASSERT_GE(pdfs.size(), 2u);
    const auto& edited = pdfs[0];
    const auto& gone = pdfs[1];

    // Edited outside: a comment after the end; opening sends the edit and the store takes the file's size.
    const qint64 recorded = QFileInfo(edited.fullPath).size();
    QFile f(edited.fullPath);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("% edited outside\n");
    f.close();
    const qint64 now = QFileInfo(edited.fullPath).size();
    opener->openFilesWithPreview(QVariantList{record(edited, recorded)});
    // It opens once the engine has answered the edit.
    ASSERT_TRUE(enginetest::until([&] { return !opened.isEmpty() || !alerts.isEmpty(); }))
        << alerts.join(",").toStdString();
    ASSERT_EQ(opened.size(), 1) << alerts.join(",").toStdString();
    EXPECT_EQ(opened.first(), QStringList{edited.fullPath});
    EXPECT_TRUE(enginetest::until([&] { return fileSizeInStore(edited.objectId) == now; }))
        << fileSizeInStore(edited.objectId);

    // A content whose file is gone: the offer's Delete takes it from the store.
    ASSERT_TRUE(QFile::remove(gone.fullPath));
    const QString row = enginetest::EngineLibrary::rowOf(gone.objectId);
    opener->openFilesWithPreview(QVariantList{record(gone, 0)});
    ASSERT_TRUE(enginetest::until([&] { return bool(press); }));
    press(1); // Delete, after Show in Folder
    EXPECT_TRUE(enginetest::until([&] {
        return real.count("select count(*) from Content where isInTrash = 0 and Z_PK = " + row + ";") == 0;
    }));
    EXPECT_EQ(real.count("select count(*) from Content where Z_PK = " + row + ";"), 0);
    EXPECT_EQ(opened.size(), 1);
    (void)kApp;
}

} // namespace
