#pragma once

// The touch-panel family's keyword commands for the USB scanner simulator: the panel display, the
// network-setup channel and its setting records, the host-id keywords, the profile-information
// stream, the application-function transport, the configuration area and the small panel settings.
// Install it on a SimScanner of the Curlew family with setExtension(); the scanner calls it under
// its own lock, so the setters below are meant for the time before the exchange under test.

#include "qv/scannersim/ScannerSim.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace qv::scannersim {

class TouchPanelSim final : public SimExtension {
public:
    TouchPanelSim();

    bool sendDiagnostic(const std::vector<uint8_t>& params, uint32_t announced, uint8_t* status) override;
    bool receiveDiagnostic(uint32_t allocation, std::vector<uint8_t>* reply, uint8_t* status) override;

    // --- busy answers: the next `replies` polls of the setting channel, the profile stream and the
    // application functions answer busy; -1 for ever.
    void setBusyReplies(int replies) { m_busy = replies; }
    int busyAnswers() const { return m_busyAnswers; }
    // The not-ready state on every poll (0x81 of the setting channels, 0x11 of the application
    // functions).
    void setNotReady(bool on) { m_notReady = on; }

    // --- network-setup channel
    void setPhaseReply(uint8_t code) { m_phaseReply = code; }
    // The result code and reply data (placed at reply offset 20) of an operation code.
    void setSetupReply(uint32_t operation, uint32_t result, std::vector<uint8_t> data = {});
    // Every setting record received, in order (the whole data-out block).
    const std::vector<std::vector<uint8_t>>& setupRequests() const { return m_setupRequests; }
    // The status bytes of the next replies to an operation code, one per reply, before its regular
    // reply: 1 busy (asked again without a new request), 0x83 setup mode left, any other code.
    void scriptSetupStatuses(uint32_t operation, std::vector<uint8_t> statuses) {
        m_setupStatuses[operation] = std::move(statuses);
    }
    // The reply of an operation code that has no fixed reply: result word and reply data (placed
    // at reply offset 20), made from the whole request record.
    struct SetupAnswer {
        uint32_t result = 0;
        std::vector<uint8_t> data;
        uint32_t echo = 0; // the opcode echoed at reply offset 4 (0: none)
    };
    using SetupResponder =
        std::function<SetupAnswer(uint32_t operation, const std::vector<uint8_t>& request)>;
    void setSetupResponder(SetupResponder r) { m_setupResponder = std::move(r); }
    // "SETUP NET START " and "SETUP NET END   " received.
    int setupStarts() const { return m_setupStarts; }
    int setupEnds() const { return m_setupEnds; }

    // --- host id
    void setHostIdDataStatus(uint8_t status) { m_hostIdStatus = status; }
    void setHostIdLength(uint16_t length) { m_hostIdLength = length; }
    void setHostIdData(std::vector<uint8_t> data) { m_hostIdData = std::move(data); }
    const std::vector<uint8_t>& registeredHostId() const { return m_registered; }
    int hostIdClears() const { return m_hostIdClears; }

    // --- profile-information stream: the reply data and operate result the scanner produces for a
    // profile code and its request data.
    struct ProfileReply {
        uint32_t operateResult = 0;
        std::vector<uint8_t> data;
    };
    using ProfileResponder = std::function<ProfileReply(uint32_t code, const std::vector<uint8_t>& request)>;
    void setProfileResponder(ProfileResponder r) { m_profileResponder = std::move(r); }
    // The operate result of the start and first write step.
    void setProfileStartResult(uint32_t r) { m_profileStartResult = r; }
    struct Chunk {
        uint32_t offset;
        uint32_t length;
    };
    // Announces this reply-stream length on execution whatever the reply holds (0: the true one).
    void setProfileAnnouncedLength(uint32_t n) { m_profileAnnounced = n; }
    const std::vector<Chunk>& profileWrites() const { return m_profileWrites; }
    const std::vector<Chunk>& profileReads() const { return m_profileReads; }
    const std::vector<uint8_t>& profileRequestStream() const { return m_profileStream; }
    int profileExchanges() const { return m_profileStarts; }
    int profileEnds() const { return m_profileEnds; }

    // --- the panel's own profile list, kept as the scanner keeps it while no responder is set: a
    // write of the list (code 4097) replaces it, a read (code 1) answers it, a selection (code 4104)
    // is kept. A refused write answers its operate result and keeps the list. These may be called
    // from any thread while the scanner works.
    void refuseProfileWrites(uint32_t operateResult);
    // The panel's state: the wizard mode a read of it (code 10) answers, with its snapshot byte
    // (nothing is answered before one is set).
    void setPanelWizardMode(uint8_t mode, uint8_t snapshot = 0);
    // The JSON text of the list held ({"version": 1, "profiles": []} at first), of the last
    // selection (empty before one), and the number of writes accepted and refused.
    std::string panelProfileList() const;
    std::string panelProfileSelection() const;
    int panelProfileWrites() const;
    int panelProfileWritesRefused() const;

