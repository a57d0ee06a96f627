// The detail-settings window as the profile windows' entry point makes it: the factory's controller,
// the tab an opening selects, and the window actions of OK and Cancel.
#include "qv/profiles/detail/QVDetailFileNameViewController.h"
#include "qv/profiles/detail/QVDetailScanModeViewController.h"
#include "qv/profiles/detail/QVDetailSettingsWndController.h"

#include "CommonStandIn.h"

#include "dazu/common/UI/QVBorderTabView.h"

#include "qv/profiles/Lookups.h"
#include "qv/profiles/Vocabulary.h"
#include "qv/profiles/detail/DetailActions.h"
#include "qv/profiles/detail/DetailSheets.h"
#include "qv/profiles/detail/QVDetailFileFormatViewController.h"
#include "qv/profiles/store/ProfileCommonTypes.h"
#include "qv/profiles/store/ProfileStore.h"

#include "qv/appkit/AppKit.h"
#include "qv/launch/Launch.h"
#include "qv/testing/WaitUntil.h"

#include <gtest/gtest.h>

#include <mutex>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace qv::profiles;
using qv::profiles::testing::CommonStandIn;

namespace {

QApplication& app() {
    // QApplication takes argc by reference and needs argv for its whole life, so both are static.
    // The static pointer gives the process a single application, and each test calls app() first
    // because widgets cannot be made without one.
    static int argc = 1;
    static char name[] = "qvprofiles_detail_window_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// Waits for `cond` on the event loop; a wait that runs out fails the test.
#define WAIT_FOR(cond) ASSERT_TRUE(qv::testing::waitUntil([&] { return bool(cond); })) << #cond

const QString kSlot = QString::fromLatin1(QVDetailWndController::staticMetaObject.className());

} // namespace

// The first check has to run before installDetailWindows(), and it relies on no maker having been
// installed earlier in the process.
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
    EXPECT_EQ(c.tabView()->numberOfTabViewItems(), 4);
    EXPECT_EQ(c.selectedTab(), 1);
    c.prepareShowWindow(QVariant(0));
    WAIT_FOR(c.selectedTab() == 0);
    c.prepareShowWindow(QVariant(QStringLiteral("2")));
    // Nothing should change here, so there is no condition to wait for. One turn of the event loop
    // lets a queued tab change arrive before the checks.
    QTest::qWait(0);
    EXPECT_EQ(c.viewID(), 0);
    EXPECT_EQ(c.selectedTab(), 0);
}

TEST(DetailWindow, RightToLeftOpensTheMirroredTab) {
    app();
    // The environment is shared by the whole process. It is set before a controller is built and
    // reset at the end, or later tests would open mirrored too.
    profileEnvironment().localLanguage = [] { return Languages::LAN_AR; };
    // The scan-title link (0) opens the file-name tab, which sits at 3 in a mirrored row; the
    // advanced button (1) the scan-mode tab at 2.
    for (const auto& [param, tab] : {std::pair{0, 3}, std::pair{1, 2}, std::pair{2, 2}}) {
        // With four tabs the mirrored place is 3 minus the plain one: the file name goes from 0 to
        // 3, the scan mode from 1 to 2. The integer 2 opens the scan mode just as 1 does, unlike
        // the text "2", which leaves the tab alone in the test above.
        QVDetailSettingsWndController c;
        c.prepareShowWindow(QVariant(param));
        EXPECT_EQ(c.selectedTab(), tab) << param;
        // The row is mirrored: the file name stands at 3, the scan mode at 2.
        EXPECT_EQ(c.tabView()->selectedView(), tab == 3 ? static_cast<QWidget*>(c.fileNamePane())
                                                        : static_cast<QWidget*>(c.scanModePane()))
            << param;
        EXPECT_EQ(c.window()->layoutDirection(), Qt::RightToLeft);
    }
    resetProfileEnvironment();
}

