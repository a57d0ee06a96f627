// The cloud-request service: one answer on the GUI thread, "not issued", the time-out.
#include "qv/profiles/settingform/CloudRequestService.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QThread>

using namespace qv::profiles::settingform;

namespace {
// Qt keeps references to argc and argv for as long as the application object lives, so both are
// static here. The object is made on the first call and never deleted. The test calls this first
// because the waits below need an application to deliver events and timers.
QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "qvprofiles_settingform_tests";
    static char* argv[] = {name, nullptr};
    static auto* a = new QCoreApplication(argc, argv);
    return *a;
}
} // namespace

TEST(CloudRequestService, AnswersOnceOnTheGuiThread) {
    app();
    auto scripted = std::make_unique<ScriptedCloudRequestService>();
    // The raw pointer is taken before the unique_ptr is moved away. It serves to read the recorded
    // requests later, and its last use comes before setShared(nullptr) replaces the service.
    auto* s = scripted.get();
    CloudReply ok;
    ok.success = true;
    ok.userInfo = {{"scanner_setting", 1}};
    // The first flag says whether the request is issued, the second whether a reply comes:
    // "silent" is issued but left to its time-out.
    s->script("answered", {true, true, ok});
    s->script("refused", {false, true, {}});
    s->script("silent", {true, false, {}});
    QVCloudRequestService::setShared(std::move(scripted));

    QList<std::pair<QString, CloudReply>> got;
    auto record = [&](const QString& name) {
        // The name is captured by value because the outer reference is gone by the time the answer
        // arrives.
        return [&got, name](const CloudReply& r) {
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            got.append({name, r});
        };
    };
    auto& service = QVCloudRequestService::shared();
    service.request("answered", {{"prof_id", "P1"}}, record("answered"), std::chrono::milliseconds(200));
    service.request("refused", {}, record("refused"));
    service.request("silent", {}, record("silent"), std::chrono::milliseconds(50));
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.size() == 3; }, 10000));
    // 300 ms outlasts the 200 ms given to "answered", so a late time-out would show up as a fourth
    // entry.
    QTest::qWait(300); // the answered request's time-out comes and goes without a second answer
    ASSERT_EQ(got.size(), 3);
    // Replies are matched by name, as their order of arrival is not fixed.
    for (const auto& [name, r] : got) {
        if (name == "answered") {
            EXPECT_TRUE(r.issued && r.success && !r.timedOut);
            EXPECT_EQ(r.userInfo.value("scanner_setting"), 1);
        } else if (name == "refused") {
            EXPECT_FALSE(r.issued);
        } else {
            EXPECT_TRUE(r.issued && r.timedOut && !r.success);
        }
    }
    EXPECT_EQ(s->requests().first().second.value("prof_id"), "P1");

    // The shipped service issues nothing.
    QVCloudRequestService::setShared(nullptr);
    // It starts false, so the wait succeeds only if the callback really ran with issued unset.
    bool notIssued = false;
    QVCloudRequestService::shared().request("answered", {},
                                            [&](const CloudReply& r) { notIssued = !r.issued; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return notIssued; }, 10000));
}
