// Thread-specific records of the callers and the work record of one call.
#include "api/ThreadData.h"

#include "api/Results.h"
#include "glyphread/Memory.h"

#include <cerrno>
#include <cstring>
#include <pthread.h>

namespace {

// The key has a meaning only while tlsKeyExists is true, so the functions here test the flag
// before they use it.
pthread_key_t tlsKey;
bool tlsKeyExists = false;
pthread_mutex_t mutexLang = PTHREAD_MUTEX_INITIALIZER, mutexTbl = PTHREAD_MUTEX_INITIALIZER,
                mutexThrData = PTHREAD_MUTEX_INITIALIZER;

// Turns a pthread return value into an engine code: 0 stays 0, ENOMEM becomes 1, and another error
// such as EINVAL becomes 14.
int lockResult(int rc) {
    if (rc == 0) return 0;
    return rc == ENOMEM ? 1 : 14;
}

// Without threads the mutex is left alone and 0 comes back, as for a lock that was taken. lock and
// unlock each ask pthread_available again, so its answer must not change between the two.
int lock(pthread_mutex_t* m) {
    return pthread_available() ? lockResult(pthread_mutex_lock(m)) : 0;
}
int unlock(pthread_mutex_t* m) {
    return pthread_available() ? lockResult(pthread_mutex_unlock(m)) : 0;
}

// Sets just the fields whose default is not simply zero, plus one switch; the rest rely on the
// zeroed allocation in GetThreadSharedData.
void setDefaults(ThreadSharedData* t) {
    t->optionWord = 7;
    t->categoryMask = 0x8FFFF;
    t->dictionarySwitch[0] = 1;
    t->dictionarySwitch[1] = 1;
    t->dictionarySwitch[2] = 0;
    t->candidateSetting = 10;
    t->furtherSwitch = 1;
}

} // namespace

extern "C" {
// A weak symbol: if nothing in the link defines it, its address is null, which pthread_available
// tests before calling.
int glyphread_thread_test_switch(void) __attribute__((weak, visibility("hidden")));
}

