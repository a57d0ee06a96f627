// The status bar: its rules as one table, the bar over the real shared store with its "ScanState"
// slice and the progress files of a private home, the count text, and the scan states that scripted
// peers broadcast through the shell's handlers on a private bus.
#include "dazu/mainwindow/BusyAnimation.h"
#include "dazu/mainwindow/QVHMainWndBottomViewCtl.h"

#include "Broadcasts.h"
#include "HomeEnvironment.h"
#include "QVDispatch/NotificationCenter.h"
#include "QVReduxKit/SharedStore.h"
#include "dazu/QVCommunicationClient.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/contentlist/QVHGroupedDataSource.h"
#include "dazu/state/SmallSlices.h"
#include "qv/Paths.h"
#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressBar>

#include <gtest/gtest.h>

#include <mutex>
#include <random>

// Tests the status bar from the inside out: the decision function on plain values, then the
// reading and deleting of the progress files, then a live bar over the shared store, and last
// messages sent by peers on the bus. In the live tests a dispatched action is reduced on the
// store's queue, after which the bar shows the change on the GUI thread; settle() waits for these
// two stages in that order. Store and files outlive a single test, so BarTest removes the files
// before each test and empties the slice after it.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}
// PrintTo stands in the namespace of QString because gtest finds it by argument-dependent lookup;
// elsewhere a failed comparison would not print the text readably.
QT_END_NAMESPACE

using namespace qv::dazu;
using qv::testing::waitUntil;

namespace {

// The platform variable must be set before the QApplication is constructed, which is when Qt reads
// it. QApplication keeps references to argc and argv, so both are static and live as long as it
// does. The object is not deleted.
QApplication* app() {
    static QApplication* a = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "qvdazumainwindow_bottom_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return a;
}
// Calls app() during static initialisation, so the application exists before main() runs the first
// test. settle() also uses this pointer as the receiver of its queued call.
QApplication* const kApp = app();

// Singular and plural have different texts, so an assertion shows which key was chosen. A key that
// is not in the map comes back as itself.
void installTexts() {
    routesLocalizer() = [](const QString& key) -> QString {
        static const QVariantMap texts{
            {"IDS_State_ScanStart_Title", "Scanning"},
            {"IDS_State_ScanInfoUpdate_Title", "%d sheet scanned"},
            {"IDS_State_ScanInfosUpdate_Title", "%d sheets scanned"},
            {"IDS_State_DrowOut_Complete_title", "Done"},
            {"IDS_State_Feedback_title", "Feedback"},
            {"IDS_MainWndBottom_ContentsCount", "%@ items"},
            {"IDS_MainWndBottom_ContentsSelectedCount", "%@ items, %@ selected"},
            {"IDS_MainWndBottom_ContentCount", "%@ item"},
            {"IDS_MainWndBottom_ContentSelectedCount", "%@ item, %@ selected"},
        };
        return texts.value(key, key).toString();
    };
}

QVariantMap scan(const char* key, const QVariant& value) {
    return {{"Scan", QVariantMap{{key, value}}}};
}
// Takes the map by value, so constants such as kFinished stay as they are. A key that is already
// there gets the new value.
QVariantMap with(QVariantMap m, const QString& key, const QVariant& value) {
    m.insert(key, value);
    return m;
}
QVariantMap counts(int done, int total) {
    return {{"CompleteCount", done}, {"TotalCount", total}};
}
const QVariantMap kScanning = scan("scanningInfo", 1);
const QVariantMap kFinished = scan("scanFinishInfo", QString());
QVariantMap sheets(int n) {
    return scan("scanningSheetsInfo", n);
}
// Puts a completion beside whatever scan state the map already holds: complete(sheets(3)) has both
// "Scan" and "DrowOut", complete({}) has only "DrowOut".
QVariantMap complete(QVariantMap m, int done = 3, int total = 5) {
    return with(std::move(m), "DrowOut", QVariantMap{{"drowOutCompleteInfo", counts(done, total)}});
}

QString dealPath() {
    return getFileDrowOutDealPlistPath();
}
// ASSERT_TRUE returns from this helper alone; the calling test is marked as failed but runs on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
void writePlist(const QString& path, const QVariant& value) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(qv::plist::writePlist(path, value, qv::plist::Format::Xml));
}
// An invalid QVariant leaves its key out, which lets the tables tell a missing key from one with a
// value of the wrong type.
QVariantMap deal(const QVariant& state, const QVariant& info) {
    QVariantMap m;
    if (state.isValid()) m.insert("DROWOUT_STATE_TYPE", state);
    if (info.isValid()) m.insert("INFO", info);
    return m;
}
// The file spells its counts COMPLETE_COUNT and TOTAL_COUNT inside a one-element list, while the
// slice has CompleteCount and TotalCount in a dictionary; compare counts().
QVariantList infoOf(int done, int total) {
    return {QVariantMap{{"COMPLETE_COUNT", done}, {"TOTAL_COUNT", total}}};
}

} // namespace

