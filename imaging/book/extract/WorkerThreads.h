#pragma once

// The extraction's worker threads: one per record, each keeping its own failure in its record, and
// the failure raised once they are all joined.

#include "Frame.h"

#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace dewarp {

inline constexpr int kThreadFailed = -8195;

// Keeps a worker's failure in its record: nothing may leave the thread.
template <class Record, class F> void keepFailure(Record* arg, F&& work) {
    arg->pException = nullptr;
    try {
        arg->nResult = work();
    } catch (BookException* e) {
        arg->nResult = e->code;
        arg->pException = e;
    } catch (const std::bad_alloc&) {
        arg->pException = new BookException(kMemoryExhausted, "memory error ", __LINE__, __func__, __FILE__);
        arg->nResult = kMemoryExhausted;
    } catch (...) {
        arg->pException =
            new BookException(kDetectionFailed, "unexpected error ", __LINE__, __func__, __FILE__);
        arg->nResult = kDetectionFailed;
    }
}

// Starts one thread per record, stopping at the first that cannot be had; joins them all. False when a
// thread could not be started.
template <class Record, class Body> bool runThreads(Record* records, int count, Body body) {
    std::vector<std::thread> threads;
    bool started = true;
    for (int i = 0; i < count && started; ++i) {
        try {
            threads.emplace_back(body, &records[i]);
        } catch (const std::system_error&) {
            started = false;
        }
    }
    for (std::thread& t : threads)
        t.join();
    return started;
}

// Releases the exceptions of the records but the first, and gives the first.
template <class Record> BookException* firstException(Record* records, int count) {
    BookException* kept = nullptr;
    for (int i = 0; i < count; ++i) {
        if (records[i].pException == nullptr) continue;
        if (kept == nullptr)
            kept = records[i].pException;
        else
            delete records[i].pException;
        records[i].pException = nullptr;
    }
    return kept;
}

// A stage's start failure, or its first worker exception (the others released).
template <class Record> void raiseWorkerFailure(Record* records, int count, bool started) {
    BookException* kept = firstException(records, count);
    if (!started) {
        delete kept;
        DEWARP_THROW(kThreadFailed, "can't create thread");
    }
    if (kept != nullptr) throw kept;
}

} // namespace dewarp
