// The settings form in a host window under a private X server, bound to the real profile store: a
// recording reducer stands in for the add and edit windows' reducers, and a recording alert presenter
// answers the form's alerts. Screenshots match the goldens in tests/goldens within a tolerance.
#include "qv/profiles/settingform/CloudRequestService.h"
#include "qv/profiles/settingform/QVProfileContentController.h"

#include "dazu/common/UI/QVBorderTabView.h"
#include "dazu/common/UI/QVSwitcher.h"
#include "qv/appkit/AppKit.h"
#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/PopupFillers.h"
#include "qv/profiles/main/QVProfileIndicator.h"
#include "qv/profiles/store/ProfileStore.h"
#include "qv/testing/Goldens.h"

#include "QVReduxKit/Action.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <mutex>

using namespace qv::profiles;
using namespace qv::profiles::settingform;
using qv::testing::VirtualDisplay;
namespace A = add_edit_actions;

namespace {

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
    QString slice, type;
    AddEditPayload payload;
};
std::mutex heardMutex;
QList<Heard> heard;
QList<Heard> heardNow() {
    std::lock_guard lock(heardMutex);
    return heard;
}

constexpr char kSeed[] = "test-seed";

// The add and edit windows' slices: seeded whole, then each form action applied as the windows'
// reducers do (the display object dispatched becomes the slice's).
qv::redux::ReducerPtr<StateDict> recordingReducer(const QString& key) {
    return qv::redux::Reducer<StateDict>::make(
        key,
        [key](const std::optional<StateDict>& s, const qv::redux::Action& a) -> std::optional<StateDict> {
            StateDict d = s.value_or(StateDict{});
            if (a.type() == kSeed) {
                d[key] = a.payload();
                return d;
            }
            if (!a.type().startsWith("##QVReduxKit-AddEdit-")) return d;
            const auto p = a.payload().value<AddEditPayload>();
            {
                std::lock_guard lock(heardMutex);
                heard.append({key, a.type(), p});
            }
            auto apply = [&](auto state) {
                if (p.displayObject) state.qvDisplayObject = p.displayObject->copy();
                if (a.type() == A::UpdateForDocType || a.type() == A::UpdateDocType)
                    state.nAutoDocType = p.number;
                if (a.type() == A::UpdateErrorCode) state.uiError = UIError{p.number, {}};
                d[key] = QVariant::fromValue(state);
            };
            if (key == "EditProfile")
                apply(d.value(key).value<EditProfileState>());
            else
                apply(d.value(key).value<AddProfileState>());
            return d;
        });
}

QList<UIInfo> items(std::initializer_list<std::pair<qint64, const char*>> list) {
    QList<UIInfo> out;
    for (const auto& [v, t] : list)
        out << UIInfo(v, v, QString::fromLatin1(t));
    return out;
}

// A profile with the five document types' settings.
QSharedPointer<QVDisplayObject> displayObject(qint64 destination, qint64 destinationUI, qint64 docType) {
    auto d = QSharedPointer<QVDisplayObject>::create();
    d->SettingName->strValue = QStringLiteral("Receipts of the week");
    d->Explanation->strValue = QStringLiteral("Scans the receipts of the week.");
    d->DocType->content =
        items({{0, "Auto"}, {1, "Document"}, {2, "Business card"}, {3, "Receipt"}, {4, "Photo"}});
    d->DocType->value = docType;
    d->DestinationUI->content =
        items({{0, "Folder"}, {4, "Registered folder"}, {2, "Cloud service"}, {5, "Network folder"}});
    d->DestinationUI->value = destinationUI;
    d->Destination->value = destination;
    d->UseAISettings->isHidden = false;
    d->QCloudConfig->ExternalService->strValue = QStringLiteral("none");
    for (qint64 t = 1; t <= 5; ++t) {
        auto detail = QSharedPointer<QVDisplayModeDetail>::create();
        detail->DocType->value = t;
        detail->FileFormat->value = 1;
        detail->FileFormat->content = items({{1, "PDF"}, {5, "Single PDF"}, {6, "Split PDF"}, {2, "JPEG"}});
        detail->ColorMode->content = items({{1, "Colour"}, {2, "Grey"}});
        detail->ColorMode->value = 1;
        detail->ButtonDefination->content = items({{1, "Duplex"}, {2, "Simplex"}});
        detail->ButtonDefination->value = 1;
        detail->Resolutions->content = items({{1, "Low"}, {2, "Normal"}, {3, "High"}});
        detail->Resolutions->value = 2;
        detail->MukiHosei->content = items(
            {{0, "Off"}, {1, "Auto"}, {3, "180"}, {5, "90 right"}, {7, "90 left"}, {2, "90 right (both)"}});
        detail->AutoHosei->isHidden = t != 4;
        detail->QCloudConfig->ExternalService->strValue = QStringLiteral("none");
        d->DocDetails << detail;
    }
    return d;
}

