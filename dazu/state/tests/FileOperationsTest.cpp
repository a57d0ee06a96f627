// The file operations against an in-process engine: what each reports to its promise, the
// progress stamps, and the selection and notifications kept in step.
#include "FakeEditBus.h"
#include "TestSupport.h"

#include "dazu/state/FileActions.h"

#include "QVDispatch/NotificationCenter.h"

#include <gtest/gtest.h>

using namespace statetest;
using qv::db::QVContentQueryPredicate;
using qv::redux::ActionStatus;
using qv::redux::makeAction;
using qv::redux::PromiseAction;
using qv::redux::StatusChangedAction;

namespace {

QVariantMap content(const QString& id) {
    return {{"objectId", id}, {"contentId", "C-" + id}};
}

class FileOperations : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApp();
        installReducers(); // first: it installs a silent engine of its own
        bus = std::make_shared<FakeBus>();
        setStateBus(bus);
        // The option lists reloaded after each operation are asked of an engine that stays silent.
        setEditBus(std::make_shared<FakeEditBus>());
        // A current search that shows everything, so that change sets pass the filter whole.
        dispatch(makeAction<StatusChangedAction>(
            toString(QVFileActionType::search), "Files",
            QVariant::fromValue(QVHSearchDataModel{QVContentQueryPredicate(), searchWhereType::sidebar}),
            QVariant(), false, ActionStatus::Initializing));
        observer = qv::NotificationCenter::defaultCenter().addObserver(
            "deleteOpenFilesHistory", nullptr, [this](const qv::Notification& n) {
                std::lock_guard lock(mutex);
                removedPosts << n.userInfo.value("object").toStringList();
            });
    }
    void TearDown() override {
        // Replies still being handled finish against this test's engines.
        bus->drain();
        drainStore();
        qv::NotificationCenter::defaultCenter().removeObserver(observer);
        setStateBus(nullptr);
        silenceEditBus();
    }
    // The file operations sent (the reloads of the option lists go to the engine too).
    QList<FakeBus::Request> fileRequests() const {
        QList<FakeBus::Request> out;
        for (const auto& r : bus->requests())
            if (r.kind == "file") out << r;
        return out;
    }
    FakeBus::Request lastFileRequest() const { return fileRequests().value(fileRequests().size() - 1); }
    QVariantMap changed(const QString& key, const QStringList& ids) {
        QVariantList files;
        for (const QString& id : ids)
            files << QVariantMap{{"Content", QVariantMap{{key, QVariantList{content(id)}}}}};
        return {{"FILES", files}};
    }

    std::shared_ptr<FakeBus> bus;
    std::mutex mutex;
    QList<QStringList> removedPosts;
    qv::ObserverToken observer{};
};

TEST_F(FileOperations, ProgressCarriesItsOwnRequestsSession) {
    Reports first, second;
    run(QVFileActionCreator::move({"a"}, "F", {0}), first);
    run(QVFileActionCreator::copy({"b"}, "F", {0}), second);
    const auto requests = fileRequests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(QVFileActionCreator::sessionID(), requests[1].sessionID);
    bus->deliverProgress(requests[0], {{"PROGRESS", 1}});
    ASSERT_TRUE(waitUntil([&] { return first.size() == 1; }));
    EXPECT_EQ(first.take()[0].second.toMap().value("SESSIONID"), requests[0].sessionID);
}

