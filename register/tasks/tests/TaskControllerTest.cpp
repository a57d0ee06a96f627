// The task controller and the manager base with scripted managers: which task runs when, which
// tasks are dropped, and what each requester receives.
#include "TaskController.h"
#include "NotificationController.h"
#include "Outbox.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <map>
#include <mutex>

using namespace qv::reg;

namespace {

using qv::reg::testing::Outbox;

// A manager that queues `actions` actions and counts its starts.
class FakeManager : public TaskManager {
public:
    // The count decides whether the controller has anything to run: with 0 the list stays empty
    // after resolving, the case RequestWithoutActionIsAnsweredWithNoHandleObject sets up.
    explicit FakeManager(int actions) : actions_(actions) {}
    // Calls done before returning, so the controller goes on in the same call and the tests can
    // check starts right after newTask..., without an event loop. The session is stored only when
    // the key is present; a request without SESSIONID leaves sessionID() at nullopt rather than at
    // an empty string.
    void resolveTask(HandleObjType, const QVariantMap& request, Completion done) override {
        action_ = request.value("ACTION").toString();
        if (request.contains("SESSIONID")) session_ = request.value("SESSIONID").toString();
        for (int i = 0; i < actions_; ++i)
            _actionList.push_back(std::make_shared<ActionImplement>(1));
        done();
    }
    // Only counts. No action runs and nothing is reported back, so a started task stays the
    // running one until the test itself calls taskFinished or occuredTaskError.
    void startTask() override { ++starts; }
    void startNextAction() override { ++nextStarts; }
    void actionProgress(int64_t finished, int64_t total) override { progress.push_back({finished, total}); }
    std::optional<QString> actionName() const override { return action_; }
    std::optional<QString> sessionID() const override { return session_; }
    // Builds the reply the tests hand to taskFinished: the request's action with "_RE" appended,
    // so ACTION_FOLDER_INIT becomes ACTION_FOLDER_INIT_RE. A missing session turns into an empty
    // string here.
    QVariantMap convertToReturnDictionary() const override {
        return {{"ACTION", action_ + "_RE"}, {"SESSIONID", session_.value_or(QString())}, {"ERROR_CODE", 0}};
    }
    int starts = 0;
    int nextStarts = 0;
    std::vector<std::pair<int64_t, int64_t>> progress;

private:
    int actions_;
    QString action_;
    std::optional<QString> session_;
};

// The managers in `made` are shared with the controller, so a test can still read the counters of
// a task the controller has already dropped. Outbox is declared before the controller and
// therefore destroyed after it.
class TaskControllerTest : public ::testing::Test {
protected:
    // The application object is made once and left alive for the tests that follow.
    // QCoreApplication takes argc by reference and needs argc and argv for its whole life, hence
    // the statics.
    void SetUp() override {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "tasks";
            static char* argv[] = {name, nullptr};
            new QCoreApplication(argc, argv);
        }
        // Every task type gets the same fake. actionsPerTask is read when a manager is made, so a
        // test can change it in its body, before the first request.
        controller.setManagerFactory([this](TaskType) -> std::shared_ptr<TaskManager> {
            auto m = std::make_shared<FakeManager>(actionsPerTask);
            made.push_back(m);
            return m;
        });
    }
    // SRC_NAME holds the same process name that the replies to home tasks are expected to go to.
    QVariantMap home(const QString& action, const QString& session) {
        return {{"ACTION", action}, {"SESSIONID", session}, {"SRC_NAME", "QVXPC_PROCESS_DAZU"}};
    }
    // Index i is the order in which managers were made, whether or not the task is still listed.
    // at() throws if the controller made fewer managers than the test assumes.
    FakeManager& task(size_t i) { return *made.at(i); }

    Outbox outbox;
    TaskController controller;
    int actionsPerTask = 1;
    std::vector<std::shared_ptr<FakeManager>> made;
};

} // namespace

