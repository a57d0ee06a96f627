#include "qv/scannersim/DiagnosticSim.h"

#include <algorithm>
#include <cstring>

namespace qv::scannersim {

namespace {

constexpr uint8_t kGood = 0x00, kCheck = 0x02;

uint32_t be(const std::vector<uint8_t>& d, size_t at, size_t n) {
    uint32_t v = 0;
    for (size_t i = 0; i < n && at + i < d.size(); ++i)
        v = v << 8 | d[at + i];
    return v;
}
uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4 && at + i < d.size(); ++i)
        v |= uint32_t(d[at + i]) << (8 * i);
    return v;
}
void putBE(std::vector<uint8_t>* d, size_t at, uint32_t v, size_t n) {
    for (size_t i = 0; i < n; ++i)
        (*d)[at + i] = uint8_t(v >> (8 * (n - 1 - i)));
}
void putLE32(std::vector<uint8_t>* d, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i)
        (*d)[at + i] = uint8_t(v >> (8 * i));
}
std::vector<uint8_t> slice(const std::vector<uint8_t>& d, size_t at, size_t n) {
    std::vector<uint8_t> out(n, 0);
    for (size_t i = 0; i < n && at + i < d.size(); ++i)
        out[i] = d[at + i];
    return out;
}

int flashKind(const std::string& k) {
    if (k.find("DUMP") != std::string::npos) return 0;
    if (k.find("ADMP") != std::string::npos) return 1;
    if (k.find("LOGM") != std::string::npos) return 2;
    if (k.find("ALGM") != std::string::npos) return 3;
    return -1;
}

} // namespace

DiagnosticSim::DiagnosticSim()
    : eeprom(512, 0), eepromEx(1024, 0), backup(8192, 0), firmVersions(96, 0), lifeTime(256, 0),
      prnu(2304, 0), emmcConf(8192, 0) {}

int DiagnosticSim::count(const std::string& keyword) const {
    return int(std::count_if(requests.begin(), requests.end(), [&](const std::vector<uint8_t>& r) {
        return r.size() >= keyword.size() && std::memcmp(r.data(), keyword.data(), keyword.size()) == 0;
    }));
}

void DiagnosticSim::answer(std::vector<uint8_t> reply, uint8_t status) {
    m_replies.clear();
    m_replies.push_back(std::move(reply));
    m_replyStatus = status;
}

