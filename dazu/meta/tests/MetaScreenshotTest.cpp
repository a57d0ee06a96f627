// Pictures of the metadata panel on a virtual X server against the goldens in tests/goldens, within
// a tolerance: the no-selection mask, a header pinned at the top of the scrolled details, the item
// list open under a combo cell, the dark appearance and the Arabic (right-to-left) layout. Skipped
// without Xvfb. QV_UPDATE_GOLDENS=<names> writes the goldens.
#include "dazu/meta/QVHComboboxTableCellView.h"
#include "dazu/meta/QVHInformationCardViewCtl.h"
#include "dazu/meta/QVHInformationPanes.h"
#include "dazu/meta/QVHInformationReceiptViewCtl.h"
#include "dazu/meta/QVHInformationThumbnailViewCtl.h"
#include "dazu/meta/QVHMetaInfoCells.h"
#include "dazu/meta/QVHMetaInfoVC.h"

#include "dazu/common/Helpers/QVHMaskView.h"

#include "QVDispatch/NotificationCenter.h"
#include "dazu/common/CLCommon.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/state/Models.h"
#include "qv/defaults/Defaults.h"

#include "qv/testing/FakeRegionOcr.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/WidgetApp.h"

#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace qv::dazu;
using qv::testing::VirtualDisplay;
using Id = QVHMetaInfoVC::StoryboardId;

namespace {

// Called from SetUp once the display check has passed, because a QApplication cannot be built
// without a display to connect to.
QApplication& app() {
    return qv::testing::testApp("qvdazumeta_screenshot_tests");
}

// Runs the event loop for a full 300 ms with no early way out, in passes of at most 20 ms, so that
// queued slots, short timers and repaints land before a picture is taken. It does not wait for a
// condition: a load or an animation that may take longer needs its own wait first. Deferred
// deletions are not carried out by such bare processEvents calls.
void settle() {
    QDeadlineTimer deadline(300);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The fixture changes state that belongs to the whole process: palette, layout direction, default
// locale, the localizer and the body factory. TearDown puts these back. A test that replaces
// another hook, such as the store provider or the region edit sender, keeps the earlier value and
// restores it itself.
class MetaScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp at this point, so without a display neither the
        // application nor the test body is reached.
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        app();
        // Font and style are fixed before a widget exists; with the machine's own theme the text
        // widths and frames would differ from the goldens.
        qv::testing::useGoldenFont();
        QApplication::setStyle(QStringLiteral("Fusion"));
        // Stored settings outlive a test. A value left under one of these keys by an earlier test
        // would change the starting state of the next panel, and with it the picture.
        for (const char* key : {"MetaInfoPreviewHeight", "metaview_doctypeitem", "Basic Information", "View"})
            qv::Defaults::standard()->remove(QLatin1String(key));
        // The localizer is replaced for the whole process, so the panel's texts come from this
        // table and not from the application's string resources. The map is static and is built on
        // the first lookup only.
        routesLocalizer() = [](const QString& key) -> QString {
            static const QMap<QString, QString> texts{
                {"IDS_Meta_NofileSelected", "No file selected"},
                {"IDS_MetaTitle_ImageView", "Image"},
                {"IDS_Meta_View_ImgNotExist_Text", "No page to preview"},
                {"IDS_MetaTitle_BasicInfo", "Basic information"},
                {"IDS_MetaTitle_ReceiptInfo", "Receipt"},
                {"IDS_MetaTitle_ReceiptView", "Receipt"},
                {"IDS_MetaTitle_ReceiptInvoiceView", "Receipt/Invoice"},
                {"IDS_Metareceipt_taxtype", "Tax type"},
                {"IDS_Metareceipt_taxcategory", "Tax category"},
                {"IDS_Metareceipt_currency", "Currency"},
                {"IDS_Metareceipt_tax", "Tax"},
                {"IDS_Metareceipt_cardtype", "Card type"},
                {"IDS_Metareceipt_cardnumber", "Card number"},
                {"IDS_Metareceipt_Type", "Type"},
                {"IDS_Metareceipt_Refno", "Reference"},
                {"IDS_Metareceipt_Description", "Description"},
                {"IDS_Metareceipt_PaymentAccount", "Account"},
                {"IDS_MetaInvoice_no", "Invoice number"},
                {"IDS_MetaInvoice_date", "Invoice date"},
                {"IDS_MetaInvoice_Terms", "Terms"},
                {"IDS_MetaInvoice_Duedate", "Due date"},
                {"IDS_Meta_BasicInfo_Doctype_Receipt", "Receipt"},
                {"IDS_Meta_BasicInfo_Doctype_Invoice", "Invoice"},
                {"IDS_Meta_View_MultiSelected_Text", "Multiple selected"},
                {"IDS_State_Recogning", "Recognizing"},
                {"IDS_MetaTitle_TagInfo", "Tags"},
                {"IDS_Metabasic_title", "Title"},
                {"IDS_Metabasic_doctype", "Type"},
                {"IDS_Metabasic_scandate", "Scanned"},
                {"IDS_Metabasic_modifydate", "Modified"},
                {"IDS_Metareceipt_date", "Date"},
                {"IDS_Metareceipt_vendor", "Vendor"},
                {"IDS_Metareceipt_amount", "Amount"},
                {"IDS_Metareceipt_category", "Category"},
                {"IDS_Metareceipt_subcategory", "Subcategory"},
                {"IDS_Metareceipt_paymentmethod", "Payment"},
                {"IDS_Metareceipt_comments", "Memo"},
            };
            // A key that is not in the table shows the part after its last underscore:
            // "IDS_Metacard_fax" becomes "fax". With no underscore lastIndexOf gives -1, mid
            // starts at 0 and the whole key is shown, so a missing text never leaves a blank
            // label.
            return texts.value(key, key.mid(key.lastIndexOf('_') + 1));
        };
    }
    // Runs even when an ASSERT has ended the test body early, so the palette, direction, locale,
    // localizer and factory do not leak into the next test.
    void TearDown() override {
        QApplication::setPalette(qv::testing::windowPalette(false));
        QApplication::setLayoutDirection(Qt::LeftToRight);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        routesLocalizer() = [](const QString& key) { return key; };
        QVHMetaInfoVC::bodyFactory() = standIns;
    }
    // Each test calls this before it builds its widgets. A default-constructed QLocale takes the
    // default of that moment, so an object made earlier would keep the old digits and date
    // formats. Language and direction change together here; a test that wants another locale sets
    // it after this call.
    void appearance(bool dark, bool arabic) {
        QApplication::setPalette(qv::testing::windowPalette(dark));
        QLocale::setDefault(arabic ? QLocale(QLocale::Arabic, QLocale::Egypt)
                                   : QLocale(QLocale::English, QLocale::UnitedStates));
        QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    }
    // Selects one receipt in the way the panel is told of a selection: a "MetaViewUpdate"
    // notification with a list of file maps under "object". The host has to be built first, as it
    // is the one to react. No file path is given, so these pictures do not depend on a page on
    // disk.
    static void selectReceipt() {
        qv::NotificationCenter::defaultCenter().post(
            QStringLiteral("MetaViewUpdate"), nullptr,
            {{"object",
              QVariantList{QVariantMap{
                  {"docType", 4}, {"objectId", "x-qvstore://s/Content/p1"}, {"title", "Corner bakery"}}}}});
    }
    // A copy of the factory taken during static initialisation, before a test can replace it. A
    // test's own factory falls back to it for the bodies it does not build, and TearDown
    // reinstalls it.
    static inline std::function<QVHMetaInfoBodyBaseVC*(Id)> standIns = QVHMetaInfoVC::bodyFactory();
};

} // namespace