    // --- application functions: the reply to a whole posted message (code, JSON and binary parts
    // together) and to a request. An error data status other than 0 answers with the same reply.
    struct AppReply {
        uint8_t dataStatus = 0;
        std::vector<uint8_t> data;
    };
    using AppPostResponder = std::function<AppReply(uint32_t code, const std::vector<uint8_t>& message)>;
    using AppGetResponder = std::function<AppReply(uint32_t code, const std::vector<uint8_t>& request)>;
    void setAppPostResponder(AppPostResponder r) { m_appPost = std::move(r); }
    void setAppGetResponder(AppGetResponder r) { m_appGet = std::move(r); }
    // Answers this message code as a request too (its reply read in pieces).
    void addGetCode(uint32_t code) { m_extraGetCodes.push_back(code); }
    struct AppPostChunk {
        uint32_t code, total, offset, length;
        uint8_t kind;
    };
    struct AppGetAsk {
        uint32_t code, received, allocation;
    };
    const std::vector<AppPostChunk>& appPostChunks() const { return m_appPostChunks; }
    const std::vector<AppGetAsk>& appGetAsks() const { return m_appGetAsks; }
    // The last request document of a get exchange, and the message of the last completed post.
    const std::vector<uint8_t>& lastAppRequest() const { return m_appRequest; }
    const std::vector<uint8_t>& lastAppMessage() const { return m_appLastMessage; }
    // Hands out a reply block shorter than the head (the next poll only).
    void setShortAppReply() { m_shortAppReply = true; }

    // --- configuration area and panel settings
    std::vector<uint8_t>& confArea() { return m_conf; }
    int confSaves() const { return m_confSaves; }
    void setPaperDust(uint8_t b) { m_paperDust = b; }
    uint8_t paperDust() const { return m_paperDust; }
    uint8_t quickMode() const { return m_quickMode; }
    void setReadTime(std::vector<uint8_t> record48) { m_readTime = std::move(record48); }
    // Every parameter list the panel commands received, by keyword (last one kept).
    std::vector<uint8_t> lastParams(const std::string& keyword) const;

private:
    bool takeBusy();
    std::vector<uint8_t> setupReply(uint32_t allocation);
    std::vector<uint8_t> profileReply(uint32_t allocation);
    std::vector<uint8_t> appReply(uint32_t allocation);
    ProfileReply panelProfileAnswer(uint32_t code, const std::vector<uint8_t>& request);

    int m_busy = 0;
    int m_busyAnswers = 0;
    bool m_notReady = false;
    std::string m_pending; // the keyword whose reply is due
    std::map<std::string, std::vector<uint8_t>> m_params;

    uint8_t m_phaseReply = 0;
    std::map<uint32_t, std::pair<uint32_t, std::vector<uint8_t>>> m_setupReplies;
    std::vector<std::vector<uint8_t>> m_setupRequests;
    std::map<uint32_t, std::vector<uint8_t>> m_setupStatuses;
    SetupResponder m_setupResponder;
    std::vector<uint32_t> m_extraGetCodes;
    int m_setupStarts = 0, m_setupEnds = 0;

    uint8_t m_hostIdStatus = 0;
    uint16_t m_hostIdLength = 8;
    std::vector<uint8_t> m_hostIdData;
    std::vector<uint8_t> m_registered;
    int m_hostIdClears = 0;

    ProfileResponder m_profileResponder;
    uint32_t m_profileStartResult = 0;
    uint8_t m_profileStep = 0;
    std::vector<uint8_t> m_profileStream;
    std::vector<uint8_t> m_profileReplyStream;
    uint32_t m_profileReadOffset = 0, m_profileReadLength = 0;
    bool m_profileFirstWrite = false;
    uint32_t m_profileAnnounced = 0;
    std::vector<Chunk> m_profileWrites, m_profileReads;
    int m_profileStarts = 0, m_profileEnds = 0;

    mutable std::mutex m_panelMutex;
    std::string m_panelList = "{\"version\": 1, \"profiles\": []}"; // guarded by m_panelMutex
    std::string m_panelSelection;                                   // guarded by m_panelMutex
    uint32_t m_panelRefusal = 0;                                    // guarded by m_panelMutex
    int m_panelWrites = 0, m_panelRefused = 0;                      // guarded by m_panelMutex
    std::vector<uint8_t> m_panelWizardMode;                         // guarded by m_panelMutex

    AppPostResponder m_appPost;
    AppGetResponder m_appGet;
    bool m_appIsPost = false;
    uint32_t m_appCode = 0;
    std::vector<uint8_t> m_appMessage;
    std::vector<uint8_t> m_appLastMessage;
    std::vector<uint8_t> m_appRequest;
    AppReply m_appReply;
    uint32_t m_appPostTotal = 0;
    uint32_t m_appGetReceived = 0;
    std::vector<AppPostChunk> m_appPostChunks;
    std::vector<AppGetAsk> m_appGetAsks;
    bool m_shortAppReply = false;

    std::vector<uint8_t> m_conf;
    uint32_t m_confOffset = 0, m_confSize = 0;
    int m_confSaves = 0;
    uint8_t m_paperDust = 0;
    uint8_t m_quickMode = 0;
    std::vector<uint8_t> m_readTime;
};

} // namespace qv::scannersim
