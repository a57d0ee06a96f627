// The wizard window, its path, size and free-space rules and the start page, offscreen, with alerts
// recorded and the engine's answers given by the test.

#include "dazu/exportimport/ViewControllers/QVHDataViewController.h"
#include "dazu/exportimport/ViewControllers/QVHImportOrExportDataWindowCtl.h"
#include "dazu/exportimport/ViewControllers/QVHMoveTypeViewCtl.h"
#include "dazu/exportimport/ViewControllers/QVProgressForImExportWndCtl.h"

#include "dazu/common/QVHProgressIndicator.h"
#include "dazu/common/UI/QVButtons.h"
#include "dazu/state/QVFolderDataManager.h"

#include "QVDispatch/NotificationCenter.h"
#include "qv/Paths.h"
#include "qv/appkit/AppKit.h"
#include "qv/strings/LocalizedString.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>
#include <QRegularExpression>

using namespace qv::dazu;

namespace {

// The application is made on the first call and kept for the whole process, since Qt allows one
// instance at a time. The platform is chosen before the constructor runs, because that is where Qt
// reads it. QApplication keeps references to argc and argv, so these are static too.
QApplication& app() {
    static int argc = 1;
    static char name[] = "wizard-tests";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// Creates missing parent folders and replaces older content, so a test can rewrite the same record
// between checks. The ASSERT leaves this helper alone: the calling test goes on after a failed
// open. The file is closed on return, so the code under test reads the full content.
void writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

// Runs queued work until `done` holds (bounded).
template <class F> bool waitFor(F done) {
    // processEvents comes back as soon as nothing is pending, so the 2000 turns are an upper bound
    // of about 10 seconds of queued work and often end much sooner. It suits work posted to the
    // loop, not a wait for something slow outside it.
    for (int i = 0; i < 2000 && !done(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The condition is asked once more, so one that became true on the last turn still counts. It
    // can therefore run again after it already held and should have no side effects.
    return done();
}

SidebarNode folder(const QString& name, const QString& path, const QString& alias = {}) {
    QVariantMap record{
        {QStringLiteral("name"), name},
        {QStringLiteral("indexPath"), QUrl::fromLocalFile(path + QLatin1Char('/')).toString()}};
    if (!alias.isEmpty()) record.insert(QStringLiteral("aliasName"), alias);
    return std::make_shared<ThreadSafeNSMutableDictionary>(record);
}

// Replaces the whole list of folders under This PC, holding the table's lock as the table is
// shared by the process. What one test sets stays there until the next SetUp empties it.
void setTopFolders(const SidebarNodeList& tops) {
    QVFolderDataManager& table = QVFolderDataManager::shared();
    std::lock_guard guard(table.lock);
    table.thisPCFolder->setValue(QVariant::fromValue(tops), QStringLiteral("subFolders"));
}

// Base of the tests here. The wizard is one shared window that outlives the tests, so SetUp renews
// the alert recorder, the state list and the top folders, and tests that change other fields of
// the wizard put them back themselves.
class WizardTest : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        auto presenter = std::make_unique<qv::appkit::RecordingAlertPresenter>(QString(), 1);
        // The plain pointer is taken before ownership moves to the alert presenter slot. It serves
        // to set answers and read the recorded alerts, and must not be used once TearDown has
        // emptied that slot.
        alerts = presenter.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
        states.clear();
        // The lambda writes to this fixture's list, and gtest makes a new fixture object for each
        // test, so the sender has to be installed again in each SetUp.
        QVHImportOrExportDataWindowCtl::windowStateSender() = [this](qint64 s) { states.append(s); };
        wizard = QVHImportOrExportDataWindowCtl::shareWndCtl();
        setTopFolders({});
    }
    void TearDown() override {
        wizard->hide();
        qv::appkit::AlertPresenter::setCurrent(nullptr);
    }
    qv::appkit::RecordingAlertPresenter* alerts = nullptr;
    QList<qint64> states;
    QVHImportOrExportDataWindowCtl* wizard = nullptr;
};

// A page with a known size hint, so the window size that follows from loading it can be checked to
// the pixel.
class SizedPage : public QWidget {
public:
    explicit SizedPage(QSize s) : size_(s) {}
    QSize sizeHint() const override { return size_; }
    QSize size_;
};

} // namespace

// The input is in kilobytes and the steps are 1000, not 1024. The unit is chosen before rounding:
// 999999 is below 1000000, stays in MB as 999.999 and is printed as 1000.00MB. GB is the largest
// unit, so 2500000000 gives 2500.00GB.
TEST_F(WizardTest, SizeTexts) {
    struct Case {
        int64_t kb;
        const char* text;
    } cases[] = {{0, "0.00KB"},         {999, "999.00KB"},   {1000, "1.00MB"},
                 {999999, "1000.00MB"}, {1000000, "1.00GB"}, {2500000000, "2500.00GB"}};
    for (const Case& c : cases)
        EXPECT_EQ(QVHImportOrExportDataWindowCtl::constuctTotalSizeString(c.kb), QString::fromUtf8(c.text))
            << c.kb;
    // The user's decimal mark.
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(QVHImportOrExportDataWindowCtl::constuctTotalSizeString(1500), QStringLiteral("1,50MB"));
    // The default locale belongs to the whole process; left at German it would change the number
    // texts of later tests.
    QLocale::setDefault(QLocale::c());
}

// Arabic for Egypt writes numbers with its own digits. Without the Unicode option \d matches 0 to
// 9 alone, so a name built with the locale's digits fails here. The name is fetched first and the
// locale put back before the check, so a failure can't leave Arabic behind.
TEST_F(WizardTest, DefaultExportFileNameHasWesternDigitsWhateverTheLocale) {
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    const QString name = QVHImportOrExportDataWindowCtl::defaultExportFileName();
    QLocale::setDefault(QLocale::c());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Exported-20\\d\\d-\\d\\d-\\d\\d-\\d\\d-\\d\\d-\\d\\d$"))
                    .match(name)
                    .hasMatch())
        << name.toStdString();
}

