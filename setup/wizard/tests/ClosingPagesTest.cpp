// The closing pages in process, offscreen: the tutorial video's address and where its two buttons
// lead, the import question's answers, the profile list's and the import's answers, the choice of
// the scanner to import from and the wait page's turning picture.

#include "QVClosingPages.h"
#include "QVWizardWindowController.h"

#include "qv/appkit/AppKit.h"
#include "qv/plist/QtPlist.h"
#include "qv/profiles/UserColors.h"
#include "qv/profiles/main/QVHelp.h"
#include "qv/strings/LocalizedString.h"
#include "qv/testing/WaitUntil.h"
#include "qv/wizard/SettingsFiles.h"
#include "qv/wizard/controls/ListViews.h"
#include "qv/wizard/controls/Surfaces.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>

using namespace qv::wizard;

namespace {

// Drives the last pages of the wizard in one process: a test moves the window to a page, presses a
// button, then checks the page index and the client's latest request, and gives the daemon's
// answers itself. The fixture shows a wizard that is set up for a new Plover and collects the
// addresses to be opened in a list. The import question is modal, so a timer started beforehand
// presses its button. The status file, the default locale and the help hooks outlive a test, so
// TearDown puts them back.
QApplication& app() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
    static int argc = 1;
    static char name[] = "qvwizard_closing_pages_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *a;
}

QString text(const char* key) {
    return qv::strings::localizedString(key);
}

// Answers the import question when it shows: presses its Yes or No as a user would. It answers
// while the returned timer lives, so a case that never meets the question leaves nothing behind to
// answer a later case's question (or to write to its flag after it is gone).
std::unique_ptr<QTimer> answerImportQuestionWith(const char* button, bool* asked) {
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(10);
    QTimer* t = timer.get();
    QObject::connect(t, &QTimer::timeout, [t, button, asked] {
        QWidget* panel = QApplication::activeModalWidget();
        // Another modal window, or none yet, leaves the timer running to look again 10 ms later.
        if (!panel || panel->objectName() != QLatin1String("QVImportProfilePanel")) return;
        *asked = true;
        // Stopped before the click, because the click may run events and the timer must not answer
        // a second time.
        t->stop();
        if (auto* b = panel->findChild<QAbstractButton*>(QString::fromLatin1(button))) b->click();
    });
    t->start();
    return timer;
}

// Where Tab goes from `from`: the next shown, enabled widget of the focus chain that takes Tab.
QWidget* nextTabStop(QWidget* from) {
    // The focus chain is a ring, so coming back to the start means that no other widget takes Tab.
    // Widgets count as visible only when their window is shown.
    for (QWidget* w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain())
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) return w;
    return nullptr;
}

// An invalid QVariant leaves its key out altogether, which is how the tests build incomplete
// records. The type is a QVariant too, so it can be given as text instead of a number.
QVariantMap scanner(const QVariant& name, const QVariant& type, const QVariant& serial,
                    const QVariantList& profiles = {}) {
    QVariantMap m{{"Profiles", profiles}};
    if (name.isValid()) m.insert("DeviceName", name);
    if (type.isValid()) m.insert("DeviceType", type);
    if (serial.isValid()) m.insert("DeviceSerialNo", serial);
    return m;
}

QVariantMap profile(const QString& name, qint64 colour) {
    return {{"Setting Name", name}, {"ProfileIcon", "001"}, {"UserColor", colour}};
}

