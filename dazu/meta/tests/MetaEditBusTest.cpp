// A title typed into the basic-information pane goes to a scripted engine on a private bus as one
// metadata edit, through the real bus client and the state store; a refused edit puts the stored
// title back; an error in the engine's reply puts the memo back; the real engine takes the edit and
// writes it into the library fixture's store, and the pane shows it once the selection is posted
// again.
#include "dazu/meta/QVHComboboxTableCellView.h"
#include "dazu/meta/QVHInformationCardViewCtl.h"
#include "dazu/meta/QVHInformationPanes.h"
#include "dazu/meta/QVHInformationReceiptViewCtl.h"
#include "dazu/meta/QVHMetaInfoCells.h"
#include "dazu/meta/QVHMetaInfoTableView.h"
#include "dazu/meta/QVHMetaInfoVC.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVReduxKit/SharedStore.h"
#include "dazu/QVCommunicationClient.h"
#include "dazu/common/CLCommon.h"
#include "dazu/common/QVProgressWndCtl.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/state/FileReducer.h"
#include "dazu/state/Models.h"
#include "dazu/state/QVFolderReducer.h"
#include "dazu/state/SmallSlices.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/LibraryFixture.h"
#include "qv/testing/RealEngine.h"

#include "../../state/tests/EngineLibrary.h"
#include "ChangePeers.h"
#include "Fixture.h"

#include "qv/Paths.h"
#include "qv/appkit/AppKit.h"
#include "qv/plist/QtPlist.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <optional>

