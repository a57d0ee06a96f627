#include "qv/device/QVDevCtlWren_LoopBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace qv::device {

namespace {
constexpr uint64_t kPollMs = 100;
}

// ---- the ring ---------------------------------------------------------------------------------------

QVDevCtlWren_LoopBuffer::QVDevCtlWren_LoopBuffer(qv::Clock* clock)
    : m_clock(clock ? clock : &qv::SystemClock::instance()) {}

QVDevCtlWren_LoopBuffer::~QVDevCtlWren_LoopBuffer() {
    std::free(m_start);
}

uint32_t QVDevCtlWren_LoopBuffer::ResetBuffer(uint32_t unitSize, uint16_t unitsPerBlock,
                                              uint16_t blockCount) {
    std::free(m_start);
    m_start = m_last = m_write = m_read = nullptr;
    m_unitSize = unitSize;
    m_blockSize = unitSize * unitsPerBlock;
    m_blockCount = blockCount;
    m_totalSize = m_blockSize * blockCount;
    {
        std::lock_guard<std::mutex> fill(m_fillLock);
        m_filled = 0;
    }
    {
        std::lock_guard<std::mutex> freed(m_freeLock);
        m_free = m_totalSize;
    }
    m_cancelRequest = m_readerCancelled = m_writerCancelled = m_endOfData = 0;
    if (m_totalSize == 0) return QV_BUF_OK;
    m_start = static_cast<char*>(std::malloc(m_totalSize));
    if (!m_start) {
        std::lock_guard<std::mutex> freed(m_freeLock);
        m_free = 0;
        return QV_BUF_NO_MEMORY;
    }
    m_last = m_start + m_totalSize - 1;
    m_write = m_read = m_start;
    return QV_BUF_OK;
}

char* QVDevCtlWren_LoopBuffer::Advance(char* p, uint32_t n) const {
    char* moved = p + n;
    return moved > m_last ? m_start + (moved - m_last - 1) : moved;
}

bool QVDevCtlWren_LoopBuffer::TimedOut(uint64_t startMs, uint32_t timeoutSeconds) const {
    return timeoutSeconds != kBufWaitForever && NowMs() - startMs > uint64_t(timeoutSeconds) * 1000;
}

uint32_t QVDevCtlWren_LoopBuffer::FilledBytes() const {
    std::lock_guard<std::mutex> fill(m_fillLock);
    return m_filled;
}

uint32_t QVDevCtlWren_LoopBuffer::FreeBytes() const {
    std::lock_guard<std::mutex> freed(m_freeLock);
    return m_free;
}

uint32_t QVDevCtlWren_LoopBuffer::GetBlockPtrToWrite(char** block, uint32_t timeoutSeconds) {
    if (!block) return QV_BUF_BAD_ARGUMENT;
    const uint64_t start = NowMs();
    while (FreeBytes() < m_blockSize || !m_start) {
        if (m_cancelRequest) {
            m_writerCancelled = 1;
            return QV_BUF_CANCELLED;
        }
        if (TimedOut(start, timeoutSeconds)) {
            *block = nullptr;
            return QV_BUF_TIMEOUT;
        }
        m_clock->sleepMillis(kPollMs);
    }
    {
        std::lock_guard<std::mutex> freed(m_freeLock);
        m_free -= m_blockSize;
    }
    *block = m_write;
    m_write += m_blockSize;
    if (m_write > m_last) m_write = m_start;
    return QV_BUF_OK;
}

uint32_t QVDevCtlWren_LoopBuffer::EndWriteBlock(uint32_t written, bool end) {
    {
        std::lock_guard<std::mutex> fill(m_fillLock);
        m_filled += written;
    }
    m_endOfData = end ? 1 : 0;
    return QV_BUF_OK;
}

uint32_t QVDevCtlWren_LoopBuffer::EndWriteBlockAndSkipByte(uint32_t written, uint32_t skipped, bool end) {
    {
        std::lock_guard<std::mutex> fill(m_fillLock);
        m_filled += written - skipped;
    }
    m_read = Advance(m_read, skipped);
    {
        std::lock_guard<std::mutex> freed(m_freeLock);
        m_free += skipped;
    }
    m_endOfData = end ? 1 : 0;
    return QV_BUF_OK;
}

