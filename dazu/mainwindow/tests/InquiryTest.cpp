// The support inquiry sheet over a small inquiry table in three languages: the language key, the
// country, the models and categories, the description's limit, the composed text, the message
// types, the privacy link, and the sheet on a main window with the scan daemon a scripted peer.
#include "dazu/mainwindow/QVHInquiryTextViewCtl.h"
#include "dazu/mainwindow/QVHInquiryWndCtl.h"

#include "QuvindraXPCFrw/QVXPCKeys.h"
#include "dazu/QVCommunicationClient.h"
#include "dazu/common/CLCommon.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "qv/appkit/AppKit.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"

#include "qv/testing/WidgetApp.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// Drives the inquiry controller through its public popups and actions, with the world around it
// replaced by static hooks. The fixture's hooks read its own members at each call, so a test sets
// a language, region or device by assigning a member and then calls resetState, which refills the
// lists. What the controller sends out lands in two lists that the tests inspect. The last test
// leaves the fixture out and keeps the default hooks, except for the table's path and the main
// window, so that window states really cross the bus. PrintTo lets gtest print a QString as
// readable text when a check fails.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}
QT_END_NAMESPACE

using namespace qv::dazu;
using qv::testing::waitUntil;

namespace {

// The platform has to be in the environment before the QApplication is built, since Qt reads it
// there. The initializer of kApp calls this during static initialization, so the application
// exists before a fixture constructs its widgets.
QApplication* app() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return &qv::testing::testApp("qvdazumainwindow_inquiry_tests");
}
QApplication* const kApp = app();

const QStringList kModels = {"Quvindra Falcon", "Quvindra Kestrel", "Quvindra Condor", "Quvindra Plover",
                             "Quvindra Raven",  "Quvindra Harrier", "Quvindra Robin",  "Other model"};

// One language's table. The prefix goes on categories, classifications and countries but not on
// models, so the first category alone tells which table was loaded: "ja-Pick" is the Japanese one.
// A classification key ends in the row of its category, so row 2, "WiFi", takes its list from
// "Category02". Row 0 of the categories and of each classification list is the prompt that stands
// for no choice.
QVariantMap entry(const QString& prefix) {
    auto list = [&](std::initializer_list<const char*> items) {
        QVariantList out;
        for (const char* i : items)
            out << prefix + QLatin1String(i);
        return out;
    };
    QVariantList countries;
    for (const char* c :
         {"Japan", "USA", "UK", "Germany", "Spain", "Italy", "Taiwan", "Korea", "China", "Other"})
        countries << prefix + QLatin1String(c);
    QVariantList models;
    for (const QString& m : kModels)
        models << m;
    return {{"Category", list({"Pick", "Scan", "WiFi", "Mobile", "Software"})},
            {"Classification", QVariantMap{{"Category00", list({"Pick first"})},
                                           {"Category01", list({"Pick", "Feeding", "Image"})},
                                           {"Category02", list({"Pick", "Connect", "Drops"})},
                                           {"Category03", list({"Pick", "Pairing"})},
                                           {"Category04", list({"Pick", "Install", "Start"})}}},
            {"Model", models},
            {"Inquiries", countries}};
}

