// The detail-settings window as the profile windows' entry point makes it: the factory's controller,
// the tab an opening selects, and the window actions of OK and Cancel.
#include "qv/profiles/detail/QVDetailSettingsWndController.h"

#include "qv/profiles/Vocabulary.h"
#include "qv/profiles/detail/DetailActions.h"
#include "qv/profiles/store/ProfileCommonTypes.h"
#include "qv/profiles/store/ProfileStore.h"

#include "qv/appkit/AppKit.h"

#include <gtest/gtest.h>

#include <mutex>

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace qv::profiles;

namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "qvprofiles_detail_window_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

const QString kSlot = QString::fromLatin1(QVDetailWndController::staticMetaObject.className());

} // namespace

TEST(DetailWindow, FactoryGivesTheRealControllerAndRecordingOtherwise) {
    app();
    QObject parent;
    EXPECT_FALSE(qobject_cast<QVDetailSettingsWndController*>(
        QVProfileWindowFactory::makeController<QVDetailWndController>(&parent)));
    installDetailWindows();
    EXPECT_TRUE(qobject_cast<QVDetailSettingsWndController*>(
        QVProfileWindowFactory::makeController<QVDetailWndController>(&parent)));
    // A maker that gives another class is not taken.
    QVProfileWindowFactory::install(kSlot, [](QObject* p) { return new QVDetailOtherWndController(p); });
    auto* made = QVProfileWindowFactory::makeController<QVDetailWndController>(&parent);
    EXPECT_TRUE(made && !qobject_cast<QVDetailSettingsWndController*>(made));
    QVProfileWindowFactory::uninstall(kSlot);
}

TEST(DetailWindow, OpeningSelectsTheTab) {
    app();
    QVDetailSettingsWndController c;
    // Advanced settings: the scan-mode tab; the scan-title link: the file-name tab; other kinds ignored.
    c.prepareShowWindow(QVariant(1));
    ASSERT_TRUE(c.tabView());
    EXPECT_EQ(c.tabView()->count(), 4);
    EXPECT_EQ(c.tabView()->currentIndex(), 1);
    c.prepareShowWindow(QVariant(0));
    QTRY_COMPARE(c.tabView()->currentIndex(), 0);
    c.prepareShowWindow(QVariant(QStringLiteral("2")));
    QTest::qWait(0);
    EXPECT_EQ(c.viewID(), 0);
    EXPECT_EQ(c.tabView()->currentIndex(), 0);
}

TEST(DetailWindow, RightToLeftOpensTheMirroredTab) {
    app();
    profileEnvironment().localLanguage = [] { return Languages::LAN_AR; };
    // The scan-title link (0) opens the file-name tab, which sits at 3 in a mirrored row; the
    // advanced button (1) the scan-mode tab at 2.
    for (const auto& [param, tab] : {std::pair{0, 3}, std::pair{1, 2}, std::pair{2, 2}}) {
        QVDetailSettingsWndController c;
        c.prepareShowWindow(QVariant(param));
        EXPECT_EQ(c.tabView()->currentIndex(), tab) << param;
        EXPECT_EQ(c.window()->layoutDirection(), Qt::RightToLeft);
    }
    resetProfileEnvironment();
}

// A stand-in for the common reducer: it records the window actions and, on opening, seeds the slice
// with `seed` and the opener, as the real one does. Registered once per program.
struct CommonStandIn {
    std::mutex lock;
    QList<WndActionParam> sent;
    DetailProfileState seed = DetailProfileState::fresh();