class SettingForm : public ::testing::Test {
protected:
    void SetUp() override {
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        app();
        QApplication::setStyle(QStringLiteral("Fusion"));
        qv::testing::useGoldenFont();
        static bool installed = false;
        if (!installed) {
            installed = true;
            ProfileStore::appendProfileReducers(
                ProfileStore::shared().get(),
                {recordingReducer("EditProfile"), recordingReducer("AddProfile")});
            ProfileStore::registry().queue()->sync([] {});
        }
        auto presenter = std::make_unique<qv::appkit::RecordingAlertPresenter>(QString(), answer_);
        alerts_ = presenter.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
        {
            std::lock_guard lock(heardMutex);
            heard.clear();
        }
    }
    void TearDown() override {
        delete host_;
        qv::appkit::AlertPresenter::setCurrent(nullptr);
        QVCloudRequestService::setShared(nullptr);
    }

    void seed(const QString& slice, const QVariant& state) {
        ProfileStore::shared()->dispatch(
            qv::redux::makeAction<qv::redux::BaseAction>(QString(kSeed), slice, state));
    }
    EditProfileState editState(QSharedPointer<QVDisplayObject> d, bool mine = true) {
        EditProfileState s;
        s.qvDisplayObject = d;
        s.qvDisplayObjectCopy = d->copy();
        s.bCreateByUser = mine;
        s.selectProfileID = QStringLiteral("P1");
        QVProfile p;
        p.ProfileID = QStringLiteral("P1");
        p.SettingName = QStringLiteral("stored");
        s.qvAllProfiles << p;
        s.qvDevice.DeviceType = 19;
        return s;
    }
    // The form in its host window, loaded and filled from `state`.
    QVProfileContentController* open(QVProfileWndID id, const QVariant& state) {
        host_ = new QWidget;
        host_->setWindowTitle(QStringLiteral("Profile"));
        auto* scroll = new QScrollArea(host_);
        scroll->setGeometry(0, 0, 600, 500);
        form_ = new QVProfileContentController;
        form_->profileWndID = id;
        seed(id == QVProfileWndID::EditProfile ? "EditProfile" : "AddProfile", state);
        form_->loadViewIfNeeded();
        scroll->setWidget(form_);
        host_->resize(600, 500);
        host_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(host_));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !form_->txtProfileName->text().isEmpty(); }, 10000));
        return form_;
    }
    QList<Heard> waitHeard(qsizetype n) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return heardNow().size() >= n; }, 10000));
        return heardNow();
    }
    void settle() {
        ProfileStore::registry().queue()->sync([] {});
        QTest::qWait(50);
        QApplication::processEvents();
    }
    QImage shot() { return form_->grab().toImage(); }

    const int answer_ = 1; // the second button unless a test says otherwise
    qv::appkit::RecordingAlertPresenter* alerts_ = nullptr;
    QWidget* host_ = nullptr;
    QVProfileContentController* form_ = nullptr;
};

} // namespace