class Inquiry : public ::testing::Test {
protected:
    // Works on the static hooks, which also reach the controller already constructed as a member.
    // Nothing is loaded here: a test sets its members first and then calls resetState.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        plist = dir.filePath("Faultinquiry.plist");
        // Only three languages are written, so that the tests can also ask for one that the table
        // lacks.
        ASSERT_TRUE(qv::plist::writePlist(
            plist, QVariantMap{{"en", entry("")}, {"ja", entry("ja-")}, {"zh-Hant", entry("tw-")}},
            qv::plist::Format::Xml));
        QVHInquiryWndCtl::resetHooks();
        auto& h = QVHInquiryWndCtl::hooks();
        h.plistPath = [this] { return plist; };
        h.preferredLanguages = [this] { return languages; };
        h.systemRegion = [this] { return region; };
        h.selectedDevice = [this] { return device; };
        h.isAukletSupportRegion = [this] { return auklet; };
        h.systemVersion = [] { return QStringLiteral("12.7 (22H123)"); };
        h.mainWindow = [this] { return &main; };
        h.sendWndState = [this](qint64 s) { states << s; };
        // The order logs, text, type is what the tests index as handed[0][0] to handed[0][2].
        h.collectInquiryData = [this](bool logs, const QString& text, int type) {
            handed << QVariantList{logs, text, type};
        };
        // Each text becomes its key in angle brackets, so the expected strings do not depend on a
        // translation.
        h.localized = [](const QString& key) { return QStringLiteral("<%1>").arg(key); };
        main.resize(800, 600);
        main.show();
    }
    // The hooks capture the fixture and the sheets belong to its main window, so both are let go
    // here, while the members still exist.
    void TearDown() override {
        qv::appkit::SheetRegistry::shared().endSheets(&main);
        qv::appkit::AlertPresenter::setCurrent(nullptr);
        QVHInquiryWndCtl::resetHooks();
    }
    QStringList items(QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    // Also false when the box has another kind of model or the row does not exist, so a false
    // result says more beside a row of the same box that is enabled.
    bool itemEnabled(QComboBox* box, int row) {
        auto* model = qobject_cast<QStandardItemModel*>(box->model());
        return model && model->item(row) && (model->item(row)->flags() & Qt::ItemIsEnabled);
    }
    // Stands in for the user's pick. QComboBox emits activated only for a pick made by the user,
    // so the action is called by hand, after the index is set, and finds the box already on its
    // new row.
    void choose(QComboBox* box, int index, void (QVHInquiryWndCtl::*action)(int)) {
        box->setCurrentIndex(index);
        (ctl.*action)(index);
    }

    QTemporaryDir dir;
    QString plist;
    // The defaults give English texts, the country "USA" in row 1 and the Condor in row 2 of the
    // models.
    QStringList languages{"en-US"};
    QString region = "US";
    QString device = "Quvindra Condor";
    // Decides whether row 6 of the models reads "Quvindra Auklet/Robin" or keeps the table's
    // "Quvindra Robin".
    bool auklet = true;
    QMainWindow main;
    QList<qint64> states;
    QList<QVariantList> handed;
    // Declared last and so destroyed first, before the main window, the lists and the members that
    // its hooks refer to.
    QVHInquiryWndCtl ctl;
};

// The region is dropped where it does not matter, as "pt-BR" gives "pt", but for Chinese it picks
// the script when none is named: "zh-CN" gives "zh-Hans" and "zh-TW" gives "zh-Hant". "sv" falls
// back to "en", while an empty language or an empty list gives an empty key and not English.
TEST_F(Inquiry, LanguageKeys) {
    struct Case {
        const char* language;
        const char* key;
    } cases[] = {{"zh-Hant-TW", "zh-Hant"}, {"pt-BR", "pt"},           {"sv", "en"},
                 {"zh-CN", "zh-Hans"},      {"zh-TW", "zh-Hant"},      {"ja-JP", "ja"},
                 {"ar-EG", "ar"},           {"zh-Hans-CN", "zh-Hans"}, {"", ""}};
    for (const Case& c : cases) {
        languages = QStringList{c.language};
        EXPECT_EQ(ctl.getLanguagesKey(), QLatin1String(c.key)) << c.language;
    }
    languages.clear();
    EXPECT_EQ(ctl.getLanguagesKey(), QString());
}

