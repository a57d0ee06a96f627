// The preferences window's OCR page and custom currency window on a private X server over the real
// profile store, a scripted scan daemon saving what it is sent: the language lists per document kind
// from the test language module, their selection from the slice, the saves, the currency list with
// the user's own code, and the custom code's window opened and closed through the store; the
// Application page's list, its Setting button, the cover while a settings program runs and the
// settings a settings module leaves behind.
#include "qv/preferences/controller/QVApplicationSettingViewController.h"
#include "qv/preferences/controller/QVCustomCurrencyWindowController.h"
#include "qv/preferences/controller/QVMultiTaxViewController.h"
#include "qv/preferences/controller/QVOCRSettingViewController.h"
#include "qv/preferences/state/PreferencesMainActionCreator.h"
#include "qv/preferences/state/PreferencesMainReducer.h"
#include "qv/preferences/window/PreferencesAppState.h"
#include "qv/preferences/window/PreferencesViewUtilities.h"
#include "qv/preferences/window/QVPreferencesMainController.h"
#include "qv/preferences/window/QVPreferencesMainWindowController.h"
#include "qv/profiles/OCRLanguages.h"
#include "qv/profiles/Profile.h"
#include "qv/profiles/main/QVAppSettingCtl.h"
#include "qv/profiles/store/ProfileStore.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "QVReduxKit/Action.h"
#include "qv/appkit/AppKit.h"
#include "qv/appkit/QVAlertDialog.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/DBusFixture.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/TestEnv.h"

#include "dazu/QVCommunicationClient.h"
#include "dazu/common/QVCoverView.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/launch/Launch.h"
#include "qv/strings/LocalizedString.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace qv::preferences;
using qv::profiles::QVComSetting;
using qv::testing::VirtualDisplay;

namespace {

// Creates the application on the first call and returns the same one afterwards, since a process
// can have only one. SetUp calls it after the display has been checked.
QApplication* app() {
    static QApplication* a = [] {
        // QApplication keeps a reference to argc and uses argv for as long as it lives, so both
        // must outlast this lambda.
        static int argc = 1;
        static char name[] = "qvpreferences_pages_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv); // lives to the end of the program
    }();
    return a;
}

// The empty block waits its turn behind work already on the store's queue; after that, the events
// which that work posted to this thread are handled. The other order would leave those events
// pending. It is one round only, so longer chains are awaited with qWaitFor.
void settle() {
    qv::profiles::ProfileStore::registry().queue()->sync([] {});
    QApplication::processEvents();
}

// Reads the settings out of the store's current state, not from a page or the daemon. The result
// is empty when there is no state, and many callers use it without a test, which relies on store()
// having run before.
std::optional<QVComSetting> storedCommon() {
    const auto state = qv::profiles::QVProfileCommon::currentState();
    if (!state) return std::nullopt;
    return qv::profiles::comSettingFrom(
        state->value(kPreferenceCommonKey).toMap().value(PREFERENCESINFO_KEY_COMMON));
}

// Puts the settings into the state directly, without a save by a page, and settles so that the
// change has gone through before the test continues.
void store(const QVComSetting& common) {
    qv::profiles::ProfileStore::shared()->dispatch(PreferencesMainActionCreator::updateCommonSetting(common));
    settle();
}

// The outcome is found once per process and kept, a failure included. Every scripted daemon needs
// this connection first.
bool busConnected() {
    static const bool connected = [] {
        std::string error;
        if (!qv::testing::ensureSessionBus(&error)) return false;
        // Stays -1 if the callback never reports, so no answer counts as no connection.
        int code = -1;
        qv::dazu::qvCommunicateClient().connectXPC([&](const auto& e) { code = e.code; });
        return code == 0;
    }();
    return connected;
}

// The scan daemon as a scripted peer that saves every settings save with `code`.
std::unique_ptr<qv::testing::BusPeer> daemonAnswering(int code = 0) {
    EXPECT_TRUE(busConnected());
    // The first rule puts the error code into the answer and the second sends it. The peer plays
    // the daemon for as long as the returned pointer is kept, so each test holds it in a variable
    // to its end.
    auto p = std::make_unique<qv::testing::BusPeer>(
        QStringLiteral("QvhResident"),
        QStringList{"--name", "QVXPC_PROCESS_DEVICE", "--on",
                    QStringLiteral("ACTION_ENVSETTING_SAVE set ERROR_CODE %1").arg(code), "--on",
                    "ACTION_ENVSETTING_SAVE reply"});
    // A save sent before the peer is ready would not be recorded, so the tests go on only after
    // this.
    EXPECT_TRUE(p->ready());
    return p;
}

// Returns the common settings of each recorded save in order of arrival and skips records of other
// actions. Tests use the size of the list to show that something was saved once or not at all.
QList<QVariantMap> saves(qv::testing::BusPeer& peer) {
    QList<QVariantMap> out;
    for (const QVariant& r : peer.records())
        if (r.toMap().value("ACTION") == "ACTION_ENVSETTING_SAVE") out << r.toMap().value("Common").toMap();
    return out;
}

// Separators carry no data and are left out, so the list can be shorter than count().
QList<qint64> tags(const QComboBox* b) {
    QList<qint64> out;
    for (int i = 0; i < b->count(); ++i)
        if (b->itemData(i).isValid()) out << b->itemData(i).toLongLong();
    return out;
}

// -100 means that nothing is selected. It cannot be -1, which one test uses as the tag of a real
// item.
qint64 selectedTag(const QComboBox* b) {
    return b->currentIndex() < 0 ? -100 : b->itemData(b->currentIndex()).toLongLong();
}

// Chooses the item tagged `tag` as the user does: the pop-up's activation.
void choose(QComboBox* b, qint64 tag) {
    for (int i = 0; i < b->count(); ++i)
        if (b->itemData(i).isValid() && b->itemData(i).toLongLong() == tag) {
            // The index is set first, so that a handler of the signal already sees the new choice.
            b->setCurrentIndex(i);
            // Setting the index from code does not emit activated, so the signal is sent by hand.
            emit b->activated(i);
            return;
        }
    // Records a failure and lets the test run on, unlike an assertion.
    ADD_FAILURE() << "no item tagged " << tag;
}

// The installed recognition languages, from the test language module.
// `checkError` other than 0: the base package is missing.
void installLanguages(std::initializer_list<int> ids, int checkError = 0) {
    // One file serves the whole process and is written anew on each call. The environment variable
    // set below tells the test module where it lies.
    static const QString packages =
        QString::fromStdString(qv::testing::makeTempDir("ocrpackages")) + "/packages.plist";
    QVariantList records;
    for (int id : ids)
        records << QVariantMap{
            {"ID", id}, {"Name", QStringLiteral("Language %1").arg(id)}, {"bMarkerOCR", 0}};
    // In a helper, an assertion leaves only the helper: the test continues with the failure
    // recorded.
    ASSERT_TRUE(qv::plist::writePlist(packages,
                                      QVariantMap{{"Languages", records}, {"CheckError", checkError}},
                                      qv::plist::Format::Binary));
    ::setenv("QV_FAKE_OCR_PACKAGES", packages.toLocal8Bit().constData(), 1);
    ::setenv("QV_LIBRARY_DIR", QV_FAKE_OCR_DIR, 1);
    // Done after the variables are set, so that the next use opens the module in the new folder
    // instead of going on with the one already held.
    qv::profiles::releaseOCRHandle();
}

void noLanguageModule() {
    static const std::string empty = qv::testing::makeTempDir("nolib");
    ::setenv("QV_LIBRARY_DIR", empty.c_str(), 1);
    // The variable points to an empty folder and is not merely removed, so no module can be found
    // there. The module already held is let go, or it would go on answering.
    qv::profiles::releaseOCRHandle();
}

// Shared ground for all tests: a virtual display, a fixed look, the store with the preferences
// reducer, and a presenter that records alerts and answers them without showing anything.
class PreferencePages : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before app(), because QApplication ends the process when it finds no display. A
        // machine without one skips the tests.
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        app();
        // A fixed style and font make the pictures comparable with the stored ones on any desktop.
        QApplication::setStyle(QStringLiteral("Fusion"));
        qv::testing::useGoldenFont();
        ASSERT_TRUE(qv::profiles::ProfileStore::shared());
        registerPreferencesReducer();
        settle();
        // The answer is the index of a button, 0 being the first. It stays in force until
        // setAnswer changes it.
        auto presenter = std::make_unique<qv::appkit::RecordingAlertPresenter>(QString(), 0);
        // The plain pointer is taken before ownership moves to AlertPresenter, and tests use it to
        // read alerts and set answers.
        alerts_ = presenter.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
    }
    void TearDown() override {
        // The presenter behind alerts_ is replaced here, so the pointer must not be used after
        // this.
        qv::appkit::AlertPresenter::setCurrent(nullptr);
        // The module and its folder are given up, so that the next test does not start with these
        // languages.
        qv::profiles::releaseOCRHandle();
        ::unsetenv("QV_LIBRARY_DIR");
        ::unsetenv("QV_FAKE_OCR_PACKAGES");
    }
    qv::appkit::RecordingAlertPresenter* alerts_ = nullptr;
};

} // namespace

