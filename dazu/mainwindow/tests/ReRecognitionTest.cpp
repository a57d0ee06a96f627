// The re-recognition command: the alert with the options view for each kind of selection (its
// size, form and preselected language), the confirmations before AI results or the text layer are
// replaced, and what the request sends to the engine (through a recording bus seam) and remembers.
#include "dazu/mainwindow/QVHReRecognition.h"

#include "../../state/tests/FakeEditBus.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/mainwindow/QVHReRecogniseListViewCtl.h"

#include "QVReduxKit/SharedStore.h"
#include "qv/defaults/Defaults.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/WidgetApp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include <gtest/gtest.h>

using namespace qv::dazu;
using qv::testing::waitUntil;
using UIInfo = qv::profiles::UIInfo;
using statetest::FakeEditBus;

namespace {

// Follows a re-recognition from the selected records to the request sent to the engine, with the
// services around it replaced by the fixture's lambdas. The alert seam opens no dialog: it keeps
// the done callback in shown, and a test sets the shared options view as a user would, then calls
// done(0) for Yes or done(1) for No. Where a confirmation is needed, the request leaves only after
// the first action kept in alerts has run. The services, contexts and options view are
// process-wide, so SetUp installs them and TearDown takes them away again.
QApplication* app() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return &qv::testing::testApp("qvdazumainwindow_rerecognition_tests");
}
// The fixture has a QWidget member, which cannot be constructed before the application object.
QApplication* const kApp = app();

// Set in a record's reserveInteger2 to mark contents that already have AI results.
constexpr qint64 kAIPDF = 0x1;

// Makes a record as the command receives it: "a" gets the content id "a" and the object id "o-a".
// An invalid language or AI value leaves its key out altogether, so a test can tell a missing
// language from a differing one.
QVariantMap content(const char* id, int docType, int fileType, QVariant language = {}, QVariant ai = {}) {
    QVariantMap m{
        {"objectId", QString("o-") + id}, {"contentId", id}, {"docType", docType}, {"fileType", fileType}};
    if (language.isValid()) m.insert("ocrLanguage", language);
    if (ai.isValid()) m.insert("reserveInteger2", ai);
    return m;
}

struct Shown {
    QString message;
    QSize size;
    QStringList buttons;
    // Takes the index of the pressed button, in the order of buttons.
    std::function<void(int)> done;
};
struct Alert {
    QString message;
    QStringList buttons;
    // Runs parallel to buttons, so actions[0] belongs to the first one.
    QList<std::function<void()>> actions;
};