// English is reached in two ways. "sv" already has the key "en", whereas "zh-CN" has the key
// "zh-Hans", for which the file holds no table, and the English one is taken instead.
TEST_F(Inquiry, TheTableOfTheLanguageAndEnglishForALanguageItLacks) {
    struct Case {
        const char* language;
        const char* firstCategory;
    } cases[] = {
        {"zh-Hant-TW", "tw-Pick"}, {"ja", "ja-Pick"}, {"zh-CN", "Pick"}, {"ko-KR", "Pick"}, {"sv", "Pick"}};
    for (const Case& c : cases) {
        languages = QStringList{c.language};
        // A new controller for each language, so that no list filled for the previous case can
        // pass for this one's.
        QVHInquiryWndCtl fresh;
        fresh.resetState(true);
        ASSERT_GT(fresh.categoryPopUpButton->count(), 0) << c.language;
        EXPECT_EQ(fresh.categoryPopUpButton->itemText(0), QLatin1String(c.firstCategory)) << c.language;
        EXPECT_EQ(fresh.inquiriesPopUpButton->count(), 10);
    }
    // Without a table every list stays empty and OK can never be enabled.
    plist = dir.filePath("missing.plist");
    QVHInquiryWndCtl empty;
    empty.resetState(true);
    EXPECT_EQ(empty.categoryPopUpButton->count(), 0);
    EXPECT_EQ(empty.modelPopUpButton->count(), 0);
    // Row 1 does not exist in the empty list; the action has to bear that and leave OK disabled.
    empty.categorypopupChange(1);
    EXPECT_FALSE(empty.entrueButton->isEnabled());
}

// The code and the selected row are separate. "FR" has no row of its own, so the list shows row 9,
// "Other", while the code stays "FR"; "JP" has row 0 and an empty region gives row 9 with an empty
// code.
TEST_F(Inquiry, CountryFromTheRegionUntilTheUserPicks) {
    struct Case {
        const char* region;
        int index;
        const char* code;
    } cases[] = {{"FR", 9, "FR"}, {"JP", 0, "JP"}, {"CN", 8, "CN"}, {"KR", 7, "KR"}, {"", 9, ""}};
    for (const Case& c : cases) {
        region = QLatin1String(c.region);
        // Cleared so that the code of the case before cannot stand in for the region under test.
        ctl.localContryCode.clear();
        ctl.resetState(true);
        EXPECT_EQ(ctl.inquiriesPopUpButton->currentIndex(), c.index) << c.region;
        EXPECT_EQ(ctl.localContryCode, QLatin1String(c.code)) << c.region;
    }
    region = "FR";
    ctl.resetState(true);
    // Row 9 was already selected through the region with the code "FR". Picked by the user it
    // means no known country, so the code becomes empty.
    choose(ctl.inquiriesPopUpButton, 9, &QVHInquiryWndCtl::InquiriesPopUpChange);
    EXPECT_EQ(ctl.localContryCode, QString());
    choose(ctl.inquiriesPopUpButton, 6, &QVHInquiryWndCtl::InquiriesPopUpChange);
    EXPECT_EQ(ctl.getLocalCountryCode(), "TW");
    // Ending the sheet selects the first country and keeps the code for the collection.
    ctl.resetState(false);
    EXPECT_EQ(ctl.inquiriesPopUpButton->currentIndex(), 0);
    EXPECT_EQ(ctl.localContryCode, "TW");
}

// The device reports "Quvindra Robin", which no longer equals the replaced title in row 6, yet
// that row has to be selected. A device that is not in the list selects row 0.
TEST_F(Inquiry, TheAukletTitleReplacesTheRobinAndIsSelectedForIt) {
    device = "Quvindra Robin";
    ctl.resetState(true);
    QStringList expected = kModels;
    expected[6] = "Quvindra Auklet/Robin";
    EXPECT_EQ(items(ctl.modelPopUpButton), expected);
    EXPECT_EQ(ctl.modelPopUpButton->currentIndex(), 6);

    auklet = false;
    QVHInquiryWndCtl plain;
    plain.resetState(true);
    EXPECT_EQ(items(plain.modelPopUpButton), kModels);
    EXPECT_EQ(plain.modelPopUpButton->currentIndex(), 6);
    device = "Quvindra Unknown";
    plain.resetState(true);
    EXPECT_EQ(plain.modelPopUpButton->currentIndex(), 0);
}