extern "C" {

int pthread_init(void) {
    return 1;
}
void pthread_end(void) {}
int pthread_available(void) {
    // The product uses no threads; the unit tests' static library links a switch that turns them on.
    return glyphread_thread_test_switch ? glyphread_thread_test_switch() : 0;
}

int AttachThread(void) {
    return 1;
}
int DetachThread(void) {
    return 1;
}

// Called by pthread when a thread with a record ends, and directly by ClearThreadSharedData. The
// owned arrays must go before the memset, which wipes the pointers to them. A null record is
// ignored.
void ThreadDestructor(void* record) {
    auto* t = static_cast<ThreadSharedData*>(record);
    if (!t) return;
    t->resultKind = kResultNone;
    Free_Recog_Result(&t->held, &t->resultSize);
    GR_FREE(t->searchText);
    t->searchText = nullptr;
    t->searchCapacity = 0;
    std::memset(t, 0, sizeof *t);
    GR_FREE(t);
}

// A repeated call returns 1 and changes nothing. If a mutex cannot be made the key is deleted
// again, so a later call starts from the beginning.
int AttachProcess(void) {
    if (tlsKeyExists) return 1;
    if (pthread_key_create(&tlsKey, ThreadDestructor) != 0) return 0;
    if (pthread_available()) {
        if (pthread_mutex_init(&mutexLang, nullptr) != 0 || pthread_mutex_init(&mutexTbl, nullptr) != 0 ||
            pthread_mutex_init(&mutexThrData, nullptr) != 0) {
            pthread_key_delete(tlsKey);
            return 0;
        }
    }
    tlsKeyExists = true;
    return 1;
}

int DetachProcess(void) {
    if (!tlsKeyExists) return 0;
    if (pthread_available()) {
        pthread_mutex_destroy(&mutexLang);
        pthread_mutex_destroy(&mutexTbl);
        pthread_mutex_destroy(&mutexThrData);
    }
    // Deleting a key runs no destructors, so a thread that still has a record must release it
    // through ClearThreadSharedData beforehand.
    pthread_key_delete(tlsKey);
    tlsKeyExists = false;
    return 1;
}

// Makes the record on a thread's first call and finds the same one afterwards. Null means either
// no key or no memory; noThreadRecordError picks the error word for the entry points.
ThreadSharedData* GetThreadSharedData(void) {
    if (!tlsKeyExists) return nullptr;
    if (auto* t = static_cast<ThreadSharedData*>(pthread_getspecific(tlsKey))) return t;
    auto* t = static_cast<ThreadSharedData*>(GR_CALLOC(1, sizeof(ThreadSharedData)));
    if (!t) {
        pthread_setspecific(tlsKey, nullptr);
        return nullptr;
    }
    setDefaults(t);
    // A record that cannot be stored under the key could not be found again, so it is freed at
    // once.
    if (pthread_setspecific(tlsKey, t) != 0) {
        GR_FREE(t);
        return nullptr;
    }
    return t;
}

int ClearThreadSharedData(void) {
    if (!tlsKeyExists) return 0;
    ThreadDestructor(pthread_getspecific(tlsKey));
    // pthread clears the slot itself only at thread exit; here it must be done by hand, or the
    // next lookup would return the freed record.
    int rc = pthread_setspecific(tlsKey, nullptr);
    return rc == 0 ? 0 : (rc == ENOMEM ? 1 : 14);
}

// Also takes a half-built record, which is how InitGlobalData undoes a failed start. The process
// record and the thread record are borrowed, so their pointers are dropped and not freed.
void EndGlobalData(GlobalData* work) {
    if (!work) return;
    work->psd = nullptr;
    work->thread = nullptr;
    if (work->match) {
        MatchWork_End(work->match);
        GR_FREE(work->match);
    }
    GR_FREE(work->table1);
    GR_FREE(work->table2);
    GR_FREE(work->table3);
    GR_FREE(work->table4);
    GR_FREE(work->block280);
    GR_FREE(work->block4097);
    GR_FREE(work->workTable);
    // The record came from the aligned allocator and has to go back through its counterpart.
    _aligned_free__(work, __FILE__, __LINE__);
}

GlobalData* InitGlobalData(void) {
    auto* work = static_cast<GlobalData*>(_aligned_calloc__(1, sizeof(GlobalData), 16, __FILE__, __LINE__));
    if (!work) return nullptr;
    work->psd = &glyphread::gPsd;
    work->thread = GetThreadSharedData();
    if (!work->thread) {
        EndGlobalData(work);
        return nullptr;
    }
    const size_t n = dictionaryEntryCount(glyphread::gPsd);
    const size_t m = glyphread::gPsd.bitsetWords > 0 ? static_cast<size_t>(glyphread::gPsd.bitsetWords) : 0;
    // The chain stops at the first allocation that fails; the pointers after it are still null
    // from the zeroed record when EndGlobalData runs.
    if (!(work->table1 = static_cast<int32_t*>(GR_CALLOC(n, sizeof(int32_t)))) ||
        !(work->table2 = static_cast<int32_t*>(GR_CALLOC(n, sizeof(int32_t)))) ||
        !(work->table3 = static_cast<int32_t*>(GR_CALLOC(n, sizeof(int32_t)))) ||
        !(work->table4 = static_cast<int64_t*>(GR_CALLOC(n, sizeof(int64_t)))) ||
        !(work->block280 = static_cast<uint8_t*>(GR_CALLOC(280, 1))) ||
        !(work->block4097 = static_cast<int32_t*>(GR_CALLOC(4097, sizeof(int32_t)))) ||
        !(work->workTable = static_cast<int32_t*>(GR_CALLOC(m, sizeof(int32_t))))) {
        EndGlobalData(work);
        return nullptr;
    }
    return work;
}

int LockLang(void) {
    return lock(&mutexLang);
}
int UnlockLang(void) {
    return unlock(&mutexLang);
}
int LockTbl(void) {
    return lock(&mutexTbl);
}
int UnlockTbl(void) {
    return unlock(&mutexTbl);
}
int LockThreadData(void) {
    return lock(&mutexThrData);
}
int UnlockThreadData(void) {
    return unlock(&mutexThrData);
}

} // extern "C"
