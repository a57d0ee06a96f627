// Confirmations from keys and alerts with help through the recording presenter: buttons, the move
// button of the support inquiry, the help topics and the responses.
#include "ErrorsTestSupport.h"

#include "dazu/common/AlertofHelp.h"
#include "dazu/common/TutorialWindow/QVTutorialGuideView.h"

#include "qv/defaults/Defaults.h"

#include <QApplication>
#include <QThread>

using namespace qv::dazu;
using errors_test::AlertFixture;
using errors_test::drain;

namespace {

class AlertsWithHelp : public AlertFixture {};

} // namespace

TEST_F(AlertsWithHelp, ConfirmationFromKeys) {
    const auto alert = confirmAlert(QStringLiteral("ignored"), QStringLiteral("IDS_Title_Button_OK"),
                                    QStringLiteral("IDS_Title_Button_Cancel"), QStringLiteral("IDS_Q"),
                                    {QStringLiteral("%@")});
    EXPECT_EQ(alert.style, int(AlertStyle::informational));
    // The order matters, because answers are told apart by position: OK is 0 and Cancel is 1.
    EXPECT_EQ(alert.buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Cancel")}));
    EXPECT_EQ(alert.message, QStringLiteral("IDS_Q text"));
    EXPECT_FALSE(alert.hasHelp());
}

TEST_F(AlertsWithHelp, SecondButtonEndsTheAlertUnlessItIsTheMoveButton) {
    QWidget window;
    auto helper = AlertofHelp::create();
    helper->helpAlert(std::nullopt, QStringLiteral("OK"), QStringLiteral("Close"), QStringLiteral("IDS_Inq"),
                      false, nullptr, QStringLiteral("GB"), AlertStyle::warning, QString());
    // keepOpen maps a button's index to an action that runs without ending the alert. Close has no
    // entry, so pressing it ends the alert and reaches the second callback.
    EXPECT_TRUE(helper->alert().keepOpen.isEmpty());
    int first = 0, second = 0;
    // Answers count from 0, so 1 presses the second button.
    recorder->setAnswer(1);
    helper->show(
        &window, [&] { ++first; }, [&] { ++second; });
    // The callbacks are checked only after pending work has run. Counting both also shows that the
    // answer did not reach the wrong one.
    drain();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(lastShown().parent, &window);
    EXPECT_TRUE(lastShown().sheet);

    // The same helper builds a new alert in which only the second button's title differs, so the
    // entry in keepOpen comes from that title.
    helper->helpAlert(std::nullopt, QStringLiteral("OK"), QStringLiteral("Move"), QStringLiteral("IDS_Inq"),
                      false, nullptr, QStringLiteral("GB"), AlertStyle::warning, QString());
    ASSERT_TRUE(helper->alert().keepOpen.contains(1));
    helper->alert().keepOpen.value(1)();
    const QString base = QLatin1String(kInquiryURLNotJPUSDefault);
    // Comparing the whole list also proves that the earlier Close answer opened no page.
    EXPECT_EQ(opened, QStringList{base + QStringLiteral("#europe")});
}

TEST_F(AlertsWithHelp, MoveButtonOpensTheRegionsContactPage) {
    // A stored setting takes the place of the built-in address that the test before this one
    // expects.
    qv::Defaults::standard()->setValue(QLatin1String(kInquiryURLNotJPUSSetting),
                                       QStringLiteral("https://support.example.org/contact"));
    const QString base = QStringLiteral("https://support.example.org/contact");
    // The match is exact: GB gets #europe, while gb gets the bare address. JP, US, unknown codes
    // and an empty code get no fragment either.
    const std::pair<const char*, const char*> cases[] = {
        {"GB", "#europe"}, {"DE", "#europe"}, {"IT", "#europe"}, {"ES", "#europe"}, {"TW", "#asia"},
        {"CN", "#asia"},   {"KR", "#asia"},   {"JP", ""},        {"US", ""},        {"jp", ""},
        {"gb", ""},        {"JPN", ""},       {"", ""}};
    for (const auto& [country, fragment] : cases)
        EXPECT_EQ(AlertofHelp::inquiryAddress(QLatin1String(country)), base + QLatin1String(fragment))
            << country;
    // The store is shared, so a value left behind would change the address other tests see. The
    // loop uses EXPECT, which does not return on failure, so this line is still reached.
    qv::Defaults::standard()->remove(QLatin1String(kInquiryURLNotJPUSSetting));
}

TEST_F(AlertsWithHelp, HelpOpensTopicsThroughTheHelpPagesAndAddressesAsThey) {
    auto helper = AlertofHelp::create();
    // Each topic is paired with the addresses it should open. An empty topic and a text that is no
    // address open nothing, a full address opens unchanged, and the two named topics open what
    // topicAddress() gives for them.
    struct Case {
        QString topic;
        QStringList opens;
    } cases[] = {
        {QString(), {}},
        {QStringLiteral("not an address"), {}},
        {QStringLiteral("https://help.example.org/page"), {QStringLiteral("https://help.example.org/page")}},
        {QLatin1String(kTopicContentsFileNotFound),
         {topicAddress(-1, QLatin1String(kTopicContentsFileNotFound), 0, false, QString())
              .value_or(QString())}},
        {QLatin1String(kTopicSyncDataAcqFail),
         {topicAddress(-1, QLatin1String(kTopicSyncDataAcqFail), 0, false, QString()).value_or(QString())}},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the comparison sees only what this topic opened.
        opened.clear();
        helper->helpAlertJPOrUS(std::nullopt, QStringLiteral("OK"), QStringLiteral("IDS_Inq"), true, nullptr,
                                QStringLiteral("JP"), AlertStyle::informational, c.topic);
        ASSERT_TRUE(helper->alert().hasHelp());
        // Handled in every case, an empty topic included.
        EXPECT_TRUE(helper->alertShowHelp());
        EXPECT_EQ(opened, c.opens) << c.topic.toStdString();
    }
    // The help button of the built alert reaches the same helper.
    opened.clear();
    // The helper still holds the alert of the last case, whose topic has an address, so exactly
    // one page is expected.
    helper->alert().onHelp();
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(AlertsWithHelp, AttachedHelpKeepsItsHelperAlive) {
    qv::appkit::Alert alert{};
    {
        // This handle ends with the block, before onHelp() is called. The callback therefore has
        // to hold the helper itself; a bare pointer would be dangling by then.
        auto helper = AlertofHelp::create();
        helper->attachHelp(alert, QStringLiteral("https://help.example.org/attached"));
    }
    ASSERT_TRUE(alert.hasHelp());
    alert.onHelp();
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://help.example.org/attached")});
}

TEST_F(AlertsWithHelp, ThirdButtonCallsNeitherResponse) {
    QWidget window;
    auto helper = AlertofHelp::create();
    // One counter serves both callbacks, so zero at the end proves that neither ran.
    int calls = 0;
    std::optional<int> response;
    recorder->setAnswer(2);
    helper->helpAlertForSync(
        &window, QStringLiteral("IDS_Sync"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
        false, [&](int r) { response = r; }, nullptr, AlertStyle::informational, std::nullopt);
    drain();
    // The response is an optional, so this also fails if the callback was never called. The
    // recorder's index 2 arrives as the AppKit code of the third button.
    EXPECT_EQ(response, NSAlertThirdButtonReturn);
    EXPECT_EQ(lastAlert().buttons, (QStringList{"A", "B", "C"}));
    helper->show(
        &window, [&] { ++calls; }, [&] { ++calls; });
    drain();
    EXPECT_EQ(calls, 0);
}

TEST_F(AlertsWithHelp, SyncAlertWithoutAWindowRunsOnItsOwnAndStillAnswers) {
    auto helper = AlertofHelp::create();
    std::optional<int> response;
    // No answer is set in this test, and the expected response shows that the recorder then
    // presses the first button.
    helper->helpAlertForSync(nullptr, QStringLiteral("IDS_Sync"), QStringLiteral("OK"), std::nullopt,
                             std::nullopt, true, [&](int r) { response = r; }, nullptr, AlertStyle::critical,
                             QLatin1String(kTopicSyncDataAcqFail), {QStringLiteral("%1")});
    drain();
    EXPECT_EQ(response, NSAlertFirstButtonReturn);
    // With no window there is nothing to attach a sheet to, so the alert runs alone, yet the
    // response callback is still called.
    EXPECT_FALSE(lastShown().sheet);
    EXPECT_EQ(lastShown().parent, nullptr);
    EXPECT_EQ(lastAlert().style, int(AlertStyle::critical));
    EXPECT_TRUE(lastAlert().hasHelp());
}

// The tour's question, asked when the user puts the welcome off, shows its button in words.
TEST_F(AlertsWithHelp, TheTourQuestionShowsItsButtonInWords) {
    QVTutorialGuideView::messagePresenter()();
    drain();
    // Stops the test here if no alert was shown, since lastAlert() would have nothing to return.
    ASSERT_FALSE(recorder->alerts().empty());
    EXPECT_EQ(lastAlert().message, QStringLiteral("IDS_TUTORIAL_MESSAGE text"));
    // The suffix shows that the key went through the localizer; a bare IDS_BTN_OK would mean the
    // button shows its key.
    EXPECT_EQ(lastAlert().buttons, QStringList{QStringLiteral("IDS_BTN_OK text")});
}
