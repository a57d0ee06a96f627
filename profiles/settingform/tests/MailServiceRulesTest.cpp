// The mail service's page address, window answers, use-policy step and the wait for the save.
#include "qv/profiles/settingform/MailServiceRules.h"

#include "qv/Clock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using namespace qv::profiles::settingform;

// The document type code becomes a word in the query: 2 gives "card", while 5 gives an empty value
// with the parameter name still present. The profile ID and language pass through unchanged.
TEST(MailServiceRules, PageAddress) {
    const QUrl url =
        mailPageAddress("https://mail.example.test/settings", "es", "0123456789ABCDEF0123456789ABCDEF", 2);
    const QUrlQuery q(url);
    EXPECT_EQ(url.host(), "mail.example.test");
    EXPECT_EQ(q.queryItemValue("lang"), "es");
    EXPECT_EQ(q.queryItemValue("prof_id"), "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ(q.queryItemValue("doc_type"), "card");
    // Comparing the end of the address fixes the order too: doc_type has to be the last parameter,
    // which a lookup by name would not show.
    EXPECT_TRUE(url.toString().endsWith("doc_type=card"));
    EXPECT_TRUE(mailPageAddress("https://m.test/s", "en", "P", 5).toString().endsWith("doc_type="));
    // Text that would change the query is encoded, never appended as it is.
    const QUrl odd = mailPageAddress("https://m.test/s", "en&x=1", "P", 1);
    // Reading the value back decodes it, so the whole text "en&x=1" must return under lang. Had
    // the ampersand stayed bare, the query would hold lang=en and a separate x=1.
    EXPECT_EQ(QUrlQuery(odd).queryItemValue("lang"), "en&x=1");
    EXPECT_FALSE(QUrlQuery(odd).hasQueryItem("x"));
}

TEST(MailServiceRules, WindowAnswersAndUsePolicy) {
    EXPECT_EQ(mailWindowAnswer(1001, true), MailWindowAnswer::ReopenServiceSheet);
    EXPECT_EQ(mailWindowAnswer(1001, false), MailWindowAnswer::RestoreOnly);
    EXPECT_EQ(mailWindowAnswer(1000, true), MailWindowAnswer::CheckMailAddress);
    EXPECT_EQ(usePolicyStep(QStringLiteral("EU"), 0), UsePolicyStep::Continue);
    EXPECT_EQ(usePolicyStep(QStringLiteral("EU"), 1), UsePolicyStep::AcceptNewerPolicy);
    EXPECT_EQ(usePolicyStep(QStringLiteral("EU"), 7), UsePolicyStep::Fail);
    EXPECT_EQ(usePolicyStep(QStringLiteral("JP"), 7), UsePolicyStep::Continue);
    EXPECT_EQ(usePolicyStep(QVariant(), 7), UsePolicyStep::Continue);
}

TEST(MailServiceRules, AddressCheckEndsOnTheSaveOrAfterThirtyAndAHalfSeconds) {
    static int argc = 1;
    static char name[] = "mail";
    static char* argv[] = {name, nullptr};
    // Event delivery needs an application object. argc and argv are static because
    // QCoreApplication keeps a reference to them for as long as it lives, and this one is left in
    // place after the test.
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    auto clock = std::make_shared<qv::ManualClock>();
    {
        MailAddressCheck check(clock);
        QSignalSpy spy(&check, &MailAddressCheck::finished);
        check.start();
        // The check must already be waiting on the clock before time moves. Otherwise the advance
        // could come first and the limit would be counted from the later time.
        ASSERT_TRUE(clock->waitForWaiters(1));
        clock->advance(30.4);
        QCoreApplication::processEvents();
        EXPECT_EQ(spy.count(), 0);
        // 30.4 + 0.1 reaches the 30.5 second limit exactly, so the limit itself already ends the
        // check.
        clock->advance(0.1);
        ASSERT_TRUE(spy.wait(5000));
        // The signal's argument tells the two endings apart: false when the time ran out, true
        // when the save ended first.
        EXPECT_FALSE(spy.first().first().toBool());
        check.saveEnded(); // late: nothing more
        EXPECT_EQ(spy.count(), 1);
    }
    {
        MailAddressCheck check(clock);
        QSignalSpy spy(&check, &MailAddressCheck::finished);
        check.start();
        // No events are processed between this call and the count, so saveEnded has to emit
        // finished before it returns.
        check.saveEnded();
        ASSERT_EQ(spy.count(), 1);
        EXPECT_TRUE(spy.first().first().toBool());
        // 40 seconds is well past the limit. The short wait runs the event loop so that a timeout
        // still pending would be delivered and counted.
        clock->advance(40);
        QTest::qWait(20);
        EXPECT_EQ(spy.count(), 1);
    }
}