// Four tasks join in order: s1 starts, s2 and s4 wait, and the search candidates s3 start beside
// s1.
TEST_F(TaskControllerTest, HomeTasksRunFirstInFirstOutAndSearchCandidatesStartAtOnce) {
    controller.newTaskFromDazu(home("ACTION_FOLDER_INIT", "s1"));
    controller.newTaskFromDazu(home("ACTION_FILE_COPY", "s2"));
    controller.newTaskFromDazu(home("ACTION_FILE_METADATA_SEARCH_CANDIDATES", "s3"));
    controller.newTaskFromDazu(home("ACTION_LABEL_INIT", "s4"));
    EXPECT_EQ(task(0).starts, 1);
    EXPECT_EQ(task(1).starts, 0);
    EXPECT_EQ(task(2).starts, 1); // joins behind a running task and starts all the same
    EXPECT_EQ(task(3).starts, 0);
    // Copies, moves, imports and removals report a first progress before they join.
    EXPECT_EQ(task(1).progress, (std::vector<std::pair<int64_t, int64_t>>{{0, -1}}));
    EXPECT_TRUE(task(0).progress.empty());

    // The search candidates finish: nothing else starts.
    controller.taskFinished(TaskType::FromDazu, task(2).convertToReturnDictionary());
    // s3 was not holding the others up, so its end must not let s2 start while s1 is still
    // running.
    EXPECT_EQ(task(1).starts, 0);
    // The end of s1 frees the line for s2, the oldest one waiting; s4 needs s2 to end first.
    controller.taskFinished(TaskType::FromDazu, task(0).convertToReturnDictionary());
    EXPECT_EQ(task(1).starts, 1);
    EXPECT_EQ(task(3).starts, 0);
    const auto sent = outbox.take();
    // One reply per finished task, in the order they finished: s3, then s1. The first progress of
    // s2 went to its manager, which only records it, so it adds no message.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].message.value("ACTION"), "ACTION_FILE_METADATA_SEARCH_CANDIDATES_RE");
    EXPECT_EQ(sent[1].message.value("SESSIONID"), "s1");
    EXPECT_EQ(sent[1].target, "QVXPC_PROCESS_DAZU");
    // Four joined and two finished, which leaves s2 and s4.
    EXPECT_EQ(controller._taskListFromDazu.size(), 2u);
}

// A finished data sync still leaves the list and lets the next task start; only the message to the
// home application is left out.
TEST_F(TaskControllerTest, DataSyncHomeTaskFinishesWithoutReply) {
    controller.newTaskFromDazu(home("ACTION_FILE_DATASYNC", "d"));
    controller.newTaskFromDazu(home("ACTION_FOLDER_INIT", "n"));
    controller.taskFinished(TaskType::FromDazu, task(0).convertToReturnDictionary());
    EXPECT_EQ(task(1).starts, 1);
    EXPECT_TRUE(outbox.take().empty());
}

// The list is run, w1, sc, w2 when the disk fills up. The failed task and both waiting ones go,
// and sc alone survives because it is a search candidate.
TEST_F(TaskControllerTest, OutOfDiskDropsWaitingHomeTasksButKeepsSearchCandidates) {
    controller.newTaskFromDazu(home("ACTION_FILE_COPY", "run"));
    controller.newTaskFromDazu(home("ACTION_FILE_MOVE", "w1"));
    controller.newTaskFromDazu(home("ACTION_FILE_METADATA_SEARCH_CANDIDATES", "sc"));
    controller.newTaskFromDazu(home("ACTION_FOLDER_INIT", "w2"));
    // Empties the outbox, so that the count further down covers the error alone.
    outbox.take();
    // The extra key X shows that the dictionary is passed on whole instead of being rebuilt from
    // known keys.
    const QVariantMap error{
        {"ACTION", "ACTION_FILE_COPY_RE"}, {"SESSIONID", "run"}, {"ERROR_CODE", 2}, {"X", 1}};
    controller.occuredTaskError(TaskType::FromDazu, TaskError::TskErr_OutOfDisk, error);
    ASSERT_EQ(controller._taskListFromDazu.size(), 1u);
    EXPECT_EQ(controller._taskListFromDazu.front()->sessionID(), "sc");
    // Start counts never go down, so a sum of 0 means that neither w1 nor w2 was started.
    EXPECT_EQ(task(1).starts + task(3).starts, 0);
    const auto sent = outbox.take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].message, error); // unchanged
}

