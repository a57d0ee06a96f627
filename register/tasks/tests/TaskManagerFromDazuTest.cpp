// The home task manager with scripted executors on the real "FromDazu" queue and the real task
// controller: progress, errors, the confirmation of a rename with files gone, cancel and pause,
// and what the home application receives.
#include "TaskManagerFromDazu.h"
#include "NotificationController.h"
#include "Outbox.h"
#include "TaskController.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>

using namespace qv::reg;

namespace {

using qv::reg::testing::Outbox;

// Runs the event loop of the test thread until the condition holds, in passes of up to 20 ms. The
// condition is checked first, so one that already holds processes no events. A timeout returns
// false, which lets the caller's ASSERT fail instead of hanging.
bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A gate a scripted executor waits at until the test opens it.
class Latch {
public:
    // Opens for good: there is no way to close it again, and later waits pass straight through.
    void open() {
        std::lock_guard lock(m_);
        open_ = true;
        cv_.notify_all();
    }
    // Waiting on the flag rather than on the bare signal covers both a gate opened before the
    // executor gets here and a spurious wakeup.
    void wait() {
        std::unique_lock lock(m_);
        cv_.wait(lock, [&] { return open_; });
    }
    // Called before wait(), so a test that sees the count rise knows the executor has begun and is
    // at the gate or about to reach it.
    void arrive() {
        std::lock_guard lock(m_);
        ++arrived_;
    }
    int arrived() {
        std::lock_guard lock(m_);
        return arrived_;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = false;
    int arrived_ = 0;
};

// What one scripted executor does when it runs; it reports to its delegate like a real one.
struct Script {
    // Scripts are written as positional initialisers such as Script{ActErr_OK, &hold}, so the
    // order of these fields matters. The error applies only to a run that was neither stopped nor
    // an undo.
    ActionErr error = ActErr_OK;     // reported instead of a finish
    // Not owned; the latch must outlive the run of the executor that waits at it.
    Latch* holdAt = nullptr;         // waits here first
    bool stopsWhenCancelled = false; // reports a cancel when its flag is set after the hold
    bool stopsWhenPaused = false;
};

// Lines are added where the executors run and read by the test, hence the lock; all() returns a
// copy for the same reason.
struct Journal {
    std::mutex m;
    QStringList lines;
    void add(const QString& l) {
        std::lock_guard lock(m);
        lines << l;
    }
    QStringList all() {
        std::lock_guard lock(m);
        return lines;
    }
};

// Holds the journal by reference, so the journal has to outlive every executor.
class ScriptedExecutor : public ActionImplement {
public:
    ScriptedExecutor(int64_t kind, QString name, Script script, Journal& journal)
        : ActionImplement(kind), name_(std::move(name)), script_(script), journal_(journal) {}
    // Each path reports exactly one ending to the delegate: cancelled, paused, undo finished,
    // error or finish. The flags are read after the hold, so a test can set them while the
    // executor stands at the gate and be sure they are seen.
    void doActionFromDazu() override {
        journal_.add("run " + name_ + (_actionType == -1 ? " (undo)" : ""));
        if (script_.holdAt) {
            script_.holdAt->arrive();
            script_.holdAt->wait();
        }
        if (script_.stopsWhenCancelled && _cancelAction) {
            delegate->actionWasCanceled(_parameter);
            return;
        }
        if (script_.stopsWhenPaused && _pauseAction) {
            delegate->actionWasPaused(_parameter);
            return;
        }
        // Kind -1 marks an undo. It ends through cancelFinished and sends no progress, so undo
        // work does not count as finished items.
        if (_actionType == -1) {
            delegate->cancelFinished(ActErr_OK, _parameter);
            return;
        }
        // No counts are given here; the manager works out the finished and total items itself, as
        // the progress test checks.
        delegate->actionProgress(-1, -1);
        if (script_.error != ActErr_OK)
            delegate->occuredActionError(script_.error, _actionType, _parameter);
        else
            delegate->actionFinished(_parameter);
    }

private:
    QString name_;
    Script script_;
    Journal& journal_;
};

// The real manager whose executors are scripted, named by the order they are made in (undo
// executors of a cancel are marked as such).
class ScriptedManager : public TaskManagerFromDazu {
public:
    // Without a script each executor reports progress and finishes without an error.
    std::function<Script(int index)> scriptOf = [](int) { return Script{}; };
    Journal* journal = nullptr;

protected:
    // The index runs on through the life of one manager, undo executors included. A request of
    // five items uses 0 to 4, so its first undo is number 5.
    std::shared_ptr<ActionImplement> makeExecutor(HandleObjType, int64_t actionKind) override {
        const int i = made_++;
        return std::make_shared<ScriptedExecutor>(actionKind, QString::number(i), scriptOf(i), *journal);
    }

private:
    int made_ = 0;
};

// The journal is declared before the controller and the managers, so it is destroyed after them;
// both managers and executors point to it.
class FromDazuFlow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "fromdazu";
            static char* argv[] = {name, nullptr};
            new QCoreApplication(argc, argv);
        }
        controller.setManagerFactory([this](TaskType) -> std::shared_ptr<TaskManager> {
            auto m = std::make_shared<ScriptedManager>();
            m->journal = &journal;
            // n is taken before push_back, so the first manager is task 0. `scripts` is looked up
            // each time an executor is made, which means it must be set before the request is
            // sent.
            m->scriptOf = [this, n = made.size()](int i) { return scripts ? scripts(int(n), i) : Script{}; };
            made.push_back(m);
            return m;
        });
    }
    // The check is static and outlives the fixture, so it is cleared to keep one test's answer out
    // of the next.
    void TearDown() override { TaskManagerFromDazu::setContentFilesCheck({}); }
    // A favourite request of `n` contents (one record each).
    static QVariantMap favorite(const QString& session, int n, bool withProcess = true) {
        QVariantList ids;
        for (int i = 0; i < n; ++i)
            ids << QStringLiteral("x-qvstore://S/Document/p%1").arg(i + 1);
        QVariantMap m{
            {"ACTION", "ACTION_FILE_FAVORITE"}, {"SESSIONID", session}, {"FILEIDS", ids}, {"FAVORITE", true}};
        if (withProcess) m.insert("PROCESSSESSIONID", "P-" + session);
        return m;
    }
    // The outbox keeps what it has received here, so n is the total since the test began: the
    // second reply of a test is awaited with 2, not 1.
    bool replied(const QString& action, size_t n = 1) {
        return pumpUntil([&] { return outbox.replies(action).size() >= n; });
    }

    Outbox outbox;
    Journal journal;
    TaskController controller;
    std::function<Script(int task, int index)> scripts;
    std::vector<std::shared_ptr<ScriptedManager>> made;
};

} // namespace

