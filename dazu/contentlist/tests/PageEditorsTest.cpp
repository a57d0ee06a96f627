// The page-editor commands over records of a real library: the selection gates as tables, the
// confirmations, the launch of the stand-in editor found through the launch registry, the main
// window while it runs, and the failure codes.
#include "PageEditorTestSupport.h"

#include "dazu/common/QVErrorDefine.h"

#include <QStandardPaths>

#include <csignal>

namespace editortest {
namespace {

using Ctl = QVHFileListCommonCtl;

// A copy of the PDF encrypted with a user password.
QString encryptedCopy(const QString& pdf) {
    // The copy gets a temporary folder of its own, so the library's PDF stays unencrypted for the
    // other tests.
    const QString out = QString::fromStdString(qv::testing::makeTempDir("psw")) + "/locked.pdf";
    QProcess qpdf;
    qpdf.start("qpdf", {"--encrypt", "user", "owner", "256", "--", pdf, out});
    // waitForFinished is also false when qpdf cannot be started or takes longer than 30 seconds.
    // Each failure gives an empty path, which the caller has to check before using the copy.
    if (!qpdf.waitForFinished(30000) || qpdf.exitCode() != 0) return {};
    return out;
}

class Gates : public EditorTest {};

// Each row differs from a passing one by a single fact or selection, so a wrong verdict points to
// one rule.
TEST_F(Gates, PageMergeAcceptsOnlyPairsOfOneKindOrOneMultiPageDocumentInAnIdleFolder) {
    const QVariantMap pdf1 = record(1, false), pdfN = record(1, true);
    // Passing `photo` as the exception makes photo2 another content of the same document type 2.
    // `card` has the same file type but document type 3, which is what the row with two types
    // needs.
    const QVariantMap photo = record(2, false, 2), photo2 = record(2, false, 2, photo),
                      card = record(2, false, 3);
    // The three page files stay listed under "documents". Only the count goes, so the row shows
    // that the gate does not fall back to counting the files.
    QVariantMap collectionNoPages = collection(3);
    collectionNoPages.remove("totalPages");
    QVariantMap locked = pdfN;
    // Only the path is replaced. The type, page count and status still match the passing
    // multi-page PDF, which leaves the password as the sole reason to refuse.
    locked["fullPath"] = encryptedCopy(pdfN.value("fullPath").toString());
    ASSERT_FALSE(locked["fullPath"].toString().isEmpty()) << "qpdf could not encrypt";
    QVariantMap unfinished = pdfN;
    // Replaces the 0x80000000 that record() puts into its results, so this is the passing
    // multi-page PDF without the finished status.
    unfinished["processStatus"] = 0x10;

    struct Case {
        const char* name;
        QVariantList selection;
        // Runs after SetUp has restored the defaults and changes one of them. The fixture's facts
        // are public because these lambdas reach them through a Gates reference.
        std::function<void(Gates&)> facts;
        bool passes;
    };
    const auto none = [](Gates&) {};
    const std::vector<Case> cases{
        {"empty selection", {}, none, false},
        {"one single-page PDF", {pdf1}, none, false},
        {"one JPEG", {photo}, none, false},
        {"a PDF and a JPEG", {pdf1, photo}, none, false},
        {"a single-page and a multi-page PDF", {pdf1, pdfN}, none, false},
        {"three contents", {photo, photo2, photo}, none, false},
        {"two JPEGs of one type", {photo, photo2}, none, true},
        {"two JPEGs of two types", {photo, card}, none, false},
        {"one multi-page PDF", {pdfN}, none, true},
        {"one JPEG collection", {collection(3)}, none, true},
        {"a JPEG collection without its page count", {collectionNoPages}, none, false},
        {"unfinished", {unfinished}, none, false},
        {"in the trash", {pdfN}, [](Gates& t) { t.sidebarType = 12; }, false},
        {"in a smart view", {pdfN}, [](Gates& t) { t.sidebarType = 11; }, false},
        {"during a search", {pdfN}, [](Gates& t) { t.searching = true; }, false},
        {"while a search still fetches", {pdfN}, [](Gates& t) { t.fileSearching = true; }, false},
        {"while an editor runs", {pdfN}, [](Gates& t) { t.editorBusy = true; }, false},
        {"under a modal window", {pdfN}, [](Gates& t) { t.modal = true; }, false},
        {"under a sheet", {pdfN}, [](Gates& t) { t.sheet = true; }, false},
        {"a password-protected PDF", {locked}, none, false},
    };
    for (const Case& c : cases) {
        // Called again for each row because the facts persist: without it the trash row's sidebar
        // type 12 would make the later rows fail too. It also replaces the window, so window.get()
        // must be read after it.
        SetUp();
        c.facts(*this);
        EXPECT_EQ(Ctl::validateBeforeA3Merge(c.selection, window.get()), c.passes) << c.name;
    }
    // The last row changes no facts, so the null window is the only thing that differs from the
    // passing case here.
    EXPECT_FALSE(Ctl::validateBeforeA3Merge({pdfN}, nullptr)) << "no window";
}

TEST_F(Gates, JpegCollectionEditingWantsOneWholeCollection) {
    QVariantMap missingPage = collection(2);
    QVariantList pages = missingPage["documents"].toList();
    // Deletes page 2 on disk while the record still lists it. collection() copies its pages into a
    // new folder on each call, so the other collections here keep their files.
    QFile::remove(pages[1].toMap()["fullPath"].toString());
    EXPECT_TRUE(Ctl::validateBeforeEditJpegCollection({collection(2)}, window.get()));
    EXPECT_FALSE(Ctl::validateBeforeEditJpegCollection({missingPage}, window.get()));
    EXPECT_FALSE(Ctl::validateBeforeEditJpegCollection({record(1, true)}, window.get()));
    EXPECT_FALSE(Ctl::validateBeforeEditJpegCollection({collection(2), collection(2)}, window.get()));
    // Set last, since the fact stays on for the rest of the test and would turn the passing case
    // above into a refusal.
    sheet = true;
    EXPECT_FALSE(Ctl::validateBeforeEditJpegCollection({collection(2)}, window.get()));
}

TEST_F(Gates, BackgroundRemovalAndBookCorrectionWantOneUnchangedContentWithWorkData) {
    const QVariantMap ready = withWorkData(record(1, true));
    // A map copy is independent, so changing the folder here leaves `ready` as it was. The new
    // folder is empty: it has neither the plist nor the copy under ResultFiles.
    QVariantMap noPlist = ready;
    noPlist["contentManagedPath"] = QString::fromStdString(qv::testing::makeTempDir("bare"));
    QVariantMap extracting = ready;
    // Keeps the finished bit and adds 0x400, giving 0x80000400. The content is thus finished and
    // still refused. The cast keeps the value a positive 64-bit number, as in record().
    extracting["processStatus"] = qint64(0x80000000) | 0x400;
    QVariantMap changed = withWorkData(record(1, true));
    // Overwrites the scan's copy in the managed folder, not the library's file, which the whole
    // suite shares. The two then differ, and the content counts as changed.
    writeFile(changed["contentManagedPath"].toString() + "/ResultFiles/" +
                  QFileInfo(changed["fullPath"].toString()).fileName(),
              "shorter");
    struct Case {
        const char* name;
        QVariantList selection;
        int sidebar;
        bool passes;
    };
    for (const Case& c : std::vector<Case>{{"ready", {ready}, 1, true},
                                           {"in the trash", {ready}, 12, false},
                                           {"two contents", {ready, ready}, 1, false},
                                           {"no plist in the managed folder", {noPlist}, 1, false},
                                           {"under AI extraction", {extracting}, 1, false},
                                           {"its file changed", {changed}, 1, false}}) {
        // The sidebar type is the only fact this table varies and each row sets it, so the loop
        // needs no new SetUp.
        sidebarType = c.sidebar;
        EXPECT_EQ(Ctl::validateBeforeRemoveNewsBackground(c.selection, window.get()), c.passes) << c.name;
        // The same verdicts are expected without a window: the "ready" row must pass with null
        // here, whereas the page-merge gate refuses a null window.
        EXPECT_EQ(Ctl::validateBeforeCurveMend(c.selection, nullptr), c.passes) << c.name;
    }
    // The copy still names the managed folder of `ready`, so the files written below land there as
    // well. That is why this part comes after the table.
    QVariantMap rawAndDat = ready;
    EXPECT_FALSE(Ctl::isHasCurveMendRawDataAndDatFile(rawAndDat));
    writeFile(rawAndDat["contentManagedPath"].toString() + "/1-1.raw", "r");
    writeFile(rawAndDat["contentManagedPath"].toString() + "/1.dat", "d");
    EXPECT_TRUE(Ctl::isHasCurveMendRawDataAndDatFile(rawAndDat));
}

// ---- launches ----

class Launches : public EditorTest {
protected:
    // Runs the command against the stand-in editor and waits until it has ended (and what follows
    // has run); the editor's pid and arguments, and the send-info it was given.
    struct Run {
        // The recorded command line without the pid, one argument per line of the record file.
        QStringList arguments;
        // Stays 0 when the editor never wrote its record, so callers assert that it is positive
        // before they look at the rest.
        pid_t pid = 0;
        // Null when the editor was given no "--send-info" argument.
        QVHSendInfoRef sendInfo;
        bool windowDisabledWhileRunning = false;
        qint64 coverWhileRunning = 0;
        bool runExtAppWhileRunning = false;
    };
    // The record file tells the test that the editor is running, and the hold file tells the
    // editor to end. Everything read between the two describes the application while the editor
    // runs.
    Run launch(void (*cmd)(const QVariantList&, QObject*), const QVariantList& selection,
               const QString& result = "none") {
        Run run;
        const QString dir = QString::fromStdString(qv::testing::makeTempDir("run"));
        const QString record = dir + "/args", hold = dir + "/quit";
        // Set before the command, because a child process takes its environment when it starts.
        // SetUp clears these variables, so a row starts without the paths of the previous one.
        qputenv("QV_FAKE_EDITOR_RECORD", record.toLocal8Bit());
        qputenv("QV_FAKE_EDITOR_RESULT", result.toLocal8Bit());
        qputenv("QV_FAKE_EDITOR_HOLD", hold.toLocal8Bit());
        cmd(selection, nullptr);
        // Without a record there is nothing to read or release, and the default Run with pid 0
        // goes back to the caller.
        if (!waitUntil([&] { return QFile::exists(record); })) return run;
        QFile f(record);
        f.open(QIODevice::ReadOnly);
        QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
        run.pid = pid_t(lines.takeFirst().toInt());
        run.arguments = lines;
        // The archive's path is the argument after the flag. It is read before the editor is
        // released, as the send-info folders are expected to be gone once it has ended.
        const qsizetype at = lines.indexOf("--send-info");
        if (at >= 0 && at + 1 < lines.size()) {
            QFile archive(lines[at + 1]);
            archive.open(QIODevice::ReadOnly);
            run.sendInfo = QVHSendInfo::unarchive(archive.readAll());
        }
        // These three are copied now because the end of the editor resets them. Read after the
        // hold file is written, they could already show the uncovered window.
        run.windowDisabledWhileRunning = !window->isEnabled();
        run.coverWhileRunning = coverState;
        run.runExtAppWhileRunning = runExtApp;
        writeFile(hold, "");
        waitUntil([] { return QVHExternalAppManager::shared().openEditorCount() == 0; });
        contentarea::settle();
        return run;
    }
    static QStringList withArchive(QStringList args) { return args << "--send-info"; }
    // The archive's path changes with each run, so it is cut off and only the flag before it is
    // compared. For example "-FromQuvindraDazu", "--send-info", path becomes the first two, which
    // equals withArchive({"-FromQuvindraDazu"}). The path must therefore be the last argument.
    static QStringList launchArguments(QStringList recorded) {
        if (recorded.size() >= 2) recorded.removeLast(); // the archive's path
        return recorded;
    }
};

TEST_F(Launches, EachEditorGetsItsOwnArgumentsAndTheWindowIsCoveredExactlyWhileItRuns) {
    struct Case {
        const char* name;
        void (*cmd)(const QVariantList&, QObject*);
        QVariantList selection;
        QStringList arguments;
    };
    const QVariantMap photo = record(2, false, 2), photo2 = record(2, false, 2, photo);
    const std::vector<Case> cases{
        {"page merge", &Ctl::mergePages, {photo, photo2}, {}},
        {"JPEG collection editing", &Ctl::editJpegCollection, {collection(2)}, {"-FromQuvindraDazu"}},
        {"background removal",
         &Ctl::removeNewsBackground,
         {withWorkData(record(1, true), 5)},
         {"-FromQuvindraDazu"}},
        {"book correction", &Ctl::curveMend, {withWorkData(record(1, false))}, {"0", "2", "2", "0", "0"}},
    };
    for (const Case& c : cases) {
        // Besides the facts, this sets the activation counter back to 0, so the count of 1 below
        // belongs to this row alone. The new presenter has no answers queued and so replies 0 to
        // each question.
        SetUp();
        // Book correction's work data asks before page merge; here it is answered yes.
        const Run run = launch(c.cmd, c.selection);
        // The alert keys in the message tell which question or error came up instead of a launch.
        ASSERT_GT(run.pid, 0) << c.name << ": " << alerts->keys().join(", ").toStdString();
        EXPECT_EQ(launchArguments(run.arguments), withArchive(c.arguments)) << c.name;
        EXPECT_TRUE(run.windowDisabledWhileRunning) << c.name;
        EXPECT_TRUE(run.runExtAppWhileRunning) << c.name;
        // 0x9 is the initial 0x1 with 0x8 added: covering keeps the bit that was set, and the end
        // of the editor must bring back exactly 0x1.
        EXPECT_EQ(run.coverWhileRunning, 0x9) << c.name;
        EXPECT_TRUE(window->isEnabled()) << c.name;
        EXPECT_FALSE(runExtApp) << c.name;
        EXPECT_EQ(coverState, 0x1) << c.name;
        EXPECT_EQ(activations, 1) << c.name;
        EXPECT_TRUE(sendInfoFolders().isEmpty()) << c.name << ": an editor without a result leaves nothing";
    }
}

TEST_F(Launches, AKilledEditorUncoversTheWindowAtOnceAndNothingIsSaved) {
    const QString dir = QString::fromStdString(qv::testing::makeTempDir("hung"));
    qputenv("QV_FAKE_EDITOR_RECORD", (dir + "/args").toLocal8Bit());
    qputenv("QV_FAKE_EDITOR_RESULT", "none");
    // This file is never created, so the editor cannot end by itself and only the signal stops it.
    qputenv("QV_FAKE_EDITOR_HOLD", (dir + "/never").toLocal8Bit());
    Ctl::mergePages({record(1, true)}, nullptr);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(dir + "/args"); }));
    EXPECT_FALSE(window->isEnabled());
    // The fixture's own busy flag is still off. The refusal comes from the manager's count of open
    // editors, which the context also consults.
    EXPECT_FALSE(Ctl::validateBeforeA3Merge({record(1, true)}, window.get())) << "one editor at a time";
    QFile f(dir + "/args");
    f.open(QIODevice::ReadOnly);
    const pid_t pid = pid_t(f.readLine().trimmed().toInt());
    // An unreadable pid converts to 0, and kill with 0 would send SIGKILL to the process group of
    // the test itself.
    ASSERT_GT(pid, 0);
    ::kill(pid, SIGKILL);
    // SIGKILL cannot be caught, so the editor has no chance to report or tidy up. Uncovering the
    // window and removing the folder have to happen in this process.
    ASSERT_TRUE(waitUntil([&] { return window->isEnabled(); }));
    EXPECT_EQ(coverState, 0x1);
    EXPECT_EQ(QVHExternalAppManager::shared().openEditorCount(), 0);
    contentarea::settle();
    EXPECT_TRUE(sendInfoFolders().isEmpty());
    // Only the replace question of the merge was asked; no saving started.
    EXPECT_EQ(alerts->keys(), QStringList{"IDS_MSG_ConfirmReplaceMerged"});
}