// For file sync the kind of error decides: a file access error ends a and moves on to b, while a
// full disk ends b and drops c with it.
TEST_F(TaskControllerTest, OtherKindsMoveOnOrStopOnTheirError) {
    controller.newTaskFileSync(home("ACTION_FOLDER_UPDATE", "a"));
    controller.newTaskFileSync(home("ACTION_FOLDER_UPDATE", "b"));
    controller.newTaskFileSync(home("ACTION_FOLDER_UPDATE", "c"));
    EXPECT_EQ(task(0).starts, 1);
    // The first progress of a file sync is 0 of 1, whereas a home copy reports 0 of -1.
    EXPECT_EQ(task(0).progress, (std::vector<std::pair<int64_t, int64_t>>{{0, 1}}));
    controller.occuredTaskError(TaskType::FileSync, TaskError::TskErr_FileAccessError,
                                QVariantMap{{"ERROR_CODE", 3}});
    // The next file sync task is set going through startNextAction, not startTask, which is why
    // nextStarts is checked here.
    EXPECT_EQ(task(1).nextStarts, 1);
    controller.occuredTaskError(TaskType::FileSync, TaskError::TskErr_OutOfDisk,
                                QVariantMap{{"ERROR_CODE", 2}});
    EXPECT_TRUE(controller._taskListFileSync.empty());
    EXPECT_EQ(task(2).nextStarts, 0);

    controller.newTaskFromDataConvert({{"ACTION", "QVHC_CONVERT_FILE"}});
    controller.taskFinished(TaskType::DataConvert, QVariantMap{{"ACTION", "QVHC_CONVERT_FILE_RE"}});
    const auto sent = outbox.take();
    // Two file sync errors and then the finished conversion make three messages, so index 2 is the
    // conversion.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].target, "QVXPC_PROCESS_DAZU");
    EXPECT_EQ(sent[2].target, "QVXPC_PROCESS_DATA_CONVERT");
}

// No task is queued here, so the kind of task alone decides who is told and how. Scan and type
// change errors are sent with a code set by the controller; the QVMScan and Unknow errors send
// nothing, which leaves two messages out of four.
TEST_F(TaskControllerTest, EachKindsErrorReachesItsRequesterInItsForm) {
    controller.occuredTaskError(TaskType::Scan, TaskError::TskErr_AIOCR_NetWork_Error,
                                QVariantMap{{"ACTION", "SCAN"}, {"ERROR_CODE", 0}});
    controller.occuredTaskError(TaskType::TypeChange, TaskError::TskErr_InvalidFile,
                                QVariantMap{{"ACTION", "TYPE_CHANGE_REGISTER_ERROR"}});
    controller.occuredTaskError(TaskType::QVMScan, TaskError::TskErr_InvalidFile,
                                QVariantMap{{"ACTION", "X"}});
    controller.occuredTaskError(TaskType::Unknow, TaskError::TskErr_InvalidFile,
                                QVariantMap{{"ACTION", "X"}});
    const auto sent = outbox.take();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].target, "QVXPC_PROCESS_DEVICE");
    // The 0 passed in is replaced by 302. The type change dictionary below has no ERROR_CODE at
    // all and gets 32 added.
    EXPECT_EQ(sent[0].message.value("ERROR_CODE").toLongLong(), 302);
    EXPECT_EQ(sent[1].target, "QVXPC_PROCESS_DAZU");
    EXPECT_EQ(sent[1].message.value("ERROR_CODE").toLongLong(), 32);
}

TEST_F(TaskControllerTest, RequestWithoutActionIsAnsweredWithNoHandleObject) {
    // With empty action lists the controller must answer at once and keep no task, or the list
    // would be blocked by a task that can never finish.
    actionsPerTask = 0;
    controller.newTaskFromDazu(home("ACTION_FOLDER_INIT", "s1"));
    controller.newTaskFromDazu(home("ACTION_TRASH_REMOVE", "s2"));
    controller.newTaskScanEdit({{"ACTION", "ACTION_FILE_EDIT_FROM_SCAN"}, {"SESSIONID", "s3"}});
    EXPECT_TRUE(controller._taskListFromDazu.empty());
    const auto sent = outbox.take();
    // A scan edit with no content to bring up to date tells nobody anything.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].message,
              (QVariantMap{{"ACTION", "ACTION_FOLDER_INIT_RE"}, {"SESSIONID", "s1"}, {"ERROR_CODE", 23}}));
    // An empty trash is a success.
    EXPECT_EQ(sent[1].message,
              (QVariantMap{{"ACTION", "ACTION_TRASH_REMOVE_RE"}, {"SESSIONID", "s2"}, {"ERROR_CODE", 0}}));
}