class ReRecognition : public ::testing::Test {
protected:
    void SetUp() override {
        auto* d = qv::Defaults::standard();
        d->registerDefaults({{"SelReRecogniseOCRType", 1}, {"IsSelectedContentInPDF", true}});
        // Removing the stored values matters beyond the fallback: a test later checks with
        // isStored that nothing was written.
        d->remove("SelReRecogniseOCRType");
        d->remove("IsSelectedContentInPDF");
        routesLocalizer() = [](const QString& key) -> QString {
            // This text alone has a placeholder, so the alert's message shows which document type
            // was filled in; other keys come back unchanged.
            if (key == QLatin1String(ReRecognitionText::kMessage)) return QStringLiteral("Again as %@?");
            return key;
        };
        QVHReRecogniseListViewCtl::resetSources();
        auto& src = QVHReRecogniseListViewCtl::sources();
        src.ocrHandlerLoaded = [] { return true; };
        const QList<UIInfo> all{UIInfo(1, 1, "Japanese"), UIInfo(1, 5, "English"), UIInfo(1, 7, "German"),
                                UIInfo(1, 99, "Automatic"), UIInfo(1, 1000, "Receipt automatic")};
        src.allOCRLanguages = [all] { return all; };
        // Gives back the whole list for each type, so 99 and 1000 can be selected whatever the
        // records are.
        src.languagesByDocType = [](qint64, const QList<UIInfo>& given) { return given; };
        // The preselected 5, 99 and 1000 expected below therefore come from the command and not
        // from this default.
        src.defaultLanguage = [](qint64) { return qint64(1); };
        src.isCondorEZRAdd = [this] { return condor; };
        src.localized = [](const QString& key) { return key; };
        src.imageNamed = [](const QString&) { return QImage(); };

        ReRecognitionServices s;
        s.isShowAIControl = [this] { return aiOffered; };
        s.isCondorEZRAdd = [this] { return condor; };
        s.runAlert = [this](QWidget* w, const QString& message, QWidget* accessory, QSize size,
                            const QStringList& buttons, std::function<void(int)> done) {
            EXPECT_EQ(w, &window);
            // The options view is shared, not made for each alert, so settings made through view()
            // are the ones the command reads after done.
            EXPECT_EQ(accessory, QVHReRecogniseListViewCtl::shared().view());
            shown << Shown{message, size, buttons, std::move(done)};
        };
        s.changeContentLog = [this](const QVariantList&, const QVariantMap& info) { logged << info; };
        s.sendChangeContentDataLog = [this](const QVariantList&, const QVariantMap& info, qint64) {
            dataLogged << info;
        };
        setReRecognitionServices(s);

        CommandContext c;
        // Read at each call, so a test can take the main window away by setting main to null.
        c.mainWindow = [this] { return main; };
        c.isScanning = [this] { return scanning; };
        // Refuses whenever it is asked, yet the tests with scanning off get their alert, so the
        // answer counts only while isScanning is true.
        c.askScanToHeld = [this](QStringList& held, bool, int) {
            if (!engineAnswers) return CheckAnswer::Unknown;
            held = {"a"};
            return CheckAnswer::Refused;
        };
        c.showAlert = [this](QObject*, const QString& message, const QStringList& buttons,
                             const QList<std::function<void()>>& actions) {
            alerts << Alert{message, buttons, actions};
        };
        setCommandContext(c);
        bus = std::make_shared<FakeEditBus>();
        setEditBus(bus);
    }
    void TearDown() override {
        setEditBus(nullptr);
        // The lambdas capture this fixture, so they have to be gone before it is destroyed.
        setCommandContext({});
        setReRecognitionServices({});
        QVHReRecogniseListViewCtl::resetSources();
        routesLocalizer() = nullptr;
    }
    QVHReRecogniseListViewCtl& view() { return QVHReRecogniseListViewCtl::shared(); }
    // The request the engine got, once it came.
    QVariantMap request() {
        // The request arrives asynchronously. An earlier one still on the bus would end the wait
        // at once, so a test clears the bus before it expects another.
        EXPECT_TRUE(waitUntil([&] { return !bus->requestsOf("rerecognise").isEmpty(); }, 20000));
        const auto r = bus->requestsOf("rerecognise");
        // After a timeout the empty map makes the caller's checks fail instead of reading the last
        // element of an empty list.
        return r.isEmpty() ? QVariantMap() : r.last().message;
    }

    QWidget window;
    QObject* main = &window;
    bool aiOffered = false;
    bool condor = false;
    bool scanning = false;
    bool engineAnswers = true;
    QList<Shown> shown;
    QList<Alert> alerts;
    QList<QVariantMap> logged, dataLogged;
    std::shared_ptr<FakeEditBus> bus;
};

