#include "qv/scannersim/FlashPersona.h"

#include <algorithm>
#include <cstring>

namespace qv::scannersim {

namespace {

constexpr uint8_t kGood = 0x00;
constexpr uint8_t kCheck = 0x02;
constexpr uint32_t kUnit = 1024;

uint32_t be(const std::vector<uint8_t>& v, size_t at, int n) {
    uint32_t x = 0;
    for (int i = 0; i < n; ++i)
        x = x << 8 | v[at + i];
    return x;
}

bool keyword(const std::vector<uint8_t>& p, const char* k) {
    return p.size() >= 16 && std::memcmp(p.data(), k, 16) == 0;
}

} // namespace

FlashPersona::FlashPersona(size_t capacity) : m_capacity(capacity) {}

void FlashPersona::addBlock(FlashBlock block, bool snapshot) {
    std::lock_guard<std::mutex> l(m_mutex);
    block.data.resize(size_t(block.sizeKiB) * kUnit, 0xFF);
    std::memcpy(block.checkWord, block.data.data(), std::min<size_t>(4, block.data.size()));
    (snapshot ? m_snapshot : m_blocks).push_back(std::move(block));
}

std::vector<FlashBlock> FlashPersona::blocks(bool snapshot) const {
    std::lock_guard<std::mutex> l(m_mutex);
    return snapshot ? m_snapshot : m_blocks;
}

void FlashPersona::setVersionReply(std::vector<uint8_t> reply) {
    std::lock_guard<std::mutex> l(m_mutex);
    reply.resize(96, 0);
    m_versionReply = std::move(reply);
}

void FlashPersona::setMainVersion(const std::string& four) {
    std::lock_guard<std::mutex> l(m_mutex);
    std::memcpy(m_versionReply.data(), four.data(), std::min<size_t>(4, four.size()));
}

std::string FlashPersona::mainVersion() const {
    std::lock_guard<std::mutex> l(m_mutex);
    return std::string(m_versionReply.begin(), m_versionReply.begin() + 4);
}

void FlashPersona::setVersionAfterUpdate(const std::string& four) {
    std::lock_guard<std::mutex> l(m_mutex);
    m_versionAfter = four;
}

bool FlashPersona::restarted() const {
    std::lock_guard<std::mutex> l(m_mutex);
    return m_restarted;
}

void FlashPersona::setSnapshotVersion(const std::vector<uint8_t>& sixteen) {
    std::lock_guard<std::mutex> l(m_mutex);
    m_snapshotVersion = sixteen;
    m_snapshotVersion.resize(16, 0);
}

std::vector<uint8_t> FlashPersona::emmcStore() const {
    std::lock_guard<std::mutex> l(m_mutex);
    return m_emmc;
}

std::vector<uint8_t> FlashPersona::signData() const {
    std::lock_guard<std::mutex> l(m_mutex);
    return m_sign;
}

void FlashPersona::flipOnRead(uint16_t block, uint32_t index) {
    std::lock_guard<std::mutex> l(m_mutex);
    m_flip = true, m_flipBlock = block, m_flipIndex = index;
}

void FlashPersona::replaceNextReply(std::vector<uint8_t> bytes) {
    std::lock_guard<std::mutex> l(m_mutex);
    m_replacement = std::move(bytes);
    m_replaceNext = true;
}

std::vector<FlashPersona::Received> FlashPersona::received() const {
    std::lock_guard<std::mutex> l(m_mutex);
    return m_received;
}

std::vector<uint8_t> FlashPersona::sentInformation(bool snapshot) const {
    std::lock_guard<std::mutex> l(m_mutex);
    return m_sentInfo[snapshot ? 1 : 0];
}

int FlashPersona::flashWrites() const {
    std::lock_guard<std::mutex> l(m_mutex);
    return m_flashWrites;
}

FlashBlock* FlashPersona::blockAt(bool snapshot, uint16_t index) {
    auto& table = snapshot ? m_snapshot : m_blocks;
    return index < table.size() ? &table[index] : nullptr;
}

std::vector<uint8_t> FlashPersona::informationRecord(bool snapshot) const {
    const auto& table = snapshot ? m_snapshot : m_blocks;
    const size_t capacity = snapshot ? 256 : m_capacity;
    std::vector<uint8_t> r(4 + capacity * 16, 0);
    const size_t count = std::min(table.size(), capacity);
    r[2] = uint8_t(count >> 8), r[3] = uint8_t(count);
    for (size_t i = 0; i < count; ++i) {
        const FlashBlock& b = table[i];
        uint8_t* e = r.data() + 4 + 16 * i;
        e[0] = uint8_t(b.version >> 8), e[1] = uint8_t(b.version);
        e[2] = uint8_t(b.checksum >> 8), e[3] = uint8_t(b.checksum);
        for (int k = 0; k < 4; ++k)
            e[4 + k] = uint8_t(b.address >> (24 - 8 * k));
        e[8] = uint8_t(b.sizeKiB), e[9] = b.kind;
        std::memcpy(e + 10, b.checkWord, 4);
        if (m_wideSizes) e[14] = uint8_t(b.sizeKiB >> 8);
    }
    return r;
}

bool FlashPersona::sendDiagnostic(const std::vector<uint8_t>& p, uint32_t announced, uint8_t* status) {
    std::lock_guard<std::mutex> l(m_mutex);
    *status = kGood;
    m_pending = Pending::None;
    auto answer = [&](std::vector<uint8_t> bytes) {
        m_pending = Pending::Bytes;
        m_reply = std::move(bytes);
    };
    if (keyword(p, "GET FIRMVERSION ")) {
        answer(m_versionReply);
    } else if (keyword(p, "GET XFER FSIZE  ")) {
        answer({0, 0, 0, m_xfer});
    } else if (keyword(p, "FIRMUP START    ") || keyword(p, "FIRMUP END      ")) {
        answer({m_firmUpReply, 0});
    } else if (keyword(p, "EXEC APP FUNC   ") && p.size() >= 40) {
        m_appFunction = be(p, 16, 4);
        const uint32_t total = be(p, 20, 4), offset = be(p, 24, 4), length = be(p, 28, 4);
        if (p.size() != 40 + size_t(length)) {
            *status = kCheck;
        } else if (m_appFunction == 21) {
            if (offset == 0) m_posted.clear(); // a new body
            if (m_posted.size() < size_t(offset) + length) m_posted.resize(size_t(offset) + length, 0);
            std::copy(p.begin() + 40, p.end(), m_posted.begin() + offset);
            if (m_posted.size() > total) m_posted.resize(total);
            m_pending = Pending::AppPost;
        } else {
            m_appOffset = offset;
            m_pending = Pending::AppRead;
        }
    } else if (p.size() >= 2 && p[0] == 0xFB) {
        // The overhead scanner's command set: whole units of a block at a time.
        const uint8_t sub = p[1];
        if (sub == 0x10 || sub == 0x11) {
            m_writing[0] = sub == 0x10;
            if (sub == 0x11 && !m_versionAfter.empty()) {
                std::memcpy(m_versionReply.data(), m_versionAfter.data(), 4);
                m_restarted = true;
            }
        } else if (sub == 0x01) {
            m_sentInfo[0].assign(p.begin(), p.end());
            // The record (two head bytes, then the entries) says each block's version and checksum.
            for (size_t i = 0; i < m_blocks.size() && i < 149 && 2 + 16 * i + 4 <= p.size(); ++i) {
                m_blocks[i].version = uint16_t(p[2 + 16 * i] << 8 | p[3 + 16 * i]);
                m_blocks[i].checksum = uint16_t(p[4 + 16 * i] << 8 | p[5 + 16 * i]);
            }
        } else if (sub == 0x81 && p.size() == 4) {
            std::vector<uint8_t> r(2386, 0);
            const size_t count = std::min<size_t>(m_blocks.size(), 149);
            r[1] = uint8_t(count);
            const std::vector<uint8_t> wide = informationRecord(false);
            std::memcpy(r.data() + 2, wide.data() + 4, std::min<size_t>(count * 16, r.size() - 2));
            answer(std::move(r));
        } else if ((sub == 0x00 || sub == 0x80) && p.size() >= 8) {
            FlashBlock* b = blockAt(false, p[2]);
            const uint32_t units = p[3];
            if (!b || units * kUnit > b->data.size()) {
                *status = kCheck;
            } else if (sub == 0x00) {
                if (!m_writing[0] || p.size() != 8 + size_t(units) * kUnit) {
                    *status = kCheck;
                } else {
                    std::copy(p.begin() + 8, p.end(), b->data.begin());
                    ++m_flashWrites;
                }
            } else {
                std::vector<uint8_t> out(b->data.begin(), b->data.begin() + units * kUnit);
                if (m_flip && p[2] == m_flipBlock && m_flipIndex < out.size()) {
                    out[m_flipIndex] ^= 0x01;
                    m_flip = false;
                }
                answer(std::move(out));
            }
        } else {
            *status = kCheck;
        }
    } else if (keyword(p, "FIRST READ DATE ")) {
        // no reply
    } else if (p.size() >= 2 && (p[0] == 0xFA || p[0] == 0xF9 || p[0] == 0xF8)) {
        const bool snapshot = p[0] == 0xF9;
        const uint8_t sub = p[1];
        if (p[0] == 0xF8 || (p[0] == 0xFA && (sub == 0x20 || sub == 0x22 || sub == 0x21))) {
            // eMMC (the Plover form rides on the main area code)
            if (sub == 0x21) {
                m_emmcWriting = true;
                m_pending = Pending::EmmcWrite;
                // The eMMC area's write start answers nothing: the scanner writes and restarts.
                if (p[0] == 0xF8 && (!m_signRequired || m_signOk) && !m_refuseSign &&
                    !m_versionAfter.empty()) {
                    std::memcpy(m_versionReply.data(), m_versionAfter.data(), 4);
                    m_restarted = true;
                }
            } else if (sub == 0x28) {
                m_pending = Pending::Progress;
            } else if (p.size() >= 8) {
                const uint32_t length = be(p, 2, 2);
                const uint32_t bytes = p[0] == 0xF8 && sub == 0x20 ? length * kUnit : length;
                const uint32_t position = be(p, 4, 4);
                if (p.size() != 8 + size_t(bytes)) {
                    *status = kCheck;
                } else if (sub == 0x22) {
                    m_sign.assign(p.begin() + 8, p.end());
                    m_signOk = !m_refuseSign && !m_sign.empty();
                } else {
                    if (m_emmc.size() < size_t(position) + bytes) m_emmc.resize(size_t(position) + bytes, 0);
                    std::copy(p.begin() + 8, p.end(), m_emmc.begin() + position);
                }
            } else {
                *status = kCheck;
            }
        } else if (sub == 0x10) {
            m_writing[snapshot] = true;
        } else if (sub == 0x11) {
            m_writing[snapshot] = false;
            if (!m_versionAfter.empty()) {
                std::memcpy(m_versionReply.data(), m_versionAfter.data(), 4);
                m_restarted = true;
            }
        } else if (sub == 0x01) {
            m_sentInfo[snapshot].assign(p.begin(), p.end());
            // The record says each block's version and checksum from now on.
            auto& table = snapshot ? m_snapshot : m_blocks;
            for (size_t i = 0; i < table.size() && 4 + 16 * i + 4 <= p.size(); ++i) {
                table[i].version = uint16_t(p[4 + 16 * i] << 8 | p[5 + 16 * i]);
                table[i].checksum = uint16_t(p[6 + 16 * i] << 8 | p[7 + 16 * i]);
                if (i * 16 + 12 + 4 <= p.size()) std::memcpy(table[i].checkWord, &p[4 + 16 * i + 4], 4);
            }
        } else if (sub == 0x81 && p.size() >= 4) {
            answer(informationRecord(snapshot));
        } else if (sub == 0x82) {
            answer(m_snapshotVersion);
        } else if ((sub == 0x00 || sub == 0x80) && p.size() >= 8) {
            FlashBlock* b = blockAt(snapshot, uint16_t(be(p, 2, 2)));
            const uint32_t units = be(p, 4, 2), offset = be(p, 6, 2);
            if (!b || (offset + units) * kUnit > b->data.size()) {
                *status = kCheck;
            } else if (sub == 0x00) {
                if (!m_writing[snapshot] || p.size() != 8 + size_t(units) * kUnit) {
                    *status = kCheck;
                } else {
                    std::copy(p.begin() + 8, p.end(), b->data.begin() + offset * kUnit);
                    ++m_flashWrites;
                }
            } else {
                std::vector<uint8_t> out(b->data.begin() + offset * kUnit,
                                         b->data.begin() + (offset + units) * kUnit);
                const uint16_t index = uint16_t(be(p, 2, 2));
                if (m_flip && index == m_flipBlock && m_flipIndex >= offset * kUnit &&
                    m_flipIndex < (offset + units) * kUnit) {
                    out[m_flipIndex - offset * kUnit] ^= 0x01;
                    m_flip = false;
                }
                answer(std::move(out));
            }
        } else {
            *status = kCheck;
        }
    } else {
        return false;
    }
    m_received.push_back({p, announced});
    return true;
}

bool FlashPersona::receiveDiagnostic(uint32_t allocation, std::vector<uint8_t>* reply, uint8_t* status) {
    std::lock_guard<std::mutex> l(m_mutex);
    *status = kGood;
    if (m_replaceNext && m_pending != Pending::None) {
        m_replaceNext = false;
        *reply = m_replacement;
        m_pending = Pending::None;
        return true;
    }
    switch (m_pending) {
    case Pending::None:
        return false;
    case Pending::Bytes:
        *reply = m_reply;
        m_pending = Pending::None;
        return true;
    case Pending::AppRead:
    case Pending::AppPost: {
        std::vector<uint8_t> r(20, 0);
        if (m_appBusy > 0) {
            --m_appBusy;
            r[0] = 0x81;
            *reply = r;
            return true;
        }
        if (m_pending == Pending::AppPost) {
            *reply = r;
            m_pending = Pending::None;
            return true;
        }
        const AppReply& a = m_appReplies[m_appFunction];
        const uint32_t total = uint32_t(a.bytes.size());
        const uint32_t offset = std::min(m_appOffset, total);
        const uint32_t chunk = std::min(allocation > 20 ? allocation - 20 : 0, total - offset);
        r[0] = a.result;
        for (int i = 0; i < 4; ++i) {
            r[4 + i] = uint8_t(total >> (24 - 8 * i));
            r[8 + i] = uint8_t(offset >> (24 - 8 * i));
            r[12 + i] = uint8_t(chunk >> (24 - 8 * i));
        }
        r.insert(r.end(), a.bytes.begin() + offset, a.bytes.begin() + offset + chunk);
        *reply = r;
        m_pending = Pending::None;
        return true;
    }
    case Pending::Progress:
    case Pending::EmmcWrite:
        if (m_busyRuns > 0) {
            --m_busyRuns;
            *reply = {0x81, 0};
            return true;
        }
        if (m_pending == Pending::EmmcWrite && m_notReadyRuns > 0) {
            --m_notReadyRuns;
            *reply = {0x11, 0};
            m_pending = Pending::None;
            return true;
        }
        if (m_signRequired && !m_signOk) {
            *reply = {0x10, 0};
        } else if (m_refuseSign && !m_sign.empty()) {
            *reply = {0x10, 0};
        } else {
            *reply = {0x00, 0};
            if (m_emmcWriting && !m_versionAfter.empty()) {
                std::memcpy(m_versionReply.data(), m_versionAfter.data(), 4);
                m_restarted = true;
            }
            m_emmcWriting = false;
        }
        m_pending = Pending::None;
        return true;
    }
    return false;
}

} // namespace qv::scannersim