// ---- the rules ----------------------------------------------------------------------------------

TEST(ScanRules, OneTable) {
    installTexts();
    using D = ScanDisplay;
    // The expected decision is written in the order acts, display, text, scanButtonPost,
    // deleteDealFile. An empty {} as scanButtonPost means that nothing is posted to the toolbar,
    // which is not the same as posting false. A decision of just {} does not act at all.
    struct Row {
        const char* what;
        QVariant before, after;
        bool manager;
        ScanDecision expected;
    };
    const QString feedback = QStringLiteral("Feedback");
    // The ideographic comma U+3001 joins the scan text and the feedback text when both are shown.
    const QString comma = QString(QChar(0x3001));
    // Rules to read from the rows: the button post is true when a scan starts, empty for sheet
    // counts, and false whenever the new slice holds a finish, even an old one. A finish is named
    // only when it is new: from sheets(2) to a finish with feedback gives "Done", the comma and
    // "Feedback", but feedback added to an existing finish gives "Feedback" alone. A valid
    // completion deletes the deal file unless a scan is still running. Slices compare by value, so
    // int 2 equals qint64 2.
    const Row rows[] = {
        {"an equal slice does nothing", kScanning, kScanning, false, {}},
        {"an equal slice of other number types does nothing",
         sheets(2),
         scan("scanningSheetsInfo", qint64(2)),
         false,
         {}},
        {"a slice that is no dictionary does nothing", kScanning, QVariant(QStringLiteral("x")), false, {}},
        {"the older manager keeps the area as it is", QVariant(), kScanning, true, {}},
        {"a scan starts", QVariantMap(), kScanning, false, {true, D::busy, "Scanning", true, false}},
        {"0 sheets", kScanning, sheets(0), false, {true, D::busy, "0 sheet scanned", {}, false}},
        {"1 sheet", sheets(0), sheets(1), false, {true, D::busy, "1 sheet scanned", {}, false}},
        {"2 sheets", sheets(1), sheets(2), false, {true, D::busy, "2 sheets scanned", {}, false}},
        {"a scan finishes", sheets(2), kFinished, false, {true, D::finished, "Done", false, false}},
        {"finished from nothing", QVariant(), kFinished, false, {true, D::finished, "Done", false, false}},
        {"a change after the finish goes idle at once",
         kFinished,
         with(kFinished, "DrowOut", QVariantMap{{"drowOutInfo", counts(1, 5)}}),
         false,
         {true, D::idle, "Done", false, false}},
        {"complete while a scan runs keeps the deal file",
         sheets(3),
         complete(sheets(3)),
         false,
         {true, D::busy, "3 sheets scanned", {}, false}},
        {"complete with no scan deletes the deal file",
         QVariantMap(),
         complete({}, 0, 5),
         false,
         {true, D::idle, "", {}, true}},
        {"complete with counts of another type is no completion",
         QVariantMap(),
         with({}, "DrowOut",
              QVariantMap{{"drowOutCompleteInfo", QVariantMap{{"CompleteCount", "3"}, {"TotalCount", 5}}}}),
         false,
         {true, D::idle, "", {}, false}},
        {"complete after the finish deletes it",
         kFinished,
         complete(kFinished),
         false,
         {true, D::idle, "Done", false, true}},
        {"feedback alone",
         QVariantMap(),
         QVariantMap{{"FEEDBACK_STATUS", true}},
         false,
         {true, D::busy, feedback, {}, false}},
        {"feedback at a new finish",
         with(sheets(2), "FEEDBACK_STATUS", true),
         with(kFinished, "FEEDBACK_STATUS", true),
         false,
         {true, D::busyWithFeedbackTimer, "Done" + comma + feedback, false, false}},
        {"feedback while scanning",
         sheets(3),
         with(sheets(3), "FEEDBACK_STATUS", true),
         false,
         {true, D::busy, "3 sheets scanned" + comma + feedback, {}, false}},
        {"feedback after the finish",
         kFinished,
         with(kFinished, "FEEDBACK_STATUS", true),
         false,
         {true, D::busy, feedback, false, false}},
        {"feedback ends",
         QVariantMap{{"FEEDBACK_STATUS", true}},
         QVariantMap{{"FEEDBACK_STATUS", false}},
         false,
         {true, D::idle, "", {}, false}},
        {"feedback of another type counts as none",
         QVariantMap(),
         QVariantMap{{"FEEDBACK_STATUS", "yes"}},
         false,
         {true, D::idle, "", {}, false}},
    };
    for (const Row& row : rows) {
        // The function gets both slices and the manager flag as arguments, so the table needs
        // neither a bar nor a store.
        const ScanDecision got = decide(row.before, row.after, row.manager);
        EXPECT_EQ(got.acts, row.expected.acts) << row.what;
        // Compared as integers, so that a failure prints the numbers of the two displays.
        EXPECT_EQ(int(got.display), int(row.expected.display)) << row.what;
        EXPECT_EQ(got.text, row.expected.text) << row.what;
        EXPECT_EQ(got.scanButtonPost, row.expected.scanButtonPost) << row.what;
        EXPECT_EQ(got.deleteDealFile, row.expected.deleteDealFile) << row.what;
    }
}

