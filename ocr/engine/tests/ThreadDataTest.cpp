/*
 * Checks the per-thread record and the working record built on it. GetThreadSharedData hands a
 * thread its own record once AttachProcess has run and gives null after the matching detach.
 * InitGlobalData links the calling thread's record to the shared gPsd and sizes its tables from
 * the counts there. Both tests therefore attach first, and the second sets its gPsd counts back to
 * 0 because they are process-wide.
 */
#include "api/ThreadData.h"
#include "api/Results.h"
#include "glyphread/Memory.h"

#include <gtest/gtest.h>

#include <thread>

TEST(GlyphreadThreadData, RecordDefaultsAndPerThreadRecords) {
    ASSERT_EQ(AttachProcess(), 1);
    ThreadSharedData* mine = GetThreadSharedData();
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->optionWord, 7);
    EXPECT_EQ(mine->categoryMask, 0x8FFFFu);
    EXPECT_EQ(mine->dictionarySwitch[1], 1);
    EXPECT_EQ(mine->dictionarySwitch[2], 0);
    EXPECT_EQ(mine->candidateSetting, 10);
    EXPECT_EQ(GetThreadSharedData(), mine);

    ThreadSharedData* other = nullptr;
    std::thread([&] {
        other = GetThreadSharedData();
        // A result still held when the thread exits is released by the key's destructor.
        ASSERT_EQ(InitResultBuffer(&other->held, &other->resultSize, 0, 0, 5), 1);
        other->resultKind = kResultAreaText;
        other->searchText = static_cast<char*>(GR_CALLOC(4, 1));
    }).join();
    // Compare the pointer only: its thread has ended, so the record behind it may no longer be
    // read.
    EXPECT_NE(other, nullptr);
    EXPECT_NE(other, mine);

    EXPECT_EQ(ClearThreadSharedData(), 0);
    EXPECT_EQ(DetachProcess(), 1);
    // A second detach finds nothing attached and returns 0, so attach and detach have to be
    // paired.
    EXPECT_EQ(DetachProcess(), 0);
    EXPECT_EQ(GetThreadSharedData(), nullptr);
}

TEST(GlyphreadThreadData, WorkRecordAndLocks) {
    ASSERT_EQ(AttachProcess(), 1);
    glyphread::gPsd.kanri[0].words[1] = 3; // entry counts of dictionaries 0 and 2
    glyphread::gPsd.kanri[2].words[1] = 2;
    glyphread::gPsd.bitsetWords = 7;
    GlobalData* work = InitGlobalData();
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(work) % 16, 0u);
    EXPECT_EQ(work->thread, GetThreadSharedData());
    EXPECT_EQ(work->psd, &glyphread::gPsd);
    // The two entry counts are added: 3 + 2 = 5 elements.
    EXPECT_EQ(GR_MSIZE(work->table4), 5 * sizeof(int64_t));
    EXPECT_EQ(GR_MSIZE(work->workTable), 7 * sizeof(int32_t));
    EXPECT_EQ(GR_MSIZE(work->block4097), 4097 * sizeof(int32_t));
    EndGlobalData(work);
    glyphread::gPsd.kanri[0].words[1] = 0;
    glyphread::gPsd.kanri[2].words[1] = 0;
    glyphread::gPsd.bitsetWords = 0;

    EXPECT_EQ(pthread_available(), 0);
    for (auto f : {LockLang, UnlockLang, LockTbl, UnlockTbl, LockThreadData, UnlockThreadData})
        EXPECT_EQ(f(), 0);
    ClearThreadSharedData();
    DetachProcess();
    EXPECT_EQ(InitGlobalData(), nullptr); // no key, no thread record
}