TEST_F(PreferencePages, OcrLanguagesPerDocumentKindSelectedAndSaved) {
    // The four numbers are the installed languages. The expected lists below hold them together
    // with entries that do not come from the packages.
    installLanguages({1, 10, 12, 302});
    QVComSetting common;
    common.OCRLang.Document = 12;
    common.OCRLang.Card = 1;
    common.OCRLang.Receipt = 1003;
    store(common);
    auto daemon = daemonAnswering();
    QVOCRSettingViewController page;
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    page.updateOCRPopButton();
    // The order is the page's own and not numeric. 302 is offered for documents but not for cards,
    // and the receipt list does not repeat the installed numbers.
    EXPECT_EQ(tags(page.btnDocument), (QList<qint64>{99, 10, 12, 1, 302, 9999}));
    EXPECT_EQ(tags(page.btnCard), (QList<qint64>{99, 10, 12, 1, 9999}));
    EXPECT_EQ(tags(page.btnReceipt),
              (QList<qint64>{1000, 1001, 1002, 1003, 1005, 1015, 1009, 1013, 1014, 9999}));
    // The selection follows the state a little later than the lists are filled, so it is awaited.
    // Once the receipt's is right, the other two are read without waiting.
    ASSERT_TRUE(QTest::qWaitFor([&] { return selectedTag(page.btnReceipt) == 1003; }, 10000));
    EXPECT_EQ(selectedTag(page.btnDocument), 12);
    EXPECT_EQ(selectedTag(page.btnCard), 1);
    EXPECT_TRUE(page.btnDocument->isEnabled());

    // A choice saves the whole language record with that kind changed; the page follows the state.
    choose(page.btnCard, 10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedCommon()->OCRLang.Card == 10; }, 20000));
    // One choice must cause exactly one save. The lines below find 12 and 1003 unchanged in it,
    // which shows that the other two kinds travel along and are not lost.
    ASSERT_EQ(saves(*daemon).size(), 1);
    const QVariantMap sent = saves(*daemon)[0].value("OCRLang").toMap();
    EXPECT_EQ(sent.value("Document").toLongLong(), 12);
    EXPECT_EQ(sent.value("Card").toLongLong(), 10);
    EXPECT_EQ(sent.value("Receipt").toLongLong(), 1003);
    // Both the page's remembered number and the pop-up must reach 10; the first alone would not
    // show that the user sees the new choice.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return page.iCardIndex == 10 && selectedTag(page.btnCard) == 10; }, 10000));

    // The further-languages item saves nothing, says where to add them and puts the choice back.
    page.btnDocument->addItem(QStringLiteral("Other"), QVariant::fromValue(qint64(-1)));
    const qsizetype shown = alerts_->alerts().size();
    // The item tagged -1 was added by hand just above, so the case does not depend on which
    // languages are installed. The page has to return to 12, the document language still saved.
    choose(page.btnDocument, -1);
    settle();
    EXPECT_EQ(selectedTag(page.btnDocument), 12);
    ASSERT_EQ(alerts_->alerts().size(), shown + 1);
    EXPECT_EQ(alerts_->alerts().last().key, "IDS_MSG_OCR_ADDOTHERINFO")
        << alerts_->alerts().last().key.toStdString();
    EXPECT_EQ(saves(*daemon).size(), 1);

    // Without the language module the three pop-ups are disabled.
    noLanguageModule();
    // Taking the module away changes nothing in the state, so the page would not notice by itself
    // and is told to fill its lists again.
    page.updateOCRPopButton();
    for (QComboBox* b : {page.btnDocument, page.btnCard, page.btnReceipt}) {
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        EXPECT_EQ(b->count(), 0) << b->objectName().toStdString();
    }
    // The currency list needs no recognition packages and stays usable.
    EXPECT_TRUE(page.currencyPopBtn->isEnabled());
}

// Opened on no page, the window checks the recognition packages against the settings' languages.
TEST_F(PreferencePages, OpeningChecksTheRecognitionPackages) {
    using Setting = qv::profiles::QVProfileError::QVSettingErrorCode;
    // Turns an error code into the message key that the presenter records, so the table can name
    // the error and not the text key.
    const auto key = [](Setting code) {
        qv::profiles::QVProfileError e;
        e.value = code;
        return e.generateMsgMode().strInfo;
    };
    // module and checkError set up the packages, document and receipt are the saved languages.
    // alerts is the exact list expected, in order, and saved tells whether defaults must reach the
    // daemon.
    struct Case {
        const char* what;
        bool module;
        int checkError;
        qint64 document, receipt;
        QStringList alerts;
        bool saved;
    };
    // In the second row 302 is not among the installed 1, 10 and 12, and the receipt language is
    // 1004. The same message is expected twice, once for each of the two, while a single save
    // covers both.
    const Case cases[] = {
        {"no language module", false, 0, 12, 1003, {key(Setting::englishPackageNotExist)}, false},
        {"two languages missing",
         true,
         0,
         302,
         1004,
         {key(Setting::languagePackageError), key(Setting::languagePackageError)},
         true},
        {"every language installed", true, 0, 12, 1003, {}, false},
        // Its first button starts the online updater, which is not installed here.
        {"no base package",
         true,
         3,
         12,
         1003,
         {key(Setting::basePackageError), qv::strings::localizedString("IDS_Error_OnlineUpdateAppNotFound")},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The packages and the stored settings must be in place before the window opens, since the
        // check happens on opening.
        if (c.module)
            installLanguages({1, 10, 12}, c.checkError);
        else
            noLanguageModule();
        QVComSetting common;
        common.OCRLang.Document = c.document;
        common.OCRLang.Card = 1;
        common.OCRLang.Receipt = c.receipt;
        store(common);
        auto daemon = daemonAnswering();
        // Each case gets its own controller. loadSettings answers at once with nothing, so the
        // window opens with the settings already in the store.
        QVPreferencesMainController controller([] { return PreferencesWindowEnvironment{}; });
        controller.onWindowClosed = [] {};
        controller.loadSettings = [](QVPreferencesMainController::SettingsDone done) { done(std::nullopt); };
        // The presenter keeps the alerts of earlier cases. shown() counts from this position and
        // so lists those of the present case only.
        const qsizetype before = alerts_->alerts().size();
        // No param is set, which means that no page is asked for. The check may then choose the
        // page itself.
        PreWndActionParam open;
        open.windowID = PreferenceState::preferenceWindow;
        open.action = PreWndAction::open;
        qv::profiles::ProfileStore::shared()->dispatch(PreferencesMainActionCreator::windowAction(open));
        ASSERT_TRUE(QTest::qWaitFor([&] { return controller.openWindow() != nullptr; }, 10000));
        auto* w = controller.preferencesController();
        const auto shown = [&] {
            QStringList out;
            for (qsizetype i = before; i < alerts_->alerts().size(); ++i)
                out << alerts_->alerts()[i].key;
            return out;
        };
        // When something is wrong, the window must have moved to the OCR page, where the languages
        // can be changed.
        if (!c.alerts.isEmpty()) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return shown().size() == c.alerts.size(); }, 20000))
                << shown().join(" ").toStdString();
            EXPECT_EQ(w->selectedItemIdentifier(), PreferencesToolbarID::OCR);
        }
        if (c.saved) {
            // Both languages get their defaults in one save.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !saves(*daemon).isEmpty(); }, 20000));
            const QVariantMap lang = saves(*daemon).first().value("OCRLang").toMap();
            // Only the replacement is checked, not which default was taken. Card 1 is installed
            // and has to stay as it was.
            EXPECT_NE(lang.value("Document").toLongLong(), 302);
            EXPECT_NE(lang.value("Receipt").toLongLong(), 1004);
            EXPECT_EQ(lang.value("Card").toLongLong(), 1);
        }
        // The check has run (it was queued before the window showed): nothing more is shown or saved.
        settle();
        // Compared again in full after settling, so an alert that arrives late and was not
        // expected is caught too.
        EXPECT_EQ(shown(), c.alerts);
        if (c.alerts.isEmpty()) EXPECT_EQ(w->selectedItemIdentifier(), PreferencesToolbarID::Basic);
        // Also covers the cases without a save, where the daemon must have received nothing.
        EXPECT_EQ(saves(*daemon).size(), c.saved ? 1 : 0);
        w->window()->close();
        // The window must be gone before the next case, because the controllers listen to the same
        // store.
        ASSERT_TRUE(QTest::qWaitFor([&] { return controller.openWindow() == nullptr; }, 10000));
    }
}

