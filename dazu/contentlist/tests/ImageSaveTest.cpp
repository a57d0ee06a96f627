// Saving page images into a folder: unique names against real folders, the results of each run
// with its one alert, the checks before the chooser, and the files written compared byte for byte.

#include "ContentAreaSupport.h"
#include "LibraryRecords.h"

#include "dazu/contentlist/QVHImageSave.h"
#include "dazu/contentlist/QVHSelectionChecks.h"
#include "dazu/state/MainWindowServices.h"

#include "QVDBManager/ItemKeys.h"
#include "QVDBManager/StackSearches.h"
#include "qv/appkit/AppKit.h"
#include "qv/fs/FaultHooks.h"
#include "qv/testing/LibraryFixture.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

using namespace qv::dazu;
using Ctl = qv::dazu::QVHFileListCommonCtl;
using contentarea::app;
using contentarea::waitUntil;

namespace {

QByteArray contentsOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void touch(const QString& path, const QByteArray& data = "x") {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

class ImageSave : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        app();
        contentarea::makeLibrary(library_, records_);
    }

    void SetUp() override {
        ASSERT_TRUE(library_);
        window = std::make_unique<QWidget>();
        window->show();
        CommandContext c;
        c.mainWindow = [this]() -> QObject* { return window.get(); };
        c.sidebarSelectedItem = [] { return QVariant(QVariantMap{{"SelectedItemType", 1}}); };
        c.folderKindOf = [](const QString& f) { return f == "local" ? 0 : f == "net" ? 1 : -1; };
        c.showNotice = [this](const QString& key) { notices << key; };
        setCommandContext(std::move(c));
        ImageSaveContext s;
        s.chooseFolder = [this](QWidget*, const QString& prompt,
                                std::function<void(std::optional<QString>)> done) {
            ++chooserShown;
            prompts << prompt;
            done(chosen);
        };
        s.finished = [this](saveImageErr r) { results << r; };
        s.checkImageAccess = [this](const QString& path) {
            return !unreadable.contains(path) && QFile::exists(path);
        };
        setImageSaveContext(std::move(s));
        auto presenter = std::make_unique<qv::appkit::RecordingAlertPresenter>();
        alerts = presenter.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
        destination = QString::fromStdString(qv::testing::makeTempDir("destination"));
        chosen = destination;
    }
    void TearDown() override {
        qv::fs::faults::reset();
        qv::appkit::AlertPresenter::setCurrent(nullptr);
        setImageSaveContext({});
        setCommandContext({});
        window.reset();
    }

    // A fixture record of the file type, in the given folder kind.
    static QVariantMap record(qint64 fileType, const QString& folder = "local") {
        for (const QVariantMap& r : records_)
            if (r.value("fileType").toLongLong() == fileType &&
                QFile::exists(r.value("fullPath").toString())) {
                QVariantMap out = r;
                out["contentFolder"] = folder;
                out["processStatus"] = qint64(qv::db::QVContentProcessStatus::finished);
                return out;
            }
        ADD_FAILURE() << "the library has no such content";
        return {};
    }
    // A single file of its own (a copy of a fixture file) under the wanted name.
    static QVariantMap single(const QString& name, const QString& folder = "local") {
        QVariantMap r = record(1, folder);
        const QString dir = QString::fromStdString(qv::testing::makeTempDir("source"));
        const QString path = dir + "/" + name;
        QFile::copy(r.value("fullPath").toString(), path);
        r["fullPath"] = path;
        r["fileSize"] = QFileInfo(path).size();
        return r;
    }
    // A JPEG collection of `pages` copies of the fixture's JPEG.
    static QVariantMap collection(const QString& title, int pages) {
        QVariantMap r = record(2);
        const QString dir = QString::fromStdString(qv::testing::makeTempDir("collection"));
        QVariantList documents;
        qint64 size = 0;
        for (int i = 1; i <= pages; ++i) {
            const QString page = dir + QStringLiteral("/page%1.jpg").arg(i);
            QFile::copy(r.value("fullPath").toString(), page);
            size += QFileInfo(page).size();
            documents << QVariantMap{{"fullPath", page}, {"fileType", 2}};
        }
        r["fileType"] = 3;
        r["documents"] = documents;
        r["title"] = title;
        r["fileSize"] = size;
        r.remove("fullPath");
        return r;
    }
    static QString pagePath(const QVariantMap& c, int index) {
        return c["documents"].toList().at(index).toMap().value("fullPath").toString();
    }