// The manager files are counted against the home volume and the image files against the
// destination. When both are on one volume the two sizes are added; with different volumes or a
// network destination each is tested by itself. Sizes are in bytes, the necessary size in
// thousands of them.
TEST_F(WizardTest, FreeSpaceTest) {
    struct Disk {
        std::optional<uint64_t> fs;
        std::optional<int64_t> free;
    };
    // With 1000 for images and 2000 for the manager, one shared volume needs 3000: 3000 free fits,
    // 2999 does not and reports 3. On a network destination 2500 at home and 1500 there are
    // enough, though neither would hold the sum. In the last row home's free size can't be read,
    // and the answer is that it fits even with 0 free at the destination.
    struct Case {
        const char* what;
        Disk home, dst;
        bool network;
        int64_t image, manager;
        bool fits;
        const char* volume; // the volume named when it does not fit
        int64_t necessaryKB;
    } cases[] = {
        {"equal free space fits", {1, 3000}, {1, 3000}, false, 1000, 2000, true, "", 0},
        {"one byte short", {1, 2999}, {1, 2999}, false, 1000, 2000, false, "Dst", 3},
        {"network tested apart", {1, 2500}, {1, 1500}, true, 1000, 2000, true, "", 0},
        {"network, the store short", {1, 1999}, {1, 5000}, true, 1000, 2000, false, "Home", 2},
        {"unknown number counts as home's volume",
         {1, 100000},
         {std::nullopt, 2999},
         false,
         1000,
         2000,
         false,
         "Dst",
         3},
        {"both short names the destination", {1, 10}, {2, 10}, false, 4000, 2000, false, "Dst", 4},
        {"unreadable free size fits", {1, std::nullopt}, {1, 0}, false, 1000, 2000, true, "", 0},
    };
    for (const Case& c : cases) {
        VolumeProbe probe;
        const QString home = QDir::homePath();
        // These lambdas refer to the current case and to the local home path, so a new probe is
        // installed on each pass. A path other than home counts as the destination.
        probe.facts = [&](const QString& path) {
            const Disk& d = path == home ? c.home : c.dst;
            return VolumeFacts{d.fs, d.free};
        };
        probe.isNetwork = [&](const QString&) { return c.network; };
        probe.volumeName = [&](const QString& path) {
            return path == home ? QStringLiteral("Home") : QStringLiteral("Dst");
        };
        QVHImportOrExportDataWindowCtl::volumeProbe() = probe;
        // The total is set along with its two parts so that the three agree, whichever of them the
        // check reads.
        wizard->importImageFileSize = c.image;
        wizard->importManagerFileSize = c.manager;
        wizard->importTotalFileSize = c.image + c.manager;
        // Cleared on each pass, because several cases in a row expect "Dst" and a name left by the
        // one before would let a missing answer go unnoticed.
        wizard->invalidDstDiskName.clear();
        wizard->invalidDstDiskNecessarySize = 0;
        EXPECT_EQ(wizard->isSpaceFreeSizeEnough(QStringLiteral("/dst")), c.fits) << c.what;
        if (!c.fits) {
            EXPECT_EQ(wizard->invalidDstDiskName, QString::fromUtf8(c.volume)) << c.what;
            EXPECT_EQ(wizard->invalidDstDiskNecessarySize, c.necessaryKB) << c.what;
        }
    }
    // The test's probe refers to variables that ended with the loop, so the system's probe has to
    // be back before anything else asks for free space.
    QVHImportOrExportDataWindowCtl::volumeProbe() = VolumeProbe::system();
}