TEST(ScanRules, ArabicSheetCountInTheLocalesDigits) {
    installTexts();
    // A default-constructed QLocale is a copy of the current default. It is put back right after
    // decide(), because the default holds for the whole process and later tests read digits and
    // separators.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    const ScanDecision d = decide(QVariant(), sheets(1234), false);
    QLocale::setDefault(before);
    // The sheet count has no group separator: 1234 gives four digits in a row, whereas the
    // contents count 1200 in TheCountText becomes "1,200".
    EXPECT_EQ(d.text, QStringLiteral("\u0661\u0662\u0663\u0664 sheets scanned"));
}

TEST(ScanRules, StateNames) {
    EXPECT_EQ(scanStateTypeFromString("receiptDrowOut"), ScanStateType::receiptDrowOut);
    EXPECT_EQ(toString(ScanStateType::drowOutComplete), "drowOutComplete");
    // A name that is no state gives nullopt instead of falling back to some state.
    EXPECT_EQ(scanStateTypeFromString("ScanStart"), std::nullopt);
}

// ---- the progress files -------------------------------------------------------------------------

TEST(ProgressFiles, WhatTheDealFileRestores) {
    const QString path = dealPath();
    EXPECT_TRUE(path.endsWith("/Quelt/Quvindra Zove/ProgressInfo/FileDrowOutDeal.plist"))
        << path.toStdString();
    struct Row {
        const char* what;
        QVariant file;
        std::optional<QVariantMap> restored;
    };
    // State 0 becomes a completion, 1 and 3 become progress, and 4 restores nothing. Types are
    // strict: the text "0" is not the number 0, INFO has to be a list with an entry, and that
    // entry needs both counts.
    const Row rows[] = {
        {"state 0", deal(0, infoOf(2, 4)),
         QVariantMap{{"DrowOut", QVariantMap{{"drowOutCompleteInfo", counts(2, 4)}}}}},
        {"state 1", deal(1, infoOf(1, 4)),
         QVariantMap{{"DrowOut", QVariantMap{{"drowOutInfo", counts(1, 4)}}}}},
        {"state 3", deal(3, infoOf(0, 9)),
         QVariantMap{{"DrowOut", QVariantMap{{"drowOutInfo", counts(0, 9)}}}}},
        {"state 4", deal(4, infoOf(1, 4)), std::nullopt},
        {"no state", deal(QVariant(), infoOf(1, 4)), std::nullopt},
        {"state as text", deal("0", infoOf(1, 4)), std::nullopt},
        {"an empty INFO", deal(0, QVariantList()), std::nullopt},
        {"INFO of another type", deal(0, QVariantMap{{"COMPLETE_COUNT", 1}, {"TOTAL_COUNT", 2}}),
         std::nullopt},
        {"counts missing", deal(0, QVariantList{QVariantMap{{"COMPLETE_COUNT", 1}}}), std::nullopt},
        {"a top level that is no dictionary", QVariantList{deal(0, infoOf(1, 4))}, std::nullopt},
    };
    for (const Row& row : rows) {
        writePlist(path, row.file);
        EXPECT_EQ(drowOutStateFromFile(path), row.restored) << row.what;
    }
    // The XML breaks off inside the array, so the parser fails. The result is the same nullopt as
    // for a missing file.
    writeFile(path, "<?xml version=\"1.0\"?><plist><dict><key>INFO</key><array>");
    EXPECT_EQ(drowOutStateFromFile(path), std::nullopt) << "damaged";
    QFile::remove(path);
    EXPECT_EQ(drowOutStateFromFile(path), std::nullopt) << "missing";
}

