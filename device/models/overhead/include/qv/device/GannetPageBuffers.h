#pragma once

// The buffers between the overhead scanner's page threads: a bounded ring of line chunks (one
// writer, one reader, an end mark and a cancel flag that releases every blocked call with
// QV_ERR_CANCELLED), and the page's output buffer, which the imaging thread fills with the JPEG
// stream and the page loop waits on.

#include "qv/device/QVDevTypes.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace qv::device {

class GannetLineRing {
public:
    // Empties the ring for a page of `lineBytes`-byte lines, at most `blocks` chunks in flight.
    void Reset(uint32_t lineBytes, uint32_t blocks);
    // Appends lines; blocks while the ring is full. QV_ERR_CANCELLED once cancelled.
    uint32_t Write(std::vector<uint8_t> lines, bool end);
    // Takes up to `bytes` bytes (whole lines) into `out`; blocks until data or the end arrives.
    // `end` is set with the last bytes of the page. QV_ERR_CANCELLED once cancelled.
    uint32_t Read(uint32_t bytes, std::vector<uint8_t>* out, bool* end);
    void Cancel();
    uint32_t LineBytes() const { return m_lineBytes; }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::vector<uint8_t>> m_chunks;
    size_t m_headOffset = 0;
    uint32_t m_lineBytes = 0;
    uint32_t m_blocks = 1;
    bool m_end = false;
    bool m_cancelled = false;
};

class GannetOutputBuffer {
public:
    void Reset();
    void Append(const uint8_t* data, size_t length);
    void Finish();
    void Cancel();
    // Waits until the page is finished; hands out the data (valid until the next Reset).
    uint32_t OutputPtr(uint8_t** data, uint32_t* length);
    bool Finished();

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<uint8_t> m_data;
    bool m_done = false;
    bool m_cancelled = false;
};

} // namespace qv::device