TEST_F(PreferencePages, CurrencyListKeepsTheCustomCode) {
    QVComSetting common;
    // The stored default is "CUS" when the user's own code is in use, and the code itself is kept
    // apart. The page shows the pair as item 15 with the text "ABC".
    common.ReceiptSetting.CustomCurrency = "ABC";
    common.ReceiptSetting.DefaultCurrency = "CUS";
    store(common);
    auto daemon = daemonAnswering();
    QVOCRSettingViewController page;
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ASSERT_TRUE(QTest::qWaitFor([&] { return selectedTag(page.currencyPopBtn) == 15; }, 10000));
    // Thirteen built-in currencies come first, then 15 for the custom code; 14 is not used as a
    // tag. With the separator, which has no tag, that makes the fifteen items counted below.
    EXPECT_EQ(tags(page.currencyPopBtn), (QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15}));
    EXPECT_EQ(page.currencyPopBtn->itemText(0), qv::strings::localizedString("IDS_SETTING_CURRENCY_AUD"));
    EXPECT_EQ(page.currencyPopBtn->count(), 15) << "a separator before the custom code";
    EXPECT_EQ(page.currencyPopBtn->currentText(), "ABC");
    // The picture is passed as a function, so it can be taken again until the page has settled.
    qv::testing::compareWithGoldenOnceSettled([&] { return page.grab().toImage(); },
                                              QStringLiteral(QV_GOLDEN_DIR), "ocr-page-custom-currency");
    {
        // Right to left the three boxes change sides.
        const QLocale before;
        // The default locale is Arabic only while the page is built, since the direction is
        // decided there. It is put back before anything is shown, so the rest of the test is not
        // affected.
        QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
        QVOCRSettingViewController arabic;
        QLocale::setDefault(before);
        // The same size as the first page, which keeps the two pictures comparable.
        arabic.resize(page.size());
        arabic.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&arabic));
        ASSERT_TRUE(QTest::qWaitFor([&] { return selectedTag(arabic.currencyPopBtn) == 15; }, 10000));
        EXPECT_EQ(arabic.boxReceipt->layoutDirection(), Qt::RightToLeft);
        // Right to left, the pop-up lies to the left of its caption. Both positions are converted
        // to page coordinates first, as the widgets may have different parents.
        EXPECT_LT(arabic.currencyPopBtn->mapTo(&arabic, QPoint()).x(),
                  arabic.txtCurrencyEx->mapTo(&arabic, QPoint()).x());
        qv::testing::compareWithGoldenOnceSettled([&] { return arabic.grab().toImage(); },
                                                  QStringLiteral(QV_GOLDEN_DIR),
                                                  "ocr-page-custom-currency-arabic");
    }

    // USD keeps the custom code and its item.
    choose(page.currencyPopBtn, 13);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return storedCommon()->ReceiptSetting.DefaultCurrency == "USD"; }, 20000));
    // Choosing a built-in currency must not wipe the user's code, so the save carries both values.
    const QVariantMap sent = saves(*daemon).last().value("ReceiptSetting").toMap();
    EXPECT_EQ(sent.value("Default Currency").toString(), "USD");
    EXPECT_EQ(sent.value("Custom Currency").toString(), "ABC");
    ASSERT_TRUE(QTest::qWaitFor([&] { return selectedTag(page.currencyPopBtn) == 13; }, 10000));
    EXPECT_EQ(tags(page.currencyPopBtn).last(), 15);

    // A change of other settings does not refresh the page (once the save's own changes are in).
    settle();
    // Moves the pop-up without the activated signal, so nothing is saved. A refresh of the page
    // would set it back to USD, so an index that stays at 0 proves that there was none.
    page.currencyPopBtn->setCurrentIndex(0);
    QVComSetting other = *storedCommon();
    // Flipping the value makes sure that the settings really differ from those stored.
    other.AutoStart = other.AutoStart ? 0 : 1;
    store(other);
    QApplication::processEvents();
    EXPECT_EQ(page.currencyPopBtn->currentIndex(), 0);

    // A default that is no code, or the custom item without a code, selects nothing.
    for (const char* d : {"", "XYZ"}) {
        QVComSetting c = *storedCommon();
        c.ReceiptSetting.DefaultCurrency = d;
        // Without a code there is no custom item to fall back on, so neither an empty default nor
        // an unknown one finds an item. The index -1 is a pop-up without a selection.
        c.ReceiptSetting.CustomCurrency = "";
        store(c);
        ASSERT_TRUE(QTest::qWaitFor([&] { return page.currencyPopBtn->currentIndex() == -1; }, 10000)) << d;
    }
}

TEST_F(PreferencePages, ReceiptBoxWithTheInvoiceReader) {
    QVOCRSettingViewController page;
    page.resize(600, 600);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // Checked before the source is changed, so that the note seen later is known to come from it.
    EXPECT_FALSE(page.txtReceiptDesc->isVisible());
    // The page asks this source when it is shown, so hiding and showing it again is enough to
    // apply the new answer.
    setCondorEZRAddSource([] { return true; });
    page.hide();
    page.show();
    // Put back right after the page was shown, before any check can fail, so that later tests do
    // not inherit it. The page keeps what it has read.
    setCondorEZRAddSource({});
    EXPECT_EQ(page.boxReceipt->title(), qv::strings::localizedString("IDS_DOCTYPERECEIPTAE_SIMPLE"));
    EXPECT_TRUE(page.txtReceiptDesc->isVisible());
    EXPECT_EQ(page.txtReceiptDesc->height(), 28);
}

TEST_F(PreferencePages, ReceiptNotePlacement) {
    struct Case {
        int note, box, captionX, captionWidth, popUpX;
        QVOCRSettingViewController::NotePlacement expected;
    };
    // In the first row the note starts at 149, 5 past the pop-up's edge at 144. A note of 500
    // would end at 649 from there, beyond the box of 600, so it moves to 92 and leaves 8 free at
    // the end. A note of 700 fits nowhere: it starts at the caption's 20 and is cut to 569,
    // leaving 11.
    const Case cases[] = {
        // Fits beside the caption: after the pop-up's left edge.
        {100, 600, 20, 120, 144, {149, false, 100}},
        // Fits only right aligned at the box's trailing edge.
        {500, 600, 20, 120, 144, {92, true, 500}},
        // Wider than the box allows: wrapped to the available width at the caption.
        {700, 600, 20, 120, 144, {20, false, 569}},
    };
    for (const Case& c : cases) {
        // The placement is worked out from plain numbers, so no page has to be built and no font
        // plays a part.
        const auto p = QVOCRSettingViewController::receiptNotePlacement(c.note, c.box, c.captionX,
                                                                        c.captionWidth, c.popUpX);
        EXPECT_EQ(p.x, c.expected.x) << c.note;
        EXPECT_EQ(p.rightAligned, c.expected.rightAligned) << c.note;
        EXPECT_EQ(p.width, c.expected.width) << c.note;
    }
}

TEST_F(PreferencePages, CustomCurrencyWindowThroughTheStore) {
    QVComSetting common;
    common.ReceiptSetting.DefaultCurrency = "EUR";
    store(common);
    auto daemon = daemonAnswering();
    QVPreferencesMainController controller([] { return PreferencesWindowEnvironment{}; });
    controller.onWindowClosed = [] {};
    // Answers at once with nothing, so the window opens on the settings stored above.
    controller.loadSettings = [](QVPreferencesMainController::SettingsDone done) { done(std::nullopt); };
    PreWndActionParam open;
    open.windowID = PreferenceState::preferenceWindow;
    open.action = PreWndAction::open;
    // Asks for page 2, which is the OCR page here; the wait for its visibility below confirms it.
    open.param = 2;
    qv::profiles::ProfileStore::shared()->dispatch(PreferencesMainActionCreator::windowAction(open));
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.openWindow() != nullptr; }, 10000));
    auto* page = controller.preferencesController()->ocrController;
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->isVisible(); }, 10000));

    QTest::mouseClick(page->btnCustomize, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The click goes through the store, so the controller does not exist at first. It is
            // tested for null before its dialog is asked for.
            return controller.customCurrencyWindowController() &&
                   controller.customCurrencyWindowController()->dialog()->isVisible();
        },
        10000));
    auto* w = controller.customCurrencyWindowController();
    // The focus is set later than the dialog is shown and has to be awaited. Typing before that
    // would race with it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->btnCancel->hasFocus(); }, 10000));

    // Letters only, in upper case, three at most, typed or pasted.
    QTest::keyClicks(w->customCurrencyInput, "eur5");
    // The digit is dropped without an error and the letters are raised to upper case as they are
    // typed.
    EXPECT_EQ(w->customCurrencyInput->text(), "EUR");
    QTest::keyClicks(w->customCurrencyInput, "x");
    // The fourth letter is refused and does not push out an earlier one.
    EXPECT_EQ(w->customCurrencyInput->text(), "EUR");
    w->customCurrencyInput->clear();
    QTest::keyClicks(w->customCurrencyInput, "abc");
    EXPECT_EQ(w->customCurrencyInput->text(), "ABC");

    // OK saves the code as the default currency; the window closes once the daemon has saved it.
    QTest::mouseClick(w->btnOk, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->dialog()->isVisible(); }, 20000));
    // The code and the switch of the default to "CUS" travel in one save, so the two cannot get
    // out of step.
    ASSERT_EQ(saves(*daemon).size(), 1);
    const QVariantMap sent = saves(*daemon)[0].value("ReceiptSetting").toMap();
    EXPECT_EQ(sent.value("Custom Currency").toString(), "ABC");
    EXPECT_EQ(sent.value("Default Currency").toString(), "CUS");
    // The page behind the dialog follows the saved state without being reopened.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->currencyPopBtn->currentText() == "ABC"; }, 10000));

    // Cancel puts the saved code back; OK unchanged closes without a save.
    const auto reopen = [&] {
        // The controller is kept after its dialog closes, so w remains valid and the same dialog
        // appears again.
        QTest::mouseClick(page->btnCustomize, Qt::LeftButton);
        return QTest::qWaitFor([&] { return w->dialog()->isVisible(); }, 10000);
    };
    ASSERT_TRUE(reopen());
    EXPECT_EQ(w->customCurrencyInput->text(), "ABC");
    // A code that is too short is left in the field to show that Cancel discards what was typed,
    // whatever it is.
    w->customCurrencyInput->setText("XY");
    QTest::mouseClick(w->btnCancel, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->dialog()->isVisible(); }, 10000));
    EXPECT_EQ(w->customCurrencyInput->text(), "ABC");
    ASSERT_TRUE(reopen());
    QTest::mouseClick(w->btnOk, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->dialog()->isVisible(); }, 10000));
    // Still the first save: neither Cancel nor an OK without a change has sent anything.
    EXPECT_EQ(saves(*daemon).size(), 1);

    // Emptying the saved code asks; No puts it back, Clear saves it empty.
    ASSERT_TRUE(reopen());
    // 1 is the second button, No, and comes first because it leaves the dialog open for the next
    // round. 0 is the first button, Clear, and ends the loop with the dialog closing.
    for (const int answer : {1, 0}) {
        alerts_->setAnswer(answer);
        w->customCurrencyInput->clear();
        const qsizetype shown = alerts_->alerts().size();
        QTest::mouseClick(w->btnOk, Qt::LeftButton);
        // Checked right after the click without waiting, since the question is raised while the
        // click is being handled.
        ASSERT_EQ(alerts_->alerts().size(), shown + 1);
        EXPECT_EQ(alerts_->alerts().last().key, "IDS_MSG_CUSTOM_EMPTY");
        if (answer == 1) {
            // No must bring the saved code back into the field and leave the dialog open, with no
            // further save.
            ASSERT_TRUE(QTest::qWaitFor([&] { return w->customCurrencyInput->text() == "ABC"; }, 10000));
            EXPECT_TRUE(w->dialog()->isVisible());
            EXPECT_EQ(saves(*daemon).size(), 1);
        }
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->dialog()->isVisible(); }, 20000));
    ASSERT_EQ(saves(*daemon).size(), 2);
    const QVariantMap cleared = saves(*daemon)[1].value("ReceiptSetting").toMap();
    EXPECT_EQ(cleared.value("Custom Currency").toString(), "");
    // The default was "CUS", which means nothing without a code, so it is emptied in the same
    // save.
    EXPECT_EQ(cleared.value("Default Currency").toString(), "");
    EXPECT_EQ(storedCommon()->ReceiptSetting.CustomCurrency, "");
}