// The expected values are written as sums so that each term can be traced: 40 is the longest
// relative path in the record, 1 a separator, 13 the length of "Quvindra Zove", 21 that of
// "Quvindra Zove/A/Bills", and 7 and 5 those of "Bills 2" and "Bills".
TEST_F(WizardTest, LongestPathFormulas) {
    const QString record = QDir::temp().filePath(QStringLiteral("wizard-rules/ExportInfo.json"));
    auto writeRecord = [&](const char* rel, int type) {
        writeFile(
            record,
            QStringLiteral(R"({"ExportSummary":{"ExportAbsoluteFolderPath":"/old/home/Quvindra Zove/A/Bills",
            "ExportRelativeFolderPath":"%1","ExportFolderType":%2,"MaxRelativeFolderPathLength":40}})")
                .arg(QString::fromUtf8(rel))
                .arg(type)
                .toUtf8());
    };
    setTopFolders({folder(QStringLiteral("Quvindra Zove"), QStringLiteral("/home/u/QZ"))}); // 10 characters
    // The wizard reads this file anew on each call, so the test changes the outcome by rewriting
    // the record and leaves the path as it is.
    wizard->exportInfoFilePath = record;

    writeRecord("Quvindra Zove/A/Bills", 1);
    const QString dst = QStringLiteral("/dest/folder"); // 12 characters
    // The 40 already includes the old name "Bills". Importing as "Bills 2" takes away 5 and adds
    // 7, which gives 12 + 40 + 1 + 7 - 5 = 55; without a new name, as in the next check, it stays
    // at 53.
    EXPECT_EQ(
        wizard->getRelativeMaxLength(QStringLiteral("Bills"), QStringLiteral("Bills 2"), false, dst, false),
        12 + 40 + 1 + 7 - 5);
    EXPECT_EQ(wizard->getRelativeMaxLength(QStringLiteral("Bills"), QString(), true, dst, false),
              12 + 40 + 1);
    // Back to its place: the home folder's path here, less "Quvindra Zove", plus what lies between.
    EXPECT_EQ(wizard->getRelativeMaxLength(QStringLiteral("Bills"), QString(), true, dst, true),
              10 + 40 + 21 - 13 - 5);
    writeRecord("Quvindra Zove", 1);
    // When the home folder itself was exported nothing lies between it and the content, so its own
    // name is all that is taken off: 10 + 40 - 13 = 37.
    EXPECT_EQ(wizard->getRelativeMaxLength(QString(), QString(), true, dst, true), 10 + 40 - 13);
    writeRecord("Other/A", 3);
    // No top folder matches "Other/A", so asking for the original place gives the same length as
    // the chosen destination: 12 + 40 + 1 = 53.
    EXPECT_EQ(wizard->getRelativeMaxLength(QString(), QString(), true, dst, true), 12 + 40 + 1);

    // The export's own longest path.
    writeRecord("Quvindra Zove", 1);
    auto info = wizard->getExportFolderPathInfo();
    ASSERT_TRUE(info);
    // The absolute path of 31 characters is used whole, and the 13 of the home folder's name are
    // taken off because the 40 counts that name as well: 31 + 40 - 13 = 58.
    EXPECT_EQ(info->first, QStringLiteral("/old/home/Quvindra Zove/A/Bills").size() + 40 - 13);
    writeRecord("Quvindra Zove/A/Bills", 1);
    info = wizard->getExportFolderPathInfo();
    ASSERT_TRUE(info);
    // For a folder further down the sum starts at its parent, as the 40 begins with the folder's
    // own name: 25 for the parent, 40, and 1 for the separator make 66.
    EXPECT_EQ(info->first, QStringLiteral("/old/home/Quvindra Zove/A").size() + 40 + 1);

    // No record, or a broken one: 0 and nothing.
    writeFile(record, "{not json");
    // A record that can't be parsed gives a length of 0 here, while the export side answers with
    // an empty optional; callers have to tell these two forms of failure apart.
    EXPECT_EQ(wizard->getRelativeMaxLength(QString(), QString(), false, dst, false), 0);
    EXPECT_FALSE(wizard->getExportFolderPathInfo());
    wizard->exportInfoFilePath.clear();
}

// Type 1 is placed by its relative path under the home folder's present location, so
// "/old/Quvindra Zove/A/B" becomes "/home/u/QZ/A/B". Type 3 keeps its absolute path and is shown
// under the top folder that contains it. If none does, the display path is empty but the real path
// is still returned.
TEST_F(WizardTest, ExportedFolderDisplayPathFromTheContinuationRecord) {
    const QString record = QVHImportOrExportDataWindowCtl::exportContinueRecordPath();
    setTopFolders({folder(QStringLiteral("Quvindra Zove"), QStringLiteral("/home/u/QZ")),
                   folder(QStringLiteral("Docs"), QStringLiteral("/data/Docs"), QStringLiteral("Documents")),
                   folder(QStringLiteral("DocsX"), QStringLiteral("/data/DocsX"))});
    struct Case {
        const char* abs;
        const char* rel;
        int type;
        const char* display;
        const char* path;
    } cases[] = {
        {"/old/Quvindra Zove/A/B", "Quvindra Zove/A/B", 1, "Quvindra Zove/A/B", "/home/u/QZ/A/B"},
        {"/old/Quvindra Zove", "Quvindra Zove", 1, "Quvindra Zove", "/home/u/QZ"},
        // The alias leads; a sibling with a like name is not below it.
        {"/data/Docs/In/Bills", "Docs/In/Bills", 3, "Documents/In/Bills", "/data/Docs/In/Bills"},
        {"/data/DocsX/In", "DocsX/In", 3, "DocsX/In", "/data/DocsX/In"},
        {"/elsewhere/In", "In", 3, "", "/elsewhere/In"},
    };
    for (const Case& c : cases) {
        writeFile(record, QStringLiteral(R"({"ExportSummary":{"ExportAbsoluteFolderPath":"%1",
            "ExportRelativeFolderPath":"%2","ExportFolderType":%3,"ExportZipPath":"/z/a.qvma"}})")
                              .arg(QString::fromUtf8(c.abs), QString::fromUtf8(c.rel))
                              .arg(c.type)
                              .toUtf8());
        // An empty archive path makes the wizard read the continuation record. The name comes from
        // the last part of the recorded absolute path, not from the display path, so an alias does
        // not change it.
        const auto [display, path, name] = wizard->getRelativeExportFolderPath(QString());
        EXPECT_EQ(display, QString::fromUtf8(c.display)) << c.abs;
        EXPECT_EQ(path, QString::fromUtf8(c.path)) << c.abs;
        EXPECT_EQ(name, QFileInfo(QString::fromUtf8(c.abs)).fileName()) << c.abs;
    }
    // With false the archive path comes from the export record that the last pass of the loop left
    // on disk, so this check has to come before that file is removed.
    EXPECT_EQ(QVHImportOrExportDataWindowCtl::getOriginalZipFilePath(false), QStringLiteral("/z/a.qvma"));
    EXPECT_EQ(QVHImportOrExportDataWindowCtl::getOriginalZipFilePath(true), QString());
    // An archive path while exporting reads nothing.
    wizard->actionType = SelectedActionTag::Export;
    EXPECT_EQ(wizard->getRelativeExportFolderPath(QStringLiteral("/z/a.qvma")),
              (std::tuple<QString, QString, QString>{}));
    // Both the action type and the record outlive this test: the first sits in the shared window,
    // the second at a fixed path that later tests read.
    wizard->actionType = SelectedActionTag::Import;
    QFile::remove(record);
}