TEST_F(MetaScreenshot, MaskDarkAndArabic) {
    struct Case {
        bool select, dark, arabic;
        const char* golden;
    };
    // The first case posts no selection and so pictures the mask. The other two select the same
    // receipt and vary one thing each, the dark palette or the Arabic layout, so a difference in
    // one golden points to its cause.
    for (const Case& c : {Case{false, false, false, "meta-mask"}, Case{true, true, false, "meta-dark"},
                          Case{true, false, true, "meta-arabic"}}) {
        appearance(c.dark, c.arabic);
        // A new host for each case, built after appearance(), so neither the earlier selection nor
        // the earlier palette can show in the next picture.
        QVHMetaInfoVC host;
        host.resize(320, 640);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        if (c.select) selectReceipt();
        settle();
        qv::testing::compareWithGolden(host.grab().toImage(), QStringLiteral(QV_GOLDEN_DIR), c.golden);
    }
}

TEST_F(MetaScreenshot, APinnedHeader) {
    QVHMetaInfoVC::bodyFactory() = [](Id id) -> QVHMetaInfoBodyBaseVC* {
        if (id == Id::previewVC) return new QVHInformationThumbnailViewCtl;
        if (id == Id::receiptInfoVC)
            return new QVHMetaInfoStandInBodyVC(QStringLiteral("Receipt"),
                                                QStringLiteral("metaview_doctypeitem"),
                                                {{QStringLiteral("IDS_Metareceipt_vendor"), {}, false}}, 400);
        return standIns(id);
    };
    appearance(false, false);
    QVHMetaInfoVC host;
    host.resize(320, 560);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    selectReceipt();
    settle();
    // Read after settle(), because the header's y is final only once the selection has been laid
    // out.
    QWidget* receiptHeader = host.body(Id::receiptInfoVC)->stackItemContainer()->header->viewController();
    // Scrolling 60 pixels past the header's top would take that top out of view: a header at y 200
    // gives a scroll value of 260. It can still be seen only if it is pinned. The scroll bar
    // clamps to its maximum, so the details must stay long enough for this value to be reached.
    host.detailsScrollView->verticalScrollBar()->setValue(receiptHeader->y() + 60);
    settle();
    // Checked before the picture, so that a header that failed to pin is reported as such and not
    // as a mere difference in pixels.
    ASSERT_TRUE(host.body(Id::receiptInfoVC)->stackItemContainer()->floatingHeader->isFloating());
    qv::testing::compareWithGolden(host.grab().toImage(), QStringLiteral(QV_GOLDEN_DIR), "meta-pinned");
}