TEST_F(Launches, ABookCorrectionResultNeedsARawPlist) {
    const Run run = launch(&Ctl::curveMend, {withWorkData(record(1, false))}, "raw-empty");
    ASSERT_GT(run.pid, 0);
    // Neither a question nor an error may appear: a result of this kind ends as quietly as no
    // result at all.
    EXPECT_TRUE(alerts->keys().isEmpty()) << alerts->keys().join(", ").toStdString();
    EXPECT_TRUE(sendInfoFolders().isEmpty());
}

// ---- confirmations ----

class Confirmations : public Launches {};

TEST_F(Confirmations, WorkDataIsConfirmedFirstAndNoStartsNothing) {
    // The pair mixes crop modes 2 and 5 and gets the general work-data question. The last case of
    // this test has mode 5 alone and gets the cut-paper one.
    const QVariantMap photo = withWorkData(record(2, false, 2), 2);
    const QVariantMap photo2 = withWorkData(record(2, false, 2, photo), 5);
    for (auto cmd : {&Ctl::mergePages, &Ctl::editJpegCollection}) {
        SetUp();
        const QVariantList selection = cmd == &Ctl::mergePages ? QVariantList{photo, photo2}
                                                               : QVariantList{withWorkData(collection(2), 2)};
        const QString record = QString::fromStdString(qv::testing::makeTempDir("no")) + "/args";
        qputenv("QV_FAKE_EDITOR_RECORD", record.toLocal8Bit());
        // Queued after SetUp, which installs a new presenter with an empty list. Answer 1 declines
        // here, while the merge's replace question takes 1 as saving separately.
        alerts->answers = {1};
        cmd(selection, nullptr);
        // There is no event to wait for when nothing should happen, so a launch gets time to show
        // itself before the checks.
        contentarea::settle();
        // Comparing the whole list also proves that the merge's replace question does not follow a
        // No.
        EXPECT_EQ(alerts->keys(), QStringList{"IDS_MSG_ConfirmWithWorkData"});
        EXPECT_EQ(QVHExternalAppManager::shared().openEditorCount(), 0);
        EXPECT_FALSE(QFile::exists(record));
        EXPECT_TRUE(window->isEnabled());
        EXPECT_TRUE(sendInfoFolders().isEmpty());
    }
    // Cut-paper work alone has its own question.
    SetUp();
    alerts->answers = {1};
    Ctl::mergePages({withWorkData(record(1, true), 5)}, nullptr);
    contentarea::settle();
    EXPECT_EQ(alerts->keys(), QStringList{"IDS_MSG_ConfirmWithCutPaper"});
}