TEST_F(SettingForm, LoadsFromTheSliceAndEditsACopy) {
    auto d = displayObject(0, 4, 1);
    d->SettingName->strValue = QString(40, QLatin1Char('n'));
    auto* form = open(QVProfileWndID::EditProfile, QVariant::fromValue(editState(d)));
    EXPECT_EQ(form->txtProfileName->text(), QString(32, QLatin1Char('n')));
    EXPECT_EQ(form->selectProfile.SettingName, "stored");
    EXPECT_EQ(itemTag(form->popDocType, form->popDocType->currentIndex()), 1);
    EXPECT_EQ(itemTag(form->popDestination, form->popDestination->currentIndex()), 4);
    EXPECT_NE(form->qvDisplayObject.get(), d.get());

    // The same name: nothing dispatched and no edit bit.
    form->txtProfileName->setText(QString(40, QLatin1Char('n')));
    form->controlTextDidChange();
    settle();
    EXPECT_TRUE(heardNow().isEmpty());
    EXPECT_EQ(form->nProfileNameChanged, 0);

    // A typed name goes to the edit slice; the slice's object stays as it was.
    form->txtProfileName->setFocus();
    form->txtProfileName->selectAll();
    QTest::keyClicks(form->txtProfileName, "Cards");
    const auto h = waitHeard(1);
    EXPECT_EQ(h.first().slice, "EditProfile");
    EXPECT_EQ(h.first().type, A::UpdateControl);
    EXPECT_EQ(h.first().payload.number, 1);
    EXPECT_EQ(form->nProfileNameChanged & NAMEEDIT, NAMEEDIT);
    EXPECT_EQ(d->SettingName->strValue, QString(40, QLatin1Char('n')));

    // A state whose selected id matches nothing keeps the stored profile.
    auto s = editState(form->qvDisplayObject->copy());
    s.selectProfileID = QStringLiteral("nobody");
    seed("EditProfile", QVariant::fromValue(s));
    settle();
    EXPECT_EQ(form->selectProfile.ProfileID, "P1");
}

TEST_F(SettingForm, AnErrorIsShownOnceAndItsAnswerClearsIt) {
    auto s = editState(displayObject(0, 4, 1));
    s.uiError = UIError{27, {}};
    open(QVProfileWndID::EditProfile, QVariant::fromValue(s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alerts_->alerts().isEmpty(); }, 10000));
    EXPECT_EQ(alerts_->alerts().first().key, "IDS_DOCTYPE_CHANGE");
    const auto h = waitHeard(1);
    EXPECT_EQ(h.first().type, A::UpdateErrorCode);
    EXPECT_EQ(h.first().payload.number, 0);
    // Code 60 is the window's, not the form's.
    s.uiError = UIError{60, {}};
    seed("EditProfile", QVariant::fromValue(s));
    settle();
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
    EXPECT_EQ(form->keyLoop().join(' '), "proView window.btnHelp btnCancel btnSave");
}

TEST_F(SettingForm, AServiceProfilesTypeChangeAsksAndNoRestores) {
    auto* form = open(QVProfileWndID::AddProfile, [&] {
        AddProfileState s;
        s.qvDisplayObject = displayObject(2, 2, 1);
        s.qvDisplayObjectCopy = s.qvDisplayObject->copy();
        return QVariant::fromValue(s);
    }());
    form->popDocType->setCurrentIndex(2); // business card
    form->docTypeAction();
    ASSERT_EQ(alerts_->alerts().size(), 1);
    EXPECT_EQ(alerts_->alerts().first().key, "IDS_DOCTYPE_CHANGE");
    const auto h = waitHeard(1);
    EXPECT_EQ(h.first().slice, "AddProfile");
    EXPECT_EQ(h.first().type, A::UpdateForDocType);
    EXPECT_EQ(h.first().payload.displayObject->DocType->value, 1); // the copy from before
    EXPECT_EQ(form->nProfileNameChanged & NAMEAUTO, NAMEAUTO);
}