    static CommonStandIn& instance() {
        static CommonStandIn* c = [] {
            auto* made = new CommonStandIn;
            auto reducer = qv::redux::Reducer<qv::redux::StateDict>::make(
                "ProfileCommon",
                [made](const std::optional<qv::redux::StateDict>& state,
                       const qv::redux::Action& action) -> std::optional<qv::redux::StateDict> {
                    if (!state || action.payload().userType() != qMetaTypeId<WndActionParam>()) return state;
                    const auto p = action.payload().value<WndActionParam>();
                    std::lock_guard guard(made->lock);
                    made->sent.append(p);
                    qv::redux::StateDict tree = *state;
                    if (p.action == QVProfileWndAction::open) {
                        DetailProfileState d = made->seed;
                        d.profileWndID = p.activeID;
                        tree.insert("DetailWindow", QVariant::fromValue(d));
                    }
                    return tree;
                },
                {},
                [](const std::optional<qv::redux::StateDict>& state, const qv::redux::Action&) {
                    return std::optional<qv::redux::StateDict>(state.value_or(qv::redux::StateDict{}));
                });
            ProfileStore::appendProfileReducers(ProfileStore::shared().get(), {reducer});
            return made;
        }();
        return *c;
    }
    qsizetype count() {
        ProfileStore::registry().queue()->sync([] {});
        std::lock_guard guard(lock);
        return sent.size();
    }
    WndActionParam last() {
        std::lock_guard guard(lock);
        return sent.last();
    }
};

// Opens the window as the edit window does, once the slice holds `seed`.
void openFromEdit(QVDetailSettingsWndController& c, const DetailProfileState& seed) {
    auto& common = CommonStandIn::instance();
    {
        std::lock_guard guard(common.lock);
        common.seed = seed;
    }
    const qsizetype before = common.count();
    c.prepareShowWindow(QVariant(1));
    WndActionParam open;
    open.openID = QVProfileWndID::Detail;
    open.activeID = QVProfileWndID::EditProfile;
    open.action = QVProfileWndAction::open;
    open.modal = true;
    ProfileStore::shared()->dispatch(qv::redux::makeAction<qv::redux::BaseAction>(
        QString::fromLatin1(ProfileActionType::WndAction), "ProfileCommon", QVariant::fromValue(open)));
    QTRY_COMPARE(common.count(), before + 1);
    c.window()->show();
}

TEST(DetailWindow, OkSavesAndCancelCloses) {
    app();
    auto& common = CommonStandIn::instance();
    QVDetailSettingsWndController c;
    openFromEdit(c, DetailProfileState::fresh());
    auto* ok = c.window()->findChild<QPushButton*>("btnOK");
    auto* cancel = c.window()->findChild<QPushButton*>("btnCancel");
    ASSERT_TRUE(ok && cancel);
    // The window learns its opener from the slice on the GUI thread.
    QTRY_VERIFY([&] {
        const qsizetype before = common.count();
        QTest::mouseClick(ok, Qt::LeftButton);
        return common.count() > before && common.last().activeID == QVProfileWndID::EditProfile;
    }());
    const WndActionParam save = common.last();
    const qsizetype before = common.count();
    QTest::mouseClick(cancel, Qt::LeftButton);
    QTRY_COMPARE(common.count(), before + 1);
    const WndActionParam close = common.last();
    // Escape and the close button send the same close action; the window stays for the entry
    // controller to close.
    QTest::keyClick(c.window(), Qt::Key_Escape);
    QTRY_COMPARE(common.count(), before + 2);
    EXPECT_EQ(common.last().action, QVProfileWndAction::close);
    c.window()->close();
    QTRY_COMPARE(common.count(), before + 3);
    EXPECT_EQ(common.last().action, QVProfileWndAction::close);
    EXPECT_TRUE(c.window()->isVisible());
    c.close();
    EXPECT_FALSE(c.window()->isVisible());
    EXPECT_EQ(common.count(), before + 3);
    for (const auto& [p, action] :
         {std::pair{save, QVProfileWndAction::save}, std::pair{close, QVProfileWndAction::close}}) {
        EXPECT_EQ(p.openID, QVProfileWndID::none);
        EXPECT_EQ(p.closeID, QVProfileWndID::Detail);
        EXPECT_EQ(p.activeID, QVProfileWndID::EditProfile);
        EXPECT_EQ(p.action, action);
        EXPECT_TRUE(p.modal);
    }
}