// Opens the window as the edit window does, once the slice holds `seed`. The language packages are
// taken as installed.
void openFromEdit(QVDetailSettingsWndController& c, const DetailProfileState& seed) {
    // A result of 0 brings up no package message, so the alert counts of the tests are not
    // disturbed.
    c.basePackageCheck = [](qint64) { return qint64(0); };
    auto& common = CommonStandIn::instance();
    {
        // The seed is written under the lock of CommonStandIn, and the guard's block ends before
        // the dispatch, so the lock is not held while the open action is handled.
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
    // The count goes up once the open action has arrived. The macro asserts, so a wait that runs
    // out returns from this helper only and the caller goes on.
    WAIT_FOR(common.count() == before + 1);
    c.window()->show();
}

TEST(DetailWindow, OkSavesAndCancelCloses) {
    app();
    auto& common = CommonStandIn::instance();
    QVDetailSettingsWndController c;
    // The window takes over a state that holds the detail of its document type.
    DetailProfileState seed = DetailProfileState::fresh();
    auto d = QSharedPointer<QVDisplayModeDetail>::create();
    d->DocType->value = 1;
    seed.displayObject->DocDetails.append(d);
    openFromEdit(c, seed);
    auto* ok = c.window()->findChild<QPushButton*>("btnOK");
    auto* cancel = c.window()->findChild<QPushButton*>("btnCancel");
    ASSERT_TRUE(ok && cancel);
    // The window learns its opener from the slice on the GUI thread.
    WAIT_FOR([&] {
        // The macro pastes this whole call into its polled condition, so each poll clicks OK again
        // until an action names the edit window as its opener. Earlier clicks may leave extra
        // saves behind, which is why the count is read afresh before Cancel.
        const qsizetype before = common.count();
        QTest::mouseClick(ok, Qt::LeftButton);
        return common.count() > before && common.last().activeID == QVProfileWndID::EditProfile;
    }());
    const WndActionParam save = common.last();
    const qsizetype before = common.count();
    QTest::mouseClick(cancel, Qt::LeftButton);
    WAIT_FOR(common.count() == before + 1);
    const WndActionParam close = common.last();
    // Escape and the close button send the same close action; the window stays for the entry
    // controller to close.
    QTest::keyClick(c.window(), Qt::Key_Escape);
    WAIT_FOR(common.count() == before + 2);
    EXPECT_EQ(common.last().action, QVProfileWndAction::close);
    c.window()->close();
    WAIT_FOR(common.count() == before + 3);
    EXPECT_EQ(common.last().action, QVProfileWndAction::close);
    // Closing the window only asks: the action is sent and the window stays visible. The
    // controller's close() is the other half, which hides the window without sending anything, so
    // the count stays at three above its value before Cancel.
    EXPECT_TRUE(c.window()->isVisible());
    c.close();
    EXPECT_FALSE(c.window()->isVisible());
    EXPECT_EQ(common.count(), before + 3);
    // Save and close differ in the action alone. Both open nothing, name the detail window as the
    // one to close and hand activity back to its opener.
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
    // Taken before the move below, which hands ownership to AlertPresenter. The pointer is for use
    // only while this presenter is the current one.
    auto* alerts = presenter.get();
    qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
    struct Row {
        qint64 destination;
        QString name;
        bool enabled;
        QString alert; // the message table's key for the code; empty: saved
    };
    // For destination 4 a space and a dot are refused; an empty name is refused for destination 0
    // as well. "my scan" appears twice, refused with the field enabled and saved with it disabled,
    // so a name the user cannot edit does not hold up OK.
    for (const Row& r : {Row{4, "my scan", true, "IDS_MSG_INVALIDLIMITCHARFORZQ"},
                         Row{4, "my.scan", true, "IDS_MSG_INVALIDLIMITCHARFORZQ"},
                         Row{4, "", true, "IDS_MSG_INVALID_EMPTY"}, Row{0, "", true, "IDS_MSG_INVALID_EMPTY"},
                         Row{4, "my scan", false, ""}, Row{4, "myscan", true, ""}}) {
        SCOPED_TRACE(r.name.toStdString() + " " + std::to_string(r.destination));
        DetailProfileState seed = DetailProfileState::fresh();
        seed.displayObject->Destination->value = r.destination;
        auto d = QSharedPointer<QVDisplayModeDetail>::create();
        d->DocType->value = 1;
        d->FileNameHead->strValue = r.name;
        d->FileNameHead->isEnable = r.enabled;
        seed.displayObject->DocDetails.append(d);
        QVDetailSettingsWndController c;
        openFromEdit(c, seed);
        // The presenter and CommonStandIn both live on across the rows, so each row compares with
        // the counts it started from instead of with fixed numbers.
        const qsizetype alertsBefore = alerts->alerts().size();
        const qsizetype sentBefore = common.count();
        // OK checks the state the window holds, so the click has to wait until the seeded details
        // have arrived there.
        WAIT_FOR(c.shownState().displayObject && !c.shownState().displayObject->DocDetails.isEmpty());
        QTest::mouseClick(c.window()->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        if (r.alert.isEmpty()) {
            WAIT_FOR(common.count() == sentBefore + 1);
            EXPECT_EQ(alerts->alerts().size(), alertsBefore);
        } else {
            WAIT_FOR(alerts->alerts().size() == alertsBefore + 1);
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
    // Callbacks wait in the order their alerts were shown. A test answers with takeFirst()(n),
    // where n is the button's index and 0 the first one; an alert whose callback stays in the list
    // remains unanswered.
    QList<std::function<void(int)>> pending;
    // Holding a modal run would block the test, so it is recorded and answered with 0 at once.
    // Only sheets wait for an answer.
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
    for (qint64 type : {1, 3}) {
        auto d = QSharedPointer<QVDisplayModeDetail>::create();
        d->DocType->value = type;
        seed.displayObject->DocDetails.append(d);
    }

    QVDetailSettingsWndController c;
    openFromEdit(c, seed);
    WAIT_FOR(alerts->keys.size() == 1);
    EXPECT_EQ(alerts->keys.first(), "IDS_ERRNMSG_LONGPAGESIZESCANON_EXCELLENTRESOLUTIONS");

    // Another state that still carries the error shows nothing more.
    ProfileStore::shared()->dispatch(makeDetailAction(DetailProfileActionTypes::DoctypeChange,
                                                      DetailDoctypeChange{3, seed.displayObject->copy()}));
    // Type 3 proves that the window has taken the new state. Only then does the unchanged alert
    // count mean that the repeated error was kept quiet.
    WAIT_FOR(c.shownState().docType == 3);
    EXPECT_EQ(alerts->keys.size(), 1);

    // Declining clears the code; the same error later is shown again.
    alerts->pending.takeFirst()(1);
    // The code has to reach 0 before the window is opened again, since that is what lets the same
    // error count as a new one.
    WAIT_FOR(c.shownState().errorData.errCode == 0);
    openFromEdit(c, seed);
    WAIT_FOR(alerts->keys.size() == 2);
    qv::appkit::AlertPresenter::setCurrent(nullptr);
}

namespace {

// A detail of document type `type` with the given OCR language and file format.
QSharedPointer<QVDisplayModeDetail> detailOf(qint64 type, qint64 language = 5, qint64 format = 1) {
    auto d = QSharedPointer<QVDisplayModeDetail>::create();
    d->DocType->value = type;
    // The default of 5 is the language that the package test expects either to survive an answer
    // or to be replaced by it.
    d->PaperLagOcr->value = language;
    d->FileFormat->value = format;
    d->FileNameHead->strValue = QStringLiteral("scan");
    return d;
}

// Opens the window as the entry controller does: the opener's action seeds the slice first, then the
// window is prepared and shown.
void openSeeded(QVDetailSettingsWndController& c, const DetailProfileState& seed, int tab = 1) {
    auto& common = CommonStandIn::instance();
    {
        std::lock_guard guard(common.lock);
        common.seed = seed;
    }
    const qsizetype before = common.count();
    WndActionParam open;
    open.openID = QVProfileWndID::Detail;
    open.activeID = QVProfileWndID::EditProfile;
    open.action = QVProfileWndAction::open;
    open.modal = true;
    ProfileStore::shared()->dispatch(qv::redux::makeAction<qv::redux::BaseAction>(
        QString::fromLatin1(ProfileActionType::WndAction), "ProfileCommon", QVariant::fromValue(open)));
    // The window is prepared only after the count shows that the open action has been handled.
    // openFromEdit() goes the other way round: it prepares the window first and lets the state
    // arrive afterwards.
    WAIT_FOR(common.count() == before + 1);
    c.prepareShowWindow(QVariant(tab));
    c.window()->show();
}

void settle() {
    // Two stages in a fixed order: the empty sync returns when the store's queue has run what was
    // dispatched before it, and then a turn of the event loop delivers what that work posted to
    // the GUI thread. It serves checks that nothing has changed, where there is no condition to
    // poll.
    ProfileStore::registry().queue()->sync([] {});
    QTest::qWait(0);
}

qint64 languageOf(const DetailProfileState& s, qint64 type) {
    // Details are looked up by their type written as text. A missing object or detail gives -1,
    // which cannot be mistaken for the language 5 that the caller compares with.
    const auto d = s.displayObject ? findDetail(s.displayObject->DocDetails, QString::number(type)) : nullptr;
    return d ? d->PaperLagOcr->value : -1;
}

} // namespace

TEST(DetailWindow, LanguagePackageMessagesByCheckResult) {
    app();
    QTemporaryDir dir;
    const QString marker = dir.filePath("updater-ran");
    const QString updater = dir.filePath("updater");
    {
        QFile f(updater);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script does nothing but create the marker file, so the file's presence shows that
        // the updater was started. The single quotes keep a path with blanks in one piece.
        f.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // From here on, a request to start the program with this identifier runs the script.
    qv::launch::Registry::shared().setProgram({"jp.co.quelt.Quvindra.RKXUpdater", updater, {}, {}});
    struct Row {
        qint64 code;
        const char* key;
        bool againOnTypeChange; // 9 and 10 are shown once an opening
        bool startsUpdater;     // the first button of 10 and 12
        // Here -2 stands for any language other than 5; the other values are expected exactly.
        qint64 languageAfter;   // the document's OCR language once answered
    };
    for (const Row& r : {Row{9, "IDS_MSG_ENGLISHPAKAGENOTEXIST", false, false, 5},
                         Row{10, "IDS_MSG_BASEPAKAGECHECKFAILED", false, true, 5},
                         Row{11, "IDS_MSG_LANGUAGEPAKAGECHECKFAILED", true, false, -2},
                         Row{12, "IDS_MSG_BASEANDLANGUAGEPAKAGECHECKFAILED", true, true, 99}}) {
        SCOPED_TRACE(r.code);
        // A marker left by an earlier row would make the updater look started in this one.
        QFile::remove(marker);
        auto presenter = std::make_unique<HoldingPresenter>();
        auto* alerts = presenter.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
        DetailProfileState seed = DetailProfileState::fresh();
        seed.displayObject->DocDetails = {detailOf(1), detailOf(3)};
        QVDetailSettingsWndController c;
        c.basePackageCheck = [code = r.code](qint64) { return code; };
        openSeeded(c, seed);
        WAIT_FOR(alerts->keys.size() == 1);
        EXPECT_EQ(alerts->keys[0], r.key);
        alerts->pending.takeFirst()(0); // the first button
        // What the first button does depends on the code. With 9 the language stays 5 but can no
        // longer be edited, with 10 the profile does not change, with 11 the language becomes
        // something other than 5, and with 12 it becomes 99. The caller polls this, since the
        // answer may reach the shown state later.
        const auto answered = [&] {
            const auto d = findDetail(c.shownState().displayObject->DocDetails, "1");
            if (r.code == 9) return !d->PaperLagOcr->isEnable; // the language can no longer be chosen
            if (r.code == 10) return true;                     // nothing to change but the updater
            return r.languageAfter == -2 ? d->PaperLagOcr->value != 5
                                         : d->PaperLagOcr->value == r.languageAfter;
        };
        WAIT_FOR(answered());
        EXPECT_EQ(languageOf(c.shownState(), 1) == 5, r.code <= 10);
        if (r.startsUpdater) WAIT_FOR(QFile::exists(marker));

        // Another document type checks again: 9 and 10 stay quiet for the rest of the opening.
        const int receipt = c.docTypePopUp()->findData(3);
        if (receipt >= 0) {
            c.docTypePopUp()->setCurrentIndex(receipt);
        } else {
            c.docTypePopUp()->addItem("receipt", 3);
            c.docTypePopUp()->setCurrentIndex(c.docTypePopUp()->count() - 1);
        }
        c.docTypeAction();
        WAIT_FOR(c.shownState().docType == 3);
        settle();
        EXPECT_EQ(alerts->keys.size(), r.againOnTypeChange ? 2 : 1);
        while (!alerts->pending.isEmpty())
            alerts->pending.takeFirst()(1);
        // A new opening shows each of them again.
        openSeeded(c, seed);
        // Codes 9 and 10 give one alert at the first opening, none on the type change and one at
        // the second opening, so 2. Codes 11 and 12 give one at each of the three steps, so 3.
        WAIT_FOR(alerts->keys.size() == (r.againOnTypeChange ? 3 : 2));
        if (!r.startsUpdater) EXPECT_FALSE(QFile::exists(marker));
        while (!alerts->pending.isEmpty())
            alerts->pending.takeFirst()(1);
        qv::appkit::AlertPresenter::setCurrent(nullptr);
    }
}

TEST(DetailWindow, DocumentTypeChooserOrFixedTitle) {
    app();
    struct Row {
        qint64 fixedType; // the profile's own document type; 0 sorts by type
        qint64 destination;
        const char* title; // empty: the chooser shows
    };
    profileEnvironment().deviceIsAE = [] { return qint64(1); };
    // With the type fixed at 3, destinations 0 and 4 take the AE title and 2 and 3 the plain one,
    // although deviceIsAE returns 1 throughout. A fixed type of 0 brings up the chooser instead.
    for (const Row& r :
         {Row{3, 0, "IDS_DOCTYPERECEIPTAE_SIMPLE"}, Row{3, 4, "IDS_DOCTYPERECEIPTAE_SIMPLE"},
          Row{3, 2, "IDS_DOCTYPE_RECEIPT_SIMPLE"}, Row{3, 3, "IDS_DOCTYPE_RECEIPT_SIMPLE"}, Row{0, 0, ""}}) {
        SCOPED_TRACE(r.destination);
        DetailProfileState seed = DetailProfileState::fresh();
        seed.displayObject->DocType->value = r.fixedType;
        seed.displayObject->Destination->value = r.destination;
        seed.docType = 3;
        auto receipt = detailOf(3);
        // Only the receipt's detail gets a list of types, and docType is 3, so the chooser's two
        // entries have to come from the detail of the type being shown.
        receipt->DocType->content = QList<UIInfo>{UIInfo(22, 1, "Document"), UIInfo(22, 3, "Receipt")};
        seed.displayObject->DocDetails = {detailOf(1), receipt};
        QVDetailSettingsWndController c;
        c.basePackageCheck = [](qint64) { return qint64(0); };
        openSeeded(c, seed);
        WAIT_FOR(c.shownState().displayObject);
        if (*r.title) {
            EXPECT_TRUE(c.docTypeText()->isVisible());
            EXPECT_FALSE(c.docTypePopUp()->isVisible());
            EXPECT_EQ(c.docTypeText()->text(), localizedString(r.title));
        } else {
            EXPECT_FALSE(c.docTypeText()->isVisible());
            ASSERT_TRUE(c.docTypePopUp()->isVisible());
            EXPECT_EQ(c.docTypePopUp()->count(), 2);
            EXPECT_EQ(c.docTypePopUp()->currentData().toLongLong(), 3);
        }
        EXPECT_TRUE(c.docTypeLabel()->isVisible());
    }
    resetProfileEnvironment();
}

TEST(DetailWindow, AStateWithASheetOpenRedrawsNothing) {
    app();
    DetailProfileState seed = DetailProfileState::fresh();
    seed.displayObject->DocDetails = {detailOf(1), detailOf(3)};
    QVDetailSettingsWndController c;
    c.basePackageCheck = [](qint64) { return qint64(0); };
    openSeeded(c, seed);
    WAIT_FOR(c.shownState().displayObject);
    // Kept so that the check below can compare pointers: the window must go on showing this very
    // object, while the actions carry copies of it.
    const auto object = c.shownState().displayObject;
    ProfileStore::shared()->dispatch(
        makeDetailAction(DetailProfileActionTypes::SheetWndOpen, sheetOpenState(object->copy(), 2)));
    ProfileStore::shared()->dispatch(
        makeDetailAction(DetailProfileActionTypes::DoctypeChange, DetailDoctypeChange{3, object->copy()}));
    settle();
    // By now both actions have gone through the store, yet the window still shows type 1. The
    // change to 3 is held back for as long as the sheet is open.
    EXPECT_EQ(c.shownState().docType, 1);
    EXPECT_EQ(c.shownState().displayObject, object);
    // The sheet's close brings the window back to the slice.
    ProfileStore::shared()->dispatch(makeDetailAction(DetailProfileActionTypes::SheetWndClose,
                                                      DetailSheetWndClose{0, object->copy(), true}));
    // No further type change is sent with the close. The 3 comes from the action dispatched while
    // the sheet was open, so the held-back change is not lost.
    WAIT_FOR(c.shownState().docType == 3);
}

TEST(DetailWindow, AcceptedOfficeFormatChangeMovesTheProfileToDocuments) {
    app();
    auto presenter = std::make_unique<HoldingPresenter>();
    auto* alerts = presenter.get();
    qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
    // The business-card type chose Word; the receipt's format was changed after the window opened.
    auto object = QSharedPointer<QVDisplayObject>::create();
    object->DocType->value = 2;
    object->DocDetails = {detailOf(1, 5, 1), detailOf(2, 5, 7), detailOf(3, 5, 1)};
    DetailProfileState seed = DetailProfileState::make(UIError{45, {}}, object, QVProfileWndID::EditProfile,
                                                       2, 0, QVProfile(), 0, {}, false);
    // Done after make(), which ran while the receipt still had format 1. The accepted change is
    // expected to bring the 1 back in the new object, while this object keeps the 0.
    findDetail(object->DocDetails, "3")->FileFormat->value = 0;
    QVDetailSettingsWndController c;
    c.basePackageCheck = [](qint64) { return qint64(0); };
    openSeeded(c, seed);
    WAIT_FOR(alerts->keys.size() == 1);
    EXPECT_EQ(alerts->keys[0], "IDS_ERRMSG_OFFICEFILEFORMATCHANGE");
    alerts->pending.takeFirst()(0); // the first button
    // The profile starts at type 2, so reaching type 1 shows that the answer has been carried out
    // and the checks below read its result.
    WAIT_FOR(c.shownState().docType == 1);
    const auto& after = *c.shownState().displayObject;
    EXPECT_NE(c.shownState().displayObject, object); // a new object, the old one untouched
    EXPECT_EQ(after.DocType->value, 1);
    // The documents type is expected to have the format selected in the pane. If the pane reports
    // a negative value, the expected format is 7, the one that type 2 was given above.
    EXPECT_EQ(findDetail(after.DocDetails, "1")->FileFormat->value,
              c.fileFormatPane()->curFileFormat() >= 0 ? c.fileFormatPane()->curFileFormat() : 7);
    EXPECT_EQ(findDetail(after.DocDetails, "3")->FileFormat->value, 1);
    EXPECT_EQ(findDetail(object->DocDetails, "3")->FileFormat->value, 0);
    EXPECT_EQ(c.shownState().errorData.errCode, 0);
    qv::appkit::AlertPresenter::setCurrent(nullptr);
}
