#pragma once

// The buffers between the threads of a raw-line scan. A ring of fixed size carries the lines of one
// page side from the scanning thread (its one writer, which fills whole blocks in place) to the side's
// imaging thread (its one reader, which reads and then consumes, possibly fewer bytes than it read).
// An output buffer collects a side's finished output and hands it over once complete. Waits poll
// every 100 ms on the given clock; a cancel request ends every wait.

#include "qv/Clock.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace qv::device {

// Result codes of the buffers.
inline constexpr uint32_t QV_BUF_OK = 0;
inline constexpr uint32_t QV_BUF_NO_MEMORY = 9;
inline constexpr uint32_t QV_BUF_BAD_ARGUMENT = 0xD0000001;
inline constexpr uint32_t QV_BUF_TIMEOUT = 0xD0010005;
inline constexpr uint32_t QV_BUF_CANCELLED = 0xD0020009;
// A time-out that never runs out.
inline constexpr uint32_t kBufWaitForever = 0xFFFFFFFF;

class QVDevCtlWren_LoopBuffer {
public:
    explicit QVDevCtlWren_LoopBuffer(qv::Clock* clock = nullptr);
    ~QVDevCtlWren_LoopBuffer();
    QVDevCtlWren_LoopBuffer(const QVDevCtlWren_LoopBuffer&) = delete;
    QVDevCtlWren_LoopBuffer& operator=(const QVDevCtlWren_LoopBuffer&) = delete;

    // A fresh ring of `blockCount` blocks of `unitsPerBlock` units; 9 when it cannot be had.
    uint32_t ResetBuffer(uint32_t unitSize, uint16_t unitsPerBlock, uint16_t blockCount);
    // Reserves the next block for the writer (timeout in seconds).
    uint32_t GetBlockPtrToWrite(char** block, uint32_t timeoutSeconds);
    // Commits bytes of the block last reserved; `end`: nothing more will be written.
    uint32_t EndWriteBlock(uint32_t written, bool end);
    // Commits a block written into an empty ring whose first `skipped` bytes are dropped.
    uint32_t EndWriteBlockAndSkipByte(uint32_t written, uint32_t skipped, bool end);
    // Copies `count` bytes from the read position and leaves them in the ring (after the end of the
    // data, what is left).
    uint32_t ReadBuffer(char* destination, uint32_t count, uint32_t* read, bool* endReached,
                        uint32_t timeoutSeconds);
    // Consumes `count` bytes after a read.
    uint32_t FinishReadBuf(uint32_t count);
    // Discards up to `count` bytes as they arrive (the time-out counts from the last progress).
    uint32_t FreeBuffer(uint32_t count, uint32_t* freed, bool* endReached, uint32_t timeoutSeconds);

    // Makes every waiting operation give up.
    void RequestCancel() { m_cancelRequest = 1; }
    bool ReaderCancelled() const { return m_readerCancelled != 0; }
    bool WriterCancelled() const { return m_writerCancelled != 0; }
    bool EndOfData() const { return m_endOfData != 0; }
    uint32_t FilledBytes() const;
    uint32_t FreeBytes() const;
    uint32_t UnitSize() const { return m_unitSize; }
    uint32_t BlockSize() const { return m_blockSize; }

private:
    char* Advance(char* p, uint32_t n) const;
    uint64_t NowMs() const { return m_clock->nowMicros() / 1000; }
    bool TimedOut(uint64_t startMs, uint32_t timeoutSeconds) const;

    qv::Clock* m_clock;
    std::atomic<uint8_t> m_cancelRequest{0};
    std::atomic<uint8_t> m_readerCancelled{0};
    std::atomic<uint8_t> m_writerCancelled{0};
    std::atomic<uint8_t> m_endOfData{0};
    uint32_t m_unitSize = 0;
    uint32_t m_blockSize = 0;
    uint16_t m_blockCount = 0;
    uint32_t m_totalSize = 0;
    char* m_start = nullptr;
    char* m_last = nullptr;
    uint32_t m_filled = 0; // guarded by m_fillLock
    uint32_t m_free = 0;   // guarded by m_freeLock
    char* m_write = nullptr;
    char* m_read = nullptr;
    mutable std::mutex m_fillLock;
    mutable std::mutex m_freeLock;
};

class QVDevCtlWren_AutoBuffer {
public:
    explicit QVDevCtlWren_AutoBuffer(qv::Clock* clock = nullptr);
    ~QVDevCtlWren_AutoBuffer();
    QVDevCtlWren_AutoBuffer(const QVDevCtlWren_AutoBuffer&) = delete;
    QVDevCtlWren_AutoBuffer& operator=(const QVDevCtlWren_AutoBuffer&) = delete;

    uint32_t ResetBuffer();
    // Appends `length` bytes; `complete`: the producer's last piece.
    uint32_t WriteBuffer(const char* source, uint32_t length, bool complete);
    // Waits for completion and hands the block out (freed by the caller with free()); its length is
    // never a multiple of 4096 (a zero byte is added when it would be).
    uint32_t OutputPtr(char** block, uint32_t* size);

    void RequestCancel() { m_cancelRequest = 1; }
    bool Complete() const { return m_complete != 0; }
    uint32_t Size() const;

private:
    qv::Clock* m_clock;
    std::atomic<uint8_t> m_cancelRequest{0};
    std::atomic<uint8_t> m_complete{0};
    mutable std::mutex m_lock;
    uint32_t m_size = 0;
    char* m_data = nullptr;
};

} // namespace qv::device