namespace qv::dazu {
namespace {

using qv::testing::waitUntil;

// The first listed content of the type.
std::optional<qv::testing::LibraryContent> firstListed(const qv::testing::LibraryFixture& library,
                                                       qint64 docType) {
    // The loop stops at the first match, so listed() order decides which content a test gets. With
    // no content of that type the result is nullopt. In the tests below type 1 fills the document
    // pane, 3 the card pane and 4 the receipt pane.
    for (const auto& c : library.listed())
        if (c.docType == docType) return c;
    return std::nullopt;
}

// A listed content as the content list posts it to the panel.
QVariantMap listedRecord(const qv::testing::LibraryContent& c) {
    // The creation date goes out as modifiedDate. A test that posts the same content again later
    // overwrites it with the current time, which tells the second post from the first.
    return {{"docType", c.docType},
            {"objectId", c.objectId},
            {"contentId", c.contentId},
            {"title", c.title},
            {"modifiedDate", c.createDate}};
}

// The static inside makes the application once, on the first call, and hands the same pointer to
// later callers.
QApplication* app() {
    static QApplication* a = [] {
        // The platform plugin is chosen while QApplication is constructed, so the variable has to
        // be set first. With offscreen the tests need no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication keeps a reference to argc and uses argv for its whole life, so these must
        // be static and not locals that end with the lambda.
        static int argc = 1;
        static char name[] = "qvdazumeta_edit_bus_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return a;
}
// Initialising this constant runs app() before main, so the application exists by the time a test
// creates its first widget.
QApplication* const kApp = app();

// Each call filters the peer's records afresh and keeps their order, so it can be polled until a
// request arrives and called again later to see that no further one came.
QVariantList sent(qv::testing::BusPeer& peer, const char* action) {
    QVariantList out;
    for (const QVariant& r : peer.records())
        if (r.toMap().value("ACTION").toString() == QLatin1String(action)) out << r;
    return out;
}

TEST(MetaEditBus, OneCommitSendsOneEditAndARefusalShowsTheStoredTitle) {
    // The value -1 can't be taken for success: if the callback has not run by the time connectXPC
    // returns, the check for 0 fails.
    int code = -1;
    qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
    ASSERT_EQ(code, 0);
    // The engine answers with error code 0 here, so nothing in its reply refuses the edit. The
    // test posts the refusal itself further down. The memo test scripts code 5 and takes the other
    // way back, through the error in the reply.
    auto peer = qv::testing::scriptedEngine(
        {"ACTION_FILE_METADATA_EDIT set ERROR_CODE 0", "ACTION_FILE_METADATA_EDIT sessionreply"});
    ASSERT_TRUE(peer->ready());

    QVHMetaInfoVC host;
    host.resize(320, 700);
    host.show();
    // The panel reads the selection from the list under "object"; one entry means one selected
    // content. The cells are inspected right after post() returns, so the panes must be filled
    // within that call.
    NotificationCenter::defaultCenter().post(
        QStringLiteral("MetaViewUpdate"), nullptr,
        {{"object",
          QVariantList{QVariantMap{
              {"docType", 1}, {"objectId", "x-qvstore://s/Content/p7"}, {"title", "Invoice March"}}}}});
    auto* base = host.baseInfoVC();
    ASSERT_TRUE(base);
    // The pane may replace its cells while it handles a commit. A QPointer turns null when its
    // cell is deleted, and the cell is fetched again from the pane before the next edit.
    QPointer<QVHComboboxTableCellView> title = base->_titleeditCell;
    ASSERT_TRUE(title);
    EXPECT_EQ(title->label->text(), QStringLiteral("Invoice March"));
    // Return on the stored title sends nothing; a new one is sent once.
    QTest::keyClick(title->label, Qt::Key_Return);
    title = base->_titleeditCell;
    ASSERT_TRUE(title);
    title->label->setText(QStringLiteral("Invoice April"));
    QTest::keyClick(title->label, Qt::Key_Return);
    // The key click returns before the peer has necessarily recorded the request, so the test
    // polls for it, for up to 20 seconds.
    ASSERT_TRUE(waitUntil([&] { return !sent(*peer, "ACTION_FILE_METADATA_EDIT").isEmpty(); }, 20000));
    const QVariantList requests = sent(*peer, "ACTION_FILE_METADATA_EDIT");
    // One request covers two claims: Return on the unchanged "Invoice March" sent nothing, and
    // "Invoice April" was sent once. Had the first Return sent an edit, there would be two records
    // here.
    ASSERT_EQ(requests.size(), 1);
    const QVariantMap request = requests[0].toMap();
    // The edit names the content by its objectId. METAINFOKIND nests the changed field under its
    // group, so a new title travels as Base, then title, with no other field beside it.
    EXPECT_EQ(request.value("METAIDS").toStringList(), QStringList{"x-qvstore://s/Content/p7"});
    EXPECT_EQ(request.value("METAINFOKIND").toMap(),
              (QVariantMap{{"Base", QVariantMap{{"title", QStringLiteral("Invoice April")}}}}));
    EXPECT_EQ(request.value("METAINFO_RESULT_SOURCE").toInt(), 0);

    // While the answer is awaited the title cannot be edited; a second commit sends nothing.
    EXPECT_TRUE(base->_dataDidEidt);
    // This calls the pane's commit method directly and so goes round the cell. With _dataDidEidt
    // still set, the call has to end without a request; the count at the end of the test, still 1,
    // proves it.
    base->setTitlChangeData(QStringLiteral("Invoice May"));

    // The store reports the failure: the pane shows the stored title again and can be edited again.
    NotificationCenter::defaultCenter().post(QStringLiteral("metainfoChangeFailed"));
    // The flag is read straight after the post, so the pane must put the title back and unlock
    // itself while the notification is being delivered.
    EXPECT_FALSE(base->_dataDidEidt);
    ASSERT_TRUE(base->_titleeditCell);
    EXPECT_EQ(base->_titleeditCell->label->text(), QStringLiteral("Invoice March"));
    EXPECT_FALSE(base->_titleeditCell->label->isReadOnly());
    // Events still queued get one turn before the count, so a request for "Invoice May" that was
    // merely delayed has a chance to show up.
    QCoreApplication::processEvents();
    EXPECT_EQ(sent(*peer, "ACTION_FILE_METADATA_EDIT").size(), 1);
}

// Posts one content as the whole selection. Observers run inside post(), which is why callers look
// at the panes on the next line without waiting.
void select(const QVariantMap& content) {
    NotificationCenter::defaultCenter().post(QStringLiteral("MetaViewUpdate"), nullptr,
                                             {{"object", QVariantList{content}}});
}

TEST(MetaEditBus, AnErrorInTheReplyPutsTheStoredMemoBack) {
    int code = -1;
    qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
    ASSERT_EQ(code, 0);
    // The slices the application's store holds: the files and the error the main window shows.
    redux::QVStore::shared()->replaceReducers({QVFileReducer::reducer(), QVHErrorReducer::reducer()});
    // Both rules apply to the same action. Code 5 is the value the test later looks for in the
    // store's Error slice, which shows that the error came from this reply.
    auto peer = qv::testing::scriptedEngine(
        {"ACTION_FILE_METADATA_EDIT set ERROR_CODE 5", "ACTION_FILE_METADATA_EDIT sessionreply"});
    ASSERT_TRUE(peer->ready());

    QVHMetaInfoVC host;
    host.resize(320, 700);
    host.show();
    select({{"docType", 1},
            {"objectId", "x-qvstore://s/Content/p8"},
            {"title", "Lease"},
            {"documentInfo", QVariantMap{{"documentMemo", "Signed"}}}});
    auto* doc = host.docInfoVC();
    ASSERT_TRUE(doc);
    // The cell is looked up on every use because the pane may rebuild its table when the memo is
    // put back. The arguments are column, then row. The cast gives null for a cell of another
    // kind, which the assertions catch.
    auto memoCell = [&] {
        return qobject_cast<QVHMetaViewMultilinetableCellView*>(doc->tableView->viewAt(1, 0));
    };
    ASSERT_TRUE(memoCell());
    ASSERT_EQ(memoCell()->text(), QStringLiteral("Signed"));
    // The two trailing spaces are deliberate: the request checked below carries "Signed twice", so
    // the pane trims the memo before it sends it.
    memoCell()->textField->setPlainText(QStringLiteral("Signed twice  "));
    // Leaving the memo sends it.
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    // Sending the event by hand commits the memo at once and does not depend on which window has
    // the focus on the offscreen platform.
    QCoreApplication::sendEvent(memoCell()->textField, &out);
    ASSERT_TRUE(waitUntil([&] { return !sent(*peer, "ACTION_FILE_METADATA_EDIT").isEmpty(); }, 20000));
    EXPECT_EQ(sent(*peer, "ACTION_FILE_METADATA_EDIT")[0].toMap().value("METAINFOKIND").toMap(),
              (QVariantMap{{"Document", QVariantMap{{"documentMemo", QStringLiteral("Signed twice")}}}}));
    // Error 5 in the reply shows its alert; the user's OK puts the stored memo back, editable again.
    auto shownError = [] {
        // The empty block makes this thread wait for its turn on the store's queue, so changes
        // queued earlier are in the state before it is read.
        redux::QVStore::SharedStoreInfo::queue()->sync([] {});
        const QVariantMap state = redux::QVStore::shared()->currentState().value_or(QVariantMap());
        // While the state has no Error slice, the default value is returned and its code does not
        // match yet, so the poll simply goes on.
        return sliceAs<QVHErrorInfo>(state, QStringLiteral("Error")).value_or(QVHErrorInfo{});
    };
    ASSERT_TRUE(waitUntil([&] { return shownError().errorCode == 5; }, 20000));
    // The error alone does not unlock the pane. The flag stays set until the user has answered the
    // alert.
    EXPECT_TRUE(doc->_dataDidEidt);
    const QVHErrorInfo alert = shownError();
    ASSERT_TRUE(alert.error);
    // Option 0 is the alert's OK. The session id comes from the same error record, so the recovery
    // is tied to the edit that failed.
    ASSERT_TRUE(alert.error->attemptRecovery(0, alert.sessionID));
    // Recovery reaches the pane through the store and not within the call, so the unlocking has to
    // be waited for.
    ASSERT_TRUE(waitUntil([&] { return !doc->_dataDidEidt; }, 20000));
    ASSERT_TRUE(memoCell());
    EXPECT_EQ(memoCell()->text(), QStringLiteral("Signed"));
    EXPECT_FALSE(memoCell()->textField->isReadOnly());
    // Putting the old memo back changes the text in the pane but must not count as an edit; the
    // engine has still seen one request.
    EXPECT_EQ(sent(*peer, "ACTION_FILE_METADATA_EDIT").size(), 1);
}

TEST(MetaEditBus, TheRealEngineStoresARename) {
    QString error;
    auto library =
        qv::testing::LibraryFixture::make(QString::fromStdString(qv::paths::suiteSupportDir()), &error);
    ASSERT_TRUE(library) << error.toStdString();
    // The content and the store path are copied out because the fixture is released before the
    // engine starts, while both are needed until the end of the test.
    const qv::testing::LibraryContent target = library->listed().front();
    QVariantMap content = listedRecord(target);
    const QString storePath = library->storePath();
    library.reset(); // the engine is the store's one writer
    qv::testing::RealEngine engine;
    ASSERT_TRUE(engine.serving());
    // The client connects only once the engine is serving; the order matters because the result is
    // checked without waiting.
    int code = -1;
    qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
    ASSERT_EQ(code, 0);

    QVHMetaInfoVC host;
    host.resize(320, 700);
    host.show();
    select(content);
    auto* base = host.baseInfoVC();
    ASSERT_TRUE(base && base->_titleeditCell);
    base->_titleeditCell->label->setText(QStringLiteral("Renamed by the panel"));
    QTest::keyClick(base->_titleeditCell->label, Qt::Key_Return);
    // The flag is set during the key click, before the engine can have written anything. It shows
    // that the pane took the edit, and the poll below shows that the store did.
    ASSERT_TRUE(base->_dataDidEidt);

    // The engine accepts the request and writes the title into the store.
    auto stored = [&] {
        // Each poll starts a new sqlite3 process and so reads the file as it is at that moment. If
        // the tool fails to start or runs out of time, the output is empty, which counts as not
        // stored yet.
        QProcess sqlite;
        sqlite.start("sqlite3",
                     {storePath, "select count(*) from Content where title = 'Renamed by the panel';"});
        sqlite.waitForFinished(10000);
        return sqlite.readAllStandardOutput().trimmed() == "1";
    };
    ASSERT_TRUE(waitUntil(stored, 30000));
    // The content list posts the changed content again: the pane shows it and can be edited again.
    content.insert("title", QStringLiteral("Renamed by the panel"));
    content.insert("modifiedDate", QDateTime::currentDateTime());
    // The store write does not unlock the pane by itself. It is this second post, with the new
    // title and date, after which the flag is clear.
    select(content);
    EXPECT_FALSE(base->_dataDidEidt);
    ASSERT_TRUE(base->_titleeditCell);
    EXPECT_EQ(base->_titleeditCell->label->text(), QStringLiteral("Renamed by the panel"));
}

// A memo and a date of the document pane reach the real engine, which writes them into the store.
TEST(MetaEditBus, TheRealEngineStoresADocumentsMemoAndDate) {
    QString error;
    auto library =
        qv::testing::LibraryFixture::make(QString::fromStdString(qv::paths::suiteSupportDir()), &error);
    ASSERT_TRUE(library) << error.toStdString();
    const auto target = firstListed(*library, 1);
    ASSERT_TRUE(target);
    QVariantMap content = listedRecord(*target);
    const QString storePath = library->storePath();
    library.reset(); // the engine is the store's one writer
    qv::testing::RealEngine engine;
    ASSERT_TRUE(engine.serving());
    int code = -1;
    qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
    ASSERT_EQ(code, 0);
    // The result is returned as text so that a failed wait can print what sqlite3 answered. An
    // empty text means that the query gave no output at all.
    auto count = [&](const QString& query) {
        QProcess sqlite;
        sqlite.start("sqlite3", {storePath, query});
        sqlite.waitForFinished(10000);
        return QString::fromUtf8(sqlite.readAllStandardOutput().trimmed());
    };
    // The memo is typed as "  Paid\nin full ". The query expects "Paid", a line break and "in
    // full": the blanks at both ends go, the break in the middle stays. SQL literals know no \n,
    // hence char(10).
    const QString memoStored =
        QStringLiteral("select count(*) from Content where documentMemo = 'Paid' || char(10) || 'in full' "
                       "and contentId = '%1';")
            .arg(target->contentId);
    // A count of 0 beforehand is what makes the later 1 proof that the edit was written.
    ASSERT_EQ(count(memoStored), "0");

    QVHMetaInfoVC host;
    host.resize(320, 700);
    host.show();
    select(content);
    auto* doc = host.docInfoVC();
    ASSERT_TRUE(doc && doc->_memoeditCell);
    doc->_memoeditCell->textField->setPlainText(QStringLiteral("  Paid\nin full "));
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(doc->_memoeditCell->textField, &out);
    ASSERT_TRUE(doc->_dataDidEidt);
    ASSERT_TRUE(waitUntil([&] { return count(memoStored) == "1"; }, 30000))
        << count(memoStored).toStdString();

    // Posted again as the content list does after the engine's reply: editable, and the date goes.
    content.insert("documentInfo", QVariantMap{{"documentMemo", "Paid\nin full"}});
    content.insert("modifiedDate", QDateTime::currentDateTime());
    select(content);
    ASSERT_FALSE(doc->_dataDidEidt);
    ASSERT_TRUE(doc->_dateeditCell);
    doc->_dateeditCell->_docdatevalue->setDate(QDate(2025, 11, 20));
    // Setting the editor's date is only the input; savedate() is what commits it, and the flag is
    // checked right after.
    doc->_dateeditCell->savedate();
    ASSERT_TRUE(doc->_dataDidEidt);
    // This query asks only whether the content now has a date. The receipt test compares the day
    // itself.
    const QString dateStored =
        QStringLiteral("select count(*) from Content where documentDate is not null and contentId = '%1';")
            .arg(target->contentId);
    ASSERT_TRUE(waitUntil([&] { return count(dateStored) == "1"; }, 30000));
}

// A document's type picked in the basic information goes through the landed change: the user says
// yes, the real engine registers the content anew as a receipt and the old row goes from the store;
// the image server the change launches answers its one page.
TEST(MetaEditBus, TheRealEngineChangesADocumentsTypePickedInThePanel) {
    qv::dazu::testing::connectForChange();
    qv::dazu::testing::writeHomeSettings({{"Document", 1}, {"Receipt", 5}, {"Card", 2}});
    enginetest::EngineLibrary real;
    // Set before start(), so that the library is started with it.
    real.recognitionDone = true;
    real.start({});
    // A fatal assertion inside a helper ends only the helper. Without this check the test would go
    // on with a library that never started.
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const auto target = firstListed(*real.library, 1);
    ASSERT_TRUE(target);
    auto sql = [&](const QString& statement) {
        QProcess sqlite;
        sqlite.start("sqlite3", {real.library->storePath(), statement});
        sqlite.waitForFinished(30000);
        return QString::fromUtf8(sqlite.readAllStandardOutput().trimmed());
    };
    // Z_ENT is the number of the row's entity. It is read from an existing receipt and an existing
    // document, so the test holds no fixed numbers that would break with another data model.
    const QString receiptEnt = sql("select Z_ENT from Content where contentId = '" +
                                   firstListed(*real.library, 4)->contentId + "';");
    ASSERT_FALSE(receiptEnt.isEmpty());
    const QString documentEnt =
        sql("select Z_ENT from Content where contentId = '" + target->contentId + "';");
    // If both kinds had the same entity number, the later check of the new row's kind would prove
    // nothing.
    ASSERT_NE(documentEnt, receiptEnt);
    const QString page = QDir::home().filePath("receipt-page.plist");
    qv::plist::writePlist(page, QVariantMap{{"OcrLanguage", 1}, {"OCRResultType", 0}},
                          qv::plist::Format::Xml);
    // The script has two messages: one delivers the page and the path of its result file, the next
    // closes the job with LASTPAGE and a count of 1. The result file is written beforehand because
    // the first message points to it.
    qv::dazu::testing::registerImageServer(
        {QVariantMap{{"LASTPAGE", false}, {"ENDSTATUS", 0}, {"PAGERESULTPATH", page}},
         QVariantMap{{"LASTPAGE", true}, {"SENDCONTENTCOUNT", 1}}},
        {}, "panel", QString());

    // The store is shared by the whole process, so the reducers another test installed are
    // replaced by those this change needs.
    redux::QVStore::shared()->replaceReducers(
        {QVFolderReducer::reducer(), QVFileReducer::reducer(), QVHDocTypeChangeReducer::reducer()});
    // The presenter takes ownership on the next line and this pointer is kept only to read the
    // recorded alerts. It must not be used after setCurrent(nullptr) at the end of the test.
    auto* answers = new qv::appkit::RecordingAlertPresenter({}, 0);
    qv::appkit::AlertPresenter::setCurrent(std::unique_ptr<qv::appkit::AlertPresenter>(answers));
    int fails = 0;
    const auto token = NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("DocTypeChangeFail"), nullptr, [&](const Notification&) { ++fails; });
    // The observer refers to the local counter. The guard removes it on every way out, including
    // an assertion that ends the test early, so no later notification can write to a dead
    // variable.
    const auto unobserve = qScopeGuard([&] { NotificationCenter::defaultCenter().removeObserver(token); });

    QVHMetaInfoVC host;
    host.resize(320, 700);
    host.show();
    QVariantMap content = listedRecord(*target);
    content.insert("fileType", target->fileType);
    content.insert("fullPath", target->fullPath);
    select(content);
    auto* base = host.baseInfoVC();
    ASSERT_TRUE(base && base->_doctypeeditCell);
    ASSERT_TRUE(base->_doctypeeditCell->isShowPopupBtn);
    QAction* receipt = nullptr;
    // The item is found by its object name and not by its text, which depends on the language.
    for (QAction* item : base->_doctypeeditCell->_btnDoctypePopup->popupMenu()->actions())
        if (item->objectName() == QLatin1String("DoctypeChange_Receipt")) receipt = item;
    ASSERT_TRUE(receipt);
    // Triggering the action runs the change without opening the menu, which would otherwise wait
    // for input.
    receipt->trigger();
    ASSERT_TRUE(base->_dataDidEidt);

    // The old row goes and one receipt of the same title takes its place, its file beside the old one.
    ASSERT_TRUE(waitUntil(
        [&] {
            // The receipt is registered under a new contentId, so a search for the old one falls
            // to 0 when the document's row is gone, whatever has been added meanwhile.
            return sql("select count(*) from Content where contentId = '" + target->contentId + "';") == "0";
        },
        60000))
        << "alerts: " << answers->alerts().size() << ", failures: " << fails;
    // Each row comes back as entity number, bar, file name, for example "7|a.pdf". In SQL, joining
    // a null gives null, so without ifnull a row with no file name would print as an empty line,
    // be skipped by the split and be missing from the count.
    const QStringList rows = sql("select Z_ENT || '|' || ifnull(fileName, '') from Content where title = '" +
                                 target->title + "' and docCollection is null;")
                                 .split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 1) << rows.join(' ').toStdString();
    EXPECT_EQ(rows[0].section('|', 0, 0), receiptEnt);
    // The folder is taken from the old file's path and the name from the new row. section('|', 1)
    // returns everything after the first bar.
    const QString file = QFileInfo(target->fullPath).path() + "/" + rows[0].section('|', 1);
    EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
    // The user was asked once and said yes; nothing failed, and the progress sheet is gone.
    ASSERT_FALSE(answers->alerts().isEmpty());
    EXPECT_EQ(answers->alerts().front().key, QStringLiteral("IDS_Text_Alert_Message_Switch_Draft_Type"));
    // The old row can disappear before the sheet closes, so its closing is waited for. Alerts and
    // failures are counted only afterwards, to include those raised near the end of the change.
    ASSERT_TRUE(waitUntil([] { return !QVProgressWndCtl::shareWndCtl()->isShowing(); }, 20000));
    EXPECT_EQ(answers->alerts().size(), 1);
    EXPECT_EQ(fails, 0);

