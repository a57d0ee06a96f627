// The preferences window's OCR page and custom currency window on a private X server over the real
// profile store, a scripted scan daemon saving what it is sent: the language lists per document kind
// from the test language module, their selection from the slice, the saves, the currency list with
// the user's own code, and the custom code's window opened and closed through the store.
#include "qv/preferences/controller/QVCustomCurrencyWindowController.h"
#include "qv/preferences/controller/QVMultiTaxViewController.h"
#include "qv/preferences/controller/QVOCRSettingViewController.h"
#include "qv/preferences/state/PreferencesMainActionCreator.h"
#include "qv/preferences/state/PreferencesMainReducer.h"
#include "qv/preferences/window/PreferencesAppState.h"
#include "qv/preferences/window/PreferencesViewUtilities.h"
#include "qv/preferences/window/QVPreferencesMainController.h"
#include "qv/profiles/OCRLanguages.h"
#include "qv/profiles/store/ProfileStore.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "QVReduxKit/Action.h"
#include "qv/appkit/AppKit.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/DBusFixture.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/TestEnv.h"

#include "dazu/QVCommunicationClient.h"
#include "qv/strings/LocalizedString.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace qv::preferences;
using qv::profiles::QVComSetting;
using qv::testing::VirtualDisplay;

namespace {

QApplication* app() {
    static QApplication* a = [] {
        static int argc = 1;
        static char name[] = "qvpreferences_pages_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv); // lives to the end of the program
    }();
    return a;
}

void settle() {
    qv::profiles::ProfileStore::registry().queue()->sync([] {});
    QApplication::processEvents();
}

std::optional<QVComSetting> storedCommon() {
    const auto state = qv::profiles::QVProfileCommon::currentState();
    if (!state) return std::nullopt;
    return qv::profiles::comSettingFrom(
        state->value(kPreferenceCommonKey).toMap().value(PREFERENCESINFO_KEY_COMMON));
}

void store(const QVComSetting& common) {
    qv::profiles::ProfileStore::shared()->dispatch(PreferencesMainActionCreator::updateCommonSetting(common));
    settle();
}

bool busConnected() {
    static const bool connected = [] {
        std::string error;
        if (!qv::testing::ensureSessionBus(&error)) return false;
        int code = -1;
        qv::dazu::qvCommunicateClient().connectXPC([&](const auto& e) { code = e.code; });
        return code == 0;
    }();
    return connected;
}

// The scan daemon as a scripted peer that saves every settings save with `code`.
std::unique_ptr<qv::testing::BusPeer> daemonAnswering(int code = 0) {
    EXPECT_TRUE(busConnected());
    auto p = std::make_unique<qv::testing::BusPeer>(
        QStringLiteral("QvhResident"),
        QStringList{"--name", "QVXPC_PROCESS_DEVICE", "--on",
                    QStringLiteral("ACTION_ENVSETTING_SAVE set ERROR_CODE %1").arg(code), "--on",
                    "ACTION_ENVSETTING_SAVE reply"});
    EXPECT_TRUE(p->ready());
    return p;
}

QList<QVariantMap> saves(qv::testing::BusPeer& peer) {
    QList<QVariantMap> out;
    for (const QVariant& r : peer.records())
        if (r.toMap().value("ACTION") == "ACTION_ENVSETTING_SAVE") out << r.toMap().value("Common").toMap();
    return out;
}

QList<qint64> tags(const QComboBox* b) {
    QList<qint64> out;
    for (int i = 0; i < b->count(); ++i)
        if (b->itemData(i).isValid()) out << b->itemData(i).toLongLong();
    return out;
}

qint64 selectedTag(const QComboBox* b) {
    return b->currentIndex() < 0 ? -100 : b->itemData(b->currentIndex()).toLongLong();
}

// Chooses the item tagged `tag` as the user does: the pop-up's activation.
void choose(QComboBox* b, qint64 tag) {
    for (int i = 0; i < b->count(); ++i)
        if (b->itemData(i).isValid() && b->itemData(i).toLongLong() == tag) {
            b->setCurrentIndex(i);
            emit b->activated(i);
            return;
        }
    ADD_FAILURE() << "no item tagged " << tag;
}

// The installed recognition languages, from the test language module.
void installLanguages(std::initializer_list<int> ids) {
    static const QString packages =
        QString::fromStdString(qv::testing::makeTempDir("ocrpackages")) + "/packages.plist";
    QVariantList records;
    for (int id : ids)
        records << QVariantMap{
            {"ID", id}, {"Name", QStringLiteral("Language %1").arg(id)}, {"bMarkerOCR", 0}};
    ASSERT_TRUE(
        qv::plist::writePlist(packages, QVariantMap{{"Languages", records}}, qv::plist::Format::Binary));
    ::setenv("QV_FAKE_OCR_PACKAGES", packages.toLocal8Bit().constData(), 1);
    ::setenv("QV_LIBRARY_DIR", QV_FAKE_OCR_DIR, 1);
    qv::profiles::releaseOCRHandle();
}

void noLanguageModule() {
    static const std::string empty = qv::testing::makeTempDir("nolib");
    ::setenv("QV_LIBRARY_DIR", empty.c_str(), 1);
    qv::profiles::releaseOCRHandle();
}

class PreferencePages : public ::testing::Test {
protected:
    void SetUp() override {
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        app();
        QApplication::setStyle(QStringLiteral("Fusion"));
        qv::testing::useGoldenFont();
        ASSERT_TRUE(qv::profiles::ProfileStore::shared());
        registerPreferencesReducer();
        settle();
        auto presenter = std::make_unique<qv::appkit::RecordingAlertPresenter>(QString(), 0);
        alerts_ = presenter.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
    }
    void TearDown() override {
        qv::appkit::AlertPresenter::setCurrent(nullptr);
        qv::profiles::releaseOCRHandle();
        ::unsetenv("QV_LIBRARY_DIR");
        ::unsetenv("QV_FAKE_OCR_PACKAGES");
    }
    qv::appkit::RecordingAlertPresenter* alerts_ = nullptr;
};

} // namespace

