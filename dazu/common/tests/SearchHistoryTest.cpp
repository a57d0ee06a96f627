// The search history in the private home, the content list's view model against the real store, and
// damaged status, history and selection files.
#include "dazu/common/CLCommon.h"
#include "dazu/common/QVHFileListDataModel.h"
#include "dazu/common/QVHSearchViewCommon.h"
#include "dazu/state/MainWindowServices.h"

#include "QVDispatch/SerialQueue.h"
#include "QVReduxKit/SharedStore.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusTestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

using namespace qv::dazu;
using qv::testing::waitUntil;

namespace {

// Exercises files kept under the application's folder, then a list model fed by the shared store.
// The map built here, one empty list per history kind, is the answer expected whenever the history
// file is absent or is not a dictionary. The fixture's tests start with the folder deleted. The
// damaged-file test stands outside the fixture and makes its own folders, while the model test
// touches no files and works through a reducer it adds to the store.
QVariantMap defaults() {
    QVariantMap d;
    for (const char* kind : kSearchHistoryKinds)
        d.insert(kind, QVariantList());
    return d;
}

class SearchHistoryTest : public ::testing::Test {
protected:
    // Cleaning happens before each test rather than after, so a test that stopped early cannot
    // affect the next one.
    void SetUp() override { QDir(getQuvindraDazuFolderPath()).removeRecursively(); }
};

TEST_F(SearchHistoryTest, TheFirstWriteMakesTheFolderOnlyInsideTheApplicationsFolder) {
    EXPECT_EQ(getSearchHistoryFromLocalFile(), defaults());
    const QVariantMap history{
        {"Keyword", QVariantList{QVariantMap{
                        {"content", "tax"}, {"isSelectSuggestion", false}, {"isSingleKeyword", true}}}}};
    upDateSearchHistoryToLocalFile(history);
    // The write gave up because the parent folder is missing. The same call succeeds once that
    // folder exists, and then makes the history folder itself.
    EXPECT_FALSE(QFileInfo::exists(getSearchHistoryFolderPath())); // no application folder
    ASSERT_TRUE(QDir().mkpath(getQuvindraDazuFolderPath()));
    upDateSearchHistoryToLocalFile(history);
    EXPECT_TRUE(QFileInfo::exists(getSearchHistoryFilePath()));
    // Only "Keyword" comes back: missing kinds are not added.
    EXPECT_EQ(getSearchHistoryFromLocalFile(), history);
    // Another property list in the folder never stands in for the history.
    ASSERT_TRUE(qv::plist::writePlist(getSearchHistoryFolderPath() + "/a.plist",
                                      QVariantMap{{"Title", QVariantList{}}}, qv::plist::Format::Xml));
    EXPECT_EQ(getSearchHistoryFromLocalFile(), history);
    // The file is a readable property list, but its root is a list, so the defaults come back
    // instead.
    ASSERT_TRUE(
        qv::plist::writePlist(getSearchHistoryFilePath(), QVariantList{1, 2}, qv::plist::Format::Xml));
    EXPECT_EQ(getSearchHistoryFromLocalFile(), defaults());
}

TEST_F(SearchHistoryTest, WritesWhileTypingAreCoalesced) {
    ASSERT_TRUE(QDir().mkpath(getQuvindraDazuFolderPath()));
    {
        // The delay is far longer than this block takes, so the timer cannot write the file and
        // only destruction can.
        QVHSearchHistoryWriter writer(60000);
        writer.schedule({{"Keyword", QVariantList{QVariantMap{{"content", "t"}}}}});
        writer.schedule({{"Keyword", QVariantList{QVariantMap{{"content", "ta"}}}}});
        EXPECT_FALSE(QFileInfo::exists(getSearchHistoryFilePath()));
        EXPECT_TRUE(writer.hasPending());
    } // destruction writes the last one
    EXPECT_EQ(getSearchHistoryFromLocalFile().value("Keyword").toList().value(0).toMap().value("content"),
              "ta");
    QVHSearchHistoryWriter quick(10);
    // This map replaces the whole file. The "Keyword" entry written above must be gone afterwards,
    // not merged with "Title".
    quick.schedule({{"Title", QVariantList{}}});
    // The history is read straight after this wait, so the pending state may clear only once the
    // file is written.
    ASSERT_TRUE(waitUntil([&] { return !quick.hasPending(); }, 10000));
    EXPECT_EQ(getSearchHistoryFromLocalFile(), (QVariantMap{{"Title", QVariantList{}}}));
}

// Mutations of valid files: every damaged file gives the default answer or a well-formed one.
TEST(DamagedFiles, StatusHistoryAndSelectionFilesGiveTheirDefaults) {
    ASSERT_TRUE(QDir().mkpath(getSearchHistoryFolderPath()));
    QDir().mkpath(QFileInfo(getResidentStatusPlistPath()).path());
    // Status and selection are binary while the history is XML, so the damage reaches both
    // formats.
    const QByteArray status =
        qv::plist::toPlistData(QVariantMap{{"ScanStatus", 1}}, qv::plist::Format::Binary);
    const QByteArray history = qv::plist::toPlistData(
        QVariantMap{{"Keyword", QVariantList{QVariantMap{{"content", "a"}}}}}, qv::plist::Format::Xml);
    const QByteArray selection = qv::plist::toPlistData(
        QVariantMap{{"FILE_SELECTED_OBJECTIDS", QVariantList{"x-qvstore://A/Content/p1"}}},
        qv::plist::Format::Binary);
    // The fixed seed repeats the same sequence of edits on each run, so a failing round can be
    // reproduced.
    QRandomGenerator random(57);
    // The data is passed by value, so each round damages a fresh copy of the valid file and edits
    // do not build up between rounds.
    auto mutate = [&](QByteArray data) {
        const int edits = 1 + int(random.bounded(4));
        // Makes 1 to 4 edits. Truncating at position 0 empties the data, and the loop must then
        // stop because no position is left to pick.
        for (int e = 0; e < edits && !data.isEmpty(); ++e) {
            const int at = int(random.bounded(data.size()));
            switch (random.bounded(3)) {
            case 0:
                data[at] = char(random.bounded(256));
                break;
            case 1:
                data.truncate(at);
                break;
            default:
                data.insert(at, char(random.bounded(256)));
            }
        }
        return data;
    };
    // The local file object closes when the lambda returns, which flushes the bytes before the
    // functions under test open the path.
    auto write = [](const QString& path, const QByteArray& data) {
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(data);
    };
    const QString selPath = getQuvindraDazuFolderPath() + "/selection.plist";
    for (int i = 0; i < 300; ++i) {
        write(getResidentStatusPlistPath(), mutate(status));
        const QVariant s = qv::plist::readPlist(getResidentStatusPlistPath());
        // The expected answer comes from the damaged file itself, since an edit may leave it
        // readable: a status changed from 1 to 2 must give false. Text is ruled out explicitly
        // because "1" would convert to the number 1.
        const bool one = s.toMap().value("ScanStatus").typeId() != QMetaType::QString &&
                         qv::plist::variantIsInteger(s.toMap().value("ScanStatus")) &&
                         s.toMap().value("ScanStatus").toLongLong() == 1;
        EXPECT_EQ(isScanningStatus(), one);

        write(getSearchHistoryFilePath(), mutate(history));
        const QVariant h = qv::plist::readPlist(getSearchHistoryFilePath());
        const QVariantMap got = getSearchHistoryFromLocalFile();
        // A dictionary that survives the damage is returned as it stands, even if its content
        // changed, for instance from "a" to "b". Any other result of reading must give the
        // defaults.
        if (h.typeId() == QMetaType::QVariantMap)
            EXPECT_EQ(got, h.toMap());
        else
            EXPECT_EQ(got, defaults());

        write(selPath, mutate(selection));
        // Damage may change or remove identifiers, so only the form of those returned is checked.
        // An empty result passes.
        for (const QString& id : getFileObjectIDFromPlist(selPath))
            EXPECT_TRUE(isValidStoreObjectId(id)) << id.toStdString();
    }
}

TEST(FileListDataModel, FollowsTheStoreOnTheGuiThread) {
    const auto store = qv::redux::QVStore::shared();
    ASSERT_TRUE(store);
    // The reducer puts an empty file list in its slice until the test's action arrives, and that
    // action's payload then replaces the list.
    auto reducer = qv::redux::Reducer<qv::redux::StateDict>::make(
        "FilesProbe", [](const std::optional<qv::redux::StateDict>& state, const qv::redux::Action& action) {
            qv::redux::StateDict s = state.value_or(qv::redux::StateDict());
            if (action.type() == "##Test-SetFiles##")
                s.insert("FilesProbe", QVariantMap{{"files", action.payload()}});
            else if (!s.contains("FilesProbe"))
                s.insert("FilesProbe", QVariantMap{{"files", QVariantList()}});
            return std::optional<qv::redux::StateDict>(s);
        });
    ASSERT_TRUE(store->appendReducers({reducer}));
    QVHFileListDataModelDict model;
    EXPECT_TRUE(model.Files.isEmpty());
    int calls = 0;
    bool onGui = true;
    model.connect(store, {{"Files", "FilesProbe.files"}}, [&](const QVariantMap& props) {
        ++calls;
        // Once one call arrives on another thread the flag stays false, so a later correct call
        // cannot hide it.
        onGui = onGui && QThread::currentThread() == QCoreApplication::instance()->thread();
        // Each call carries the full list, so without clearing first a repeated delivery would
        // double the entries.
        model.Files.clear();
        for (const QVariant& f : props.value("Files").toList())
            model.Files << f.toMap();
    });
    const QVariantList files{QVariantMap{{"contentId", "a"}}, QVariantMap{{"contentId", "b"}}};
    store->dispatch(qv::redux::makeAction<qv::redux::BaseAction>("##Test-SetFiles##", "FilesProbe", files));
    // Waits for the content rather than for a call, because a call carrying the initial empty list
    // would not be enough.
    ASSERT_TRUE(waitUntil([&] { return model.Files.size() == 2; }, 10000));
    EXPECT_TRUE(onGui);
    EXPECT_EQ(model.Files.at(1).value("contentId"), "b");
    model.unConnectFromStore();
    // Counted after disconnecting, so any later increase means the store still reaches the model.
    const int before = calls;
    store->dispatch(
        qv::redux::makeAction<qv::redux::BaseAction>("##Test-SetFiles##", "FilesProbe", QVariantList()));
    // The condition is never true, so this waits its full time and gives a stray delivery the
    // chance to show up.
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(calls, before);
    // The store's list is now empty, yet the model keeps the two entries it held when it was
    // disconnected.
    EXPECT_EQ(model.Files.size(), 2);
}

} // namespace