// The size follows the selection: 450 by 65 without a PDF or for photos, 450 by 100 when at least
// one PDF is selected and AI is not offered, and 600 by 305 when it is. The language is the
// records' common one for plain JPEGs, 99 for documents with a PDF, 1000 for receipts, and none
// for photos.
TEST_F(ReRecognition, TheAlertFitsTheSelection) {
    struct Case {
        const char* what;
        QVariantList records;
        bool ai;
        bool condor;
        QSize size;
        const char* message;
        qint64 language; // preselected; -1: none
    };
    const Case cases[] = {
        {"JPEG documents",
         {content("a", 1, 2, "5"), content("b", 1, 2, "5")},
         true,
         false,
         {450, 65},
         "Again as IDS_Meta_BasicInfo_Doctype_Doc?",
         5},
        {"a PDF document without AI",
         {content("a", 1, 1, "5"), content("b", 1, 2, "7")},
         false,
         false,
         {450, 100},
         "Again as IDS_Meta_BasicInfo_Doctype_Doc?",
         99},
        {"a PDF document with AI",
         {content("a", 1, 1)},
         true,
         false,
         {600, 305},
         "Again as IDS_Meta_BasicInfo_Doctype_Doc?",
         99},
        {"a photo PDF",
         {content("a", 2, 1)},
         true,
         false,
         {450, 65},
         "Again as IDS_Meta_BasicInfo_Doctype_Photo?",
         -1},
        {"receipts in two languages",
         {content("a", 4, 1, "5"), content("b", 4, 1, "7")},
         false,
         false,
         {450, 100},
         "Again as IDS_Meta_BasicInfo_Doctype_Receipt?",
         1000},
        {"receipts and invoices",
         {content("a", 4, 2)},
         false,
         true,
         {450, 65},
         "Again as IDS_Meta_BasicInfo_Doctype_ReceiptInvoice?",
         1000},
    };
    for (const Case& c : cases) {
        shown.clear();
        aiOffered = c.ai;
        condor = c.condor;
        QVHFileListCommonCtl::reRecognition(c.records);
        ASSERT_EQ(shown.size(), 1) << c.what;
        EXPECT_EQ(shown[0].size, c.size) << c.what;
        EXPECT_EQ(shown[0].message.toStdString(), c.message) << c.what;
        EXPECT_EQ(shown[0].buttons, QStringList({"IDS_Title_Button_YES", "IDS_Title_Button_NO"})) << c.what;
        EXPECT_EQ(view().selectedLanguage().value_or(-1), c.language) << c.what;
        // Only the largest alert has room for the OCR radios, so the size and the visible form
        // have to agree.
        EXPECT_EQ(!view()._ocrOptionsContainerView->isHidden(), c.size == QSize(600, 305)) << c.what;
    }
}

TEST_F(ReRecognition, NothingIsShownForSelectionsItCannotServe) {
    QVHFileListCommonCtl::reRecognition({});
    QVHFileListCommonCtl::reRecognition({QVariantMap{{"objectId", "o"}, {"docType", 9}}}); // no valid kind
    // The window itself still exists; the command just cannot find it.
    main = nullptr;
    QVHFileListCommonCtl::reRecognition({content("a", 1, 1)});
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(alerts.isEmpty());
    // Held by a running scan-to flow: the notice, no dialog.
    main = &window;
    scanning = true;
    QVHFileListCommonCtl::reRecognition({content("a", 1, 1)});
    EXPECT_TRUE(shown.isEmpty());
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].message, "IDS_Scan_Edit_Failed");
    EXPECT_EQ(alerts[0].buttons, QStringList({"IDS_Title_Alert_Button_OK"}));
    // The engine could not be asked: refused all the same, saying so.
    engineAnswers = false;
    QVHFileListCommonCtl::reRecognition({content("a", 1, 1)});
    EXPECT_TRUE(shown.isEmpty());
    // The list still has the first notice, so the new one is at index 1.
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_EQ(alerts[1].message, "IDS_Err_CommandCheckNotMade");
}

