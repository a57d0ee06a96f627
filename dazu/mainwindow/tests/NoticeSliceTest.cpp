// The "Notices" slice over the real shared store: the initial list, actions for no reducer, Remove
// and Read by identity, Empty without a folder, Create superseding and capping, LoadInitState
// replacing, and the selector.
#include "NoticeTestSupport.h"

#include "QVReduxKit/Listener.h"

#include <typeinfo>

using namespace qv::dazu;
using namespace notice_test;
using qv::redux::BaseAction;
using qv::redux::makeAction;

namespace {

// The store is shared by all tests in the program, so both the folders and the slice are cleared
// before and after each test. Otherwise notices from one test would be counted in the next.
class NoticeSlice : public ::testing::Test {
protected:
    void SetUp() override {
        clearFolders();
        resetSlice();
    }
    void TearDown() override {
        resetSlice();
        clearFolders();
    }
};

// Builds a bare action without going through QVHNoticeActionCreator, so a test can choose any
// payload and reducer name, including wrong ones.
qv::redux::ActionPtr noticeAction(QVHNoticeActionType type, const QVariant& payload,
                                  const QString& reducer = QStringLiteral("Notices")) {
    return makeAction<BaseAction>(rawValue(type), reducer, payload);
}

// Wraps the list under its own metatype. A QVariantList is a different payload type, and the first
// test relies on that difference.
QVariant listOf(const QVHNoticeFileList& notices) {
    return QVariant::fromValue(notices);
}

} // namespace

// Calls initialState directly first: no state stays no state, a state without "Notices" gains an
// empty typed list, and an existing entry is left as it is. The rest goes through the store.
TEST_F(NoticeSlice, TheInitialListAndActionsForNoReducer) {
    using R = QVHNoticeReducer;
    const BaseAction init(QLatin1String(qv::redux::ActionTypes::Init), QString());
    EXPECT_EQ(R::initialState(std::nullopt, init), std::nullopt);
    const auto fresh = R::initialState(qv::redux::StateDict{{"Other", 1}}, init);
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(noticesOf(fresh->value("Notices")).isEmpty());
    EXPECT_EQ(fresh->value("Notices").metaType(), QMetaType::fromType<QVHNoticeFileList>());
    const qv::redux::StateDict holding{{"Notices", "anything"}};
    EXPECT_EQ(R::initialState(holding, init), holding) << "an existing entry is kept, whatever it is";

    // Over the store: installing another reducer runs the initial action again and keeps the list.
    const auto notice = writtenNotice(QVHNoticeType::ocrError, at(1));
    dispatch(noticeAction(QVHNoticeActionType::LoadInitState, listOf({notice})));
    ASSERT_TRUE(store()->appendReducers({qv::redux::DummyReducer().reducer()}));
    settle();
    EXPECT_EQ(slice(), QVHNoticeFileList{notice});

    for (QVHNoticeActionType type :
         {QVHNoticeActionType::LoadInitState, QVHNoticeActionType::Create, QVHNoticeActionType::Remove,
          QVHNoticeActionType::Empty, QVHNoticeActionType::Read}) {
        // Remove and Read get a single notice, the other types a list. Each payload thus has the
        // form its action expects, and only the missing reducer name can be the reason that
        // nothing changes.
        const QVariant payload = type == QVHNoticeActionType::Remove || type == QVHNoticeActionType::Read
                                     ? QVariant::fromValue(notice)
                                     : listOf({});
        dispatch(noticeAction(type, payload, QString()));
        EXPECT_EQ(slice(), QVHNoticeFileList{notice}) << rawValue(type).toStdString();
    }
    // Payloads of the wrong type change nothing either.
    dispatch(noticeAction(QVHNoticeActionType::Remove, QStringLiteral("x")));
    // A generic list with one element is refused, whereas the empty one sent below is accepted.
    dispatch(noticeAction(QVHNoticeActionType::Empty, QVariantList{1}));
    dispatch(noticeAction(QVHNoticeActionType::LoadInitState, QVariantList()));
    EXPECT_EQ(slice(), QVHNoticeFileList{notice});
    dispatch(noticeAction(QVHNoticeActionType::Empty, QVariantList()));
    EXPECT_TRUE(slice().isEmpty()) << "an empty array of any element type empties it";
}