uint32_t QVDevCtlWren_LoopBuffer::ReadBuffer(char* destination, uint32_t count, uint32_t* read,
                                             bool* endReached, uint32_t timeoutSeconds) {
    if (count == 0 || !destination || !read || !endReached) return QV_BUF_BAD_ARGUMENT;
    const uint64_t start = NowMs();
    uint32_t remaining = count, copied = 0;
    while (remaining > 0) {
        if (m_cancelRequest) {
            m_readerCancelled = 1;
            return QV_BUF_CANCELLED;
        }
        const uint32_t filled = FilledBytes();
        if (filled >= remaining) {
            // In two pieces when the bytes run past the ring's last one.
            const uint32_t first = std::min<uint32_t>(remaining, uint32_t(m_last - m_read + 1));
            std::memcpy(destination, m_read, first);
            if (first < remaining) std::memcpy(destination + first, m_start, remaining - first);
            copied = remaining;
            remaining = 0;
        } else if (!m_endOfData) {
            if (TimedOut(start, timeoutSeconds)) {
                *read = 0;
                *endReached = false;
                return QV_BUF_TIMEOUT;
            }
            m_clock->sleepMillis(kPollMs);
        } else {
            const uint32_t left = FilledBytes();
            if (left == 0) break;
            remaining = left; // the read is shortened to what is left
        }
    }
    *read = copied;
    *endReached = m_endOfData && FilledBytes() == copied;
    return QV_BUF_OK;
}

uint32_t QVDevCtlWren_LoopBuffer::FinishReadBuf(uint32_t count) {
    {
        std::lock_guard<std::mutex> fill(m_fillLock);
        m_filled -= count;
    }
    m_read = Advance(m_read, count);
    {
        std::lock_guard<std::mutex> freed(m_freeLock);
        m_free += count;
    }
    return QV_BUF_OK;
}

uint32_t QVDevCtlWren_LoopBuffer::FreeBuffer(uint32_t count, uint32_t* freed, bool* endReached,
                                             uint32_t timeoutSeconds) {
    if (count == 0 || !freed || !endReached) return QV_BUF_BAD_ARGUMENT;
    uint64_t start = NowMs();
    uint32_t remaining = count;
    for (;;) {
        if (m_cancelRequest) {
            m_readerCancelled = 1;
            return QV_BUF_CANCELLED;
        }
        const uint32_t filled = FilledBytes();
        if (filled > 0) {
            const uint32_t n = std::min(filled, remaining);
            FinishReadBuf(n);
            remaining -= n;
            start = NowMs(); // progress restarts the time-out
            if (remaining == 0) break;
        } else if (m_endOfData) {
            break;
        } else if (TimedOut(start, timeoutSeconds)) {
            *freed = count - remaining;
            *endReached = false;
            return QV_BUF_TIMEOUT;
        } else {
            m_clock->sleepMillis(kPollMs);
        }
    }
    *freed = count - remaining;
    *endReached = m_endOfData && FilledBytes() == 0;
    return QV_BUF_OK;
}

// ---- the output buffer --------------------------------------------------------------------------------

QVDevCtlWren_AutoBuffer::QVDevCtlWren_AutoBuffer(qv::Clock* clock)
    : m_clock(clock ? clock : &qv::SystemClock::instance()) {}

QVDevCtlWren_AutoBuffer::~QVDevCtlWren_AutoBuffer() {
    std::free(m_data);
}

uint32_t QVDevCtlWren_AutoBuffer::ResetBuffer() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_cancelRequest = m_complete = 0;
    m_size = 0;
    std::free(m_data);
    m_data = nullptr;
    return QV_BUF_OK;
}

uint32_t QVDevCtlWren_AutoBuffer::Size() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_size;
}

uint32_t QVDevCtlWren_AutoBuffer::WriteBuffer(const char* source, uint32_t length, bool complete) {
    if (!source) return QV_BUF_BAD_ARGUMENT;
    if (m_cancelRequest) return QV_BUF_CANCELLED;
    std::lock_guard<std::mutex> lock(m_lock);
    if (length > 0) {
        auto* grown = static_cast<char*>(std::realloc(m_data, size_t(m_size) + length));
        if (!grown) return QV_BUF_NO_MEMORY;
        std::memcpy(grown + m_size, source, length);
        m_data = grown;
        m_size += length;
    }
    m_complete = complete ? 1 : 0;
    return QV_BUF_OK;
}

uint32_t QVDevCtlWren_AutoBuffer::OutputPtr(char** block, uint32_t* size) {
    if (!block || !size) return QV_BUF_BAD_ARGUMENT;
    for (;;) {
        if (m_cancelRequest) return QV_BUF_CANCELLED;
        if (m_complete) break;
        m_clock->sleepMillis(kPollMs);
    }
    std::lock_guard<std::mutex> lock(m_lock);
    // The handed-out length is never a multiple of 4096.
    if (m_size % 4096 == 0) {
        auto* grown = static_cast<char*>(std::realloc(m_data, size_t(m_size) + 1));
        if (!grown) return QV_BUF_NO_MEMORY;
        grown[m_size] = 0;
        m_data = grown;
        ++m_size;
    }
    *block = m_data;
    *size = m_size;
    m_data = nullptr;
    m_size = 0;
    return QV_BUF_OK;
}

} // namespace qv::device