TEST(DetailWindow, OkChecksTheFileName) {
    app();
    auto& common = CommonStandIn::instance();
    auto presenter = std::make_unique<qv::appkit::RecordingAlertPresenter>(QString(), 0);
    auto* alerts = presenter.get();
    qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
    struct Row {
        qint64 destination;
        QString name;
        bool enabled;
        QString alert; // the message table's key for the code; empty: saved
    };
    for (const Row& r : {Row{4, "my scan", true, "IDS_MSG_INVALIDLIMITCHARFORZQ"},
                         Row{4, "my.scan", true, "IDS_MSG_INVALIDLIMITCHARFORZQ"},
                         Row{4, "", true, "IDS_MSG_INVALID_EMPTY"}, Row{0, "", true, "IDS_MSG_INVALID_EMPTY"},
                         Row{4, "my scan", false, ""}, Row{4, "myscan", true, ""}}) {
        DetailProfileState seed = DetailProfileState::fresh();
        seed.displayObject->Destination->value = r.destination;
        auto d = QSharedPointer<QVDisplayModeDetail>::create();
        d->DocType->value = 1;
        d->FileNameHead->strValue = r.name;
        d->FileNameHead->isEnable = r.enabled;
        seed.displayObject->DocDetails.append(d);
        QVDetailSettingsWndController c;
        openFromEdit(c, seed);
        const qsizetype alertsBefore = alerts->alerts().size();
        const qsizetype sentBefore = common.count();
        QTRY_VERIFY(c.shownState().displayObject && !c.shownState().displayObject->DocDetails.isEmpty());
        QTest::mouseClick(c.window()->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        if (r.alert.isEmpty()) {
            QTRY_COMPARE(common.count(), sentBefore + 1);
            EXPECT_EQ(alerts->alerts().size(), alertsBefore);
        } else {
            QTRY_COMPARE(alerts->alerts().size(), alertsBefore + 1);
            EXPECT_EQ(alerts->alerts().last().key, r.alert) << r.name.toStdString();
            // The network-folder rule comes with its help topic.
            EXPECT_EQ(alerts->alerts().last().hasHelp(), r.alert.endsWith("ZQ"));
            EXPECT_EQ(common.count(), sentBefore);
        }
    }
    qv::appkit::AlertPresenter::setCurrent(nullptr);
}

// Keeps each alert open until the test answers it.
struct HoldingPresenter : qv::appkit::AlertPresenter {
    QStringList keys;
    QList<std::function<void(int)>> pending;
    int runModal(const qv::appkit::Alert& alert) override {
        keys << alert.key;
        return 0;
    }
    void showSheet(QWidget*, const qv::appkit::Alert& alert, std::function<void(int)> done) override {
        keys << alert.key;
        pending << std::move(done);
    }
};

TEST(DetailWindow, ASettingErrorIsShownOnceUntilItClears) {
    app();
    auto presenter = std::make_unique<HoldingPresenter>();
    auto* alerts = presenter.get();
    qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
    DetailProfileState seed = DetailProfileState::fresh();
    seed.errorData = UIError{44, {}};
    auto d = QSharedPointer<QVDisplayModeDetail>::create();
    d->DocType->value = 1;
    seed.displayObject->DocDetails.append(d);

    QVDetailSettingsWndController c;
    openFromEdit(c, seed);
    QTRY_COMPARE(alerts->keys.size(), 1);
    EXPECT_EQ(alerts->keys.first(), "IDS_ERRNMSG_LONGPAGESIZESCANON_EXCELLENTRESOLUTIONS");

    // Another state that still carries the error shows nothing more.
    ProfileStore::shared()->dispatch(makeDetailAction(DetailProfileActionTypes::DoctypeChange,
                                                      DetailDoctypeChange{3, seed.displayObject->copy()}));
    QTRY_COMPARE(c.shownState().docType, 3);
    EXPECT_EQ(alerts->keys.size(), 1);

    // The first button accepts: the reducer clears the code; the same error later is shown again.
    alerts->pending.takeFirst()(1000);
    QTRY_COMPARE(c.shownState().errorData.errCode, 0);
    openFromEdit(c, seed);
    QTRY_COMPARE(alerts->keys.size(), 2);
    qv::appkit::AlertPresenter::setCurrent(nullptr);
}