// Answer 0 means replace and 1 means save as. The question depends on the selection: one
// multi-page document asks about replacing, two pictures ask about deleting.
TEST_F(Confirmations, TheMergeRecordsWhetherItReplacesItsContents) {
    const QVariantMap photo = record(2, false, 2), photo2 = record(2, false, 2, photo);
    struct Case {
        QVariantList selection;
        int answer;
        QString question;
        QVHSaveType saveType;
    };
    for (const Case& c :
         std::vector<Case>{{{record(1, true)}, 0, "IDS_MSG_ConfirmReplaceMerged", QVHSaveType::replace},
                           {{record(1, true)}, 1, "IDS_MSG_ConfirmReplaceMerged", QVHSaveType::saveAs},
                           {{photo, photo2}, 0, "IDS_MSG_ConfirmDeleteMerged", QVHSaveType::replace},
                           {{photo, photo2}, 1, "IDS_MSG_ConfirmDeleteMerged", QVHSaveType::saveAs}}) {
        SetUp();
        alerts->answers = {c.answer};
        // These records carry no work data, so no earlier question uses up the single queued
        // answer.
        const Run run = launch(&Ctl::mergePages, c.selection);
        ASSERT_TRUE(run.sendInfo) << c.question.toStdString();
        EXPECT_EQ(alerts->keys(), QStringList{c.question});
        // Checked first, because the loop below would pass without testing anything if the list
        // were empty.
        ASSERT_EQ(run.sendInfo->contents().size(), size_t(c.selection.size()));
        for (const auto& content : run.sendInfo->contents()) {
            EXPECT_EQ(content->saveType(), c.saveType) << c.question.toStdString() << " " << c.answer;
            EXPECT_EQ(content->tmpSaveFolderURL(), run.sendInfo->tempSaveFolder());
        }
    }
}