    // The content list posts the new receipt: the panel shows it and can be edited again.
    const QString row = sql("select Z_PK || '|' || contentId from Content where title = '" + target->title +
                            "' and docCollection is null;");
    QVariantMap fresh{
        {"docType", 4},
        {"objectId", target->objectId.left(target->objectId.lastIndexOf(u"/p") + 2) + row.section('|', 0, 0)},
        {"contentId", row.section('|', 1)},
        {"title", target->title},
        {"modifiedDate", QDateTime::currentDateTime()}};
    select(fresh);
    EXPECT_FALSE(base->_dataDidEidt);
    ASSERT_TRUE(host.receiptInfoVC());
    EXPECT_FALSE(host.receiptInfoVC()->isHidden());
    ASSERT_TRUE(base->_doctypeeditCell);
    // The expected text comes from the same localizer the application uses, so the check holds in
    // any language.
    EXPECT_EQ(base->_doctypeeditCell->strinivalue, routesLocalizer()("IDS_Meta_BasicInfo_Doctype_Receipt"));
    qv::appkit::AlertPresenter::setCurrent(nullptr);
}

} // namespace

// The desktop's file manager as the reveal button reaches it on the private bus.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // One entry for each call, holding that call's URIs, so a test can check both how often the
    // button called and what it passed.
    QList<QStringList> calls;