// Three items give 1 of 3, 2 of 3 and 3 of 3, followed by the reply. COMPLETE_COUNT tells the
// progress messages apart, since both carry the same action.
TEST_F(FromDazuFlow, ProgressIsCountedPerItemAndSentOnlyWithAProcessSession) {
    controller.newTaskFromDazu(favorite("a", 3));
    ASSERT_TRUE(replied("ACTION_FILE_FAVORITE_RE"));
    std::vector<std::pair<qint64, qint64>> counts;
    for (const QVariantMap& m : outbox.withAction("ACTION_FILE_FAVORITE_RE"))
        if (m.contains("COMPLETE_COUNT")) {
            EXPECT_EQ(m.value("PROCESSSESSIONID"), "P-a");
            counts.push_back({m.value("COMPLETE_COUNT").toLongLong(), m.value("TOTAL_COUNT").toLongLong()});
        }
    const std::vector<std::pair<qint64, qint64>> expected{{1, 3}, {2, 3}, {3, 3}};
    EXPECT_EQ(counts, expected);
    const QVariantMap reply = outbox.replies("ACTION_FILE_FAVORITE_RE").back();
    EXPECT_EQ(reply.value("ERROR_CODE"), 0);
    EXPECT_EQ(reply.value("SESSIONID"), "a");
    EXPECT_EQ(journal.all(), (QStringList{"run 0", "run 1", "run 2"}));

    controller.newTaskFromDazu(favorite("b", 2, false));
    ASSERT_TRUE(replied("ACTION_FILE_FAVORITE_RE", 2));
    // Three progress messages and a reply for a, then only a reply for b, make 5. Progress for the
    // two items of b would have made it 7.
    EXPECT_EQ(outbox.withAction("ACTION_FILE_FAVORITE_RE").size(), 5u)
        << "progress without a process session";
    EXPECT_EQ(outbox.replies("ACTION_FILE_FAVORITE_RE").back().value("SESSIONID"), "b");
}

// In both cases the second of three executors fails; whether the third still runs is what differs.
TEST_F(FromDazuFlow, ErrorsStopOrContinueByCodeAndAction) {
    struct Case {
        const char* name;
        QVariantMap request;
        ActionErr secondError;
        QStringList runs;
        qint64 replyCode;
    };
    const Case cases[] = {
        // A full disk stops any task at once.
        {"full disk",
         favorite("f", 3),
         ActErr_OutOfDisk,
         {"run 0", "run 1"},
         raw(TaskError::TskErr_OutOfDisk)},
        // Other errors of a favourite let the rest run; the reply carries the error.
        {"store error",
         favorite("g", 3),
         ActErr_DBCoreDataError,
         {"run 0", "run 1", "run 2"},
         raw(convertActionErrorToTaskError(ActErr_DBCoreDataError))},
    };
    size_t replies = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The journal collects over the whole test, so each case starts with an empty one.
        journal.lines.clear();
        // Only index 1 gets the error of the case; the others finish normally. The references are
        // good for this pass, which waits for the task's reply before it ends.
        scripts = [&](int, int i) { return Script{i == 1 ? c.secondError : ActErr_OK}; };
        controller.newTaskFromDazu(c.request);
        ASSERT_TRUE(replied("ACTION_FILE_FAVORITE_RE", ++replies));
        const QVariantMap reply = outbox.replies("ACTION_FILE_FAVORITE_RE").back();
        EXPECT_EQ(reply.value("ERROR_CODE").toLongLong(), c.replyCode);
        EXPECT_EQ(journal.all(), c.runs);
    }
}

