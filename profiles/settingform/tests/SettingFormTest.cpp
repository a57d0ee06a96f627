// The settings form in a host window under a private X server, bound to the real profile store: a
// recording reducer stands in for the add and edit windows' reducers, and a recording alert presenter
// answers the form's alerts. Screenshots match the goldens in tests/goldens within a tolerance.
#include "qv/profiles/settingform/CloudRequestService.h"
#include "qv/profiles/settingform/QVProfileContentController.h"

#include "dazu/common/UI/QVBorderTabView.h"
#include "dazu/common/UI/QVSwitcher.h"
#include "dazu/common/UI/QVTokenField.h"
#include "qv/Clock.h"
#include "qv/appkit/AppKit.h"
#include "qv/plist/QtPlist.h"
#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/PopupFillers.h"
#include "qv/profiles/main/QVHelp.h"
#include "qv/profiles/main/QVProfileIndicator.h"
#include "qv/profiles/settingform/FolderPaneRules.h"
#include "qv/profiles/settingform/FormAlerts.h"
#include "qv/profiles/settingform/MailServiceRules.h"
#include "qv/profiles/settingform/QVServerConnectWndController.h"
#include "qv/profiles/store/ProfileStore.h"
#include "qv/testing/Goldens.h"
#include "qv/volumes/Volumes.h"

#include "QVReduxKit/Action.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <mutex>

using namespace qv::profiles;
using namespace qv::profiles::settingform;
using qv::testing::VirtualDisplay;
namespace A = add_edit_actions;

namespace {

// Builds the one QApplication on the first call and leaves it alive until the process ends. argc
// and argv are static because QApplication keeps references to them for its whole life. SetUp
// calls this after the virtual display has been checked, since constructing a QApplication
// connects to the display.
QApplication* app() {
    static QApplication* a = [] {
        static int argc = 1;
        static char name[] = "qvprofiles_settingform_window_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return a;
}

// What the reducers heard: (slice, action type, payload).
struct Heard {
    // The slice is the key of the reducer that heard the action, so a test can tell an edit
    // window's change from an add window's.
    QString slice, type;
    // The payload's display object is the very one that was dispatched; the slice keeps a copy of
    // it, so later changes to the slice do not alter what was recorded.
    AddEditPayload payload;
};
// Guards heard, which is filled inside the reducers and read from the test bodies. The store has a
// dispatch queue of its own, so the two sides must not be assumed to share a thread.
std::mutex heardMutex;
QList<Heard> heard;
// Returns a snapshot taken under the lock, so a test can index it without holding the mutex. A
// snapshot does not grow: a test that expects another action has to fetch a new list.
QList<Heard> heardNow() {
    std::lock_guard lock(heardMutex);
    return heard;
}

// Lacks the prefix of the add and edit actions, so the reducer treats it apart and does not record
// it. Seeding therefore leaves the list of heard actions as it was.
constexpr char kSeed[] = "test-seed";

// The add and edit windows' slices: seeded whole, then each form action applied as the windows'
// reducers do (the display object dispatched becomes the slice's).
qv::redux::ReducerPtr<StateDict> recordingReducer(const QString& key) {
    // Both slices use this one reducer body; the captured key picks the slice to write, the name
    // to record and the state type to unpack. The result is always the full dictionary, changed or
    // not.
    return qv::redux::Reducer<StateDict>::make(
        key,
        [key](const std::optional<StateDict>& s, const qv::redux::Action& a) -> std::optional<StateDict> {
            // Before the first seed there may be no state at all; an empty dictionary then stands
            // in for it.
            StateDict d = s.value_or(StateDict{});
            // A seed replaces the slice's whole state, so nothing from an earlier case survives in
            // it. The key is not compared with the action here, which leaves the routing to the
            // store.
            if (a.type() == kSeed) {
                d[key] = a.payload();
                return d;
            }
            // Actions of another kind pass through with the state unchanged and are not recorded,
            // so counts of heard actions cover the add and edit actions alone.
            if (!a.type().startsWith("##QVReduxKit-AddEdit-")) return d;
            const auto p = a.payload().value<AddEditPayload>();
            {
                // The lock covers just the append. The state change below works on local values
                // and needs no guard.
                std::lock_guard lock(heardMutex);
                heard.append({key, a.type(), p});
            }
            // Generic over the two state types, which share the member names used here. The state
            // comes in by value and is written back to the dictionary at the end, so an update is
            // built completely before it is stored.
            auto apply = [&](auto state) {
                // Copies the object so that the slice and the sender do not edit the same one. A
                // payload without an object, such as a plain tab change, keeps the object the
                // slice already has.
                if (p.displayObject) state.qvDisplayObject = p.displayObject->copy();
                // These two actions carry the shown type in number. A click on the third tab sends
                // 3, the slice's nAutoDocType becomes 3, and the form reads it back from there.
                if (a.type() == A::UpdateForDocType || a.type() == A::UpdateDocType)
                    state.nAutoDocType = p.number;
                // The form answers a shown error with number 0, which lands here as the slice's
                // new error code. The next state then no longer holds the old code, such as 27.
                if (a.type() == A::UpdateErrorCode) state.uiError = UIError{p.number, {}};
                d[key] = QVariant::fromValue(state);
            };
            // The type unpacked must be the one that was seeded under this key: QVariant hands
            // back a default-constructed value when the types do not match, and the slice would
            // lose its content without an error.
            if (key == "EditProfile")
                apply(d.value(key).value<EditProfileState>());
            else
                apply(d.value(key).value<AddProfileState>());
            return d;
        });
}

// Uses the value for both leading arguments of UIInfo and reads the title as Latin-1, so titles
// given here must stay within that character set.
QList<UIInfo> items(std::initializer_list<std::pair<qint64, const char*>> list) {
    QList<UIInfo> out;
    for (const auto& [v, t] : list)
        out << UIInfo(v, v, QString::fromLatin1(t));
    return out;
}

// A profile with the five document types' settings.
QSharedPointer<QVDisplayObject> displayObject(qint64 destination, qint64 destinationUI, qint64 docType) {
    // docType is the type of the profile, with 0 for Auto, and is apart from the types of the
    // details below. The tests pass destination pairs such as 0 and 4 for the registered folder, 2
    // and 2 for a cloud service, or 4 and 5 for the network folder.
    auto d = QSharedPointer<QVDisplayObject>::create();
    d->SettingName->strValue = QStringLiteral("Receipts of the week");
    d->Explanation->strValue = QStringLiteral("Scans the receipts of the week.");
    // Here position and value agree, so setCurrentIndex(3) on the type pop-up chooses Receipt,
    // value 3. Tests rely on this when they choose a type by index.
    d->DocType->content =
        items({{0, "Auto"}, {1, "Document"}, {2, "Business card"}, {3, "Receipt"}, {4, "Photo"}});
    d->DocType->value = docType;
    // The order matters, because tests choose by index and check by value: index 1 is the
    // registered folder with value 4, index 2 the cloud service with value 2, and index 3 the
    // network folder with value 5.
    d->DestinationUI->content =
        items({{0, "Folder"}, {4, "Registered folder"}, {2, "Cloud service"}, {5, "Network folder"}});
    d->DestinationUI->value = destinationUI;
    d->Destination->value = destination;
    // Shown by default, so that a test can click the AI switch without preparing the profile
    // first.
    d->UseAISettings->isHidden = false;
    // The word "none", not an empty string, marks a configuration without a service. The test that
    // offers a service to other types checks for exactly this word after the rollback.
    d->QCloudConfig->ExternalService->strValue = QStringLiteral("none");
    // The feed items: a title and a description each.
    QList<UIInfo> feed = items({{0, "Off"}, {1, "On"}, {2, "Manual"}});
    // The titles come from items(), which sets no description, so the same text is added to the
    // three feed items afterwards.
    for (UIInfo& info : feed)
        info.desc = QStringLiteral("one batch");
    d->ContinueScan->content = feed;
    d->ContinueScanForReturnPath->isHidden = true;
    // Detail t stands at index t - 1: DocDetails[0] is Document, DocDetails[2] is Receipt and
    // DocDetails[4] the unclassified type. Tests index the list directly and depend on this order,
    // apart from the one that reverses it on purpose.
    for (qint64 t = 1; t <= 5; ++t) {
        auto detail = QSharedPointer<QVDisplayModeDetail>::create();
        detail->DocType->value = t;
        detail->FileFormat->value = 1;
        // Values 5 and 6 exist in the menu alone for a folder profile: both are stored as format 1
        // with FileSplit telling them apart. FileSplit 0 shows item 5, and choosing item 6 stores
        // format 1 with FileSplit 1.
        detail->FileFormat->content = items({{1, "PDF"}, {5, "Single PDF"}, {6, "Split PDF"}, {2, "JPEG"}});
        detail->ColorMode->content = items({{1, "Colour"}, {2, "Grey"}});
        detail->ColorMode->value = 1;
        detail->ButtonDefination->content = items({{1, "Duplex"}, {2, "Simplex"}});
        detail->ButtonDefination->value = 1;
        // There is no item with value 4 here. The tests about the highest resolution add one or
        // set the value themselves.
        detail->Resolutions->content = items({{1, "Low"}, {2, "Normal"}, {3, "High"}});
        detail->Resolutions->value = 2;
        // Holds one-sided orientations next to a duplex one, value 2. On a simplex profile a
        // stored 2 is shown as its one-sided counterpart, value 5.
        detail->MukiHosei->content = items(
            {{0, "Off"}, {1, "Auto"}, {3, "180"}, {5, "90 right"}, {7, "90 left"}, {2, "90 right (both)"}});
        // Only the photo detail offers the automatic correction, which is what makes the
        // correction rows appear on the photo tab in the scan-setting test.
        detail->AutoHosei->isHidden = t != 4;
        detail->QCloudConfig->ExternalService->strValue = QStringLiteral("none");
        d->DocDetails << detail;
    }
    return d;
}

// Each test gets a fresh fixture object, while the application, the profile store and its two
// reducers last for the whole process. Slices therefore keep their content between tests, and
// open() seeds the slice again before the form is loaded. A test that replaces shared hooks,
// service lists or the default locale has to put them back itself.
class SettingForm : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip returns from SetUp before a QApplication is made, which could not start without
        // a display. GoogleTest still runs TearDown, which copes with the null pointers.
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        app();
        // A fixed style and the golden font keep sizes and text rendering independent of the
        // desktop, for the screenshots as well as for the tests that check exact coordinates.
        QApplication::setStyle(QStringLiteral("Fusion"));
        qv::testing::useGoldenFont();
        // The store is shared by the process, so the reducers are appended by the first test that
        // gets this far and reused by the later ones. Appending them per test would record each
        // action several times.
        static bool installed = false;
        if (!installed) {
            installed = true;
            ProfileStore::appendProfileReducers(
                ProfileStore::shared().get(),
                {recordingReducer("EditProfile"), recordingReducer("AddProfile")});
            // An empty synchronous block returns after the work queued ahead of it, so the
            // reducers are in place before the first seed is dispatched.
            ProfileStore::registry().queue()->sync([] {});
        }
        // Ownership moves to AlertPresenter, and alerts_ remains as a plain pointer for inspecting
        // the alerts and changing the answer. It is valid until TearDown withdraws the presenter.
        // A new presenter per test also starts with an empty list of alerts.
        auto presenter = std::make_unique<qv::appkit::RecordingAlertPresenter>(QString(), answer_);
        alerts_ = presenter.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
        {
            // Clears what an earlier test left. There is no clearing between the iterations inside
            // a test, so loops remember the count before their step.
            std::lock_guard lock(heardMutex);
            heard.clear();
        }
    }
    void TearDown() override {
        // Deleting the host deletes the scroll area and the form in it. This comes first, so the
        // form is gone before the alert presenter and cloud service it uses are withdrawn. A test
        // that deletes the host itself must set host_ to null, or it would be deleted twice.
        delete host_;
        qv::appkit::AlertPresenter::setCurrent(nullptr);
        QVCloudRequestService::setShared(nullptr);
    }

    // The state is in the store when this returns: a form opened next must not read the state a
    // case before left there.
    void seed(const QString& slice, const QVariant& state) {
        // Sends the complete slice state under the seed type. The state must be an
        // EditProfileState or AddProfileState to match the slice, because the reducer unpacks it
        // by key.
        ProfileStore::shared()->dispatch(
            qv::redux::makeAction<qv::redux::BaseAction>(QString(kSeed), slice, state));
        // Waits for the reducer, not for the form: a form that is already open gets the new state
        // later. Tests that reseed an open form call settle() before they look at its controls.
        if (const auto queue = ProfileStore::shared()->dispatchQueue()) queue->sync([] {});
    }
    // With mine false the profile belongs to another user, which the form shows read-only.
    EditProfileState editState(QSharedPointer<QVDisplayObject> d, bool mine = true) {
        EditProfileState s;
        s.qvDisplayObject = d;
        // A separate copy, so an edit of one object does not show up in the other.
        s.qvDisplayObjectCopy = d->copy();
        s.bCreateByUser = mine;
        s.selectProfileID = QStringLiteral("P1");
        QVProfile p;
        p.ProfileID = QStringLiteral("P1");
        // Differs from the display object's name on purpose. A test can thus tell the profile
        // found in qvAllProfiles by its id from the name shown in the field.
        p.SettingName = QStringLiteral("stored");
        s.qvAllProfiles << p;
        // A default device type that suits most tests; those that need the Harrier set 51 instead.
        s.qvDevice.DeviceType = 19;
        return s;
    }
    // The form in its host window, loaded and filled from `state`.
    QVProfileContentController* open(QVProfileWndID id, const QVariant& state) {
        // Overwrites the pointer, so a test that opens a second form deletes the first host
        // beforehand.
        host_ = new QWidget;
        host_->setWindowTitle(QStringLiteral("Profile"));
        auto* scroll = new QScrollArea(host_);
        scroll->setGeometry(0, 0, 600, 500);
        form_ = new QVProfileContentController;
        form_->profileWndID = id;
        // The seed must come before the view is loaded, or the form would first fill itself from
        // whatever an earlier case left in the slice. A window id other than EditProfile goes to
        // the add slice, so the state passed in must have the matching type.
        seed(id == QVProfileWndID::EditProfile ? "EditProfile" : "AddProfile", state);
        form_->loadViewIfNeeded();
        // The scroll area takes ownership of the form here, which ties the form's life to the
        // host's. form_ must not be used after the host is deleted.
        scroll->setWidget(form_);
        host_->resize(600, 500);
        host_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(host_));
        // The state reaches the form asynchronously, and a filled name field is the sign that it
        // has arrived. Profiles used with open() therefore need a name that is not empty. The
        // checks are EXPECT because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !form_->txtProfileName->text().isEmpty(); }, 10000));
        return form_;
    }
    // Waits until at least n actions have been heard since the test began, not n new ones, and
    // returns the full list. A second change is thus awaited with waitHeard(2) and read with
    // last(). A timeout is reported as a failure and the shorter list is returned.
    QList<Heard> waitHeard(qsizetype n) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return heardNow().size() >= n; }, 10000));
        return heardNow();
    }
    // Used where a test must show that nothing happened, or must let a reseeded state arrive. It
    // drains the store's queue, then runs the event loop for 50 ms so that deliveries to the form
    // are handled before the next check.
    void settle() {
        ProfileStore::registry().queue()->sync([] {});
        QTest::qWait(50);
        QApplication::processEvents();
    }
    // Grabs the form rather than the host, so the picture includes the parts that lie below the
    // scroll area's visible 500 pixels.
    QImage shot() { return form_->grab().toImage(); }

    const int answer_ = 1; // the second button unless a test says otherwise
    qv::appkit::RecordingAlertPresenter* alerts_ = nullptr;
    QWidget* host_ = nullptr;
    QVProfileContentController* form_ = nullptr;
};

} // namespace