namespace {

// Builds the saved tax rows from pairs of the switch, 1 for on, and the name. The order of the
// pairs is the order of the rows on the page.
QList<qv::profiles::QVTaxSettings> taxes(std::initializer_list<std::pair<qint64, const char*>> rows) {
    QList<qv::profiles::QVTaxSettings> out;
    for (const auto& [show, name] : rows) {
        qv::profiles::QVTaxSettings t;
        t.ShowTax = show;
        t.TaxName = QString::fromUtf8(name);
        out << t;
    }
    return out;
}

// Ends the edit of a tax name as the user does: typed over the field, then Return.
void typeName(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->clear();
    QTest::keyClicks(field, text);
    // Return ends the edit in a line edit, and the page acts on that. Typing alone leaves the name
    // pending, which a later step makes use of.
    QTest::keyClick(field, Qt::Key_Return);
}

} // namespace

TEST_F(PreferencePages, TaxNamesAndSwitchesSavedInTheDaemon) {
    QVComSetting common;
    // Three rows are saved while the page has more, so both filled and unused rows can be tested.
    common.TaxSettings = taxes({{1, "VAT"}, {1, "GST"}, {0, "PST"}});
    store(common);
    auto daemon = daemonAnswering();
    QVOCRSettingViewController page;
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // Keyboard focus and key presses need an active window, so showing the page is not enough for
    // this test.
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    QVMultiTaxViewController* tax = page.multiTaxVC;
    ASSERT_TRUE(QTest::qWaitFor([&] { return tax->taxTextFields[2]->text() == "PST"; }, 10000));
    // A row that is switched off still shows its name but cannot be edited.
    EXPECT_FALSE(tax->taxTextFields[2]->isEnabled());
    EXPECT_FALSE(tax->taxCheckboxes[2]->isChecked());
    // Rows beyond the saved list are empty.
    EXPECT_TRUE(tax->taxTextFields[3]->text().isEmpty());

    // Another row's saved name: the message while the page is shown, then the saved name with focus.
    alerts_->setAnswer(0);
    // "VAT" is the saved name of row 0, so row 1 may not take it and has to return to "GST".
    typeName(tax->taxTextFields[1], "VAT");
    ASSERT_TRUE(QTest::qWaitFor([&] { return tax->taxTextFields[1]->text() == "GST"; }, 10000));
    ASSERT_FALSE(alerts_->alerts().isEmpty());
    EXPECT_EQ(alerts_->alerts().last().key, "IDS_MSG_MultiTax");
    EXPECT_TRUE(QTest::qWaitFor([&] { return tax->taxTextFields[1]->hasFocus(); }, 10000));
    {
        // The presenter shows nothing, so a real dialog is built from the recorded alert to check
        // its looks.
        qv::appkit::QVAlertDialog message(alerts_->alerts().last());
        message.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&message));
        qv::testing::compareWithGoldenOnceSettled([&] { return message.grab().toImage(); },
                                                  QStringLiteral(QV_GOLDEN_DIR), "tax-message");
    }
    // The message dialog has taken the activation. The page needs it back, or the keys typed next
    // would not reach its fields.
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page, 20000));
    tax->taxTextFields[1]->setFocus();
    // Blank names come back; ten characters at most.
    typeName(tax->taxTextFields[0], "   ");
    EXPECT_EQ(tax->taxTextFields[0]->text(), "VAT");
    tax->taxTextFields[0]->clear();
    QTest::keyClicks(tax->taxTextFields[0], "ABCDEFGHIJK");
    // Eleven letters were typed and the last is refused.
    EXPECT_EQ(tax->taxTextFields[0]->text(), "ABCDEFGHIJ");
    // The saved name is put back before the focus moves on, so the ten letters are not taken as an
    // edit. The next line confirms that nothing has been saved so far.
    setStoredText(tax->taxTextFields[0], "VAT");
    EXPECT_TRUE(saves(*daemon).isEmpty());

    // The comparison is case-sensitive: "vat" is saved as typed.
    typeName(tax->taxTextFields[1], " vat");
    // " vat" differs from "VAT" in case and by its leading blank. The blank is kept as well,
    // unlike in an application's name, which is trimmed.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return storedCommon()->TaxSettings.value(1).TaxName == " vat"; }, 20000));
    ASSERT_EQ(saves(*daemon).size(), 1);
    EXPECT_EQ(saves(*daemon)[0].value("TaxSettings").toList().value(1).toMap().value("TaxName").toString(),
              " vat");

    // A switch saves its row with the name pending in the field; the field follows the saved state.
    tax->taxTextFields[1]->setFocus();
    tax->taxTextFields[1]->clear();
    // No Return follows, so the new name is only pending when the switch is clicked.
    QTest::keyClicks(tax->taxTextFields[1], "QST");
    // A check box reacts on its mark and text, not over its whole width. The click is therefore
    // aimed at the left edge and not at the middle.
    QTest::mouseClick(tax->taxCheckboxes[1], Qt::LeftButton, {},
                      QPoint(8, tax->taxCheckboxes[1]->height() / 2));
    // The field is disabled once the saved state has come back, so this also waits for the save to
    // finish.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tax->taxTextFields[1]->isEnabled(); }, 20000));
    EXPECT_EQ(storedCommon()->TaxSettings.value(1).ShowTax, 0);
    EXPECT_EQ(storedCommon()->TaxSettings.value(1).TaxName, "QST");
    EXPECT_EQ(
        saves(*daemon).last().value("TaxSettings").toList().value(1).toMap().value("ShowTax").toLongLong(),
        0);
    // Rows past the saved list save nothing.
    const qsizetype sent = saves(*daemon).size();
    // Only three rows are saved, so the switch of the fifth has no record to change.
    QTest::mouseClick(tax->taxCheckboxes[4], Qt::LeftButton, {},
                      QPoint(8, tax->taxCheckboxes[4]->height() / 2));
    settle();
    EXPECT_EQ(saves(*daemon).size(), sent);

    // The last edit on closing: a duplicate keeps the window open, a new name is returned to save.
    setStoredText(tax->taxTextFields[0], "QST");
    // Called directly, as on closing. "QST" is by now the saved name of row 1, so having it in row
    // 0 is a duplicate and the result is not valid.
    const auto [dupValid, dupList] = tax->isValidDataChanged();
    EXPECT_FALSE(dupValid);
    EXPECT_EQ(alerts_->alerts().last().key, "IDS_MSG_MultiTax");
    ASSERT_TRUE(QTest::qWaitFor([&] { return tax->taxTextFields[0]->text() == "VAT"; }, 10000));
    setStoredText(tax->taxTextFields[0], "");
    const auto [valid, list] = tax->isValidDataChanged();
    EXPECT_TRUE(valid);
    // An empty name is accepted here and handed back for saving, whereas a blank one ended with
    // Return was replaced by the saved name.
    EXPECT_EQ(list.value(0).TaxName, "");
}