// OK needs a classification beyond the prompt in row 0. The test walks through what keeps that
// choice and what drops it: the same category keeps it, another category drops it, and so does a
// model that takes the selected category away.
TEST_F(Inquiry, CategoriesClassificationsAndOk) {
    ctl.resetState(true);
    ASSERT_EQ(ctl.modelPopUpButton->currentIndex(), 2); // the Condor shows every category
    EXPECT_FALSE(ctl.entrueButton->isEnabled());
    EXPECT_EQ(items(ctl.classificationPopUpButton), QStringList{"Pick first"});

    choose(ctl.categoryPopUpButton, 2, &QVHInquiryWndCtl::categorypopupChange);
    EXPECT_EQ(items(ctl.classificationPopUpButton), (QStringList{"Pick", "Connect", "Drops"}));
    EXPECT_FALSE(ctl.entrueButton->isEnabled());
    choose(ctl.classificationPopUpButton, 2, &QVHInquiryWndCtl::classificationPopUpChange);
    EXPECT_TRUE(ctl.entrueButton->isEnabled());
    EXPECT_EQ(ctl.classificationPopUpButton->toolTip(), "Drops");
    // The same category again keeps the classification.
    choose(ctl.categoryPopUpButton, 2, &QVHInquiryWndCtl::categorypopupChange);
    EXPECT_EQ(ctl.classificationPopUpButton->currentIndex(), 2);
    EXPECT_TRUE(ctl.entrueButton->isEnabled());
    // A new one resets it.
    choose(ctl.categoryPopUpButton, 1, &QVHInquiryWndCtl::categorypopupChange);
    EXPECT_EQ(items(ctl.classificationPopUpButton), (QStringList{"Pick", "Feeding", "Image"}));
    EXPECT_EQ(ctl.classificationPopUpButton->currentIndex(), 0);
    EXPECT_FALSE(ctl.entrueButton->isEnabled());

    // A model without the connection categories: items 2 and 3 go, and a selected one resets.
    choose(ctl.categoryPopUpButton, 2, &QVHInquiryWndCtl::categorypopupChange);
    choose(ctl.classificationPopUpButton, 1, &QVHInquiryWndCtl::classificationPopUpChange);
    ASSERT_TRUE(ctl.entrueButton->isEnabled());
    // Row 1, the Kestrel, lacks categories 2 and 3. Category 2 is selected, so both popups return
    // to row 0, the classifications are those of "Category00" again and OK goes off.
    choose(ctl.modelPopUpButton, 1, &QVHInquiryWndCtl::modelPopUpChange);
    EXPECT_EQ(ctl.categoryPopUpButton->currentIndex(), 0);
    EXPECT_EQ(ctl.classificationPopUpButton->currentIndex(), 0);
    EXPECT_EQ(items(ctl.classificationPopUpButton), QStringList{"Pick first"});
    EXPECT_FALSE(ctl.entrueButton->isEnabled());
    EXPECT_FALSE(itemEnabled(ctl.categoryPopUpButton, 2));
    EXPECT_FALSE(itemEnabled(ctl.categoryPopUpButton, 3));
    // Shows that the two disabled rows are not disabled along with the whole list.
    EXPECT_TRUE(itemEnabled(ctl.categoryPopUpButton, 4));
    // The arrow keys pass the hidden items by.
    ctl.categoryPopUpButton->setCurrentIndex(1);
    ctl.categoryPopUpButton->setFocus();
    // From row 1 one key press has to land on row 4, because rows 2 and 3 are disabled.
    QTest::keyClick(ctl.categoryPopUpButton, Qt::Key_Down);
    EXPECT_EQ(ctl.categoryPopUpButton->currentIndex(), 4);
    // Back on a model with them: they are reachable again.
    for (int model : {0, 2, 3, 5}) {
        // Goes through the Kestrel each time, so that every model in the loop has to bring the two
        // categories back itself.
        choose(ctl.modelPopUpButton, 1, &QVHInquiryWndCtl::modelPopUpChange);
        choose(ctl.modelPopUpButton, model, &QVHInquiryWndCtl::modelPopUpChange);
        EXPECT_TRUE(itemEnabled(ctl.categoryPopUpButton, 2)) << model;
        EXPECT_TRUE(itemEnabled(ctl.categoryPopUpButton, 3)) << model;
    }
    // The loop before ended on row 5 with the categories present, so row 4 has to remove them and
    // rows 6 and 7 have to leave them out.
    for (int model : {4, 6, 7}) {
        choose(ctl.modelPopUpButton, model, &QVHInquiryWndCtl::modelPopUpChange);
        EXPECT_FALSE(itemEnabled(ctl.categoryPopUpButton, 2)) << model;
    }
}