// The destination is "ImportFolder" joined with the first folder name, "/Users/u/Docs/In/Bills". A
// top folder that holds it at its start, up to a whole component, is replaced by its alias:
// "Documents/In/Bills". An exact match gives the alias alone, and with no match the last
// component, "Bills", is left.
TEST_F(WizardTest, ImportDestinationDisplayPath) {
    const QString record = QVHImportOrExportDataWindowCtl::importContinueRecordPath();
    writeFile(record,
              R"({"ExportData":[{"ImportFolder":"/Users/u/Docs/In","Folders":[{"FolderName":"Bills"}]}]})");
    struct Case {
        const char* location;
        const char* display;
    } cases[] = {
        {"/Users/u/Docs", "Documents/In/Bills"},
        {"/Users/u/Docs/In/Bills", "Documents"},
        {"/In/Bills", "Bills"},   // inside the path, not at its start
        {"/Users/u/Do", "Bills"}, // not a whole component
    };
    for (const Case& c : cases) {
        setTopFolders(
            {folder(QStringLiteral("Docs"), QString::fromUtf8(c.location), QStringLiteral("Documents"))});
        EXPECT_EQ(QVHMoveTypeViewCtl::getImportDstFolderPath(), QString::fromUtf8(c.display)) << c.location;
    }
    // The folder refreshed when the import goes on: the one at the parent of "ImportFolder", else
    // This PC; none without a record.
    QVFolderDataManager& table = QVFolderDataManager::shared();
    const SidebarNode docs = folder(QStringLiteral("Docs"), QStringLiteral("/Users/u/Docs"));
    // The reload folder is looked up by location in this map, not among the top folders. The
    // parent of "/Users/u/Docs/In" is "/Users/u/Docs", which is where this node lies.
    table.dicFolderMap.insert(QStringLiteral("reload-docs"), docs);
    EXPECT_EQ(QVHMoveTypeViewCtl::getReloadFolder(), docs);
    // The same key replaces the matching node. "/Users/u/Do" is merely the beginning of the wanted
    // path, so it must not match, and This PC is the answer.
    table.dicFolderMap.insert(QStringLiteral("reload-docs"),
                              folder(QStringLiteral("Docs"), QStringLiteral("/Users/u/Do")));
    EXPECT_EQ(QVHMoveTypeViewCtl::getReloadFolder(), table.thisPCFolder);
    // The table is shared by the process, so the test's entry is taken out before it can turn up
    // in another test's lookup.
    table.dicFolderMap.remove(QStringLiteral("reload-docs"));
    QFile::remove(record);
    EXPECT_EQ(QVHMoveTypeViewCtl::getImportDstFolderPath(), QString());
    EXPECT_EQ(QVHMoveTypeViewCtl::getReloadFolder(), nullptr);
}

TEST_F(WizardTest, PagesGrowDownAndShrinkUpWithTheTopLeftFixed) {
    wizard->openWizard();
    ASSERT_TRUE(waitFor([&] { return wizard->isVisible(); }));
    EXPECT_EQ(states, QList<qint64>{2});
    const QPoint topLeft = wizard->pos();
    SizedPage large(QSize(700, 520));
    SizedPage small(QSize(500, 300));
    wizard->loadContainerView(&large);
    EXPECT_EQ(wizard->size(), QSize(700, 520));
    EXPECT_EQ(wizard->pos(), topLeft);
    EXPECT_EQ(large.geometry(), wizard->rect());
    // Loading the page that is already shown must change nothing, in particular not add to the
    // window's size a second time.
    wizard->loadContainerView(&large);
    EXPECT_EQ(wizard->size(), QSize(700, 520));
    wizard->loadContainerView(&small);
    EXPECT_EQ(wizard->size(), QSize(500, 300));
    EXPECT_EQ(wizard->pos(), topLeft);
    EXPECT_FALSE(large.isVisible());
    // A null page is ignored and the current one stays, so the window is not left empty.
    wizard->loadContainerView(nullptr);
    EXPECT_EQ(wizard->currentPage(), &small);
    // The pages live on this test's stack while the wizard lives on. A Qt parent deletes its
    // children, so they must not stay in its tree.
    large.setParent(nullptr);
    small.setParent(nullptr);
    wizard->close();
}