TEST_F(FileOperations, TrashingKeepsTheSelectionAndHistoryInStep) {
    auto defaults = qv::Defaults::standard();
    defaults->setValue(DefaultsKey::SelectedContents, QStringList{"a", "b"});
    Reports ok;
    run(QVFileActionCreator::remove({"a", "b"}, std::nullopt), ok);
    const auto request = lastFileRequest();
    EXPECT_EQ(request.message.value("flag"), false); // an absent data-sync flag is sent as false
    QVariantMap reply = changed("deleted", {"a", "b"});
    reply.insert("ERROR_CODE", 0);
    reply.insert("SESSIONID", request.sessionID);
    bus->deliver(request, reply);
    // The report comes first; the selection follows on the reply's thread.
    EXPECT_TRUE(waitUntil([&] {
        return ok.size() == 1 && defaults->value(DefaultsKey::SelectedContents).toStringList().isEmpty();
    }));
    ASSERT_EQ(ok.size(), 1);
    EXPECT_EQ(ok.take()[0].first, "fulfilled");
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(removedPosts, (QList<QStringList>{{"a", "b"}}));
    }

    // A failure that deleted only "a": the selection keeps "b"; one report for a move to the trash.
    defaults->setValue(DefaultsKey::SelectedContents, QStringList{"a", "b"});
    Reports partial;
    run(QVFileActionCreator::remove({"a", "b"}, true), partial);
    const auto failed = lastFileRequest();
    reply = changed("deleted", {"a"});
    reply.insert("ERROR_CODE", 30);
    reply.insert("SESSIONID", failed.sessionID);
    bus->deliver(failed, reply);
    ASSERT_TRUE(waitUntil([&] {
        const auto e = sliceAs<QVHErrorInfo>(sharedState(), "Error");
        return e && e->errorCode == 30 && e->sessionID == failed.sessionID;
    }));
    const auto reports = partial.take();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].first, "rejected");
    EXPECT_EQ(defaults->value(DefaultsKey::SelectedContents).toStringList(), QStringList{"b"});

    // The same failure from the trash reports twice: the partial result, then the code.
    Reports twice;
    run(QVFileActionCreator::removetrash({"a", "b"}), twice);
    const auto trash = lastFileRequest();
    reply.insert("SESSIONID", trash.sessionID);
    bus->deliver(trash, reply);
    ASSERT_TRUE(waitUntil([&] { return twice.size() == 2; }));
    EXPECT_EQ(twice.take()[1].second, 30);
}

TEST_F(FileOperations, UnreadableRepliesAreShownAndAlwaysSettle) {
    struct Case {
        const char* name;
        std::function<qv::redux::ActionPtr()> make;
        QVariantMap reply;
        QVariant settledWith;
    } cases[] = {
        {"move without a code", [] { return QVFileActionCreator::move({"a"}, "F", {}); }, {}, -1},
        {"rename without a result",
         [] { return QVFileActionCreator::rename("a", "New"); },
         {{"ERROR_CODE", 0}},
         0},
        {"favourite without a code", [] { return QVFileActionCreator::favorite({"a"}, true); }, {}, -1},
        {"data sync failing without a session",
         [] { return QVFileActionCreator::dataSync({"a"}, true); },
         {{"ERROR_CODE", 12}},
         12},
        {"import failing with an unknown code",
         [] { return QVFileActionCreator::add({"/p"}, "F", {}); },
         {{"ERROR_CODE", 999}, {"SESSIONID", "S"}},
         999},
    };
    for (const Case& c : cases) {
        dispatch(QVHErrorActionCreator::setError(QVHErrorInfo{}));
        Reports r;
        run(c.make(), r);
        bus->deliver(lastFileRequest(), c.reply);
        ASSERT_TRUE(waitUntil([&] { return r.size() >= 1; })) << c.name;
        QThread::msleep(20);
        const auto reports = r.take();
        EXPECT_EQ(reports.last().first, "rejected") << c.name;
        EXPECT_EQ(reports.last().second, c.settledWith) << c.name;
        EXPECT_EQ(sliceAs<QVHErrorInfo>(sharedState(), "Error")->errorCode, QVH_UI_OtherError) << c.name;
    }
    // Rename sends the one id and the title under the title key.
    const auto rename = fileRequests()[1];
    EXPECT_EQ(rename.message.value("items").toStringList(), QStringList{"a"});
    EXPECT_EQ(rename.message.value("title"), "New");
}

TEST_F(FileOperations, AnImportErrorOfAHiddenSessionIsNotShown) {
    Reports r;
    run(QVFileActionCreator::add({"/p"}, "F", {}), r);
    const auto request = lastFileRequest();
    QVFileActionCreator::addNotShownErrorSession("HIDDEN");
    dispatch(QVHErrorActionCreator::setError(QVHErrorInfo{}));
    bus->deliver(request, {{"ERROR_CODE", 30}, {"SESSIONID", "HIDDEN"}});
    ASSERT_TRUE(waitUntil([&] { return r.size() == 2; }));
    EXPECT_EQ(sliceAs<QVHErrorInfo>(sharedState(), "Error")->errorCode, 0);
    // A bus failure with code 0 reports nothing; another code is shown and rejects.
    Reports sent;
    run(QVFileActionCreator::move({"a"}, "F", {}), sent);
    bus->failSend(lastFileRequest(), 0);
    bus->failSend(lastFileRequest(), 7);
    ASSERT_TRUE(waitUntil([&] { return sent.size() == 1; }));
    EXPECT_EQ(sent.take()[0].second, 7);
}

} // namespace