TEST_F(SettingForm, TheServiceAIAlertTurnsAIOffBeforeTheType) {
    QVProfileContentController::serviceList() = {{QStringLiteral("Plain"), {}, false, false}};
    auto d = displayObject(3, 3, 1);
    d->UseAISettings->value = 1;
    d->DocDetails[0]->QCloudConfig->ExternalService->strValue = QStringLiteral("Plain");
    auto* form = open(QVProfileWndID::EditProfile, QVariant::fromValue(editState(d)));
    form->popDocType->setCurrentIndex(0); // Auto
    form->docTypeAction();
    ASSERT_EQ(alerts_->alerts().size(), 1);
    EXPECT_EQ(alerts_->alerts().first().key, "IDS_ERRMSG_CPSP_ServiceChange");
    const auto h = waitHeard(2);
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
    for (const auto& detail : d->DocDetails)
        detail->Resolutions->value = 4;
    auto* form = open(QVProfileWndID::EditProfile, QVariant::fromValue(editState(d)));
    ASSERT_TRUE(form->uesAISwitch->isOn());
    QTest::mouseClick(form->uesAISwitch, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alerts_->alerts().isEmpty(); }, 10000));
    EXPECT_EQ(alerts_->alerts().first().key, "IDS_MSG_UPDATEDATA_FOR_AIOFFCHANGE");
    const auto h = waitHeard(1);
    const auto& sent = *h.first().payload.displayObject;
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
    auto* cloud = scripted.get();
    cloud->script(cloud_requests::kImageProcessingSetting, {false, true, {}});
    QVCloudRequestService::setShared(std::move(scripted));
    auto stored = displayObject(2, 2, 1);
    stored->ProfileID->strValue = QStringLiteral("P1"); // already in the cloud
    auto* form = open(QVProfileWndID::EditProfile, QVariant::fromValue(editState(stored)));
    form->popDocType->setCurrentIndex(3);
    form->docTypeAction();
    ASSERT_TRUE(QTest::qWaitFor([&] { return alerts_->alerts().size() == 2; }, 10000));
    EXPECT_EQ(alerts_->alerts().last().message, localizedString("IDS_MSG_INNERERROR"));
    EXPECT_EQ(QVProfileIndicator::Shared(QVProfileWndID::EditProfile).IndicatorCount(), 0);
    EXPECT_EQ(cloud->requests().size(), 1);

    // Failure: the local object is dispatched; closed form: the indicator still closes.
    CloudReply failed;
    cloud->script(cloud_requests::kImageProcessingSetting, {true, true, failed});
    form->popDocType->setCurrentIndex(4);
    form->docTypeAction();
    const auto h = waitHeard(1);
    EXPECT_EQ(h.last().type, A::UpdateForDocType);
    EXPECT_EQ(h.last().payload.displayObject->DocType->value, 4);
    form->popDocType->setCurrentIndex(1);
    form->docTypeAction();
    delete host_;
    host_ = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return QVProfileIndicator::Shared(QVProfileWndID::EditProfile).IndicatorCount() == 0; },
        10000));
}

TEST_F(SettingForm, TheServiceItemChecksTheAccountFirst) {
    struct Row {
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
        reply.userInfo = {{"result", r.result}};
        scripted->script(cloud_requests::kAccountInfo, {true, true, reply});
        QVCloudRequestService::setShared(std::move(scripted));
        auto* form =
            open(QVProfileWndID::EditProfile, QVariant::fromValue(editState(displayObject(0, 4, 1))));
        const qsizetype before = alerts_->alerts().size();
        form->popDestination->setCurrentIndex(2); // the service item
        form->destinationAction();
        EXPECT_EQ(itemTag(form->popDestination, form->popDestination->currentIndex()), 4); // back at once
        ASSERT_TRUE(QTest::qWaitFor([&] { return alerts_->alerts().size() > before; }, 10000));
        const auto& alert = alerts_->alerts().last();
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
    fine.userInfo = {{"result", 0}};
    scripted->script(cloud_requests::kAccountInfo, {true, true, fine});
    QVCloudRequestService::setShared(std::move(scripted));
    alerts_->setAnswer(0);
    auto* form = open(QVProfileWndID::EditProfile, QVariant::fromValue(editState(displayObject(0, 4, 3))));
    form->popDestination->setCurrentIndex(2);
    form->destinationAction();
    const auto h = waitHeard(2);
    EXPECT_EQ(alerts_->alerts().last().key, "IDS_MSG_DESTINATION_CHANGE");
    EXPECT_EQ(h[0].type, A::UpdateDocType);
    EXPECT_EQ(h[0].payload.number, 1);
    EXPECT_EQ(h[1].type, A::UpdateControl);
    EXPECT_EQ(h[1].payload.number, 5);
    EXPECT_EQ(h[1].payload.displayObject->Destination->value, 2);
    EXPECT_EQ(form->nProfileNameChanged & NAMEAUTO, NAMEAUTO);
}

TEST_F(SettingForm, ToTheRegisteredFolderAsksOnlyForALongHead) {
    for (const int head : {64, 70}) {
        auto d = displayObject(0, 0, 1);
        d->NotRegisterToDazu->value = 1;
        d->DocDetails[0]->FileNamingMethod->value = 2;
        d->DocDetails[0]->FileNameHead->strValue = QString(head, QLatin1Char('h'));
        auto* form = open(QVProfileWndID::EditProfile, QVariant::fromValue(editState(d)));
        const qsizetype alertsBefore = alerts_->alerts().size();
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
            EXPECT_EQ(sent.DocDetails[0]->FileNameHead->strValue->size(), 70);
        }
        delete host_;
        host_ = nullptr;
    }
}