TEST_F(SettingForm, LoadsFromTheSliceAndEditsACopy) {
    auto d = displayObject(0, 4, 1);
    // Longer than the field allows: 40 characters in the profile, of which the field shows the
    // first 32.
    d->SettingName->strValue = QString(40, QLatin1Char('n'));
    auto* form = open(QVProfileWndID::EditProfile, QVariant::fromValue(editState(d)));
    EXPECT_EQ(form->txtProfileName->text(), QString(32, QLatin1Char('n')));
    EXPECT_EQ(form->selectProfile.SettingName, "stored");
    EXPECT_EQ(itemTag(form->popDocType, form->popDocType->currentIndex()), 1);
    EXPECT_EQ(itemTag(form->popDestination, form->popDestination->currentIndex()), 4);
    // The form must hold its own object. Sharing the slice's would change the stored state before
    // any action was dispatched.
    EXPECT_NE(form->qvDisplayObject.get(), d.get());

    // The same name: nothing dispatched and no edit bit.
    form->qvDisplayObject->SettingName->strValue = QString(32, QLatin1Char('n'));
    form->txtProfileName->setText(QString(32, QLatin1Char('n')));
    // Called by hand, since setText does not emit QLineEdit's textEdited signal. The model's name
    // was set to the same 32 characters above, so the handler finds no difference.
    form->controlTextDidChange();
    settle();
    EXPECT_TRUE(heardNow().isEmpty());
    EXPECT_EQ(form->nProfileNameChanged, 0);

    // A typed name goes to the edit slice; the slice's object stays as it was.
    form->txtProfileName->setFocus();
    form->txtProfileName->selectAll();
    // Five key presses may lead to several actions. Only the first is examined, which is enough to
    // show the slice, the type and the control number.
    QTest::keyClicks(form->txtProfileName, "Cards");
    const auto h = waitHeard(1);
    EXPECT_EQ(h.first().slice, "EditProfile");
    EXPECT_EQ(h.first().type, A::UpdateControl);
    EXPECT_EQ(h.first().payload.number, 1);
    // The flags are a bit set, so the test masks the one it wants. Typing a name sets NAMEEDIT,
    // while the type and destination changes in later tests set NAMEAUTO.
    EXPECT_EQ(form->nProfileNameChanged & NAMEEDIT, NAMEEDIT);
    EXPECT_EQ(d->SettingName->strValue, QString(40, QLatin1Char('n')));

    // A state whose selected id matches nothing keeps the stored profile.
    auto s = editState(form->qvDisplayObject->copy());
    // The only profile in the list has the id P1, so the lookup fails. The form must then keep the
    // profile it found earlier instead of replacing it with an empty one.
    s.selectProfileID = QStringLiteral("nobody");
    seed("EditProfile", QVariant::fromValue(s));
    settle();
    EXPECT_EQ(form->selectProfile.ProfileID, "P1");
}

TEST_F(SettingForm, AnErrorIsShownOnceAndItsAnswerClearsIt) {
    auto s = editState(displayObject(0, 4, 1));
    // The error is part of the state before the form opens, so the alert comes from loading the
    // slice and not from a user action.
    s.uiError = UIError{27, {}};
    open(QVProfileWndID::EditProfile, QVariant::fromValue(s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alerts_->alerts().isEmpty(); }, 10000));
    EXPECT_EQ(alerts_->alerts().first().key, "IDS_DOCTYPE_CHANGE");
    const auto h = waitHeard(1);
    EXPECT_EQ(h.first().type, A::UpdateErrorCode);
    // Number 0 clears the code in the slice through the recording reducer. Without this answer the
    // same error would still be in the next state that reaches the form.
    EXPECT_EQ(h.first().payload.number, 0);
    // Code 60 is the window's, not the form's.
    s.uiError = UIError{60, {}};
    seed("EditProfile", QVariant::fromValue(s));
    settle();
    // Still the one alert of code 27: neither the cleared state nor the new one with code 60 has
    // added another.
    EXPECT_EQ(alerts_->alerts().size(), 1);
}

TEST_F(SettingForm, AnotherUsersProfileIsReadOnly) {
    auto* form =
        open(QVProfileWndID::EditProfile, QVariant::fromValue(editState(displayObject(0, 4, 1), false)));
    EXPECT_TRUE(form->txtProfileName->isReadOnly());
    EXPECT_FALSE(form->btnProfileIcon->isEnabled());
    EXPECT_TRUE(form->popDocType->isHidden());
    EXPECT_TRUE(form->uesAISwitch->isHidden());
    EXPECT_TRUE(form->scanSettingTabView->isHidden());
    EXPECT_TRUE(form->popDestination->isHidden());
    // With the editing controls hidden, the loop goes from the profile list straight to the help,
    // cancel and save buttons and names none of the form's own controls.
    EXPECT_EQ(form->keyLoop().join(' '), "proView window.btnHelp btnCancel btnSave");
}

TEST_F(SettingForm, AServiceProfilesTypeChangeAsksAndNoRestores) {
    auto* form = open(QVProfileWndID::AddProfile, [&] {
        // Built in a lambda that is called on the spot, so the whole state can be passed as one
        // argument to open(). The copy is what a refused change goes back to.
        AddProfileState s;
        s.qvDisplayObject = displayObject(2, 2, 1);
        s.qvDisplayObjectCopy = s.qvDisplayObject->copy();
        return QVariant::fromValue(s);
    }());
    form->popDocType->setCurrentIndex(2); // business card
    // setCurrentIndex does not emit activated, which QComboBox keeps for a user's choice, so the
    // test calls the action itself after moving the selection.
    form->docTypeAction();
    ASSERT_EQ(alerts_->alerts().size(), 1);
    EXPECT_EQ(alerts_->alerts().first().key, "IDS_DOCTYPE_CHANGE");
    const auto h = waitHeard(1);
    EXPECT_EQ(h.first().slice, "AddProfile");
    EXPECT_EQ(h.first().type, A::UpdateForDocType);
    EXPECT_EQ(h.first().payload.displayObject->DocType->value, 1); // the copy from before
    // The bit is set although the change was refused and type 1 was sent back.
    EXPECT_EQ(form->nProfileNameChanged & NAMEAUTO, NAMEAUTO);
}

TEST_F(SettingForm, TheServiceAIAlertTurnsAIOffBeforeTheType) {
    // The list is shared by all forms, so it is filled before the form opens and cleared at the
    // end of the test. Only the Document detail uses this service.
    QVProfileContentController::serviceList() = {{QStringLiteral("Plain"), {}, false, false}};
    auto d = displayObject(3, 3, 1);
    d->UseAISettings->value = 1;
    d->DocDetails[0]->QCloudConfig->ExternalService->strValue = QStringLiteral("Plain");
    auto* form = open(QVProfileWndID::EditProfile, QVariant::fromValue(editState(d)));
    form->popDocType->setCurrentIndex(0); // Auto
    form->docTypeAction();
    // One alert covers both consequences of the choice: the AI options and the type change.
    ASSERT_EQ(alerts_->alerts().size(), 1);
    EXPECT_EQ(alerts_->alerts().first().key, "IDS_ERRMSG_CPSP_ServiceChange");
    const auto h = waitHeard(2);
    // The order is the point of this test. The AI options go off in an action of their own, and
    // the new type follows, so the slice does not pass through a state with the new type and AI
    // still on.
    EXPECT_EQ(h[0].type, A::UpdateControl);
    EXPECT_EQ(h[0].payload.number, qint64(QVControlID::kUseAISettings));
    EXPECT_EQ(h[0].payload.displayObject->UseAISettings->value, 0);
    EXPECT_EQ(h[1].type, A::UpdateForDocType);
    EXPECT_EQ(h[1].payload.number, 1); // Auto shows the Document settings
    QVProfileContentController::serviceList().clear();
}

TEST_F(SettingForm, ClickingTheAISwitchOffAndNoKeepsAI) {
    auto d = displayObject(3, 3, 1);
    d->UseAISettings->value = 1;
    // Sets 4 on the five details, so the expected 3 proves that the form adjusted each of them and
    // not just the shown one.
    for (const auto& detail : d->DocDetails)
        detail->Resolutions->value = 4;
    auto* form = open(QVProfileWndID::EditProfile, QVariant::fromValue(editState(d)));
    ASSERT_TRUE(form->uesAISwitch->isOn());
    // A real mouse click, so the switch changes its own state first and the form has to turn it
    // back on when the answer is No.
    QTest::mouseClick(form->uesAISwitch, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alerts_->alerts().isEmpty(); }, 10000));
    EXPECT_EQ(alerts_->alerts().first().key, "IDS_MSG_UPDATEDATA_FOR_AIOFFCHANGE");
    const auto h = waitHeard(1);
    const auto& sent = *h.first().payload.displayObject;
    // AI stays on in the object sent after No, and along with it each detail has its resolution
    // brought from 4 to 3 and PaperLagOcr set to 99.
    EXPECT_EQ(sent.UseAISettings->value, 1);
    for (const auto& detail : sent.DocDetails) {
        EXPECT_EQ(detail->Resolutions->value, 3);
        EXPECT_EQ(detail->PaperLagOcr->value, 99);
    }
    EXPECT_EQ(d->DocDetails[0]->Resolutions->value, 4); // the slice's own object untouched
}

TEST_F(SettingForm, TheCloudFetchClosesItsIndicatorOnEveryPath) {
    alerts_->setAnswer(0); // Yes
    auto scripted = std::make_unique<ScriptedCloudRequestService>();
    // The plain pointer stays usable after the move below, because the service keeps owning the
    // object. The test uses it to script later replies and to count requests.
    auto* cloud = scripted.get();
    // With false in the first place the choice ends in the inner-error alert. The failure case
    // further down has true there and a reply without success, and takes a different path.
    cloud->script(cloud_requests::kImageProcessingSetting, {false, true, {}});
    QVCloudRequestService::setShared(std::move(scripted));
    auto stored = displayObject(2, 2, 1);
    stored->ProfileID->strValue = QStringLiteral("P1"); // already in the cloud
    auto* form = open(QVProfileWndID::EditProfile, QVariant::fromValue(editState(stored)));
    form->popDocType->setCurrentIndex(3);
    form->docTypeAction();
    // Two alerts are expected: the question about the type change, answered with Yes, and then the
    // inner error.
    ASSERT_TRUE(QTest::qWaitFor([&] { return alerts_->alerts().size() == 2; }, 10000));
    EXPECT_EQ(alerts_->alerts().last().message, localizedString("IDS_MSG_INNERERROR"));
    // The count must be back at zero after the error. An indicator left open here would belong to
    // the window and outlast this action.
    EXPECT_EQ(QVProfileIndicator::Shared(QVProfileWndID::EditProfile).IndicatorCount(), 0);
    EXPECT_EQ(cloud->requests().size(), 1);

    // Failure: the local object is dispatched; closed form: the indicator still closes.
    CloudReply failed;
    cloud->script(cloud_requests::kImageProcessingSetting, {true, true, failed});
    form->popDocType->setCurrentIndex(4);
    form->docTypeAction();
    // The first action heard in this test, since the inner-error path above dispatched nothing. It
    // carries the locally changed object with type 4.
    const auto h = waitHeard(1);
    EXPECT_EQ(h.last().type, A::UpdateForDocType);
    EXPECT_EQ(h.last().payload.displayObject->DocType->value, 4);
    form->popDocType->setCurrentIndex(1);
    form->docTypeAction();
    // Destroys the form right after the action has started, when its reply may still be on the
    // way. The indicator is reached through the window id, not the form, so it can be checked
    // afterwards.
    delete host_;
    host_ = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return QVProfileIndicator::Shared(QVProfileWndID::EditProfile).IndicatorCount() == 0; },
        10000));
}

