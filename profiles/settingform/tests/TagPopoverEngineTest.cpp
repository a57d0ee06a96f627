// The folder pane's tag popover asking the registration engine on a private bus: the real engine
// over a library whose contents carry tags (their use counts), then a scripted engine that answers
// with an error, a reply without a tag list, no error code, or nothing at all. The profiles' own tags
// come from the common state, as the daemon's profile list gives them.
#include "qv/profiles/settingform/QVDestinationForFolderController.h"

#include "dazu/QVCommunicationClient.h"
#include "dazu/common/UI/QVTokenField.h"
#include "qv/profiles/Profile.h"
#include "qv/profiles/store/ProfileCommonReducer.h"
#include "qv/profiles/store/ProfileStore.h"
#include "qv/profiles/store/QVProfileCommon.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"

#include "../../../dazu/state/tests/EngineLibrary.h"

#include "QVReduxKit/Action.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace qv::profiles;
using namespace qv::profiles::settingform;

namespace {

// Widgets need the application object before the bus environment would make a plain one.
QApplication* const kApp = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "qvprofiles_settingform_engine_tests";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
}();

constexpr char kInit[] = "ACTION_LABEL_INIT";
constexpr int kWaitMs = 60000;

class TagPopover : public ::testing::Test {
protected:
    void SetUp() override {
        // The profiles' tags, as the daemon's list gives them; "travel" is the shown profile's.
        QVariantList profiles;
        const QList<QStringList> labels{{"travel", "zeta", "x2"}, {"alpha", "Beta", "x1"}};
        for (qsizetype i = 0; i < labels.size(); ++i) {
            QVProfile p;
            p.ProfileID = QStringLiteral("P%1").arg(i + 1);
            p.Labels = labels[i];
            profiles << p.toDict();
        }
        // The common slice's reducer, which the profile windows' entry controller brings along.
        static const bool appended = ProfileStore::appendProfileReducers(
            ProfileStore::shared().get(),
            {ProfileCommonReducer().reducer([](const QList<ProfileEffect>&) {})});
        ASSERT_TRUE(appended);
        ProfileStore::shared()->dispatch(qv::redux::makeAction<qv::redux::StatusChangedAction>(
            QString::fromLatin1(ProfileActionType::Init), QString::fromLatin1(kProfileCommonKey),
            QVariantMap{{QStringLiteral("Profiles"), profiles}}, QVariant(), false,
            qv::redux::ActionStatus::Pending));
        ProfileStore::registry().queue()->sync([] {});
        ASSERT_EQ(QVProfileCommon::getAllLabels(QVProfileCommon::currentState(), {}).size(), 6);
        host_ = std::make_unique<QWidget>();
        host_->resize(600, 400);
        pane_ = new QVDestinationForFolderController(host_.get());
        pane_->tokenLabels->setArrToken({QStringLiteral("travel")});
        host_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host_.get()));
    }
    void TearDown() override { host_.reset(); }

    // The rows of the popover the add button opens (empty when it did not open in time).
    QStringList openedRows() {
        auto* pop = pane_->popoverController;
        pop->hide();
        pane_->tagAddAction();
        if (!qv::testing::waitUntil([&] { return pop->isVisible(); }, kWaitMs)) return {QStringLiteral("-")};
        const QStringList rows = pop->rows();
        pop->hide();
        return rows;
    }

    std::unique_ptr<QWidget> host_;
    QVDestinationForFolderController* pane_ = nullptr;
};

// Engine tags by use count, equal counts in the file browser's order ("x2" before "x10"), the
// profiles' own tags with a count of 0 among the engine's unused ones, never the current token; the
// list shows eight of the nine rows.
TEST_F(TagPopover, TheRealEngineOrdersTheTagsByUse) {
    if (!qv::testing::realEngineRun()) GTEST_SKIP() << "with the real engine only";
    enginetest::EngineLibrary engine;
    engine.recognitionDone = true;
    // The tags go onto listed contents through the store's metadata edit before the engine opens
    // the store: "travel" is the current token, "idle" a tag of no content.
    engine.beforeEngine = [](qv::testing::LibraryFixture& library) {
        QStringList listed;
        for (const auto& c : library.listed())
            listed << c.contentId;
        ASSERT_GE(listed.size(), 5);
        const std::pair<const char*, std::pair<int, int>> tags[] = {
            {"tax", {0, 3}}, {"travel", {1, 4}}, {"x10", {2, 2}}, {"x2", {3, 2}}, {"home", {4, 1}}};
        for (const auto& [name, range] : tags) {
            QString error;
            EXPECT_TRUE(library.attachLabels(listed.mid(range.first, range.second),
                                             {QString::fromLatin1(name)}, &error))
                << error.toStdString();
        }
    };
    engine.start({}, {QStringLiteral("idle")});
    ASSERT_FALSE(HasFatalFailure());

    auto* pop = pane_->popoverController;
    ASSERT_TRUE(pane_->btnTagAdd->isEnabled());
    QTest::mouseClick(pane_->btnTagAdd, Qt::LeftButton);
    ASSERT_TRUE(qv::testing::waitUntil([&] { return pop->isVisible(); }, kWaitMs));
    EXPECT_EQ(pop->rows(), (QStringList{"tax", "x2", "x10", "home", "alpha", "Beta", "idle", "x1", "zeta"}));
    EXPECT_EQ(pop->addLevelTableView->height(), 8 * QVTagPopverController::kRowHeight + 4);
}

// A scripted engine that fails in each way: the profiles' tags without the token, in plain order.
TEST_F(TagPopover, AFailingEngineLeavesTheProfilesTagsInPlainOrder) {
    if (qv::testing::realEngineRun()) GTEST_SKIP() << "with the scripted engine only";
    static const bool connected = [] {
        int code = -1;
        qv::dazu::qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
        return code == 0;
    }();
    ASSERT_TRUE(connected);
    const QString init = QString::fromLatin1(kInit);
    struct Case {
        const char* what;
        QStringList rules;
        int timeoutMs;
    };
    const Case cases[] = {
        {"an error code", {init + " set ERROR_CODE 5", init + " set LABELS none", init + " reply"}, 0},
        {"no tag list", {init + " set ERROR_CODE 0", init + " set LABELS none", init + " reply"}, 0},
        {"no error code", {init + " reply"}, 0},
        {"no reply", {}, 3000},
    };
    const int timeout = qv::dazu::qvCommunicateClient().requestTimeoutMs();
    for (const Case& c : cases) {
        auto peer = qv::testing::scriptedEngine(c.rules);
        ASSERT_TRUE(peer->ready()) << c.what;
        if (c.timeoutMs) qv::dazu::qvCommunicateClient().setRequestTimeoutMs(c.timeoutMs);
        EXPECT_EQ(openedRows(), (QStringList{"Beta", "alpha", "x1", "x2", "zeta"})) << c.what;
        qv::dazu::qvCommunicateClient().setRequestTimeoutMs(timeout);
        EXPECT_EQ(peer->records(init).size(), 1) << c.what;
    }
}

} // namespace