TEST_F(SettingForm, ATabClickTellsTheStoreOnce) {
    auto* form = open(QVProfileWndID::AddProfile, [&] {
        AddProfileState s;
        s.qvDisplayObject = displayObject(0, 4, 0);
        s.qvDisplayObjectCopy = s.qvDisplayObject->copy();
        return QVariant::fromValue(s);
    }());
    form->tabView->selectTabViewItemAt(2);
    auto h = waitHeard(1);
    EXPECT_EQ(h.first().slice, "AddProfile");
    EXPECT_EQ(h.first().type, A::UpdateDocType);
    EXPECT_EQ(h.first().payload.number, 3);
    settle();
    EXPECT_EQ(heardNow().size(), 1); // the reload selects the same tab without a second dispatch
    EXPECT_EQ(form->nAutoDocType, 3);
    // Auto refuses the unclassified tab.
    form->tabView->selectTabViewItemAt(4);
    settle();
    EXPECT_EQ(heardNow().size(), 1);
    EXPECT_EQ(form->tabView->indexOfTabViewItem(form->tabView->selectedTabViewItem()), 2);
}

TEST_F(SettingForm, ArabicMirrorsOnceAndNarrowsTheContent) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    auto* form = open(QVProfileWndID::EditProfile, QVariant::fromValue(editState(displayObject(0, 4, 1))));
    EXPECT_EQ(form->width(), form->parentWidget()->width() - 15);
    const QRect name = form->txtProfileName->geometry();
    EXPECT_LT(name.x(), form->width() - name.right()); // the name field now stands on the left
    const QRect help = form->btnHelp->geometry();
    form->updateControlPostion(); // a second pass gives the same frames
    EXPECT_EQ(form->txtProfileName->geometry(), name);
    EXPECT_EQ(form->btnHelp->geometry(), help);
    EXPECT_EQ(form->btnHelp->layoutDirection(), Qt::RightToLeft);
    qv::testing::compareWithGolden(shot(), QStringLiteral(QV_GOLDEN_DIR), "form-arabic");
    QLocale::setDefault(before);
}

TEST_F(SettingForm, TheScanSettingTabShowsTheDetailOnShow) {
    auto d = displayObject(0, 4, 1);
    auto document = d->DocDetails[0];
    document->FileSplit->value = 0;        // PDF without split
    document->ButtonDefination->value = 2; // simplex
    document->MukiHosei->value = 2;        // a duplex rotation
    auto* form = open(QVProfileWndID::EditProfile, QVariant::fromValue(editState(d, false)));
    EXPECT_EQ(itemTag(form->popFileFormat, form->popFileFormat->currentIndex()),
              5); // single PDF, read-only too
    auto mine = editState(d);
    seed("EditProfile", QVariant::fromValue(mine));
    settle();
    EXPECT_EQ(itemTag(form->popRotation, form->popRotation->currentIndex()), 5);
    EXPECT_FALSE(form->txtTitlePath->text().isEmpty());
    EXPECT_FALSE(form->popColor->isHidden());
    // The photo tab: no colour, quality, format or title path; scan side and rotation stay.
    mine.nAutoDocType = 4;
    seed("EditProfile", QVariant::fromValue(mine));
    settle();
    EXPECT_TRUE(form->chkAutoHosei->isVisibleTo(form));
    for (QWidget* w : {static_cast<QWidget*>(form->popColor), static_cast<QWidget*>(form->popQuality),
                       static_cast<QWidget*>(form->popFileFormat), static_cast<QWidget*>(form->txtTitlePath)})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    EXPECT_FALSE(form->popScanSide->isHidden());
    EXPECT_FALSE(form->popRotation->isHidden());
}

TEST_F(SettingForm, Screenshots) {
    struct Shot {
        const char* name;
        qint64 destination, destinationUI, docType;
    };
    for (const Shot& s :
         {Shot{"form-folder", 0, 4, 1}, Shot{"form-cloud", 3, 3, 0}, Shot{"form-network-folder", 4, 5, 1}}) {
        open(QVProfileWndID::EditProfile,
             QVariant::fromValue(editState(displayObject(s.destination, s.destinationUI, s.docType))));
        QApplication::processEvents();
        qv::testing::compareWithGolden(shot(), QStringLiteral(QV_GOLDEN_DIR), s.name);
        delete host_;
        host_ = nullptr;
    }
}