public Q_SLOTS:
    // The slot's name and argument types form the D-Bus signature, a list of strings and a string,
    // and must match the FileManager1 interface or the call would not find it. The second
    // argument, a startup id, is ignored.
    void ShowItems(const QStringList& uris, const QString&) { calls << uris; }
};

namespace {

TEST(MetaEditBus, TheFolderRowsButtonRevealsTheFileInTheFileManager) {
    FakeFileManager fake;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // A bus name can have only one owner, so this fails where another file manager already holds
    // it. The private bus keeps the name free.
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fake,
                                   QDBusConnection::ExportAllSlots));
    QString error;
    auto library =
        qv::testing::LibraryFixture::make(QString::fromStdString(qv::paths::suiteSupportDir()), &error);
    ASSERT_TRUE(library) << error.toStdString();
    // No engine runs in this test, so the fixture is kept until the end and its files stay in
    // place for the button.
    const qv::testing::LibraryContent target = library->listed().front();
    ASSERT_TRUE(QFileInfo::exists(target.fullPath));

    QVHMetaInfoVC host;
    host.resize(320, 700);
    host.show();
    select({{"docType", target.docType},
            {"objectId", target.objectId},
            {"contentId", target.contentId},
            {"fileType", target.fileType},
            {"fullPath", target.fullPath},
            {"modifiedDate", target.createDate},
            {"title", target.title}});
    auto* base = host.baseInfoVC();
    ASSERT_TRUE(base);
    QVHMetaBasicTableNameCellView* folder = nullptr;
    // The folder row is recognised by its cell type because its position depends on which rows the
    // content has. The search ends at the first match and leaves null if there is none.
    for (int row = 0; row < base->tableView->numberOfRows() && !folder; ++row)
        folder = qobject_cast<QVHMetaBasicTableNameCellView*>(base->tableView->viewAt(0, row));
    ASSERT_TRUE(folder);
    ASSERT_TRUE(folder->_btnFileExplorer->isVisible());
    QTest::mouseClick(folder->_btnFileExplorer, Qt::LeftButton);
    // The click only starts a bus call; the slot may run later, so the call is waited for.
    ASSERT_TRUE(waitUntil([&] { return !fake.calls.isEmpty(); }, 20000));
    // Exactly one call with exactly one URI is expected. The path is compared in its fully encoded
    // form, in which a space, for example, is written as %20.
    EXPECT_EQ(fake.calls,
              QList<QStringList>{{QUrl::fromLocalFile(target.fullPath).toString(QUrl::FullyEncoded)}});

    // While the AI extraction reads the content (posted as changed) the row has no button.
    select({{"docType", target.docType},
            {"objectId", target.objectId},
            {"contentId", target.contentId},
            {"fileType", target.fileType},
            {"fullPath", target.fullPath},
            {"processStatus", 0x400},
            {"modifiedDate", QDateTime::currentDateTime()},
            {"title", target.title}});
    // Every row is looked at, since the button must be gone from the whole table. The earlier
    // folder pointer is not used again, as the second post may have rebuilt the cells.
    for (int row = 0; row < base->tableView->numberOfRows(); ++row)
        EXPECT_FALSE(qobject_cast<QVHMetaBasicTableNameCellView*>(base->tableView->viewAt(0, row))) << row;
    // The session bus connection belongs to the process and outlives the test, while the fake is a
    // local object, so both registrations are taken back here.
    bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
}

