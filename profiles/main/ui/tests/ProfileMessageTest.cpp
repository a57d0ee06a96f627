// The message presenter through a recording alert presenter.
#include "qv/profiles/main/QVProfileMessage.h"

#include "qv/appkit/AppKit.h"
#include "qv/launch/Launch.h"
#include "qv/profiles/LocalizedString.h"
#include "qv/testing/TestEnv.h"

#include "TestApp.h"

#include <QApplication>
#include <QFile>
#include <QWidget>

#include <gtest/gtest.h>

using namespace qv::profiles;
using qv::appkit::Alert;
using qv::profiles::testing::app;
using PE = QVProfileError;

namespace {

// Records each alert and answers with the button the test chose.
class Answering : public qv::appkit::AlertPresenter {
public:
    // The answer is a zero-based button index, not the code callers of QVProfileMessage see; -1
    // stands for the help button.
    explicit Answering(int answer) : answer_(answer) {}
    int runModal(const Alert& alert) override {
        alerts << alert;
        modal << true;
        return answer_;
    }
    void showSheet(QWidget*, const Alert& alert, std::function<void(int)> done) override {
        alerts << alert;
        modal << false;
        // Answers before showSheet returns, so a test can check the result right after showMessage
        // without running an event loop.
        done(answer_);
    }
    // Static because answerWith replaces the presenter, sometimes several times in one test, and
    // the records must outlive each instance.
    static inline QList<Alert> alerts;
    static inline QList<bool> modal;

private:
    int answer_;
};

// Installs a fresh presenter per test through answerWith; the alert records and the launch
// registry are shared by the whole process, so they are emptied before each test.
class ProfileMessageTest : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        Answering::alerts.clear();
        Answering::modal.clear();
        qv::launch::Registry::shared().clear();
    }
    // Drops the recording presenter so that it does not stay current after the test.
    void TearDown() override { qv::appkit::AlertPresenter::setCurrent(nullptr); }
    static void answerWith(int index) {
        qv::appkit::AlertPresenter::setCurrent(std::make_unique<Answering>(index));
    }
    // Must stay above `window`: members are built in declaration order, before SetUp runs, and a
    // QWidget needs an existing QApplication.
    QApplication& app_ = app();
    QWidget window;
};

TEST_F(ProfileMessageTest, ThreeButtonsAnswerInButtonOrderWithOrWithoutAWindow) {
    for (int index : {0, 1, 2}) {
        for (QWidget* w : {&window, static_cast<QWidget*>(nullptr)}) {
            answerWith(index);
            // No button yields 0, since the answers run from 1000 to 1002, so a callback that
            // never ran fails the check below.
            int answer = 0;
            QVProfileMessage::showMessage(w, {PE::QVUIErrorCode::typeCancel}, {},
                                          QVProfileMessage::AlertStyle::Warning, [&](int a) { answer = a; });
            EXPECT_EQ(answer, 1000 + index);
            // An assertion that ends the test, because the next checks read element 0.
            ASSERT_EQ(Answering::alerts.size(), 1);
            EXPECT_EQ(Answering::alerts[0].buttons,
                      (QStringList{localizedString("IDS_MSG_SAVE"), localizedString("IDS_TITLE_CANCEL"),
                                   localizedString("IDS_MSG_NOSAVE")}));
            // Without a window the message has no parent for a sheet and goes through runModal
            // instead.
            EXPECT_EQ(Answering::modal[0], w == nullptr);
            // The six passes (three answers, each with and without a window) share one SetUp, and
            // each expects exactly one alert.
            Answering::alerts.clear();
            Answering::modal.clear();
        }
    }
}

TEST_F(ProfileMessageTest, RecordsWithoutTitlesArgumentsAndHelp) {
    answerWith(0);
    // The callback is empty although the presenter still answers 0, so an answer nobody wants must
    // be tolerated.
    QVProfileMessage::showMessage(&window, {PE::QVManagerErrorCode::configSaveErr}, {},
                                  QVProfileMessage::AlertStyle::Warning, {});
    QVAlert helped;
    QVProfileMessage::showMessage(&window, {PE::QVUIErrorCode::invalidLimitCharForZQ}, {},
                                  QVProfileMessage::AlertStyle::Warning, {}, nullptr,
                                  [&](const QVAlert& a) { helped = a; });
    ASSERT_EQ(Answering::alerts.size(), 2);
    EXPECT_TRUE(Answering::alerts[0].buttons.isEmpty()); // the presenter's single default button
    EXPECT_EQ(Answering::alerts[0].key, "IDS_MSG_CONFIGSAVEERR");
    EXPECT_TRUE(Answering::alerts[1].hasHelp());
    EXPECT_EQ(Answering::alerts[1].helpAnchor, "tb_nwfolder_filename_char");

    // The help button goes to the delegate, not to the callback.
    answerWith(-1);
    bool called = false;
    QVProfileMessage::showMessage(
        &window, {PE::QVUIErrorCode::invalidLimitCharForZQ}, {}, QVProfileMessage::AlertStyle::Warning,
        [&](int) { called = true; }, nullptr, [&](const QVAlert& a) { helped = a; });
    EXPECT_FALSE(called);
    EXPECT_EQ(helped.topic, "tb_nwfolder_filename_char");
}