// The controller holds a plain pointer to the client, so it has to be destroyed first. TearDown
// does this by hand, and the order of the members gives the same result.
class ClosingPages : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        QFile::remove(wizardStatusPlistPath());
        qv::appkit::AlertPresenter::setCurrent(std::make_unique<qv::appkit::RecordingAlertPresenter>());
        // The second function captures this fixture, so TearDown has to set an empty environment
        // before the fixture is gone.
        qv::profiles::QVHelp::setEnvironment(
            {[] { return false; }, [this](const QString& url) { opened << url; }});
        client = std::make_unique<QVCommunicationClient>(nullptr);
        c = std::make_unique<QVWizardWindowController>(client.get());
        // Reaching the end of the wizard must not quit the test program, so ending the application
        // does nothing here.
        c->terminateApplication = [] {};
        c->endAnswerTimeoutMs = 10;
        c->gWizardArguments = "-setup";
        c->willConnectDevice = DeviceType::Device_PLOVER;
        // This number has to turn up as CurrentDeviceSerialNo in the list and import requests, as
        // the scanner that receives the profiles.
        c->connectedDeviceInfo.DeviceSerialNo = "PLV-NEW";
        c->showWindow();
    }
    void TearDown() override {
        c.reset();
        client.reset();
        qv::appkit::AlertPresenter::setCurrent(nullptr);
        qv::profiles::QVHelp::setEnvironment({});
        QLocale::setDefault(QLocale::c());
        QFile::remove(wizardStatusPlistPath());
    }
    // A failed ASSERT leaves only this helper: the test is marked as failed, but its caller goes
    // on.
    static void setLoginFlag() { ASSERT_TRUE(writeWizardLaunchedStatusPlistForSocial()); }
    // The daemon's answer to the last request.
    void answer(QVariantMap reply) {
        // The session number comes from the latest request, so an answer has to be given before
        // another request is sent.
        reply.insert("SESSIONID", client->lastSessionID());
        client->receive(reply);
        QCoreApplication::processEvents();
    }
    // Only the latest request is seen here. Where the same action could already be in last place,
    // a test first sends XPCGetIsConnect as a marker.
    QString lastAction() const { return client->lastRequest().value("ACTION").toString(); }
    QVProfileImportFromOtherScannerController* importPage() const {
        return c->qvProfileImportFromOtherScannerController();
    }

    QStringList opened;
    std::unique_ptr<QVCommunicationClient> client;
    std::unique_ptr<QVWizardWindowController> c;
};

} // namespace

TEST_F(ClosingPages, TheVideoAddressByRegionLanguageAndModel) {
    struct Case {
        const char* region;
        const char* language;
        DeviceType model;
        const char* page;
        const char* model_code; // empty: no model in the address
    };
    // The Plover has a model name and the Finch has none, which gives the cases with and without a
    // model. The name itself is compared with this value; model_code only says whether one is
    // expected.
    const QString plover = getVedioTutorialDeviceName(DeviceType::Device_PLOVER);
    ASSERT_FALSE(plover.isEmpty());
    ASSERT_TRUE(getVedioTutorialDeviceName(DeviceType::Device_Finch).isEmpty());
    // The Japanese page needs both the region and the language: JP with en gets the English page,
    // and so does FR with fr.
    for (const Case& k : {Case{"JP", "ja", DeviceType::Device_PLOVER, "video_jp.html", "p"},
                          Case{"JP", "en", DeviceType::Device_PLOVER, "video_en.html", "p"},
                          Case{"FR", "fr", DeviceType::Device_PLOVER, "video_en.html", "p"},
                          Case{"US", "en", DeviceType::Device_Finch, "video_en.html", ""}}) {
        SCOPED_TRACE(std::string(k.region) + "/" + k.language);
        const QUrl url(QVVideoTutorialController::videoAddress(k.region, k.language, k.model));
        EXPECT_EQ(url.scheme(), "https");
        EXPECT_TRUE(url.path().endsWith(QStringLiteral("/quvindra/r/video/") + k.page))
            << url.path().toStdString();
        const QUrlQuery query(url);
        EXPECT_EQ(query.queryItemValue("v"), "200");
        EXPECT_EQ(query.queryItemValue("m"), *k.model_code ? plover : QString());
        // queryItemValue gives an empty string both for a missing item and for an empty one, so
        // this check makes sure that m is left out entirely.
        EXPECT_EQ(query.hasQueryItem("m"), *k.model_code != 0);
    }
    // Without a region or without a language there is no address at all, so the page has nothing
    // to open.
    EXPECT_TRUE(QVVideoTutorialController::videoAddress({}, "en", DeviceType::Device_PLOVER).isEmpty());
    EXPECT_TRUE(QVVideoTutorialController::videoAddress("US", {}, DeviceType::Device_PLOVER).isEmpty());
}