// The SESSIONID of a confirmation names the task it is meant for, which may be running, waiting or
// unknown.
TEST_F(TaskControllerTest, ConfirmationsAddressTheirTask) {
    controller.newTaskFromDazu(home("ACTION_FILE_COPY", "run"));
    controller.newTaskFromDazu(home("ACTION_FILE_MOVE", "wait"));
    outbox.take();

    // Cancelling the waiting move takes out that task only; the running copy stays listed, and the
    // sender gets a finish message in place of a move reply.
    QVariantMap cancel = home("ACTION_CONFIRM_CANCEL", "wait");
    cancel.insert("CONFIRM_CANCEL", true);
    controller.newTaskFromDazu(cancel);
    ASSERT_EQ(controller._taskListFromDazu.size(), 1u);
    auto sent = outbox.take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(
        sent[0].message,
        (QVariantMap{{"ACTION", "ACTION_CONFIRM_CANCEL_FINISH"}, {"FROMSCAN", 0}, {"SESSIONID", "wait"}}));

    // No task has this session, so the confirmation itself is answered, with error code 1.
    QVariantMap execute = home("ACTION_CONFIRM_EXECUTE", "nobody");
    execute.insert("CONFIRM_EXECUTE", true);
    controller.newTaskFromDazu(execute);
    sent = outbox.take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].message.value("ERROR_CODE"), 1);

    // insert replaces the values already stored, so the same request now addresses the running
    // copy and declines it. That ends the task with its ordinary reply.
    execute.insert("SESSIONID", "run");
    execute.insert("CONFIRM_EXECUTE", false);
    controller.newTaskFromDazu(execute);
    EXPECT_TRUE(controller._taskListFromDazu.empty());
    sent = outbox.take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].message.value("ACTION"), "ACTION_FILE_COPY_RE");
}

// With no scan task to cancel, the controller answers directly: CANCEL is 3 and the whole request
// is nested under FINISHEDINFO.
TEST_F(TaskControllerTest, CancelOfAScanWithoutTaskIsAnsweredToTheDaemon) {
    const QVariantMap request{{"ACTION", "CANCEL_SCAN"}, {"ScanID", "S-1"}};
    controller.newTaskScan(request);
    const auto sent = outbox.take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].target, "QVXPC_PROCESS_DEVICE");
    EXPECT_EQ(sent[0].message, (QVariantMap{{"ACTION", "CANCEL_SCAN_FINISHED"},
                                            {"ScanID", "S-1"},
                                            {"FINISHEDINFO", request},
                                            {"CANCEL", 3}}));
}

namespace {
class CountingManager : public TaskManager {
public:
    void startNextAction() override { ++nexts; }
    // Records the call and then passes it on, so the behaviour of the base class stays in the
    // test.
    void cancelFinished(ActionErr code, const QVariant& item) override {
        cancels.push_back({code, item});
        TaskManager::cancelFinished(code, item);
    }
    int nexts = 0;
    std::vector<std::pair<ActionErr, QVariant>> cancels;
};
} // namespace

// Drives the queue handling of the base class directly, without a controller; `nexts` shows when
// it asks for another action.
TEST(TaskManagerBase, QueueShrinksFromTheFrontOneEndingAtATime) {
    CountingManager m;
    m.actionFinished({}); // empty queue: nothing starts
    EXPECT_EQ(m.nexts, 0);
    for (int i = 0; i < 2; ++i)
        m._actionList.push_back(std::make_shared<ActionImplement>(i));
    // Two are queued. The first cancel removes one and asks for the next, since one is left.
    m.actionWasCanceled(QVariant("a"));
    EXPECT_EQ(m.nexts, 1);
    EXPECT_TRUE(m.cancels.empty());
    // This cancel empties the queue, so instead of another start cancelFinished is called, with OK
    // and the item of this last cancel.
    m.actionWasCanceled(QVariant("b"));
    ASSERT_EQ(m.cancels.size(), 1u);
    EXPECT_EQ(m.cancels[0].first, ActionErr::ActErr_OK);
    EXPECT_EQ(m.cancels[0].second, QVariant("b"));

    m._actionList.push_back(std::make_shared<ActionImplement>(7));
    m._actionList.push_back(std::make_shared<ActionImplement>(8));
    // The error takes its action off the queue without starting another, and the finish then
    // leaves nothing to start, so nexts stays 1. Had the error left both queued, the finish would
    // have started the second and nexts would be 2.
    m.occuredActionError(ActionErr::ActErr_FileReadError, 7, {});
    m.actionFinished({});
    EXPECT_EQ(m.nexts, 1);

    // A new action has no delegate and no flags set; whoever queues it must set the delegate
    // before it runs if it is to report anything.
    const ActionImplement fresh(7);
    EXPECT_EQ(fresh._actionType, 7);
    EXPECT_FALSE(fresh._parameter.isValid());
    EXPECT_EQ(fresh.delegate, nullptr);
    EXPECT_FALSE(fresh._cancelAction || fresh._pauseAction);
}
