/*
 * Passes page data between threads through two buffers guarded by a mutex. The line ring is
 * bounded: the writer waits for room, the reader for data or the end of the page. The output
 * buffer collects everything and hands it out once finished. Cancelling wakes the waiting threads
 * and lasts until the next reset.
 */
#include "qv/device/GannetPageBuffers.h"

#include <algorithm>

namespace qv::device {

void GannetLineRing::Reset(uint32_t lineBytes, uint32_t blocks) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_chunks.clear();
    m_headOffset = 0;
    m_lineBytes = lineBytes;
    // At least one block, or Write would wait forever.
    m_blocks = std::max<uint32_t>(1, blocks);
    m_end = m_cancelled = false;
}

// Takes over a chunk, waiting while the ring is full. An empty chunk can be passed just to mark
// the end.
uint32_t GannetLineRing::Write(std::vector<uint8_t> lines, bool end) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cv.wait(lock, [&] { return m_cancelled || m_chunks.size() < m_blocks; });
    if (m_cancelled) return QV_ERR_CANCELLED;
    if (!lines.empty()) m_chunks.push_back(std::move(lines));
    m_end = m_end || end;
    m_cv.notify_all();
    return QV_OK;
}

// Collects the requested bytes across chunk borders; fewer are returned at the end of the page.
uint32_t GannetLineRing::Read(uint32_t bytes, std::vector<uint8_t>* out, bool* end) {
    out->clear();
    *end = false;
    std::unique_lock<std::mutex> lock(m_mutex);
    while (out->size() < bytes) {
        m_cv.wait(lock, [&] { return m_cancelled || !m_chunks.empty() || m_end; });
        if (m_cancelled) return QV_ERR_CANCELLED;
        if (m_chunks.empty()) break; // the end of the page
        std::vector<uint8_t>& head = m_chunks.front();
        // With 30 bytes still needed and 50 in the chunk, 30 are taken and the offset keeps the
        // place.
        const size_t take = std::min(bytes - out->size(), head.size() - m_headOffset);
        out->insert(out->end(), head.begin() + long(m_headOffset), head.begin() + long(m_headOffset + take));
        m_headOffset += take;
        if (m_headOffset == head.size()) {
            m_chunks.pop_front();
            m_headOffset = 0;
            m_cv.notify_all();
        }
    }
    *end = m_end && m_chunks.empty();
    return QV_OK;
}

void GannetLineRing::Cancel() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cancelled = true;
    m_cv.notify_all();
}

void GannetOutputBuffer::Reset() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_data.clear();
    m_done = m_cancelled = false;
}

void GannetOutputBuffer::Append(const uint8_t* data, size_t length) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_data.insert(m_data.end(), data, data + length);
}

void GannetOutputBuffer::Finish() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_done = true;
    m_cv.notify_all();
}

void GannetOutputBuffer::Cancel() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cancelled = true;
    m_cv.notify_all();
}

bool GannetOutputBuffer::Finished() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_done;
}

// Waits for Finish, which takes precedence over a cancel. The pointer refers to the internal
// buffer, so a later Append or Reset can invalidate it.
uint32_t GannetOutputBuffer::OutputPtr(uint8_t** data, uint32_t* length) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cv.wait(lock, [&] { return m_done || m_cancelled; });
    if (!m_done) return QV_ERR_CANCELLED;
    *data = m_data.data();
    *length = uint32_t(m_data.size());
    return QV_OK;
}

} // namespace qv::device
