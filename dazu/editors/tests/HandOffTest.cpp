// The hand-off to the stand-in editor on a private bus: launch, help requests, the end of the
// editor, and the checks and failures before a launch.
#include "dazu/common/Routes/HelpPages.h"
#include "dazu/editors/QVHDazuExchange.h"
#include "dazu/editors/QVHExternalAppManager.h"
#include "qv/testing/BusTestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <atomic>
#include <unistd.h>

using namespace qvh;
using namespace QVHFileManager;

namespace qv::dazu {
namespace {

using qv::testing::waitUntil;
using Kind = QVHExchangeDataError::Kind;

class HandOffTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Records the URL instead of opening a browser and reports success, so a test can count
        // the help requests that were answered.
        helpEnvironment().openUrl = [this](const QUrl& url) {
            opened << url;
            return true;
        };
        pdf = QDir::home().filePath("handoff/scan.pdf");
        QDir().mkpath(QFileInfo(pdf).path());
        QFile f(pdf);
        f.open(QIODevice::WriteOnly);
        f.write("%PDF");
    }
    // The recorder holds a pointer to this fixture and would dangle in the global help environment
    // once the test object is gone.
    void TearDown() override { resetHelpEnvironment(); }

    // The id matters because the editor's result is expected to carry it back. Each call makes a
    // new send-info.
    QVHSendInfoRef sendInfo(const QString& id = "H1") {
        const QVariantMap content{{"contentId", id},
                                  {"docType", 1},
                                  {"title", "T"},
                                  {"createDate", QDateTime::currentDateTimeUtc()},
                                  {"modifiedDate", QDateTime::currentDateTimeUtc()},
                                  {"fileType", 1},
                                  {"fullPath", pdf}};
        return QVHSendInfoEditing::makeSendInfo(
            {content}, std::make_shared<QVHAppInfo>(QString("jp.co.quelt.FakeEditor"),
                                                    fileURLWithPath(QV_FAKE_EDITOR_PATH, false)));
    }
    // Opens the editor with the page-merge checks; the send-info it was given.
    QVHSendInfoRef open(QStringList args, std::function<void(const QVHSendInfoRef&)> didClose) {
        QVHSendInfoRef given;
        // The getter stores its send-info in given while it hands it to the manager. Returning
        // given relies on open calling the getter before it returns.
        QVHExternalAppManager::shared().open(
            args, [] {}, [&] { return given = sendInfo(); },
            [](const QVHSendInfoRef& s, const QVHExternalAppManager::Continuation& go) {
                // A failed check throws and go is not reached; the launch depends on calling go.
                QVHSendInfoEditing::validateForMergePages(*s);
                go(s);
            },
            {}, std::move(didClose));
        return given;
    }
    QList<QUrl> opened;
    QString pdf;
};

TEST_F(HandOffTest, TheEditorGetsTheSendInfoAsksForHelpAndEndsOnce) {
    std::vector<QVHSendInfoRef> closed;
    // The editor receives this process's id, and the test expects one recorded help page in
    // return.
    const QVHSendInfoRef given = open({"--home-pid", QString::number(::getpid())},
                                      [&](const QVHSendInfoRef& s) { closed.push_back(s); });
    ASSERT_TRUE(given);
    // The editor is already counted when open returns, before the wait lets its end be handled.
    EXPECT_EQ(QVHExternalAppManager::shared().openEditorCount(), 1);
    ASSERT_TRUE(waitUntil([&] { return !closed.empty(); }, 20000));
    // A condition that stays false keeps the wait running for the full 300 ms, which gives a
    // second close callback time to show up before the count is checked.
    waitUntil([&] { return false; }, 300); // nothing more comes
    ASSERT_EQ(closed.size(), 1u);
    // The callback gets the same send-info that the getter returned, so the caller can go on to
    // read the result from it.
    EXPECT_EQ(closed[0], given);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_FALSE(QVHExternalAppManager::shared().bringForwardIfRunning());
    // The result is read before cleanTmpSaveFolder removes the temporary folder.
    const QVHContentInfoRef result = given->readResultContent();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->contentId(), "H1");
    EXPECT_TRUE(QVHSendInfoEditing::cleanTmpSaveFolder(*given));
}