// The limit is 10000 UTF-16 units, as QString counts them, and it is the end of the text that
// goes. With "xyz" inserted at the start of a full text, the new letters stay and the last three
// "a" are lost.
TEST_F(Inquiry, TheDescriptionIsCutAtItsLimitTypedOrPasted) {
    ctl.resetState(true);
    troubleTextView* view = ctl.troubledetails;
    main.activateWindow();
    ctl.window()->show();
    view->setFocus();
    view->setPlainText(QString(10000, u'a'));
    view->moveCursor(QTextCursor::End);
    QTest::keyClicks(view, "b");
    EXPECT_EQ(view->toPlainText(), QString(10000, u'a'));
    view->moveCursor(QTextCursor::Start);
    view->insertPlainText(QStringLiteral("xyz"));
    EXPECT_EQ(view->toPlainText().size(), 10000);
    EXPECT_TRUE(view->toPlainText().startsWith("xyz"));
    // A pair of surrogates across the limit goes whole.
    view->setPlainText(QString(9999, u'a') + QString::fromUtf8("\xF0\x9F\x98\x80"));
    EXPECT_EQ(view->toPlainText(), QString(9999, u'a'));
    ctl.window()->hide();
}

TEST_F(Inquiry, ThePlaceholderComesBackOnAnEmptyDescriptionAndTabMovesOn) {
    ctl.resetState(true);
    troubleTextView* view = ctl.troubledetails;
    ctl.window()->show();
    // Focus events reach a widget only in the active window. Without the activation and the wait
    // below, setFocus would not clear the placeholder.
    QApplication::setActiveWindow(ctl.window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(ctl.window()));
    EXPECT_TRUE(view->bFirstEdit);
    EXPECT_EQ(view->placeholderText(), "<IDS_InquiryWnd_troubleDetail>");
    view->setFocus();
    EXPECT_FALSE(view->bFirstEdit);
    EXPECT_TRUE(view->placeholderText().isEmpty());
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), view);
    EXPECT_TRUE(view->toPlainText().isEmpty()); // Tab is not typed
    // Leaving the empty field sets the flag again and restores the placeholder; leaving it with
    // "abc" typed does neither.
    EXPECT_TRUE(view->bFirstEdit);
    EXPECT_EQ(view->placeholderText(), "<IDS_InquiryWnd_troubleDetail>");
    view->setFocus();
    QTest::keyClicks(view, "abc");
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_FALSE(view->bFirstEdit);
    EXPECT_EQ(view->toPlainText(), "abc");
    ctl.window()->hide();
}

TEST_F(Inquiry, TheComposedTextAndTheMessageTypes) {
    device = "Quvindra Condor";
    ctl.resetState(true);
    choose(ctl.categoryPopUpButton, 1, &QVHInquiryWndCtl::categorypopupChange);
    choose(ctl.classificationPopUpButton, 2, &QVHInquiryWndCtl::classificationPopUpChange);
    const QString head =
        "OS:12.7 (22H123)\n<IDS_InquiryWnd_category>:Scan\n<IDS_InquiryWnd_classification>:Image\n"
        "<IDS_InquiryWnd_model>:Quvindra Condor\n<IDS_InquiryWnd_inquiries>:USA\n";
    ASSERT_TRUE(ctl.troubledetails->bFirstEdit);
    EXPECT_EQ(ctl.composedText().toUtf8(), head.toUtf8()); // the placeholder sends an empty last line
    // Does by hand what gaining focus does for a user, so that the text set next counts as a
    // description and not as the untouched field.
    ctl.troubledetails->bFirstEdit = false;
    ctl.troubledetails->setPlainText(QString::fromUtf8("Paper jams\n\xE7\xB4\x99"));
    EXPECT_EQ(ctl.composedText().toUtf8(), (head + QString::fromUtf8("Paper jams\n\xE7\xB4\x99")).toUtf8());

    // The type depends on the title alone, so the replaced title "Quvindra Auklet/Robin" and the
    // plain "Quvindra Robin" must give the same 0. The Merlin has a type although the table does
    // not list it; "Other model" and an empty title give 99.
    struct Case {
        const char* model;
        int type;
    } cases[] = {{"Quvindra Condor", 1},
                 {"Quvindra Auklet/Robin", 0},
                 {"Quvindra Robin", 0},
                 {"Quvindra Harrier", 1},
                 {"Quvindra Merlin", 0},
                 {"Other model", 99},
                 {"", 99}};
    for (const Case& c : cases)
        EXPECT_EQ(QVHInquiryWndCtl::messageTypeForModel(QLatin1String(c.model)), c.type) << c.model;

    // OK hands the text, the log choice and the type over and starts afresh.
    ctl.isNeedLog->setChecked(false);
    ctl.okBtnAction();
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(handed[0][0].toBool(), false);
    EXPECT_EQ(handed[0][1].toString().toUtf8(),
              (head + QString::fromUtf8("Paper jams\n\xE7\xB4\x99")).toUtf8());
    EXPECT_EQ(handed[0][2].toInt(), 1);
    EXPECT_TRUE(ctl.isNeedLog->isChecked());
    EXPECT_TRUE(ctl.troubledetails->bFirstEdit);
}

