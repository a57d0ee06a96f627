// What the panel makes of a selection: its sorting and processing state, when a re-posted selection
// counts as the same, the basic-information rows of one and several contents, the memo and date
// merge of documents and photos; then the host with its real panes: which panes a selection shows,
// what they get, and the edits they send.
#include "dazu/meta/QVHComboboxTableCellView.h"
#include "dazu/meta/QVHInformationPanes.h"
#include "dazu/meta/QVHInformationReceiptViewCtl.h"
#include "dazu/meta/QVHMetaInfoCells.h"
#include "dazu/meta/QVHMetaInfoDatePickers.h"
#include "dazu/meta/QVHMetaInfoSections.h"
#include "dazu/meta/QVHMetaInfoVC.h"
#include "dazu/meta/QVHSearchablePDFCheck.h"

#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/Routes/ThemeColors.h"
#include "qv/defaults/Defaults.h"

#include "QvSvcPDFMaker/QvSvcPDFMaker.h"
#include "qv/testing/WaitUntil.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLayout>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace qv::dazu;
using Id = QVHMetaInfoVC::StoryboardId;

namespace {

// The lambda initialises a function-local static, so the application is built on the first call
// and later calls return the same object. Nothing here deletes it.
QApplication* app() {
    static QApplication* a = [] {
        // Qt picks its platform plugin while QApplication is being constructed, so the variable
        // has to be set before the constructor runs. Set later, it would have no effect and the
        // tests would need a display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication takes argc by reference and needs both argc and argv to stay valid for as
        // long as it exists. As plain locals they would be gone once the lambda returned.
        static int argc = 1;
        static char name[] = "qvdazumeta_sections_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return a;
}
// Initialised before main runs the tests, so a test can create widgets without calling app()
// itself. A QWidget made before the QApplication aborts the process.
QApplication* const kApp = app();

// Looks the text up on every call, so the result follows whichever localizer is installed at that
// moment. A test that swaps the localizer must not compare against tr() while the swap is in place
// unless it means the swapped texts.
QString tr(const char* key) {
    return routesLocalizer()(QLatin1String(key));
}

// `more` is a copy, and both inserts overwrite a docType or objectId passed in it. The id comes
// from n alone: content(1, 2) and content(4, 2) have the same objectId, so contents meant to be
// distinct need distinct numbers.
QVariantMap content(qint64 type, int n, QVariantMap more = {}) {
    more.insert("docType", type);
    more.insert("objectId", QStringLiteral("x-qvstore://s/Content/p%1").arg(n));
    return more;
}

// The detail of the row titled with `key`'s text; none when the row is missing, an invalid
// variant when the row has no detail.
std::optional<QVariant> detailOf(const QVariantList& rows, const char* key) {
    // The first row with the title wins. A bare EXPECT_TRUE or EXPECT_FALSE on the result tests
    // whether the row exists, not its value: a row whose detail is false still counts as present.
    for (const QVariant& r : rows)
        if (r.toMap().value("name").toString() == tr(key)) return r.toMap().value("detail");
    return std::nullopt;
}

// The detail marks contents that differ (a QVariant of another type may compare equal to false).
bool isMulti(const std::optional<QVariant>& detail) {
    // The type is checked before the value because an empty string also converts to false and
    // would otherwise pass for the marker. A missing row gives false as well, so
    // EXPECT_FALSE(isMulti(...)) alone does not show that the row is there.
    return detail && detail->typeId() == QMetaType::Bool && !detail->toBool();
}
// The same for a row's detail that should be this exact value and type.
bool same(const QVariant& a, const QVariant& b) {
    // QVariant's own comparison may convert between types. The password row, for instance, goes
    // from an empty string to false when the files differ, and a wait for that change must not end
    // on the empty string.
    return a.typeId() == b.typeId() && a == b;
}

// The view modes are read from the standard defaults, which outlive a single test, so a trash or
// data-sync mode set by one test would still hold in the next. The fixture therefore clears both
// keys around each test.
class Sections : public ::testing::Test {
protected:
    void SetUp() override { clearModes(); }
    void TearDown() override { clearModes(); }
    // Static and separate from SetUp so that a test can also leave one mode in its middle, before
    // it enters the other.
    static void clearModes() {
        qv::Defaults::standard()->remove(QLatin1String(MainWindowDefaultsKey::isDataSync));
        qv::Defaults::standard()->remove(QLatin1String(MainWindowDefaultsKey::SidebarSelectedItem));
    }
    // The mode is stored as the sidebar's selected item, a map whose type entry is 12. With it the
    // file path row shows the trash's name and the panes refuse edits.
    static void showTrash() {
        qv::Defaults::standard()->setValue(QLatin1String(MainWindowDefaultsKey::SidebarSelectedItem),
                                           QVariantMap{{MainWindowDefaultsKey::SelectedItemType, 12}});
    }
    static void showDataSync() {
        qv::Defaults::standard()->setValue(QLatin1String(MainWindowDefaultsKey::isDataSync), true);
    }
};

// Each case gives a list of contents and the type, state and number of contents expected from
// sorting it. Type -1 stands for a selection without one common type, whether its contents are
// mixed or have no type at all.
TEST_F(Sections, SelectionsSortByTypeAndFoldTheirProcessingState) {
    // Written as a 64-bit literal so that the top bit of the low 32 stays a positive value in the
    // qint64. It overrides the running states: finished | 0x40 is 0x80000040 and is expected to
    // give no running state, although 0x40 alone means feedback.
    const qint64 finished = 0x80000000LL;
    struct Case {
        const char* name;
        QVariantList files;
        bool extendedReceipts;
        qint64 type;
        QVHContentStatus status;
        qsizetype ofType;
    };
    const QVariantMap untyped{{"objectId", "x-qvstore://s/Content/p9"}};
    // An invoice is a type 4 content with reserveInteger0 set to 1. With extended receipts it
    // differs from a plain receipt, so the two together give -1; without them both are type 4 and
    // count as two contents of that type.
    const QVariantMap invoice = content(4, 5, {{"reserveInteger0", 1}});
    // The three status flags are recognition (0x1), feedback (0x40) and AI extraction (0x400), in
    // that order. The last case stores "0x40" as a string: a state that is not a number is
    // ignored, not parsed. Contents without a docType neither change the type nor count towards
    // it.
    const QList<Case> cases{
        {"two documents and an untyped content", {content(1, 1), content(1, 2), untyped}, false, 1, {}, 2},
        {"photos only", {content(2, 1), content(2, 2)}, false, 2, {}, 2},
        {"a document and a receipt", {content(1, 1), content(4, 2)}, false, -1, {}, 2},
        {"receipts with invoices, extended features", {content(4, 1), invoice}, true, -1, {}, 2},
        {"receipts with invoices, features off", {content(4, 1), invoice}, false, 4, {}, 2},
        {"invoices alone, extended features", {invoice}, true, 4, {}, 1},
        {"nothing typed", {untyped}, false, -1, {}, 0},
        {"feedback running", {content(1, 1, {{"processStatus", 0x40}})}, false, 1, {false, true, false}, 1},
        {"AI extraction running",
         {content(1, 1, {{"processStatus", 0x400}})},
         false,
         1,
         {false, false, true},
         1},
        {"recognition running", {content(1, 1, {{"processStatus", 0x1}})}, false, 1, {true, false, false}, 1},
        {"finished", {content(1, 1, {{"processStatus", finished | 0x40}})}, false, 1, {}, 1},
        {"status of another type", {content(1, 1, {{"processStatus", "0x40"}})}, false, 1, {}, 1},
    };
    for (const Case& c : cases) {
        const QVHMetaSelection s = sortMetaSelection(c.files, c.extendedReceipts);
        EXPECT_EQ(s.type(), c.type) << c.name;
        EXPECT_EQ(s.status, c.status) << c.name;
        // With type -1 there is no common type to count contents of, so the number given in those
        // cases is not compared.
        if (c.type > 0) EXPECT_EQ(s.contentsOfType().size(), c.ofType) << c.name;
    }
}

// Starting from one stored content, each case changes or adds a single key and asks whether the
// panel would take the result for the selection it already shows. A key that counts as the same
// does not by itself lead to a new fill.
TEST_F(Sections, OnlyIdsDatesStatesEditorPathsAndTypesMakeASelectionNew) {
    const QDateTime at(QDate(2026, 3, 1), QTime(9, 0));
    const QVariantMap stored = content(1, 1, {{"modifiedDate", at}, {"processStatus", 1}, {"title", "A"}});
    struct Case {
        const char* name;
        QVariantMap changed;
        bool same;
    };
    // Works on a copy, so the cases do not affect one another. Inserting replaces an existing key
    // such as title and adds a new one such as reserveText1.
    auto with = [&](const char* key, const QVariant& v) {
        QVariantMap m = stored;
        m.insert(key, v);
        return m;
    };
    // A modification date that is not a date is left out of the comparison, so "later" still
    // counts as the same, while a real date one second on does not.
    const QList<Case> cases{
        {"the title", with("title", "B"), true},
        {"the modification date", with("modifiedDate", at.addSecs(1)), false},
        {"a modification date of another type", with("modifiedDate", "later"), true},
        {"the process state", with("processStatus", 2), false},
        {"an editor path added", with("reserveText1", "/usr/bin/editor"), false},
        {"the id", with("objectId", "x-qvstore://s/Content/p2"), false},
        {"the document type", with("docType", 4), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isSameMetaSelection({c.changed}, {stored}), c.same) << c.name;
    // The number of contents is part of the comparison: the stored content listed twice is a new
    // selection against the same content listed once.
    EXPECT_FALSE(isSameMetaSelection({stored, stored}, {stored}));
}

// Covers one content at a time: without a file type, as a page collection, as a PDF receipt during
// and after AI extraction, and as a PDF photo. The flags beside the rows tell whether the type may
// be changed and whether the file still needs inspecting.
TEST_F(Sections, BasicRowsOfOneContent) {
    QTemporaryDir dir;
    const QString page1 = dir.filePath("p1.jpg"), page2 = dir.filePath("p2.jpg");
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement. The second page is left out for now, which makes the collection incomplete.
    QFile(page1).open(QIODevice::WriteOnly);
    const QVariantList pages{QVariantMap{{"fullPath", page1}}, QVariantMap{{"fullPath", page2}}};
    const QVariantMap collection =
        content(1, 1, {{"fileType", 3}, {"contentFolder", dir.path()}, {"documents", pages}});

    // Without a file type: no searchable or password row, no page count, the type is fixed.
    const QVHBasicSectionData bare = basicSectionData({content(1, 1, {{"title", "Lease"}})}, {});
    EXPECT_FALSE(detailOf(bare.rows, "IDS_CloudMetabasic_SearchablePDF"));
    EXPECT_FALSE(detailOf(bare.rows, "IDS_CERTIFICATE_ENTRY_PSWEX"));
    // The page count row stays and shows a dash, unlike the searchable and password rows above,
    // which are missing altogether.
    EXPECT_EQ(detailOf(bare.rows, "IDS_Metabasic_totalpage"), QVariant("-"));
    EXPECT_EQ(detailOf(bare.rows, "IDS_Metabasic_title"), QVariant("Lease"));
    EXPECT_FALSE(bare.doctypeChangeable);
    EXPECT_EQ(bare.objectIds, QStringList{"x-qvstore://s/Content/p1"});
    EXPECT_TRUE(bare.onlyOne);
    // The document type leads and the title follows: the pane edits rows 0 and 1.
    EXPECT_EQ(bare.rows.value(0).toMap().value("name"), tr("IDS_Metabasic_doctype"));
    EXPECT_EQ(bare.rows.value(1).toMap().value("name"), tr("IDS_Metabasic_title"));

    // A page collection lists its pages only when every page file is there.
    EXPECT_TRUE(basicSectionData({collection}, {}).fileInfo.value("fullPath").toStringList().isEmpty());
    // Creating the second page is the one thing that changes between the two checks. The list goes
    // from empty to both paths, in the order of the documents entry.
    QFile(page2).open(QIODevice::WriteOnly);
    EXPECT_EQ(basicSectionData({collection}, {}).fileInfo.value("fullPath").toStringList(),
              (QStringList{page1, page2}));
    // For a collection the path row shows the content's folder, not the path of one of its pages.
    EXPECT_EQ(detailOf(basicSectionData({collection}, {}).rows, "IDS_Metabasic_filepath"),
              QVariant(dir.path()));

    // A PDF receipt under AI extraction: the extraction text in four rows and no inspection.
    const QString ai = tr("IDS_OMBRA_AIOCR_Handle_Title");
    const QVariantMap receipt =
        content(4, 2, {{"fileType", 1}, {"fullPath", page1}, {"processStatus", 0x400}});
    // The processing state is passed in beside the contents, as sortMetaSelection works it out.
    // The stored 0x400 and the flags therefore have to agree here, as they would in the panel.
    const QVHBasicSectionData extracting = basicSectionData({receipt}, {false, false, true});
    for (const char* key : {"IDS_Metabasic_title", "IDS_CloudMetabasic_SearchablePDF",
                            "IDS_Metabasic_filesize", "IDS_Metabasic_filepath"})
        EXPECT_EQ(detailOf(extracting.rows, key), QVariant(ai)) << key;
    EXPECT_FALSE(extracting.checkSearchable);
    // Finished, or without a state: the placeholder waits for the inspection.
    QVariantMap done = receipt;
    // Replaces 0x400 in a copy of the receipt with the finished bit. The calls below pass an empty
    // state to match.
    done.insert("processStatus", qint64(0x80000000LL));
    EXPECT_TRUE(basicSectionData({done}, {}).checkSearchable);
    EXPECT_EQ(detailOf(basicSectionData({done}, {}).rows, "IDS_CloudMetabasic_SearchablePDF"),
              QVariant(tr("IDS_State_Recogning")));

    // A PDF photo: a password row but no searchable row.
    const QVHBasicSectionData photo = basicSectionData({content(2, 3, {{"fileType", 1}})}, {});
    EXPECT_FALSE(detailOf(photo.rows, "IDS_CloudMetabasic_SearchablePDF"));
    EXPECT_TRUE(detailOf(photo.rows, "IDS_CERTIFICATE_ENTRY_PSWEX"));
    // The same file type on a document lets the type be changed, while the content without a file
    // type above had it fixed.
    EXPECT_TRUE(basicSectionData({content(1, 3, {{"fileType", 1}})}, {}).doctypeChangeable);
}

// Takes one PDF through the normal view, the trash and the data-sync view. The normal view comes
// first to show that the path is listed when no mode is set, so its absence in the trash is due to
// the mode.
TEST_F(Sections, BasicRowsInTheTrashAndTheDataSyncView) {
    QTemporaryDir dir;
    const QString file = dir.filePath("a.pdf");
    // The file has to exist, since paths are listed only for files that are there.
    QFile(file).open(QIODevice::WriteOnly);
    const QVariantMap pdf = content(1, 1, {{"fileType", 1}, {"fullPath", file}, {"contentId", "A1B2C3"}});
    EXPECT_EQ(basicSectionData({pdf}, {}).fileInfo.value("fullPath").toStringList(), QStringList{file});

    showTrash();
    const QVHBasicSectionData trash = basicSectionData({pdf}, {});
    EXPECT_EQ(detailOf(trash.rows, "IDS_Metabasic_filepath"), QVariant(tr("IDS_SidebarItem_Name_Trash")));
    EXPECT_TRUE(trash.fileInfo.value("fullPath").toStringList().isEmpty());
    // Leaves the trash before the data-sync view is set, so that the rows below depend on one mode
    // alone.
    clearModes();

    showDataSync();
    // In the data-sync view the searchable and password rows come from these stored entries and
    // not from the file. That is why the answer is there at once and checkSearchable stays false
    // further down, although the file is an empty one.
    QVariantMap synced = pdf;
    synced.insert("reserveInteger1", 1);
    synced.insert("searchable_pdf", 1);
    synced.insert("password", true);
    const QVHBasicSectionData sync = basicSectionData({synced}, {});
    EXPECT_FALSE(detailOf(sync.rows, "IDS_Metabasic_filepath"));
    EXPECT_FALSE(detailOf(sync.rows, "IDS_Metabasic_extapp"));
    EXPECT_TRUE(detailOf(sync.rows, "IDS_DATASYNC_MENUITEM_MODIFYDATE_TITLE"));
    EXPECT_EQ(detailOf(sync.rows, "IDS_CloudMetabasic_SearchablePDF"), QVariant(tr("IDS_Title_Button_YES")));
    EXPECT_EQ(detailOf(sync.rows, "IDS_CERTIFICATE_ENTRY_PSWEX"), QVariant(tr("IDS_PDF_HAS_PASSWORD")));
    // The stored number 1 is handed on as a boolean. For any other value, such as the 2 below, the
    // key is left out instead of being false.
    EXPECT_EQ(sync.fileInfo.value("reserveInteger1"), QVariant(true));
    EXPECT_FALSE(sync.checkSearchable);
    // Only 1 is syncing.
    synced.insert("reserveInteger1", 2);
    EXPECT_FALSE(basicSectionData({synced}, {}).fileInfo.contains("reserveInteger1"));
}

// The rows of several contents show a shared value or, where the values differ, the boolean false
// that isMulti looks for. The first pair differs in its title alone, the second in every value
// compared.
TEST_F(Sections, BasicRowsOfSeveralContents) {
    const QDateTime at(QDate(2026, 3, 1), QTime(9, 0));
    // A JPEG and a page collection read as the same file type; only the titles differ.
    const QVHBasicSectionData twoKinds =
        basicSectionData({content(1, 1, {{"fileType", 2}, {"title", "A"}, {"modifiedDate", at}}),
                          content(1, 2, {{"fileType", 3}, {"title", "B"}, {"modifiedDate", at}})},
                         {});
    EXPECT_FALSE(twoKinds.onlyOne);
    EXPECT_TRUE(isMulti(detailOf(twoKinds.rows, "IDS_Metabasic_title")));
    EXPECT_FALSE(isMulti(detailOf(twoKinds.rows, "IDS_Metabasic_filetype")));
    EXPECT_EQ(detailOf(twoKinds.rows, "IDS_Metabasic_doctype"),
              QVariant(tr("IDS_Meta_BasicInfo_Doctype_Doc")));
    EXPECT_FALSE(isMulti(detailOf(twoKinds.rows, "IDS_Metabasic_modifydate")));
    // One differing value does not take the contents out of reach: both ids stay, because the
    // values they share can still be edited together.
    EXPECT_EQ(twoKinds.objectIds.size(), 2);
    // One of them is no PDF: no password row.
    EXPECT_FALSE(detailOf(twoKinds.rows, "IDS_CERTIFICATE_ENTRY_PSWEX"));
    // Paths and access belong to a single content, so a selection of two has no file information
    // even where its values agree.
    EXPECT_TRUE(twoKinds.fileInfo.isEmpty());
    EXPECT_FALSE(twoKinds.fileCouldAccess);

    // Differing in every compared value: no content is left to edit.
    const QVHBasicSectionData apart =
        basicSectionData({content(1, 1,
                                  {{"fileType", 1},
                                   {"title", "A"},
                                   {"fullPath", "/a/x.pdf"},
                                   {"fileSize", 10},
                                   {"totalPages", 1},
                                   {"reserveText1", "/apps/one"},
                                   {"scanInfo", QVariantMap{{"createDate", at}}},
                                   {"modifiedDate", at}}),
                          content(2, 2,
                                  {{"fileType", 2},
                                   {"title", "B"},
                                   {"fullPath", "/b/y.jpg"},
                                   {"fileSize", 20000},
                                   {"totalPages", 2},
                                   {"reserveText1", "/apps/two"},
                                   {"scanInfo", QVariantMap{{"createDate", at.addDays(3)}}},
                                   {"modifiedDate", at.addDays(3)}})},
                         {});
    // With nothing left in common the id list is empty, and an edit would have no content to go
    // to. The pair above, which still shared values, kept both ids.
    EXPECT_TRUE(apart.objectIds.isEmpty());
    for (const char* key : {"IDS_Metabasic_doctype", "IDS_Metabasic_title", "IDS_Metabasic_filesize",
                            "IDS_Metabasic_totalpage", "IDS_Metabasic_filepath", "IDS_Metabasic_extapp"})
        EXPECT_TRUE(isMulti(detailOf(apart.rows, key))) << key;
}

// Each case lists what the memo row and the date row should hold and how many ids remain editable.
// False marks values that differ, an empty string a missing memo, and the distant future a missing
// date.
TEST_F(Sections, MemoAndDateMergeOverSeveralContents) {
    // Two times on the same day. Dates are compared by day, so these count as equal, and the row
    // then carries the later content's value: nine followed by half5 gives half5.
    const QDateTime nine(QDate(2026, 3, 1), QTime(9, 0)), half5(QDate(2026, 3, 1), QTime(17, 30));
    // An invalid variant, written {} in the cases, leaves its key out of documentInfo, so a
    // missing memo is not the same input as an empty one. The documentInfo map itself is present
    // in either case.
    auto doc = [](int n, const QVariant& memo, const QVariant& date, QVariantMap more = {}) {
        QVariantMap info;
        if (memo.isValid()) info.insert("documentMemo", memo);
        if (date.isValid()) info.insert("documentDate", date);
        more.insert("documentInfo", info);
        return content(1, n, more);
    };
    struct Case {
        const char* name;
        QVariantList files;
        QVariant memo, date;
        qsizetype ids;
    };
    const QDateTime future = metavalues::distantFuture();
    // The ids remain while at least one of the two rows is shared: different memos on the same day
    // still give 2. In the last case the second content differs in both, which leaves 0 ids and
    // ends the walk there.
    const QList<Case> cases{
        {"one without memo or date", {doc(1, {}, {})}, QString(), future, 1},
        {"same memo, same day", {doc(1, "rent", nine), doc(2, "rent", half5)}, QString("rent"), half5, 2},
        {"different memos, same day", {doc(1, "a", nine), doc(2, "b", half5)}, false, half5, 2},
        {"none with a date", {doc(1, "a", {}), doc(2, "a", {})}, QString("a"), future, 2},
        {"one of two without a date", {doc(1, "a", nine), doc(2, "a", {})}, QString("a"), false, 2},
        {"three, the second differing in both",
         {doc(1, "a", nine), doc(2, "b", nine.addDays(2)), doc(3, "a", nine, {{"reserveInteger1", 1}})},
         false,
         false,
         0},
    };
    for (const Case& c : cases) {
        const QVHMemoDateSectionData s = memoDateSectionData(c.files, MemoDateKind::document);
        // The rows are indexed right after this, so a wrong count has to stop the test here.
        ASSERT_EQ(s.rows.size(), 2) << c.name;
        EXPECT_TRUE(same(s.rows[0].toMap().value("detail"), c.memo)) << c.name;
        EXPECT_TRUE(same(s.rows[1].toMap().value("detail"), c.date)) << c.name;
        EXPECT_EQ(s.objectIds.size(), c.ids) << c.name;
    }
    // Several contents always say whether one is syncing; the walk stopped before the third.
    EXPECT_EQ(
        memoDateSectionData(cases.last().files, MemoDateKind::document).fileInfo.value("reserveInteger1"),
        QVariant(false));
    EXPECT_TRUE(memoDateSectionData({doc(1, {}, {})}, MemoDateKind::document).fileInfo.isEmpty());

    // Photos read their own keys under their own labels.
    const QVariantMap photo = content(2, 4, {{"photoInfo", QVariantMap{{"photoMemo", "beach"}}}});
    const QVHMemoDateSectionData p = memoDateSectionData({photo}, MemoDateKind::photo);
    EXPECT_EQ(p.rows[0].toMap().value("name"), tr("IDS_Metaphoto_memo"));
    EXPECT_EQ(p.rows[0].toMap().value("detail"), QVariant("beach"));
}

// The arguments are whether the files agree, whether they are searchable, and the kind of
// recognition. They are weighed in that order: disagreement gives the marker whatever follows, not
// searchable gives No even for the one-click kind, and the kind only chooses the wording of a yes.
TEST_F(Sections, SearchableRowText) {
    EXPECT_EQ(searchablePDFDetail(true, true, OCRType::normalOCR), QVariant(tr("IDS_Title_Button_YES")));
    EXPECT_EQ(searchablePDFDetail(true, true, OCRType::aiOCR), QVariant(tr("IDS_Title_Button_YES") + "(AI)"));
    EXPECT_EQ(searchablePDFDetail(true, true, OCRType::oneClickPDF),
              QVariant(tr("IDS_OMBRA_ReRecognise_LinkPDF_Title")));
    EXPECT_EQ(searchablePDFDetail(true, false, OCRType::oneClickPDF), QVariant(tr("IDS_Title_Button_NO")));
    EXPECT_TRUE(isMulti(searchablePDFDetail(false, true, OCRType::aiOCR)));
}

// ---- the host with its panes -------------------------------------------------------------------

struct Host {
    // Puts a recorder in place of the shared edit sender and keeps the former one. Returning true
    // tells the pane that the edit was taken, and the pane then waits for a failure notice or a
    // new fill before it accepts another.
    Host() {
        host.resize(320, 900);
        host.show();
        sender = metaInfoEditSender();
        metaInfoEditSender() = [this](const QStringList& ids, const QVariantMap& meta) {
            edits << QVariantMap{{"ids", ids}, {"meta", meta}};
            return true;
        };
    }
    // The body runs before the members are destroyed, and `edits` goes before `host`. Putting the
    // sender back first keeps the panes from reaching the recorder while the list it writes to is
    // already gone.
    ~Host() { metaInfoEditSender() = sender; }
    // Posts the notification by which the panel learns of a selection. The tests read the panes
    // directly afterwards, without running the event loop, so the panes must be filled within the
    // post.
    void select(const QVariantList& files) {
        qv::NotificationCenter::defaultCenter().post(QStringLiteral("MetaViewUpdate"), nullptr,
                                                     {{"object", files}});
    }
    // A pane counts as shown when it has been created, sits in a stack container, and neither it
    // nor its header is hidden. isHidden is used because it reports the widget's own state, while
    // isVisible would also depend on its ancestors.
    bool shown(Id id) {
        QVHMetaInfoBodyBaseVC* body = host.body(id);
        return body && body->stackItemContainer() && !body->isHidden() &&
               !body->stackItemContainer()->header->viewController()->isHidden();
    }
    QVHMetaInfoVC host;
    QVariantList edits;
    std::function<bool(const QStringList&, const QVariantMap&)> sender;
};

TEST_F(Sections, TheHostShowsThePanesOfTheSelectionsType) {
    Host h;
    // The third content has no type. The panes of the common type take the two documents, while
    // the preview takes all three.
    h.select({content(1, 1, {{"title", "Lease"}}), content(1, 2), QVariantMap{{"objectId", "x"}}});
    QVHInformationBaseViewCtl* base = h.host.baseInfoVC();
    ASSERT_TRUE(base);
    EXPECT_EQ(base->_arrObjectids.size(), 2);
    EXPECT_EQ(h.host.docInfoVC()->_arrObjectids.size(), 2);
    EXPECT_EQ(h.host.previewVC()->arrWithFileDatas.size(), 3);
    EXPECT_TRUE(h.shown(Id::docInfoVC));
    EXPECT_FALSE(h.shown(Id::photoInfoVC));
    EXPECT_TRUE(base->isViewdidshow);

    // The same contents again: nothing is filled anew.
    base->_arrObjectids.clear();
    // The emptied id list is a probe: a new fill would put the two ids back. The contents are
    // built again here, so they are recognised by their values and not as the same objects.
    h.select({content(1, 1, {{"title", "Lease"}}), content(1, 2), QVariantMap{{"objectId", "x"}}});
    EXPECT_TRUE(base->_arrObjectids.isEmpty());

    // A document with a receipt: basic information only.
    h.select({content(1, 1), content(4, 2)});
    EXPECT_EQ(h.host.docType, -1);
    EXPECT_FALSE(h.shown(Id::docInfoVC));
    EXPECT_TRUE(h.shown(Id::baseInfoVC));
    EXPECT_EQ(base->_arrObjectids.size(), 2);

    h.select({content(2, 3)});
    EXPECT_EQ(h.host.docType, 2);
    EXPECT_TRUE(h.shown(Id::photoInfoVC));
    EXPECT_TRUE(h.shown(Id::TagInfoVC));
    // The data-sync view has no tags.
    showDataSync();
    // Another content than p3, because posting equal contents again fills nothing and the panes
    // would not be looked at under the new mode.
    h.select({content(2, 4)});
    EXPECT_TRUE(h.shown(Id::photoInfoVC));
    EXPECT_FALSE(h.shown(Id::TagInfoVC));

    h.select({});
    EXPECT_TRUE(h.host.maskView());
    EXPECT_FALSE(base->isViewdidshow);
}

// Catches the listener the host registers for preferences and calls it by hand with an old and a
// new state. Emptied id lists show whether a call led to a new fill.
TEST_F(Sections, ChangedTaxSettingsShowTheSelectedReceiptsAgain) {
    // The preferences' store as the panel hears it.
    qv::redux::ListenerPtr heard;
    const auto subscriber = QVHMetaInfoVC::preferenceSubscriber();
    // The host subscribes while it is being constructed, so the replacement has to be in place
    // before Host and can be undone straight after it. The empty unsubscriber leaves the host
    // nothing to release.
    QVHMetaInfoVC::preferenceSubscriber() = [&](const qv::redux::ListenerPtr& l) {
        heard = l;
        return qv::redux::UnsubscriberPtr();
    };
    Host h;
    QVHMetaInfoVC::preferenceSubscriber() = subscriber;
    ASSERT_TRUE(heard);
    // Builds the nesting the listener reads: PreferenceCommon, then Common, then the settings as a
    // dictionary. Passing tax names alone keeps the states equal in everything else.
    auto root = [](const QStringList& taxes) {
        qv::profiles::QVComSetting common;
        for (const QString& name : taxes) {
            qv::profiles::QVTaxSettings tax;
            tax.TaxName = name;
            common.TaxSettings << tax;
        }
        return QVariant(QVariantMap{{"PreferenceCommon", QVariantMap{{"Common", common.toDict()}}}});
    };
    // Work the listener queues runs here, and the further passes take up events posted while
    // earlier ones were handled. The checks that nothing was filled depend on it: without it they
    // would pass before the work had run.
    auto settle = [] {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };
    h.select({content(4, 1), content(4, 2)});
    QVHInformationReceiptViewCtl* receipt = h.host.receiptInfoVC();
    ASSERT_TRUE(receipt);
    ASSERT_EQ(receipt->_arrObjectids.size(), 2);

    // The same taxes: nothing is filled anew.
    receipt->_arrObjectids.clear();
    heard->next(root({"GST"}), root({"GST"}));
    settle();
    EXPECT_TRUE(receipt->_arrObjectids.isEmpty());

    // Other taxes: kept, and the receipts are shown again.
    heard->next(root({"GST"}), root({"GST", "PST"}));
    settle();
    // The taxes are dereferenced below, so this stops the test if the listener stored none.
    ASSERT_TRUE(h.host._taxSettingsArray);
    EXPECT_EQ(h.host._taxSettingsArray->size(), 2);
    EXPECT_EQ(receipt->_arrObjectids.size(), 2);

    // With a document among the contents the taxes are kept, but nothing is shown again.
    h.select({content(4, 1), content(1, 2)});
    QVHInformationBaseViewCtl* base = h.host.baseInfoVC();
    base->_arrObjectids.clear();
    heard->next(root({"GST", "PST"}), root({"HST"}));
    settle();
    // The new taxes are stored even though nothing is shown again, so a later selection of
    // receipts can use them.
    EXPECT_EQ(h.host._taxSettingsArray->value(0).TaxName, QStringLiteral("HST"));
    EXPECT_TRUE(base->_arrObjectids.isEmpty());
    // A slice that is no settings changes nothing.
    heard->next(root({"HST"}), QVariant(QVariantMap{{"PreferenceCommon", 3}}));
    settle();
    // The malformed state leaves the one tax from the previous call in place; it does not clear
    // the list.
    EXPECT_EQ(h.host._taxSettingsArray->size(), 1);
}

TEST_F(Sections, ValuesThatDifferShowTheMultipleSelectedText) {
    // The panes' own cells take the application's texts, not the keys.
    const auto localizer = routesLocalizer();
    // The prefix makes a looked-up text differ from its bare key. It is installed before the host
    // exists because the cells take their texts while they are created and filled.
    routesLocalizer() = [](const QString& key) { return QStringLiteral("text of ") + key; };
    Host h;
    h.select({content(1, 1, {{"title", "Lease"}}), content(1, 2, {{"title", "Offer"}})});
    QVHInformationBaseViewCtl* base = h.host.baseInfoVC();
    ASSERT_TRUE(base && base->tableView);
    QStringList grey;
    // Column 1 holds the details. The cast picks out the grey read-only cells and skips rows with
    // another kind of cell or none.
    for (int row = 0; row < base->tableView->numberOfRows(); ++row)
        if (auto* cell = qobject_cast<QVHGrayCellView*>(base->tableView->viewAt(1, row)))
            grey << cell->textField->text();
    // The texts have been gathered by now, and the checks below compare against literals, so they
    // do not depend on which localizer is installed.
    routesLocalizer() = localizer;
    EXPECT_TRUE(grey.contains(QStringLiteral("text of IDS_Meta_View_MultiSelected_Text")))
        << grey.join(u'|').toStdString();
    EXPECT_FALSE(grey.contains(QStringLiteral("IDS_Meta_View_MultiSelected_Text")));
}

// Leaving a field as the user does by clicking elsewhere.
void leave(QWidget* field) {
    // The event goes straight to the field, which keeps the test independent of which widget
    // really has the focus. sendEvent returns after the field has handled it, so callers can count
    // the edits at once.
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(field, &out);
}

// Follows one memo through a cancelled edit, a sent one, a refusal, and a success with and without
// a new modification date. _dataDidEidt is true while an answer is awaited, and no second edit may
// go out during that time.
TEST_F(Sections, TheMemoOfOneContentIsEditedInPlaceAndSentOnce) {
    Host h;
    const QDateTime at(QDate(2026, 3, 1), QTime(9, 0));
    h.select(
        {content(1, 1, {{"documentInfo", QVariantMap{{"documentMemo", "rent  "}}}, {"modifiedDate", at}})});
    QVHInformationDocViewCtl* doc = h.host.docInfoVC();
    ASSERT_TRUE(doc);
    // Looks the cell up each time, because a fill or a refusal may put another cell in the row and
    // a kept pointer could then refer to a deleted one.
    auto memo = [&] {
        return qobject_cast<QVHMetaViewMultilinetableCellView*>(doc->tableView->viewAt(1, 0));
    };
    ASSERT_TRUE(memo());
    EXPECT_EQ(memo()->objectName(), QStringLiteral("docmemocell"));
    EXPECT_EQ(memo()->text(), QStringLiteral("rent  "));
    EXPECT_EQ(memo()->maxLength, 256);
    EXPECT_EQ(doc->heightOfRow(0), 48);
    EXPECT_EQ(doc->heightOfRow(1), 24);

    // Escape puts the stored memo back and sends nothing.
    memo()->textField->setPlainText("typed");
    QTest::keyClick(memo()->textField, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(memo()->text(), QStringLiteral("rent  "));
    EXPECT_FALSE(doc->_dataDidCancel);
    EXPECT_TRUE(h.edits.isEmpty());

    // Left unchanged, the stored blanks still go: once, as the trimmed memo.
    leave(memo()->textField);
    ASSERT_EQ(h.edits.size(), 1);
    EXPECT_EQ(h.edits[0].toMap().value("ids").toStringList(), QStringList{"x-qvstore://s/Content/p1"});
    EXPECT_EQ(h.edits[0].toMap().value("meta").toMap(),
              (QVariantMap{{"Document", QVariantMap{{"documentMemo", "rent"}}}}));
    // While the answer is awaited the memo is read-only and clicks open nothing.
    EXPECT_TRUE(memo()->textField->isReadOnly());
    leave(memo()->textField);
    doc->tableviewClick(1, 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(memo()->textField->isReadOnly());
    EXPECT_EQ(h.edits.size(), 1);

    // Refused: the stored memo is back and can be edited again; line breaks stay inside the memo.
    qv::NotificationCenter::defaultCenter().post(QStringLiteral("metainfoChangeFailed"));
    EXPECT_FALSE(doc->_dataDidEidt);
    EXPECT_EQ(memo()->text(), QStringLiteral("rent  "));
    EXPECT_FALSE(memo()->textField->isReadOnly());
    // Only the ends are trimmed: the leading blank and the trailing tab go, the line break between
    // the two lines stays.
    memo()->textField->setPlainText(" rent paid\nby card\t");
    leave(memo()->textField);
    ASSERT_EQ(h.edits.size(), 2);
    EXPECT_EQ(h.edits[1].toMap().value("meta").toMap(),
              (QVariantMap{{"Document", QVariantMap{{"documentMemo", "rent paid\nby card"}}}}));

    // The engine's success arrives as a changed content: the pane shows it.
    const QVariantMap stored{{"documentMemo", "rent paid\nby card"}};
    // Five seconds later than the stored date, so the selection counts as new and is filled in the
    // ordinary way.
    h.select({content(1, 1, {{"documentInfo", stored}, {"modifiedDate", at.addSecs(5)}})});
    EXPECT_FALSE(doc->_dataDidEidt);
    EXPECT_EQ(memo()->text(), QStringLiteral("rent paid\nby card"));
    // Leaving it unchanged now sends nothing.
    leave(memo()->textField);
    EXPECT_EQ(h.edits.size(), 2);

    // A success that leaves the modification date as it was still ends the wait.
    doc->setMemo("rent due");
    ASSERT_TRUE(doc->_dataDidEidt);
    // Just the memo differs from the previous selection, and the comparison of selections ignores
    // the memo. A pane that is waiting must be filled all the same, or it would stay read-only
    // after a successful edit.
    h.select({content(
        1, 1,
        {{"documentInfo", QVariantMap{{"documentMemo", "rent due"}}}, {"modifiedDate", at.addSecs(5)}})});
    EXPECT_FALSE(doc->_dataDidEidt);
    EXPECT_EQ(memo()->text(), QStringLiteral("rent due"));
}

// Uses pairs of documents and photos, with equal and with differing values, and checks both what
// the cells show and what a click or a picked date sends. The last part goes back to one document,
// to pick a date through the calendar.
TEST_F(Sections, SeveralContentsShareTheirDateButNeverTheirMemo) {
    Host h;
    const QDateTime nine(QDate(2026, 3, 1), QTime(9, 0));
    auto doc = [](int n, const QString& memo, const QVariant& date) {
        QVariantMap info{{"documentMemo", memo}};
        if (date.isValid()) info.insert("documentDate", date);
        return content(1, n, {{"documentInfo", info}});
    };
    const QStringList both{"x-qvstore://s/Content/p1", "x-qvstore://s/Content/p2"};

    // The same memo and day: the memo shows read-only, the date is picked for both.
    h.select({doc(1, "rent", nine), doc(2, "rent", nine.addSecs(3600))});
    QVHInformationDocViewCtl* pane = h.host.docInfoVC();
    ASSERT_TRUE(pane);
    auto* memo = qobject_cast<QVHGrayCellView*>(pane->tableView->viewAt(1, 0));
    ASSERT_TRUE(memo);
    EXPECT_EQ(memo->objectName(), QStringLiteral("docmemograycell"));
    EXPECT_EQ(memo->textField->text(), QStringLiteral("rent"));
    auto* date = qobject_cast<QVHMetaDoctableCellView*>(pane->tableView->viewAt(1, 1));
    ASSERT_TRUE(date);
    EXPECT_EQ(date->objectName(), QStringLiteral("docdatecell"));
    EXPECT_TRUE(date->isEnabled());
    EXPECT_TRUE(pane->_bDtIseditable);
    // Sets the field and calls the save step directly, without the calendar. One edit goes out for
    // both ids, and the picked day is sent as midnight even though the stored dates had times.
    date->_docdatevalue->setDate(QDate(2026, 3, 9));
    date->savedate();
    ASSERT_EQ(h.edits.size(), 1);
    EXPECT_EQ(h.edits[0].toMap().value("ids").toStringList(), both);
    EXPECT_EQ(h.edits[0].toMap().value("meta").toMap(),
              (QVariantMap{
                  {"Document", QVariantMap{{"documentDate", QDateTime(QDate(2026, 3, 9), QTime(0, 0))}}}}));

    // Memos and days that differ: both read the multiple-selection text, and a click sends nothing.
    h.select({doc(1, "a", nine), doc(2, "b", nine.addDays(2))});
    for (int row : {0, 1}) {
        auto* grey = qobject_cast<QVHGrayCellView*>(pane->tableView->viewAt(1, row));
        ASSERT_TRUE(grey) << row;
        EXPECT_EQ(grey->objectName(),
                  row == 0 ? QStringLiteral("docmemograycell") : QStringLiteral("docgraycell"));
        EXPECT_EQ(grey->textField->text(), tr("IDS_Meta_View_MultiSelected_Text"));
    }
    EXPECT_FALSE(pane->_bDtIseditable);
    // Nothing is shared any more, so the pane holds no ids and the click below has no content to
    // send an edit for.
    EXPECT_TRUE(pane->_arrObjectids.isEmpty());
    pane->tableviewClick(1, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(h.edits.size(), 1);

    // Several photos: their memo sits in a plain cell whose field alone is grey, whether the memos
    // are alike or differ; the cell around it shows the table.
    auto photo = [](int n, const QString& memo) {
        return content(2, n, {{"photoInfo", QVariantMap{{"photoMemo", memo}}}});
    };
    // Each round takes two new numbers, p4 and p5 and then p6 and p7. With the same ids the second
    // round would count as the selection already shown, since memos are not compared.
    int n = 4;
    for (const auto& [memos, shown] :
         {std::pair{QStringList{"beach", "beach"}, QStringLiteral("beach")},
          std::pair{QStringList{"beach", "hill"}, tr("IDS_Meta_View_MultiSelected_Text")}}) {
        h.select({photo(n, memos[0]), photo(n + 1, memos[1])});
        n += 2;
        QVHInformationPhotosViewCtl* photos = h.host.photoInfoVC();
        ASSERT_TRUE(photos);
        auto* plain = qobject_cast<QVHPlainTextCellView*>(photos->tableView->viewAt(1, 0));
        ASSERT_TRUE(plain) << shown.toStdString();
        EXPECT_EQ(plain->objectName(), QStringLiteral("photomemograycell"));
        EXPECT_EQ(plain->textField->text(), shown);
        // The tooltip repeats a memo that is shared. The multiple-selection text gets none.
        EXPECT_EQ(plain->textField->toolTip(), memos[0] == memos[1] ? shown : QString());
        EXPECT_TRUE(plain->textField->autoFillBackground());
        EXPECT_EQ(plain->textField->palette().color(QPalette::Window), NormalModeMetaDetailGrayBgColor());
        EXPECT_FALSE(plain->autoFillBackground());
        EXPECT_GT(plain->layout()->contentsMargins().left(), 0);
        photos->tableviewClick(1, 0);
        QCoreApplication::processEvents();
        EXPECT_EQ(h.edits.size(), 1);
    }

    // One document without a date: the calendar opens on today, and today is sent.
    h.select({doc(3, "", {})});
    // The selection has filled the table again, so the cell is fetched anew and the pointer from
    // the first part is not used.
    date = qobject_cast<QVHMetaDoctableCellView*>(pane->tableView->viewAt(1, 1));
    ASSERT_TRUE(date);
    date->showDateSetAction();
    ASSERT_TRUE(date->isPopoverShown());
    EXPECT_EQ(date->_datePopover->DateSet->selectedDate(), QDate::currentDate());
    date->_datePopover->datePicked(QDate::currentDate());
    // Runs the event loop until the edit arrives, since picking in the popover need not send it
    // within the call.
    QTRY_COMPARE(h.edits.size(), 2);
    EXPECT_EQ(h.edits[1].toMap().value("meta").toMap(),
              (QVariantMap{{"Document",
                            QVariantMap{{"documentDate", QDateTime(QDate::currentDate(), QTime(0, 0))}}}}));
}

TEST_F(Sections, TheTitleAndTheTypeOfOneContentAreEditedThroughTheLandedPaths) {
    Host h;
    QList<std::pair<QVariantList, qint64>> changes;
    const auto changer = metaDocTypeChanger();
    // The recorder keeps the request and does nothing else, so the type change stays open until
    // the failure notice below ends it.
    metaDocTypeChanger() = [&](QWidget*, const QVariantList& files, qint64 to) {
        changes << std::pair{files, to};
    };
    h.select({content(1, 1, {{"title", "Lease"}, {"fileType", 1}})});
    QVHInformationBaseViewCtl* base = h.host.baseInfoVC();
    ASSERT_TRUE(base && base->_titleeditCell && base->_doctypeeditCell);
    EXPECT_TRUE(base->_doctypeeditCell->isShowPopupBtn);

    // An unchanged title sends nothing and leaves the pane free; a new one goes as a "Base" edit.
    base->setTitlChangeData(QStringLiteral("Lease"));
    EXPECT_TRUE(h.edits.isEmpty());
    EXPECT_FALSE(base->_dataDidEidt);
    base->setTitlChangeData(QStringLiteral("Lease 2026"));
    ASSERT_EQ(h.edits.size(), 1);
    EXPECT_EQ(h.edits[0].toMap().value("meta").toMap(),
              (QVariantMap{{"Base", QVariantMap{{"title", "Lease 2026"}}}}));
    // The accepted title locks its field until an answer comes, and the failure notice posted next
    // releases the pane.
    EXPECT_TRUE(base->_titleeditCell->label->isReadOnly());
    qv::NotificationCenter::defaultCenter().post(QStringLiteral("metainfoChangeFailed"));
    EXPECT_FALSE(base->_dataDidEidt);

    // The type: the same type and a text that names no type start nothing; another type starts the
    // landed change of this content; its failure makes the pane editable again.
    base->setDoctypeChangeData(tr("IDS_Meta_BasicInfo_Doctype_Doc"));
    base->setDoctypeChangeData(QStringLiteral("no such type"));
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_FALSE(base->_dataDidEidt);
    base->setDoctypeChangeData(tr("IDS_Meta_BasicInfo_Doctype_Photo"));
    ASSERT_EQ(changes.size(), 1);
    // The chosen text has been turned back into its type number, 2 for a photo, and the request
    // carries the content the pane was filled with.
    EXPECT_EQ(changes[0].second, 2);
    EXPECT_EQ(changes[0].first.value(0).toMap().value("objectId"), QVariant("x-qvstore://s/Content/p1"));
    EXPECT_TRUE(base->_dataDidEidt);
    qv::NotificationCenter::defaultCenter().post(QStringLiteral("DocTypeChangeFail"));
    EXPECT_FALSE(base->_dataDidEidt);

    // A click in the basic information ends the editing of the other panes.
    bool ended = false;
    const auto token = qv::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("ResetMetaCell"), nullptr, [&](const qv::Notification&) { ended = true; });
    base->tableviewClick(0, 3);
    // The observer writes to a local variable, so it is removed before the test goes on and later
    // posts cannot reach it.
    qv::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_TRUE(ended);

    // Several contents: the title and the type are read-only, an edit starts nothing.
    h.select({content(1, 1, {{"title", "Lease"}}), content(1, 2, {{"title", "Offer"}})});
    EXPECT_FALSE(qobject_cast<QVHComboboxTableCellView*>(base->tableView->viewAt(1, 1)));
    base->setDoctypeChangeData(tr("IDS_Meta_BasicInfo_Doctype_Photo"));
    EXPECT_EQ(changes.size(), 1);
    // In the data-sync view nothing is edited and the type has no pop-up.
    showDataSync();
    h.select({content(1, 3, {{"title", "Synced"}, {"fileType", 1}})});
    ASSERT_TRUE(base->_doctypeeditCell);
    EXPECT_FALSE(base->_doctypeeditCell->isShowPopupBtn);
    EXPECT_FALSE(base->iseditable());
    base->setTitlChangeData(QStringLiteral("Renamed"));
    // Still the one edit of the title from the beginning: the attempt in the data-sync view added
    // none.
    EXPECT_EQ(h.edits.size(), 1);
    // The recorder refers to the local list `changes`, so the former changer is put back before
    // that list goes away.
    metaDocTypeChanger() = changer;
}

// Each case selects one photo and tries to set its memo. A syncing or recognising content blocks
// both panes, while AI extraction blocks the basic pane and still lets the photo's memo through.
TEST_F(Sections, ContentsThatCannotBeEditedSendNothing) {
    Host h;
    struct Case {
        const char* name;
        QVariantMap file;
        bool photoEditable;
    };
    const QList<Case> cases{
        {"syncing", content(2, 1, {{"reserveInteger1", 1}}), false},
        {"recognising", content(2, 1, {{"processStatus", 0x1}}), false},
        {"a photo under AI extraction", content(2, 1, {{"processStatus", 0x400}}), true},
    };
    for (const Case& c : cases) {
        h.select({c.file});
        QVHInformationPhotosViewCtl* photo = h.host.photoInfoVC();
        ASSERT_TRUE(photo);
        EXPECT_EQ(photo->iseditable(), c.photoEditable) << c.name;
        const qsizetype before = h.edits.size();
        // The text differs from the stored memo, which is missing in these contents. An edit that
        // is not sent is therefore due to the state and not to an unchanged value.
        photo->setMemo(QStringLiteral("new %1").arg(before));
        EXPECT_EQ(h.edits.size(), before + (c.photoEditable ? 1 : 0)) << c.name;
        if (c.photoEditable)
            EXPECT_TRUE(
                h.edits.last().toMap().value("meta").toMap().value("Photo").toMap().contains("photoMemo"));
        // The basic pane never edits these.
        EXPECT_FALSE(h.host.baseInfoVC()->iseditable()) << c.name;
        // All the cases use content p1. Emptying the panel in between makes the next case start
        // from a new fill, also after the case that leaves the pane waiting for an answer.
        h.select({});
    }
    showTrash();
    // An ordinary document with no state of its own, so the refusal comes from the trash alone.
    h.select({content(1, 2)});
    EXPECT_FALSE(h.host.docInfoVC()->iseditable());
    EXPECT_FALSE(h.host.baseInfoVC()->iseditable());
}

} // namespace

// ---- the searchable-PDF check ------------------------------------------------------------------

namespace {

// A one-page PDF written by the PDF maker: a small scanned image, with an OCR text line over it
// when `text` is not empty.
bool writePdf(const QString& path, const QString& text) {
    // At 300 dpi the image is 2 by 2.8 inches, which gives the 144 by 201.6 point rectangle used
    // below: 600 / 300 * 72 = 144 and 840 / 300 * 72 = 201.6. A change of size or resolution has
    // to be made in both places.
    QImage page(600, 840, QImage::Format_RGB32);
    page.fill(Qt::white);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!page.save(&buffer, "JPEG")) return false;
    std::vector<wchar_t> units;
    for (char32_t c : text.toStdU32String())
        units.push_back(wchar_t(c));
    // The terminating zero has to be added before units.data() is taken, since growing the vector
    // may move its storage. The vector must also outlive the call that reads the line.
    units.push_back(0);
    // The OCR result is a chain of pointers into these locals, from page to block to line to
    // character. They all stay in scope until the image has been added.
    _OcrCharResults chars{};
    chars.fontsize = 239;
    _OcrLineResults line{};
    line.rect = {30, 60, 500, 110};
    line.fontsize = 239;
    line.text = units.data();
    line.arrayCharResults = &chars;
    line.charCount = 1;
    _OcrBlockResults block{};
    block.lineCount = 1;
    block.arrayLineResults = &line;
    _OcrPageResults ocr{};
    ocr.blockCount = 1;
    ocr.arrayBlockResults = &block;
    QvPDFContextRef pdf = nullptr;
    if (QvSvcPDFCreateEmptyFileWithQuartz(QFile::encodeName(path).constData(), &pdf) != 0) return false;
    QvImageRef image = QvImageCreateWithJPEGData(jpeg.constData(), size_t(jpeg.size()));
    // A null image skips the call, and an empty text passes no OCR result, which gives the page
    // without a text layer.
    const bool ok = image && QvSvcPDFAddImageWithQuartz(pdf, image, text.isEmpty() ? nullptr : &ocr, 0, 300,
                                                        300, QvRect{0, 0, 144, 201.6}) == 0;
    if (image) QvImageRelease(image);
    char* kept = nullptr;
    // Runs even if the image could not be added, so the PDF context is finished on that path too.
    // The function reports success only when both steps worked.
    const bool saved = QvSvcPDFSavePDFWithQuartzStatus(&pdf, &kept) == 0;
    if (kept) QvSvcPDFFreeData(kept);
    return ok && saved;
}

// The exit code is not reported, and a program that cannot be started gives an empty string. A
// check that expects a word in the output thus also shows that the tool ran.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Turns the asynchronous check into a blocking call by running the event loop until the answer
// arrives. After 30 seconds without one it returns a result that says the files differ and are not
// searchable.
QVHSearchableResult check(QVHSearchablePDFCheck& checker, const QVariantList& files) {
    std::optional<QVHSearchableResult> got;
    checker.start(files, [&](const QVHSearchableResult& r) { got = r; });
    QDeadlineTimer deadline(30000);
    while (!got && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return got.value_or(QVHSearchableResult{false, false, OCRType::normalOCR});
}

} // namespace

TEST_F(Sections, SearchablePDFsAreFoundByInspectingTheirPages) {
    QTemporaryDir dir;
    const QString withText = dir.filePath("text.pdf"), without = dir.filePath("image.pdf");
    ASSERT_TRUE(writePdf(withText, QStringLiteral("Invoice March total")));
    ASSERT_TRUE(writePdf(without, QString()));
    // The fixtures are what they claim: a text layer with its font, and none.
    EXPECT_TRUE(run("pdftotext", {withText, "-"}).contains("Invoice"));
    EXPECT_TRUE(run("pdftotext", {without, "-"}).trimmed().isEmpty());
    // pdffonts prints two header lines even for a file without fonts, so more than two lines means
    // that at least one font is listed.
    EXPECT_GT(run("pdffonts", {withText}).split('\n', Qt::SkipEmptyParts).size(), 2);
    const QString locked = dir.filePath("locked.pdf");
    // The arguments are the user password, the owner password and the key length; the double dash
    // ends the encryption options. Opening the copy needs a password, which the content does not
    // carry.
    ASSERT_EQ(QProcess::execute("qpdf", {"--encrypt", "user", "owner", "256", "--", withText, locked}), 0);

    auto pdf = [](int n, const QString& path, QVariantMap more = {}) {
        more.insert("fileType", 1);
        more.insert("fullPath", path);
        return content(1, n, more);
    };
    QVHSearchablePDFCheck checker;
    struct Case {
        const char* name;
        QVariantList files;
        bool allSame, searchable;
        OCRType kind;
    };
    // `searchable` is the first inspected file's answer: text then none gives true, none then text
    // gives false, and both set allSame to false. reserveInteger2 names the kind (3 one-click, 1
    // AI) and counts only where text was found. The JPEG case points at the file without text, so
    // inspecting it would make the two differ.
    const QList<Case> cases{
        {"text", {pdf(1, withText)}, true, true, OCRType::normalOCR},
        {"text, one-click kind",
         {pdf(1, withText, {{"reserveInteger2", 3}})},
         true,
         true,
         OCRType::oneClickPDF},
        {"text, AI kind", {pdf(1, withText, {{"reserveInteger2", 1}})}, true, true, OCRType::aiOCR},
        {"no text", {pdf(1, without, {{"reserveInteger2", 3}})}, true, false, OCRType::normalOCR},
        {"text then none", {pdf(1, withText), pdf(2, without)}, false, true, OCRType::normalOCR},
        {"none then text", {pdf(1, without), pdf(2, withText)}, false, false, OCRType::normalOCR},
        {"a JPEG is skipped",
         {content(2, 1, {{"fileType", 2}, {"fullPath", without}}), pdf(2, withText)},
         true,
         true,
         OCRType::normalOCR},
        {"a missing file", {pdf(1, dir.filePath("gone.pdf"))}, true, false, OCRType::normalOCR},
        {"encrypted, no stored password", {pdf(1, locked)}, true, false, OCRType::normalOCR},
    };
    for (const Case& c : cases) {
        const QVHSearchableResult r = check(checker, c.files);
        EXPECT_EQ(r.allSame, c.allSame) << c.name;
        EXPECT_EQ(r.searchable, c.searchable) << c.name;
        EXPECT_EQ(r.kind, c.kind) << c.name;
    }

    // The encrypted copy is searchable once unlocked with its password.
    EXPECT_TRUE(isPDFfileForSearchable(locked, QStringLiteral("user")));
    EXPECT_FALSE(isPDFfileForSearchable(locked, QStringLiteral("wrong")));

    // A second check supersedes the first, which delivers nothing.
    int firstAnswers = 0;
    // The second check starts before the event loop runs again, so the first cannot have delivered
    // its answer yet.
    checker.start({pdf(1, withText)}, [&](const QVHSearchableResult&) { ++firstAnswers; });
    const QVHSearchableResult second = check(checker, {pdf(2, without)});
    // Waits for the worker and then handles what it may have queued. Without both steps a late
    // answer of the first check could still be on its way when the count is read.
    checker.waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(firstAnswers, 0);
    EXPECT_FALSE(second.searchable);

    // The host writes the answer into the basic pane's row.
    Host h;
    h.host.searchablePDFCheck->waitForDone();
    h.select({pdf(3, withText)});
    QVHInformationBaseViewCtl* base = h.host.baseInfoVC();
    QDeadlineTimer deadline(30000);
    // The row holds the placeholder until the answer is written. The loop also ends at the
    // deadline, and the check after it then fails with the text that is still shown.
    while (!deadline.hasExpired() && detailOf(base->myContentArray, "IDS_CloudMetabasic_SearchablePDF") ==
                                         QVariant(tr("IDS_State_Recogning")))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(detailOf(base->myContentArray, "IDS_CloudMetabasic_SearchablePDF"),
              QVariant(tr("IDS_Title_Button_YES")));
}

// Selects pairs of PDFs and watches the password row change from an empty string to the final
// answer. The empty string has to be there right after the selection, which shows that filling the
// pane did not wait for the files.
TEST_F(Sections, ThePasswordsOfSeveralPDFsAreReadOffTheWindowsThread) {
    QTemporaryDir dir;
    const QString plain = dir.filePath("plain.pdf"), other = dir.filePath("other.pdf"),
                  locked = dir.filePath("locked.pdf");
    ASSERT_TRUE(writePdf(plain, QString()));
    ASSERT_TRUE(writePdf(other, QString()));
    QProcess qpdf;
    // Run through a QProcess object so that the tool's error output can be shown when it fails.
    qpdf.start("qpdf", {"--encrypt", "user-secret", "owner-secret", "256", "--", plain, locked});
    ASSERT_TRUE(qpdf.waitForFinished(30000));
    ASSERT_EQ(qpdf.exitCode(), 0) << qpdf.readAllStandardError().toStdString();
    auto pdf = [](int n, const QString& path) {
        return content(1, n, {{"fileType", 1}, {"fullPath", path}});
    };
    Host h;
    QVHInformationBaseViewCtl* base = h.host.baseInfoVC();
    auto password = [&] {
        // A missing row becomes the text "no row", which differs from the empty string of a row
        // that is still waiting.
        return detailOf(base->myContentArray, "IDS_CERTIFICATE_ENTRY_PSWEX").value_or(QVariant("no row"));
    };
    struct Case {
        const char* name;
        QVariantList files;
        QVariant detail;
    };
    // The row reads one common text when the files agree and false when they do not. The last case
    // uses the locked file under two ids, which is enough for two contents that both have a
    // password.
    for (const Case& c :
         {Case{"neither has one", {pdf(1, plain), pdf(2, other)}, tr("IDS_RightSubMenu_NoSupportApp_Title")},
          Case{"one has one", {pdf(1, plain), pdf(3, locked)}, false},
          Case{"both have one", {pdf(3, locked), pdf(4, locked)}, tr("IDS_PDF_HAS_PASSWORD")}}) {
        h.select(c.files);
        // Shown at once without the files; their answer comes from the worker.
        EXPECT_TRUE(same(password(), QString())) << c.name;
        ASSERT_TRUE(qv::testing::waitUntil([&] { return same(password(), c.detail); }, 30000))
            << c.name << ": " << password().toString().toStdString();
    }
    // A newer selection supersedes the answer of the one before.
    h.select({pdf(1, plain), pdf(3, locked)});
    // Posted without running the event loop in between. If the earlier answer were still written,
    // the row would end as false, since that pair differs.
    h.select({pdf(1, plain), pdf(2, other)});
    h.host.searchablePDFCheck->waitForDone();
    ASSERT_TRUE(qv::testing::waitUntil(
        [&] { return same(password(), tr("IDS_RightSubMenu_NoSupportApp_Title")); }, 30000));
    // One more pass gives a late answer of the first selection the chance to arrive, and the row
    // is then checked again.
    QCoreApplication::processEvents();
    EXPECT_TRUE(same(password(), tr("IDS_RightSubMenu_NoSupportApp_Title")));
}

TEST_F(Sections, ADocumentWithoutADateShowsAnEmptyDate) {
    Host h;
    QVHInformationDocViewCtl* doc = nullptr;
    int n = 0;
    auto shownDate = [&](const QVariantMap& info) {
        // A new number on each call makes the selection count as new, so the date cell is filled
        // from the map just passed.
        h.select({content(1, ++n, {{"documentInfo", info}})});
        doc = h.host.docInfoVC();
        const auto* cell =
            doc ? qobject_cast<QVHMetaDoctableCellView*>(doc->tableView->viewAt(1, 1)) : nullptr;
        // A missing cell gives a text of its own, so it cannot pass for an empty date.
        return cell ? cell->_docdatevalue->text().trimmed() : QStringLiteral("no date cell");
    };
    // Neither today nor any other day stands in for a date that was never set.
    EXPECT_EQ(shownDate({}), "");
    EXPECT_EQ(shownDate({{"documentDate", metavalues::distantFuture()}}), "");
    const QString set = shownDate({{"documentDate", QDateTime(QDate(2025, 7, 14), QTime(0, 0))}});
    // Only the year and the day are looked for, because the order and form of a shown date may
    // depend on the locale.
    EXPECT_TRUE(set.contains("2025") && set.contains("14")) << set.toStdString();
}

// The edit must carry the ids that were selected when the date was picked, not those selected when
// it is sent. The first half changes the selection during the grace period, the second delivers a
// report after the new contents have been filled in.
TEST_F(Sections, ADateStillBeingPickedGoesToTheContentsItWasPickedFor) {
    Host h;
    const QString first = QStringLiteral("x-qvstore://s/Content/p1"),
                  second = QStringLiteral("x-qvstore://s/Content/p2");
    auto selectedIds = QVHMetaInfoDatePickerView::selectedIds();
    QStringList selected{first};
    // Returns the local list by reference to its current value, so assigning `selected` later
    // changes what the picker sees as the selection.
    QVHMetaInfoDatePickerView::selectedIds() = [&] { return selected; };
    h.select({content(1, 1)});
    QVHInformationDocViewCtl* doc = h.host.docInfoVC();
    ASSERT_TRUE(doc);
    auto dateCell = [&] { return qobject_cast<QVHMetaDoctableCellView*>(doc->tableView->viewAt(1, 1)); };
    ASSERT_TRUE(dateCell());
    QVHMetaInfoDatePickerView* picker = dateCell()->_docdatevalue;

    // The user picks a date and leaves the field; within its grace period the selection changes.
    QFocusEvent in(QEvent::FocusIn), out(QEvent::FocusOut);
    QCoreApplication::sendEvent(picker, &in);
    picker->setDate(QDate(2026, 4, 2));
    QCoreApplication::sendEvent(picker, &out);
    // Changed before the new selection is posted, so by the time the edit is sent the hook already
    // names p2. An edit that asked for the ids only then would reach the wrong content.
    selected = {second};
    h.select({content(1, 2)});
    // Checked without waiting or running the event loop: the new selection itself must send the
    // pending date and not leave it to the grace period.
    ASSERT_EQ(h.edits.size(), 1);
    EXPECT_EQ(h.edits[0].toMap().value("ids").toStringList(), QStringList{first});
    EXPECT_EQ(h.edits[0].toMap().value("meta").toMap(),
              (QVariantMap{
                  {"Document", QVariantMap{{"documentDate", QDateTime(QDate(2026, 4, 2), QTime(0, 0))}}}}));

    // A report of the earlier contents that comes after the new fill goes to them too, and the pane
    // showing the new contents is not left waiting.
    ASSERT_TRUE(dateCell());
    // Reset by hand so that the last check shows whether the late report sets it. If it did, the
    // pane would wait for an answer that concerns other contents.
    doc->_dataDidEidt = false;
    dateCell()->_docdatevalue->resign(QVHDateReport{QDate(2026, 4, 3), {}, 0, {first}});
    ASSERT_EQ(h.edits.size(), 2);
    EXPECT_EQ(h.edits[1].toMap().value("ids").toStringList(), QStringList{first});
    EXPECT_FALSE(doc->_dataDidEidt);
    // The replacement reads the local list `selected`, so the former function is put back before
    // the test ends.
    QVHMetaInfoDatePickerView::selectedIds() = selectedIds;
}