TEST_F(SettingForm, TheServiceItemChecksTheAccountFirst) {
    struct Row {
        // The code the scripted account reply carries. Codes 1 and 2 lead to alerts that have a
        // key, codes 3 and 4 to plain alerts known by their text alone, so one of the two strings
        // is null in each row.
        qint64 result;
        const char* key;     // of a message
        const char* message; // of a plain alert
    };
    for (const Row& r : {Row{1, "IDS_MSG_NOT_ACTIVATE_PROFILEWND", nullptr},
                         Row{2, "IDS_MSG_NOT_AGREE_QVCLOUD_PROFILEWND", nullptr},
                         Row{3, nullptr, "IDS_MSG_CLOUD_COMMUNICATION_FAILED"},
                         Row{4, nullptr, "IDS_MSG_CLOUDINFOPLIST_ERROR"}}) {
        auto scripted = std::make_unique<ScriptedCloudRequestService>();
        CloudReply reply;
        reply.success = true;
        reply.userInfo = {{"code", r.result}};
        scripted->script(cloud_requests::kAccountInfo, {true, true, reply});
        QVCloudRequestService::setShared(std::move(scripted));
        auto* form =
            open(QVProfileWndID::EditProfile, QVariant::fromValue(editState(displayObject(0, 4, 1))));
        // The presenter keeps its list across the rows, so each row waits for a count above this
        // one.
        const qsizetype before = alerts_->alerts().size();
        form->popDestination->setCurrentIndex(2); // the service item
        form->destinationAction();
        // Checked before the reply is awaited: the pop-up returns to the registered folder, value
        // 4, at once and stays there unless the account check succeeds.
        EXPECT_EQ(itemTag(form->popDestination, form->popDestination->currentIndex()), 4); // back at once
        ASSERT_TRUE(QTest::qWaitFor([&] { return alerts_->alerts().size() > before; }, 10000));
        const auto& alert = alerts_->alerts().last();
        // Chooses the comparison by the row: the key where there is one, otherwise the translated
        // message.
        if (r.key)
            EXPECT_EQ(alert.key, r.key);
        else
            EXPECT_EQ(alert.message, localizedString(r.message));
        settle();
        EXPECT_TRUE(heardNow().isEmpty()) << r.result; // the form dispatched no change of its own
        EXPECT_EQ(QVProfileIndicator::Shared(QVProfileWndID::EditProfile).IndicatorCount(), 0);
        delete host_;
        host_ = nullptr;
    }
    // Signed in and agreed: the change is confirmed, Document dispatched first, then the destination.
    auto scripted = std::make_unique<ScriptedCloudRequestService>();
    CloudReply fine;
    fine.success = true;
    // A successful reply with code 0 is the one case in which the form goes on to ask about the
    // destination.
    fine.userInfo = {{"code", 0}};
    scripted->script(cloud_requests::kAccountInfo, {true, true, fine});
    QVCloudRequestService::setShared(std::move(scripted));
    alerts_->setAnswer(0);
    // Starts from a receipt profile, type 3, so that the switch to Document before the destination
    // change can be seen.
    auto* form = open(QVProfileWndID::EditProfile, QVariant::fromValue(editState(displayObject(0, 4, 3))));
    form->popDestination->setCurrentIndex(2);
    form->destinationAction();
    const auto h = waitHeard(2);
    EXPECT_EQ(alerts_->alerts().last().key, "IDS_MSG_DESTINATION_CHANGE");
    // The type goes first and the destination second. Two separate actions are heard, with number
    // 1 for Document in the first and Destination 2 in the second.
    EXPECT_EQ(h[0].type, A::UpdateDocType);
    EXPECT_EQ(h[0].payload.number, 1);
    EXPECT_EQ(h[1].type, A::UpdateControl);
    EXPECT_EQ(h[1].payload.number, 5);
    EXPECT_EQ(h[1].payload.displayObject->Destination->value, 2);
    EXPECT_EQ(form->nProfileNameChanged & NAMEAUTO, NAMEAUTO);
}

TEST_F(SettingForm, ToTheRegisteredFolderAsksOnlyForALongHead) {
    // A head of 64 characters goes through without a question, while one of 70 is asked about.
    for (const int head : {64, 70}) {
        auto d = displayObject(0, 0, 1);
        // A folder profile that is not registered. Moving it to the registered folder must clear
        // this value to 0, which the accepted case checks.
        d->NotRegisterToDazu->value = 1;
        d->DocDetails[0]->FileNamingMethod->value = 2;
        d->DocDetails[0]->FileNameHead->strValue = QString(head, QLatin1Char('h'));
        auto* form = open(QVProfileWndID::EditProfile, QVariant::fromValue(editState(d)));
        const qsizetype alertsBefore = alerts_->alerts().size();
        // Neither list is cleared between the two rounds, so both counts are taken before the
        // choice and compared with what follows.
        const qsizetype heardBefore = heardNow().size();
        form->popDestination->setCurrentIndex(1); // the registered folder
        form->destinationAction();
        const auto h = waitHeard(heardBefore + 1);
        const auto& sent = *h.last().payload.displayObject;
        EXPECT_EQ(h.last().type, A::UpdateControl);
        if (head == 64) {
            EXPECT_EQ(alerts_->alerts().size(), alertsBefore);
            EXPECT_EQ(sent.DestinationUI->value, 4);
            EXPECT_EQ(sent.NotRegisterToDazu->value, 0);
        } else { // asked, and No restores the profile as it was
            ASSERT_EQ(alerts_->alerts().size(), alertsBefore + 1);
            EXPECT_EQ(alerts_->alerts().last().key, "IDS_MSG_INVALIDFILENAMEHEAD");
            EXPECT_EQ(sent.DestinationUI->value, 0);
            // The full 70 characters are back after No, so the restored profile was not shortened
            // on the way.
            EXPECT_EQ(sent.DocDetails[0]->FileNameHead->strValue->size(), 70);
        }
        delete host_;
        host_ = nullptr;
    }
}

// The network folder chosen and confirmed: the profile takes the settings of the first folder
// template of the windows' state, with the network folder's own values, and keeps its name, icon and
// explanation; without templates it keeps its settings.
TEST_F(SettingForm, ANetworkFolderChosenAndConfirmedTakesTheFolderTemplatesSettings) {
    // The answers are shared by the process; the saved pointer is put back at the end of the test.
    const auto before = rules::stateAnswers();
    for (const bool withTemplates : {true, false}) {
        SCOPED_TRACE(withTemplates);
        // Starts from a copy of the present answers and replaces the templates alone, so the other
        // rules go on working as before.
        auto answers = std::make_shared<rules::StateAnswers>(*before);
        answers->templateGroups = [withTemplates]() -> std::optional<QList<QVTemplateType>> {
            if (!withTemplates) return std::nullopt;
            // The cloud template is placed ahead of the folder one. Taking simply the first
            // template would give a profile without the two details expected below, so the test
            // shows that the destination is looked at.
            QVTemplate cloud, folder;
            cloud.Profile.Destination = 2;
            folder.Profile.Destination = 0;
            for (qint64 t : {1, 2}) {
                // Two configurations, types 1 and 2, make the template distinguishable from the
                // profile's own five details.
                QVConfig c;
                c.DocType = t;
                folder.Profile.Configs << c;
            }
            QVTemplateType folders;
            folders.type = 0;
            folders.Templates = {cloud, folder};
            return QList<QVTemplateType>{folders};
        };
        rules::setStateAnswers(answers);
        auto d = displayObject(0, 0, 1);
        d->ProfileID->strValue = QStringLiteral("P1");
        d->ProfileIcon->strValue = QStringLiteral("icon");
        d->DocDetails[0]->FileNamingMethod->value = 2;
        auto* form = open(QVProfileWndID::EditProfile, QVariant::fromValue(editState(d)));
        alerts_->setAnswer(0);
        const qsizetype alertsBefore = alerts_->alerts().size();
        const qsizetype heardBefore = heardNow().size();
        form->popDestination->setCurrentIndex(3); // the network folder
        form->destinationAction();
        const auto h = waitHeard(heardBefore + 1);
        EXPECT_EQ(alerts_->alerts().size(), alertsBefore + 1); // asked first
        EXPECT_EQ(h.last().type, A::UpdateControl);
        const auto& sent = *h.last().payload.displayObject;
        EXPECT_EQ(sent.DestinationUI->value, 5);
        EXPECT_EQ(sent.Destination->value, 4);
        EXPECT_EQ(sent.SettingName->strValue, "Receipts of the week");
        EXPECT_EQ(sent.ProfileIcon->strValue, "icon");
        // Two details mean the template's settings were taken. Without templates the profile keeps
        // its five.
        EXPECT_EQ(sent.DocDetails.size(), withTemplates ? 2 : 5);
        ASSERT_FALSE(sent.DocDetails.isEmpty());
        // The naming method was set to 2 before the choice. It becomes 1 when the template is
        // applied and remains 2 when there is none.
        EXPECT_EQ(sent.DocDetails[0]->FileNamingMethod->value, withTemplates ? 1 : 2);
        if (withTemplates) {
            EXPECT_EQ(sent.DocDetails[0]->Resolutions->value, 5);
        }
        delete host_;
        host_ = nullptr;
    }
    rules::setStateAnswers(before);
}

TEST_F(SettingForm, ATabClickTellsTheStoreOnce) {
    auto* form = open(QVProfileWndID::AddProfile, [&] {
        AddProfileState s;
        // Type 0, an Auto profile: clicking a tab changes which type's settings are shown, not the
        // type of the profile.
        s.qvDisplayObject = displayObject(0, 4, 0);
        s.qvDisplayObjectCopy = s.qvDisplayObject->copy();
        return QVariant::fromValue(s);
    }());
    // Tab indexes start at 0 and types at 1, so index 2 sends type 3.
    form->tabView->selectTabViewItemAt(2);
    auto h = waitHeard(1);
    EXPECT_EQ(h.first().slice, "AddProfile");
    EXPECT_EQ(h.first().type, A::UpdateDocType);
    EXPECT_EQ(h.first().payload.number, 3);
    settle();
    // The new state comes back from the store and makes the form select a tab again. If that
    // selection were taken for a click, it would dispatch once more and this count would rise.
    EXPECT_EQ(heardNow().size(), 1); // the reload selects the same tab without a second dispatch
    EXPECT_EQ(form->nAutoDocType, 3);
    // Auto refuses the unclassified tab.
    form->tabView->selectTabViewItemAt(4);
    settle();
    EXPECT_EQ(heardNow().size(), 1);
    // The tab view goes back to index 2, the tab chosen before, and nothing was sent for the
    // refused click.
    EXPECT_EQ(form->tabView->indexOfTabViewItem(form->tabView->selectedTabViewItem()), 2);
}

TEST_F(SettingForm, ArabicMirrorsOnceAndNarrowsTheContent) {
    // A default-constructed QLocale is the current default, so this keeps the value to restore at
    // the end.
    const QLocale before;
    // Set before the form is opened, so its first layout already happens under Arabic.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    auto* form = open(QVProfileWndID::EditProfile, QVariant::fromValue(editState(displayObject(0, 4, 1))));
    EXPECT_EQ(form->width(), form->parentWidget()->width() - 15);
    const QRect name = form->txtProfileName->geometry();
    // Compares the margins on the two sides: the distance to the left edge must be smaller than
    // the one to the right edge.
    EXPECT_LT(name.x(), form->width() - name.right()); // the name field now stands on the left
    const QRect help = form->btnHelp->geometry();
    // Mirroring is not repeatable by nature, since a second flip would put the controls back on
    // the old side. The layout must therefore start from the unmirrored frames or know that it has
    // already mirrored.
    form->updateControlPostion(); // a second pass gives the same frames
    EXPECT_EQ(form->txtProfileName->geometry(), name);
    EXPECT_EQ(form->btnHelp->geometry(), help);
    EXPECT_EQ(form->btnHelp->layoutDirection(), Qt::RightToLeft);
    qv::testing::compareWithGolden(shot(), QStringLiteral(QV_GOLDEN_DIR), "form-arabic");
    QLocale::setDefault(before);
}

TEST_F(SettingForm, TheScanSettingTabShowsTheDetailOnShow) {
    auto d = displayObject(0, 4, 1);
    // A shared pointer into the profile, so the three values set through it are those the form
    // gets from d.
    auto document = d->DocDetails[0];
    document->FileSplit->value = 0;        // PDF without split
    document->ButtonDefination->value = 2; // simplex
    document->MukiHosei->value = 2;        // a duplex rotation
    // Opened first as another user's profile, to show that the format item is worked out in the
    // read-only form too.
    auto* form = open(QVProfileWndID::EditProfile, QVariant::fromValue(editState(d, false)));
    EXPECT_EQ(itemTag(form->popFileFormat, form->popFileFormat->currentIndex()),
              5); // single PDF, read-only too
    auto mine = editState(d);
    seed("EditProfile", QVariant::fromValue(mine));
    settle();
    // The stored rotation 2 turns both sides, which makes no sense with one-sided scanning; the
    // menu shows value 5, the same turn for one side.
    EXPECT_EQ(itemTag(form->popRotation, form->popRotation->currentIndex()), 5);
    EXPECT_FALSE(form->txtTitlePath->text().isEmpty());
    EXPECT_FALSE(form->popColor->isHidden());
    // The photo tab: no colour, quality, format or title path; scan side and rotation stay.
    mine.nAutoDocType = 4;
    seed("EditProfile", QVariant::fromValue(mine));
    settle();
    // isVisibleTo asks whether the control would show if the form did, so a position below the
    // scroll fold does not matter. It also takes hidden parents into account, which isHidden does
    // not.
    EXPECT_TRUE(form->chkAutoHosei->isVisibleTo(form));
    // The casts give the list one element type, since the loop mixes combo boxes with a label-like
    // control.
    for (QWidget* w : {static_cast<QWidget*>(form->popColor), static_cast<QWidget*>(form->popQuality),
                       static_cast<QWidget*>(form->popFileFormat), static_cast<QWidget*>(form->txtTitlePath)})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    EXPECT_FALSE(form->popScanSide->isHidden());
    EXPECT_FALSE(form->popRotation->isHidden());
    // The corrections under their caption, each with its description 3 to 5 points below it, then
    // scan side and rotation; top to bottom in this order.
    EXPECT_EQ(form->labelImageSetting->text(), localizedString("IDS_LABEL_IMAGESETTING"));
    const QList<QWidget*> stack{
        form->labelImageSetting,    form->chkAutoHosei,         form->labelAutoHoseiDesc,
        form->chkRedEyeHosei,       form->labelRedEyeHoseiDesc, form->chkFadingHosei,
        form->labelFadingHoseiDesc, form->popScanSide,          form->popRotation};
    for (qsizetype i = 0; i < stack.size(); ++i) {
        EXPECT_TRUE(stack[i]->isVisibleTo(form)) << stack[i]->objectName().toStdString();
        // The first entry has no predecessor. For the others the top must lie below the previous
        // bottom, which proves both the order and that no two rows overlap.
        if (i > 0)
            EXPECT_GT(stack[i]->y(), stack[i - 1]->geometry().bottom())
                << stack[i]->objectName().toStdString();
    }
    for (auto [box, desc] : {std::pair<QWidget*, QLabel*>{form->chkAutoHosei, form->labelAutoHoseiDesc},
                             {form->chkRedEyeHosei, form->labelRedEyeHoseiDesc},
                             {form->chkFadingHosei, form->labelFadingHoseiDesc}}) {
        // "labelAutoHoseiDesc" shows "IDS_TITLE_AUTOHOSEIDESC".
        EXPECT_EQ(desc->text(), localizedString(desc->objectName().replace("label", "IDS_TITLE_").toUpper()));
        // Gives the upper limit of the distance; the loop above has already shown that it is
        // greater than zero.
        EXPECT_LE(desc->y() - box->geometry().bottom(), 5);
        EXPECT_TRUE(desc->height() == 13 || desc->height() == 26);
    }
    // Another tab takes the rows back where they were.
    const QRect scanSide = form->popScanSide->geometry();
    mine.nAutoDocType = 1;
    seed("EditProfile", QVariant::fromValue(mine));
    settle();
    EXPECT_TRUE(form->labelImageSetting->isHidden());
    EXPECT_TRUE(form->labelAutoHoseiDesc->isHidden());
    EXPECT_LT(form->popScanSide->y(), scanSide.y());
}