TEST_F(PreferencePages, OcrLanguagesPerDocumentKindSelectedAndSaved) {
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
    EXPECT_EQ(tags(page.btnDocument), (QList<qint64>{99, 10, 12, 1, 302, 9999}));
    EXPECT_EQ(tags(page.btnCard), (QList<qint64>{99, 10, 12, 1, 9999}));
    EXPECT_EQ(tags(page.btnReceipt),
              (QList<qint64>{1000, 1001, 1002, 1003, 1005, 1015, 1009, 1013, 1014, 9999}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return selectedTag(page.btnReceipt) == 1003; }, 10000));
    EXPECT_EQ(selectedTag(page.btnDocument), 12);
    EXPECT_EQ(selectedTag(page.btnCard), 1);
    EXPECT_TRUE(page.btnDocument->isEnabled());

    // A choice saves the whole language record with that kind changed; the page follows the state.
    choose(page.btnCard, 10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedCommon()->OCRLang.Card == 10; }, 20000));
    ASSERT_EQ(saves(*daemon).size(), 1);
    const QVariantMap sent = saves(*daemon)[0].value("OCRLang").toMap();
    EXPECT_EQ(sent.value("Document").toLongLong(), 12);
    EXPECT_EQ(sent.value("Card").toLongLong(), 10);
    EXPECT_EQ(sent.value("Receipt").toLongLong(), 1003);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return page.iCardIndex == 10 && selectedTag(page.btnCard) == 10; }, 10000));

    // The further-languages item saves nothing, says where to add them and puts the choice back.
    page.btnDocument->addItem(QStringLiteral("Other"), QVariant::fromValue(qint64(-1)));
    const qsizetype shown = alerts_->alerts().size();
    choose(page.btnDocument, -1);
    settle();
    EXPECT_EQ(selectedTag(page.btnDocument), 12);
    ASSERT_EQ(alerts_->alerts().size(), shown + 1);
    EXPECT_EQ(alerts_->alerts().last().key, "IDS_MSG_OCR_ADDOTHERINFO")
        << alerts_->alerts().last().key.toStdString();
    EXPECT_EQ(saves(*daemon).size(), 1);

    // Without the language module the three pop-ups are disabled.
    noLanguageModule();
    page.updateOCRPopButton();
    for (QComboBox* b : {page.btnDocument, page.btnCard, page.btnReceipt}) {
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        EXPECT_EQ(b->count(), 0) << b->objectName().toStdString();
    }
    EXPECT_TRUE(page.currencyPopBtn->isEnabled());
}