TEST(ProgressFiles, FeedbackOnlyForTheInteger1) {
    const QString path = getFeedbackPlistPath();
    struct Row {
        QVariant status;
        bool feedback;
    };
    // Only the number 1 counts as feedback in the file; 2 and the text "1" do not. The slice
    // differs: there the status is the bool true.
    for (const Row& row :
         {Row{1, true}, Row{2, false}, Row{0, false}, Row{"1", false}, Row{QVariant(), false}}) {
        QVariantMap m;
        // The invalid status of the last row writes an empty dictionary, which tests a missing
        // key.
        if (row.status.isValid()) m.insert("FEEDBACK_STATUS", row.status);
        writePlist(path, m);
        EXPECT_EQ(isFeedbackStatusFile(path), row.feedback) << row.status.toString().toStdString();
    }
    writeFile(path, "garbage");
    EXPECT_FALSE(isFeedbackStatusFile(path));
    QFile::remove(path);
    EXPECT_FALSE(isFeedbackStatusFile(path));
}

TEST(ProgressFiles, AMutatedCorpusRestoresNothingOrAWellShapedState) {
    const QString path = dealPath();
    const QString feedbackPath = getFeedbackPlistPath();
    // A fixed seed repeats the same mutations on the next run, so a failure can be reproduced.
    std::mt19937 random(68);
    const QVariantMap seedDeal = deal(2, infoOf(3, 8));
    for (auto format : {qv::plist::Format::Xml, qv::plist::Format::Binary}) {
        const QByteArray data = qv::plist::toPlistData(seedDeal, format);
        ASSERT_FALSE(data.isEmpty());
        for (int i = 0; i < 400; ++i) {
            QByteArray mutated = data;
            // Three kinds of damage take turns: a cut at a random length, which may be 0, up to
            // four overwritten bytes, and an inserted run of 0 to 15 equal bytes. Of 400 rounds
            // per format, 134 cut and 133 go to each of the others.
            switch (i % 3) {
            case 0:
                mutated.truncate(int(random() % data.size()));
                break;
            case 1:
                for (int k = 0; k < 4; ++k)
                    mutated[int(random() % mutated.size())] = char(random());
                break;
            default:
                mutated.insert(int(random() % mutated.size()),
                               QByteArray(int(random() % 16), char(random())));
            }
            writeFile(path, mutated);
            writeFile(feedbackPath, mutated);
            // The result is ignored, since damaged bytes may give either answer; the call just has
            // to return.
            isFeedbackStatusFile(feedbackPath);
            const auto restored = drowOutStateFromFile(path);
            // Damage may leave a readable file, so a restored state is no error. It must then hold
            // exactly one "DrowOut" entry with two integer counts.
            if (!restored) continue;
            const QVariantMap drowOut = restored->value("DrowOut").toMap();
            // Has to be an ASSERT: first() on an empty map would be undefined.
            ASSERT_EQ(drowOut.size(), 1);
            const QVariantMap c = drowOut.first().toMap();
            EXPECT_TRUE(qv::plist::variantIsInteger(c.value("CompleteCount")));
            EXPECT_TRUE(qv::plist::variantIsInteger(c.value("TotalCount")));
        }
    }
    QFile::remove(path);
    QFile::remove(feedbackPath);
}

TEST(ProgressFiles, OnlyARegularFileIsDeleted) {
    const QString path = dealPath();
    // The path has to be free, because QFile::link() fails when something already exists there.
    QFile::remove(path);
    const QString target = QString::fromStdString(qv::paths::suiteSupportDir()) + "/kept.plist";
    writeFile(target, "x");
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(QFile::link(target, path));
    // A symbolic link is refused, and the next line checks that its target was not deleted through
    // it.
    EXPECT_FALSE(deleteRegularFile(path));
    EXPECT_TRUE(QFile::exists(target));
    // Removes the link itself, not its target, and frees the path for the directory case.
    QFile::remove(path);
    // mkpath() makes a directory under the file's own name, the second thing that must be refused.
    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_FALSE(deleteRegularFile(path));
    QDir().rmdir(path);
    writeFile(path, "x");
    EXPECT_TRUE(deleteRegularFile(path));
    EXPECT_FALSE(QFile::exists(path));
}

// ---- the bar over the real store ---------------------------------------------------------------