// The page depends on the country and on which of the two texts is shown. "JP" opens its own page
// and "US" the global one; "KR" opens the global page from the log text and nothing from the
// other.
TEST_F(Inquiry, ThePrivacyLink) {
    QList<QUrl> opened;
    regionalInfoText::opener() = [&](const QUrl& url) {
        opened << url;
        return true;
    };
    QVHInquiryTextViewCtl& text = QVHInquiryTextViewCtl::shared();
    struct Case {
        bool logPrivacy;
        const char* code;
        const char* opens; // empty: nothing
    } cases[] = {
        {true, "KR", "https://www.quelt.example/global/privacy/"},
        {false, "KR", ""},
        {false, "JP", "https://www.quelt.example/privacy/"},
        {false, "US", "https://www.quelt.example/global/privacy/"},
        {true, "JP", "https://www.quelt.example/privacy/"},
    };
    for (const Case& c : cases) {
        opened.clear();
        // The view is shared by all cases, so the previous country is cleared before the next one
        // is set.
        text.regionalInfo()->strregional.clear();
        QWidget* view = c.logPrivacy ? text.updateViewCTLForLogPrivacy(QLatin1String(c.code))
                                     : text.updateViewCTL(QLatin1String(c.code));
        ASSERT_EQ(view, text.view());
        view->resize(300, 40);
        view->show();
        EXPECT_EQ(text.regionalInfo()->tag, c.logPrivacy ? 2 : 1);
        QTest::mouseClick(text.regionalInfo(), Qt::LeftButton);
        if (*c.opens) {
            ASSERT_EQ(opened.size(), 1) << c.code;
            EXPECT_EQ(opened[0].toString(), QLatin1String(c.opens));
        } else {
            EXPECT_TRUE(opened.isEmpty()) << c.code;
        }
    }
    text.updateViewCTLForLogPrivacy(QString());
    EXPECT_TRUE(text.regionalInfo()->isHidden());
    // The opener is static and the lambda above refers to a local list, so it is replaced before
    // that list is gone.
    regionalInfoText::opener() = [](const QUrl&) { return false; };
}

// Each refusal has to come before the window is loaded, so isWindowLoaded stays false. The
// obstacles are set up one at a time, each removed before the next, so that a refusal has a single
// cause.
TEST_F(Inquiry, TheSheetIsNotShownOverAnotherSheetOrModalWindow) {
    QDialog other;
    qv::appkit::SheetRegistry::shared().beginSheet(&main, &other);
    ctl.runModelForWindow();
    EXPECT_FALSE(ctl.isWindowLoaded());
    EXPECT_TRUE(states.isEmpty());
    qv::appkit::SheetRegistry::shared().endSheets(&main);
    ASSERT_TRUE(waitUntil([&] { return qv::appkit::SheetRegistry::shared().sheets(&main).isEmpty(); }));
    QDialog modal;
    modal.setModal(true);
    modal.show();
    ctl.runModelForWindow();
    EXPECT_FALSE(ctl.isWindowLoaded());
    modal.close();
    QVHInquiryWndCtl::hooks().mainWindow = [] { return nullptr; };
    ctl.runModelForWindow();
    EXPECT_FALSE(ctl.isWindowLoaded());
}

} // namespace