bool DiagnosticSim::sendDiagnostic(const std::vector<uint8_t>& p, uint32_t, uint8_t* status) {
    *status = kGood;
    requests.push_back(p);
    const std::string k = p.size() >= 16 ? std::string(p.begin(), p.begin() + 16) : std::string();
    // Binary requests: the flash management table and the PRNU data.
    if (p.size() == 4 && (p[0] == 0xFA || p[0] == 0xFB) && p[1] == 0x81) {
        const uint32_t length = be(p, 2, 2);
        if (length <= 4) {
            std::vector<uint8_t> first(length, 0);
            if (p[0] == 0xFA && length >= 4) putBE(&first, 2, flashBlocks, 2);
            if (p[0] == 0xFB && length >= 2) first[1] = uint8_t(flashBlocks);
            answer(first);
        } else {
            answer(slice(flashTable, 0, length));
        }
        return true;
    }
    if (p.size() == 4 && p[0] == 0xF0 && p[1] == 0x80) {
        answer(prnu);
        return true;
    }
    if (k == "SETUP NET START ") return answer({lockReply}), true;
    if (k == "SETUP NET END   ") return answer({unlockReply}), true;
    if (k == "DEBUG,E2T,RED  W") return answer(eeprom), true;
    if (k == "DEBUG,E2T,RED  X") return answer(slice(eepromEx, be(p, 16, 2), be(p, 18, 2))), true;
    if (k == "DIAG START      " || k == "DIAG END        ") return answer({}), true;
    if (k == "TEST LENGTH     ") return answer({uint8_t(backupLength >> 8), uint8_t(backupLength)}), true;
    if (k == "TESTMODE        ") return answer(slice(backup, 0, backupLength)), true;
    if (k == "GET FIRMVERSION ") return answer(firmVersions), true;
    if (k == "GET DEVICE ID   ") return answer(slice(eeprom, 0, 12)), true;
    if (k == "CONF DATA READ  ") return answer(slice(emmcConf, be(p, 16, 2), be(p, 18, 2))), true;
    if (k == "LIFE TIME LOG   ") {
        if (p.size() > 16 && p[16] == 0x01)
            answer({uint8_t(lifeTime.size() >> 8), uint8_t(lifeTime.size())});
        else
            answer(slice(lifeTime, 0, be(p, 17, 2)));
        return true;
    }
    if (k == "DEBUG,RAM,RED   ") {
        const uint32_t address = be(p, 16, 4), length = be(p, 20, 2);
        if (address + length > memoryFailFrom) return answer({}, kCheck), true;
        std::vector<uint8_t> bytes(length);
        for (uint32_t i = 0; i < length; ++i)
            bytes[i] = uint8_t(address + i);
        answer(bytes);
        return true;
    }
    if (k == "GET CLIB DAT LEN") {
        std::vector<uint8_t> r(4, 0);
        putBE(&r, 0, uint32_t(shading[p[16] & 3].size() / 1024), 4);
        return answer(r), true;
    }
    if (k == "GET CLIB DAT    ") return answer(slice(shading[p[16] & 3], be(p, 28, 4), 1024)), true;
    if (const int kind = flashKind(k); kind >= 0 && k.rfind("GET ", 0) == 0) {
        const std::vector<std::vector<uint8_t>>& records = flash[{kind, p.size() > 17 ? p[17] : 0}];
        if (k.find("START") != std::string::npos) return answer({uint8_t(records.empty() ? 0 : 1), 0}), true;
        if (k.find("END") != std::string::npos) return answer({0, 0}), true;
        if (k.find(" NUM") != std::string::npos) return answer({uint8_t(records.size()), 0, 0, 0}), true;
        const size_t index = p[16];
        const std::vector<uint8_t> record = index < records.size() ? records[index] : std::vector<uint8_t>();
        if (k.find(" LEN") != std::string::npos) {
            std::vector<uint8_t> r(4, 0);
            putBE(&r, 0, uint32_t(record.size()), 4);
            return answer(r), true;
        }
        return answer(slice(record, be(p, 24, 4), be(p, 22, 2))), true;
    }
    if (k == "EXEC APP FUNC   ") {
        const std::string json(p.begin() + 40, std::find(p.begin() + 40, p.end(), uint8_t(0)));
        const std::string target = json.find("panic") != std::string::npos ? "panic" : "trace";
        const std::vector<uint8_t>& archive = appArchives[target];
        const uint32_t offset = be(p, 24, 4);
        std::vector<uint8_t> r(4100, 0);
        const uint32_t length =
            uint32_t(std::min<size_t>(4080, archive.size() > offset ? archive.size() - offset : 0));
        putBE(&r, 4, uint32_t(archive.size()), 4);
        putBE(&r, 8, offset, 4);
        putBE(&r, 12, length, 4);
        std::copy_n(archive.begin() + std::min<size_t>(offset, archive.size()), length, r.begin() + 20);
        m_replies.clear();
        // Not ready: the request is sent again; in progress: the same request is read again.
        while (!appStatuses.empty() && appStatuses.front() == 0x11) {
            appStatuses.pop_front();
            std::vector<uint8_t> notReady(4100, 0);
            notReady[0] = 0x11;
            answer(notReady);
            return true;
        }
        while (!appStatuses.empty() && appStatuses.front() == 0x81) {
            appStatuses.pop_front();
            std::vector<uint8_t> busy(4100, 0);
            busy[0] = 0x81;
            m_replies.push_back(busy);
        }
        m_replies.push_back(r);
        m_replyStatus = kGood;
        return true;
    }
    if (k == "SETUP NET CMD   ") {
        const uint32_t operation = le32(p, 20);
        std::vector<uint8_t> done;
        if (operation == 0xF001) {
            done.assign(36, 0);
            putLE32(&done, 24, codeSetResult);
        } else if (operation == 0xF003) {
            shellCommands.emplace_back(reinterpret_cast<const char*>(p.data() + 36));
            done.assign(4116, 0);
        } else if (operation == 5) {
            const std::string path(reinterpret_cast<const char*>(p.data() + 36));
            const std::vector<uint8_t>& file = files[path];
            const uint32_t offset = le32(p, 28);
            const uint32_t length =
                uint32_t(std::min<size_t>(4080, file.size() > offset ? file.size() - offset : 0));
            done.assign(4100, 0);
            const bool more = offset + length < file.size() || (moreFlagOnLastFull && length == 4080);
            putLE32(&done, 12, more ? 1 : 0);
            putLE32(&done, 16, length);
            std::copy_n(file.begin() + std::min<size_t>(offset, file.size()), length, done.begin() + 20);
        } else {
            return false;
        }
        m_replies.clear();
        for (const uint8_t s : commandStatuses) {
            std::vector<uint8_t> poll(done.size(), 0);
            poll[0] = s;
            m_replies.push_back(poll);
        }
        m_replies.push_back(done);
        m_replyStatus = kGood;
        return true;
    }
    if (k == "SETUP PROF INFO ") {
        switch (p[16]) {
        case 2: {
            std::vector<uint8_t> r(8, 0);
            putBE(&r, 4, uint32_t(profile.size()), 4);
            return answer(r), true;
        }
        case 3: {
            std::vector<uint8_t> r(8, 0);
            const std::vector<uint8_t> chunk = slice(profile, be(p, 20, 4), be(p, 26, 2));
            r.insert(r.end(), chunk.begin(), chunk.end());
            return answer(r), true;
        }
        default:
            return answer({0, 0, 0, 0}), true;
        }
    }
    requests.pop_back();
    return false;
}

bool DiagnosticSim::receiveDiagnostic(uint32_t, std::vector<uint8_t>* reply, uint8_t* status) {
    if (m_replies.empty()) return false;
    ++receives;
    *reply = m_replies.front();
    if (m_replies.size() > 1) m_replies.pop_front();
    *status = m_replyStatus;
    return true;
}

} // namespace qv::scannersim