TEST_F(HandOffTest, TwoEditorsKeepTheHelpUntilBothHaveEnded) {
    // Each editor is told to stay until its own file appears, so the test chooses which one ends
    // first.
    const QString quit1 = QDir::home().filePath("quit1"), quit2 = QDir::home().filePath("quit2");
    int closed = 0;
    open({"--exit-when", quit1}, [&](const QVHSendInfoRef&) { ++closed; });
    open({"--exit-when", quit2}, [&](const QVHSendInfoRef&) { ++closed; });
    EXPECT_TRUE(QVHExternalAppManager::shared().bringForwardIfRunning());
    // Opening for writing creates the empty file, and that is the signal for the first editor to
    // quit.
    QFile(quit1).open(QIODevice::WriteOnly);
    ASSERT_TRUE(waitUntil([&] { return closed == 1; }, 20000));
    const auto askHelp = [] {
        QProcess p;
        p.start(QV_FAKE_EDITOR_PATH, {"--home-pid", QString::number(::getpid())});
        p.waitForStarted(10000);
        waitUntil([&] { return p.state() == QProcess::NotRunning; }, 20000);
        return p.exitCode();
    };
    // One editor has ended and one is still open, so help must still be answered. The single
    // recorded URL comes from this request.
    EXPECT_EQ(askHelp(), 0);
    EXPECT_EQ(opened.size(), 1);
    QFile(quit2).open(QIODevice::WriteOnly);
    ASSERT_TRUE(waitUntil([&] { return closed == 2; }, 20000));
    EXPECT_NE(askHelp(), 0); // nobody answers help any more
    EXPECT_EQ(QVHExternalAppManager::shared().openEditorCount(), 0);
}

TEST_F(HandOffTest, NothingIsLaunchedWhenTheChecksStopIt) {
    bool called = false;
    // The check returns without calling its continuation. That alone stops the launch, and neither
    // callback may run.
    QVHExternalAppManager::shared().open(
        std::nullopt, [] {}, [&] { return sendInfo(); }, [](const QVHSendInfoRef&, const auto&) {},
        [&] { called = true; }, [&](const QVHSendInfoRef&) { called = true; });
    EXPECT_FALSE(called);
    EXPECT_EQ(QVHExternalAppManager::shared().openEditorCount(), 0);

    // Opens with a check that goes straight on, and gives the kind of an exchange error that
    // leaves open, or unknown if none does.
    const auto kindOf = [&](
                            std::function<QVHSendInfoRef()> getter, std::function<void()> canOpen = [] {}) {
        try {
            QVHExternalAppManager::shared().open(
                std::nullopt, canOpen, getter,
                [](const QVHSendInfoRef& s, const QVHExternalAppManager::Continuation& go) { go(s); });
        } catch (const QVHExchangeDataError& e) {
            return e.kind();
        }
        return Kind::unknown;
    };
    EXPECT_EQ(kindOf([&] {
                  auto s = sendInfo();
                  // The application has an id but no URL, so the failure appears at the launch
                  // itself, after the check has let it through.
                  s->setTo(std::make_shared<QVHAppInfo>(QString("jp.co.quelt.Nothing"), QUrl()));
                  return s;
              }),
              Kind::launch);
    // The getter's runtime_error must not leave open: kindOf catches exchange errors alone, so an
    // escaping one would fail the test.
    EXPECT_EQ(kindOf([]() -> QVHSendInfoRef { throw std::runtime_error("selection"); }), Kind::unknown);
    // An exchange error from the first callback, by contrast, reaches the caller with its kind
    // unchanged.
    EXPECT_EQ(kindOf([&] { return sendInfo(); },
                     [] { throw QVHExchangeDataError(Kind::notSupportContents, "x", "f", "g", 1); }),
              Kind::notSupportContents);
    EXPECT_EQ(QVHExternalAppManager::shared().openEditorCount(), 0);
}