TEST_F(PreferencePages, TaxSaveReplies) {
    QVComSetting common;
    common.TaxSettings = taxes({{1, "VAT"}, {1, "GST"}});
    // stored tells whether the new name must reach the state. Some replies report a problem and
    // still count as saved.
    struct Case {
        qint64 reply;
        bool stored;
        const char* alert; // null: none; empty: the version message
    };
    // Replies 16 and 19 give a message and keep the new name; 25 and 3 give a message and keep the
    // old one. Only 0 passes without a word.
    const Case cases[] = {{0, true, nullptr},
                          {16, true, "IDS_MSG_DEVICEINUSESYNCERRFOREDIT"},
                          {19, true, "IDS_MSG_PROFILESYNC"},
                          {25, false, ""},
                          {3, false, "IDS_MSG_CONFIGSAVEERR"}};
    for (const Case& c : cases) {
        // Stored anew for each case, since a successful one has left "HST" in the state.
        store(common);
        QVOCRSettingViewController page;
        QVMultiTaxViewController* tax = page.multiTaxVC;
        // Takes the place of the real save and answers at once with the reply under test, so no
        // daemon is needed. The page still does everything that follows a reply.
        tax->saveCommon = [&](const QVComSetting&, QVMultiTaxViewController::SaveDone done) {
            done(c.reply);
        };
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        ASSERT_TRUE(QTest::qWaitFor([&] { return tax->taxTextFields[1]->text() == "GST"; }, 10000));
        const qsizetype shown = alerts_->alerts().size();
        typeName(tax->taxTextFields[1], "HST");
        // With an alert to come, its arrival marks the end of the save; without one, the changed
        // state does.
        if (c.alert)
            ASSERT_TRUE(QTest::qWaitFor([&] { return alerts_->alerts().size() == shown + 1; }, 10000))
                << c.reply;
        else
            ASSERT_TRUE(QTest::qWaitFor([&] { return storedCommon()->TaxSettings.value(1).TaxName == "HST"; },
                                        10000));
        settle();
        EXPECT_EQ(storedCommon()->TaxSettings.value(1).TaxName, c.stored ? "HST" : "GST") << c.reply;
        // An empty key stands for a message whose text is not compared; for that one the count
        // above is the whole check.
        if (c.alert && *c.alert) EXPECT_EQ(alerts_->alerts().last().key, c.alert) << c.reply;
        if (c.reply == 3)
            EXPECT_EQ(tax->taxTextFields[1]->text(), "GST") << "the row shows the saved name again";
    }
}

// ---- the Application page ----

namespace {

using qv::profiles::QVCustomApplication;
using qv::profiles::QVDisplayAppObject;
using qv::profiles::QVExtApplication;

// The suite's own conversion applications, as the page orders them, and the print launcher.
const QString kWord = QStringLiteral("jp.co.quelt.WordBridge");
const QString kExcel = QStringLiteral("jp.co.quelt.ExcelBridge");
const QString kPowerPoint = QStringLiteral("jp.co.quelt.PowerPointBridge");
const QString kPrinter = QString::fromLatin1(qv::kPrintLauncherBundleId);

// An installed application: a file at `name` in `folder`, shown by its base name.
QString installed(const QString& folder, const QString& name) {
    const QString path = folder + u'/' + name;
    QFile f(path);
    // Opening for writing creates the file and it stays empty. That is enough for the list page,
    // which accepts it as installed.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    return path;
}

// No name is set, as the page takes it from the location. The command 208 lies outside the 100 to
// 199 of custom applications.
QVExtApplication extension(const QString& bundle, const QString& location) {
    QVExtApplication e;
    e.ApplicationBundle = bundle;
    e.ApplicationLocation = location;
    e.ApplicationCommand = 208;
    return e;
}

QVCustomApplication custom(const QString& name, const QString& location, qint64 command) {
    QVCustomApplication c;
    c.ApplicationName = name;
    c.ApplicationLocation = location;
    c.ApplicationCommand = command;
    return c;
}

QStringList rows(const QVApplicationSettingViewController& page) {
    QStringList out;
    for (const auto& app : page.applist)
        out << app->ApplicationName;
    return out;
}

int selectedRowOf(const QVApplicationSettingViewController& page) {
    const auto rows = page.tableView->selectionModel()->selectedRows();
    // Gives -1 unless exactly one row is selected, so a lost selection and a multiple one both
    // fail a comparison with a row.
    return rows.size() == 1 ? rows.first().row() : -1;
}

// The opening's answer as the daemon gives it, which opens the window on `page`.
void openWith(const QVComSetting& common, const QVariantMap& extAppSettings, qint64 page) {
    // Has the form of the daemon's answer: an error code, the settings and the information on each
    // conversion application, keyed by bundle.
    const QVariantMap reply{
        {"ERROR_CODE", 0}, {"Common", QVariant::fromValue(common)}, {"ExtAppSettings", extAppSettings}};
    // The action is made as already fulfilled, so the reducer takes the answer without any request
    // being sent. The page number travels beside the reply in the payload.
    qv::profiles::ProfileStore::shared()->dispatch(qv::redux::makeAction<qv::redux::StatusChangedAction>(
        qv::profiles::rawString(PreferencesMainActionTypes::initData), QString(kPreferenceCommonKey),
        QVariant(QVariantList{reply, QVariantList{page, false}}), QVariant(), false,
        qv::redux::ActionStatus::Fulfilled));
    settle();
}

} // namespace

TEST_F(PreferencePages, ApplicationSettingButtonRules) {
    const QString dir = QString::fromStdString(qv::testing::makeTempDir("appsettings"));
    // The rules only ask whether these files exist, so empty ones will do; nothing is run or
    // loaded here.
    const QString exe = installed(dir, "settings-program");
    const QString module = installed(dir, "settings-module.so");
    // Inside this test the name hides the function app() above.
    const auto app = [](const QString& bundle, qint64 setting, qint64 command) {
        QVDisplayAppObject a;
        a.ApplicationBundle = bundle;
        a.AppSetting = setting;
        a.ApplicationCommand = command;
        return a;
    };
    const QString printer = kPrinter;
    const QVariantMap withExe{{"Application", QVariantMap{{"SettingExe", exe}}}};
    struct Case {
        const char* what;
        QVDisplayAppObject app;
        QVariantMap info;
        bool enabled;
    };
    // The rows follow the rules in turn. The print launcher is refused whatever else it has, and
    // so is an application that offers no settings. Command 9999 then needs no further
    // information. All others need a settings program that exists, or a module together with the
    // name of its entry.
    const Case cases[] = {
        {"the print launcher, whatever it holds", app(printer, 1, 9999), withExe, false},
        {"no settings offered", app("x.a", 0, 9999), withExe, false},
        {"command 9999 without any information", app("x.a", 1, 9999), {}, true},
        {"a settings program on disk", app("x.a", 1, 208), withExe, true},
        {"a settings program not on disk",
         app("x.a", 1, 208),
         {{"Application", QVariantMap{{"SettingExe", dir + "/gone"}}}},
         false},
        {"a module without its entry name",
         app("x.a", 1, 208),
         {{"Launch", QVariantMap{{"Bundle", module}, {"BundleSetting", ""}}}},
         false},
        {"a module and its entry name",
         app("x.a", 1, 208),
         {{"Launch", QVariantMap{{"Bundle", module}, {"BundleSetting", "open"}}}},
         true},
        {"no information", app("x.a", 1, 208), {}, false},
    };
    for (const Case& c : cases) {
        // The information is looked up by bundle, so each case is filed under its own
        // application's.
        const QVariantMap all{{c.app.ApplicationBundle, c.info}};
        EXPECT_EQ(QVApplicationSettingViewController::settingButtonEnabled(&c.app, all), c.enabled) << c.what;
    }
    // The button is also asked about when no row is selected, and a null application must give a
    // disabled button.
    EXPECT_FALSE(QVApplicationSettingViewController::settingButtonEnabled(nullptr, {}));
}

TEST_F(PreferencePages, ApplicationListFollowsTheSlice) {
    const QString dir = QString::fromStdString(qv::testing::makeTempDir("applications"));
    QVComSetting common;
    // Shown in their fixed order whatever the stored order, once each, only when installed.
    common.ExtensionAppList = {
        extension(kExcel, installed(dir, "Excel")), extension(kWord, installed(dir, "Word")),
        extension(kWord, installed(dir, "Word2")), extension(kPowerPoint, dir + "/not-installed"),
        extension(kPrinter, installed(dir, "Printer"))};
    // The custom applications after them, when installed and numbered 100 to 199.
    common.ApplicationList = {
        custom("Mine", installed(dir, "mine"), 101), custom("Out of range", installed(dir, "other"), 250),
        custom("Deleted", dir + "/deleted", 102), custom("Second", installed(dir, "second"), 199)};
    store(common);
    QVApplicationSettingViewController page;
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.applist.size() == 4; }, 10000))
        << rows(page).join(", ").toStdString();
    // Nine records give four rows. "Word2" repeats a bundle already listed, PowerPoint and
    // "Deleted" are not on disk, and 250 is out of range. The print launcher is installed and is
    // still not listed.
    EXPECT_EQ(rows(page), (QStringList{"Word", "Excel", "Mine", "Second"}));
    EXPECT_EQ(page.tableView->model()->rowCount(), 4);
    // The first row is selected without any action by the user.
    EXPECT_EQ(selectedRowOf(page), 0);
    EXPECT_EQ(page.tableView->objectName(), "QVPApplicationList");

    // The remembered row survives a rebuild and is clamped to a shorter list.
    page.tableView->selectRow(3);
    EXPECT_EQ(page.selectedRow, 3);
    // Removes "Second", the selected last row. The remembered row 3 no longer exists among three
    // rows, so the selection moves to row 2.
    common.ApplicationList.removeLast();
    store(common);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.applist.size() == 3; }, 10000));
    EXPECT_EQ(selectedRowOf(page), 2);

    // A change that leaves both lists equal rebuilds nothing; a bundle deleted from disk goes at the
    // next change of the lists.
    QFile::remove(dir + "/mine");
    QVComSetting other = common;
    other.AutoStart = other.AutoStart ? 0 : 1;
    store(other);
    // "Mine" is still listed although its file is gone, because the lists in the state are the
    // same as before and nothing was rebuilt.
    EXPECT_EQ(rows(page), (QStringList{"Word", "Excel", "Mine"}));
    // The first record in the stored order is Excel. Its removal causes the rebuild, which also
    // drops "Mine", so the list goes from three rows to one.
    other.ExtensionAppList.removeFirst();
    store(other);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.applist.size() == 1; }, 10000))
        << rows(page).join(", ").toStdString();
    EXPECT_EQ(rows(page), (QStringList{"Word"}));

    // An empty list disables the Setting button.
    store(QVComSetting{});
    // Default settings hold no applications at all, so the built-in part of the list is empty too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.applist.isEmpty(); }, 10000));
    EXPECT_FALSE(page.btnSettingApp->isEnabled());
    EXPECT_EQ(page.tableView->model()->rowCount(), 0);
}