TEST_F(PreferencePages, CurrencyListKeepsTheCustomCode) {
    QVComSetting common;
    common.ReceiptSetting.CustomCurrency = "ABC";
    common.ReceiptSetting.DefaultCurrency = "CUS";
    store(common);
    auto daemon = daemonAnswering();
    QVOCRSettingViewController page;
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ASSERT_TRUE(QTest::qWaitFor([&] { return selectedTag(page.currencyPopBtn) == 15; }, 10000));
    EXPECT_EQ(tags(page.currencyPopBtn), (QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15}));
    EXPECT_EQ(page.currencyPopBtn->itemText(0), qv::strings::localizedString("IDS_SETTING_CURRENCY_AUD"));
    EXPECT_EQ(page.currencyPopBtn->count(), 15) << "a separator before the custom code";
    EXPECT_EQ(page.currencyPopBtn->currentText(), "ABC");

    // USD keeps the custom code and its item.
    choose(page.currencyPopBtn, 13);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return storedCommon()->ReceiptSetting.DefaultCurrency == "USD"; }, 20000));
    const QVariantMap sent = saves(*daemon).last().value("ReceiptSetting").toMap();
    EXPECT_EQ(sent.value("Default Currency").toString(), "USD");
    EXPECT_EQ(sent.value("Custom Currency").toString(), "ABC");
    ASSERT_TRUE(QTest::qWaitFor([&] { return selectedTag(page.currencyPopBtn) == 13; }, 10000));
    EXPECT_EQ(tags(page.currencyPopBtn).last(), 15);

    // A change of other settings does not refresh the page.
    page.currencyPopBtn->setCurrentIndex(0);
    QVComSetting other = *storedCommon();
    other.AutoStart = other.AutoStart ? 0 : 1;
    store(other);
    QApplication::processEvents();
    EXPECT_EQ(page.currencyPopBtn->currentIndex(), 0);

    // A default that is no code, or the custom item without a code, selects nothing.
    for (const char* d : {"", "XYZ"}) {
        QVComSetting c = *storedCommon();
        c.ReceiptSetting.DefaultCurrency = d;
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
    EXPECT_FALSE(page.txtReceiptDesc->isVisible());
    setCondorEZRAddSource([] { return true; });
    page.hide();
    page.show();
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
    const Case cases[] = {
        // Fits beside the caption: after the pop-up's left edge.
        {100, 600, 20, 120, 144, {149, false, 100}},
        // Fits only right aligned at the box's trailing edge.
        {500, 600, 20, 120, 144, {92, true, 500}},
        // Wider than the box allows: wrapped to the available width at the caption.
        {700, 600, 20, 120, 144, {20, false, 569}},
    };
    for (const Case& c : cases) {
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
    controller.loadSettings = [](QVPreferencesMainController::SettingsDone done) { done(std::nullopt); };
    PreWndActionParam open;
    open.windowID = PreferenceState::preferenceWindow;
    open.action = PreWndAction::open;
    open.param = 2;
    qv::profiles::ProfileStore::shared()->dispatch(PreferencesMainActionCreator::windowAction(open));
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.openWindow() != nullptr; }, 10000));
    auto* page = controller.preferencesController()->ocrController;
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->isVisible(); }, 10000));

    QTest::mouseClick(page->btnCustomize, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return controller.customCurrencyWindowController() &&
                   controller.customCurrencyWindowController()->dialog()->isVisible();
        },
        10000));
    auto* w = controller.customCurrencyWindowController();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->btnCancel->hasFocus(); }, 10000));

    // Letters only, in upper case, three at most, typed or pasted.
    QTest::keyClicks(w->customCurrencyInput, "eur5");
    EXPECT_EQ(w->customCurrencyInput->text(), "EUR");
    QTest::keyClicks(w->customCurrencyInput, "x");
    EXPECT_EQ(w->customCurrencyInput->text(), "EUR");
    w->customCurrencyInput->clear();
    QTest::keyClicks(w->customCurrencyInput, "abc");
    EXPECT_EQ(w->customCurrencyInput->text(), "ABC");

    // OK saves the code as the default currency; the window closes once the daemon has saved it.
    QTest::mouseClick(w->btnOk, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->dialog()->isVisible(); }, 20000));
    ASSERT_EQ(saves(*daemon).size(), 1);
    const QVariantMap sent = saves(*daemon)[0].value("ReceiptSetting").toMap();
    EXPECT_EQ(sent.value("Custom Currency").toString(), "ABC");
    EXPECT_EQ(sent.value("Default Currency").toString(), "CUS");
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->currencyPopBtn->currentText() == "ABC"; }, 10000));

    // Cancel puts the saved code back; OK unchanged closes without a save.
    const auto reopen = [&] {
        QTest::mouseClick(page->btnCustomize, Qt::LeftButton);
        return QTest::qWaitFor([&] { return w->dialog()->isVisible(); }, 10000);
    };
    ASSERT_TRUE(reopen());
    EXPECT_EQ(w->customCurrencyInput->text(), "ABC");
    w->customCurrencyInput->setText("XY");
    QTest::mouseClick(w->btnCancel, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->dialog()->isVisible(); }, 10000));
    EXPECT_EQ(w->customCurrencyInput->text(), "ABC");
    ASSERT_TRUE(reopen());
    QTest::mouseClick(w->btnOk, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->dialog()->isVisible(); }, 10000));
    EXPECT_EQ(saves(*daemon).size(), 1);

    // Emptying the saved code asks; No puts it back, Clear saves it empty.
    ASSERT_TRUE(reopen());
    for (const int answer : {1, 0}) {
        alerts_->setAnswer(answer);
        w->customCurrencyInput->clear();
        const qsizetype shown = alerts_->alerts().size();
        QTest::mouseClick(w->btnOk, Qt::LeftButton);
        ASSERT_EQ(alerts_->alerts().size(), shown + 1);
        EXPECT_EQ(alerts_->alerts().last().key, "IDS_MSG_CUSTOM_EMPTY");
        if (answer == 1) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return w->customCurrencyInput->text() == "ABC"; }, 10000));
            EXPECT_TRUE(w->dialog()->isVisible());
            EXPECT_EQ(saves(*daemon).size(), 1);
        }
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->dialog()->isVisible(); }, 20000));
    ASSERT_EQ(saves(*daemon).size(), 2);
    const QVariantMap cleared = saves(*daemon)[1].value("ReceiptSetting").toMap();
    EXPECT_EQ(cleared.value("Custom Currency").toString(), "");
    EXPECT_EQ(cleared.value("Default Currency").toString(), "");
    EXPECT_EQ(storedCommon()->ReceiptSetting.CustomCurrency, "");
}

