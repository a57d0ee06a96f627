#include "qv/scannersim/TouchPanelSim.h"

#include <algorithm>
#include <cstring>

namespace qv::scannersim {

namespace {

uint32_t be(const std::vector<uint8_t>& v, size_t at, int n) {
    uint32_t r = 0;
    for (int i = 0; i < n; ++i)
        r = (r << 8) | (at + i < v.size() ? v[at + i] : 0);
    return r;
}
uint32_t le32(const std::vector<uint8_t>& v, size_t at) {
    uint32_t r = 0;
    for (int i = 3; i >= 0; --i)
        r = (r << 8) | (at + i < v.size() ? v[at + i] : 0);
    return r;
}
void putBe(std::vector<uint8_t>& v, size_t at, uint32_t x, int n) {
    for (int i = 0; i < n; ++i)
        v[at + i] = uint8_t(x >> (8 * (n - 1 - i)));
}
void putLe32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i)
        v[at + i] = uint8_t(x >> (8 * i));
}

// Message codes the scanner answers as requests; every other code is a posted message.
bool isGetCode(uint32_t code) {
    return code == 0 || code == 3 || code == 6 || code == 8 || code == 9 || code == 20 || code == 30;
}

constexpr uint8_t kGood = 0x00, kCheck = 0x02;

} // namespace

TouchPanelSim::TouchPanelSim() : m_conf(8192, 0), m_readTime(48, 0) {}

void TouchPanelSim::setSetupReply(uint32_t operation, uint32_t result, std::vector<uint8_t> data) {
    m_setupReplies[operation] = {result, std::move(data)};
}

std::vector<uint8_t> TouchPanelSim::lastParams(const std::string& keyword) const {
    auto it = m_params.find(keyword);
    return it == m_params.end() ? std::vector<uint8_t>() : it->second;
}

bool TouchPanelSim::takeBusy() {
    if (m_busy == 0) return false;
    if (m_busy > 0) --m_busy;
    ++m_busyAnswers;
    return true;
}

