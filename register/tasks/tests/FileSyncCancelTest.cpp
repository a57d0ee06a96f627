// A folder update's delete run cancelled while its 2nd of 4 items runs, driven directly with
// scripted items: the running item ends, the ones after it never start, and the answer is 0 with
// the first two items' results.
#include "TaskInfoFromDazu.h"
#include "TaskManagerFileSync.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

using namespace qv::reg;

namespace {

bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 60000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

struct Reports : TaskManagerDelegate {
    std::vector<QVariantMap> finished;
    int errors = 0;
    void occuredTaskError(TaskType, TaskError, const std::optional<QVariantMap>&) override { ++errors; }
    void taskFinished(TaskType t, const std::optional<QVariantMap>& info) override {
        EXPECT_EQ(t, TaskType::FileSyncDel);
        finished.push_back(info.value_or(QVariantMap()));
    }
};

// What the items share with the test: the items that started, and a gate the one that holds waits at.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    std::vector<QString> started;
    bool open = false;
};

// One content of the delete run (its step kind in the task's vocabulary is 6); `holds` waits at the
// gate before it ends.
struct ContentItem : ActionImplement {
    ContentItem(QString id, Gate* gate, bool holds)
        : ActionImplement(0), id_(std::move(id)), gate_(gate), holds_(holds) {}
    void doActionFileSyncDel() override {
        std::unique_lock lock(gate_->m);
        gate_->started.push_back(id_);
        if (holds_) {
            gate_->cv.notify_all();
            gate_->cv.wait(lock, [&] { return gate_->open; });
        }
        lock.unlock();
        auto record = std::make_shared<ActionInfo>();
        record->set("_inUpdateType", qint64(6));
        record->set("_outValue", QVariantMap{{"contentId", id_}});
        delegate->actionProgress(-1, -1);
        delegate->actionFinished(QVariant::fromValue(record));
    }
    QString id_;
    Gate* gate_;
    bool holds_;
};

} // namespace

TEST(FileSyncCancel, ACancelAtTheSecondOfFourEndsWithTheFirstTwo) {
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "filesynccancel";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
    Gate gate;
    Reports reports;
    auto task = std::make_shared<TaskManagerFileSync>(true);
    task->delegate = &reports;
    task->_sessionID = QStringLiteral("del");
    task->_totalCount = 4;
    for (const char* id : {"c1", "c2", "c3", "c4"}) {
        auto item = std::make_shared<ContentItem>(QString::fromLatin1(id), &gate, QByteArray(id) == "c2");
        item->delegate = task.get();
        task->_actionList.push_back(item);
    }
    task->startTask();
    // The 2nd item runs: the cancel comes (on the main queue, as the controller gives it), then it ends.
    ASSERT_TRUE(pumpUntil([&] {
        std::lock_guard lock(gate.m);
        return gate.started.size() == 2;
    }));
    task->addCancelAction({});
    {
        std::lock_guard lock(gate.m);
        gate.open = true;
    }
    gate.cv.notify_all();
    ASSERT_TRUE(pumpUntil([&] { return !reports.finished.empty(); }));
    QCoreApplication::processEvents(); // nothing further may come
    ASSERT_EQ(reports.finished.size(), 1u);
    EXPECT_EQ(reports.errors, 0);
    const QVariantMap reply = reports.finished.front();
    EXPECT_EQ(reply.value("ERROR_CODE").toLongLong(), 0);
    EXPECT_EQ(reply.value("SESSIONID").toString(), "del");
    QStringList files;
    for (const QVariant& f : reply.value("FILES").toList())
        files << f.toMap().value("contentId").toString();
    EXPECT_EQ(files, (QStringList{"c1", "c2"}));
    std::lock_guard lock(gate.m);
    EXPECT_EQ(gate.started, (std::vector<QString>{"c1", "c2"}));
    EXPECT_TRUE(task->_actionList.empty());
}