namespace {

qv::redux::StorePtr<qv::redux::StateDict> store() {
    return qv::redux::QVStore::shared();
}

// Returns an invalid QVariant both when the store has no state yet and when the slice is absent;
// TearDown relies on the latter.
QVariant scanSlice() {
    const auto state = store()->currentState();
    return state ? state->value("ScanState") : QVariant();
}

// May return before the store has reduced the action, so settle() has to follow before slice or
// bar are read.
void dispatchScan(const QVariantMap& payload) {
    store()->dispatch(qv::redux::makeAction<qv::redux::BaseAction>(QLatin1String(kSetScanStateType),
                                                                   QStringLiteral("ScanState"), payload));
}

// Records the toolbar's posts of "isScanButtonEnabled".
struct ToolbarStub {
    ToolbarStub() {
        token = qv::NotificationCenter::defaultCenter().addObserver(
            "isScanButtonEnabled", nullptr, [this](const qv::Notification& n) {
                // The lock guards the list between the thread that posts and the one that calls
                // seen(), which returns a copy.
                std::lock_guard lock(mutex);
                posts << n.userInfo.value("scanStatus");
            });
    }
    // The observer captures this, so it has to be removed before the stub is gone.
    ~ToolbarStub() { qv::NotificationCenter::defaultCenter().removeObserver(token); }
    QVariantList seen() {
        std::lock_guard lock(mutex);
        return posts;
    }
    std::mutex mutex;
    QVariantList posts;
    qv::ObserverToken token = 0;
};

// Empties the "ScanState" slice between tests: the slice outlives the bar's reducer, and the store
// lives as long as the program. Installed once; it also keeps the reducer list from becoming empty.
constexpr char kResetType[] = "test-reset-scan-state";
void installResetReducer() {
    // The static local appends the reducer on the first call only, although each SetUp calls this
    // function. A failed append stays false and so fails the check in later calls too.
    static const bool installed = store()->appendReducers({qv::redux::Reducer<qv::redux::StateDict>::make(
        QStringLiteral("TestReset"),
        [](const std::optional<qv::redux::StateDict>& state,
           const qv::redux::Action& action) -> std::optional<qv::redux::StateDict> {
            // Other actions, and a store without state, pass through unchanged.
            if (!state || action.type() != QLatin1String(kResetType)) return state;
            qv::redux::StateDict s = *state;
            s.remove(QStringLiteral("ScanState"));
            return s;
        })});
    ASSERT_TRUE(installed);
}

// Waits until the store has reduced everything dispatched so far and the GUI thread has run what
// the bar queued for it.
void settle() {
    // The order matters. The empty block returns once the queue has worked through what was
    // dispatched earlier, so whatever the bar queued for the GUI thread is already posted. The
    // marker below is posted after it and therefore runs after it; posted first, it could overtake
    // the bar's call.
    qv::redux::QVStore::SharedStoreInfo::queue()->sync([] {});
    // Shared with the queued lambda, because a timed-out wait returns from here while the lambda
    // may still be pending; a reference to a local would then dangle.
    auto done = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        kApp, [done] { *done = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(waitUntil([&] { return *done; }, 20000));
}

class BarTest : public ::testing::Test {
protected:
    void SetUp() override {
        installTexts();
        installResetReducer();
        QFile::remove(dealPath());
        QFile::remove(getFeedbackPlistPath());
        // The selected contents are kept in the defaults, so a selection left by another test
        // would otherwise show up in the count text.
        qv::Defaults::standard()->remove(MainWindowDefaultsKey::SelectedContens);
    }
    void TearDown() override {
        // The bar goes first, so that it does not react to the reset below, and while the list its
        // signal handler appends to still exists.
        bar.reset();
        store()->dispatch(qv::redux::makeAction<qv::redux::BaseAction>(QLatin1String(kResetType),
                                                                       QStringLiteral("TestReset")));
        settle();
        // Confirms that the next test starts without a slice, since an equal slice would make the
        // bar do nothing.
        EXPECT_FALSE(scanSlice().isValid());
    }
    // Builds the bar and waits until it has applied what the progress files restore, so a test
    // that needs a restored state must write the files first. States shown during loading are
    // recorded and then cleared, which lets the tests count from zero.
    void load() {
        bar = std::make_unique<QVHMainWndBottomViewCtl>();
        bar->resize(700, QVHMainWndBottomViewCtl::kHeight);
        connect();
        bar->show();
        ASSERT_TRUE(bar->isViewLoaded());
        settle();
        shown.clear();
    }
    void connect() {
        QObject::connect(bar.get(), &QVHMainWndBottomViewCtl::scanStateShown,
                         [this](ScanDisplay d, const QString& t) { shown << qMakePair(int(d), t); });
    }
    // Dispatches and waits until the bar has shown the change.
    void change(const QVariantMap& payload) {
        dispatchScan(payload);
        settle();
    }
    bool busyShown() {
        // The layer is null after the animation has been removed, so it is tested before
        // isRunning() is called.
        AnimationsLayer* layer = animationsLayer(bar->quvIndraProgress);
        return bar->quvIndraProgress->isVisible() && layer && layer->isRunning();
    }
    std::unique_ptr<QVHMainWndBottomViewCtl> bar;
    QList<QPair<int, QString>> shown;
};

} // namespace

TEST_F(BarTest, AScanRunsThroughTheAreaAndTheToolbar) {
    ToolbarStub toolbar;
    load();
    change(kScanning);
    EXPECT_TRUE(busyShown());
    EXPECT_EQ(bar->quvIndraState->text(), "Scanning");
    change(sheets(2));
    EXPECT_EQ(bar->quvIndraState->text(), "2 sheets scanned");
    change(kFinished);
    EXPECT_FALSE(bar->quvIndraProgress->isVisible());
    // The finish removes the animation layer altogether and does not merely hide the view.
    EXPECT_EQ(animationsLayer(bar->quvIndraProgress), nullptr);
    EXPECT_TRUE(bar->finishView()->isVisible());
    EXPECT_EQ(bar->quvIndraState->text(), "Done");
    ASSERT_NE(bar->pendingTimer(), nullptr);
    // The hide timer fires when the slice stays as it is.
    EXPECT_TRUE(waitUntil([&] { return !bar->finishView()->isVisible(); }, 20000));
    EXPECT_FALSE(bar->quvIndraState->isVisible());
    // Two posts for three changes: the start posts true and the finish false, while the sheet
    // count in between posts nothing. Hiding by the timer adds none.
    EXPECT_EQ(toolbar.seen(), QVariantList({true, false}));
}

TEST_F(BarTest, AnEqualChangeKeepsThePendingTimerAndAnotherCancelsIt) {
    load();
    change(kFinished);
    QTimer* timer = bar->pendingTimer();
    ASSERT_NE(timer, nullptr);
    // The same finish again leaves the slice equal: nothing is shown, the timer runs on.
    dispatchScan(kFinished);
    settle();
    EXPECT_EQ(bar->pendingTimer(), timer);
    EXPECT_EQ(shown.size(), 1);
    // The payload is merged into the slice, so the finish is still there beside the new progress.
    // That is a change after the finish, which goes idle at once.
    dispatchScan({{"DrowOut", QVariantMap{{"drowOutInfo", counts(1, 5)}}}});
    settle();
    ASSERT_EQ(shown.size(), 2);
    // The timer is cancelled, so it cannot hide something that is shown later.
    EXPECT_EQ(bar->pendingTimer(), nullptr);
    EXPECT_EQ(shown.last().first, int(ScanDisplay::idle));
    EXPECT_FALSE(bar->finishView()->isVisible());
    EXPECT_FALSE(bar->quvIndraState->isVisible());
}

TEST_F(BarTest, AStateThatBeganBeforeTheStartIsShown) {
    // The engine was feeding back and drawing out a scan of receipts before the application started.
    writePlist(getFeedbackPlistPath(), QVariantMap{{"FEEDBACK_STATUS", 1}});
    writePlist(dealPath(), deal(3, infoOf(2, 7)));
    load();
    EXPECT_TRUE(busyShown());
    // The restored progress of 2 out of 7 has no text of its own, so the feedback text stands
    // alone.
    EXPECT_EQ(bar->quvIndraState->text(), "Feedback");
    EXPECT_EQ(scanSlice().toMap().value("DrowOut"), QVariantMap({{"drowOutInfo", counts(2, 7)}}));
    // State 3 is restored as progress, not as a completion, so the deal file is kept.
    EXPECT_TRUE(QFile::exists(dealPath()));
}

TEST_F(BarTest, ARestoredCompletionDeletesTheDealFileAtOnce) {
    writePlist(dealPath(), deal(0, infoOf(5, 5)));
    load();
    EXPECT_FALSE(QFile::exists(dealPath()));
    // The file is gone, but the slice keeps the counts 5 of 5 that were read from it.
    EXPECT_EQ(scanSlice().toMap().value("DrowOut"), QVariantMap({{"drowOutCompleteInfo", counts(5, 5)}}));
}

TEST_F(BarTest, CompletionWhileScanningKeepsTheDealFile) {
    load();
    change(kScanning);
    // Written after load(), so the bar does not restore it; the completion arrives through the
    // store instead.
    writePlist(dealPath(), deal(0, infoOf(1, 1)));
    // Only "DrowOut" is sent, yet the running "Scan" from before is still in the slice and keeps
    // the file.
    change(complete({}, 1, 1));
    EXPECT_TRUE(QFile::exists(dealPath()));
    // The completion is still in the slice, so the change that ends the scan now deletes the file.
    change(kFinished);
    EXPECT_FALSE(QFile::exists(dealPath()));
}

TEST_F(BarTest, TheOlderManagerFreezesTheArea) {
    load();
    bar->bNewManagerInstalled = true;
    change(kScanning);
    // The store takes the change as usual; only the area ignores it, so no state is reported and
    // both views stay hidden.
    EXPECT_EQ(scanSlice().toMap().value("Scan"), kScanning.value("Scan"));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(bar->quvIndraProgress->isVisible());
    EXPECT_FALSE(bar->quvIndraState->isVisible());
    bar->bNewManagerInstalled = false;
}

TEST_F(BarTest, TheCountText) {
    load();
    // On the GUI thread the observer runs inside post(), which is why the text can be checked on
    // the next line.
    auto post = [](const QVariant& object) {
        qv::NotificationCenter::defaultCenter().post("updateContentSelState", nullptr, {{"object", object}});
    };
    post(QVariantMap{{"contentsCount", 1200}, {"selectCount", 3}});
    EXPECT_EQ(bar->contentSelState->text(), "1,200 items, 3 selected");
    // The content list's selection of 2 while 3 are counted: 5 listed, 2 selected, before the
    // selection has reached the defaults file.
    auto& selection = QVHSelectionDefaults::shared();
    selection.setIds(GroupingDefaultsKey::SelectedContens, {"a", "b"});
    // Proves that the 2 below comes from the selection in memory, since it has not been written
    // yet.
    ASSERT_TRUE(selection.hasPendingWrite());
    post(QVariantMap{{"contentsCount", 5}});
    EXPECT_EQ(bar->contentSelState->text(), "5 items, 2 selected");
    selection.flush();
    post(QVariantMap{{"isselectHidden", true}});
    EXPECT_EQ(bar->contentSelState->text(), "5 items");
    // A count of -1 empties the text but does not replace the stored count: the next post names no
    // contentsCount and shows 5 again.
    post(QVariantMap{{"contentsCount", -1}});
    EXPECT_EQ(bar->contentSelState->text(), "");
    post(QVariantMap{{"selectCount", 1}, {"isselectHidden", false}});
    EXPECT_EQ(bar->contentSelState->text(), "5 items, 1 selected");
    // An object that is no dictionary empties the text as well. The selected count of 1 outlives
    // it, as the 7 items below show.
    post(QStringLiteral("not a dictionary"));
    EXPECT_EQ(bar->contentSelState->text(), "");
    // From another thread the text changes on the GUI thread.
    std::thread([&] { post(QVariantMap{{"contentsCount", 7}}); }).join();
    // The posting thread has already ended here, but the text changes only once this thread's
    // event loop runs.
    EXPECT_TRUE(waitUntil([&] { return bar->contentSelState->text() == "7 items, 1 selected"; }, 20000));
    // One content is one item.
    post(QVariantMap{{"contentsCount", 1}, {"selectCount", 1}});
    // The total decides between singular and plural.
    EXPECT_EQ(bar->contentSelState->text(), "1 item, 1 selected");
    post(QVariantMap{{"isselectHidden", true}});
    EXPECT_EQ(bar->contentSelState->text(), "1 item");
}

TEST_F(BarTest, TheBusyAnimationStepsClockwiseAndStopsWhileHidden) {
    QLabel view;
    view.resize(16, 16);
    view.show();
    AnimationsLayer* layer = startAnimations(&view);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->stepInterval(), 311);
    EXPECT_TRUE(layer->isRunning());
    std::vector<double> angles;
    // Nine steps of 40 degrees make a full turn, so the tenth angle is 0 again and not -360. The
    // steps are made by calling advance(), and no events are processed in the loop, so the layer's
    // own timer cannot add one.
    for (int i = 0; i < 10; ++i) {
        angles.push_back(layer->currentAngle());
        layer->advance();
    }
    EXPECT_EQ(angles, std::vector<double>({0, -40, -80, -120, -160, -200, -240, -280, -320, 0}));
    view.hide();
    EXPECT_FALSE(layer->isRunning());
    view.show();
    EXPECT_TRUE(layer->isRunning());
    // Moves the layer off its first step, so that step 0 below shows a new start.
    layer->advance();
    // A new start replaces the running animation and begins at the first step.
    EXPECT_EQ(startAnimations(&view)->currentStep(), 0);
    // A single layer is left among the children, so the replaced one was really deleted.
    EXPECT_EQ(view.findChildren<AnimationsLayer*>().size(), 1);
    removeAllAnimations(&view);
    EXPECT_EQ(animationsLayer(&view), nullptr);
}