TEST_F(WizardTest, CancelConfirmationSecondButtonKeepsEverythingFirstEndsTheWizard) {
    wizard->openWizard();
    QVHMoveTypeViewCtl* start = wizard->moveTypeViewCtrl();
    start->exportCell()->click();
    ASSERT_EQ(wizard->actionType, SelectedActionTag::Export);
    alerts->setAnswer(1);
    wizard->showCancelMessage(SelectedActionTag::Export);
    ASSERT_EQ(alerts->alerts().size(), 1);
    const qv::appkit::Alert& asked = alerts->alerts().last();
    EXPECT_EQ(asked.key, QStringLiteral("IDS_UserData_ImExport_Export_Cancel_Confirm_Title"));
    EXPECT_EQ(asked.defaultButton, 0); // Return ends the wizard
    // A reaction to the answer may be queued, as the closing further down is waited for. The loop
    // is run first, so the checks that nothing happened are not made too early.
    QCoreApplication::processEvents();
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_EQ(wizard->actionType, SelectedActionTag::Export);

    // Ending it closes the window, tells the daemon and resets the start page; an extracted record goes.
    const QString extracted =
        wizard->dstExportInfoFolderPath() + QStringLiteral("/QuvindraDazuExportContent/Mac/ExportInfo.json");
    writeFile(extracted, "{}");
    wizard->exportInfoFilePath = extracted;
    alerts->setAnswer(0);
    // Import is passed although Export is the chosen action: the first button ends the wizard
    // either way and sets the action back to Import.
    wizard->showCancelMessage(SelectedActionTag::Import);
    ASSERT_TRUE(waitFor([&] { return !wizard->isVisible(); }));
    EXPECT_EQ(states, (QList<qint64>{2, 0}));
    EXPECT_FALSE(
        QFileInfo::exists(wizard->dstExportInfoFolderPath() + QStringLiteral("/QuvindraDazuExportContent")));
    EXPECT_TRUE(QFileInfo(wizard->dstExportInfoFolderPath()).isDir());
    // The extraction folder itself stays when its content goes. In Qt's permission flags 0x0077
    // covers the group and others, so the folder must be open to its owner alone.
    EXPECT_EQ(QFileInfo(wizard->dstExportInfoFolderPath()).permissions() & 0x0077, 0);
    EXPECT_EQ(wizard->actionType, SelectedActionTag::Import);
    EXPECT_TRUE(start->importCell()->isChecked());
    EXPECT_EQ(start->typeImage(), QStringLiteral("icn_import"));
}