// The favourite is task 0 and stays at the gate; the two searches are tasks 1 and 2 and have to
// reply in the meantime.
TEST_F(FromDazuFlow, SearchCandidatesRunWhileAHomeTaskIsHeld) {
    Latch hold;
    scripts = [&](int task, int) { return task == 0 ? Script{ActErr_OK, &hold} : Script{}; };
    controller.newTaskFromDazu(favorite("long", 1));
    // Without this wait the searches could be answered before the favourite had even begun, and
    // the test would not show that they run beside it.
    ASSERT_TRUE(pumpUntil([&] { return hold.arrived() == 1; }));
    for (const char* s : {"c1", "c2"})
        controller.newTaskFromDazu({{"ACTION", "ACTION_FILE_METADATA_SEARCH_CANDIDATES"},
                                    {"SESSIONID", s},
                                    {"METADATA_TYPE", QVariantList{"title"}},
                                    {"LIMIT_COUNT", 8}});
    ASSERT_TRUE(replied("ACTION_FILE_METADATA_SEARCH_CANDIDATES_RE", 2));
    for (const QVariantMap& m : outbox.withAction("ACTION_FILE_METADATA_SEARCH_CANDIDATES_RE"))
        EXPECT_EQ(m.value("ERROR_CODE"), 0);
    EXPECT_TRUE(outbox.replies("ACTION_FILE_FAVORITE_RE").empty())
        << "the held task replied before it was let go";
    // The reply is awaited after opening, so the executor is done with the latch before the latch
    // goes out of scope.
    hold.open();
    EXPECT_TRUE(replied("ACTION_FILE_FAVORITE_RE"));
}

// The check answers 2 for the file, so the task stops to ask before any executor runs. A yes runs
// it once, and a no ends it without a run.
TEST_F(FromDazuFlow, ARenameWithFilesGoneAsksOnceAndRunsOnceWhateverTheAnswers) {
    TaskManagerFromDazu::setContentFilesCheck([](const QString& id) {
        return std::pair<int, QVariantMap>{2, {{"objectId", id}}};
    });
    const QVariantMap rename{{"ACTION", "ACTION_FILE_RENAME"},
                             {"SESSIONID", "r"},
                             {"FILEID", "x-qvstore://S/Document/p7"},
                             {"NAME", "New"}};
    auto confirm = [](bool yes) {
        return QVariantMap{
            {"ACTION", "ACTION_CONFIRM_EXECUTE"}, {"SESSIONID", "r"}, {"CONFIRM_EXECUTE", yes}};
    };
    controller.newTaskFromDazu(rename);
    // The question goes out under the plain action name, while the final reply has "_RE" added;
    // that is how the test tells them apart.
    ASSERT_TRUE(replied("ACTION_FILE_RENAME"));
    const QVariantMap asked = outbox.withAction("ACTION_FILE_RENAME").front();
    EXPECT_EQ(asked.value("ERROR_CODE"), 3);
    EXPECT_EQ(asked.value("SESSIONID"), "r");
    EXPECT_TRUE(asked.value("ERROR_ALL_MISS_CONTENT").toList().isEmpty());
    // The value 2 puts the map returned by the check into the list for partly missing content and
    // leaves the other list empty.
    ASSERT_EQ(asked.value("ERROR_SOME_MISS_CONTENT").toList().size(), 1);
    EXPECT_EQ(asked.value("ERROR_SOME_MISS_CONTENT").toList()[0].toMap().value("objectId"),
              "x-qvstore://S/Document/p7");
    EXPECT_TRUE(journal.all().isEmpty());

    // The second yes must neither run the rename again nor bring up the question again.
    controller.newTaskFromDazu(confirm(true));
    controller.newTaskFromDazu(confirm(true));
    ASSERT_TRUE(replied("ACTION_FILE_RENAME_RE"));
    EXPECT_EQ(journal.all(), QStringList{"run 0"});
    EXPECT_EQ(outbox.withAction("ACTION_FILE_RENAME").size(), 1u);

    // No: the task ends at once with its reply, nothing runs.
    journal.lines.clear();
    // The same session can be used again because the first task has ended. The outbox still holds
    // the first round, so this one waits for counts of 2.
    controller.newTaskFromDazu(rename);
    ASSERT_TRUE(replied("ACTION_FILE_RENAME", 2));
    controller.newTaskFromDazu(confirm(false));
    ASSERT_TRUE(replied("ACTION_FILE_RENAME_RE", 2));
    EXPECT_TRUE(journal.all().isEmpty());
    EXPECT_TRUE(controller._taskListFromDazu.empty());
}