TEST_F(ClosingPages, TheVideoPageShowsInAnEligibleLocaleAndItsButtonsLeadAlike) {
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    // The import question follows ShowMessage alone: 1 asks and 0 does not, with or without the
    // login flag and for both buttons.
    struct Case {
        bool picture;
        bool loggedIn;
        qint64 showMessage;
        bool asked; // the import question
    };
    for (const Case& k :
         {Case{false, true, 1, true}, Case{true, true, 1, true}, Case{false, true, 0, false},
          Case{true, true, 0, false}, Case{false, false, 1, true}, Case{true, false, 0, false}}) {
        SCOPED_TRACE(testing::Message() << "picture " << k.picture << " login " << k.loggedIn
                                        << " ShowMessage " << k.showMessage);
        // The login flag lives in this file, so one written in an earlier round would otherwise
        // still count in a round without login.
        QFile::remove(wizardStatusPlistPath());
        if (k.loggedIn) setLoginFlag();
        c->connectedDeviceInfo.ShowMessage = k.showMessage;
        opened.clear();
        c->gotoVideoTutorialView();
        ASSERT_EQ(c->getWindowIndex(), WindowIndex::VideoTutorialView);
        auto* video = c->qvVideoTutorialController();
        EXPECT_EQ(video->txtTitle->text(), text("IDS_TITLE_VIDEO_TUTORIAL"));
        EXPECT_TRUE(video->btnNext->isHidden());
        // The keyboard goes Skip, picture, Skip.
        EXPECT_EQ(nextTabStop(video->btnSkip), video->btnVideoImage.data());
        EXPECT_EQ(nextTabStop(video->btnVideoImage), video->btnSkip.data());
        bool asked = false;
        // Started before the click, so that it is ready when the question opens. It is declared
        // after asked and so destroyed before it, which keeps the timer from writing to a flag
        // that is gone.
        const auto answering = answerImportQuestionWith("btnNo", &asked);
        (k.picture ? static_cast<QAbstractButton*>(video->btnVideoImage) : video->btnSkip)->click();
        // Waits only where a question is due; in the other cases the wait could end only by
        // running out of time.
        if (k.showMessage == 1) ASSERT_TRUE(qv::testing::waitUntil([&] { return asked; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(asked, k.asked);
        EXPECT_EQ(opened.size(), k.picture ? 1 : 0);
        // first() must not be called on an empty list, so a missing address is left to the size
        // check above.
        if (k.picture && !opened.isEmpty()) EXPECT_TRUE(opened.first().contains("video_jp.html"));
        // No is the end as without the question: the completion page.
        EXPECT_EQ(c->getWindowIndex(), WindowIndex::ConnectCompleteView);
        EXPECT_FALSE(c->window()->isHidden());
    }
}

TEST_F(ClosingPages, TheVideoStaysWhereTheLocaleNamesNoRegionAndNoVideoForTheHarrier) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The locale would allow the video, so it is the model alone that sends the Harrier straight
    // to the completion page.
    c->willConnectDevice = DeviceType::Device_HARRIER;
    c->gotoVideoTutorialView();
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::ConnectCompleteView);
    // A locale without a region and language: the picture opens nothing and the page stays.
    c->willConnectDevice = DeviceType::Device_PLOVER;
    c->setWizardWinodw(WindowIndex::VideoTutorialView);
    // Changed only after the page is up, so that just the click meets a locale with no region.
    QLocale::setDefault(QLocale::c());
    c->qvVideoTutorialController()->btnVideoImage->click();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::VideoTutorialView);
}

