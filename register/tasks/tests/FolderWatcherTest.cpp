// The folder-watcher task kind driven directly: its executors run on its own queue one after the
// other, and its controller hears once, after the last one, or at the first error.
#include "TaskManagerFolderWatcher.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>

using namespace qv::reg;

namespace {

// The condition is tested before the clock, so one that already holds returns true without
// handling a single event. The time limit is looked at only between passes, so a slow event
// handler can overrun it.
bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 60000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Both callbacks append to one list, so a size of 1 rules out a second report of either kind. The
// list has no lock: the callbacks must arrive on the thread that pumps events and reads it. A
// report without info becomes an empty map, whose "step" then matches no expected item.
struct Reports : TaskManagerDelegate {
    std::vector<std::pair<QString, QVariantMap>> got;
    void occuredTaskError(TaskType t, TaskError e, const std::optional<QVariantMap>& info) override {
        EXPECT_EQ(t, TaskType::FolderWatcher);
        got.emplace_back(QStringLiteral("error %1").arg(qint64(raw(e))), info.value_or(QVariantMap()));
    }
    void taskFinished(TaskType t, const std::optional<QVariantMap>& info) override {
        EXPECT_EQ(t, TaskType::FolderWatcher);
        got.emplace_back(QStringLiteral("finished"), info.value_or(QVariantMap()));
    }
};

// An executor that records where and in which order it ran, then finishes or fails.
struct Step : ActionImplement {
    // The list and the mutex are borrowed, so both must outlive every run of the step.
    Step(QString name, std::vector<QString>* ran, std::mutex* m, bool fails)
        : ActionImplement(0), name_(std::move(name)), ran_(ran), m_(m), fails_(fails) {}
    void doActionFolderWatcher() override {
        {
            // The inner block frees the mutex before the delegate is called, so no report is made
            // while it is held.
            std::lock_guard lock(*m_);
            ran_->push_back(name_ + (QThread::currentThread() == QCoreApplication::instance()->thread()
                                         ? "@main"
                                         : "@queue"));
        }
        const QVariant item = QVariantMap{{"step", name_}};
        if (fails_)
            delegate->occuredActionError(ActErr_DBCoreDataError, _actionType, item);
        else
            delegate->actionFinished(item);
    }
    QString name_;
    std::vector<QString>* ran_;
    std::mutex* m_;
    bool fails_;
};

} // namespace

TEST(FolderWatcher, ExecutorsRunInTurnOnTheirQueueAndTheTaskReportsOnce) {
    // The application object keeps referring to argc and argv and outlives this test, hence the
    // statics.
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "folderwatcher";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
    // In the second case "b" is queued but must not run, so only "a@queue" is expected.
    const struct {
        const char* name;
        std::vector<bool> fails;
        std::vector<QString> ran;
        QString report;
        QString item;
    } cases[] = {
        {"two finish", {false, false}, {"a@queue", "b@queue"}, "finished", "b"},
        {"the first fails",
         {true, false},
         {"a@queue"},
         QStringLiteral("error %1").arg(qint64(raw(convertActionErrorToTaskError(ActErr_DBCoreDataError)))),
         "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::mutex m;
        std::vector<QString> ran;
        Reports reports;
        auto task = std::make_shared<TaskManagerFolderWatcher>();
        task->delegate = &reports;
        const char* names[] = {"a", "b"};
        for (size_t i = 0; i < c.fails.size(); ++i) {
            auto s = std::make_shared<Step>(QString::fromLatin1(names[i]), &ran, &m, c.fails[i]);
            // The task owns the step through its list, while the step gets only a plain pointer
            // back.
            s->delegate = task.get();
            task->_actionList.push_back(s);
        }
        task->startTask();
        // Waiting for both conditions also proves that a failure drops the steps behind it: "b"
        // never runs, yet the list must become empty.
        ASSERT_TRUE(pumpUntil([&] { return !reports.got.empty() && task->_actionList.empty(); }));
        QCoreApplication::processEvents(); // nothing further may come
        ASSERT_EQ(reports.got.size(), 1u);
        EXPECT_EQ(reports.got[0].first, c.report);
        EXPECT_EQ(reports.got[0].second.value("step").toString(), c.item);
        // The steps write this list from their queue, so it is read under the same mutex.
        std::lock_guard lock(m);
        EXPECT_EQ(ran, c.ran);
    }
    // Without a controller the last finish empties the queue and tells nobody.
    std::mutex m;
    std::vector<QString> ran;
    // With no delegate set, the emptied list is the only sign of the end that can be waited for.
    auto alone = std::make_shared<TaskManagerFolderWatcher>();
    auto s = std::make_shared<Step>("a", &ran, &m, false);
    s->delegate = alone.get();
    alone->_actionList.push_back(s);
    alone->startTask();
    EXPECT_TRUE(pumpUntil([&] { return alone->_actionList.empty(); }));
}