// The task is listed but has no executor running that could notice a cancel flag, so the cancel
// has to end it directly and send the finish message.
TEST_F(FromDazuFlow, CancelDuringTheConfirmationWaitEndsTheTask) {
    TaskManagerFromDazu::setContentFilesCheck([](const QString&) {
        return std::pair<int, QVariantMap>{1, {}};
    });
    controller.newTaskFromDazu({{"ACTION", "ACTION_FILE_RENAME"},
                                {"SESSIONID", "w"},
                                {"FILEID", "x-qvstore://S/Document/p1"},
                                {"NAME", "N"}});
    ASSERT_TRUE(replied("ACTION_FILE_RENAME"));
    controller.newTaskFromDazu(
        {{"ACTION", "ACTION_CONFIRM_CANCEL"}, {"SESSIONID", "w"}, {"CONFIRM_CANCEL", true}});
    ASSERT_TRUE(replied("ACTION_CONFIRM_CANCEL_FINISH"));
    EXPECT_EQ(outbox.withAction("ACTION_CONFIRM_CANCEL_FINISH").front().value("SESSIONID"), "w");
    EXPECT_TRUE(controller._taskListFromDazu.empty());
    EXPECT_TRUE(journal.all().isEmpty());
}

// Items 0 and 1 are done and 2 is held when the cancel comes. Item 2 stops itself, 3 and 4 are
// dropped, and two undo executors run before the finish message is sent.
TEST_F(FromDazuFlow, CancelAtTheThirdOfFiveRunsTheUndoOfTheTwoDoneThenReplies) {
    Latch third;
    scripts = [&](int, int i) {
        Script s;
        if (i == 2) {
            s.holdAt = &third;
            s.stopsWhenCancelled = true;
        }
        return s;
    };
    controller.newTaskFromDazu(favorite("c", 5));
    // Executors run one after another, so once the third is at the gate the first two have
    // finished.
    ASSERT_TRUE(pumpUntil([&] { return third.arrived() == 1; }));
    const QVariantMap cancel{
        {"ACTION", "ACTION_CONFIRM_CANCEL"}, {"SESSIONID", "c"}, {"CONFIRM_CANCEL", true}};
    controller.newTaskFromDazu(cancel);
    controller.newTaskFromDazu(cancel); // a second cancel changes nothing
    // The cancel is sent before the gate opens, so executor 2 finds its flag set and reports a
    // cancel instead of a finish.
    third.open();
    ASSERT_TRUE(replied("ACTION_CONFIRM_CANCEL_FINISH"));
    EXPECT_EQ(outbox.withAction("ACTION_CONFIRM_CANCEL_FINISH").size(), 1u);
    // The fourth and fifth never run; one undo per item done, oldest first, then the reply.
    EXPECT_EQ(journal.all(), (QStringList{"run 0", "run 1", "run 2", "run 5 (undo)", "run 6 (undo)"}));
    EXPECT_TRUE(controller._taskListFromDazu.empty());
}

// Unlike a cancel, a pause undoes nothing: the held item stops, the two behind it are dropped and
// the task leaves the list.
TEST_F(FromDazuFlow, PauseDropsTheQueueAndReportsThePauseResult) {
    Latch first;
    scripts = [&](int, int i) {
        Script s;
        if (i == 0) {
            s.holdAt = &first;
            s.stopsWhenPaused = true;
        }
        return s;
    };
    controller.newTaskFromDazu(favorite("p", 3, false));
    ASSERT_TRUE(pumpUntil([&] { return first.arrived() == 1; }));
    // Called on the manager itself, not through a request to the controller. The second call must
    // not change the outcome, and both come before the gate opens.
    made.front()->addPauseAction({});
    made.front()->addPauseAction({});
    first.open();
    // The pause result holds nothing but the session. Having no ACTION it cannot be found by
    // replied(), so all messages are compared with the exact map.
    ASSERT_TRUE(pumpUntil([&] {
        for (const QVariantMap& m : outbox.messages())
            if (m == QVariantMap{{"SESSIONID", "p"}}) return true;
        return false;
    }));
    EXPECT_EQ(journal.all(), QStringList{"run 0"});
    EXPECT_TRUE(controller._taskListFromDazu.empty());
}