TEST_F(ClosingPages, YesAsksForTheListAndTheAnswersLeadOn) {
    // One scanner: the import starts at once with it; two: the choice page; none or a bad answer:
    // the completion page, which tells the daemon its window state.
    struct Case {
        const char* name;
        QVariantMap reply;
        WindowIndex page;
        const char* request;
    };
    const QVariantList one{scanner("Office", 50, "A1", {profile("Letters", 2)})};
    const QVariantList two{scanner("Office", 50, "A1", {profile("Letters", 2)}), scanner("Desk", 17, "B2")};
    // An answer counts only with both ERROR_CODE 0 and a list. The last case carries a good list
    // but no code, and still nothing is imported.
    for (const Case& k :
         {Case{"one",
               {{"ERROR_CODE", 0}, {"QVScannerList", one}},
               WindowIndex::ProfileInProcessView,
               "ACTION_DEVICE_PROFILE_IMPORT"},
          Case{"two",
               {{"ERROR_CODE", 0}, {"QVScannerList", two}},
               WindowIndex::ProfileImportFromOtherScannerView,
               "ACTION_DEVICE_SCANNER_PROFILELIST"},
          Case{"none known",
               {{"ERROR_CODE", 1}},
               WindowIndex::ConnectCompleteView,
               "ACTION_DAZU_WIZARD_STATE"},
          Case{"no list", {{"ERROR_CODE", 0}}, WindowIndex::ConnectCompleteView, "ACTION_DAZU_WIZARD_STATE"},
          Case{"no code",
               {{"QVScannerList", one}},
               WindowIndex::ConnectCompleteView,
               "ACTION_DAZU_WIZARD_STATE"}}) {
        SCOPED_TRACE(k.name);
        bool asked = false;
        const auto answering = answerImportQuestionWith("btnYes", &asked);
        // The question runs its own event loop inside this call, and the timer presses Yes there.
        // That is why asked can be checked as soon as the call returns.
        c->showImportProfileMsg();
        ASSERT_TRUE(asked);
        ASSERT_EQ(c->getWindowIndex(), WindowIndex::ProfileInProcessView);
        // The progress page serves two waits. Its title is hidden while the list is fetched and
        // shown once an import runs.
        EXPECT_TRUE(c->qvProfileInProcessController()->txtTitle->isHidden());
        ASSERT_EQ(lastAction(), "ACTION_DEVICE_SCANNER_PROFILELIST");
        EXPECT_EQ(client->lastRequest().value("CurrentDeviceSerialNo"), QVariant("PLV-NEW"));
        answer(k.reply);
        EXPECT_EQ(c->getWindowIndex(), k.page);
        // With two scanners the list request is still the latest, because nothing more is sent
        // until the user chooses. The other cases have sent a new request while handling the
        // answer.
        EXPECT_EQ(lastAction(), k.request);
        if (QString(k.request) == "ACTION_DEVICE_PROFILE_IMPORT") {
            // The only scanner in the list becomes the source without being picked by the user.
            EXPECT_EQ(client->lastRequest().value("SelectDeviceSerialNo"), QVariant("A1"));
            EXPECT_EQ(client->lastRequest().value("CurrentDeviceSerialNo"), QVariant("PLV-NEW"));
            EXPECT_FALSE(c->qvProfileInProcessController()->txtTitle->isHidden());
        }
    }
}

TEST_F(ClosingPages, EveryImportAnswerEndsOnTheCompletionPage) {
    for (const QVariantMap& reply : {QVariantMap{{"ERROR_CODE", 0}}, QVariantMap{{"ERROR_CODE", 1}},
                                     QVariantMap{{"ERROR_CODE", 2}}, QVariantMap{}}) {
        // The import request is sent only when a source scanner is set, so every round sets one.
        importPage()->selectedDeviceSerialNo = "A1";
        c->setWizardWinodw(WindowIndex::ProfileInProcessView);
        c->xpcProfileImport();
        ASSERT_EQ(lastAction(), "ACTION_DEVICE_PROFILE_IMPORT");
        answer(reply);
        EXPECT_EQ(c->getWindowIndex(), WindowIndex::ConnectCompleteView);
    }
    // No scanner chosen: nothing is asked, and the set-up ends all the same.
    importPage()->selectedDeviceSerialNo.reset();
    c->setWizardWinodw(WindowIndex::ProfileInProcessView);
    // The loop ended on the completion page, which had already sent the window state. Without this
    // marker the next check on that action could pass even if nothing new was sent.
    client->XPCGetIsConnect({}, {});
    c->xpcProfileImport();
    EXPECT_EQ(lastAction(), "ACTION_DAZU_WIZARD_STATE");
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::ConnectCompleteView);
}