TEST_F(MetaScreenshot, TheItemListOpen) {
    appearance(false, false);
    QWidget window;
    window.resize(300, 220);
    auto* cell = new QVHComboboxTableCellView(&window);
    cell->setGeometry(20, 20, 220, 22);
    cell->isShowDeleteBtn = true;
    QVariantList items;
    for (const char* v : {"Bakery", "Bistro", "Book shop", "Butcher", "Bus company", "Bicycle repair"})
        items << QVariantMap{{"value", QString::fromLatin1(v)}};
    cell->setArrdatasource(items);
    // Set after the data source, and to a text that is not among the six entries, so the cell
    // shows a value that none of the list's rows has.
    cell->label->setText(QStringLiteral("Cafe"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The list is one shared object, reached through share(). It has to be opened from the cell
    // before a row is selected on it.
    cell->openItemsListWindow();
    QVHDeleteItemComBoboxWc::share().selected(1);
    settle();
    // grab() paints the window and its child widgets and no other window, so the list gets into
    // the picture as a child of this one.
    qv::testing::compareWithGolden(window.grab().toImage(), QStringLiteral(QV_GOLDEN_DIR), "meta-itemlist");
    QVHDeleteItemComBoboxWc::share().closeWindow(false);
    // A widget destroys its remaining children with itself. The shared list is therefore left
    // without a parent before the window goes out of scope, or later users of share() would meet a
    // destroyed object.
    QVHDeleteItemComBoboxWc::share().setParent(nullptr);
}

TEST_F(MetaScreenshot, ThePreviewShowsTheSelectedPage) {
    // A page of a photo: a dark frame, a blue band and a red square on white.
    // In the test's private home, which the folder row shows as "~".
    const QString folder = QDir::homePath() + QStringLiteral("/Pictures");
    // The folder is made here because saving an image does not create missing directories.
    ASSERT_TRUE(QDir().mkpath(folder));
    QImage page(600, 800, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved; an image should not be read
        // while a painter is still active on it.
        QPainter p(&page);
        // The pen is centred on the rectangle's outline, so 12 pixels reach 6 to either side: the
        // frame runs from 24 to 576 across the 600 pixel page and leaves a white margin.
        p.setPen(QPen(Qt::black, 12));
        p.drawRect(30, 30, 540, 740);
        p.fillRect(80, 120, 440, 90, QColor(40, 70, 200));
        p.fillRect(220, 420, 160, 160, QColor(200, 30, 30));
    }
    const QString path = folder + QStringLiteral("/preview-page.jpg");
    ASSERT_TRUE(page.save(path, "JPEG", 95));
    appearance(false, false);
    QVHMetaInfoVC host;
    host.resize(320, 640);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QVHInformationThumbnailViewCtl* preview = host.previewVC();
    ASSERT_TRUE(preview);
    // The spy is connected before the notification is posted, so a signal sent while the post is
    // still running is counted as well.
    QSignalSpy updated(preview, &QVHInformationThumbnailViewCtl::imageUpdated);
    qv::NotificationCenter::defaultCenter().post(
        QStringLiteral("MetaViewUpdate"), nullptr,
        {{"object",
          QVariantList{QVariantMap{
              {"docType", 2},
              {"objectId", "x-qvstore://s/Content/p7"},
              {"contentId", "p7"},
              {"fileType", 2},
              {"fullPath", path},
              {"title", "Garden"},
              {"photoInfo", QVariantMap{{"photoMemo", "Roses"},
                                        {"photoDate", QDateTime(QDate(2026, 3, 29), QTime(10, 0))}}}}}}});
    // wait() sees only signals that arrive after it is called. The count is looked at first, since
    // otherwise an update that came during the post would cost the full 30 seconds and then fail
    // the test.
    ASSERT_TRUE(updated.count() > 0 || updated.wait(30000));
    // The signal alone does not prove that the page was decoded, so the image itself is checked
    // before it is compared.
    ASSERT_FALSE(preview->shownImage().isNull());
    settle();
    qv::testing::compareWithGolden(host.grab().toImage(), QStringLiteral(QV_GOLDEN_DIR), "meta-preview");
    QFile::remove(path);
}

// The basic information of one document (light, dark, right to left) and of several, and the
// document pane with its calendar open.
TEST_F(MetaScreenshot, TheBasicInformationAndTheDocumentPane) {
    // This has to be a copy and not a reference to the slot. The new localizer calls it for keys
    // it does not know; through a reference it would call itself without end.
    const auto fixtureTexts = routesLocalizer();
    routesLocalizer() = [fixtureTexts](const QString& key) -> QString {
        static const QMap<QString, QString> texts{
            {"IDS_MetaTitle_DocInfo", "Document"},
            {"IDS_Metabasic_doctype", "Document type"},
            {"IDS_Metabasic_scandate", "Scan Date"},
            {"IDS_Metabasic_modifydate", "Date Modified"},
            {"IDS_Metabasic_filetype", "File Type"},
            {"IDS_CloudMetabasic_SearchablePDF", "Searchable PDF"},
            {"IDS_Metabasic_filesize", "File Size"},
            {"IDS_Metabasic_totalpage", "Pages"},
            {"IDS_Meta_BasicInfo_Pages", "%1 pages"},
            {"IDS_Meta_BasicInfo_Page", "%1 page"},
            {"IDS_Metabasic_filepath", "Folder"},
            {"IDS_CERTIFICATE_ENTRY_PSWEX", "Password:"},
            {"IDS_RightSubMenu_NoSupportApp_Title", "None"},
            {"IDS_Metabasic_extapp", "Sent To"},
            {"IDS_Meta_BasicInfo_Doctype_Doc", "Document"},
            {"IDS_Title_Button_YES", "Yes"},
            {"IDS_Metadoc_memo", "Memo"},
            {"IDS_Metadoc_date", "Date"},
            {"IDS_MetaTitle_PhotoInfo", "Photo"},
            {"IDS_Meta_BasicInfo_Doctype_Photo", "Photo"},
            {"IDS_Metaphoto_memo", "Memo"},
            {"IDS_Metaphoto_date", "Date"},
        };
        // This table goes first and the fixture's second. "IDS_Metabasic_doctype" gives "Document
        // type" here in place of the fixture's "Type", while "IDS_Metabasic_title" is not listed
        // and still gives "Title".
        return texts.contains(key) ? texts.value(key) : fixtureTexts(key);
    };
    const QString folder = QDir::homePath() + QStringLiteral("/Documents/Zove folder");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Builds one file map and the file it points to. The number n keeps path, ids and sizes apart:
    // for n = 2 the path ends in lease-2.pdf, the disk file has 4096 bytes and the map says 84 *
    // 1024 * 2 = 172032. The size in the map is thus independent of the one on disk. The modified
    // date lies ten minutes after the scan date, 9:45 for a scan at 9:35.
    auto document = [&](int n, const char* title, const char* memo, const QDateTime& date, qint64 pages) {
        const QString path = folder + QStringLiteral("/lease-%1.pdf").arg(n);
        QFile file(path);
        // The bytes are plain 'x' and no PDF, so the file exists but has no page that could be
        // drawn.
        if (file.open(QIODevice::WriteOnly)) file.write(QByteArray(2048 * n, 'x'));
        return QVariantMap{
            {"docType", 1},
            {"objectId", QStringLiteral("x-qvstore://s/Content/d%1").arg(n)},
            {"contentId", QStringLiteral("d%1").arg(n)},
            {"fileType", 1},
            {"fullPath", path},
            {"fileSize", qint64(84 * 1024 * n)},
            {"totalPages", pages},
            {"title", QString::fromLatin1(title)},
            {"modifiedDate", date.addSecs(600)},
            {"scanInfo", QVariantMap{{"createDate", date}}},
            {"documentInfo", QVariantMap{{"documentMemo", QString::fromLatin1(memo)},
                                         {"documentDate", QDateTime(date.date(), QTime(0, 0))}}}};
    };
    const QDateTime march(QDate(2024, 3, 5), QTime(9, 35));
    const QVariantMap lease = document(1, "Lease of the flat", "Signed by both\nKeys handed over", march, 3);
    // The offer differs from the lease in title, memo, number of pages and dates (14 March against
    // 5 March), so selecting both puts unequal values in these fields.
    const QVariantMap offer = document(2, "Offer", "Draft", march.addDays(9), 1);
    // Two photos of one afternoon with one memo: the memo's field alone is grey, the date is shared.
    auto photo = [&](int n) {
        // n + 2 keeps the photos' ids (d3 and d4) clear of the lease (d1) and the offer (d2). The
        // document map is then turned into a photo: type, title and path are overwritten and
        // documentInfo gives way to photoInfo. The scan date and the size of 84 * 1024 * (n + 2)
        // stay as document() set them.
        QVariantMap p = document(n + 2, "Lake", "", march, 1);
        p.insert("docType", 2);
        p.insert("fileType", 2);
        p.insert("title", QStringLiteral("Lake %1").arg(n));
        p.remove("documentInfo");
        const QString path = folder + QStringLiteral("/lake-%1.jpg").arg(n);
        QFile file(path);
        // As with the documents, the file is there but holds no picture that could be decoded.
        if (file.open(QIODevice::WriteOnly)) file.write(QByteArray(4096, 'x'));
        p.insert("fullPath", path);
        p.insert("photoInfo", QVariantMap{{"photoMemo", "Summer at the lake"},
                                          {"photoDate", QDateTime(march.date(), QTime(0, 0))}});
        return p;
    };
    struct Case {
        QVariantList files;
        bool dark, arabic, picker;
        const char* golden;
    };
    for (const Case& c :
         {Case{{photo(1), photo(2)}, false, false, false, "photos-several"},
          Case{{lease}, false, false, false, "basic-one"},
          Case{{lease, offer}, false, false, false, "basic-several"},
          Case{{lease}, true, false, false, "basic-dark"}, Case{{lease}, false, true, false, "basic-arabic"},
          Case{{lease}, false, false, true, "document-picker"}}) {
        appearance(c.dark, c.arabic);
        QVHMetaInfoVC host;
        // The page picture and the file check are pictured elsewhere: the text layer is known here.
        host.searchableCheck = [&host](const QVariantList&) {
            host.baseInfoVC()->updateSearchablePDFInfo(true, true, OCRType::normalOCR);
        };
        host.resize(320, 900);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        qv::NotificationCenter::defaultCenter().post(QStringLiteral("MetaViewUpdate"), nullptr,
                                                     {{"object", c.files}});
        // The preview has no page to show (the files are not PDFs): it stays empty.
        host.previewVC()->waitForDone();
        // The wait above covers the preview's work; whatever that left queued for the event loop
        // is delivered here.
        settle();
        if (c.picker) {
            // The cast gives null if the view at this position is of another type or missing, so a
            // change in the table's rows stops the test at the next line and not in a crash.
            auto* date = qobject_cast<QVHMetaDoctableCellView*>(host.docInfoVC()->tableView->viewAt(1, 1));
            ASSERT_TRUE(date);
            date->showDateSetAction();
            ASSERT_TRUE(date->isPopoverShown());
            settle();
        }
        // The cells the filled rows replaced go as the window's next turn would take them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Taking cells away can trigger layout and repaints, which have to be done before the
        // picture.
        settle();
        qv::testing::compareWithGolden(host.grab().toImage(), QStringLiteral(QV_GOLDEN_DIR), c.golden);
    }
    routesLocalizer() = fixtureTexts;
}

namespace {
// Wraps option entries as one slice of the store's state. The variant holds a QVMetasModel and not
// a bare list, so a reader has to take it out as that type. The entries pair a code with the value
// to show.
QVariant optionSlice(const QVariantList& entries) {
    QVMetasModel m;
    m._info = entries;
    m._dataVersion = 1;
    return QVariant::fromValue(m);
}
// The line starts out shown; a test that wants it hidden sets ShowTax to 0 afterwards.
qv::profiles::QVTaxSettings taxLine(const char* name) {
    qv::profiles::QVTaxSettings s;
    s.TaxName = QLatin1String(name);
    s.ShowTax = 1;
    return s;
}
} // namespace

// The receipt pane: an invoice with two tax lines (light and dark), two receipts (also right to
// left), the vendor list open under its cell and a field masked while it is read again.
TEST_F(MetaScreenshot, TheReceiptPane) {
    // A copy of the provider, put back at the end of the test. The replacement supplies the three
    // option lists by name. The files below carry codes only: vendor "v-2" stands for "Harbour
    // fish", currency "c-1" for "EUR" and payment method "p-1" for "Card".
    const auto provider = mainStoreStateProvider();
    mainStoreStateProvider() = []() -> std::optional<QVariantMap> {
        return QVariantMap{
            {"Vendors",
             optionSlice({QVariantMap{{"code", "v-1"}, {"value", "Corner bakery"}, {"sequence", 1}},
                          QVariantMap{{"code", "v-2"}, {"value", "Harbour fish"}, {"sequence", 2}},
                          QVariantMap{{"code", "v-3"}, {"value", "Night market"}, {"sequence", 3}}})},
            {"CurrencySigns", optionSlice({QVariantMap{{"code", "c-1"}, {"value", "EUR"}}})},
            {"PaymentMethods", optionSlice({QVariantMap{{"code", "p-1"}, {"value", "Card"}}})}};
    };
    homeFlags().isCondorEZRAdd = [] { return true; };
    const QDateTime day(QDate(2026, 3, 14), QTime(9, 30));
    // The type is 4, as for the two receipts below. What only this map carries is reserveInteger0,
    // the two reserveText fields, the currency, the payment method, the comments and the tax
    // amounts. Amounts are numbers and not text, so the pane has to format 1234.5 for the locale
    // itself.
    const QVariantMap invoice{{"docType", 4},
                              {"objectId", "x-qvstore://s/Content/r1"},
                              {"title", "Fish order"},
                              {"reserveInteger0", 1},
                              {"receiptInfo", QVariantMap{{"vendor", "v-2"},
                                                          {"currencySign", "c-1"},
                                                          {"paymentMethod", "p-1"},
                                                          {"receiptDate", day},
                                                          {"amount", 1234.5},
                                                          {"tax", 98.76},
                                                          {"gst", 12.0},
                                                          {"hst", 3.5},
                                                          {"reserveText43", "INV-7"},
                                                          {"reserveText44", "30"},
                                                          {"comments", "Weekly delivery"}}}};
    // Vendor and date are the same in both receipts while title and amount differ, so one picture
    // covers shared and unequal fields together.
    const QVariantList two{
        QVariantMap{{"docType", 4},
                    {"objectId", "x-qvstore://s/Content/r2"},
                    {"title", "Bread"},
                    {"receiptInfo", QVariantMap{{"vendor", "v-1"}, {"amount", 4.2}, {"receiptDate", day}}}},
        QVariantMap{{"docType", 4},
                    {"objectId", "x-qvstore://s/Content/r3"},
                    {"title", "Rolls"},
                    {"receiptInfo", QVariantMap{{"vendor", "v-1"}, {"amount", 2.8}, {"receiptDate", day}}}}};
    enum class Extra { none, vendorList, recognizing };
    struct Case {
        QVariantList files;
        bool dark, arabic;
        Extra extra;
        const char* golden;
    };
    for (const Case& c : {Case{{invoice}, false, false, Extra::none, "receipt-invoice"},
                          Case{{invoice}, true, false, Extra::none, "receipt-invoice-dark"},
                          Case{two, false, false, Extra::none, "receipt-several"},
                          Case{two, false, true, Extra::none, "receipt-several-arabic"},
                          Case{{invoice}, false, false, Extra::vendorList, "receipt-vendor-list"},
                          Case{{invoice}, false, false, Extra::recognizing, "receipt-recognizing"}}) {
        appearance(c.dark, c.arabic);
        QVHMetaInfoVC host;
        // Given to the host before the selection is posted, so the tax lines are known when the
        // pane fills its rows.
        host._taxSettingsArray =
            QList<qv::profiles::QVTaxSettings>{taxLine("GST"), taxLine("PST"), taxLine("HST")};
        (*host._taxSettingsArray)[1].ShowTax = 0;
        host.resize(340, 1100);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        qv::NotificationCenter::defaultCenter().post(QStringLiteral("MetaViewUpdate"), nullptr,
                                                     {{"object", c.files}});
        settle();
        QVHInformationReceiptViewCtl* pane = host.receiptInfoVC();
        ASSERT_TRUE(pane);
        if (c.extra == Extra::vendorList) {
            auto* vendor = qobject_cast<QVHComboboxTableCellView*>(pane->cellOf(receiptitem::vendor));
            ASSERT_TRUE(vendor);
            // The selection has been settled by now, so the vendor cell exists and the list opens
            // under its final position.
            vendor->openItemsListWindow();
            settle();
        }
        if (c.extra == Extra::recognizing) {
            // "object" is the document type, 4 for receipts, and the field is named by itemName
            // here, whereas the card test names it by itemKey. No closing state is posted: the
            // mask should stay for the picture, and the host is discarded at the end of the turn.
            qv::NotificationCenter::defaultCenter().post(
                QStringLiteral("RecognizeState"), nullptr,
                {{"object", 4}, {"isRecognizing", true}, {"itemName", QStringLiteral("Amount")}});
            settle();
        }
        qv::testing::compareWithGolden(host.grab().toImage(), QStringLiteral(QV_GOLDEN_DIR), c.golden);
        // The list is shared and the host is about to be destroyed, so it is closed and detached
        // within the same turn of the loop; the next case would otherwise start with it.
        if (c.extra == Extra::vendorList) {
            QVHDeleteItemComBoboxWc::share().closeWindow(false);
            QVHDeleteItemComBoboxWc::share().setParent(nullptr);
        }
    }
    resetHomeFlags();
    mainStoreStateProvider() = provider;
}

// The business-card pane: one card in English, the same in Japanese with the reading rows, two
// cards in dark, the country list open under its cell and a field masked while it is read again.
TEST_F(MetaScreenshot, TheCardPane) {
    const auto provider = mainStoreStateProvider();
    // The card stores its country as a code: "r-2" is the entry with the value "Ruritania".
    mainStoreStateProvider() = []() -> std::optional<QVariantMap> {
        return QVariantMap{{"Regions", optionSlice({QVariantMap{{"code", "r-1"}, {"value", "Freedonia"}},
                                                    QVariantMap{{"code", "r-2"}, {"value", "Ruritania"}}})}};
    };
    const QVariantMap info{{"fullName", "Ann Lee"},
                           {"fullNameKana", "an ri"},
                           {"company", "Harbour Works"},
                           {"department", "Design"},
                           {"jobTitle", "Lead designer"},
                           {"address", "1 Quay Road"},
                           {"region", "r-2"},
                           {"phoneNumber", "+1 555 0100"},
                           {"email", "ann@example.org"},
                           {"website", "https://example.org"},
                           {"memo", "Met at the fair"},
                           {"cardDate", QDateTime(QDate(2026, 3, 14), QTime(9, 30))}};
    const QVariantMap one{{"docType", 3},
                          {"objectId", "x-qvstore://s/Content/c1"},
                          {"title", "Ann"},
                          {"businessCardInfo", info}};
    // A copy in which just the name and the e-mail address change. The two cards therefore agree
    // in all other card fields.
    QVariantMap otherInfo = info;
    otherInfo.insert("fullName", "Bo Park");
    otherInfo.insert("email", "bo@example.org");
    const QVariantList two{one, QVariantMap{{"docType", 3},
                                            {"objectId", "x-qvstore://s/Content/c2"},
                                            {"title", "Bo"},
                                            {"businessCardInfo", otherInfo}}};
    enum class Extra { none, countryList, recognizing };
    struct Case {
        QVariantList files;
        bool dark;
        QLocale locale;
        Extra extra;
        const char* golden;
    };
    const QLocale english(QLocale::English, QLocale::UnitedStates),
        japanese(QLocale::Japanese, QLocale::Japan);
    for (const Case& c : {Case{{one}, false, english, Extra::none, "card-one"},
                          Case{{one}, false, japanese, Extra::none, "card-japanese"},
                          Case{two, true, english, Extra::none, "card-several-dark"},
                          Case{{one}, false, english, Extra::countryList, "card-country-list"},
                          Case{{one}, false, english, Extra::recognizing, "card-recognizing"}}) {
        appearance(c.dark, false);
        // This has to follow appearance(), which sets the default locale to US English and would
        // undo the choice. It also has to come before the host, so that the pane is built under
        // the locale pictured.
        QLocale::setDefault(c.locale);
        QVHMetaInfoVC host;
        host.resize(340, 900);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        qv::NotificationCenter::defaultCenter().post(QStringLiteral("MetaViewUpdate"), nullptr,
                                                     {{"object", c.files}});
        settle();
        QVHInformationCardViewCtl* pane = host.cardInfoVC();
        ASSERT_TRUE(pane);
        if (c.extra == Extra::countryList) {
            auto* country = qobject_cast<QVHComboboxTableCellView*>(pane->cellOf(carditem::country));
            ASSERT_TRUE(country);
            country->openItemsListWindow();
            settle();
        }
        if (c.extra == Extra::recognizing) {
            // The type is 3 for cards and the field is given by its key, the same "company" that
            // the card map uses. The state stays on until the host goes.
            qv::NotificationCenter::defaultCenter().post(
                QStringLiteral("RecognizeState"), nullptr,
                {{"object", 3}, {"isRecognizing", true}, {"itemKey", "company"}});
            settle();
        }
        qv::testing::compareWithGolden(host.grab().toImage(), QStringLiteral(QV_GOLDEN_DIR), c.golden);
        if (c.extra == Extra::countryList) {
            QVHDeleteItemComBoboxWc::share().closeWindow(false);
            QVHDeleteItemComBoboxWc::share().setParent(nullptr);
        }
    }
    QLocale::setDefault(english);
    mainStoreStateProvider() = provider;
}

// The preview of a card of four pages under the pointer: the page fit to the pane with its
// navigator, then at the full width, then a region box dragged over it; the same in dark and in
// Arabic, where the navigator counts in the locale's digits.
TEST_F(MetaScreenshot, ThePreviewPagesAndMarksARegion) {
    // Declared ahead of the panes, so the page files are on disk for as long as a pane may read
    // them; the folder is removed at the end of the test.
    QTemporaryDir dir;
    QVariantList documents;
    for (int i = 0; i < 4; ++i) {
        QImage page(500, 300, QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            QPainter p(&page);
            p.fillRect(30, 30, 200, 40, QColor(40, 70, 200));
            p.fillRect(30, 110, 380, 20, QColor(90, 90, 90));
            p.fillRect(30, 150, 300, 20, QColor(90, 90, 90));
            // Only the blue part of the square changes from page to page (30, 80, 130, 180), which
            // makes it visible in the goldens if the wrong page is shown.
            p.fillRect(400, 200, 60, 60, QColor(200, 30, 30 + 50 * i));
        }
        // The scanner's mark, so that a region may be read.
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        page.save(&buffer, "JPEG", 95);
        const QByteArray mark("Quvindra Zove 1.0");
        // A JPEG starts with a two-byte marker, and the comment segment goes right behind it: FF
        // FE, a two-byte length with the high byte first, then the text. The length counts its own
        // two bytes, so the 17 characters give 19, stored as 00 13. The fixed zero high byte holds
        // for texts of up to 253 bytes.
        jpeg =
            jpeg.left(2) + QByteArray("\xFF\xFE", 2) + char(0) + char(mark.size() + 2) + mark + jpeg.mid(2);
        const QString path = dir.filePath(QStringLiteral("card%1.jpg").arg(i));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(jpeg) == jpeg.size());
        // Closing flushes the buffered bytes, so the pane finds the whole file.
        f.close();
        documents << QVariantMap{{"fullPath", path}, {"fileSize", jpeg.size()}};
    }
    // One file of four pages, each a JPEG of its own, so totalPages has to agree with the length
    // of the documents list. The process status is 2147483648, one more than a signed 32-bit
    // integer can hold, hence the qint64.
    const QVariantMap card{{"contentId", "card"},
                           {"objectId", "x-qvstore://s/Content/card"},
                           {"docType", 3},
                           {"fileType", 3},
                           {"documents", documents},
                           {"totalPages", 4},
                           {"processStatus", qint64(0x80000000LL)},
                           {"isInTrash", false}};
    struct Case {
        bool dark, arabic;
        const char* prefix;
    };
    for (const Case& c : {Case{false, false, "preview"}, Case{true, true, "preview-dark-arabic"}}) {
        appearance(c.dark, c.arabic);
        QVHInformationThumbnailViewCtl pane;
        pane.resize(320, 300);
        // The qualified name calls QWidget's own show(), whatever the pane's class may declare
        // under that name.
        pane.QWidget::show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
        QSignalSpy updated(&pane, &QVHInformationThumbnailViewCtl::imageUpdated);
        pane.Refresh({card});
        ASSERT_TRUE(updated.count() > 0 || updated.wait(30000));
        // The navigator appears under the pointer, and the virtual screen has nobody to move one
        // there, so the enter event is made by hand. sendEvent delivers it before it returns.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&pane, &enter);
        pane.rightPageBtn->click();
        // Looking at the count would be no use here, since the first page's signal is already in
        // it. The wait relies on the new page being announced after click() has returned.
        ASSERT_TRUE(updated.wait(30000));
        settle();
        qv::testing::compareWithGolden(pane.grab().toImage(), QStringLiteral(QV_GOLDEN_DIR),
                                       (std::string(c.prefix) + "-fit").c_str());
        pane.zoomImage(1);
        // The change of zoom is animated, and 300 ms of settling need not cover it. A picture
        // taken earlier would show a size in between.
        QTRY_VERIFY_WITH_TIMEOUT(!pane.imageView->isAnimating(), 10000);
        settle();
        qv::testing::compareWithGolden(pane.grab().toImage(), QStringLiteral(QV_GOLDEN_DIR),
                                       (std::string(c.prefix) + "-width").c_str());
        // Read only after the zoom has come to rest, since the rectangle moves with it. The points
        // of the drag are offsets from its top left corner, in the image view's coordinates.
        const QRect image = *pane.imageView->currentImageRect();
        QTest::mousePress(pane.imageView, Qt::LeftButton, {}, image.topLeft() + QPoint(20, 20));
        QTest::mouseMove(pane.imageView, image.topLeft() + QPoint(140, 70));
        // This move is built by hand to state that the left button is held, which makes it part of
        // a drag; button() stays NoButton, as is usual for moves. The box then runs from (20, 20)
        // to (150, 80), which is 130 by 60 pixels.
        QMouseEvent move(QEvent::MouseMove, QPointF(image.topLeft() + QPoint(150, 80)),
                         QPointF(pane.imageView->mapToGlobal(image.topLeft() + QPoint(150, 80))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pane.imageView, &move);
        ASSERT_TRUE(pane.imageView->isBoxShown());
        // Taken at once: the dashes march from where a new box starts them.
        qv::testing::compareWithGolden(pane.grab().toImage(), QStringLiteral(QV_GOLDEN_DIR),
                                       (std::string(c.prefix) + "-box").c_str());
        QTest::mouseRelease(pane.imageView, Qt::LeftButton, {}, image.topLeft() + QPoint(150, 80));
        // Letting go of the box may open the field menu. It is hidden so that it does not stay
        // open into the next case.
        if (QMenu* menu = pane.imageView->shownMenu()) menu->hide();
        pane.zoomImage(0);
    }
}

namespace {

// Delivers one mouse event directly and returns when the widget has handled it, without running
// the event loop. The last argument is the set of buttons held after the event: the left one for a
// press and a drag, none for a release.
void sendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

} // namespace

// A box dragged over a card page opens the menu of the card's fields, a window of its own; the
// field chosen from it is read with the preview masked meanwhile. Both pictures are taken before
// the event loop runs again, so the box's dashes stand where a new box starts them.
TEST_F(MetaScreenshot, TheRegionMenuAndTheRecognisingMask) {
    ::setenv("QV_LIBRARY_DIR", QV_REGIONOCR_FAKES_DIR, 1);
    // The loader keeps one copy of a library per file, so what is set up through this handle is
    // also what other code sees when it loads the same path. The handle is not closed, which keeps
    // that copy and its prepared line in place.
    void* fakes = ::dlopen(QV_REGIONOCR_FAKES_DIR "/libQvSvcImgFrmwk.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(fakes, nullptr) << ::dlerror();
    auto reset = reinterpret_cast<FakeImgFrmwkResetFn>(::dlsym(fakes, "FakeImgFrmwk_Reset"));
    auto addLine = reinterpret_cast<FakeImgFrmwkAddLineFn>(::dlsym(fakes, "FakeImgFrmwk_AddLine"));
    ASSERT_TRUE(reset && addLine);
    reset();
    // The text goes over as 32-bit code points, 13 for "Harbour Works". The list is a named
    // variable so that the pointer taken from it stays valid for the call.
    const QList<uint> read = QStringLiteral("Harbour Works").toUcs4();
    addLine(0, 1, reinterpret_cast<const uint32_t*>(read.constData()), int32_t(read.size()),
            int32_t(read.size()));

    QTemporaryDir dir;
    QImage page(500, 300, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter p(&page);
        p.fillRect(30, 30, 200, 40, QColor(40, 70, 200));
        p.fillRect(30, 110, 380, 20, QColor(90, 90, 90));
        p.fillRect(30, 150, 300, 20, QColor(90, 90, 90));
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    page.save(&buffer, "JPEG", 95);
    const QByteArray mark("Quvindra Zove 1.0");
    // The comment segment is put in as in the four-page test: 21 bytes behind the first two.
    // fileSize is taken afterwards and so includes them.
    jpeg = jpeg.left(2) + QByteArray("\xFF\xFE", 2) + char(0) + char(mark.size() + 2) + mark + jpeg.mid(2);
    const QString path = dir.filePath(QStringLiteral("card.jpg"));
    {
        // The block closes the file, and so flushes it, before the pane is given the path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(jpeg) == jpeg.size());
    }
    const QVariantMap card{
        {"contentId", "card"},
        {"objectId", "x-qvstore://s/Content/card"},
        {"docType", 3},
        {"fileType", 3},
        {"documents", QVariantList{QVariantMap{{"fullPath", path}, {"fileSize", jpeg.size()}}}},
        {"totalPages", 1},
        {"processStatus", qint64(0x80000000LL)},
        {"isInTrash", false}};
    const auto sender = QVHInformationThumbnailViewCtl::regionEditSender();
    QList<QVariantMap> stored;
    // Edits are collected here instead of being sent on. The lambda refers to a local list, so the
    // earlier sender has to be back in place before that list goes out of scope.
    QVHInformationThumbnailViewCtl::regionEditSender() = [&](const QStringList&, const QVariantMap& meta) {
        stored << meta;
    };
    // The menu's fields by their titles.
    const auto shortTexts = routesLocalizer();
    routesLocalizer() = [shortTexts](const QString& key) -> QString {
        static const QMap<QString, QString> fields{{"IDS_Metacard_name", "Name"},
                                                   {"IDS_Metacard_company", "Company"},
                                                   {"IDS_Metacard_department", "Department"},
                                                   {"IDS_Metacard_jobtitle", "Job title"},
                                                   {"IDS_Metacard_zip", "Postal code"},
                                                   {"IDS_Metacard_address", "Address"},
                                                   {"IDS_Metacard_tel", "Telephone"},
                                                   {"IDS_Metacard_fax", "Fax"},
                                                   {"IDS_Metacard_mobile", "Mobile"},
                                                   {"IDS_tablecard_email", "E-mail"},
                                                   {"IDS_Metacard_url", "Web site"},
                                                   {"IDS_Metacard_memo", "Memo"}};
        // The fixture's localizer would shorten "IDS_Metacard_company" to "company"; this table
        // gives the menu its proper title, "Company". Keys that are not in it still go to the
        // fixture.
        return fields.value(key, shortTexts(key));
    };
    appearance(false, false);
    {
        // The block destroys the pane before the edits are checked and the sender is restored, so
        // the pane cannot use the sender after that.
        QVHInformationThumbnailViewCtl pane;
        pane.resize(320, 300);
        pane.QWidget::show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
        QSignalSpy updated(&pane, &QVHInformationThumbnailViewCtl::imageUpdated);
        pane.Refresh({card});
        ASSERT_TRUE(updated.count() > 0 || updated.wait(30000));
        settle();
        // The drag below leads to a menu only if the page may be read, so this condition is
        // checked on its own first.
        ASSERT_TRUE(pane.isRecognition());
        const QRect image = *pane.imageView->currentImageRect();
        // The three events go in with no turn of the event loop between them. They draw a box of
        // 130 by 40 pixels, from (20, 20) to (150, 60), and the release opens the menu.
        sendMouse(pane.imageView, QEvent::MouseButtonPress, image.topLeft() + QPoint(20, 20), Qt::LeftButton);
        sendMouse(pane.imageView, QEvent::MouseMove, image.topLeft() + QPoint(150, 60), Qt::LeftButton);
        sendMouse(pane.imageView, QEvent::MouseButtonRelease, image.topLeft() + QPoint(150, 60),
                  Qt::NoButton);
        QMenu* menu = pane.imageView->shownMenu();
        ASSERT_TRUE(menu);
        // As a window of its own the menu would be missing from a picture of the pane, so the menu
        // itself is grabbed.
        EXPECT_TRUE(menu->isWindow());
        qv::testing::compareWithGolden(menu->grab().toImage(), QStringLiteral(QV_GOLDEN_DIR),
                                       "preview-region-menu");
        QAction* company = nullptr;
        // The field is found by the number stored with the action and not by its title, so the
        // test does not depend on the language. An action without data converts to 0 and cannot
        // match 1.
        for (QAction* a : menu->actions())
            if (a->data().toInt() == 1) company = a;
        ASSERT_TRUE(company);
        QSignalSpy ended(&pane, &QVHInformationThumbnailViewCtl::recognitionEnded);
        // Triggering the action directly does not close the menu as a click would, so it is hidden
        // by hand first.
        menu->hide();
        company->trigger();
        // Checked straight after the trigger: once the event loop runs, the reading may finish and
        // take the mask away again.
        ASSERT_TRUE(qvhMaskView(&pane));
        qv::testing::compareWithGolden(pane.grab().toImage(), QStringLiteral(QV_GOLDEN_DIR),
                                       "preview-recognizing");
        ASSERT_TRUE(ended.count() > 0 || ended.wait(30000));
        // The mask has to be gone by the time the end of the reading is announced.
        EXPECT_FALSE(qvhMaskView(&pane));
    }
    // Exactly one edit is expected for one chosen field. Its text is the line prepared in the
    // library above, which shows that the result reached the company field of the card.
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].value("BusinessCard").toMap().value("company"), "Harbour Works");
    QVHInformationThumbnailViewCtl::regionEditSender() = sender;
}
