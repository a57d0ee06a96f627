// The reachability ping: its run and trace against a scripted helper, and one real run against the
// loopback address.

#include "PingProc.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace qv::resident::scan;

namespace {

// The application object is made on the first call and kept for the whole process. argc and argv
// are static because QCoreApplication holds on to them by reference, and the timer needs an
// application before an event loop can run.
QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "pingproc";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* a = new QCoreApplication(argc, argv);
    return *a;
}

// A helper that resolves to one address and answers as the case says after a given request.
struct Scripted : PingHelper {
    enum class Answer { Nothing, Reply, Unreachable, Unresolvable };
    Answer answer;
    int answerAfter; // the request (0-based) that is answered
    Delegate d;
    // start() does not reset this, so numbering begins at 0 only in a new helper.
    uint16_t seq = 0;
    Scripted(Answer a, int after) : answer(a), answerAfter(after) {}
    void start(const QString&, Delegate delegate) override {
        d = std::move(delegate);
        if (answer == Answer::Unresolvable)
            d.failed("Name or service not known");
        else
            d.started("192.0.2.7");
    }
    // The callbacks run inside this call, `sent` before any answer, which fixes the order of the
    // trace lines. With answerAfter = 2, requests 0 and 1 only report `sent` and request 2 also
    // brings the answer.
    void sendPing() override {
        const uint16_t s = seq++;
        d.sent(s);
        if (s != answerAfter) return;
        if (answer == Answer::Reply) d.replied(s);
        if (answer == Answer::Unreachable) d.unexpected(s, 3, 1, 77);
    }
    void stop() override {}
};

PingProc::HelperFactory scripted(Scripted::Answer a, int after = 0) {
    return [a, after] { return std::make_unique<Scripted>(a, after); };
}

} // namespace

TEST(PingProc, RunsEndAsTheirAnswersSay) {
    app();
    // The sequence is compared as an int, so -1 matches no request and all ten go unanswered.
    PingProc silent(scripted(Scripted::Answer::Nothing, -1));
    silent.runWithHostName("scanner", 10, 0.001);
    QString expected = "pinging 192.0.2.7\n";
    for (int i = 0; i < 10; ++i)
        expected += QStringLiteral("#%1 sent\n").arg(i);
    EXPECT_EQ(silent.theTryTrace(), expected + "Retry Out\n");
    EXPECT_FALSE(silent.theIsGetResponse());
    // A run that ends unanswered is expected to leave -1, while the failed start below leaves the
    // type at 0.
    EXPECT_EQ(silent.theICMP_Type(), -1);

    PingProc unresolved(scripted(Scripted::Answer::Unresolvable));
    unresolved.runWithHostName("nowhere", 10, 0.001);
    EXPECT_EQ(unresolved.theTryTrace(), "failed: Name or service not known\n");
    EXPECT_FALSE(unresolved.theIsGetResponse());
    EXPECT_EQ(unresolved.theICMP_Type(), 0);

    PingProc unreachable(scripted(Scripted::Answer::Unreachable, 2));
    unreachable.runWithHostName("scanner", 10, 0.001);
    EXPECT_TRUE(unreachable.theTryTrace().endsWith("#2 unexpected ICMP type=3, code=1, identifier=77\n"));
    EXPECT_EQ(unreachable.theICMP_Type(), 3);
    EXPECT_EQ(unreachable.theICMP_Code(), 1);

    PingProc answered(scripted(Scripted::Answer::Reply, 0));
    answered.runWithHostName("scanner", 10, 0.001);
    EXPECT_EQ(answered.theTryTrace(), "pinging 192.0.2.7\n#0 sent\n#0 received\n");
    EXPECT_TRUE(answered.theIsGetResponse());
    // A second run starts afresh.
    answered.runWithHostName("scanner", 10, 0.001);
    // `#0` shows that the factory made a new helper: a reused one would send `#1` and stay silent.
    EXPECT_EQ(answered.theTryTrace(), "pinging 192.0.2.7\n#0 sent\n#0 received\n");
}

TEST(PingProc, TheLoopbackAnswers) {
    app();
    PingProc ping;
    ping.runWithHostName("127.0.0.1", 10, 0.5);
    // Opening an ICMP socket can be forbidden to the test's user, which says nothing about the
    // ping itself.
    if (ping.theTryTrace().startsWith("failed:"))
        GTEST_SKIP() << "no ICMP socket here: " << ping.theTryTrace().toStdString();
    EXPECT_TRUE(ping.theIsGetResponse()) << ping.theTryTrace().toStdString();
    // Only the beginning is fixed, since further requests may go out before the reply is read.
    EXPECT_TRUE(ping.theTryTrace().startsWith("pinging 127.0.0.1\n#0 sent\n"));
}