    // Runs the command through the chooser and waits for its one result.
    std::optional<saveImageErr> run(const QVariantList& selection) {
        const qsizetype before = results.size();
        Ctl::openSaveImagePanel(window.get(), selection);
        if (!waitUntil([&] { return results.size() > before; })) return std::nullopt;
        contentarea::settle();
        EXPECT_EQ(results.size(), before + 1);
        return results.last();
    }
    // Saves into the destination as after the chooser (the sources are not checked before).
    std::optional<saveImageErr> save(const QVariantList& selection) {
        const qsizetype before = results.size();
        Ctl::saveImageErrMsgPanel(window.get(), destination, selection);
        if (!waitUntil([&] { return results.size() > before; })) return std::nullopt;
        return results.last();
    }
    QStringList alertKeys() const {
        QStringList keys;
        for (const auto& a : alerts->alerts())
            keys << a.key;
        return keys;
    }

    static inline qv::testing::LibraryFixture* library_ = nullptr;
    static inline QList<QVariantMap> records_;
    std::unique_ptr<QWidget> window;
    qv::appkit::RecordingAlertPresenter* alerts = nullptr;
    QString destination;
    std::optional<QString> chosen;
    int chooserShown = 0;
    QStringList prompts, notices;
    QSet<QString> unreadable;
    QList<saveImageErr> results;
};

TEST_F(ImageSave, UniqueNamesNeverReplaceAnEntry) {
    touch(destination + "/scan.pdf", "first");
    touch(destination + "/scan_001.pdf", "second");
    touch(destination + "/page", "old page");
    touch(destination + "/Trip", "a file named like the collection");
    QDir(destination).mkdir("Album");
    const QVariantMap scan = single("scan.pdf"), page = single("page"), fresh = single("fresh.pdf");
    const QVariantMap trip = collection("Trip", 2), album = collection("Album", 1),
                      empty = collection("Empty", 0);

    EXPECT_EQ(Ctl::createFileSaveName(destination, "scan.pdf"), destination + "/scan_002.pdf");
    EXPECT_EQ(Ctl::createFileSaveName(destination, "page"), destination + "/page_001");
    EXPECT_EQ(Ctl::createFileSaveName(destination, ".hidden"), destination + "/.hidden");
    EXPECT_EQ(Ctl::createDicSaveName(destination, "Trip"), destination + "/Trip_001");
    EXPECT_EQ(Ctl::createDicSaveName(destination, "Album"), destination + "/Album_001");
    EXPECT_EQ(Ctl::createFileSaveName(destination + "/none", "scan.pdf"), QString());

    // An empty page list writes nothing and the run goes on with the next content.
    ASSERT_EQ(run({scan, empty, page, trip, album, fresh}), saveImageErr::success);
    EXPECT_EQ(alertKeys(), QStringList{SaveImageText::kSuccess});
    EXPECT_EQ(prompts, QStringList{SaveImageText::kChooserPrompt});
    const QStringList expected{"Album", "Album_001", "Trip",     "Trip_001",     "fresh.pdf",
                               "page",  "page_001",  "scan.pdf", "scan_001.pdf", "scan_002.pdf"};
    EXPECT_EQ(entries(destination), expected);
    EXPECT_EQ(contentsOf(destination + "/scan.pdf"), "first");
    EXPECT_EQ(contentsOf(destination + "/scan_001.pdf"), "second");
    EXPECT_EQ(contentsOf(destination + "/page"), "old page");
    EXPECT_EQ(contentsOf(destination + "/Trip"), "a file named like the collection");
    EXPECT_EQ(contentsOf(destination + "/scan_002.pdf"), contentsOf(scan["fullPath"].toString()));
    EXPECT_EQ(contentsOf(destination + "/page_001"), contentsOf(page["fullPath"].toString()));
    EXPECT_EQ(entries(destination + "/Trip_001"), (QStringList{"page1.jpg", "page2.jpg"}));
    EXPECT_EQ(contentsOf(destination + "/Trip_001/page2.jpg"), contentsOf(pagePath(trip, 1)));
    EXPECT_EQ(entries(destination + "/Album_001"), QStringList{"page1.jpg"});
    EXPECT_TRUE(entries(destination + "/Album").isEmpty());
    // A name taken between the listing and the copy (another writer, or a name that differs only in
    // case on a volume that ignores case) is never replaced: the next counter is used.
    const QString raced = QString::fromStdString(qv::testing::makeTempDir("raced"));
    qv::fs::faults::setPlan({qv::fs::faults::Action::Fail, 1, EEXIST, false});
    EXPECT_EQ(Ctl::saveImage(raced, {scan}), saveImageErr::success);
    EXPECT_EQ(entries(raced), QStringList{"scan_001.pdf"});
    qv::fs::faults::reset();
    // Copies keep the source's mode and modification time.
    EXPECT_EQ(QFileInfo(destination + "/fresh.pdf").lastModified(),
              QFileInfo(fresh["fullPath"].toString()).lastModified());
}