TEST_F(NoticeSlice, RemoveAndReadActOnTheRecordGiven) {
    const auto written = writtenNotice(QVHNoticeType::ocrError, at(1));
    const auto other = writtenNotice(QVHNoticeType::dataConvert, at(2));
    // Loading the same file twice gives two separate objects. first[0] and second[0] share a file
    // but not an identity, which the rest of the test depends on.
    const QVHNoticeFileList first = loadNotices({written->noticeFileName(), other->noticeFileName()}, {});
    const QVHNoticeFileList second = loadNotices({written->noticeFileName()}, {});
    ASSERT_EQ(first.size(), 2);
    ASSERT_EQ(second.size(), 1);
    dispatch(noticeAction(QVHNoticeActionType::LoadInitState, listOf(first)));

    // Read keeps order and length and holds a base-class copy.
    dispatch(QVHNoticeActionCreator::read(first[0]));
    QVHNoticeFileList now = slice();
    ASSERT_EQ(now.size(), 2);
    EXPECT_NE(now[0], first[0]);
    // Dereferencing makes typeid report the dynamic type, so this proves the copy is a plain
    // QVHNoticeFile. Its type() string still says which kind of notice it is.
    EXPECT_EQ(typeid(*now[0]), typeid(QVHNoticeFile));
    EXPECT_EQ(now[0]->type(), "ocrError");
    EXPECT_TRUE(now[0]->isHasRead());
    EXPECT_EQ(now[1], first[1]);
    // The flag is checked at three levels: as a real boolean in the property list, through the
    // notice reader, and on a freshly loaded object.
    EXPECT_EQ(qv::plist::readPlist(*written->filePath()).toMap().value("IsHasRead").typeId(),
              QMetaType::Bool);
    EXPECT_TRUE(notice::readDataFromPath(*written->filePath()).value("IsHasRead").toBool());
    EXPECT_EQ(loadNotices({written->noticeFileName()}, {}).at(0)->isHasRead(), true) << "read across runs";

    // Reading another object made from the same file leaves the list alone.
    const auto before = slice();
    // The creator still returns an action here, since the file exists, but the reducer finds no
    // entry that is this very object.
    dispatch(QVHNoticeActionCreator::read(second[0]));
    EXPECT_EQ(slice(), before);

    // Remove of a record not listed: its files are gone, the list stays.
    dispatch(QVHNoticeActionCreator::remove(second[0]));
    EXPECT_EQ(slice(), before);
    EXPECT_FALSE(QFile::exists(*written->filePath()));
    EXPECT_EQ(QVHNoticeActionCreator::remove(second[0]), nullptr) << "no file: no action";
    // The capture has to start before the call that prints, and fetching the text ends it.
    // before[0] is still listed although its file was deleted above, so read has nothing to work
    // on and returns null.
    testing::internal::CaptureStdout();
    EXPECT_EQ(QVHNoticeActionCreator::read(before[0]), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("fail to read notice!"), std::string::npos);

    // Read replaced only the first entry, so first[1] is still the object held in the slice and
    // can be removed by identity.
    dispatch(QVHNoticeActionCreator::remove(first[1]));
    EXPECT_EQ(slice(), QVHNoticeFileList{before[0]});
}

TEST_F(NoticeSlice, EmptyWithoutAFolderChangesNothing) {
    const auto notice = writtenNotice(QVHNoticeType::ocrError, at(1));
    dispatch(noticeAction(QVHNoticeActionType::LoadInitState, listOf({notice})));
    // Deletes the file behind the listed notice but not its entry, so the slice can show whether a
    // failed empty() touches it.
    clearFolders();
    testing::internal::CaptureStdout();
    EXPECT_EQ(QVHNoticeActionCreator::empty(), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("fail to empty notices folder!"),
              std::string::npos);
    EXPECT_EQ(slice(), QVHNoticeFileList{notice});

    // These two writes bring both folders back. The new notice is never put in the slice, so
    // empty() is seen to clear the folders themselves and not just the files of listed notices.
    writtenNotice(QVHNoticeType::ocrError, at(2));
    writeRaw(ocrFolder() + "/Notice_0001.ocrerr", "log");
    dispatch(QVHNoticeActionCreator::empty());
    EXPECT_TRUE(slice().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(noticeFolder()));
    EXPECT_FALSE(QFileInfo::exists(ocrFolder()));
}

