/*
 * Pins the raw numbers of the task enums, which other processes see in messages. One test runs
 * every action error through its conversion to a task error and compares it with a fixed table;
 * the other checks which raw values the FromRaw functions accept. They need no controller, manager
 * object or event loop.
 */
#include "TaskManager.h"
#include "TaskVocabulary.h"

#include <gtest/gtest.h>

#include <utility>

using namespace qv::reg;

// The conversion column as the home application relies on it: action error raw -> task error raw.
TEST(TaskVocabulary, EveryActionErrorConvertsAsTheHomeApplicationExpects) {
    // The index is the raw action error: entry 2 is 32, entry 60 is 200. Several errors share a
    // result, 28 above all. A new error needs its own entry, since C++ fills missing ones with 0.
    const int expected[kActionErrCount] = {
        0,   28,  32,  2,   3,   4,   5,   6,   7,  28,  8,   9,   10,  10,  1,   3,   3,  3,  3,  3,
        28,  13,  28,  11,  12,  28,  33,  10,  24, 28,  28,  31,  29,  8,   30,  28,  14, 15, 17, 37,
        21,  31,  28,  39,  40,  41,  42,  43,  44, 28,  28,  45,  45,  28,  45,  28,  45, 28, 46, 48,
        200, 201, 202, 203, 204, 205, 206, 207, 28, 209, 210, 211, 212, 213, 214, 215, 216};
    for (int64_t i = 0; i < kActionErrCount; ++i) {
        const auto e = actionErrFromRaw(i);
        ASSERT_TRUE(e) << i;
        EXPECT_EQ(raw(TaskManager::convertActionErrorToTaskError(*e)), expected[i]) << "action error " << i;
    }
    // The count itself is the first value past the end and must be refused.
    EXPECT_FALSE(actionErrFromRaw(kActionErrCount));
    // The cast goes round actionErrFromRaw; a value without a case still has to convert to
    // something.
    EXPECT_EQ(convertActionErrorToTaskError(static_cast<ActionErr>(77)), TaskError::TskErr_OtherError);
}

TEST(TaskVocabulary, RawValuesConstructOnlyListedCases) {
    EXPECT_EQ(raw(TaskError::TskErr_DataSyncError), 200);
    // These values lie beside or between the listed ranges, such as 199 before 200 and 217 after
    // 216.
    for (int64_t v : {-1, 50, 199, 217, 299, 303, 304, 306})
        EXPECT_FALSE(taskErrorFromRaw(v)) << v;
    for (int64_t v : {0, 49, 200, 216, 300, 302, 305})
        EXPECT_TRUE(taskErrorFromRaw(v)) << v;

    // Rows that expect nullopt test a refusal: if the value were accepted, the left side would be
    // 1 and the row would fail.
    const std::pair<std::optional<int64_t>, std::optional<int64_t>> cases[] = {
        {tamarackResTypeFromRaw(0) ? std::optional<int64_t>(1) : std::nullopt, std::nullopt},
        {raw(*tamarackResTypeFromRaw(1)), raw(TAMARACKResType::OK)},
        {raw(*tamarackResTypeFromRaw(2)), raw(TAMARACKResType::Cancel)},
        {raw(*fileActionTypeFromRaw(-1)), raw(FileActionType::Cancel)},
        {fileActionTypeFromRaw(36) ? std::optional<int64_t>(1) : std::nullopt, std::nullopt},
        {raw(*fileActionTypeFromRaw(35)), raw(FileActionType::FileReSetAIStatus)},
        {raw(*folderActionTypeFromRaw(26)), raw(FolderActionType::ArrageDBData)},
        {folderActionTypeFromRaw(27) ? std::optional<int64_t>(1) : std::nullopt, std::nullopt},
        {raw(*labelActionTypeFromRaw(5)), raw(LabelActionType::Init)},
        {raw(*trashActionTypeFromRaw(2)), raw(TrashActionType::Delete)},
        {raw(*dataSyncActionTypeFromRaw(11)), raw(DataSyncActionType::UploadProgress)},
        {taskTypeFromRaw(11) ? std::optional<int64_t>(1) : std::nullopt, std::nullopt},
        {raw(*taskTypeFromRaw(10)), raw(TaskType::DataSync)},
    };
    int row = 0;
    for (const auto& [got, want] : cases)
        EXPECT_EQ(got, want) << "row " << row++;
    EXPECT_EQ(raw(FileActionType::Invoice), 33);
    EXPECT_EQ(raw(FolderActionType::CalExpSize), 25);
}