TEST_F(HandOffTest, AMalformedResultRecordIsRefusedNotFollowed) {
    std::vector<QVHSendInfoRef> closed;
    const QVHSendInfoRef given =
        open({"--bad-result"}, [&](const QVHSendInfoRef& s) { closed.push_back(s); });
    // The close callback still comes after a bad result. The refusal shows up later, when the
    // record is read and gives an empty reference.
    ASSERT_TRUE(waitUntil([&] { return !closed.empty(); }, 20000));
    EXPECT_FALSE(given->readResultContent());
    QVHSendInfoEditing::cleanTmpSaveFolder(*given);
}

// A file another user may not read: as root, the check runs in a child of this program switched to
// an unprivileged user, since root reads everything.
TEST(Validation, AnUnreadableFileIsInaccessibleNotMissing) {
    // This branch runs in the child. The variable, set by the parent below, holds the path to
    // check.
    if (const char* path = std::getenv("QV_INACCESSIBLE_PATH")) {
        auto s = QVHSendInfo::make(
            QVHSendInfo::defaultFrom(),
            std::make_shared<QVHAppInfo>(QString("e"), fileURLWithPath(QV_FAKE_EDITOR_PATH, false)), "id",
            {QVHContentInfo::make("C", QVHContentType::document, "T", QDateTime(), QDateTime(), QUrl(),
                                  QVHFileInfo::make(std::nullopt, 0, 0, QVHFileType::pdf, QDateTime(),
                                                    fileURLWithPath(QString::fromLocal8Bit(path), false), 0),
                                  {}, QVHSaveType::replace, QUrl(), std::nullopt)},
            fileURLWithPath("/nonexistent", true));
        try {
            QVHSendInfoEditing::validateForMergePages(*s);
            ADD_FAILURE() << "no error";
        } catch (const QVHExchangeDataError& e) {
            EXPECT_EQ(e.kind(), Kind::pathInaccessible);
        }
        // Without this return the child would go on to start a child of its own.
        return;
    }
    // The folder lies in /tmp so that another user can reach it. mkdtemp creates it for the owner
    // alone, hence the wider mode 0755 right after; the file itself is then closed to others.
    char shared[] = "/tmp/qvinaccessXXXXXX";
    ASSERT_TRUE(::mkdtemp(shared));
    ::chmod(shared, 0755);
    const QString file = QString::fromLocal8Bit(shared) + "/secret.pdf";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF");
    f.close();
    ::chmod(file.toLocal8Bit().constData(), 0600);
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    // When the child keeps the same user, mode 0600 would still let it read the file as owner, so
    // all permissions are taken away.
    if (::geteuid() != 0 || setpriv.isEmpty()) {
        ::chmod(file.toLocal8Bit().constData(), 0000);
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QV_INACCESSIBLE_PATH", file);
    // The inherited temporary folder may be closed to the user the child is switched to.
    env.insert("TMPDIR", "/tmp");
    child.setProcessEnvironment(env);
    // Limits the child to this one test instead of the whole program.
    QStringList args{"--gtest_filter=Validation.AnUnreadableFileIsInaccessibleNotMissing"};
    if (::geteuid() == 0 && !setpriv.isEmpty())
        child.start(setpriv, QStringList{"--reuid=65534", "--regid=65534", "--clear-groups",
                                         QCoreApplication::applicationFilePath()} +
                                 args);
    else
        child.start(QCoreApplication::applicationFilePath(), args);
    ASSERT_TRUE(child.waitForStarted(10000));
    ASSERT_TRUE(waitUntil([&] { return child.state() == QProcess::NotRunning; }, 60000));
    // The child's expectations reach the parent through the exit code, which is nonzero when a
    // test failed; its output is added to the message.
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
    QDir(QString::fromLocal8Bit(shared)).removeRecursively();
}

} // namespace
} // namespace qv::dazu