// The scan-setting pop-ups of the shown type: colour through the rules, a folder profile's single PDF
// stored as PDF without split, one side turning a duplex orientation into its one-sided case, and the
// feed, each sent once with the window's creator.
TEST_F(SettingForm, TheScanSettingsAndTheFeedAreSentThroughTheWindowsCreator) {
    auto d = displayObject(0, 4, 1);
    // A duplex rotation that becomes 3 when the scan side changes to simplex further down.
    d->DocDetails[0]->MukiHosei->value = 6;
    auto* form = open(QVProfileWndID::EditProfile, QVariant::fromValue(editState(d)));
    // Finds the item by its value, so the test does not depend on the order of the menu, then
    // emits activated because setCurrentIndex does not. A failed ASSERT leaves this lambda but not
    // the test around it.
    auto choose = [&](QComboBox* pop, qint64 tag) {
        int i = -1;
        for (int k = 0; k < pop->count(); ++k)
            if (itemTag(pop, k) == tag) i = k;
        ASSERT_GE(i, 0) << pop->objectName().toStdString();
        pop->setCurrentIndex(i);
        emit pop->activated(i);
    };
    // The value already held sends nothing.
    choose(form->popColor, 1);
    settle();
    EXPECT_TRUE(heardNow().isEmpty());

    choose(form->popColor, 2);
    auto h = waitHeard(1);
    EXPECT_EQ(h.last().slice, "EditProfile");
    EXPECT_EQ(h.last().type, A::UpdateDisplayObject);
    EXPECT_EQ(h.last().payload.displayObject->DocDetails[0]->ColorMode->value, 2);
    // Lets the form take the changed state back from the store before the next choice. Each later
    // choice builds on the one before.
    settle();

    choose(form->popFileFormat, 6);
    h = waitHeard(2);
    EXPECT_EQ(h.last().type, A::UpdateDisplayObject);
    // Item 6 is stored as format 1 with FileSplit 1; the value 6 itself does not reach the
    // profile.
    EXPECT_EQ(h.last().payload.displayObject->DocDetails[0]->FileFormat->value, 1);
    EXPECT_EQ(h.last().payload.displayObject->DocDetails[0]->FileSplit->value, 1);
    settle();

    choose(form->popScanSide, 2);
    h = waitHeard(3);
    // The scan side and the rotation that depends on it travel in one action, so the slice does
    // not hold a simplex profile with a duplex rotation in between.
    EXPECT_EQ(h.last().type, A::UpdateDetailControl);
    EXPECT_EQ(h.last().payload.displayObject->DocDetails[0]->ButtonDefination->value, 2);
    EXPECT_EQ(h.last().payload.displayObject->DocDetails[0]->MukiHosei->value, 3);
    // The duplex value 6 is kept in the form while the profile holds 3, so it is not lost by the
    // change to one side.
    EXPECT_EQ(form->rotationMemory.doubleRotationValue, 6);
    settle();

    EXPECT_FALSE(form->popFeed->isHidden());
    choose(form->popFeed, 1);

    h = waitHeard(4);
    EXPECT_EQ(h.last().type, A::UpdateControl);
    EXPECT_EQ(h.last().payload.number, qint64(QVControlID::kContinueScan));
    EXPECT_EQ(h.last().payload.displayObject->ContinueScan->value, 1);
    // The feed row stands under the tab view, inside the scan-setting area.
    const QRect area = form->scanSettingTabView->rect();
    EXPECT_GT(form->popFeed->y(), form->tabView->geometry().bottom());
    EXPECT_TRUE(area.contains(form->popFeed->geometry()));
    EXPECT_TRUE(area.contains(form->btnOption->geometry()));
    EXPECT_TRUE(form->popFeedForHawthorn->isHidden());
}

// Black and white for a JPEG profile asks, since JPEG cannot hold it; No sends the form as it was
// before the choice (colour and format), not the rules' changed copy.
TEST_F(SettingForm, AColourTheFormatCannotTakeAsksAndNoSendsTheFormAsItWas) {
    auto d = displayObject(0, 4, 1);
    d->DocDetails[0]->FileFormat->value = 2;
    d->DocDetails[0]->ColorMode->value = 1;
    // The usual menu has no black and white, so the choice that conflicts with JPEG is added for
    // this test.
    d->DocDetails[0]->ColorMode->content = items({{1, "Colour"}, {2, "Grey"}, {3, "Black and white"}});
    auto* form = open(QVProfileWndID::EditProfile, QVariant::fromValue(editState(d)));
    int i = -1;
    for (int k = 0; k < form->popColor->count(); ++k)
        if (itemTag(form->popColor, k) == 3) i = k;
    ASSERT_GE(i, 0);
    // The fixture's default answer is No, so this test sets none and counts one more alert after
    // the choice.
    const qsizetype asked = alerts_->alerts().size();
    form->popColor->setCurrentIndex(i);
    emit form->popColor->activated(i);
    const auto h = waitHeard(1);
    EXPECT_EQ(alerts_->alerts().size(), asked + 1);
    EXPECT_EQ(h.last().type, A::UpdateDisplayObject);
    // Colour 1 and format 2 are the values from before. A sent value of 3, or a changed format,
    // would mean the rules' copy had been dispatched in spite of the No.
    EXPECT_EQ(h.last().payload.displayObject->DocDetails[0]->ColorMode->value, 1);
    EXPECT_EQ(h.last().payload.displayObject->DocDetails[0]->FileFormat->value, 2);
}

// The highest resolution on a Harrier with long pages on: the resolution is sent before the warning
// is answered, and Yes then switches long pages off.
TEST_F(SettingForm, TheHighestResolutionIsSentBeforeItsWarningIsAnswered) {
    auto d = displayObject(0, 4, 1);
    // Adds the item with value 4, which the usual menu lacks.
    d->DocDetails[0]->Resolutions->content = items({{1, "Low"}, {2, "Normal"}, {3, "High"}, {4, "Highest"}});
    d->DocDetails[0]->Resolutions->value = 2;
    d->LongPageSizeScan->value = 1;
    // Together with the value 1 this gives a profile with long pages on, the condition under which
    // the warning comes.
    d->LongPageSizeScan->canSave = true;
    EditProfileState state = editState(d);
    state.qvDevice.DeviceType = 51;
    auto* form = open(QVProfileWndID::EditProfile, QVariant::fromValue(state));
    int i = -1;
    for (int k = 0; k < form->popQuality->count(); ++k)
        if (itemTag(form->popQuality, k) == 4) i = k;
    ASSERT_GE(i, 0);
    alerts_->setAnswer(0);
    const qsizetype asked = alerts_->alerts().size();
    form->popQuality->setCurrentIndex(i);
    emit form->popQuality->activated(i);
    const auto h = waitHeard(2);
    // Back to the default answer as soon as both actions have arrived, so a later alert would not
    // be confirmed by accident.
    alerts_->setAnswer(1);
    EXPECT_EQ(alerts_->alerts().size(), asked + 1);
    // ASSERT, because the two entries are indexed below. The exact count also shows that there was
    // no third action.
    ASSERT_EQ(h.size(), 2);
    EXPECT_EQ(h[0].type, A::UpdateDetailControl);
    EXPECT_EQ(h[0].payload.number, qint64(QVControlID::kResolutions));
    EXPECT_EQ(h[1].type, A::UpdateDisplayObject);
    EXPECT_EQ(h[1].payload.displayObject->LongPageSizeScan->value, 0);
    // The second object still holds resolution 4, so switching long pages off does not undo the
    // resolution sent before it.
    EXPECT_EQ(h[1].payload.displayObject->DocDetails[0]->Resolutions->value, 4);
}

// An office format on a receipt profile asks; Yes makes it a document profile with that format, the
// receipt keeping its own format.
TEST_F(SettingForm, YesToAnOfficeFormatMakesADocumentProfile) {
    auto d = displayObject(0, 4, 3);
    // Word is offered for all types here, so the menu of the receipt tab has the item and the
    // refusal comes from the rules, not from a missing entry.
    for (auto& detail : d->DocDetails)
        detail->FileFormat->content = items({{1, "PDF"}, {2, "JPEG"}, {7, "Word"}});
    EditProfileState state = editState(d);
    // The shown type must be the receipt as well, because the format menu belongs to the shown
    // detail.
    state.nAutoDocType = 3;
    auto* form = open(QVProfileWndID::EditProfile, QVariant::fromValue(state));
    ASSERT_EQ(form->nAutoDocType, 3);
    int i = -1;
    for (int k = 0; k < form->popFileFormat->count(); ++k)
        if (itemTag(form->popFileFormat, k) == 7) i = k;
    ASSERT_GE(i, 0);
    alerts_->setAnswer(0);
    const qsizetype asked = alerts_->alerts().size();
    form->popFileFormat->setCurrentIndex(i);
    emit form->popFileFormat->activated(i);
    const auto h = waitHeard(1);
    alerts_->setAnswer(1);
    EXPECT_EQ(alerts_->alerts().size(), asked + 1);
    EXPECT_EQ(h.last().type, A::UpdateForDocType);
    EXPECT_EQ(h.last().payload.number, 1);
    const auto& sent = *h.last().payload.displayObject;
    EXPECT_EQ(sent.DocType->value, 1);
    // The chosen format 7 goes into the Document detail, index 0, while the receipt detail at
    // index 2 keeps format 1.
    EXPECT_EQ(sent.DocDetails[0]->FileFormat->value, 7);
    EXPECT_EQ(sent.DocDetails[2]->FileFormat->value, 1);
}

// Tab walks the form's controls in the loop's order and Shift+Tab walks it back; the controls the
// loop names but the form does not hold (the window's list and buttons) are the host window's.
TEST_F(SettingForm, TabAndShiftTabWalkTheFocusLoop) {
    auto* form = open(QVProfileWndID::EditProfile, QVariant::fromValue(editState(displayObject(0, 4, 1))));
    // Keyboard focus needs an active window. Without one QApplication::focusWidget() could be
    // null, and the key presses would have no receiver.
    host_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host_));
    // The pop-ups carry their models' identifiers as object names.
    const QMap<QString, QWidget*> renamed = {
        {"popDocType", form->popDocType},   {"popColor", form->popColor},
        {"popScanSide", form->popScanSide}, {"popQuality", form->popQuality},
        {"popRotation", form->popRotation}, {"popFileFormat", form->popFileFormat},
        {"popFeed", form->popFeed},         {"popDestination", form->popDestination}};
    QStringList expected;
    QMap<QWidget*, QString> names;
    // Builds the expected walk from the form's own loop, leaving out what cannot take Tab at
    // present. Hidden rows thus need no list of their own in the test.
    for (const QString& name : form->keyLoop()) {
        auto* w = renamed.value(name, form->findChild<QWidget*>(name));
        // The prefix is no part of the object name. Searching the pane instead of the form
        // matters, since the internet pane has a button for folder settings too.
        if (name == "folder.btnFolderSetting") w = form->folderPane->findChild<QWidget*>("btnFolderSetting");
        // A composite control may pass its focus to an inner widget, so the focus policy is read
        // from the proxy when there is one. The name still belongs to the outer control.
        QWidget* target = w && w->focusProxy() ? w->focusProxy() : w;
        if (!w || !w->isVisibleTo(form) || !(target->focusPolicy() & Qt::TabFocus)) continue;
        expected << name;
        names[w] = name;
    }
    // Guards against a walk that passes because nearly everything was filtered out.
    ASSERT_GE(expected.size(), 8);
    EXPECT_EQ(expected.first(), "btnProfileIcon");
    EXPECT_TRUE(expected.contains("popFeed"));
    EXPECT_TRUE(expected.contains("popColor"));
    EXPECT_EQ(expected.last(), "btnAppSetting");
    // Presses Tab once less than there are controls, starting from the one that has the focus, and
    // notes where the focus lands after each press.
    auto walk = [&](bool back) {
        QStringList seen;
        for (qsizetype i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                            back ? Qt::ShiftModifier : Qt::NoModifier);
            // A control's inner editor counts as the control.
            QWidget* f = QApplication::focusWidget();
            // Climbs from the focused widget to the nearest known control. If none is found f ends
            // as null and the walk records a question mark, which makes the comparison fail with a
            // readable list.
            while (f && !names.contains(f))
                f = f->parentWidget();
            seen << names.value(f, QStringLiteral("?"));
        }
        return seen;
    };
    // The walk starts on the first control, which it does not record; hence mid(1) in the
    // comparison.
    names.key(expected.first())->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(walk(false).join(' ').toStdString(), expected.mid(1).join(' ').toStdString());
    QStringList backwards = expected;
    // The backward walk begins where the forward one ended, on the last control, so the reversed
    // list again leaves out its first entry.
    std::reverse(backwards.begin(), backwards.end());
    EXPECT_EQ(walk(true).join(' ').toStdString(), backwards.mid(1).join(' ').toStdString());
}

// A network folder of another scheme: the alert's help button reaches the form, which opens its topic
// only with a selected scanner; its OK empties the network path.
TEST_F(SettingForm, TheNetworkSchemeAlertsHelpReachesTheForm) {
    auto d = displayObject(4, 5, 1);
    d->DestinationUI->strValue = QStringLiteral("afp://nas/scans");
    auto* form = open(QVProfileWndID::EditProfile, QVariant::fromValue(editState(d)));
    QStringList opened;
    // Replaces the help environment by one without a selected scanner and with an opener that
    // notes addresses. The opener refers to a local list, so the environment is reset before the
    // test ends.
    QVHelp::setEnvironment({[] { return false; }, [&](const QString& url) { opened << url; }});
    alerts_->setAnswer(0);
    form->txtFilePathForNP->setText(QStringLiteral("afp://nas/scans"));
    // The check returns false for this scheme, so a caller knows that the folder cannot be saved.
    EXPECT_FALSE(form->saveFolderCheck());
    ASSERT_FALSE(alerts_->alerts().isEmpty());
    const auto& alert = alerts_->alerts().last();
    EXPECT_EQ(alert.helpAnchor, "tb_nwfolder_not_supported");
    ASSERT_TRUE(alert.showsHelp && alert.onHelp);
    // Stands in for a click on the alert's help button, which the recording presenter does not
    // make itself.
    alert.onHelp(); // no scanner selected: nothing opens
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(form->alertShowHelp(QStringLiteral("tb_nwfolder_not_supported"), QString()));
    settle();
    // The OK answer takes effect after the event loop has run, hence the settle() before. The
    // placeholder shows again because the field is empty.
    EXPECT_TRUE(form->txtFilePathForNP->text().isEmpty());
    EXPECT_EQ(form->txtFilePathForNP->placeholderText(), localizedString("IDS_EDITWND_UNSELECTEDFORNP"));
    QVHelp::setEnvironment({});
}