// The list starts as addUserFolder, ocrError. Creating another addUserFolder notice drops the old
// one together with its file and appends the new one, which leaves ocrError first.
TEST_F(NoticeSlice, CreateSupersedesAndCaps) {
    const auto oldFolder = writtenNotice(QVHNoticeType::addUserFolder, at(1));
    const auto ocr = writtenNotice(QVHNoticeType::ocrError, at(2));
    dispatch(noticeAction(QVHNoticeActionType::LoadInitState, listOf({oldFolder, ocr})));
    // create() gets its notice from this input file, so the file has to be in place before the
    // call.
    writeInput("n.plist", QVariantMap{{"Add_User_Folder", "addUserFolder"}});
    const auto create = QVHNoticeActionCreator::create();
    ASSERT_TRUE(create);
    EXPECT_EQ(create->type(), "##ActionType-Notice-Create##");
    dispatch(create);
    const QVHNoticeFileList now = slice();
    ASSERT_EQ(now.size(), 2);
    EXPECT_EQ(now[0], ocr);
    EXPECT_EQ(now[1]->type(), "addUserFolder");
    EXPECT_FALSE(QFile::exists(*oldFolder->filePath()));
    EXPECT_TRUE(QFile::exists(*now[1]->filePath()));

    // Filling to 100 leaves 99; the oldest one's file goes.
    QVHNoticeFileList many;
    // The slice holds 2 notices, and 98 more make 100, so one has to go. It is ocr, dated before
    // all of the 98. The others share the type dataConvert and do not supersede one another.
    for (int i = 0; i < 98; ++i)
        many << writtenNotice(QVHNoticeType::dataConvert, at(100 + i));
    dispatch(noticeAction(QVHNoticeActionType::Create, listOf(many)));
    EXPECT_EQ(slice().size(), 99);
    EXPECT_FALSE(slice().contains(ocr));
    EXPECT_FALSE(QFile::exists(*ocr->filePath()));
    // A payload of the wrong type leaves the list, uncapped.
    dispatch(noticeAction(QVHNoticeActionType::Create, QStringList{"x"}));
    EXPECT_EQ(slice().size(), 99);
}

TEST_F(NoticeSlice, LoadInitStateReplacesAndTheSelectorFollows) {
    // This notice exists only in memory and is never written, so a reload from disk cannot find it
    // again.
    const auto ghost = makeNoticeFile(QVHNoticeType::dataConvert, {});
    dispatch(noticeAction(QVHNoticeActionType::LoadInitState, listOf({ghost})));
    ASSERT_EQ(slice(), QVHNoticeFileList{ghost});

    QList<QPair<int, int>> seen;
    // The listener may run on another thread than the test, so access to seen is guarded.
    std::mutex mutex;
    auto listener = qv::redux::makeListener([&](const QVariant& oldState, const QVariant& newState) {
        const auto [before, after] = NoticesSelector(oldState, newState);
        std::lock_guard lock(mutex);
        // -1 marks a missing old value, which keeps it apart from an empty list with size 0.
        seen << qMakePair(before.isValid() ? int(noticesOf(before).size()) : -1,
                          int(noticesOf(after).size()));
    });
    // Subscribing reports the current state at once, with ghost as the single notice, giving (-1,
    // 1). The reload then swaps ghost for onDisk and gives (1, 1).
    const auto unsubscribe = store()->subscribe(listener);
    const auto onDisk = writtenNotice(QVHNoticeType::ocrError, at(5));
    dispatch(QVHNoticeActionCreator::loadInitState());
    EXPECT_EQ(slice().size(), 1);
    EXPECT_EQ(slice()[0]->noticeFileName(), onDisk->noticeFileName()) << "the list is replaced, not merged";
    // The listener captures locals by reference, so it has to be detached before they go out of
    // scope.
    unsubscribe->unsubscribe();
    std::lock_guard lock(mutex);
    ASSERT_GE(seen.size(), 2);
    EXPECT_EQ(seen.first(), qMakePair(-1, 1)) << "the first call has no old state";
    EXPECT_EQ(seen.last(), qMakePair(1, 1));
    // A value that is no map and a map without "Notices" both select an invalid QVariant.
    EXPECT_EQ(NoticesSelector(QVariant(5), QVariant(QVariantMap{{"x", 1}})),
              std::make_pair(QVariant(), QVariant()));
}

TEST_F(NoticeSlice, TheApplicationsOwnNoticesReachTheSlice) {
    installNoticeCreators();
    // The application writes its notices only into its own folder, which it has made by then.
    QDir().mkpath(getQuvindraDazuFolderPath());
    const QString path = createAddUserFolderNotice();
    addNoticeToStore(path);
    // The notice reaches the store at some later moment, so one settle() is not enough. It is
    // repeated until the slice, empty at the start, holds one notice or 20 seconds have passed.
    ASSERT_TRUE(qv::testing::waitUntil(
        [] {
            settle();
            return slice().size() == 1;
        },
        20000));
    EXPECT_EQ(slice()[0]->type(), "addUserFolder");
    EXPECT_FALSE(QFile::exists(path)) << "the input is converted";
    QVHNoticeWaiter::resetHooks();
}