namespace {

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
    QTest::keyClick(field, Qt::Key_Return);
}

} // namespace

TEST_F(PreferencePages, TaxNamesAndSwitchesSavedInTheDaemon) {
    QVComSetting common;
    common.TaxSettings = taxes({{1, "VAT"}, {1, "GST"}, {0, "PST"}});
    store(common);
    auto daemon = daemonAnswering();
    QVOCRSettingViewController page;
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    QVMultiTaxViewController* tax = page.multiTaxVC;
    ASSERT_TRUE(QTest::qWaitFor([&] { return tax->taxTextFields[2]->text() == "PST"; }, 10000));
    EXPECT_FALSE(tax->taxTextFields[2]->isEnabled());
    EXPECT_FALSE(tax->taxCheckboxes[2]->isChecked());
    EXPECT_TRUE(tax->taxTextFields[3]->text().isEmpty());

    // Another row's saved name: the message while the page is shown, then the saved name with focus.
    alerts_->setAnswer(0);
    typeName(tax->taxTextFields[1], "VAT");
    ASSERT_TRUE(QTest::qWaitFor([&] { return tax->taxTextFields[1]->text() == "GST"; }, 10000));
    ASSERT_FALSE(alerts_->alerts().isEmpty());
    EXPECT_EQ(alerts_->alerts().last().key, "IDS_MSG_MultiTax");
    EXPECT_TRUE(tax->taxTextFields[1]->hasFocus());
    // Blank names come back; ten characters at most.
    typeName(tax->taxTextFields[0], "   ");
    EXPECT_EQ(tax->taxTextFields[0]->text(), "VAT");
    tax->taxTextFields[0]->clear();
    QTest::keyClicks(tax->taxTextFields[0], "ABCDEFGHIJK");
    EXPECT_EQ(tax->taxTextFields[0]->text(), "ABCDEFGHIJ");
    setStoredText(tax->taxTextFields[0], "VAT");
    EXPECT_TRUE(saves(*daemon).isEmpty());

    // The comparison is case-sensitive: "vat" is saved as typed.
    typeName(tax->taxTextFields[1], " vat");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return storedCommon()->TaxSettings.value(1).TaxName == " vat"; }, 20000));
    ASSERT_EQ(saves(*daemon).size(), 1);
    EXPECT_EQ(saves(*daemon)[0].value("TaxSettings").toList().value(1).toMap().value("TaxName").toString(),
              " vat");

    // A switch saves its row with the name pending in the field; the field follows the saved state.
    tax->taxTextFields[1]->setFocus();
    tax->taxTextFields[1]->clear();
    QTest::keyClicks(tax->taxTextFields[1], "QST");
    QTest::mouseClick(tax->taxCheckboxes[1], Qt::LeftButton, {},
                      QPoint(8, tax->taxCheckboxes[1]->height() / 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tax->taxTextFields[1]->isEnabled(); }, 20000));
    EXPECT_EQ(storedCommon()->TaxSettings.value(1).ShowTax, 0);
    EXPECT_EQ(storedCommon()->TaxSettings.value(1).TaxName, "QST");
    EXPECT_EQ(
        saves(*daemon).last().value("TaxSettings").toList().value(1).toMap().value("ShowTax").toLongLong(),
        0);
    // Rows past the saved list save nothing.
    const qsizetype sent = saves(*daemon).size();
    QTest::mouseClick(tax->taxCheckboxes[4], Qt::LeftButton, {},
                      QPoint(8, tax->taxCheckboxes[4]->height() / 2));
    settle();
    EXPECT_EQ(saves(*daemon).size(), sent);

    // The last edit on closing: a duplicate keeps the window open, a new name is returned to save.
    setStoredText(tax->taxTextFields[0], "QST");
    const auto [dupValid, dupList] = tax->isValidDataChanged();
    EXPECT_FALSE(dupValid);
    EXPECT_EQ(alerts_->alerts().last().key, "IDS_MSG_MultiTax");
    ASSERT_TRUE(QTest::qWaitFor([&] { return tax->taxTextFields[0]->text() == "VAT"; }, 10000));
    setStoredText(tax->taxTextFields[0], "");
    const auto [valid, list] = tax->isValidDataChanged();
    EXPECT_TRUE(valid);
    EXPECT_EQ(list.value(0).TaxName, "");
}