// The name field takes at most 32 units as typed, and a pasted text up to its first line break.
TEST_F(SettingForm, TheNameFieldKeepsThirtyTwoUnits) {
    auto* form = open(QVProfileWndID::EditProfile, QVariant::fromValue(editState(displayObject(0, 4, 1))));
    form->txtProfileName->setFocus();
    form->txtProfileName->selectAll();
    QTest::keyClicks(form->txtProfileName, QString(40, QLatin1Char('a')));
    EXPECT_EQ(form->txtProfileName->text(), QString(32, QLatin1Char('a')));
    // The field is full with 32 characters, so the paste has to replace the selection to find
    // room.
    form->txtProfileName->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("Invoices\nof the month"));
    form->txtProfileName->paste();
    EXPECT_EQ(form->txtProfileName->text(), "Invoices");
}

TEST_F(SettingForm, Screenshots) {
    struct Shot {
        const char* name;
        // Names the golden picture as well as the profile: the three cases bring up the folder,
        // cloud and network folder variants of the form.
        qint64 destination, destinationUI, docType;
    };
    for (const Shot& s :
         {Shot{"form-folder", 0, 4, 1}, Shot{"form-cloud", 3, 3, 0}, Shot{"form-network-folder", 4, 5, 1}}) {
        open(QVProfileWndID::EditProfile,
             QVariant::fromValue(editState(displayObject(s.destination, s.destinationUI, s.docType))));
        QApplication::processEvents();
        qv::testing::compareWithGolden(shot(), QStringLiteral(QV_GOLDEN_DIR), s.name);
        // Gives each picture a new form, so nothing from the previous destination can remain in
        // it.
        delete host_;
        host_ = nullptr;
    }
}

namespace {

// An overload beside app() without arguments, which returns the QApplication. The arguments decide
// which is meant.
QSharedPointer<QVDisplayAppObject> app(qint64 command, const char* name, const char* bundle,
                                       qint64 setting = 0) {
    auto a = QSharedPointer<QVDisplayAppObject>::create();
    a->ApplicationCommand = command;
    a->ApplicationName = QString::fromLatin1(name);
    a->ApplicationBundle = QString::fromLatin1(bundle);
    a->AppSetting = setting;
    return a;
}

// A folder profile with three applications, two tags and an empty save folder.
QSharedPointer<QVDisplayObject> folderProfile(qint64 destination = 0, qint64 destinationUI = 0) {
    auto d = displayObject(destination, destinationUI, 1);
    d->ApplicationID->content = QList<QSharedPointer<QVDisplayAppObject>>{
        app(1, "Quick menu", "jp.co.quelt.QuickMenu"), app(2, "Save to folder", "jp.co.quelt.SaveFolder"),
        app(3, "Searchable PDF", settingform::bundles::kSearchablePDF)};
    // Application 2, at index 1, is the current one. Tests that choose index 0 or 2 therefore make
    // a real change.
    d->ApplicationID->value = 2;
    // No folder chosen yet, which the pane shows as its text for an unselected folder.
    d->Destination->strValue = QString();
    d->Labels->content = QStringList{"travel", "tax"};
    return d;
}

QStringList menuTitles(const QComboBox* pop) {
    QStringList out;
    for (int i = 0; i < pop->count(); ++i)
        out << pop->itemText(i);
    return out;
}

// Replaces a pane service for one test.
template <class F> struct Swap {
    // Refers to the real hook, so the hook has to outlive the guard. What the replacement captures
    // by reference must be declared before the guard: locals are destroyed in reverse order, and
    // the old hook is then back before the captured values are gone.
    F& slot;
    F saved;
    // Copies the old value before the slot is overwritten; the members are initialised before the
    // body runs.
    Swap(F& s, F with) : slot(s), saved(s) { slot = std::move(with); }
    // Runs on an early return by a failed ASSERT as well, so one failing test does not leave its
    // replacement to the next.
    ~Swap() { slot = saved; }
};

} // namespace

TEST_F(SettingForm, FolderPaneFollowsTheSlice) {
    auto d = folderProfile();
    auto* form = open(QVProfileWndID::EditProfile, QVariant::fromValue(editState(d)));
    auto* pane = form->folderPane;
    EXPECT_EQ(pane->txtFilePath->text(), localizedString("IDS_TITLE_UNSELECTED"));
    EXPECT_EQ(menuTitles(pane->popApplications).last(), localizedString("IDS_TITLE_APPADD"));
    EXPECT_EQ(pane->tokenLabels->arrToken(), (QStringList{"travel", "tax"}));
    EXPECT_TRUE(pane->btnTagAdd->isEnabled());
    // Remembers the application row's place while data sync is shown, to measure how far it moves
    // once that is hidden.
    const int rowY = pane->popApplications->y();

    // Word format: no add item; ten tags: no adding; data sync hidden: the row 20 up; an
    // application that does not register: an empty, disabled save folder.
    auto e = d->copy();
    // Format 7 is the Word format. The menu must then lose its last item, the one for adding an
    // application.
    e->DocDetails[0]->FileFormat->value = 7;
    QStringList ten;
    for (int i = 0; i < 10; ++i)
        ten << QStringLiteral("t%1").arg(i);
    e->Labels->content = ten;
    // Taking this row away moves the application row up by 20, measured below against rowY.
    e->AutoDataSync->isHidden = true;
    seed("EditProfile", QVariant::fromValue(editState(e)));
    settle();
    EXPECT_FALSE(menuTitles(pane->popApplications).contains(localizedString("IDS_TITLE_APPADD")));
    EXPECT_FALSE(pane->btnTagAdd->isEnabled());
    EXPECT_TRUE(pane->popoverController->labelTextField->isReadOnly());
    EXPECT_EQ(rowY - pane->popApplications->y(), 20);

    // A network folder: no application row, the network path shown, its note in the edit window.
    auto n = folderProfile(4, 5);
    n->DestinationUI->strValue = QStringLiteral("smb://nas/scans");
    seed("EditProfile", QVariant::fromValue(editState(n)));
    settle();
    EXPECT_TRUE(pane->popApplications->isHidden());
    EXPECT_TRUE(pane->txtFilePath->isHidden());
    EXPECT_EQ(pane->txtFilePathForNP->text(), "smb://nas/scans");
    EXPECT_FALSE(pane->txtSaveFolderDescForNP->isHidden());
    // A cloud profile leaves the pane as it was.
    seed("EditProfile", QVariant::fromValue(editState(displayObject(2, 2, 1))));
    settle();
    // The network address is still in the field although a cloud profile is now in the slice: the
    // folder pane does not clear itself for a destination that is not its own.
    EXPECT_EQ(pane->txtFilePathForNP->text(), "smb://nas/scans");
}

TEST_F(SettingForm, FolderPaneApplicationChoice) {
    auto* form = open(QVProfileWndID::EditProfile, QVariant::fromValue(editState(folderProfile())));
    auto* pane = form->folderPane;
    // Application 2 is already chosen, so the action must end without a dispatch.
    pane->applicationAction(); // the current one
    settle();
    EXPECT_TRUE(heardNow().isEmpty());

    pane->popApplications->setCurrentIndex(0);
    pane->applicationAction();
    auto h = waitHeard(1);
    EXPECT_EQ(h.last().type, A::UpdateApp);
    // The number holds the application that was current before, 2, while the object already has
    // the new one, 1.
    EXPECT_EQ(h.last().payload.number, 2); // the application before
    EXPECT_EQ(h.last().payload.displayObject->ApplicationID->value, 1);

    // The searchable-PDF application resets the save settings and asks; No brings all back.
    settle();
    pane->popApplications->setCurrentIndex(2);
    pane->applicationAction();
    // Three in total: the earlier choice, the reset that comes with the searchable-PDF
    // application, and the restoring after No.
    h = waitHeard(3);
    ASSERT_FALSE(alerts_->alerts().isEmpty());
    EXPECT_EQ(alerts_->alerts().last().key, "IDS_MSG_SETTINGSCHANGED");
    // The last entry is the restored profile, so the reset is the one before it.
    const auto reset = h[h.size() - 2].payload.displayObject;
    EXPECT_EQ(reset->Destination->value, 0);
    EXPECT_EQ(reset->NotRegisterToDazu->value, 1);
    EXPECT_EQ(reset->SaveFolder->strValue, QDir::homePath() + "/Documents");
    EXPECT_EQ(reset->Destination->strValue, QDir::homePath() + "/Documents");
    const auto restored = h.last().payload.displayObject;
    EXPECT_EQ(h.last().type, A::UpdateDisplayObject);
    // Back to application 1, the choice made earlier in this test, and not to the 2 the profile
    // started with.
    EXPECT_EQ(restored->ApplicationID->value, 1);
    EXPECT_EQ(restored->NotRegisterToDazu->value, 0);
    EXPECT_EQ(restored->Destination->strValue, QString());
}

TEST_F(SettingForm, FolderPaneSaveFolderChoices) {
    using Pane = QVDestinationForFolderController;
    // Captured by reference by the chooser below, so setting next before an action decides which
    // folder is chosen.
    QString next;
    Swap<Pane::FolderChooser> chooser(
        Pane::folderChooser(), [&](QWidget*, const QString&, bool) { return std::optional<QString>(next); });
    // Answers yes for any path, so the made-up folders are not refused for lack of access on the
    // machine that runs the test.
    Swap<std::function<bool(const std::string&, int)>> access(qv::volumes::accessCheck(),
                                                              [](const std::string&, int) { return true; });
    auto d = folderProfile();
    d->Destination->strValue = QStringLiteral("/srv/same");
    auto* form = open(QVProfileWndID::EditProfile, QVariant::fromValue(editState(d)));
    auto* pane = form->folderPane;
    next = "/srv/same";
    pane->saveFolderAction();
    settle();
    EXPECT_TRUE(heardNow().isEmpty());
    // The slash and 180 letters make 181 characters, one too many. The 180 characters used next
    // are accepted, which puts the limit at exactly 180.
    next = u'/' + QString(180, 'a');
    pane->saveFolderAction();
    ASSERT_EQ(alerts_->alerts().size(), 1);
    EXPECT_EQ(alerts_->alerts().last().key, "IDS_MSG_INVALID_PATHLENGTH");
    next = u'/' + QString(179, 'a');
    pane->saveFolderAction();
    auto h = waitHeard(1);
    EXPECT_EQ(h.last().payload.number, kControlDestination);
    EXPECT_EQ(h.last().payload.displayObject->SaveFolder->strValue, next);

    // A shared-folder profile keeps its folder in SharedFolder.
    auto shared = folderProfile(1, 1);
    seed("EditProfile", QVariant::fromValue(editState(shared)));
    settle();
    next = "/srv/shared";
    pane->saveFolderAction();
    h = waitHeard(2);
    EXPECT_EQ(h.last().payload.displayObject->SharedFolder->strValue, "/srv/shared");
    EXPECT_EQ(h.last().payload.displayObject->Destination->strValue, "/srv/shared");
    EXPECT_NE(h.last().payload.displayObject->SaveFolder->strValue, "/srv/shared");

    // A network folder: a folder on a mounted share is kept as its address; a local one is refused
    // and OK empties the field.
    Swap<std::function<std::string()>> mounts(qv::volumes::mountInfoReader(), [] {
        return std::string("22 1 0:21 / / rw - ext4 /dev/sda1 rw\n"
                           "40 22 0:40 / /mnt/nas rw - cifs //scanner@nas/scans rw\n");
    });
    auto np = folderProfile(4, 5);
    seed("EditProfile", QVariant::fromValue(editState(np)));
    settle();
    next = "/mnt/nas/2026";
    pane->saveFolderAction();
    h = waitHeard(3);
    EXPECT_EQ(h.last().payload.displayObject->DestinationUI->strValue, "smb://nas/scans/2026");
    EXPECT_EQ(h.last().payload.displayObject->SaveFolder->strValue, "smb://nas/scans/2026");
    EXPECT_EQ(h.last().payload.displayObject->SNetworkFolderInfo->IsRequestAuth, 2);
    // The form shows the share's address once the store hands the change back; a late hand-back would
    // otherwise put it in the field again after OK emptied it.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return pane->txtFilePathForNP->text() == "smb://nas/scans/2026"; }, 10000));
    settle();
    alerts_->setAnswer(0);
    // Puts something in the field, so that its being empty afterwards proves that OK cleared it.
    pane->txtFilePathForNP->setText("typed");
    // Lies on the local root mount of the table above, so there is no share whose address could be
    // kept.
    next = "/home/local";
    pane->saveFolderAction();
    EXPECT_EQ(alerts_->alerts().last().key, "IDS_MSG_SAVEFOLDERFORZQLOCAL_FAIL"); // code 65
    EXPECT_TRUE(QTest::qWaitFor([&] { return pane->txtFilePathForNP->text().isEmpty(); }, 10000));
    EXPECT_EQ(pane->qvDisplayObject->DestinationUI->strValue, QString());
}