TEST_F(ImageSave, TitlesBecomeOneSafeComponent) {
    const QString accented = QString::fromUtf8("e\xcc\x81t\xc3\xa9"); // "e" + combining acute, "é"
    const QString long300 = QString(100, QChar(0x3042));              // 300 bytes of UTF-8
    const struct {
        QString title;
        std::optional<QString> name;
    } cases[] = {
        {"../x", ".._x"},
        {"a/b", "a_b"},
        {QString("tab\there") + QChar(0) + "nul", "tab_here_nul"},
        {"", std::nullopt},
        {".", std::nullopt},
        {"..", std::nullopt},
        {accented, QString::fromUtf8("\xc3\xa9t\xc3\xa9")},
        {long300, QString(85, QChar(0x3042))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(folderNameFromTitle(c.title), c.name) << c.title.toStdString();

    // Saved: each is one folder right inside the destination; nothing left gives the default name;
    // a counter on a name of 255 bytes cuts the name, not the counter.
    const QVariantList selection{collection("../x", 1), collection("a/b", 1), collection("", 1),
                                 collection(long300, 1), collection(long300, 1)};
    ASSERT_EQ(run(selection), saveImageErr::success);
    const QString cut = QString(85, QChar(0x3042)), cutForCounter = QString(83, QChar(0x3042));
    QStringList expected{".._x", "a_b", SaveImageText::kDefaultFolderName, cut, cutForCounter + "_001"};
    expected.sort();
    EXPECT_EQ(entries(destination), expected);
    for (const QString& e : expected)
        EXPECT_EQ(entries(destination + "/" + e), QStringList{"page1.jpg"}) << e.toStdString();
}

TEST_F(ImageSave, EachRunEndsInOneAlert) {
    // The destination deleted after it was chosen.
    QDir(destination).removeRecursively();
    EXPECT_EQ(run({single("a.pdf")}), saveImageErr::saveErr);
    EXPECT_EQ(alertKeys().last(), SaveImageText::kSaveErr);

    // A content larger than the free space: the earlier copy stays, nothing of the large one.
    QDir().mkpath(destination);
    QVariantMap huge = single("huge.pdf");
    huge["fileSize"] = qint64(1) << 60;
    EXPECT_EQ(run({single("first.pdf"), huge, single("never.pdf")}), saveImageErr::noSpace);
    EXPECT_EQ(alertKeys().last(), SaveImageText::kOutOfDisk);
    EXPECT_EQ(entries(destination), QStringList{"first.pdf"});

    // Out of space while writing: no partial file is left.
    QDir(destination).removeRecursively();
    QDir().mkpath(destination);
    qv::fs::faults::setPlan({qv::fs::faults::Action::Fail, 2, ENOSPC, false}); // create, then write
    EXPECT_EQ(run({single("full.pdf")}), saveImageErr::noSpace);
    EXPECT_TRUE(entries(destination).isEmpty());
    qv::fs::faults::reset();

    // A size that is not an integer.
    QVariantMap noSize = single("nosize.pdf");
    noSize.remove("fileSize");
    EXPECT_EQ(run({noSize}), saveImageErr::paramErr);

    // A source gone after the check that comes before the chooser: local folder, network folder, a folder of
    // neither kind, none.
    const struct {
        QString folder;
        saveImageErr result;
    } gone[] = {{"local", saveImageErr::localIllegal},
                {"net", saveImageErr::networkIllegal},
                {"elsewhere", saveImageErr::networkIllegal},
                {QString(), saveImageErr::paramErr}};
    for (const auto& g : gone) {
        QVariantMap r = single("gone.pdf", g.folder);
        if (g.folder.isEmpty()) r.remove("contentFolder");
        QFile::remove(r["fullPath"].toString());
        EXPECT_EQ(save({r}), g.result) << g.folder.toStdString();
    }
    EXPECT_EQ(alertKeys().mid(alertKeys().size() - 4),
              (QStringList{SaveImageText::kLocalIllegal, SaveImageText::kNetworkIllegal,
                           SaveImageText::kNetworkIllegal, SaveImageText::kParamErr}));
    // The two help alerts are the error alerts with a help button; the others are plain.
    const auto& shown = alerts->alerts();
    EXPECT_TRUE(shown[shown.size() - 4].hasHelp());
    EXPECT_FALSE(shown.last().hasHelp());
    EXPECT_EQ(shown.last().buttons, QStringList{SaveImageText::kButtonOK});

    // Unreadable after the pre-check, without a folder: the single file's own code.
    QVariantMap locked = single("locked.pdf");
    locked.remove("contentFolder");
    ASSERT_EQ(Ctl::saveImage(destination, {locked}), saveImageErr::success);
    unreadable.insert(locked["fullPath"].toString());
    EXPECT_EQ(Ctl::saveImage(destination, {locked}), saveImageErr::fileNotExist);
}

TEST_F(ImageSave, PreCheckAndChooserStopSilently) {
    // An unreadable source stops before the chooser with the missing-file notice: the network form
    // only when nothing but network folders is unreadable.
    QVariantMap local = single("l.pdf", "local"), net = single("n.pdf", "net"),
                ok = single("ok.pdf", "local");
    unreadable = {local["fullPath"].toString(), net["fullPath"].toString()};
    Ctl::openSaveImagePanel(window.get(), {ok, net});
    Ctl::openSaveImagePanel(window.get(), {net, ok});
    Ctl::openSaveImagePanel(window.get(), {net, local});
    QVariantMap page = collection("T", 2);
    unreadable = {pagePath(page, 1)};
    Ctl::openSaveImagePanel(window.get(), {page});
    EXPECT_EQ(chooserShown, 0);
    EXPECT_EQ(notices,
              (QStringList{"IDS_Error_TskErr_AccessError_NetFolder", "IDS_Error_TskErr_AccessError_NetFolder",
                           "IDS_Error_LocalFileNotExist", "IDS_Error_LocalFileNotExist"}));

    // A cancelled chooser: no copy, no alert.
    unreadable.clear();
    chosen.reset();
    Ctl::openSaveImagePanel(window.get(), {ok});
    contentarea::settle();
    EXPECT_EQ(chooserShown, 1);
    EXPECT_TRUE(alerts->alerts().isEmpty());
    EXPECT_TRUE(results.isEmpty());
    EXPECT_TRUE(entries(destination).isEmpty());
}

TEST_F(ImageSave, FileUrlAndEnabling) {
    QVariantMap c = collection("T", 2);
    EXPECT_EQ(Ctl::getFileUrl(c), QUrl::fromLocalFile(pagePath(c, 0)));
    QFile::remove(pagePath(c, 0));
    EXPECT_EQ(Ctl::getFileUrl(c), QUrl::fromLocalFile(pagePath(c, 1)));
    QFile::remove(pagePath(c, 1));
    EXPECT_TRUE(Ctl::getFileUrl(c).isEmpty());
    QVariantMap gone = single("g.pdf");
    QFile::remove(gone["fullPath"].toString());
    EXPECT_EQ(Ctl::getFileUrl(gone), QUrl::fromLocalFile(gone["fullPath"].toString())); // not checked
    gone.remove("fullPath");
    EXPECT_TRUE(Ctl::getFileUrl(gone).isEmpty());

    const QVariantMap pdf = single("e.pdf");
    QVariantMap other = pdf, noPath = pdf, feedback = pdf;
    other["fileType"] = 4;
    noPath.remove("fullPath");
    feedback["processStatus"] = qint64(qv::db::QVContentProcessStatus::feedbacking);
    EXPECT_TRUE(Ctl::validateBeforeImageSaveContent({pdf, collection("T", 1)}));
    EXPECT_FALSE(Ctl::validateBeforeImageSaveContent({}));
    EXPECT_FALSE(Ctl::validateBeforeImageSaveContent({pdf, other}));
    EXPECT_FALSE(Ctl::validateBeforeImageSaveContent({noPath}));
    EXPECT_FALSE(Ctl::validateBeforeImageSaveContent({feedback}));
}

} // namespace
