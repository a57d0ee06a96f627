// The save actions of editor results against a scripted registration engine on a private bus.
#include "QVDispatch/NotificationCenter.h"
#include "dazu/QVCommunicationClient.h"
#include "dazu/editors/QVHDazuExchange.h"
#include "dazu/editors/QVHExternalAppsActionCreator.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <atomic>
#include <mutex>

using namespace qvh;

namespace qv::dazu {
namespace {

using Peer = qv::testing::BusPeer;
using qv::testing::waitUntil;
using Kind = QVHExchangeDataError::Kind;
using Creator = QVHExternalAppsActionCreator;

class ActionsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        int code = -1;
        qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
        ASSERT_EQ(code, 0);
    }
    // A send-info of one content whose editor saved two JPEG pages as its result.
    QVHSendInfoRef edited() {
        const QString page = QDir::home().filePath("act/1.jpg");
        QDir().mkpath(QFileInfo(page).path());
        QFile f(page);
        f.open(QIODevice::WriteOnly);
        f.write("j");
        f.close();
        const QVariantMap content{{"contentId", "A1"},
                                  {"docType", 1},
                                  {"title", "T"},
                                  {"createDate", QDateTime::currentDateTimeUtc()},
                                  {"modifiedDate", QDateTime::currentDateTimeUtc()},
                                  {"fileType", 2},
                                  {"fullPath", page}};
        auto s = QVHSendInfoEditing::makeSendInfo(
            {content},
            std::make_shared<QVHAppInfo>(QString("e"), fileURLWithPath(QV_FAKE_EDITOR_PATH, false)));
        const QString pageCopy = pathOfURL(s->tempResultsFolder()) + "/p1.jpg";
        QDir().mkpath(pathOfURL(s->tempResultsFolder()));
        QFile::copy(page, pageCopy);
        auto file = [&](const QString& p) {
            return QVHFileInfo::make(std::nullopt, 0, 0, QVHFileType::jpeg, QDateTime(),
                                     fileURLWithPath(p, false), 0);
        };
        auto result = QVHContentInfo::make("A1", QVHContentType::document, "Merged", QDateTime(), QDateTime(),
                                           s->tempResultsFolder(), file(pageCopy), {file(pageCopy)},
                                           QVHSaveType::replace, QUrl(), std::nullopt);
        EXPECT_TRUE(result->writeTo(s->tempResultContentURL()));
        return s;
    }
    std::unique_ptr<Peer> engine(const QStringList& rules) {
        QStringList args{"--name", QLatin1String(qv::xpc::QVXPC_PROCESS_DBREGISTE)};
        for (const QString& r : rules)
            args << "--on" << r;
        auto peer = std::make_unique<Peer>("QvhRegister", args);
        EXPECT_TRUE(peer->ready());
        return peer;
    }
    static void run(const redux::ActionPtr& action) {
        auto async = std::dynamic_pointer_cast<const redux::AsyncAction>(action);
        ASSERT_TRUE(async);
        async->asyncFunction()([](const redux::ActionPtr& a) { return a; }, [] { return QVariant(); });
    }
    struct Saved {
        std::mutex mutex;
        std::vector<std::pair<bool, int>> calls;
    };
};

TEST_F(ActionsTest, ASavedMergeIsRegisteredAndItsFolderRemoved) {
    const QString newContent = QDir::home().filePath("new.plist");
    qv::plist::writePlist(
        newContent,
        QVariantMap{{"Content", QVariantMap{{"inserted", QVariantList{QVariantMap{{"objectId", "o9"}}}}}}},
        qv::plist::Format::Xml);
    const QString old = QDir::home().filePath("old.plist");
    qv::plist::writePlist(old, QVariantList{QVariantMap{{"objectId", "o1"}}}, qv::plist::Format::Xml);
    auto peer = engine({"A3_MERGE set ERROR_CODE 0", "A3_MERGE setfile OldContents " + old,
                        "A3_MERGE setfile NewContent " + newContent, "A3_MERGE sessionreply"});
    std::atomic<int> posted{0};
    const auto token = NotificationCenter::defaultCenter().addObserver(
        "scanfilesSetToSave", nullptr, [&](const Notification&) { ++posted; });
    auto s = edited();
    auto saved = std::make_shared<Saved>();
    bool started = false;
    auto action = Creator::saveMergedResults(
        s, [&] { started = true; },
        [saved](bool ok, int code) {
            std::lock_guard lock(saved->mutex);
            saved->calls.emplace_back(ok, code);
        });
    EXPECT_TRUE(started);
    EXPECT_EQ(action->type(), "##ActionType-A3Merge-Save##");
    run(action);
    ASSERT_TRUE(waitUntil(
        [&] {
            std::lock_guard l(saved->mutex);
            return !saved->calls.empty();
        },
        20000));
    EXPECT_EQ(saved->calls[0], std::make_pair(true, 0));
    EXPECT_EQ(posted.load(), 1);
    // The folder goes right after the caller has been told.
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(pathOfURL(s->tempSaveFolder())); }, 20000));
    const auto sent = peer->records("A3_MERGE");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0]["SrcContents"].toList().value(0).toMap()["ContentID"].toString(), "A1");
    NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(ActionsTest, TheEnginesErrorReachesTheCaller) {
    auto peer = engine({"ACTION_BOOK_HOSEI set ERROR_CODE 7", "ACTION_BOOK_HOSEI sessionreply"});
    auto s = edited();
    auto saved = std::make_shared<Saved>();
    run(Creator::saveRemoveNewsBackgroundResults(s, {}, [saved](bool ok, int code) {
        std::lock_guard lock(saved->mutex);
        saved->calls.emplace_back(ok, code);
    }));
    ASSERT_TRUE(waitUntil(
        [&] {
            std::lock_guard l(saved->mutex);
            return !saved->calls.empty();
        },
        20000));
    EXPECT_EQ(saved->calls[0], std::make_pair(false, 7));
    EXPECT_TRUE(QFileInfo::exists(pathOfURL(s->tempSaveFolder())));
    EXPECT_EQ(peer->records("ACTION_BOOK_HOSEI").value(0)["ContentID"].toString(), "A1");
    QVHSendInfoEditing::cleanTmpSaveFolder(*s);
}

TEST_F(ActionsTest, UnusableResultsAreRefusedBeforeAnyAction) {
    auto s = edited();
    QFile bad(pathOfURL(s->tempResultContentURL()));
    bad.open(QIODevice::WriteOnly | QIODevice::Truncate);
    bad.write("<plist><dict>");
    bad.close();
    int started = 0;
    const auto kindOf = [&](const std::function<void()>& f) {
        try {
            f();
        } catch (const QVHExchangeDataError& e) {
            return e.kind();
        }
        return Kind::unknown;
    };
    EXPECT_EQ(kindOf([&] { Creator::saveMergedResults(s, [&] { ++started; }, {}); }), Kind::loadContent);
    EXPECT_EQ(kindOf([&] { Creator::saveJpegCollectionEditResults(s, [&] { ++started; }, {}); }),
              Kind::loadContent);
    s->setContents({});
    EXPECT_EQ(kindOf([&] { Creator::saveRemoveNewsBackgroundResults(s, [&] { ++started; }, {}); }),
              Kind::notSupportContents);
    EXPECT_EQ(started, 3);
    QVHSendInfoEditing::cleanTmpSaveFolder(*s);
}

} // namespace
} // namespace qv::dazu