TEST_F(SettingForm, FolderPaneTagsAndPopover) {
    using Pane = QVDestinationForFolderController;
    // The labels are chosen to show the order: x2 and x10 have the same count, home a lower one,
    // and tax the highest but is already a tag of the profile. An optional, so the test can take
    // the reply away later.
    std::optional<QVariantMap> reply =
        QVariantMap{{"ERROR_CODE", 0},
                    {"LABELS", QVariantList{QVariantMap{{"value", "x10"}, {"referenceCount", 2}},
                                            QVariantMap{{"value", "x2"}, {"referenceCount", 2}},
                                            QVariantMap{{"value", "tax"}, {"referenceCount", 9}},
                                            QVariantMap{{"value", "home"}, {"referenceCount", 1}}}}};
    // Answers within the call and reads reply at that moment, so a later assignment changes the
    // next answer.
    Swap<std::function<void(Pane::LabelReply)>> request(Pane::labelRequest(),
                                                        [&](Pane::LabelReply r) { r(reply); });
    auto* form = open(QVProfileWndID::EditProfile, QVariant::fromValue(editState(folderProfile())));
    auto* pane = form->folderPane;
    QTest::mouseClick(pane->btnTagAdd, Qt::LeftButton);
    auto* pop = pane->popoverController;
    ASSERT_TRUE(QTest::qWaitFor([&] { return pop->isVisible(); }, 10000));
    // Higher counts come first, and for equal counts the numbers in the names are compared as
    // numbers, which puts x2 before x10.
    EXPECT_EQ(pop->rows(), (QStringList{"x2", "x10", "home"})); // never a current token
    // Three rows and 4 units in addition; with no rows the list is 4 high, as the end of the test
    // checks.
    EXPECT_EQ(pop->addLevelTableView->height(), 3 * QVTagPopverController::kRowHeight + 4);
    qv::testing::compareWithGoldenOnceSettled([&] { return pop->grab().toImage(); },
                                              QStringLiteral(QV_GOLDEN_DIR), "folder-tag-popover");

    // A typed name with spaces and Return: the trimmed token, its row gone, the field empty.
    QTest::keyClicks(pop->labelTextField, "  x2 ");
    QTest::keyClick(pop->labelTextField, Qt::Key_Return);
    auto h = waitHeard(1);
    EXPECT_EQ(h.last().payload.number, kControlLabels);
    EXPECT_EQ(h.last().payload.displayObject->Labels->content,
              ControlContent(QStringList{"travel", "tax", "x2"}));
    EXPECT_EQ(pop->rows(), (QStringList{"x10", "home"}));
    EXPECT_TRUE(pop->labelTextField->text().isEmpty());
    // A duplicate with spaces is refused and stays listed; a pasted 40-character name keeps 32.
    pop->selectExsitTag(QStringLiteral(" tax "));
    settle();
    // Still the one action from x2. The spaces are ignored in the comparison, so " tax " counts as
    // the existing tag.
    EXPECT_EQ(heardNow().size(), 1);
    pop->labelTextField->clear();
    pop->labelTextField->insert(QString(40, 'p'));
    EXPECT_EQ(pop->labelTextField->text().size(), 32);
    pop->hide();

    // Without a usable reply the profile labels come in plain order (no profiles here: empty).
    reply = std::nullopt;
    QTest::mouseClick(pane->btnTagAdd, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pop->isVisible(); }, 10000));
    EXPECT_TRUE(pop->rows().isEmpty());
    EXPECT_EQ(pop->addLevelTableView->height(), 4);
    pop->hide();
}

// Under the Arabic interface the popover is mirrored with the form: its names stand at the right.
TEST_F(SettingForm, TheTagPopoverInArabic) {
    using Pane = QVDestinationForFolderController;
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    // A guard without an object: a shared_ptr made with a deleter calls it even for a null
    // pointer. The locale is thus restored when an ASSERT leaves the test early.
    const std::shared_ptr<void> restore(nullptr, [before](void*) { QLocale::setDefault(before); });
    const QVariantMap reply{{"ERROR_CODE", 0},
                            {"LABELS", QVariantList{QVariantMap{{"value", "x10"}, {"referenceCount", 2}},
                                                    QVariantMap{{"value", "x2"}, {"referenceCount", 2}},
                                                    QVariantMap{{"value", "home"}, {"referenceCount", 1}}}}};
    Swap<std::function<void(Pane::LabelReply)>> request(Pane::labelRequest(),
                                                        [&](Pane::LabelReply r) { r(reply); });
    auto* form = open(QVProfileWndID::EditProfile, QVariant::fromValue(editState(folderProfile())));
    auto* pane = form->folderPane;
    QTest::mouseClick(pane->btnTagAdd, Qt::LeftButton);
    auto* pop = pane->popoverController;
    ASSERT_TRUE(QTest::qWaitFor([&] { return pop->isVisible(); }, 10000));
    EXPECT_EQ(pop->rows(), (QStringList{"x2", "x10", "home"}));
    EXPECT_EQ(pop->layoutDirection(), Qt::RightToLeft);
    qv::testing::compareWithGoldenOnceSettled([&] { return pop->grab().toImage(); },
                                              QStringLiteral(QV_GOLDEN_DIR), "folder-tag-popover-arabic");
    pop->hide();
}

TEST_F(SettingForm, NetworkFolderWindowChecksAndCommitsOnOK) {
    QList<QVProfileWndID> resumed;
    // Records which host window is asked to go on with its save, instead of letting a real window
    // do so.
    Swap<std::function<void(QVProfileWndID)>> resume(QVServerConnectWndController::hostSaveResumer(),
                                                     [&](QVProfileWndID id) { resumed << id; });
    QVServerConnectWndController ctl;
    DetailProfileState s;
    s.profileWndID = QVProfileWndID::AddProfile;
    s.deviceType = 51; // Harrier
    s.displayObject = displayObject(4, 5, 1);
    s.displayObject->SNetworkFolderInfo->ServerHost = QStringLiteral("nas.example.test");
    ctl.takeState(s);
    ctl.window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ctl.window()));
    EXPECT_EQ(ctl.labelHost->text(), "nas.example.test");
    // The domain can be typed only after the box has been ticked.
    EXPECT_FALSE(ctl.txtDomain->isEnabled());
    qv::testing::compareWithGoldenOnceSettled([&] { return ctl.window()->grab().toImage(); },
                                              QStringLiteral(QV_GOLDEN_DIR), "network-folder-window");

    // 40 + 24 units with a domain: refused, the focus on the user name, nothing committed.
    QTest::keyClicks(ctl.txtUserName, QString(40, 'u'));
    QTest::mouseClick(ctl.chkUseDomain, Qt::LeftButton);
    EXPECT_TRUE(ctl.txtDomain->isEnabled());
    QTest::keyClicks(ctl.txtDomain, QString(24, 'd'));
    QTest::keyClicks(ctl.txtPassword, QString(70, 'p'));
    // The password field cuts the 70 typed characters to 64 by itself, without an alert.
    EXPECT_EQ(ctl.txtPassword->text().size(), 64);
    QTest::mouseClick(ctl.btnOK, Qt::LeftButton);
    ASSERT_EQ(alerts_->alerts().size(), 1);
    EXPECT_EQ(alerts_->alerts().last().key, "IDS_MSG_INVALIDLIMITCHARUSRENAMEANDDOMAIN");
    // The window's focus widget, which holds whether or not the window is active (a loaded display
    // may not have activated it yet).
    EXPECT_EQ(ctl.window()->focusWidget(), ctl.txtUserName);
    // The fields are written to the object by a successful OK, so a refused one leaves the user
    // name empty and does not resume the save.
    EXPECT_TRUE(ctl.qvDisplayObject->SNetworkFolderInfo->User.isEmpty());
    EXPECT_TRUE(resumed.isEmpty());

    // 40 + 23 pass (a fresh opening); the store's own object stays as it was.
    QVServerConnectWndController ok;
    ok.takeState(s);
    ok.window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ok.window()));
    QTest::keyClicks(ok.txtUserName, QString(40, 'u'));
    QTest::mouseClick(ok.chkUseDomain, Qt::LeftButton);
    QTest::keyClicks(ok.txtDomain, QString(23, 'd'));
    QTest::mouseClick(ok.btnOK, Qt::LeftButton);
    // Still the alert of the first window; the second OK raised none.
    EXPECT_EQ(alerts_->alerts().size(), 1);
    const auto& n = *ok.qvDisplayObject->SNetworkFolderInfo;
    EXPECT_EQ(n.User, QString(40, 'u'));
    EXPECT_EQ(n.Domain, QString(23, 'd'));
    EXPECT_EQ(n.IsRequestAuth, 2);
    EXPECT_FALSE(n.NotNeedAuthInfo);
    // The window works on its own copy. The object in the state it was given must not change, even
    // after OK.
    EXPECT_TRUE(s.displayObject->SNetworkFolderInfo->User.isEmpty());
    // One entry for the two windows, with the id of the window that opened them: the save goes on
    // after the accepted OK alone.
    EXPECT_EQ(resumed, QList<QVProfileWndID>{QVProfileWndID::AddProfile});
}

TEST_F(SettingForm, NetworkFolderWindowEmptyCredentialsNeedNone) {
    QList<QVProfileWndID> resumed;
    Swap<std::function<void(QVProfileWndID)>> resume(QVServerConnectWndController::hostSaveResumer(),
                                                     [&](QVProfileWndID id) { resumed << id; });
    QVServerConnectWndController ctl;
    DetailProfileState s;
    s.profileWndID = QVProfileWndID::EditProfile;
    s.deviceType = 19; // Condor: no at sign
    s.displayObject = displayObject(4, 5, 1);
    ctl.takeState(s);
    ctl.txtUserName->setText(QStringLiteral("scan@office"));
    // Calls the action directly, since this test is about the checks and needs no visible window.
    ctl.okAction();
    EXPECT_EQ(alerts_->alerts().size(), 1);
    EXPECT_TRUE(resumed.isEmpty());
    QVServerConnectWndController empty;
    empty.takeState(s);
    empty.okAction();
    // Empty fields are not an error. They are stored as a folder that needs no credentials,
    // whereas the window with a user name stores false here.
    EXPECT_TRUE(empty.qvDisplayObject->SNetworkFolderInfo->NotNeedAuthInfo);
    EXPECT_EQ(empty.qvDisplayObject->SNetworkFolderInfo->IsRequestAuth, 2);
    EXPECT_EQ(resumed, QList<QVProfileWndID>{QVProfileWndID::EditProfile});
    // Cancel resumes nothing.
    ctl.cancelAction();
    // The one resumption from the accepted OK; neither the refused OK nor the cancel has added to
    // it.
    EXPECT_EQ(resumed.size(), 1);
}

namespace {
// A service profile of the mail service, or a cloud profile with a service per type.
QSharedPointer<QVDisplayObject> serviceProfile(const QString& service, qint64 docType = 1) {
    auto d = displayObject(2, 2, docType);
    d->QCloudConfig->ExternalService->strValue = service;
    d->QCloudConfig->FolderTitle->strValue = QStringLiteral("Receipts 2026");
    // Value 0 brings up the mail notice and value 1 hides it, as the first internet pane test
    // shows. Tests for the notice can use the profile as it is.
    d->EmailAddressIsEmpty->value = 0;
    return d;
}
} // namespace

TEST_F(SettingForm, InternetPaneShowsTheServiceAndItsMailNotice) {
    // The second string is the name shown to the user, which is why the profile says Drawer and
    // the pane shows Drawer Cloud.
    QVProfileContentController::serviceList() = {
        {QStringLiteral("Drawer"), QStringLiteral("Drawer Cloud"), false, false}};
    auto* form =
        open(QVProfileWndID::EditProfile, QVariant::fromValue(editState(serviceProfile("Quvindra Mail"))));
    auto* pane = form->internetPane;
    EXPECT_FALSE(pane->btnMailSetting->isHidden());
    EXPECT_FALSE(pane->txtMailAddressMsg->isHidden());
    EXPECT_TRUE(pane->btnFolderSetting->isHidden());
    EXPECT_TRUE(pane->txtFilePath->text().isEmpty());
    qv::testing::compareWithGolden(shot(), QStringLiteral(QV_GOLDEN_DIR), "form-mail-notice");

    // A known address hides the notice; a service with a folder shows its row and title.
    auto known = serviceProfile("Quvindra Mail");
    // Changes this one value against the profile before, so the hidden notice can have no other
    // cause.
    known->EmailAddressIsEmpty->value = 1;
    seed("EditProfile", QVariant::fromValue(editState(known)));
    settle();
    EXPECT_TRUE(pane->txtMailAddressMsg->isHidden());
    seed("EditProfile", QVariant::fromValue(editState(serviceProfile("Drawer"))));
    settle();
    EXPECT_EQ(pane->txtDisplaySvc->text(), "Drawer Cloud");
    EXPECT_EQ(pane->txtFilePath->text(), "Receipts 2026");
    EXPECT_FALSE(pane->btnFolderSetting->isHidden());
    EXPECT_TRUE(pane->btnMailSetting->isHidden());
    // The place and width for the default language. Spanish has its own frames, checked in the
    // next test.
    EXPECT_EQ(pane->txtDisplaySvc->x(), 158);
    EXPECT_EQ(pane->txtDisplaySvc->width(), 243);
    // Another user's profile: no service row, no folder controls.
    seed("EditProfile", QVariant::fromValue(editState(serviceProfile("Drawer"), false)));
    settle();
    EXPECT_TRUE(pane->txtDisplaySvc->isHidden());
    EXPECT_TRUE(pane->btnServiceChange->isHidden());
    EXPECT_TRUE(pane->btnFolderSetting->isHidden());
    QVProfileContentController::serviceList().clear();
}

TEST_F(SettingForm, InternetPaneInSpanishAndArabic) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    auto* form =
        open(QVProfileWndID::EditProfile, QVariant::fromValue(editState(serviceProfile("Quvindra Mail"))));
    EXPECT_EQ(form->internetPane->labelServiceName->x(), 4);
    EXPECT_EQ(form->internetPane->txtDisplaySvc->x(), 164);
    EXPECT_EQ(form->internetPane->txtFilePath->width(), 239);
    // The Arabic case gets a form of its own, opened after the locale has been changed, instead of
    // one laid out for Spanish.
    delete host_;
    host_ = nullptr;
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    form = open(QVProfileWndID::EditProfile, QVariant::fromValue(editState(serviceProfile("Quvindra Mail"))));
    auto* pane = form->internetPane;
    EXPECT_LT(pane->imageView->x(), pane->btnMailSetting->x()); // the notice now left of its button
    qv::testing::compareWithGolden(shot(), QStringLiteral(QV_GOLDEN_DIR), "form-mail-notice-arabic");
    QLocale::setDefault(before);
}

