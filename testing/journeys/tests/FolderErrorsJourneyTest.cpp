// The registration engine's answers to a new folder made from the home window's sidebar, each with one
// fault: the sentence the alert shows, read from the screen through the accessibility bus.
#include "Journey.h"

#include <ostream>

namespace qv::journeys {
namespace {

struct FolderFault {
    const char* fault;
    QByteArray fsFault; // the engine's file-layer fault plan
    QString in;         // the sidebar row the folder is made in; empty: the library's own
    QString name;       // the name typed for it, or none
    QString said;
};

void PrintTo(const FolderFault& f, std::ostream* os) {
    *os << f.fault;
}

class FolderErrorsJourney : public Journey, public ::testing::WithParamInterface<FolderFault> {};

TEST_P(FolderErrorsJourney, TheEnginesAnswerIsASentence) {
    const FolderFault& c = GetParam();
    if (!startAccessibility())
        GTEST_SKIP() << "the accessibility bus (at-spi2-core) or python3-pyatspi is missing";
    ASSERT_NO_FATAL_FAILURE(makeLibrary({QStringLiteral("Projects"), QStringLiteral("Archive")}));
    if (!c.fsFault.isEmpty()) qputenv("QV_FS_FAULT", c.fsFault);
    startEngine();
    qunsetenv("QV_FS_FAULT");
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    startHome(accessibleEnvironment());
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_TRUE(waitFor([&] { return titles().contains(QStringLiteral("Lease renewal")); }))
        << titles().join(u'|').toStdString() << screen("opened");
    // The library's folders shown below its own, as a click on its disclosure does; the new folder
    // is made in the selected row and edited in place there.
    selectSidebarRow(query("SELECT name FROM Folder WHERE isTopLevel = 1 AND isInTrash = 0 LIMIT 1;"));
    key("Right");
    ASSERT_TRUE(waitFor([&] { return sidebar().contains(QStringLiteral("Projects")); }))
        << sidebar().join(u'|').toStdString() << screen("expand");
    if (!c.in.isEmpty()) selectSidebarRow(c.in);
    QProcess locker;
    if (QLatin1String(c.fault) == QLatin1String("folder gone"))
        ASSERT_TRUE(QDir(libraryFolder_ + u'/' + c.in).removeRecursively());
    if (QLatin1String(c.fault) == QLatin1String("store locked")) {
        // Another program's write transaction on the store, held open.
        locker.start("sqlite3", {store_});
        ASSERT_TRUE(locker.waitForStarted());
        locker.write("BEGIN EXCLUSIVE;\nSELECT 'locked';\n");
        ASSERT_TRUE(waitFor([&] { return locker.readAllStandardOutput().contains("locked"); }));
    }
    trigger("newFolderShowAction:");
    if (!c.name.isEmpty()) {
        ASSERT_TRUE(waitFor([&] {
            return focus().value("class").toString() == "qv::dazu::QVHFolderListTextField";
        })) << "the new folder's name is not being edited"
            << screen("edit");
        key("ctrl+a");
        type(c.name);
        key("Return");
    }
    EXPECT_TRUE(waitFor([&] { return accessibleTexts().contains(c.said); }))
        << "the labels shown: " << accessibleTexts().join(" | ").toStdString() << screen("alert");
    if (locker.state() != QProcess::NotRunning) {
        locker.closeWriteChannel();
        locker.waitForFinished(10000);
    }
    EXPECT_TRUE(waitFor([&] { return pressAccessible(QStringLiteral("OK")); })) << screen("ok");
    EXPECT_TRUE(waitFor([&] { return !accessibleTexts().contains(c.said); })) << screen("closed");
    // A folder the engine could not make is not listed as made.
    if (c.name.isEmpty() && c.in.isEmpty())
        EXPECT_EQ(query("SELECT count(*) FROM Folder WHERE name = 'Default Folder';"), "0");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FolderErrorsJourney,
    ::testing::Values(
        FolderFault{"disk full", "errno:28@1+/mkdir", {}, {}, "There is not enough disk space."},
        FolderFault{"folder gone", {}, QStringLiteral("Archive"), {}, "The folder cannot be found."},
        FolderFault{
            "name taken", {}, {}, QStringLiteral("Projects"), "A folder with that name already exists."},
        FolderFault{"store locked", {}, {}, {}, "The database could not be updated."}),
    [](const ::testing::TestParamInfo<FolderFault>& info) {
        return QString::fromLatin1(info.param.fault).replace(u' ', u'_').toStdString();
    });

} // namespace
} // namespace qv::journeys