// One start page is taken through the answers of the continuation check in turn. Each step begins
// with the state the one before left, such as the chosen cell, the current page and the count of
// alerts, so the order of the steps matters.
TEST_F(WizardTest, StartPageAnswers) {
    QVHMoveTypeViewCtl* start = wizard->moveTypeViewCtrl();
    SizedPage exportPage(QSize(640, 460));
    SizedPage importPage(QSize(600, 400));
    start->dataVtrl = &exportPage;
    start->importDataVtcl = &importPage;
    QVariantMap answer;
    QList<SelectedActionTag> asked;
    // The lambda reads the answer at the time of the click, so the test changes it between clicks.
    // While it is empty no reply is given at all.
    QVHMoveTypeViewCtl::continueCheck() = [&](SelectedActionTag tag, auto reply, auto) {
        asked.append(tag);
        if (!answer.isEmpty()) reply(answer);
    };
    QList<SelectedActionTag> continued;
    QVHMoveTypeViewCtl::continueDispatch() = [&](SelectedActionTag tag) {
        continued.append(tag);
        return true;
    };
    QList<int> progress;
    QVHMoveTypeViewCtl::progressOpener() = [&](int type, QWidget*, const QString&, const QString&) {
        progress.append(type);
    };

    wizard->openWizard();
    EXPECT_TRUE(start->importCell()->isChecked());
    EXPECT_EQ(start->typeImage(), QStringLiteral("icn_import"));
    EXPECT_EQ(QVHMoveTypeViewCtl::imageName(SelectedActionTag::Import, true, true),
              QStringLiteral("icn_import_arabic_AE"));

    // Export with nothing on record opens the data selection; going back keeps Export.
    start->exportCell()->click();
    EXPECT_EQ(start->typeImage(), QStringLiteral("icn_export"));
    answer = {{QStringLiteral("CONTINUE_RESULT"), 0}};
    start->btnNextPage()->click();
    // The reply was already given inside the click, yet Next is still disabled: the page handles
    // it on a later turn of the event loop. That is why the checks that follow wait instead of
    // looking at once.
    EXPECT_FALSE(start->btnNextPage()->isEnabled());
    ASSERT_TRUE(waitFor([&] { return wizard->currentPage() == &exportPage; }));
    EXPECT_EQ(asked, QList<SelectedActionTag>{SelectedActionTag::Export});
    EXPECT_TRUE(start->btnNextPage()->isEnabled());
    EXPECT_TRUE(alerts->alerts().isEmpty());
    wizard->loadContainerView(start);
    EXPECT_TRUE(start->exportCell()->isChecked());
    EXPECT_EQ(wizard->actionType, SelectedActionTag::Export);

    // 3 for an export and 7 show nothing and give Next back; what is said of them goes to the log,
    // not to the standard output.
    for (int result : {3, 7}) {
        answer = {{QStringLiteral("CONTINUE_RESULT"), result}};
        ::testing::internal::CaptureStdout();
        start->btnNextPage()->click();
        // The outcome is kept and asserted after the capture has ended, because an ASSERT
        // returning in between would leave the standard output captured.
        const bool enabled = waitFor([&] { return start->btnNextPage()->isEnabled(); });
        // Text still in the C library's buffer would miss the capture and make the check pass
        // wrongly.
        std::fflush(stdout);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << result;
        ASSERT_TRUE(enabled) << result;
        EXPECT_TRUE(alerts->alerts().isEmpty()) << result;
        EXPECT_EQ(wizard->currentPage(), start);
    }
    // No integer answer: Next comes back, nothing else.
    answer = {{QStringLiteral("CONTINUE_RESULT"), QStringLiteral("1")}};
    // The string "1" would convert to a number and bring up the question for 1. No alert may
    // appear, so the type of the value counts and not just its content.
    start->btnNextPage()->click();
    ASSERT_TRUE(waitFor([&] { return start->btnNextPage()->isEnabled(); }));
    EXPECT_TRUE(alerts->alerts().isEmpty());

    // 1 offers New, Continue (the default) and Cancel; Cancel leaves the page.
    start->importCell()->click();
    alerts->setAnswer(2);
    answer = {{QStringLiteral("CONTINUE_RESULT"), 1}};
    start->btnNextPage()->click();
    ASSERT_TRUE(waitFor([&] { return alerts->alerts().size() == 1; }));
    // A copy, since the recorder's list grows with later alerts.
    const qv::appkit::Alert shown = alerts->alerts().last();
    EXPECT_EQ(shown.key, QStringLiteral("IDS_UserData_ImExport_Continue_Import_Normal_Title"));
    EXPECT_EQ(shown.buttons.size(), 3);
    EXPECT_EQ(shown.defaultButton, 1);
    EXPECT_EQ(wizard->currentPage(), start);
    EXPECT_TRUE(start->btnNextPage()->isEnabled());
    EXPECT_TRUE(continued.isEmpty());

    // Continue tells the folder views which folder to refresh, dispatches the continuation and
    // opens the import progress.
    const QString importRecord = QVHImportOrExportDataWindowCtl::importContinueRecordPath();
    // No known folder lies at "/nowhere", the parent of the recorded folder, so the folder to
    // refresh falls back to This PC, as checked below.
    writeFile(importRecord, R"({"ExportData":[{"ImportFolder":"/nowhere/In"}]})");
    QList<SidebarNode> refreshed;
    const auto token = qv::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("ShouldUpdateFolderWithSelectedFolderNotification"), nullptr,
        [&](const qv::Notification& n) {
            // A notification without a usable node is noted as null, so it fails the comparison
            // instead of passing unseen.
            refreshed.append(asNode(n.userInfo.value(QStringLiteral("UpdateFolder"))).value_or(nullptr));
        });
    alerts->setAnswer(1);
    start->btnNextPage()->click();
    ASSERT_TRUE(waitFor([&] { return !continued.isEmpty(); }));
    EXPECT_EQ(continued, QList<SelectedActionTag>{SelectedActionTag::Import});
    EXPECT_EQ(progress, QList<int>{0});
    EXPECT_EQ(refreshed, QList<SidebarNode>{QVFolderDataManager::shared().thisPCFolder});
    // The observer writes to a local list and has to go before that list does.
    qv::NotificationCenter::defaultCenter().removeObserver(token);
    QFile::remove(importRecord);
    // 2 offers New and Cancel; New opens the import archive page.
    alerts->setAnswer(0);
    answer = {{QStringLiteral("CONTINUE_RESULT"), 2}};
    start->btnNextPage()->click();
    ASSERT_TRUE(waitFor([&] { return wizard->currentPage() == &importPage; }));
    EXPECT_EQ(alerts->alerts().last().key,
              QStringLiteral("IDS_UserData_ImExport_Continue_Import_ExistError_Title"));
    EXPECT_EQ(alerts->alerts().last().buttons.size(), 2);

    wizard->close();
    exportPage.setParent(nullptr);
    importPage.setParent(nullptr);
    // The start page belongs to the shared wizard and outlives this test, so its page pointers
    // must not keep pointing at the two local pages.
    start->dataVtrl = start->exportPage();
    start->importDataVtcl = nullptr;
}

namespace {

// Adds the progress window and notes its requests as text instead of sending them, so a test can
// compare the kind of request and both ids in one string.
class ProgressTest : public WizardTest {
protected:
    void SetUp() override {
        WizardTest::SetUp();
        progress = QVProgressForImExportWndCtl::shareWndCtl();
        QVProgressForImExportWndCtl::requests() = {
            [this](const QString& s, const QString& p) {
                sent.append(QStringLiteral("pause ") + s + QLatin1Char(' ') + p);
            },
            [this](const QString& s, const QString& p) {
                sent.append(QStringLiteral("cancel ") + s + QLatin1Char(' ') + p);
            },
            [this](std::function<void()> finished) { cancelFinished = std::move(finished); },
        };
        sent.clear();
        wizard->openWizard();
    }
    // Undoes SetUp in reverse: the progress window leaves the wizard and queued work runs while
    // the wizard is still open, and the base class removes the alert recorder last.
    void TearDown() override {
        progress->endProgressWindow();
        QCoreApplication::processEvents();
        wizard->close();
        WizardTest::TearDown();
    }
    // Runs the event loop after handing over the update, so that queued changes to the window are
    // in place when the caller checks them.
    void update(const QVariantMap& info, const QString& session = QStringLiteral("S1")) {
        progress->setProgressInfo(info, session);
        QCoreApplication::processEvents();
    }
    QVProgressForImExportWndCtl* progress = nullptr;
    QStringList sent;
    std::function<void()> cancelFinished;
};

QVariantMap counts(qint64 done, qint64 total) {
    return {{QStringLiteral("COMPLETE_COUNT"), done}, {QStringLiteral("TOTAL_COUNT"), total}};
}

} // namespace