TEST_F(SettingForm, InternetPaneFolderResultsAndTheDefaultProfileReply) {
    QVProfileContentController::serviceList() = {
        {QStringLiteral("Drawer"), QStringLiteral("Drawer Cloud"), false, false}};
    auto d = serviceProfile("Drawer");
    d->ProfileID->strValue = QStringLiteral("P1");
    d->QCloudConfig->BusinessFolder->value = 1;
    auto* form = open(QVProfileWndID::EditProfile, QVariant::fromValue(editState(d)));
    auto* pane = form->internetPane;
    // An empty path becomes "/" (kept empty for the named services); a missing value does nothing.
    pane->folderBrowserResult(kFirstButton, QString("f1"), QString(), QString("Top"), false, "Drawer");
    auto h = waitHeard(1);
    EXPECT_EQ(h.last().payload.displayObject->QCloudConfig->FolderPath->strValue, "/");
    pane->folderBrowserResult(kFirstButton, QString("f1"), QString(), QString("Top"), false, "freee");
    h = waitHeard(2);
    EXPECT_EQ(h.last().payload.displayObject->QCloudConfig->FolderPath->strValue, QString());
    pane->folderBrowserResult(kFirstButton, QString("f1"), std::nullopt, QString("Top"), false, "Drawer");
    pane->folderBrowserResult(1001, QString("f1"), QString("/a"), QString("Top"), false, "Drawer");
    settle();
    // The count remains 2: a missing path and a button other than the first both leave the folder
    // alone. A missing path is thus different from an empty one, which was accepted above.
    EXPECT_EQ(heardNow().size(), 2);

    // A change of service: another default profile restores service, folder and business folder.
    seed("EditProfile", QVariant::fromValue(editState(d)));
    settle();
    // Marks the point to go back to and so has to come before setServiceName(). Called later, it
    // would remember the new service and the rollback would restore nothing.
    pane->rememberCurrentService();
    pane->setServiceName("Other", "Other service");
    pane->setFolderInfo("", "", "", false, false);
    int updates = 0;
    // A copy of all hooks, put back at the end. Only the update hook is replaced, by a counter
    // that shows whether the change went on.
    auto hooks = QVDestinationForInternetController::cloudHooks();
    QVDestinationForInternetController::cloudHooks().updateProfileSetting =
        [&](QVDestinationForInternetController*, bool) { ++updates; };
    // The cloud names P9 as the profile of this type, whereas the form edits P1, so the change of
    // service would collide with another profile.
    const auto other =
        QVariantMap{{"profiles", QVariantList{QVariantMap{{"prof_type", 1}, {"prof_id", "P9"}}}}};
    pane->getQVProfileIDForServiceChange(other, true);
    // The translated text itself stands in the key here, not the identifier.
    EXPECT_EQ(alerts_->alerts().last().key, localizedString("IDS_MSG_ALREADY_EXISTED_SP"));
    const auto config = pane->activeConfig();
    EXPECT_EQ(config->ExternalService->strValue, "Drawer");
    EXPECT_EQ(config->FolderTitle->strValue, "Receipts 2026");
    EXPECT_EQ(config->BusinessFolder->value, 1);
    EXPECT_EQ(pane->txtDisplaySvc->text(), "Drawer Cloud");
    // The same id, or code 66564, goes on.
    pane->getQVProfileIDForServiceChange(
        QVariantMap{{"profiles", QVariantList{QVariantMap{{"prof_type", 1}, {"prof_id", "P1"}}}}}, true);
    pane->getQVProfileIDForServiceChange(QVariantMap{{"cloud_error_code", 66564}}, false);
    // Two calls from the two accepted replies, which also shows that the refused one above made
    // none.
    EXPECT_EQ(updates, 2);
    QVDestinationForInternetController::cloudHooks() = hooks;
    QVProfileContentController::serviceList().clear();
}

TEST_F(SettingForm, CloudMenuChoiceReachesEveryDetail) {
    auto d = displayObject(3, 3, 0);
    for (const auto& detail : d->DocDetails)
        detail->QCloudConfig->ExternalService->strValue = QStringLiteral("Drawer");
    // Index 1 is the business card, the one type for which Evernote offers the box.
    d->DocDetails[1]->QCloudConfig->ExternalService->strValue = QStringLiteral("Evernote");
    auto* form = open(QVProfileWndID::EditProfile, QVariant::fromValue(editState(d)));
    auto* menu = form->cloudSettingMenu;
    EXPECT_FALSE(menu->saveScanDataOnlyImage->isHidden());
    // Uses click() because a simulated mouse click needs the button in the visible part of the
    // host.
    menu->saveScanDataOnlyImage->click(); // below the host's fold
    auto h = waitHeard(1);
    EXPECT_EQ(h.last().type, A::UpdateDisplayObject);
    for (const auto& detail : h.last().payload.displayObject->DocDetails)
        EXPECT_EQ(detail->QCloudConfig->TransferFileType->value, 1);
    menu->saveScanDataAfterCheck->click();
    h = waitHeard(2);
    EXPECT_EQ(h.last().payload.displayObject->QCloudCommon->ReleaseHold, 1);

    // Evernote shows the box for business cards only; a preset profile never shows it.
    auto s = editState(d);
    s.nAutoDocType = 2;
    seed("EditProfile", QVariant::fromValue(s));
    settle();
    EXPECT_FALSE(menu->saveScanDataOnlyImage->isHidden());
    // Changes the shared object d, which the next state takes up. The Document type now has
    // Evernote and must lose the box, though the business card had it.
    d->DocDetails[0]->QCloudConfig->ExternalService->strValue = QStringLiteral("Evernote");
    s = editState(d);
    s.nAutoDocType = 1;
    seed("EditProfile", QVariant::fromValue(s));
    settle();
    EXPECT_TRUE(menu->saveScanDataOnlyImage->isHidden());
    seed("EditProfile", QVariant::fromValue(editState(displayObject(3, 3, 0), false)));
    settle();
    EXPECT_TRUE(menu->saveScanDataOnlyImage->isHidden());
}

TEST_F(SettingForm, FolderPaneTakesSettingsBackAndMakesItsSettingsFolder) {
    auto* form = open(QVProfileWndID::EditProfile, QVariant::fromValue(editState(folderProfile())));
    auto* pane = form->folderPane;
    QTemporaryDir dir;
    const QString file = dir.filePath("settings.plist");
    // The program's settings lie under this one key, and it is the inner map that reaches the
    // action, as the check of Quality shows.
    ASSERT_TRUE(qv::plist::writePlist(file, QVariantMap{{"Quvindra Settings", QVariantMap{{"Quality", 3}}}},
                                      qv::plist::Format::Binary));
    // A drag-to program never writes back; a missing or foreign file neither.
    pane->writeSettingBack(file, "jp.co.quelt.HandOffTeams");
    pane->writeSettingBack(dir.filePath("none.plist"), "jp.co.quelt.SaveFolder");
    const QString foreign = dir.filePath("foreign.plist");
    ASSERT_TRUE(qv::plist::writePlist(foreign, QVariantMap{{"Other", 1}}, qv::plist::Format::Xml));
    pane->writeSettingBack(foreign, "jp.co.quelt.SaveFolder");
    settle();
    EXPECT_TRUE(heardNow().isEmpty());
    pane->writeSettingBack(file, "jp.co.quelt.SaveFolder");
    const auto h = waitHeard(1);
    EXPECT_EQ(h.last().type, A::UpdateAppSetting);
    EXPECT_EQ(h.last().payload.bundleID, "jp.co.quelt.SaveFolder");
    EXPECT_EQ(h.last().payload.settingInfo.value("Quality").toInt(), 3);

    // A new settings folder: the first five-digit name no profile uses.
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    // Sends the new settings folder into the temporary directory, so the test neither reads nor
    // changes the user's own data.
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    // The one profile given uses 00001, so the next free name is 00002.
    const QString made = QVDestinationForFolderController::unusedAppSettingsFolder()(
        QVariantList{QVariantMap{{"AppSettingsFolder", "00001"}}}, QStringLiteral("user1"));
    EXPECT_TRUE(made.endsWith("/user1/00002")) << made.toStdString();
    EXPECT_TRUE(QFileInfo(made).isDir());
    // Without a user there is no place for the folder, and the result is an empty path.
    EXPECT_TRUE(QVDestinationForFolderController::unusedAppSettingsFolder()({}, QString()).isEmpty());
    qputenv("XDG_DATA_HOME", dataHome);
}

namespace {
// A scripted cloud: records the requests and answers each with the reply the test queued for it.
class ScriptedCloud : public ServiceChangeCloud {
public:
    // Kept in the order posted, and recorded before the reply is given, so a record is there even
    // when the scripted post fails.
    QList<QVariantMap> posted;
    QList<QVariantMap> scanSettings;
    QMap<QString, Reply> replies; // by request name; a missing one answers success
    // Set to false, requests with a reply are refused at the start: they return false and do not
    // call done.
    bool issue = true;
    bool postProfile(const QVariantMap& record, Done done) override {
        posted << record;
        return answer("postProfile", done);
    }
    bool updateImageProcessing(const QVProfile&, Done done) override { return answer("updateImage", done); }
    bool getScanSetting(const QString&, Done done) override { return answer("getScanSetting", done); }
    // Has no completion to call, so it is recorded and left at that.
    void postScanSetting(const QVariantMap& s) override { scanSettings << s; }
    bool getImageProcessing(const QString&, Done done) override { return answer("getImage", done); }

private:
    // Calls done before it returns. A chain of requests therefore runs to its end inside the first
    // call, and the tests can check the outcome without waiting.
    bool answer(const QString& name, const Done& done) {
        if (!issue) return false;
        Reply r = replies.value(name, Reply{true, 0, QVariantMap{}});
        // The default reply for the scan setting needs content, since the map it carries is what
        // the next step posts. A reply scripted by the test is passed on untouched.
        if (name == "getScanSetting" && !replies.contains(name))
            r.userInfo = QVariantMap{{"scanner_setting", QVariantMap{{"paper_size", 0}}}};
        done(r);
        return true;
    }
};
} // namespace

TEST_F(SettingForm, InternetPaneWritesTheNewServiceToTheCloudOrRollsBack) {
    QVProfileContentController::serviceList() = {
        {QStringLiteral("Drawer"), QStringLiteral("Drawer Cloud"), false, false},
        {QStringLiteral("Other"), QStringLiteral("Other service"), false, false}};
    auto cloud = std::make_shared<ScriptedCloud>();
    const auto saved = ServiceChangeCloud::shared();
    ServiceChangeCloud::shared() = cloud;
    // A service profile of type Auto and, with the empty id below, one that has not been given an
    // id yet. The change has to create it.
    auto d = serviceProfile("Drawer", 0);
    d->ProfileID->strValue = QString();
    d->SettingName->strValue = QStringLiteral("  Spaced  ");
    auto s = editState(d);
    s.qvDevice.DeviceSerialNo = QStringLiteral("SN-TEST-1");
    auto* form = open(QVProfileWndID::EditProfile, QVariant::fromValue(s));
    auto* pane = form->internetPane;
    QSignalSpy ended(pane, &QVDestinationForInternetController::serviceChangeEnded);

    // The order counts: first the rollback point, then the new service, then its folder. The write
    // to the cloud is already under way when the last call returns, as the check right after it
    // shows.
    auto change = [&] {
        pane->rememberCurrentService();
        pane->setServiceName("Other", "Other service");
        pane->setFolderInfo("f", "/f", "Folder", true, false);
    };
    change();
    ASSERT_EQ(cloud->posted.size(), 1);
    const QVariantMap record = cloud->posted.first();
    EXPECT_EQ(record.value("classification_type").toLongLong(), 6); // a service profile of type Auto
    EXPECT_EQ(record.value("prof_type").toLongLong(), 2);
    EXPECT_EQ(record.value("prof_id").toString().size(), 32);
    EXPECT_EQ(record.value("prof_name").toString(), "Spaced");
    EXPECT_EQ(record.value("serial_No").toString(), "SN-TEST-1");
    ASSERT_EQ(cloud->scanSettings.size(), 1);
    // The scan settings are stored under the id created for the profile, so the two records belong
    // together.
    EXPECT_EQ(cloud->scanSettings.first().value("prof_id").toString(), record.value("prof_id").toString());
    EXPECT_EQ(ended.count(), 1);
    EXPECT_TRUE(pane->bSaveMailEnd);
    auto h = waitHeard(1);
    EXPECT_EQ(h.last().type, A::UpdateDisplayObject);

    // A failed write puts the previous service back; so does a file error on the first post.
    struct Case {
        const char* request;
        ServiceChangeCloud::Reply reply;
        QString alert;
    };
    // The second field of the reply separates the causes: 0 gives the communication message and 1
    // the message about the information file. The last row fails at a later request, after the
    // profile itself has been posted.
    const Case failures[] = {
        {"postProfile", {false, 0, QVariantMap{}}, localizedString("IDS_MSG_CLOUD_COMMUNICATION_FAILED")},
        {"postProfile", {false, 1, QVariantMap{}}, localizedString("IDS_MSG_CLOUDINFOPLIST_ERROR")},
        {"getImage", {false, 0, QVariantMap{}}, localizedString("IDS_MSG_CLOUD_COMMUNICATION_FAILED")},
    };
    for (const Case& c : failures) {
        // Each round starts again from the profile with Drawer, since the change before may have
        // left another state in the slice.
        seed("EditProfile", QVariant::fromValue(s));
        settle();
        // Replaces the whole table, so the named request fails and the others fall back to
        // success.
        cloud->replies = {{c.request, c.reply}};
        change();
        EXPECT_EQ(alerts_->alerts().last().key, c.alert) << c.request;
        EXPECT_EQ(pane->activeConfig()->ExternalService->strValue, "Drawer") << c.request;
        EXPECT_EQ(pane->txtDisplaySvc->text(), "Drawer Cloud") << c.request;
    }
    // Nothing issued: an inner error and the rollback.
    seed("EditProfile", QVariant::fromValue(s));
    settle();
    cloud->replies.clear();
    // With no request sent there is no reply that could trigger the rollback, so the return value
    // has to do it.
    cloud->issue = false;
    change();
    EXPECT_EQ(alerts_->alerts().last().key, localizedString("IDS_MSG_INNERERROR"));
    EXPECT_EQ(pane->activeConfig()->ExternalService->strValue, "Drawer");
    ServiceChangeCloud::shared() = saved;
    QVProfileContentController::serviceList().clear();
}