TEST_F(PreferencePages, ApplicationSettingsCoverTheWindowAndAreSaved) {
    const QString dir = QString::fromStdString(qv::testing::makeTempDir("appsettingrun"));
    const QString program = dir + "/settings-program";
    // The settings program is a script that waits until this file exists, which lets the test
    // decide how long the program runs.
    const QString go = dir + "/go";
    {
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QString("#!/bin/sh\nwhile [ ! -e '%1' ]; do sleep 0.1; done\n").arg(go).toUtf8());
        // Closed before it is used: the text must have reached the disk, and Linux refuses to run
        // a file that is still open for writing.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // A conversion application with a settings program, one with a settings module.
    const QString programBundle = kWord;
    const QString moduleBundle = kExcel;
    // Links the bundle to the script, so starting that application's settings runs it.
    qv::launch::Registry::shared().setProgram({programBundle, program, {}, {}});
    qv::profiles::QVAppSettingCtlBase::setSettingModuleFolder(QFileInfo(QV_TEST_SETTINGS_MODULE).path());
    // Describes an application whose settings come from a module: the library, the entry to call
    // in it, and the file in which the settings are exchanged.
    const auto moduleInfo = [](const QString& file) {
        return QVariantMap{{"Application", QVariantMap{{"AppSetting", 1}, {"SettingFile", file}}},
                           {"Launch", QVariantMap{{"Bundle", QV_TEST_SETTINGS_MODULE},
                                                  {"BundleSetting", "openTestSettings"}}}};
    };
    // The first application has a settings program and the second a module, so one page covers
    // both ways of opening settings.
    const QVariantMap extAppSettings{
        {programBundle,
         QVariantMap{{"Application", QVariantMap{{"AppSetting", 1}, {"SettingExe", program}}}}},
        {moduleBundle, moduleInfo(moduleBundle + ".plist")}};
    QVComSetting common;
    common.ExtensionAppList = {extension(kWord, installed(dir, "Word")),
                               extension(kExcel, installed(dir, "Excel"))};
    // The value 1 is the starting point. It has to appear in the settings file and come back as 2.
    common.ExtensionAppSettingsforDazu.insert(moduleBundle, QVariantMap{{"FileFormat", 1}});
    auto daemon = daemonAnswering();

    QVPreferencesMainController controller([] { return PreferencesWindowEnvironment{}; });
    controller.onWindowClosed = [] {};
    controller.loadSettings = [](QVPreferencesMainController::SettingsDone done) { done(std::nullopt); };
    // Page 3 is the Application page; the check of its visibility below confirms it.
    openWith(common, extAppSettings, 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.openWindow() != nullptr; }, 10000));
    QVApplicationSettingViewController* page = controller.preferencesController()->applicationController;
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->isVisible() && page->applist.size() == 2; }, 10000));
    EXPECT_EQ(rows(*page), (QStringList{"Word", "Excel"}));
    QMainWindow* window = controller.preferencesController()->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    // The settings program covers the window and its toolbar and takes the close button away
    // while it runs.
    ASSERT_EQ(selectedRowOf(*page), 0);
    ASSERT_TRUE(page->btnSettingApp->isEnabled());
    QTest::mouseClick(page->btnSettingApp, Qt::LeftButton);
    // The cover appears when the program has started, not with the click itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->isCovered(); }, 10000));
    EXPECT_EQ(page->coverView->parentWidget(), qv::dazu::windowContentView(window));
    // The toolbar lies outside the window's content and therefore needs a cover of its own.
    ASSERT_TRUE(page->toolbarCoverView);
    EXPECT_EQ(page->toolbarCoverView->parentWidget(), controller.preferencesController()->toolbar());
    // Without the close button the user cannot close the window from its frame under a running
    // settings program.
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    qv::testing::compareWithGoldenOnceSettled([&] { return window->grab().toImage(); },
                                              QStringLiteral(QV_GOLDEN_DIR),
                                              "preferences-application-covered");
    // A click or a key on the list while covered is dropped.
    QTest::mouseClick(page->tableView->viewport(), Qt::LeftButton, {},
                      page->tableView->visualRect(page->tableView->model()->index(1, 0)).center());
    QTest::keyClick(page->tableView, Qt::Key_Down);
    // Either the click on row 1 or the Down key would have moved the selection if the cover had
    // let it through.
    EXPECT_EQ(selectedRowOf(*page), 0);
    // Creating the file ends the script's loop. The temporary QFile closes it at the end of this
    // statement.
    QFile(go).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isCovered(); }, 20000));
    // The cover going away must also bring the close button back.
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(saves(*daemon).isEmpty()) << "a settings program leaves no settings to store";

    // The settings module's window: what it leaves in its settings file is saved in the daemon.
    page->tableView->selectRow(1);
    ASSERT_TRUE(page->btnSettingApp->isEnabled());
    // The path is asked from the class that the page's settings control builds on, so the test
    // edits the file that the module is given.
    const QString file = qv::profiles::QVAppSettingCtlBase::getSettingFilePath(moduleBundle + ".plist");
    // Has to be scheduled before the click, because the click does not return while the module's
    // window is open. The timer fires in that window's event loop and plays the user.
    QTimer::singleShot(0, [&] {
        QVariantMap written = qv::plist::readPlist(file).toMap();
        // The stored settings have been written to the file before the window opened, so the
        // module starts from what the daemon knows.
        EXPECT_EQ(written.value("Quvindra Settings").toMap(), (QVariantMap{{"FileFormat", 1}}));
        // Only the settings dictionary is replaced; whatever else the file holds is written back
        // as it was read.
        written.insert("Quvindra Settings", QVariantMap{{"FileFormat", 2}});
        ASSERT_TRUE(qv::plist::writePlist(file, written, qv::plist::Format::Xml));
        ASSERT_TRUE(page->appSettingCtl.settingWindow());
        // The window is left by rejecting it, which shows that the file decides what is saved and
        // not the way the window was closed.
        qobject_cast<QDialog*>(page->appSettingCtl.settingWindow())->reject();
    });
    QTest::mouseClick(page->btnSettingApp, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return saves(*daemon).size() == 1; }, 20000));
    // The changed value must arrive under the application's own bundle.
    EXPECT_EQ(saves(*daemon)[0].value("Extension App Settings for Zove").toMap().value(moduleBundle).toMap(),
              (QVariantMap{{"FileFormat", 2}}));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return storedCommon()->ExtensionAppSettingsforDazu.value(moduleBundle).toMap() ==
                   QVariantMap{{"FileFormat", 2}};
        },
        20000));

    // Nothing is stored for a drag-to program, nor from a file that is absent, damaged or without
    // its settings dictionary.
    const QString damaged = dir + "/damaged.plist";
    // Breaks off inside a key, so it cannot be read as a property list.
    const QByteArray damagedText = "<?xml version=\"1.0\"?><plist><dict><key>";
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damagedText);
    }
    const QString without = dir + "/without.plist";
    // The key exists but holds a number, which is a different case from a missing file or an
    // unreadable one.
    ASSERT_TRUE(
        qv::plist::writePlist(without, QVariantMap{{"Quvindra Settings", 3}}, qv::plist::Format::Xml));
    const QString valid = dir + "/valid.plist";
    // This file is in order. It is passed with a drag-to program's bundle, so the bundle alone
    // must be the reason that nothing is stored.
    ASSERT_TRUE(qv::plist::writePlist(valid, QVariantMap{{"Quvindra Settings", QVariantMap{{"a", 1}}}},
                                      qv::plist::Format::Xml));
    page->writeSettingBack(valid, "jp.co.quelt.HandOffTeams");
    page->writeSettingBack(dir + "/absent.plist", moduleBundle);
    page->writeSettingBack(damaged, moduleBundle);
    page->writeSettingBack(without, moduleBundle);
    settle();
    // Still the one save made for the module's window; none of the four calls has added another.
    EXPECT_EQ(saves(*daemon).size(), 1);
    // The page must not write over a file it could not read. The size is compared because a
    // rewritten file would hardly keep it.
    EXPECT_EQ(QFile(damaged).size(), damagedText.size()) << "a damaged file is left as it is";
}

// ---- the custom application list and settings windows ----