// The form changes at 60 and at 3600 seconds. Hours don't turn into days: 90061 is 25 hours, 1
// minute and 1 second.
TEST_F(ProgressTest, RemainingTimeTexts) {
    // The formats fill their placeholders with the plain numbers.
    struct Case {
        qint64 s;
        const char* key;
        QStringList args;
    } cases[] = {
        {0, "IDS_UserData_ImExport_RestTime_SS_title", {"0"}},
        {59, "IDS_UserData_ImExport_RestTime_SS_title", {"59"}},
        {60, "IDS_UserData_ImExport_RestTime_MMSS_title", {"1", "0"}},
        {3599, "IDS_UserData_ImExport_RestTime_MMSS_title", {"59", "59"}},
        {3600, "IDS_UserData_ImExport_RestTime_HHMMSS_title", {"1", "0", "0"}},
        {3661, "IDS_UserData_ImExport_RestTime_HHMMSS_title", {"1", "1", "1"}},
        {90061, "IDS_UserData_ImExport_RestTime_HHMMSS_title", {"25", "1", "1"}},
    };
    for (const Case& c : cases) {
        QString expected = qv::strings::localizedString(c.key);
        for (const QString& a : c.args)
            expected = expected.arg(a);
        EXPECT_EQ(QVProgressForImExportWndCtl::formatRestTimeString(c.s), expected) << c.s;
        // A percent sign left over would mean that the text has more placeholders than the case
        // has numbers.
        EXPECT_FALSE(expected.contains(QLatin1Char('%'))) << c.key;
    }
}

TEST_F(ProgressTest, UpdatesDriveTheBarTheLinesAndTheButtons) {
    progress->runProgressWindow(1, wizard, QStringLiteral("Quvindra Zove/Bills"),
                                QStringLiteral("/tmp/a.qvma"));
    ASSERT_TRUE(qv::appkit::SheetRegistry::shared().sheets(wizard).contains(progress));
    EXPECT_TRUE(progress->btnCancel->isEnabled());
    EXPECT_FALSE(progress->txfImportInfo->isVisible());

    // No REST_TIME: the calculating text; the ids are taken from the update.
    QVariantMap info = counts(3, 10);
    info.insert(QStringLiteral("PROCESSSESSIONID"), QStringLiteral("P7"));
    update(info);
    EXPECT_EQ(progress->progressIndicator->maxValue(), 10);
    EXPECT_EQ(progress->progressIndicator->doubleValue(), 3);
    EXPECT_TRUE(progress->txfCapacityHintInfo->text().contains(
        qv::strings::localizedString("IDS_UserData_ImExport_RestTimeCalculating_Title")));
    EXPECT_EQ(progress->processSessionID, QStringLiteral("S1"));
    EXPECT_EQ(progress->processID, QStringLiteral("P7"));
    // Bad counts change nothing, not even the ids.
    for (const QVariantMap& bad :
         {counts(11, 10), counts(-1, 10), QVariantMap{{QStringLiteral("TOTAL_COUNT"), 4}},
          QVariantMap{{QStringLiteral("COMPLETE_COUNT"), QStringLiteral("1")},
                      {QStringLiteral("TOTAL_COUNT"), 4}}})
        update(bad, QStringLiteral("S2"));
    // The four refused updates were more done than total, a negative count, a missing count and a
    // count given as text. All came with session S2, so S1 shows that the ids are taken after the
    // counts have been accepted.
    EXPECT_EQ(progress->processSessionID, QStringLiteral("S1"));
    EXPECT_EQ(progress->progressIndicator->doubleValue(), 3);

    // Cancel asks; the second answer leaves it running, the first sends the cancel with both ids.
    alerts->setAnswer(1);
    // Closing the window goes the same way as its Cancel button: it asks first, and the window
    // does not simply disappear.
    progress->close();
    QCoreApplication::processEvents();
    ASSERT_EQ(alerts->alerts().size(), 1);
    EXPECT_EQ(alerts->alerts().last().key,
              QStringLiteral("IDS_UserData_ImExport_Export_Cancel_Confirm_Title"));
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(progress->btnCancel->isEnabled());
    alerts->setAnswer(0);
    progress->btnCancel->click();
    ASSERT_TRUE(waitFor([&] { return !sent.isEmpty(); }));
    // S1 is the session passed with the accepted update and P7 the process id inside it.
    EXPECT_EQ(sent, QStringList{QStringLiteral("cancel S1 P7")});
    // With all three ways out disabled, the cancel can't be sent a second time while the engine is
    // still ending its work.
    EXPECT_FALSE(progress->btnCancel->isEnabled());
    EXPECT_FALSE(progress->btnInterrupt->isEnabled());
    EXPECT_FALSE(progress->closeButtonEnabled());

    // The engine's cancel-finished broadcast takes the window off the wizard.
    ASSERT_TRUE(cancelFinished);
    cancelFinished();
    ASSERT_TRUE(
        waitFor([&] { return !qv::appkit::SheetRegistry::shared().sheets(wizard).contains(progress); }));
    EXPECT_TRUE(progress->processSessionID.isEmpty());
}