TEST_F(SettingForm, InternetPaneKeepsTheServiceOnTheResetCode) {
    auto cloud = std::make_shared<ScriptedCloud>();
    const auto saved = ServiceChangeCloud::shared();
    ServiceChangeCloud::shared() = cloud;
    auto d = displayObject(3, 3, 0); // an Auto cloud profile
    d->ProfileID->strValue = QStringLiteral("P1");
    for (const auto& detail : d->DocDetails)
        detail->QCloudConfig->ExternalService->strValue = QStringLiteral("Drawer");
    auto s = editState(d);
    s.qvDevice.DeviceSerialNo = QStringLiteral("SN-TEST-2");
    auto* form = open(QVProfileWndID::EditProfile, QVariant::fromValue(s));
    auto* pane = form->internetPane;
    // The same failed reply as in the rollback cases apart from its error code. The code decides
    // that the new service is kept.
    cloud->replies = {{"updateImage", {false, 0, QVariantMap{{"cloud_error_code", 0x10406}}}}};
    pane->rememberCurrentService();
    pane->setServiceName("Other", "Other service");
    pane->updateProfileSettingForServiceChange(false);
    // Here 0 and a profile type of 1, against 6 and 2 for the service profile of type Auto in the
    // test before.
    EXPECT_EQ(cloud->posted.first().value("classification_type").toLongLong(), 0);
    EXPECT_EQ(cloud->posted.first().value("prof_type").toLongLong(), 1);
    EXPECT_EQ(alerts_->alerts().last().key, "IDS_MSG_QCLOUDPROFILE_SERVICE_RESET");
    // No rollback: the new service stays, and the user gets a message about the reset.
    EXPECT_EQ(pane->activeConfig()->ExternalService->strValue, "Other");
    ServiceChangeCloud::shared() = saved;
}

TEST_F(SettingForm, InternetPaneChoosesAndAppliesAService) {
    auto hooks = QVDestinationForInternetController::cloudHooks();
    auto& h = QVDestinationForInternetController::cloudHooks();
    QStringList authorised, updated;
    // Notes the service and answers that authorising failed, so nothing is applied on this path.
    h.authorise = [&](QVDestinationForInternetController*, const ExternalService& s, bool,
                      std::function<void(bool)> done) {
        authorised << s.name;
        done(false);
    };
    // Notes the service that is configured when the update is asked for, which shows that the
    // choice was applied before the update.
    h.updateProfileSetting = [&](QVDestinationForInternetController* p, bool) {
        updated << p->activeConfig()->ExternalService->strValue.value_or(QString());
    };
    h.fetchDefaultFolder = [](QVDestinationForInternetController*, const ExternalService&,
                              std::function<void(std::optional<std::pair<QString, QString>>)> done) {
        done(std::make_pair(QStringLiteral("child-1"), QStringLiteral("Inbox")));
    };
    auto d = serviceProfile("MJS");
    // The details out of order: the v-ozav check must find the document type, not a position.
    std::reverse(d->DocDetails.begin(), d->DocDetails.end());
    auto* form = open(QVProfileWndID::EditProfile, QVariant::fromValue(editState(d)));
    auto* pane = form->internetPane;
    ExternalService mjs;
    mjs.name = mjs.displayName = QStringLiteral("MJS");
    mjs.authorized = true;

    // The shown, authorised MJS warns and authorises again; another authorised one applies at once.
    pane->serviceSelectionWindowClosed(kFirstButton, mjs);
    // The same service chosen again is worth a warning, since the user may have meant another one.
    EXPECT_EQ(alerts_->alerts().last().key, localizedString("IDS_MSG_SELECT_SAME_CLOUDSERVICE"));
    EXPECT_EQ(authorised, QStringList{"MJS"});
    ExternalService box = mjs;
    box.name = box.displayName = QStringLiteral("Drawer");
    pane->serviceSelectionWindowClosed(kFirstButton, box);
    // Unchanged at one: an authorised service other than the shown one needs no second
    // authorisation.
    EXPECT_EQ(authorised.size(), 1);
    EXPECT_EQ(updated, QStringList{"Drawer"});

    // A v-ozav document detail refuses a service that is no electronic-document service.
    for (const auto& detail : pane->qvDisplayObject->DocDetails)
        if (detail->DocType->value == 1) detail->EScanMode->value = 1;
    ExternalService plain = box;
    plain.name = plain.displayName = QStringLiteral("Plain");
    const qsizetype alertsBefore = alerts_->alerts().size();
    pane->serviceSelectionWindowClosed(kFirstButton, plain);
    EXPECT_EQ(alerts_->alerts().size(), alertsBefore + 1);
    // The refusal came before the service was applied, so no update was asked for.
    EXPECT_EQ(updated.size(), 1);
    for (const auto& detail : pane->qvDisplayObject->DocDetails)
        detail->EScanMode->value = 0;

    // The AI options on and a service without AI: the message first; OK turns them off and the
    // change goes ahead.
    settle();
    alerts_->setAnswer(0);
    pane->qvDisplayObject->UseAISettings->value = 1;
    // Earlier steps of this test have already sent actions, so the search below starts behind
    // them.
    const qsizetype heardBefore = heardNow().size();
    pane->serviceSelectionWindowClosed(kFirstButton, plain);
    EXPECT_EQ(alerts_->alerts().last().key, "IDS_ERRMSG_CPSP_QuvindraAION"); // the table's code 53
    ASSERT_TRUE(QTest::qWaitFor([&] { return updated.size() == 2; }, 10000));
    EXPECT_EQ(updated.last(), "Plain");
    const auto afterAI = waitHeard(heardBefore + 1);
    // Searches for the action instead of taking the last one, because the change of service that
    // follows may send actions of its own.
    const auto aiOff = std::find_if(afterAI.begin() + heardBefore, afterAI.end(),
                                    [](const Heard& x) { return x.payload.number == 125; });
    ASSERT_NE(aiOff, afterAI.end());
    EXPECT_EQ(aiOff->payload.displayObject->UseAISettings->value, 0);

    // A default-folder service gets the child folder's title, in lower case compared.
    ExternalService xero = box;
    xero.name = xero.displayName = QStringLiteral("Xero");
    xero.searchablePDFService = true;
    pane->serviceSelectionWindowClosed(kFirstButton, xero);
    EXPECT_EQ(updated.last(), "Xero");
    EXPECT_EQ(pane->activeConfig()->FolderTitle->strValue, "Inbox");
    // The hook returned an id and a title, but the title alone is taken over; the id stays empty.
    EXPECT_EQ(pane->activeConfig()->FolderID->strValue, QString());
    EXPECT_EQ(pane->currentService, "Plain"); // the rollback point is the service before
    QVDestinationForInternetController::cloudHooks() = hooks;
}

TEST_F(SettingForm, InternetPaneOffersTheServiceToOtherTypesAndRestoresThemAll) {
    auto cloud = std::make_shared<ScriptedCloud>();
    const auto saved = ServiceChangeCloud::shared();
    ServiceChangeCloud::shared() = cloud;
    auto d = displayObject(3, 3, 0); // a cloud profile whose types have no service yet
    d->ProfileID->strValue = QStringLiteral("P1");
    auto s = editState(d);
    s.qvDevice.DeviceSerialNo = QStringLiteral("SN-TEST-3");
    auto* form = open(QVProfileWndID::EditProfile, QVariant::fromValue(s));
    auto* pane = form->internetPane;
    alerts_->setAnswer(0); // set the service on the other types
    // The documents got a service where they had none; the write of every type then fails.
    pane->rememberCurrentService();
    pane->setServiceName("Drawer", "Drawer Cloud");
    cloud->replies = {{"postProfile", ServiceChangeCloud::Reply{false, 0, QVariantMap{}}}};
    pane->setServiceToOtherDocType();
    // Waits for the post, because the question to the user and its answer come before it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cloud->posted.isEmpty(); }, 10000));
    bool offered = false;
    // Looks through all the alerts, since the failure message has followed the question by now.
    for (const auto& a : alerts_->alerts())
        offered = offered || a.key == "IDS_MSG_SET_SERVICE_OTHER_DOCTYPE";
    EXPECT_TRUE(offered);
    // Every configuration is back from the copy taken before: documents keep the new service, the
    // others none; unclassified was never a target.
    for (const auto& detail : pane->qvDisplayObject->DocDetails) {
        // The detail's own type decides what is expected: Drawer for type 1, because it was set
        // before the copy was taken, and none for the rest.
        const qint64 t = detail->DocType->value;
        EXPECT_EQ(detail->QCloudConfig->ExternalService->strValue, t == 1 ? "Drawer" : "none") << t;
    }
    EXPECT_EQ(alerts_->alerts().last().key, localizedString("IDS_MSG_CLOUD_COMMUNICATION_FAILED"));
    ServiceChangeCloud::shared() = saved;
}

TEST_F(SettingForm, NetworkFolderWindowFieldsTakeCorrections) {
    QVServerConnectWndController ctl;
    DetailProfileState s;
    s.profileWndID = QVProfileWndID::EditProfile;
    s.deviceType = 1;
    s.displayObject = displayObject(4, 5, 1);
    ctl.takeState(s);
    ctl.window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ctl.window()));
    ctl.txtUserName->setFocus();
    // The field limits what may be typed, so the test makes sure that Backspace and Delete still
    // get through that limit.
    QTest::keyClicks(ctl.txtUserName, "abc");
    QTest::keyClick(ctl.txtUserName, Qt::Key_Backspace);
    EXPECT_EQ(ctl.txtUserName->text(), "ab");
    ctl.txtUserName->selectAll();
    QTest::keyClick(ctl.txtUserName, Qt::Key_Delete);
    EXPECT_EQ(ctl.txtUserName->text(), "");
}

TEST_F(SettingForm, InternetPaneMailWindowAnswers) {
    auto hooks = QVDestinationForInternetController::cloudHooks();
    auto& h = QVDestinationForInternetController::cloudHooks();
    QList<QUrl> pages;
    // The hooks refer to these variables, so a new value for answer changes how the next mail
    // window closes. 1001 stands for the second button.
    int answer = 1001, sheets = 0, updates = 0;
    // Notes the page and closes at once with the prepared answer, so the code after the window has
    // run by the time the call returns.
    h.openMailWindow = [&](QVDestinationForInternetController*, const QUrl& page, const QString&,
                           std::function<void(int)> closed) {
        pages << page;
        closed(answer);
    };
    h.openServiceSheet = [&](QVDestinationForInternetController*) { ++sheets; };
    h.updateProfileSetting = [&](QVDestinationForInternetController*, bool) { ++updates; };
    auto d = serviceProfile("Drawer");
    // Without an id the mail page could not name the profile, so the pane has to create one first.
    d->ProfileID->strValue = QString();
    AddProfileState s;
    s.qvDisplayObject = d;
    s.qvDisplayObjectCopy = d->copy();
    auto* form = open(QVProfileWndID::AddProfile, QVariant::fromValue(s));
    auto* pane = form->internetPane;
    auto clock = std::make_shared<qv::ManualClock>();
    // Replaces the clock before the first wait starts, so the time limit can be passed without
    // real waiting.
    pane->mailClock = clock;
    ExternalService mail;
    mail.name = mail.displayName = QStringLiteral("Quvindra Mail");
    mail.authorizeURI = QStringLiteral("https://mail.example.test/settings");
    mail.authorized = true;

    // From the service sheet, the second button goes back to the sheet; the page names a fresh id.
    pane->bShowServiceView = true;
    pane->serviceSelectionWindowClosed(kFirstButton, mail);
    ASSERT_EQ(pages.size(), 1);
    const QString id = QUrlQuery(pages.first()).queryItemValue("prof_id");
    EXPECT_EQ(id.size(), 32);
    // The id in the page's address is also stored in the profile. Otherwise the mail settings
    // would belong to a profile that is not the one saved later.
    EXPECT_EQ(pane->qvDisplayObject->ProfileID->strValue, id);
    EXPECT_EQ(QUrlQuery(pages.first()).queryItemValue("doc_type"), "document");
    // The second button leads back to the service sheet because the window was opened from there.
    EXPECT_EQ(sheets, 1);
    // From the mail button it only restores.
    pane->bShowServiceView = false;
    pane->mailSerivceOpen(kFirstButton, mail);
    EXPECT_EQ(sheets, 1);
    // The button must be usable again after the window is closed, or the user could not try a
    // second time.
    EXPECT_TRUE(pane->btnMailSetting->isEnabled());
    // The first button applies the service and waits for the save, here until 30.5 s pass.
    answer = kFirstButton;
    pane->mailSerivceOpen(kFirstButton, mail);
    ASSERT_TRUE(pane->mailAddressCheck());
    EXPECT_TRUE(pane->mailAddressCheck()->isRunning());
    EXPECT_EQ(updates, 1);
    // Makes sure the wait has registered with the clock. Advancing earlier would pass the time
    // before anyone was waiting for it.
    ASSERT_TRUE(clock->waitForWaiters(1));
    // Moves the manual clock past the limit in one step; the check then ends through the event
    // loop, so the test waits for it.
    clock->advance(30.5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pane->mailAddressCheck()->isRunning(); }, 10000));
    // A save that ends ends the wait at once.
    pane->mailSerivceOpen(kFirstButton, mail);
    EXPECT_TRUE(pane->mailAddressCheck()->isRunning());
    // Stands for the end of the save. The signal must end the wait within the emit, as the next
    // line checks without running the event loop.
    emit pane->serviceChangeEnded();
    EXPECT_FALSE(pane->mailAddressCheck()->isRunning());
    QVDestinationForInternetController::cloudHooks() = hooks;
}

TEST_F(SettingForm, InternetPaneOpensConcurOnlyForTheExactName) {
    auto hooks = QVDestinationForInternetController::cloudHooks();
    auto& h = QVDestinationForInternetController::cloudHooks();
    QStringList opened;
    h.openConcur = [&](QVDestinationForInternetController*, const QString&) { opened << "concur"; };
    h.openFolderBrowser = [&](QVDestinationForInternetController*, const QString& service, const QString&,
                              const QString&, qint64) { opened << "browser " + service; };
    // The exact name, then one that differs in case and one with a space in front. The comparison
    // neither folds case nor trims, so the last two open the ordinary folder browser.
    for (const char* name : {"Concur", "concur", " Concur"}) {
        auto* form = open(QVProfileWndID::EditProfile, QVariant::fromValue(editState(serviceProfile(name))));
        // The pane has this profile's service (not the one of the form before it).
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const auto config = form->internetPane->activeConfig();
                return config && config->ExternalService->strValue == QString::fromLatin1(name);
            },
            10000));
        form->internetPane->serviceFolderChangeAction();
        delete host_;
        host_ = nullptr;
    }
    // The two spaces in the last entry are right: one separates the words and the other belongs to
    // the service's name.
    EXPECT_EQ(opened, (QStringList{"concur", "browser concur", "browser  Concur"}));
    QVDestinationForInternetController::cloudHooks() = hooks;
}