TEST_F(ClosingPages, TheChoiceListsTheUsableScannersAndTheirProfiles) {
    auto* page = importPage();
    // Seven records, of which three can be chosen: the others lack a name, a type or a serial
    // number, or give the type as text.
    page->scannerList = {scanner("Office", 52, "A1", {profile("Letters", 2), profile("<b>Bills</b>", 99)}),
                         scanner("Office", 50, "A2", {profile("Cards", 4), profile("Photos", 99)}),
                         scanner("Office", 50, "A3"),
                         scanner(QVariant(), 50, "X"),
                         scanner("No type", QVariant(), "Y"),
                         scanner("No serial", 50, QVariant()),
                         scanner("Text type", "50", "Z")};
    // Builds the choice from scannerList and selects the first row, so the list has to be filled
    // before this call.
    page->setupPopButton();
    c->setWizardWinodw(WindowIndex::ProfileImportFromOtherScannerView);
    QStringList titles;
    for (int i = 0; i < page->popSelDevice->count(); ++i)
        titles << page->popSelDevice->itemText(i);
    // The scanner of type 52 has its serial number in the title, those of type 50 do not. A2 and
    // A3 therefore read the same and both must stay, so a row cannot be found by its title.
    EXPECT_EQ(titles, (QStringList{"Office-A1", "Office", "Office"}));
    EXPECT_TRUE(page->btnImport->isEnabled());
    EXPECT_EQ(page->selectedDeviceSerialNo, QString("A1"));
    EXPECT_EQ(page->btnCancel->text(), text("IDS_BTN_CANCEL"));
    // A Merlin's profiles: the tinted icon on a clear disc; no icon for an unknown colour. Names show
    // as plain text.
    const auto cell = [&](int row) {
        return qobject_cast<QVProfileListCellView*>(page->tableProfileList->cellWidget(row, 0));
    };
    // An ASSERT, since the checks below use cells 0 and 1 without testing them for null.
    ASSERT_EQ(page->tableProfileList->rowCount(), 2);
    EXPECT_EQ(cell(0)->txtProfileName->text(), "Letters");
    EXPECT_EQ(cell(1)->txtProfileName->textFormat(), Qt::PlainText);
    EXPECT_EQ(cell(0)->imgProfile->backColor, QColor(Qt::transparent));
    EXPECT_EQ(cell(0)->imgProfile->selDevType, 52);
    // The second profile has colour 99, which is not a known one: here it costs the profile its
    // icon.
    EXPECT_TRUE(cell(1)->imgProfile->image().isNull());
    // Another model's: a white icon on the profile's colour; no disc for an unknown colour.
    page->popSelDevice->setCurrentIndex(1);
    // Called by hand after the index is set, so the checks do not depend on which of the combo
    // box's signals leads here.
    page->popButtonChanged();
    EXPECT_EQ(page->selectedDeviceSerialNo, QString("A2"));
    // Cards was built with colour 4, which has to come out as the green of the user colours.
    EXPECT_EQ(cell(0)->imgProfile->backColor, qv::profiles::color(UserColor::green, false));
    EXPECT_EQ(cell(0)->imgProfile->selDevType, 50);
    // No value at all is different from the transparent colour of the type 52 scanner: with it no
    // disc is drawn.
    EXPECT_FALSE(cell(1)->imgProfile->backColor.has_value());
    // No profiles: nothing to import.
    page->popSelDevice->setCurrentIndex(2);
    page->popButtonChanged();
    EXPECT_EQ(page->tableProfileList->rowCount(), 0);
    EXPECT_FALSE(page->btnImport->isEnabled());
    page->popSelDevice->setCurrentIndex(0);
    page->popButtonChanged();
    // The button has to follow the chosen scanner in both directions, so going back to one with
    // profiles enables it again.
    EXPECT_TRUE(page->btnImport->isEnabled());
    // Import waits on the progress page for the daemon; Cancel imports nothing.
    page->btnImport->click();
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::ProfileInProcessView);
    EXPECT_FALSE(c->qvProfileInProcessController()->txtTitle->isHidden());
    EXPECT_EQ(lastAction(), "ACTION_DEVICE_PROFILE_IMPORT");
    EXPECT_EQ(client->lastRequest().value("SelectDeviceSerialNo"), QVariant("A1"));
    c->setWizardWinodw(WindowIndex::ProfileImportFromOtherScannerView);
    // Takes the place of the import request just sent, so that what is read after Cancel cannot be
    // left over from the import.
    client->XPCGetIsConnect({}, {});
    page->btnCancel->click();
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::ConnectCompleteView);
    EXPECT_EQ(lastAction(), "ACTION_DAZU_WIZARD_STATE");
}