TEST_F(ProfileMessageTest, LinkViewsGoBelowTheTextOfBothKindsOfMessage) {
    answerWith(0);
    QWidget links;
    QVProfileMessage::showMessage(&window, {PE::QVManagerErrorCode::configSaveErr}, {},
                                  QVProfileMessage::AlertStyle::Warning, {}, &links);
    // This form takes no callback: button 0 comes back directly as 1000.
    EXPECT_EQ(
        QVProfileMessage::showAlertMessageWithLink("text", QVProfileMessage::AlertStyle::Warning, &links),
        1000);
    // Shown last and without links, to prove that the view of the earlier messages does not carry
    // over.
    QVProfileMessage::showMessage(&window, {PE::QVManagerErrorCode::configSaveErr}, {},
                                  QVProfileMessage::AlertStyle::Warning, {});
    ASSERT_EQ(Answering::alerts.size(), 3);
    for (int i : {0, 1}) {
        EXPECT_EQ(Answering::alerts[i].accessory, &links);
        EXPECT_TRUE(Answering::alerts[i].linkAccessory);
    }
    EXPECT_EQ(Answering::alerts[1].title, QString());
    EXPECT_EQ(Answering::alerts[1].buttons.size(), 1);
    EXPECT_EQ(Answering::alerts[2].accessory, nullptr);
    EXPECT_FALSE(Answering::alerts[2].linkAccessory);
}

TEST_F(ProfileMessageTest, UpdateButtonsNeedARegisteredUpdater) {
    // Picks the second button, so button 0, whose state is under test, is not the one pressed.
    answerWith(1);
    auto show = [&](PE::QVSettingErrorCode code) {
        Answering::alerts.clear();
        QVProfileMessage::showMessage(&window, {code}, {}, QVProfileMessage::AlertStyle::Warning, {});
        return Answering::alerts.value(0).disabledButtons;
    };
    // SetUp emptied the registry, so no updater is known yet and button 0 is disabled.
    EXPECT_EQ(show(PE::QVSettingErrorCode::basePackageError), QList<int>{0});
    EXPECT_EQ(show(PE::QVSettingErrorCode::baseAndLanguagePackageError), QList<int>{0});
    EXPECT_TRUE(show(PE::QVSettingErrorCode::languagePackageError).isEmpty());

    const QString updater = QString::fromStdString(qv::testing::testRoot()) + "/RKXUpdater";
    QFile f(updater);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nexit 0\n");
    f.close();
    // A newly created file normally has no execute bit, so it is set for the script to be
    // runnable.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Registered only after the checks above, which depend on the updater being absent; the same
    // two codes must now disable nothing.
    qv::launch::Registry::shared().setProgram({QVProfileMessage::kOnlineUpdaterBundleID, updater, {}, {}});
    EXPECT_TRUE(show(PE::QVSettingErrorCode::basePackageError).isEmpty());
    EXPECT_TRUE(show(PE::QVSettingErrorCode::baseAndLanguagePackageError).isEmpty());
}

TEST_F(ProfileMessageTest, TheVersionMessageLaunchesTheUpdaterOnlyFromItsFirstButtonOnAWindow) {
    // Not registered: the first button explains that the updater is missing.
    answerWith(0);
    QVProfileMessage::showVersionMessage(&window);
    // Answer 0 to the version message raises the second alert before the call returns.
    ASSERT_EQ(Answering::alerts.size(), 2);
    EXPECT_EQ(Answering::alerts[0].key, "IDS_MSG_ERR_DAZU_VERSION_LOW");
    EXPECT_EQ(Answering::alerts[0].buttons.size(), 2);
    EXPECT_EQ(Answering::alerts[1].message, localizedString("IDS_Error_OnlineUpdateAppNotFound"));

    Answering::alerts.clear();
    answerWith(1);
    QVProfileMessage::showVersionMessage(&window);
    QVProfileMessage::showVersionMessage(nullptr);
    // One alert from each call: the second button ends the exchange, with or without a window.
    EXPECT_EQ(Answering::alerts.size(), 2); // no launch, no further message

    answerWith(0);
    EXPECT_EQ(QVProfileMessage::showAlertMessage("text", QVProfileMessage::AlertStyle::Warning, ""), 1000);
}

} // namespace