bool TouchPanelSim::sendDiagnostic(const std::vector<uint8_t>& p, uint32_t announced, uint8_t* status) {
    (void)announced;
    if (p.size() < 16) return false;
    const std::string k(p.begin(), p.begin() + 16);
    static const char* const kNoReply[] = {"DISP ERROR      ", "SET PAP DST INFO", "DSP PAP DST INFO",
                                           "SET QUICK MODE  ", "MEASURE READTIME", "CONF DATA SEND  ",
                                           "CONF DATA SAVE  "};
    static const char* const kReply[] = {
        "SETUP NET START ", "SETUP NET END   ", "SETUP NET CMD   ", "SETUP NET CMD2  ", "REG HOSTID DATA ",
        "CLR HOSTID ADATA", "GET HOSTID LEN  ", "GET HOSTID DATA ", "SETUP PROF INFO ", "EXEC APP FUNC   ",
        "CONF DATA READ  ", "GET PAP DST INFO", "GET QUICK MODE  ", "GET READTIME2   "};
    bool known = false;
    for (const char* n : kNoReply)
        known = known || k == n;
    for (const char* n : kReply)
        known = known || k == n;
    if (!known) return false;
    m_params[k] = p;
    *status = kGood;
    m_pending = k;
    if (k == "SET PAP DST INFO") {
        if (p.size() < 17)
            *status = kCheck;
        else
            m_paperDust = p[16];
    } else if (k == "SET QUICK MODE  ") {
        if (p.size() < 17)
            *status = kCheck;
        else
            m_quickMode = p[16];
    } else if (k == "CONF DATA SEND  ") {
        const uint32_t off = be(p, 16, 2), len = be(p, 18, 2);
        if (p.size() < 20 + size_t(len) || off + len > m_conf.size()) {
            *status = kCheck;
        } else {
            std::copy(p.begin() + 20, p.begin() + 20 + len, m_conf.begin() + off);
        }
    } else if (k == "CONF DATA SAVE  ") {
        ++m_confSaves;
    } else if (k == "CONF DATA READ  ") {
        m_confOffset = be(p, 16, 2);
        m_confSize = be(p, 18, 2);
    } else if (k == "SETUP NET START ") {
        ++m_setupStarts;
    } else if (k == "SETUP NET END   ") {
        ++m_setupEnds;
    } else if (k == "SETUP NET CMD   " || k == "SETUP NET CMD2  ") {
        m_setupRequests.push_back(p);
    } else if (k == "REG HOSTID DATA ") {
        if (m_hostIdStatus == 0 || (m_hostIdStatus & 0x7F) == 0)
            m_registered.assign(p.begin() + 16, p.begin() + std::min<size_t>(24, p.size()));
    } else if (k == "CLR HOSTID ADATA") {
        ++m_hostIdClears;
        m_registered.clear();
    } else if (k == "SETUP PROF INFO ") {
        m_profileStep = p.size() > 16 ? p[16] : 0xFF;
        const uint32_t off = be(p, 20, 4), len = be(p, 24, 4);
        switch (m_profileStep) {
        case 0:
            ++m_profileStarts;
            m_profileStream.assign(p.begin() + 32, p.end());
            m_profileStream.resize(len, 0);
            m_profileFirstWrite = true;
            m_profileWrites.clear();
            m_profileReads.clear();
            break;
        case 1:
            m_profileWrites.push_back({off, len});
            if (off + len > m_profileStream.size() || p.size() < 32 + size_t(len))
                *status = kCheck;
            else
                std::copy(p.begin() + 32, p.begin() + 32 + len, m_profileStream.begin() + off);
            break;
        case 2: {
            const uint32_t code = le32(m_profileStream, 0);
            ProfileReply r;
            const std::vector<uint8_t> request(m_profileStream.begin() + 16, m_profileStream.end());
            r = m_profileResponder ? m_profileResponder(code, request) : panelProfileAnswer(code, request);
            m_profileReplyStream.assign(16, 0);
            putLe32(m_profileReplyStream, 4, r.operateResult);
            m_profileReplyStream.insert(m_profileReplyStream.end(), r.data.begin(), r.data.end());
            break;
        }
        case 3:
            m_profileReads.push_back({off, len});
            m_profileReadOffset = off;
            m_profileReadLength = len;
            break;
        case 4:
            ++m_profileEnds;
            break;
        default:
            *status = kCheck;
        }
    } else if (k == "EXEC APP FUNC   ") {
        if (p.size() < 40) {
            *status = kCheck;
            return true;
        }
        m_appCode = be(p, 16, 4);
        m_appIsPost = !isGetCode(m_appCode) && std::find(m_extraGetCodes.begin(), m_extraGetCodes.end(),
                                                         m_appCode) == m_extraGetCodes.end();
        if (m_appIsPost) {
            const uint32_t total = be(p, 20, 4), off = be(p, 24, 4), len = be(p, 28, 4);
            m_appPostChunks.push_back({m_appCode, total, off, len, p[36]});
            if (off == 0 && p[36] == 1) m_appMessage.clear();
            m_appPostTotal = total;
            if (m_appMessage.size() < size_t(off) + len) m_appMessage.resize(size_t(off) + len, 0);
            std::copy(p.begin() + 40, p.begin() + 40 + std::min<size_t>(len, p.size() - 40),
                      m_appMessage.begin() + off);
            m_appReply = AppReply();
            if (off + len >= total) {
                m_appLastMessage = m_appMessage;
                if (m_appPost) m_appReply = m_appPost(m_appCode, m_appMessage);
            }
        } else {
            const uint32_t n = be(p, 20, 4);
            m_appGetReceived = be(p, 24, 4);
            if (m_appGetReceived == 0) {
                m_appRequest.assign(p.begin() + 40, p.begin() + 40 + std::min<size_t>(n, p.size() - 40));
                m_appReply = m_appGet ? m_appGet(m_appCode, m_appRequest) : AppReply();
            }
        }
    }
    return true;
}