namespace {

// Makes records that hold only a type and a number, which is enough for testing how the next
// command number is found.
qv::profiles::DisplayAppList commands(std::initializer_list<qint64> numbers) {
    qv::profiles::DisplayAppList out;
    for (qint64 n : numbers) {
        auto app = QSharedPointer<QVDisplayAppObject>::create();
        app->ApplicationType = 4;
        app->ApplicationCommand = n;
        out << app;
    }
    return out;
}

// The daemon's answer to the list window's opening, as the core gets it.
void openList(const QList<QVCustomApplication>& apps, qint64 index, std::optional<qint64> mode = std::nullopt,
              const QList<qv::profiles::QVProfile>& profiles = {}) {
    QVComSetting common;
    common.ApplicationList = apps;
    common.CustomAppIndex = index;
    const QVariantMap reply{{"ERROR_CODE", 0},
                            {"Common", QVariant::fromValue(common)},
                            {"Profiles", QVariant::fromValue(profiles)}};
    // As with the page's opening, the action is already fulfilled and no request is sent. The
    // window mode goes beside the reply and is left empty when the list is opened from the
    // preferences.
    qv::profiles::ProfileStore::shared()->dispatch(qv::redux::makeAction<qv::redux::StatusChangedAction>(
        qv::profiles::rawString(PreferencesMainActionTypes::showAddOrChangeCustomAppWindow),
        QString(kPreferenceCommonKey), QVariant(QVariantList{reply, mode ? QVariant(*mode) : QVariant()}),
        QVariant(), false, qv::redux::ActionStatus::Fulfilled));
    settle();
}

QStringList listedNames(const QVAddOrRemoveAppWindowController& w) {
    QStringList out;
    for (const auto& app : w.applist)
        out << app->ApplicationName;
    return out;
}

// The daemon as a scripted peer that stores custom application lists with `code`.
std::unique_ptr<qv::testing::BusPeer> daemonStoringApplications(int code) {
    EXPECT_TRUE(busConnected());
    // Answers the action that stores application lists, which is not the one saves() looks for.
    // Tests that use this peer read its records directly.
    auto p = std::make_unique<qv::testing::BusPeer>(
        QStringLiteral("QvhResident"),
        QStringList{"--name", "QVXPC_PROCESS_DEVICE", "--on",
                    QStringLiteral("ACTION_PROFILE_APPADD set ERROR_CODE %1").arg(code), "--on",
                    "ACTION_PROFILE_APPADD reply"});
    EXPECT_TRUE(p->ready());
    return p;
}

} // namespace

TEST_F(PreferencePages, CustomApplicationCommandNumbers) {
    struct Case {
        qint64 index;
        qv::profiles::DisplayAppList list;
        qint64 command, nextIndex;
    };
    // Within the range the index simply counts on, whatever is listed. At 199, with 100, 101 and
    // 103 taken, 102 is the first free number. The last row starts outside the range with 199
    // listed: one more would be 200, beyond the end, so the search falls back to 100 and the index
    // goes to 199.
    const Case cases[] = {
        {105, commands({101, 105}), 106, 106},
        // At the end of the range: the smallest free number, the index stays at the end.
        {199, commands({100, 101, 103}), 102, 199},
        {199, {}, 100, 199},
        // Outside the range: one more than the largest listed, 100 for an empty list.
        {99, commands({104, 120}), 121, 121},
        {99, {}, 100, 100},
        {250, commands({130}), 131, 131},
        {0, commands({199}), 100, 199},
    };
    for (const Case& c : cases) {
        // Gives the number for the new application and the index to keep for the next one. The two
        // differ once the end of the range is reached.
        const auto [command, index] = QVAddOrRemoveAppWindowController::nextCommand(c.index, c.list);
        EXPECT_EQ(command, c.command) << c.index;
        EXPECT_EQ(index, c.nextIndex) << c.index;
    }
}

TEST_F(PreferencePages, CustomApplicationListAddChangeRemoveAndSave) {
    const QString dir = QString::fromStdString(qv::testing::makeTempDir("customapps"));
    const QString apps = dir + "/applications";
    QDir().mkpath(apps);
    // Writes a complete desktop entry. The settings dialog accepts only a location at which an
    // application is found, so an empty file would not do here.
    const auto entry = [&](const QString& name) {
        const QString path = apps + u'/' + name + ".desktop";
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            QString("[Desktop Entry]\nType=Application\nName=%1\nExec=/bin/true %f\n").arg(name).toUtf8());
        return path;
    };
    const QString sketch = entry("Sketch");
    const QString notes = entry("Notes");
    const QString viewer = entry("Viewer");
    QVComSetting common;
    // Clears whatever an earlier test left in the store.
    store(common);
    auto daemon = daemonStoringApplications(0);
    QVPreferencesMainController controller([] { return PreferencesWindowEnvironment{}; });
    controller.onWindowClosed = [] {};
    // "Gone" has no file. The index 110 is also the highest number in use, so the next new
    // application becomes 111.
    openList({custom("Sketch", sketch, 104), custom("Gone", dir + "/gone.desktop", 105),
              custom("Notes", notes, 110)},
             110);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return controller.addOrRemoveAppWindowController() &&
                   controller.addOrRemoveAppWindowController()->dialog()->isVisible();
        },
        10000));
    QVAddOrRemoveAppWindowController* list = controller.addOrRemoveAppWindowController();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->applist.size() == 2; }, 10000));
    EXPECT_EQ(listedNames(*list), (QStringList{"Sketch", "Notes"})) << "a removed application is dropped";
    // A row is selected from the start, which is what makes Change available at once.
    EXPECT_EQ(list->appListtableView->selectionModel()->selectedRows().value(0).row(), 0);
    EXPECT_TRUE(list->btnAddApp->isEnabled());
    EXPECT_TRUE(list->btnChangeApp->isEnabled());
    // The locations lie in this run's temporary folder: their cells are blanked in the picture.
    const auto listPicture = [&] {
        // The picture is changed after it is taken, so the table itself is not touched.
        QImage shot = list->dialog()->grab().toImage();
        QPainter painter(&shot);
        QTableView* table = list->appListtableView;
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            // The cell's rectangle is in the viewport's coordinates and the picture in the
            // dialog's, so it is moved over before painting.
            const QRect cell = table->visualRect(table->model()->index(row, 1));
            painter.fillRect(QRect(table->viewport()->mapTo(list->dialog(), cell.topLeft()), cell.size()),
                             Qt::gray);
        }
        return shot;
    };
    qv::testing::compareWithGoldenOnceSettled(listPicture, QStringLiteral(QV_GOLDEN_DIR),
                                              "custom-application-list");

    // Add: the settings window opens for a new application numbered after the index.
    QTest::mouseClick(list->btnAddApp, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return controller.setAddOrRemoveAppWindowController() &&
                   controller.setAddOrRemoveAppWindowController()->dialog()->isVisible();
        },
        10000));
    QVSetAddOrRemoveAppWindowController* settings = controller.setAddOrRemoveAppWindowController();
    // The opened copy is the last thing set when the window takes in its record, so once it holds
    // 111 the fields below are filled too. The number is the index 110 plus one.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return settings->addOrChangeAppOpen.ApplicationCommand == 111; }, 10000));
    EXPECT_TRUE(settings->textfieldAppName->text().isEmpty());
    // A new application starts with documents and both formats on, from the default record.
    EXPECT_TRUE(settings->radioBtnUseDoc->isChecked());
    EXPECT_TRUE(settings->checkboxUsePDF->isChecked() && settings->checkboxUseJPEG->isChecked());
    qv::testing::compareWithGoldenOnceSettled([&] { return settings->dialog()->grab().toImage(); },
                                              QStringLiteral(QV_GOLDEN_DIR),
                                              "custom-application-settings-new");

    // The checks, in order: a blank name, no location, a location that is no application, documents
    // without a format.
    struct Refusal {
        const char* name;
        QString location;
        bool pdf, jpeg;
        const char* key;
    };
    // Each row breaks a single rule and satisfies the others, so the message shown can only come
    // from the rule under test.
    const Refusal refusals[] = {
        {"   ", viewer, true, true, "IDS_MSG_ADDAPP_NAME"},
        {"Viewer", "", true, true, "IDS_MSG_ADDAPP_LOCATION_NOTCHOOSE"},
        {"Viewer", dir + "/plain-file", true, true, "IDS_MSG_ADDAPP_LOCATION_NOTCHOOSE"},
        {"Viewer", viewer, false, false, "IDS_MSG_ADDAPP_SUPPORTFORMAT"}};
    for (const Refusal& r : refusals) {
        settings->textfieldAppName->setText(r.name);
        // Answers in place of the file panel, so the location still arrives through the button as
        // it does for the user.
        settings->chooseApplication = [&](QWidget*, const QString&) { return std::optional(r.location); };
        // Cleared first, so the location of the row before cannot remain. The row without a
        // location leaves the button alone and keeps the field empty.
        settings->textfieldAppLocation->clear();
        if (!r.location.isEmpty()) QTest::mouseClick(settings->btnSelectAppPath, Qt::LeftButton);
        settings->checkboxUsePDF->setChecked(r.pdf);
        settings->checkboxUseJPEG->setChecked(r.jpeg);
        const qsizetype shown = alerts_->alerts().size();
        QTest::mouseClick(settings->btnOK, Qt::LeftButton);
        // A refusal is reported while the click is handled, so there is nothing to wait for, and
        // one message is all that may appear.
        ASSERT_EQ(alerts_->alerts().size(), shown + 1) << r.key;
        EXPECT_EQ(alerts_->alerts().last().key, r.key);
        EXPECT_TRUE(settings->dialog()->isVisible()) << r.key;
    }
    // The home application's own entry is never taken from the panel.
    settings->chooseApplication = [&](QWidget*, const QString&) {
        return std::optional(apps + "/QuvindraDazuMain.desktop");
    };
    // The field holds a valid location beforehand, so that a refused choice is seen to leave it
    // alone and not to empty it.
    settings->textfieldAppLocation->setText(viewer);
    QTest::mouseClick(settings->btnSelectAppPath, Qt::LeftButton);
    EXPECT_EQ(settings->textfieldAppLocation->text(), viewer);
    // Business cards need no choice: vCard when neither is on; the name is kept without its spaces.
    settings->textfieldAppName->setText("  Viewer\t");
    // click() and not setChecked, because the formats are enabled and disabled by the clicked
    // signal. Both document boxes are still off from the last refusal, which does not matter for
    // cards.
    settings->radioBtnUseCard->click();
    EXPECT_FALSE(settings->checkboxUsePDF->isEnabled());
    EXPECT_TRUE(settings->radioBtnUseVCard->isEnabled());
    QTest::mouseClick(settings->btnOK, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !settings->dialog()->isVisible(); }, 10000));
    // The record goes back through the store, so the list can be behind the closing of the dialog.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->applist.size() == 3; }, 10000));
    EXPECT_EQ(list->applist[2]->ApplicationName, "Viewer");
    EXPECT_EQ(list->applist[2]->ApplicationLocation, viewer);
    // The number given on opening has survived the dialog, which has no control for it.
    EXPECT_EQ(list->applist[2]->ApplicationCommand, 111);
    EXPECT_EQ(list->applist[2]->SupportFormat, 3);
    EXPECT_EQ(list->selectRow, 2) << "the new application is selected";

    // Change without changes closes without a result; Cancel too.
    list->appListtableView->selectRow(0);
    QTest::mouseClick(list->btnChangeApp, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return settings->dialog()->isVisible(); }, 10000));
    // The dialog is reused and is visible before it is known to hold the new record, so the name
    // is awaited as well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return settings->textfieldAppName->text() == "Sketch"; }, 10000));
    QTest::mouseClick(settings->btnOK, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !settings->dialog()->isVisible(); }, 10000));
    // A record closed without changes is not added or replaced.
    EXPECT_EQ(listedNames(*list), (QStringList{"Sketch", "Notes", "Viewer"}));

    // Removal asks; the second button keeps the application, the first removes it.
    for (const int answer : {1, 0}) {
        // 1 keeps the application and comes first, so the same row is still there for the second
        // round, in which 0 removes it.
        alerts_->setAnswer(answer);
        list->appListtableView->selectRow(2);
        const qsizetype shown = alerts_->alerts().size();
        QTest::mouseClick(list->btnRemoveApp, Qt::LeftButton);
        ASSERT_EQ(alerts_->alerts().size(), shown + 1);
        EXPECT_EQ(alerts_->alerts().last().key, "IDS_MSG_APP_DEL");
        settle();
    }
    EXPECT_EQ(listedNames(*list), (QStringList{"Sketch", "Notes"}));
    // The removed row was the last, so the selection moves up to the one now at the end.
    EXPECT_EQ(list->selectRow, 1) << "the new last row";

    // Nothing reached the daemon yet; Close sends the whole list and the index, and the window
    // closes once the daemon stored it.
    EXPECT_TRUE(daemon->records().isEmpty());
    QTest::mouseClick(list->btnOK, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->dialog()->isVisible(); }, 20000));
    ASSERT_EQ(daemon->records().size(), 1);
    const QVariantMap sent = daemon->records()[0].toMap();
    // The index stays at 111 although that application has been removed. Its number is not given
    // out again right away, so nothing that still refers to it would meet a different application.
    EXPECT_EQ(sent.value("CustomAppIndex").toLongLong(), 111);
    const QVariantList stored = sent.value("Application List").toList();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[1].toMap().value("Application Name").toString(), "Notes");
    // Numbers stay with their applications and are not closed up when one is removed.
    EXPECT_EQ(stored[1].toMap().value("Application Command").toLongLong(), 110);
    ASSERT_TRUE(storedCommon());
    // After the daemon's answer the preferences' own state holds the same two applications.
    EXPECT_EQ(storedCommon()->ApplicationList.size(), 2);
}