// For an import the title is joined to the parent of the target path: "/x/y" gives "/x", and with
// "/y/z" that makes "/x/y/z". No separator is added, so the title "z" gives "/xz". Result 0 picks
// the success text and 5 the failure text.
TEST_F(ProgressTest, ImportLinesAndEmptyWork) {
    progress->runProgressWindow(0, wizard, QStringLiteral("/tmp/a.qvma"), QStringLiteral("/x/y"));
    QVariantMap info = counts(1, 4);
    info.insert(QStringLiteral("REST_TIME"), 61);
    info.insert(QStringLiteral("CONTENT_TITLE"), QStringLiteral("/y/z"));
    info.insert(QStringLiteral("CONTENT_RESULT"), 0);
    update(info);
    EXPECT_EQ(
        progress->txfCapacityHintInfo->text(),
        qv::strings::localizedString("IDS_UserData_ImExport_ProgressView_ImportContentSuccessInfo_Title")
            .arg(QStringLiteral("/x/y/z")));
    EXPECT_TRUE(
        progress->txfImportInfo->text().contains(QVProgressForImExportWndCtl::formatRestTimeString(61)));
    info.insert(QStringLiteral("CONTENT_TITLE"), QStringLiteral("z"));
    info.insert(QStringLiteral("CONTENT_RESULT"), 5);
    update(info);
    EXPECT_EQ(progress->txfCapacityHintInfo->text(),
              qv::strings::localizedString("IDS_UserData_ImExport_ProgressView_ImportContentFailedInfo_Title")
                  .arg(QStringLiteral("/xz")));
    // 0 of 0 is done: every button goes.
    update(counts(0, 0));
    EXPECT_FALSE(progress->btnInterrupt->isEnabled());
    EXPECT_FALSE(progress->btnCancel->isEnabled());
    EXPECT_FALSE(progress->closeButtonEnabled());
}

// Type 2 uses the interrupt button for skipping. Cancel asks before it sends, skip sends at once,
// and isCancelAction tells the two apart afterwards.
TEST_F(ProgressTest, SizeCalculationCancelAndSkip) {
    progress->runProgressWindow(2, wizard, QStringLiteral("Quvindra Zove"), QString());
    EXPECT_EQ(progress->btnInterrupt->text(),
              qv::strings::localizedString("IDS_UserData_ImExport_Import_TagSkip_Title"));
    alerts->setAnswer(0);
    progress->btnCancel->click();
    ASSERT_TRUE(waitFor([&] { return !sent.isEmpty(); }));
    EXPECT_EQ(alerts->alerts().last().key,
              QStringLiteral("IDS_UserData_ImExport_Export_Cancel_Confirm_Title"));
    EXPECT_TRUE(progress->isCancelAction);
    EXPECT_EQ(sent.size(), 1);
    // The window is ended and started again so that skip is tried with its buttons and its cancel
    // mark back at their beginning.
    progress->endProgressWindow();
    progress->runProgressWindow(2, wizard, QStringLiteral("Quvindra Zove"), QString());
    const auto asked = alerts->alerts().size();
    progress->btnInterrupt->click();
    EXPECT_EQ(alerts->alerts().size(), asked); // no question
    EXPECT_FALSE(progress->isCancelAction);
    EXPECT_EQ(sent.size(), 2);
    // An export without both paths, and a type out of range, are not shown.
    progress->endProgressWindow();
    // The second path may be empty for type 2, as above, but not for an export. The previous run
    // was ended first, or its sheet would still be found on the wizard.
    progress->runProgressWindow(1, wizard, QStringLiteral("x"), QString());
    EXPECT_FALSE(qv::appkit::SheetRegistry::shared().sheets(wizard).contains(progress));
    progress->runProgressWindow(5, wizard, QStringLiteral("x"), QStringLiteral("y"));
    EXPECT_FALSE(qv::appkit::SheetRegistry::shared().sheets(wizard).contains(progress));
}

// The locale is set before the window starts, because the first value depends on it: the bar
// begins full at 100 of 100 and runs down. With 3 of 10 done it stands at 10 - 3 = 7.
TEST_F(ProgressTest, ArabicBarShowsTheRemainingPartAndTheLocalesDigits) {
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    progress->runProgressWindow(1, wizard, QStringLiteral("a"), QStringLiteral("b"));
    EXPECT_EQ(progress->progressIndicator->maxValue(), 100);
    EXPECT_EQ(progress->progressIndicator->doubleValue(), 100);
    QVariantMap info = counts(3, 10);
    info.insert(QStringLiteral("REST_TIME"), 61);
    update(info);
    EXPECT_EQ(progress->progressIndicator->maxValue(), 10);
    EXPECT_EQ(progress->progressIndicator->doubleValue(), 7);
    // The counts and the time in the locale's digits.
    EXPECT_TRUE(progress->txfCapacityHintInfo->text().contains(QLocale().toString(10)));
    // The total must not also appear in western digits, which would mean that a number was put in
    // without the locale.
    EXPECT_FALSE(progress->txfCapacityHintInfo->text().contains(QLatin1String("10")));
    QLocale::setDefault(QLocale::c());
}