std::vector<uint8_t> TouchPanelSim::setupReply(uint32_t allocation) {
    std::vector<uint8_t> r(allocation, 0);
    if (allocation < 20) return r;
    const std::vector<uint8_t>& req = m_setupRequests.back();
    const uint32_t op = le32(req, 20);
    auto script = m_setupStatuses.find(op);
    if (script != m_setupStatuses.end() && !script->second.empty()) {
        const uint8_t status = script->second.front();
        script->second.erase(script->second.begin());
        if (status != 0) {
            r[0] = status;
            return r;
        }
    }
    if (takeBusy()) {
        r[0] = 1;
        return r;
    }
    if (m_notReady) {
        r[0] = 0x81;
        return r;
    }
    auto it = m_setupReplies.find(op);
    if (it != m_setupReplies.end()) {
        putLe32(r, 8, it->second.first);
        const auto& d = it->second.second;
        std::copy(d.begin(), d.begin() + std::min<size_t>(d.size(), allocation - 20), r.begin() + 20);
    } else if (m_setupResponder) {
        const SetupAnswer a = m_setupResponder(op, req);
        putLe32(r, 4, a.echo);
        putLe32(r, 8, a.result);
        putLe32(r, 16, uint32_t(a.data.size()));
        std::copy(a.data.begin(), a.data.begin() + std::min<size_t>(a.data.size(), allocation - 20),
                  r.begin() + 20);
    }
    return r;
}

void TouchPanelSim::refuseProfileWrites(uint32_t operateResult) {
    std::lock_guard keep(m_panelMutex);
    m_panelRefusal = operateResult;
}

std::string TouchPanelSim::panelProfileList() const {
    std::lock_guard keep(m_panelMutex);
    return m_panelList;
}

std::string TouchPanelSim::panelProfileSelection() const {
    std::lock_guard keep(m_panelMutex);
    return m_panelSelection;
}

int TouchPanelSim::panelProfileWrites() const {
    std::lock_guard keep(m_panelMutex);
    return m_panelWrites;
}

void TouchPanelSim::setPanelWizardMode(uint8_t mode, uint8_t snapshot) {
    std::lock_guard keep(m_panelMutex);
    m_panelWizardMode = {mode, snapshot};
}

int TouchPanelSim::panelProfileWritesRefused() const {
    std::lock_guard keep(m_panelMutex);
    return m_panelRefused;
}

TouchPanelSim::ProfileReply TouchPanelSim::panelProfileAnswer(uint32_t code,
                                                              const std::vector<uint8_t>& request) {
    std::lock_guard keep(m_panelMutex);
    ProfileReply r;
    switch (code) {
    case 1:
        r.data.assign(m_panelList.begin(), m_panelList.end());
        break;
    case 0x1001:
        if (m_panelRefusal != 0) {
            r.operateResult = m_panelRefusal;
            ++m_panelRefused;
        } else {
            m_panelList.assign(request.begin(), request.end());
            ++m_panelWrites;
        }
        break;
    case 0x1008:
        m_panelSelection.assign(request.begin(), request.end());
        break;
    case 10:
        r.data = m_panelWizardMode;
        break;
    default:
        break;
    }
    return r;
}