// Receipt edits of the pane reach the real engine, which takes them as they are sent and writes
// them into the store: a comment, amounts (a cleared one too), the date, options that are not
// options yet, the kind, and the invoice's number, terms and due date.
TEST(MetaEditBus, TheRealEngineStoresReceiptEdits) {
    QString error;
    auto library =
        qv::testing::LibraryFixture::make(QString::fromStdString(qv::paths::suiteSupportDir()), &error);
    ASSERT_TRUE(library) << error.toStdString();
    const auto target = firstListed(*library, 4);
    ASSERT_TRUE(target);
    QVariantMap content = listedRecord(*target);
    // This comment is only posted to the pane, not written to the store. It gives the pane a known
    // old value that the first step's text differs from.
    content.insert("receiptInfo", QVariantMap{{"comments", "before"}});
    const QString storePath = library->storePath();
    library.reset(); // the engine is the store's one writer
    qv::testing::RealEngine engine;
    ASSERT_TRUE(engine.serving());
    int code = -1;
    qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
    ASSERT_EQ(code, 0);

    // The extended receipt features: invoices have their number, terms and due date.
    const auto plain = std::exchange(homeFlags().isCondorEZRAdd, [] { return true; });
    // The hook is shared by the whole process, so the guard puts it back even if an assertion ends
    // the test early. It captures plain by reference, which works because plain is declared first
    // and destroyed last.
    const auto plainAgain = qScopeGuard([&] { homeFlags().isCondorEZRAdd = plain; });
    QVHMetaInfoVC host;
    host.resize(320, 900);
    host.show();
    select(content);
    QVHInformationReceiptViewCtl* pane = host.receiptInfoVC();
    ASSERT_TRUE(pane);
    auto count = [&](const QString& sql) {
        QProcess sqlite;
        sqlite.start("sqlite3", {storePath, sql});
        sqlite.waitForFinished(10000);
        return sqlite.readAllStandardOutput().trimmed();
    };
    // One edit with its proof: the query must give 0 before any step has run and 1 once this step
    // is stored. The name only labels failures.
    struct Step {
        const char* name;
        std::function<void()> edit;
        QString check;
        // What the content list shows of the receipt once the edit is stored.
        QVariantMap shown = {};
        // These values go into the content record itself, while those in shown go into its
        // receiptInfo. The kind step needs this one, as reserveInteger0 is posted at the top
        // level.
        QVariantMap shownTop = {};
    };
    // Ends a query by limiting it to the edited receipt. The leading space is needed because it is
    // appended directly to the condition.
    const QString mine = QStringLiteral(" and contentId = '%1';").arg(target->contentId);
    // Both date checks count from the start of 2001. For receiptDate, adding 978307200, the
    // seconds from 1970 to 2001, gives Unix time, which is then compared as a local day. The due
    // date is kept as text holding the seconds from 2001 to local midnight; in a UTC zone this day
    // gives 799545600.
    const QDate day(2026, 5, 4);
    // The order matters. The amount step reports 12.5 back to the pane, so the later clearing is a
    // real change. The cleared amount is stored as 0, and its query also asks for the tax of 1.75
    // set one step before, so it cannot match earlier. The kind becomes invoice before the
    // invoice's own rows are edited.
    const std::vector<Step> steps = {
        {"comment", [&] { pane->setTextChange(receiptitem::comments, "Paid in cash"); },
         "select count(*) from Content where comments = 'Paid in cash';"},
        {"amount",
         [&] { pane->setNumberChange(receiptitem::amount, 12.5); },
         "select count(*) from Content where amount = 12.5;",
         {{"amount", 12.5}}},
        {"tax",
         [&] { pane->setNumberChange(receiptitem::tax, 1.75); },
         "select count(*) from Content where tax = 1.75" + mine,
         {{"tax", 1.75}}},
        {"cleared amount", [&] { pane->setNumberChange(receiptitem::amount, std::nullopt); },
         "select count(*) from Content where amount = 0 and tax = 1.75" + mine},
        {"date", [&] { pane->setDateChange(receiptitem::date, day); },
         "select count(*) from Content where date(receiptDate + 978307200, 'unixepoch', 'localtime') = '" +
             day.toString(Qt::ISODate) + "'" + mine},
        {"new vendor", [&] { pane->setOptionChange(receiptitem::vendor, "Harbour fish"); },
         "select count(*) from Content c join Vendor o on c.vendor = o.Z_PK where o.value = 'Harbour fish';"},
        {"new category", [&] { pane->setOptionChange(receiptitem::category, "Travel"); },
         "select count(*) from Content c join Category o on c.category = o.Z_PK where o.value = 'Travel'" +
             mine},
        {"new currency", [&] { pane->setOptionChange(receiptitem::currency, "EUR"); },
         "select count(*) from Content c join CurrencySign o on c.currencySign = o.Z_PK where o.value = "
         "'EUR'" +
             mine},
        {"new payment method", [&] { pane->setOptionChange(receiptitem::paymentMethod, "Voucher"); },
         "select count(*) from Content c join PaymentMethod o on c.paymentMethod = o.Z_PK "
         "where o.value = 'Voucher'" +
             mine},
        {"kind",
         [&] { pane->setDoctypeChangeData(routesLocalizer()("IDS_Meta_BasicInfo_Doctype_Invoice")); },
         "select count(*) from Content where reserveInteger0 = 1" + mine,
         {},
         {{"reserveInteger0", 1}}},
        // The invoice's own rows.
        {"invoice number", [&] { pane->setTextChange(receiptitem::refInvNo, "INV-9"); },
         "select count(*) from Content where reserveText43 = 'INV-9'" + mine},
        {"terms", [&] { pane->setNumberChange(receiptitem::terms, 30.0); },
         "select count(*) from Content where reserveText44 = '30'" + mine},
        {"due date", [&] { pane->setDateChange(receiptitem::duedate, day); },
         QStringLiteral("select count(*) from Content where reserveText42 = '%1'")
                 .arg(
                     QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).secsTo(QDateTime(day, QTime(0, 0)))) +
             mine},
    };
    // All queries are checked before the first edit, so no step can pass on data the fixture
    // already had.
    for (const Step& step : steps)
        ASSERT_EQ(count(step.check), "0") << step.name;
    // The steps run one at a time because the pane takes no further edit until the changed content
    // has been posted again.
    for (const Step& step : steps) {
        step.edit();
        ASSERT_TRUE(pane->_dataDidEidt) << step.name;
        ASSERT_TRUE(waitUntil([&] { return count(step.check) == "1"; }, 30000))
            << step.name << ": " << count(step.check).toStdString();
        // The content list posts the changed content again: the pane can be edited again.
        content.insert("modifiedDate", QDateTime::currentDateTime());
        // toMap() returns a copy, so the changed map has to be put back into the content. Values
        // shown by earlier steps stay in it and add up over the loop.
        QVariantMap info = content.value("receiptInfo").toMap();
        info.insert(step.shown);
        content.insert("receiptInfo", info);
        content.insert(step.shownTop);
        select(content);
        EXPECT_FALSE(pane->_dataDidEidt) << step.name;
    }
}