TEST_F(ClosingPages, TheWaitPageTurnsOnOneTimerAndKeepsItsAngle) {
    auto* wait = c->qvProfileInProcessController();
    // 1 is the layout for a running import, with the title; 0 is the one for the plain wait,
    // without it.
    wait->updateLayout(1);
    EXPECT_FALSE(wait->txtTitle->isHidden());
    EXPECT_EQ(wait->txtInProcess->text(), text("IDS_PROFILE_IMP_MSG_IMPORT"));
    wait->updateLayout(0);
    EXPECT_TRUE(wait->txtTitle->isHidden());
    EXPECT_EQ(wait->txtInProcess->text(), text("IDS_PROGRESS_MSG"));
    c->setWizardWinodw(WindowIndex::ProfileInProcessView);
    // A QPointer turns null when its timer is deleted, so the comparison below shows that the same
    // timer is still alive and was not replaced by a new one.
    QPointer<QTimer> first = wait->timmer;
    ASSERT_TRUE(first);
    // A whole-number division: 1000 / 7 gives 142 ms between two steps.
    EXPECT_EQ(first->interval(), 1000 / 7);
    // Shown again while it turns: the same timer.
    c->setWizardWinodw(WindowIndex::ProfileInProcessView);
    EXPECT_EQ(wait->timmer, first);
    // The steps are called by hand with no event loop between them, so the timer adds none of its
    // own. The first step draws 0 degrees and each later one adds 12, so seven steps end at 6 * 12
    // = 72.
    for (int i = 0; i < 7; ++i)
        wait->repeatRotateWaitImage();
    const qreal angle = wait->rotationDegrees();
    EXPECT_DOUBLE_EQ(angle, 72.0);
    // Hidden: no timer; shown again it goes on from its angle.
    c->setWizardWinodw(WindowIndex::ConnectCompleteView);
    // Leaving the page drops the timer but not the angle, so nothing turns while the page is
    // hidden.
    EXPECT_FALSE(wait->timmer);
    c->setWizardWinodw(WindowIndex::ProfileInProcessView);
    ASSERT_TRUE(wait->timmer);
    wait->repeatRotateWaitImage();
    EXPECT_DOUBLE_EQ(wait->rotationDegrees(), 84.0);
    // Eight steps are done by now. With 22 more the thirtieth draws 29 * 12 = 348 degrees, and the
    // step after that would be 360, which has to start again at 0.
    for (int i = 0; i < 22; ++i)
        wait->repeatRotateWaitImage();
    // One turn is thirty steps: the next one draws it upright.
    wait->repeatRotateWaitImage();
    EXPECT_DOUBLE_EQ(wait->rotationDegrees(), 0.0);
}