std::vector<uint8_t> TouchPanelSim::profileReply(uint32_t allocation) {
    std::vector<uint8_t> r(allocation, 0);
    if (takeBusy()) {
        if (!r.empty()) r[0] = 1;
        return r;
    }
    if (m_notReady) {
        if (!r.empty()) r[0] = 0x81;
        return r;
    }
    switch (m_profileStep) {
    case 0:
    case 1:
        if (allocation >= 16 && m_profileFirstWrite) putLe32(r, 12, m_profileStartResult);
        if (m_profileStep == 1) m_profileFirstWrite = false;
        break;
    case 2:
        if (allocation >= 8)
            putBe(r, 4, m_profileAnnounced ? m_profileAnnounced : uint32_t(m_profileReplyStream.size()), 4);
        break;
    case 3:
        for (uint32_t i = 0; i < m_profileReadLength && 8 + i < allocation; ++i) {
            const size_t at = size_t(m_profileReadOffset) + i;
            r[8 + i] = at < m_profileReplyStream.size() ? m_profileReplyStream[at] : 0;
        }
        break;
    default:
        break;
    }
    return r;
}

std::vector<uint8_t> TouchPanelSim::appReply(uint32_t allocation) {
    if (m_shortAppReply) {
        m_shortAppReply = false;
        return std::vector<uint8_t>(19, 0);
    }
    std::vector<uint8_t> r(std::max<uint32_t>(allocation, 20), 0);
    if (!m_appIsPost) m_appGetAsks.push_back({m_appCode, m_appGetReceived, allocation});
    if (takeBusy()) {
        r[0] = 0x81;
        r.resize(20);
        return r;
    }
    if (m_notReady) {
        r[0] = 0x11;
        r.resize(20);
        return r;
    }
    const auto& d = m_appReply.data;
    r[0] = m_appReply.dataStatus;
    if (m_appIsPost) {
        putBe(r, 4, uint32_t(d.size()), 4);
        const size_t n = std::min<size_t>(d.size(), r.size() - 20);
        std::copy(d.begin(), d.begin() + n, r.begin() + 20);
        r.resize(20 + n);
        return r;
    }
    const uint32_t total = uint32_t(d.size());
    const uint32_t from = std::min(m_appGetReceived, total);
    const uint32_t n = std::min<uint32_t>(uint32_t(r.size() - 20), total - from);
    putBe(r, 4, total, 4);
    putBe(r, 8, from, 4);
    putBe(r, 12, n, 4);
    std::copy(d.begin() + from, d.begin() + from + n, r.begin() + 20);
    r.resize(20 + n);
    return r;
}

bool TouchPanelSim::receiveDiagnostic(uint32_t allocation, std::vector<uint8_t>* reply, uint8_t* status) {
    const std::string k = m_pending;
    *status = kGood;
    std::vector<uint8_t>& r = *reply;
    r.clear();
    if (k == "SETUP NET START " || k == "SETUP NET END   ") {
        r = {m_phaseReply};
    } else if (k == "SETUP NET CMD   " || k == "SETUP NET CMD2  ") {
        r = setupReply(allocation);
        if (r.empty() || r[0] != 1) m_pending.clear();
        return true; // a busy record is asked again without a new request
    } else if (k == "REG HOSTID DATA " || k == "CLR HOSTID ADATA") {
        r = {m_hostIdStatus, 0};
    } else if (k == "GET HOSTID LEN  ") {
        r = {uint8_t(m_hostIdLength >> 8), uint8_t(m_hostIdLength), 0, 0};
    } else if (k == "GET HOSTID DATA ") {
        r = m_hostIdData;
        r.resize(allocation, 0);
    } else if (k == "SETUP PROF INFO ") {
        r = profileReply(allocation);
        return true;
    } else if (k == "EXEC APP FUNC   ") {
        r = appReply(allocation);
        return true;
    } else if (k == "CONF DATA READ  ") {
        for (uint32_t i = 0; i < m_confSize; ++i)
            r.push_back(m_confOffset + i < m_conf.size() ? m_conf[m_confOffset + i] : 0);
    } else if (k == "GET PAP DST INFO") {
        r = {m_paperDust};
    } else if (k == "GET QUICK MODE  ") {
        r = {m_quickMode};
    } else if (k == "GET READTIME2   ") {
        r = m_readTime;
    } else {
        return false;
    }
    m_pending.clear();
    return true;
}

} // namespace qv::scannersim
