#pragma once
// Shared pieces of the page-editor tests: records of a real library, a main window with the facts
// the gates read, an alert presenter that answers from a list, the stand-in editor in the launch
// registry for the four editors, and what the commands asked of the application.

#include "ContentAreaSupport.h"

#include "dazu/QVCommunicationClient.h"
#include "dazu/common/BundleIds.h"
#include "dazu/contentlist/QVHPageEditors.h"
#include "dazu/editors/QVHDazuExchange.h"
#include "dazu/editors/QVHExternalAppManager.h"

#include "QVDBManager/ItemKeys.h"
#include "QVDBManager/StackSearches.h"
#include "qv/appkit/AppKit.h"
#include "qv/launch/Launch.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/LibraryFixture.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QWidget>

#include <deque>

namespace editortest {

using namespace qv::dazu;
using contentarea::app;
using contentarea::waitUntil;

// Records every alert; answers each with the next of `answers` (then with 0), after the caller
// has returned, as a sheet does.
class AnsweringPresenter : public qv::appkit::AlertPresenter {
public:
    std::deque<int> answers;
    QList<qv::appkit::Alert> alerts;
    int runModal(const qv::appkit::Alert& alert) override {
        alerts << alert;
        return next();
    }
    void showSheet(QWidget*, const qv::appkit::Alert& alert, std::function<void(int)> done) override {
        alerts << alert;
        const int answer = next();
        QTimer::singleShot(0, [done, answer] {
            if (done) done(answer);
        });
    }
    void showApplicationModal(QWidget* parent, const qv::appkit::Alert& alert,
                              std::function<void(int)> done) override {
        showSheet(parent, alert, std::move(done));
    }
    QStringList keys() const {
        QStringList out;
        for (const auto& a : alerts)
            out << a.key;
        return out;
    }

private:
    int next() {
        if (answers.empty()) return 0;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
};

inline const char* const kEditorIds[] = {QVVIEWER_BUNDLEID, QVHJPEGCOLLECTIONEDITOR_BUNDLEID,
                                         ARCHIVEBROWSER_BUNDLEID, QVIMGCONFIRMFORDAZUMAIN_BUNDLEID};

// Points the four editors' bundle identifiers at `executable`.
inline void registerEditors(const QString& executable) {
    for (const char* id : kEditorIds)
        qv::launch::Registry::shared().setProgram({QString::fromLatin1(id), executable, {}, QString()});
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The send-info folders left in the per-user editor folder.
inline QStringList sendInfoFolders() {
    return QDir(QVHSendInfoEditing::editorWorkRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

class EditorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        app();
        QString error;
        // PDFs of this suite, as the page viewer shows only its own documents' pages.
        library_ = qv::testing::LibraryFixture::make(
                       QString::fromStdString(qv::testing::makeTempDir("library")), &error, true)
                       .release();
        ASSERT_TRUE(library_) << error.toStdString();
        // A JPEG collection of four pages of its own, as a scan stores one.
        ASSERT_TRUE(library_->addJpegCollection(QStringLiteral("Receipts of a trip"), 4, &error))
            << error.toStdString();
        // With the members' page files, as the home application's list fetches them.
        auto query = qv::db::QVContentQueryPredicate::queryAllContents(false);
        query.keysToFetch = qv::db::ItemKey::contentKeysForUI();
        query.KeysOfRelationToFetch = qv::db::QVContentQueryPredicate::KeysOfRelation{
            {qv::db::ItemKey::documentsKey, qv::db::ItemKey::subDocKeysForUI()}};
        for (const QVariantMap& chunk :
             qv::db::StackSearches::searchContentsForUI(library_->stack(), query, {}, {}))
            for (const QVariant& v :
                 qv::db::StackSearches::decodeChunk(chunk.value(qv::db::kFetchedResultsKey).toByteArray()))
                records_ << v.toMap();
    }

    void SetUp() override {
        ASSERT_TRUE(library_);
        noWindow = searching = fileSearching = modal = sheet = editorBusy = runExtApp = false;
        sidebarType = 1;
        coverState = 0x1;
        activations = 0;
        window = std::make_unique<QWidget>();
        window->resize(400, 300);
        window->show();
        CommandContext c;
        c.mainWindow = [this]() -> QObject* { return noWindow ? nullptr : window.get(); };
        c.sidebarSelectedItem = [this] { return QVariant(QVariantMap{{"SelectedItemType", sidebarType}}); };
        c.isDataSync = [] { return false; };
        c.isSearching = [this] { return searching; };
        c.hasModalWindow = [this] { return modal; };
        c.windowShowsSheet = [this](QObject*) { return sheet; };
        c.externalEditorBusy = [this] {
            return editorBusy || QVHExternalAppManager::shared().openEditorCount() > 0;
        };
        setCommandContext(std::move(c));
        PageEditorContext p;
        p.isFileSearching = [this] { return fileSearching; };
        p.hasMainProfileController = [] { return true; };
        p.setIsRunExtApp = [this](bool on) { runExtApp = on; };
        p.coverViewState = [this] { return coverState; };
        p.setCoverViewState = [this](qint64 s) { coverState = s; };
        p.activateApplication = [this] { ++activations; };
        setPageEditorContext(std::move(p));
        auto presenter = std::make_unique<AnsweringPresenter>();
        alerts = presenter.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
        registerEditors(QStringLiteral(QV_FAKE_EDITOR_PATH));
        for (const char* v :
             {"QV_FAKE_EDITOR_RECORD", "QV_FAKE_EDITOR_RESULT", "QV_FAKE_EDITOR_HOLD", "QV_FAKE_EDITOR_PAGE"})
            qunsetenv(v);
    }
    void TearDown() override {
        waitUntil([] { return QVHExternalAppManager::shared().openEditorCount() == 0; });
        qv::appkit::AlertPresenter::setCurrent(nullptr);
        setCommandContext({});
        setPageEditorContext({});
        window.reset();
    }

    // A fixture record of the file type and page count (of the document type when given, other
    // than `except` when given), finished and not in AI extraction.
    static QVariantMap record(qint64 fileType, bool multiPage, qint64 docType = -1,
                              const QVariantMap& except = {}) {
        for (const QVariantMap& r : records_) {
            if (r.value("fileType").toLongLong() != fileType) continue;
            if ((r.value("totalPages").toLongLong() >= 2) != multiPage) continue;
            if (docType >= 0 && r.value("docType").toLongLong() != docType) continue;
            if (!except.isEmpty() && r.value("contentId") == except.value("contentId")) continue;
            QVariantMap out = r;
            out["processStatus"] = qint64(0x80000000);
            return out;
        }
        ADD_FAILURE() << "the library has no such content";
        return {};
    }
    // The library's own JPEG collection of four pages (finished, not in AI extraction).
    static QVariantMap fourPageCollection() { return record(3, true); }
    // A JPEG collection of `pages` page files (the fixture's JPEG, copied).
    static QVariantMap collection(int pages) {
        QVariantMap r = record(2, false);
        const QString dir = QString::fromStdString(qv::testing::makeTempDir("collection"));
        QVariantList documents;
        for (int i = 1; i <= pages; ++i) {
            const QString page = dir + QStringLiteral("/%1.jpg").arg(i);
            QFile::copy(r.value("fullPath").toString(), page);
            documents << QVariantMap{{"fullPath", page}, {"fileType", 2}};
        }
        r["fileType"] = 3;
        r["totalPages"] = pages;
        r["documents"] = documents;
        r.remove("fullPath");
        r["contentFolderPath"] = QUrl::fromLocalFile(dir + "/").toString();
        return r;
    }
    // A record whose managed folder holds a work-data plist (crop mode `cropMode`) and the scan's
    // result of its file, so that its file counts as unchanged; also the raw-data folder the
    // editors' checks read.
    static QVariantMap withWorkData(QVariantMap r, int cropMode = 2) {
        // A content of its own, so that its raw-data folder is its own too.
        static int made = 0;
        r["contentId"] = r.value("contentId").toString() + QStringLiteral("W%1").arg(++made);
        const QString managed = QString::fromStdString(qv::testing::makeTempDir("managed"));
        qv::plist::writePlist(managed + "/1.plist", QVariantMap{{"Crop Mode", cropMode}},
                              qv::plist::Format::Xml);
        const QString file = r.value("fullPath").toString();
        QDir().mkpath(managed + "/ResultFiles");
        if (!file.isEmpty()) QFile::copy(file, managed + "/ResultFiles/" + QFileInfo(file).fileName());
        r["contentManagedPath"] = managed;
        if (const auto raw = QVHSendInfoEditing::rawDataFolder(r.value("contentId").toString())) {
            QDir().mkpath(*raw);
            qv::plist::writePlist(*raw + "/1.plist", QVariantMap{{"Crop Mode", cropMode}},
                                  qv::plist::Format::Xml);
        }
        return r;
    }

    // The library's test suites that talk to the engine connect once, as the home application does.
    static void connectToEngine() {
        int code = -1;
        qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
        ASSERT_EQ(code, 0);
    }

    static inline qv::testing::LibraryFixture* library_ = nullptr;
    static inline QList<QVariantMap> records_;

public:
    // The facts the gates read, and what the commands set.
    std::unique_ptr<QWidget> window;
    AnsweringPresenter* alerts = nullptr;
    bool noWindow = false, searching = false, fileSearching = false, modal = false, sheet = false,
         editorBusy = false, runExtApp = false;
    int sidebarType = 1;
    qint64 coverState = 0x1;
    int activations = 0;
};

} // namespace editortest