TEST(ProgressView, OneIndicatorCentred) {
    QWidget host;
    host.resize(400, 300);
    // A child on the stack has to be declared after its parent. It is then destroyed first and
    // leaves the parent's child list; the other way round, the parent would delete an object it
    // does not own on the heap.
    QVHProgressViewCtl overlay(&host);
    overlay.setGeometry(host.rect());
    host.show();
    ASSERT_TRUE(overlay.indicatorView);
    EXPECT_EQ(overlay.indicatorView->geometry().center(), overlay.rect().center());
}

// ---- end to end through the shell's handlers ----------------------------------------------------

namespace {

// Connects the broadcast handlers to the real store and the real notification centre, so a bus
// message takes the same way to the bar as a dispatch in the tests above.
class StoreEnvironment : public app::BroadcastEnvironment {
public:
    bool dispatch(const qv::redux::ActionPtr& action) override { return app::dispatchToMainStore(action); }
    void post(const QString& name, const QVariant& object, const QVariantMap& userInfo) override {
        app::postInAppNotification(name, object, userInfo, nullptr);
    }
};

// The peer is given this path on its command line, so the messages have to be written before it is
// started.
QString sendFile(const char* name, const QVariantList& messages) {
    const QString path = QString::fromStdString(qv::testing::testRoot()) + "/" + name;
    qv::plist::writePlist(path, messages, qv::plist::Format::Xml);
    return path;
}

} // namespace

