// The detail-settings window as the profile windows' entry point makes it: the factory's controller,
// the tab an opening selects, and the window actions of OK and Cancel.
#include "qv/profiles/detail/QVDetailSettingsWndController.h"

#include "qv/profiles/detail/DetailActions.h"
#include "qv/profiles/store/ProfileCommonTypes.h"
#include "qv/profiles/store/ProfileStore.h"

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

TEST(DetailWindow, OkSavesAndCancelCloses) {
    app();
    const auto store = ProfileStore::shared();
    ASSERT_TRUE(store);
    // A stand-in for the common reducer: it records the window actions and, on opening, seeds the
    // slice with the opener as the real one does.
    auto sent = std::make_shared<QList<WndActionParam>>();
    auto lock = std::make_shared<std::mutex>();
    auto common = qv::redux::Reducer<qv::redux::StateDict>::make(
        "ProfileCommon",
        [sent, lock](const std::optional<qv::redux::StateDict>& state,
                     const qv::redux::Action& action) -> std::optional<qv::redux::StateDict> {
            if (!state || action.payload().userType() != qMetaTypeId<WndActionParam>()) return state;
            const auto p = action.payload().value<WndActionParam>();
            {
                std::lock_guard guard(*lock);
                sent->append(p);
            }
            qv::redux::StateDict tree = *state;
            if (p.action == QVProfileWndAction::open) {
                DetailProfileState d = DetailProfileState::fresh();
                d.profileWndID = p.activeID;
                tree.insert("DetailWindow", QVariant::fromValue(d));
            }
            return tree;
        },
        {},
        [](const std::optional<qv::redux::StateDict>& state, const qv::redux::Action&) {
            return std::optional<qv::redux::StateDict>(state.value_or(qv::redux::StateDict{}));
        });
    ASSERT_TRUE(ProfileStore::appendProfileReducers(store.get(), {common}));

    QVDetailSettingsWndController c;
    c.prepareShowWindow(QVariant(1));
    WndActionParam open;
    open.openID = QVProfileWndID::Detail;
    open.activeID = QVProfileWndID::EditProfile;
    open.action = QVProfileWndAction::open;
    open.modal = true;
    store->dispatch(qv::redux::makeAction<qv::redux::BaseAction>(
        QString::fromLatin1(ProfileActionType::WndAction), "ProfileCommon", QVariant::fromValue(open)));
    const auto count = [&] {
        ProfileStore::registry().queue()->sync([] {});
        std::lock_guard guard(*lock);
        return sent->size();
    };
    QTRY_COMPARE(count(), 1);
    c.window()->show();

    auto* ok = c.window()->findChild<QPushButton*>("btnOK");
    auto* cancel = c.window()->findChild<QPushButton*>("btnCancel");
    ASSERT_TRUE(ok && cancel);
    // The window learns its opener from the slice on the GUI thread.
    QTRY_VERIFY([&] {
        QTest::mouseClick(ok, Qt::LeftButton);
        ProfileStore::registry().queue()->sync([] {});
        std::lock_guard guard(*lock);
        return sent->size() > 1 && sent->last().activeID == QVProfileWndID::EditProfile;
    }());
    QTest::mouseClick(cancel, Qt::LeftButton);
    QTRY_COMPARE(count(), sent->size()); // settled
    ProfileStore::registry().queue()->sync([] {});
    std::lock_guard guard(*lock);
    const WndActionParam save = sent->at(sent->size() - 2);
    const WndActionParam close = sent->last();
    for (const auto& [p, action] :
         {std::pair{save, QVProfileWndAction::save}, std::pair{close, QVProfileWndAction::close}}) {
        EXPECT_EQ(p.openID, QVProfileWndID::none);
        EXPECT_EQ(p.closeID, QVProfileWndID::Detail);
        EXPECT_EQ(p.activeID, QVProfileWndID::EditProfile);
        EXPECT_EQ(p.action, action);
        EXPECT_TRUE(p.modal);
    }
}