TEST_F(ReRecognition, TheSimpleFormSendsTheLanguageAndTheSearchablePDFChoice) {
    // JPEGs: no searchable PDF, kind 1.
    QVHFileListCommonCtl::reRecognition({content("a", 1, 2, "5"), content("b", 1, 2, "5")});
    ASSERT_EQ(shown.size(), 1);
    // The same callback is answered twice, and the single request counted below shows that No sent
    // nothing.
    shown[0].done(1); // No: nothing is sent
    shown[0].done(0);
    QVariantMap r = request();
    // The whole selection goes out in one request, by object id and in the order of the records.
    EXPECT_EQ(r.value("OBJECTIDS").toStringList(), QStringList({"o-a", "o-b"}));
    EXPECT_EQ(r.value("RECOGNISE_LANG").toInt(), 5);
    EXPECT_EQ(r.value("RECOGNISE_TYPE").toInt(), 1);
    EXPECT_EQ(r.value("NEED_SEARCHABLEPDF").toInt(), 0);
    EXPECT_EQ(r.value("OMBRA_OCRTYPE").toInt(), 1);
    EXPECT_EQ(bus->requestsOf("rerecognise").size(), 1);
    // JPEGs offer no searchable PDF box, so sending must not write a preference the user was never
    // shown.
    EXPECT_FALSE(qv::Defaults::standard()->isStored("IsSelectedContentInPDF"));
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged[0],
              (QVariantMap{{"Action", 2}, {"OCRLan", qint64(5)}, {"SearchablePDF", 0}, {"DstDocType", 0}}));
    // OcrMode is one less than the OMBRA_OCRTYPE sent: 1 is logged as 0.
    EXPECT_EQ(dataLogged[0], (QVariantMap{{"OcrMode", 0}, {"Operation", 2}, {"TextInfoInPDF", 0}}));

    // A PDF receipt with the box off: remembered, and sent with the receipt's kind.
    bus->clear();
    // Emptied so that shown[0] is the new alert and not the JPEGs' one.
    shown.clear();
    QVHFileListCommonCtl::reRecognition({content("c", 4, 1)});
    view()._checkSearchablePDF->setChecked(false);
    shown[0].done(0);
    r = request();
    // The record has no language, so this is the receipt entry that was preselected; the kind 4
    // below is the record's docType.
    EXPECT_EQ(r.value("RECOGNISE_LANG").toInt(), 1000);
    EXPECT_EQ(r.value("RECOGNISE_TYPE").toInt(), 4);
    EXPECT_EQ(r.value("NEED_SEARCHABLEPDF").toInt(), 0);
    EXPECT_EQ(qv::Defaults::standard()->value("IsSelectedContentInPDF"), QVariant(false));
    // With the box on.
    bus->clear();
    shown.clear();
    QVHFileListCommonCtl::reRecognition({content("c", 1, 1)});
    view()._checkSearchablePDF->setChecked(true);
    shown[0].done(0);
    r = request();
    EXPECT_EQ(r.value("NEED_SEARCHABLEPDF").toInt(), 1);
    EXPECT_EQ(logged.last().value("SearchablePDF"), 1);
    EXPECT_EQ(dataLogged.last().value("TextInfoInPDF"), 1);
}