TEST_F(BarTest, BroadcastsOfTheDaemonAndTheEngineReachTheBar) {
    // Starts at -1, so the check below also fails when the handler has not been called by then.
    int code = -1;
    qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
    ASSERT_EQ(code, 0);
    // Declared before the handlers, which are built on it, so it is destroyed after them.
    StoreEnvironment env;
    app::BroadcastHandlers handlers(env);
    handlers.install(qvCommunicateClient());
    ToolbarStub toolbar;
    // Has to come before the first peer starts, because it clears the recorded states that are
    // counted below.
    load();

    const QString device =
        sendFile("device.plist", {QVariantMap{{"ACTION", "ACTION_SCANNING_INFO"}, {"ScanningInfo", 1}},
                                  QVariantMap{{"ACTION", "ACTION_SCANNING_SHEETS"}, {"Sheets", 1}},
                                  QVariantMap{{"ACTION", "ACTION_SCANNING_SHEETS"}, {"Sheets", 2}},
                                  QVariantMap{{"ACTION", "ACTION_SCANNING_FINISHED"}}});
    qv::testing::BusPeer daemon(
        "QvhResident", {"--name", "QVXPC_PROCESS_DEVICE", "--send-file", "QVXPC_PROCESS_DAZU:" + device});
    ASSERT_TRUE(daemon.ready());
    // Four messages give four shown states. Waiting for them here fixes the order, as the second
    // peer starts only afterwards.
    ASSERT_TRUE(waitUntil([&] { return shown.size() == 4; }, 20000));

    // Written after loading, so only the engine's completion message can lead to its deletion.
    writePlist(dealPath(), deal(0, infoOf(2, 2)));
    const QString engine =
        sendFile("engine.plist", {QVariantMap{{"ACTION", "ACTION_FILE_DROWOUT_DEAL"},
                                              {"DROWOUT_STATE_TYPE", 0},
                                              {"INFO", infoOf(2, 2)}},
                                  QVariantMap{{"ACTION", "ACTION_FEEDBACK"}, {"FEEDBACK_STATUS", true}}});
    qv::testing::BusPeer registerPeer(
        "QvhRegister", {"--name", "QVXPC_PROCESS_DBREGISTE", "--send-file", "QVXPC_PROCESS_DAZU:" + engine});
    ASSERT_TRUE(registerPeer.ready());
    ASSERT_TRUE(waitUntil([&] { return shown.size() == 6; }, 20000));

    using D = ScanDisplay;
    // The idle entry has an empty text, although decide() returns "Done" for a completion after a
    // finish.
    const QList<QPair<int, QString>> expected = {{int(D::busy), "Scanning"},
                                                 {int(D::busy), "1 sheet scanned"},
                                                 {int(D::busy), "2 sheets scanned"},
                                                 {int(D::finished), "Done"},
                                                 {int(D::idle), ""},
                                                 {int(D::busy), "Feedback"}};
    EXPECT_EQ(shown, expected);
    EXPECT_FALSE(QFile::exists(dealPath())) << "the completion deletes the deal file";
    // The start posts true and the sheet counts post nothing. The finish, the completion and the
    // feedback post false one after another, because the slice still holds the finish in the last
    // two.
    EXPECT_EQ(toolbar.seen(), QVariantList({true, false, false, false}));
    // The client outlives this test, while handlers and environment are locals. Without
    // unregistering, a later broadcast could call into destroyed objects.
    for (const QString& name : app::BroadcastHandlers::names())
        qvCommunicateClient().unRegisterNotice(qvCommunicateClient().notificationID(name));
}