// ---- with the scan daemon a scripted peer ------------------------------------------------------

namespace {

TEST(InquirySheet, TheDaemonHearsWindowState4WhileItIsUpAnd0AfterCancel) {
    // Starts at -1 so that a callback that never ran is not taken for the success code 0.
    int code = -1;
    qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
    ASSERT_EQ(code, 0);
    // The peer takes the scan daemon's process name and records what it receives, and it must be
    // ready before the sheet opens and sends its first state.
    qv::testing::BusPeer daemon("QvhResident", {"--name", QLatin1String(qv::xpc::QVXPC_PROCESS_DEVICE)});
    ASSERT_TRUE(daemon.ready());
    QTemporaryDir dir;
    const QString plist = dir.filePath("Faultinquiry.plist");
    ASSERT_TRUE(qv::plist::writePlist(plist, QVariantMap{{"en", entry("")}}, qv::plist::Format::Xml));
    QVHInquiryWndCtl::resetHooks();
    QMainWindow main;
    main.show();
    QVHInquiryWndCtl::hooks().plistPath = [&] { return plist; };
    QVHInquiryWndCtl::hooks().mainWindow = [&] { return &main; };
    // Answers each alert with 1, the "Cancel" of the confirmation, until setAnswer changes it. The
    // presenter is owned by setCurrent from the next line on, so this pointer is good only until
    // the presenter is replaced at the end.
    auto* alerts = new qv::appkit::RecordingAlertPresenter(QString(), 1);
    qv::appkit::AlertPresenter::setCurrent(std::unique_ptr<qv::appkit::AlertPresenter>(alerts));

    QVHInquiryWndCtl ctl;
    ctl.runModelForWindow();
    ASSERT_TRUE(ctl.isWindowLoaded());
    EXPECT_TRUE(qv::appkit::SheetRegistry::shared().sheets(&main).contains(ctl.window()));
    EXPECT_TRUE(QVHInquiryWndCtl::hooks().isScanInvalid());
    ASSERT_TRUE(waitUntil([&] { return daemon.records("ACTION_PROFILE_WINDOW_STATE").size() >= 1; }, 10000));
    EXPECT_EQ(daemon.records("ACTION_PROFILE_WINDOW_STATE")[0].value("WindowState").toInt(), 4);

    // Cancel, then "Cancel" in the confirmation: the sheet stays.
    ctl.cancelBtnAction();
    // The event loop runs before the checks, so that a closing that was merely queued would show.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(alerts->alerts().size(), 1);
    EXPECT_EQ(alerts->alerts()[0].key, "IDS_InquiryWnd_cancel");
    EXPECT_TRUE(ctl.window()->isVisible());
    EXPECT_TRUE(QVHInquiryWndCtl::hooks().isScanInvalid());
    // "Yes": it ends and the daemon hears 0.
    alerts->setAnswer(0);
    ctl.cancelBtnAction();
    ASSERT_TRUE(waitUntil([] { return !QVHInquiryWndCtl::hooks().isScanInvalid(); }, 10000));
    ASSERT_TRUE(waitUntil([&] { return daemon.records("ACTION_PROFILE_WINDOW_STATE").size() >= 2; }, 10000));
    // The second record is already the 0, so the refused cancel sent nothing in between.
    EXPECT_EQ(daemon.records("ACTION_PROFILE_WINDOW_STATE")[1].value("WindowState").toInt(), 0);
    ASSERT_TRUE(waitUntil([&] { return qv::appkit::SheetRegistry::shared().sheets(&main).isEmpty(); }));
    EXPECT_FALSE(ctl.window()->isVisible());

    // The hooks refer to locals of this test and are static like the presenter, so both are reset
    // before the locals go.
    qv::appkit::AlertPresenter::setCurrent(nullptr);
    QVHInquiryWndCtl::resetHooks();
}

} // namespace