// ---- failures ----

class Failures : public EditorTest {};

TEST_F(Failures, EachFailureShowsItsCodeAndNeverTheErrorsOwnText) {
    // A folder exists but cannot be executed. That separates an editor that fails to start (71 for
    // the viewer) from one that is not found (69).
    const QString folderAsProgram = QString::fromStdString(qv::testing::makeTempDir("notaprogram"));
    const QVariantMap photo = record(2, false, 2), photo2 = record(2, false, 2, photo);
    QVariantMap missingFile = record(1, true);
    // Alters only this copy of the record; the library's file stays in place.
    missingFile["fullPath"] = missingFile["fullPath"].toString() + ".gone";
    struct Case {
        const char* name;
        void (*cmd)(const QVariantList&, QObject*);
        QVariantList selection;
        QString program; // the registry's executable for the four editors
        int code;
    };
    const QVariantList background{withWorkData(record(1, true), 5)};
    const QVariantList book{withWorkData(record(1, false))};
    const std::vector<Case> cases{
        {"viewer missing", &Ctl::mergePages, {photo, photo2}, "/nonexistent/viewer", 69},
        {"collection editor missing", &Ctl::editJpegCollection, {collection(2)}, "/nonexistent/e", 73},
        {"archive browser missing", &Ctl::removeNewsBackground, background, "/nonexistent/e", 77},
        {"book correction missing", &Ctl::curveMend, book, "/nonexistent/e", 80},
        {"viewer fails to start", &Ctl::mergePages, {photo, photo2}, folderAsProgram, 71},
        {"collection editor fails to start", &Ctl::editJpegCollection, {collection(2)}, folderAsProgram, 75},
        {"archive browser fails to start", &Ctl::removeNewsBackground, background, folderAsProgram, 78},
        {"book correction fails to start", &Ctl::curveMend, book, folderAsProgram, 81},
        {"a missing file", &Ctl::mergePages, {missingFile}, QV_FAKE_EDITOR_PATH, 70},
        {"page merge refused by its gate", &Ctl::mergePages, {record(1, false)}, QV_FAKE_EDITOR_PATH, 71},
    };
    for (const Case& c : cases) {
        SetUp();
        registerEditors(c.program);
        c.cmd(c.selection, nullptr);
        // Looks for the code among the alerts instead of comparing the whole list, as a merge may
        // also have asked its replace or delete question.
        ASSERT_TRUE(waitUntil([&] { return alerts->keys().contains(errorMessageKey(QVHErrorCode(c.code))); }))
            << c.name << ": " << alerts->keys().join(", ").toStdString();
        contentarea::settle();
        EXPECT_EQ(QVHExternalAppManager::shared().openEditorCount(), 0) << c.name;
        EXPECT_TRUE(window->isEnabled()) << c.name;
        EXPECT_TRUE(sendInfoFolders().isEmpty()) << c.name;
        // Goes through both texts of each alert, questions included, for pieces of internal
        // errors: source file names, gate names and the program's path.
        for (const auto& a : alerts->alerts)
            for (const QString& text : {a.message, a.informative})
                for (const char* inner :
                     {".cpp", "validateBefor", "Make Send Info", "QVHAppInfo", "/nonexistent"})
                    EXPECT_FALSE(text.contains(QLatin1String(inner))) << c.name << ": " << text.toStdString();
    }
}

// An empty or unsuitable selection is ignored without an alert, unlike the single single-page PDF
// in the table above, whose merge reports code 71.
TEST_F(Failures, SelectionsTheCommandsDoNotTakeShowNothing) {
    Ctl::mergePages({}, nullptr);
    Ctl::editJpegCollection({record(1, true)}, nullptr);
    Ctl::removeNewsBackground({record(1, true), record(1, false)}, nullptr);
    Ctl::curveMend({}, nullptr);
    // The context now returns no main window, although the widget itself still exists.
    noWindow = true;
    // Capturing starts just before the one command that prints. The comparison is exact, so
    // further output from it would fail the test.
    testing::internal::CaptureStdout();
    Ctl::mergePages({record(1, true)}, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "No Main Window!\n");
    contentarea::settle();
    EXPECT_TRUE(alerts->alerts.isEmpty());
    EXPECT_EQ(QVHExternalAppManager::shared().openEditorCount(), 0);
    EXPECT_TRUE(sendInfoFolders().isEmpty());
}

} // namespace
} // namespace editortest