TEST_F(ReRecognition, TheOCRKindIsConfirmedBeforeItChangesTheText) {
    aiOffered = true;
    struct Case {
        const char* what;
        QVariant ai; // of the record
        // A pointer to member, so each row can name the radio it turns on in the shared view.
        QRadioButton* QVHReRecogniseListViewCtl::*radio;
        bool embed;
        const char* question; // "": none
        // The kinds are 1 for normal, 2 for AI and 3 for one-click, both as sent and as stored.
        int kind;
    };
    // Whether a question comes depends on the radio, the embed box and the record together. Over
    // AI results, the AI type asks the longer question while normal OCR without embedded text asks
    // none; the other rows ask the general one.
    const Case cases[] = {
        {"AI OCR on plain contents",
         {},
         &QVHReRecogniseListViewCtl::_radioAIOCR,
         false,
         "IDS_OMBRA_ReRecognise_ChangeOCR_Msg",
         2},
        {"AI OCR over AI results", kAIPDF, &QVHReRecogniseListViewCtl::_radioAIOCR, false,
         "IDS_OMBRA_ReRecognise_AIToNormalOCR_Msg_Title\nIDS_OMBRA_ReRecognise_AIToNormalOCR_New_Msg", 2},
        {"normal OCR over AI results", kAIPDF, &QVHReRecogniseListViewCtl::_radioNormalOCR, false, "", 1},
        {"normal OCR with embedded text",
         {},
         &QVHReRecogniseListViewCtl::_radioNormalOCR,
         true,
         "IDS_OMBRA_ReRecognise_ChangeOCR_Msg",
         1},
        {"one-click PDF",
         {},
         &QVHReRecogniseListViewCtl::_radioOneClickPDF,
         false,
         "IDS_OMBRA_ReRecognise_ChangeOCR_Msg",
         3},
    };
    for (const Case& c : cases) {
        bus->clear();
        shown.clear();
        alerts.clear();
        dataLogged.clear();
        QVHFileListCommonCtl::reRecognition({content("a", 1, 1, "5", c.ai)});
        ASSERT_EQ(shown.size(), 1) << c.what;
        (view().*c.radio)->setChecked(true);
        // Set in every round because the shared view keeps the box from the previous case.
        view()._checkEmbedTextInPDF->setChecked(c.embed);
        shown[0].done(0);
        if (*c.question) {
            ASSERT_EQ(alerts.size(), 1) << c.what;
            EXPECT_EQ(alerts[0].message.toStdString(), c.question) << c.what;
            EXPECT_EQ(alerts[0].buttons, QStringList({"IDS_Title_Button_YES", "IDS_Title_Button_NO"}));
            // Yes in the first alert is not enough: nothing may reach the engine until the
            // question is answered.
            EXPECT_TRUE(bus->requestsOf("rerecognise").isEmpty()) << c.what;
            // Stands for pressing Yes, the first button.
            alerts[0].actions[0]();
        } else {
            EXPECT_TRUE(alerts.isEmpty()) << c.what;
        }
        const QVariantMap r = request();
        EXPECT_EQ(r.value("OMBRA_OCRTYPE").toInt(), c.kind) << c.what;
        EXPECT_EQ(r.value("NEED_SEARCHABLEPDF").toInt(), c.embed ? 1 : 0) << c.what;
        EXPECT_EQ(dataLogged.last().value("OcrMode").toInt(), c.kind - 1) << c.what;
        // The chosen kind is stored for next time, so each round starts with the previous row's
        // type restored, and the row's own radio has to be turned on after the alert is built.
        EXPECT_EQ(qv::Defaults::standard()->value("SelReRecogniseOCRType").toInt(), c.kind) << c.what;
    }
}

} // namespace

namespace {

// The application's own alert: a sheet on the window with the options view, which outlives it.
TEST_F(ReRecognition, TheSheetHandsTheSharedViewBackWhenItCloses) {
    // Keeps the fixture's other services and puts back only the real alert, so the request still
    // ends in the recording bus.
    ReRecognitionServices s = reRecognitionServices();
    s.runAlert = ReRecognitionServices::defaults().runAlert;
    setReRecognitionServices(s);
    window.show();
    // The second round would fail if closing the first sheet had destroyed the shared view.
    for (int round = 0; round < 2; ++round) {
        QVHFileListCommonCtl::reRecognition({content("a", 1, 2, "5")});
        QDialog* sheet = window.findChild<QDialog*>();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(view().view()->parentWidget(), sheet);
        EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
        auto* yes = sheet->findChild<QDialogButtonBox*>()->buttons().value(0);
        ASSERT_TRUE(yes);
        EXPECT_EQ(yes->text(), "IDS_Title_Button_YES");
        yes->click();
        // Waits until the sheet is really deleted. A widget deletes its children with it, so a
        // view that still exists without a parent was taken out of the sheet in time.
        ASSERT_TRUE(waitUntil([&] { return !window.findChild<QDialog*>(); }, 20000));
        ASSERT_TRUE(view().view());
        EXPECT_EQ(view().view()->parentWidget(), nullptr);
        EXPECT_EQ(request().value("RECOGNISE_LANG").toInt(), 5);
        // Lets the next round wait for its own request instead of finding this one.
        bus->clear();
    }
}

} // namespace