TEST_F(PreferencePages, TaxSaveReplies) {
    QVComSetting common;
    common.TaxSettings = taxes({{1, "VAT"}, {1, "GST"}});
    struct Case {
        qint64 reply;
        bool stored;
        const char* alert; // null: none; empty: the version message
    };
    const Case cases[] = {{0, true, nullptr},
                          {16, true, "IDS_MSG_DEVICEINUSESYNCERRFOREDIT"},
                          {19, true, "IDS_MSG_PROFILESYNC"},
                          {25, false, ""},
                          {3, false, "IDS_MSG_CONFIGSAVEERR"}};
    for (const Case& c : cases) {
        store(common);
        QVOCRSettingViewController page;
        QVMultiTaxViewController* tax = page.multiTaxVC;
        tax->saveCommon = [&](const QVComSetting&, QVMultiTaxViewController::SaveDone done) {
            done(c.reply);
        };
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        ASSERT_TRUE(QTest::qWaitFor([&] { return tax->taxTextFields[1]->text() == "GST"; }, 10000));
        const qsizetype shown = alerts_->alerts().size();
        typeName(tax->taxTextFields[1], "HST");
        if (c.alert)
            ASSERT_TRUE(QTest::qWaitFor([&] { return alerts_->alerts().size() == shown + 1; }, 10000))
                << c.reply;
        else
            ASSERT_TRUE(QTest::qWaitFor([&] { return storedCommon()->TaxSettings.value(1).TaxName == "HST"; },
                                        10000));
        settle();
        EXPECT_EQ(storedCommon()->TaxSettings.value(1).TaxName, c.stored ? "HST" : "GST") << c.reply;
        if (c.alert && *c.alert) EXPECT_EQ(alerts_->alerts().last().key, c.alert) << c.reply;
        if (c.reply == 3)
            EXPECT_EQ(tax->taxTextFields[1]->text(), "GST") << "the row shows the saved name again";
    }
}