TEST(MetaEditBus, TheRealEngineStoresCardEdits) {
    QString error;
    auto library =
        qv::testing::LibraryFixture::make(QString::fromStdString(qv::paths::suiteSupportDir()), &error);
    ASSERT_TRUE(library) << error.toStdString();
    const auto target = firstListed(*library, 3);
    ASSERT_TRUE(target);
    QVariantMap content = listedRecord(*target);
    // The posted company differs from both values the steps send, so each of them is a change for
    // the pane.
    content.insert("businessCardInfo", QVariantMap{{"company", "Before"}});
    const QString storePath = library->storePath();
    library.reset(); // the engine is the store's one writer
    qv::testing::RealEngine engine;
    ASSERT_TRUE(engine.serving());
    int code = -1;
    qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
    ASSERT_EQ(code, 0);

    QVHMetaInfoVC host;
    host.resize(320, 900);
    host.show();
    select(content);
    QVHInformationCardViewCtl* pane = host.cardInfoVC();
    ASSERT_TRUE(pane);
    auto count = [&](const QString& sql) {
        QProcess sqlite;
        sqlite.start("sqlite3", {storePath, sql});
        sqlite.waitForFinished(10000);
        return sqlite.readAllStandardOutput().trimmed();
    };
    // There are no values to show here, unlike in the receipt test: the loop posts the same card
    // with only a new date. The pane therefore has "Before" as its company again when the last
    // step clears it.
    struct Step {
        const char* name;
        std::function<void()> edit;
        QString check;
    };
    // The fields are treated differently: " Harbour Works " is stored without its outer blanks,
    // while the memo keeps its final line break. A cleared company may be stored as null or as an
    // empty text, and coalesce accepts both.
    const std::vector<Step> steps = {
        {"company", [&] { pane->setTextChange(carditem::company, " Harbour Works "); },
         "select count(*) from Content where company = 'Harbour Works';"},
        {"memo with its last line break", [&] { pane->setTextChange(carditem::memo, "met at the fair\n"); },
         "select count(*) from Content where memo = 'met at the fair' || char(10);"},
        {"cleared company", [&] { pane->setTextChange(carditem::company, ""); },
         QStringLiteral("select count(*) from Content where coalesce(company, '') = '' and contentId = '%1';")
             .arg(target->contentId)},
    };
    // Only the first two queries must give 0 at the start. The third could already match a card
    // that has no company; it gains its meaning from the first step, which stores "Harbour Works"
    // and so makes it 0 until the company is cleared.
    ASSERT_EQ(count(steps[0].check), "0");
    ASSERT_EQ(count(steps[1].check), "0");
    for (const Step& step : steps) {
        step.edit();
        ASSERT_TRUE(pane->_dataDidEidt) << step.name;
        ASSERT_TRUE(waitUntil([&] { return count(step.check) == "1"; }, 30000))
            << step.name << ": " << count(step.check).toStdString();
        // Just the date changes in this record, and the pane must unlock on it all the same.
        content.insert("modifiedDate", QDateTime::currentDateTime());
        select(content);
        EXPECT_FALSE(pane->_dataDidEidt) << step.name;
    }
}

} // namespace
} // namespace qv::dazu

#include "MetaEditBusTest.moc"