TEST_F(PreferencePages, CustomApplicationsAProfileUsesAreConfirmed) {
    const QString dir = QString::fromStdString(qv::testing::makeTempDir("usedapps"));
    const QString entry = dir + "/Sketch.desktop";
    {
        QFile f(entry);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Desktop Entry]\nType=Application\nName=Sketch\nExec=/bin/true %f\n");
    }
    QVComSetting common;
    common.UserID = "me";
    store(common);
    qv::profiles::QVProfile uses;
    uses.UserID = "me";
    // A profile refers to its application by number; 104 is the one listed below. The profile
    // belongs to the same user as the stored settings.
    uses.ApplicationID = 104;
    auto daemon = daemonStoringApplications(0);
    QVPreferencesMainController controller([] { return PreferencesWindowEnvironment{}; });
    controller.onWindowClosed = [] {};
    // Opened from the edit window (window mode 3).
    openList({custom("Sketch", entry, 104)}, 104, 3, {uses});
    // The row count is part of the wait, because the dialog can be visible before its list is
    // filled.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return controller.addOrRemoveAppWindowController() &&
                   controller.addOrRemoveAppWindowController()->dialog()->isVisible() &&
                   controller.addOrRemoveAppWindowController()->applist.size() == 1;
        },
        10000));
    QVAddOrRemoveAppWindowController* list = controller.addOrRemoveAppWindowController();

    // Removing an application a profile uses asks the other question; No keeps it.
    alerts_->setAnswer(1);
    // The single row is already selected, so Remove can be pressed at once.
    QTest::mouseClick(list->btnRemoveApp, Qt::LeftButton);
    settle();
    EXPECT_EQ(alerts_->alerts().last().key, "IDS_MSG_APP_DEL_WITH_PROFILE");
    EXPECT_EQ(list->applist.size(), 1);

    // Changing it asks too: No keeps the settings window open, Yes hands the change back.
    QTest::mouseClick(list->btnChangeApp, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return controller.setAddOrRemoveAppWindowController() &&
                   controller.setAddOrRemoveAppWindowController()->textfieldAppName->text() == "Sketch";
        },
        10000));
    QVSetAddOrRemoveAppWindowController* settings = controller.setAddOrRemoveAppWindowController();
    // Without a difference OK would close the dialog before it came to the question.
    settings->textfieldAppName->setText("Sketch pad");
    // No first, with the dialog and the new name left in place. The second OK still sees a change,
    // because the comparison is with the record as it was opened.
    for (const int answer : {1, 0}) {
        alerts_->setAnswer(answer);
        QTest::mouseClick(settings->btnOK, Qt::LeftButton);
        settle();
        EXPECT_EQ(alerts_->alerts().last().key, "IDS_MSG_APP_CHANGE_WITH_PROFILE");
        if (answer == 1) EXPECT_TRUE(settings->dialog()->isVisible());
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !settings->dialog()->isVisible(); }, 10000));
    // The new name reaches the list through the store after the dialog has closed.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return list->applist.value(0)->ApplicationName == "Sketch pad"; }, 10000));
    EXPECT_EQ(list->applist[0]->ApplicationCommand, 104) << "the command number stays";

    // Saved for the profile window that asked: the preferences' own settings keep their list.
    QTest::mouseClick(list->btnOK, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->dialog()->isVisible(); }, 20000));
    ASSERT_EQ(daemon->records().size(), 1);
    // The daemon has received the list, but it belongs to the window that asked for it. The list
    // in the store is still the empty one from the start of the test.
    EXPECT_TRUE(storedCommon()->ApplicationList.isEmpty());
}

TEST_F(PreferencePages, CustomApplicationFormatsShownByTheirTable) {
    // Stands alone without a main controller or an open request; records are given to it directly.
    QVSetAddOrRemoveAppWindowController w;
    struct Case {
        qint64 format;
        bool doc, pdf, jpeg, vcard, xml;
    };
    // The order matters: format 4 follows 5, so the XML choice it is expected to show is the one
    // left over from there.
    const Case cases[] = {{0, true, true, true, true, false},  {1, true, true, false, true, false},
                          {2, true, false, true, true, false}, {3, false, true, true, true, false},
                          {5, false, true, true, false, true}, {4, true, true, true, false, true}};
    for (const Case& c : cases) {
        // A format outside the table leaves the card choice as it was (XML from the row before).
        QVDisplayAppObject app;
        app.SupportFormat = c.format;
        w.updateCustomAppWindow(app);
        EXPECT_EQ(w.radioBtnUseDoc->isChecked(), c.doc) << c.format;
        EXPECT_EQ(w.radioBtnUseCard->isChecked(), !c.doc) << c.format;
        EXPECT_EQ(w.checkboxUsePDF->isChecked(), c.pdf) << c.format;
        EXPECT_EQ(w.checkboxUseJPEG->isChecked(), c.jpeg) << c.format;
        EXPECT_EQ(w.radioBtnUseVCard->isChecked(), c.vcard) << c.format;
        EXPECT_EQ(w.radioBtnUseXML->isChecked(), c.xml) << c.format;
        // Cards keep both document boxes checked but disabled, so checked and enabled are compared
        // separately.
        EXPECT_EQ(w.checkboxUsePDF->isEnabled(), c.doc) << c.format;
        EXPECT_EQ(w.radioBtnUseXML->isEnabled(), !c.doc) << c.format;
    }
    // Format 4 opens as documents with both and is kept as 0.
    EXPECT_EQ(w.selectTagForDoc(), 0);
    // Takes the boxes off one at a time: with both the number is 0, with PDF alone 1, and with
    // neither -1, which OK refuses.
    w.checkboxUseJPEG->setChecked(false);
    EXPECT_EQ(w.selectTagForDoc(), 1);
    w.checkboxUsePDF->setChecked(false);
    EXPECT_EQ(w.selectTagForDoc(), -1);
    // Sixty-two characters at most, line breaks left out.
    w.textfieldAppName->clear();
    // Seventy keys are sent. Those after the sixty-second are dropped, and what was typed before
    // them stays.
    QTest::keyClicks(w.textfieldAppName, QString(70, u'a'));
    EXPECT_EQ(w.textfieldAppName->text().size(), 62);
}
