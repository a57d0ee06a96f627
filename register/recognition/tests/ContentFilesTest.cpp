// A content's files against what the store recorded, and the searchable PDF put in place of a
// content's PDF, over a small real library; files checked with qpdf and byte for byte.
#include "ContentPDFReplace.h"
#include "DBController.h"

#include "register/files/FileUtility.h"

#include "QVDBManager/DataStackManager.h"
#include "qv/Paths.h"
#include "qv/testing/LibraryFixture.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <utime.h>

using qv::reg::DBController;

namespace {

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The library is built once per process: each test gets its own copy of the list, but the files
// and records behind it are shared, so a change made by one test is still there for the next. The
// two tests therefore alter different documents, the first and the second.
class ContentFiles : public ::testing::Test {
protected:
    std::vector<qv::testing::LibraryContent> contents;
    void SetUp() override {
        // The check inside is an EXPECT because a fatal assertion cannot be used in a function
        // that returns a value. A failed build yields an empty list, and the assertion below then
        // stops the test before nth can call front().
        static std::vector<qv::testing::LibraryContent> made = [] {
            QString error;
            auto fixture = qv::testing::LibraryFixture::make(
                QString::fromStdString(qv::paths::suiteSupportDir()), &error);
            EXPECT_TRUE(fixture) << error.toStdString();
            return fixture ? fixture->contents() : std::vector<qv::testing::LibraryContent>();
        }();
        contents = made;
        ASSERT_FALSE(contents.empty());
        ASSERT_TRUE(qv::db::DataStackManager::shared());
    }
    const qv::testing::LibraryContent& nth(const char* entity, qint64 fileType, int n = 0) const {
        // n-- stands last in the condition, so just the matching contents outside the trash count
        // it down: with n = 1 the first match is passed over and the second returned.
        for (const auto& c : contents)
            if (c.entity == QLatin1String(entity) && c.fileType == fileType && !c.inTrash && n-- == 0)
                return c;
        ADD_FAILURE() << entity;
        return contents.front();
    }
};

} // namespace

TEST_F(ContentFiles, AnEditedFileIsToldByItsDateAndAGoneOneIsNot) {
    const auto& pdf = nth("Document", 1, 0);
    const auto& jpeg = nth("Photo", 2);
    // The record takes the file as it is; a second time there is nothing to do.
    EXPECT_EQ(DBController::editPDFContent(pdf.contentId, pdf.fullPath), 1);
    EXPECT_EQ(DBController::editPDFContent(pdf.contentId, pdf.fullPath), 0);
    // A photo and a path without a file both give -1, while an unknown content id gives 0, the
    // same as an unchanged file.
    EXPECT_EQ(DBController::editPDFContent(jpeg.contentId, jpeg.fullPath), -1);
    EXPECT_EQ(DBController::editPDFContent(pdf.contentId, pdf.fullPath + ".gone"), -1);
    EXPECT_EQ(DBController::editPDFContent("no-such-content", pdf.fullPath), 0);

    EXPECT_FALSE(DBController::fileBeEdited(pdf.objectId));
    // A minute ahead of now, so the file's date differs from the recorded one even at whole-second
    // precision.
    const struct utimbuf later { time(nullptr) + 60, time(nullptr) + 60 };
    ASSERT_EQ(utime(QFile::encodeName(pdf.fullPath).constData(), &later), 0);
    EXPECT_TRUE(DBController::fileBeEdited(pdf.objectId));
    const QString aside = pdf.fullPath + ".aside";
    ASSERT_TRUE(QFile::rename(pdf.fullPath, aside));
    EXPECT_FALSE(DBController::fileBeEdited(pdf.objectId));
    ASSERT_TRUE(QFile::rename(aside, pdf.fullPath));
    for (const std::optional<QString>& none : {std::optional<QString>(), std::optional<QString>(QString())})
        EXPECT_FALSE(DBController::fileBeEdited(none));
}

TEST_F(ContentFiles, ASearchablePdfReplacesTheContentFileOrEverythingIsPutBack) {
    const auto& target = nth("Document", 1, 1);
    const auto& other = nth("Receipt", 1);
    const auto& jpeg = nth("Photo", 2);
    const QString work = QString::fromStdString(qv::testing::testRoot()) + "/ocr";
    ASSERT_TRUE(QDir().mkpath(work));
    // QFile::copy does not overwrite, so a copy left by an earlier run is removed first. Working
    // on copies leaves the receipt's own file alone.
    auto searchable = [&](const char* name) {
        const QString path = work + '/' + name;
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(other.fullPath, path));
        return path;
    };

    // A content with a result folder that holds nothing: the old file comes back.
    const QString resultFolder =
        qv::reg::FileUtility::getRawManagedFolderPath(target.contentId) + "/ResultFiles";
    ASSERT_TRUE(QDir().mkpath(resultFolder));
    // Serves twice: to show that the failed replacement changed nothing, and to fill result.pdf
    // with the old bytes, so that its later match with the new PDF proves it was rewritten.
    const QByteArray before = bytesOf(target.fullPath);
    const auto failed = qv::reg::replaceContentPDFFile(target.contentId, searchable("a.pdf"));
    EXPECT_EQ(failed.second, qv::reg::ActErr_IoUnknownError);
    EXPECT_TRUE(failed.first.isEmpty());
    EXPECT_EQ(bytesOf(target.fullPath), before);

    // With a result file, both become the new PDF, which qpdf finds sound.
    QFile result(resultFolder + "/result.pdf");
    ASSERT_TRUE(result.open(QIODevice::WriteOnly));
    result.write(before);
    result.close();
    const QString fresh = searchable("b.pdf");
    // Read before the call, so the comparison does not depend on what becomes of the source file.
    const QByteArray replacement = bytesOf(fresh);
    const auto done = qv::reg::replaceContentPDFFile(target.contentId, fresh);
    EXPECT_EQ(done.second, qv::reg::ActErr_OK);
    EXPECT_EQ(done.first, target.fullPath);
    EXPECT_EQ(bytesOf(target.fullPath), replacement);
    EXPECT_EQ(bytesOf(resultFolder + "/result.pdf"), replacement);
    // execute returns a negative code when qpdf cannot be started, so a missing tool fails the
    // test too.
    EXPECT_EQ(QProcess::execute("qpdf", {"--check", target.fullPath}), 0);
    // No staging folder is left beside the file.
    EXPECT_TRUE(QDir(QFileInfo(target.fullPath).path())
                    .entryList({".qvstage-*"}, QDir::AllEntries | QDir::Hidden)
                    .isEmpty());

    EXPECT_EQ(qv::reg::replaceContentPDFFile(jpeg.contentId, searchable("c.pdf")).second,
              qv::reg::ActErr_InvalidFile);
    // A missing source also gives ActErr_OK; the empty path is what tells it from a replacement.
    const auto absent = qv::reg::replaceContentPDFFile(target.contentId, work + "/none.pdf");
    EXPECT_EQ(absent.second, qv::reg::ActErr_OK);
    EXPECT_TRUE(absent.first.isEmpty());
}
