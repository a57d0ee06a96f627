#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// A stand-in for network scanners. Each persona binds its own address 127.0.0.N, answers only
// telegrams under its own key code, from its own address, to the PC address and port the telegram
// carries. It binds and answers only in 127/8: a telegram naming a PC elsewhere is counted as a
// violation and never answered, and every send outside 127/8 aborts.
struct ssl_ctx_st;

namespace qv::netsim {

inline constexpr uint32_t kVENS = 0x56454E53;
inline constexpr uint32_t kQvNR = 0x71764E52;
inline constexpr uint32_t kV2qv = 0x56327176;

struct Faults {
    bool silent = false;          // answers nothing
    bool foreignKeyCode = false;  // answers under another key code
    size_t oversizeTo = 0;        // pads the reply datagram to this many bytes
    int truncateAt = -1;          // cuts the reply datagram after this many bytes
    bool keepAliveSilent = false; // answers searches but not keep-alive telegrams
};

// One sheet of a scan: the bytes of its front and back (an empty back for one-sided scans).
struct ScanSheet {
    std::vector<uint8_t> front;
    std::vector<uint8_t> back;
};

// Faults of the TCP personas, on both ports.
struct StreamFaults {
    long closeAtByte = -1;         // closes the connection once this many bytes went out on it
    bool stall = false;            // greets, reads requests and never answers
    bool foreignKeyCode = false;   // answers under another key code
    uint32_t announceDataSize = 0; // control responses that carry data announce this size instead
    uint32_t appReplyLength = 0;   // application replies announce this length instead
    uint8_t endSenseKey = 0;       // the sense key that ends each side (3: the side fails, no end flags)
    bool omitData = false;         // control responses announce and send no data phase
    bool deaf = false;             // greets on the control port, then reads nothing at all
    std::vector<uint8_t> rawReply; // sent in place of every reply after the greeting
};

// The TCP side of a persona: its application and control ports (plain, or TLS with a certificate
// made when the persona starts), its answers and its scan.
struct TcpPersona {
    bool tls = false;
    int busyGreetings = 0; // control connections answered busy before one is accepted
    uint32_t appGreetingStatus = 0;
    int32_t reserveStatus = 0; // status of the reservation reply
    int32_t releaseStatus = 0;
    int16_t scannerIFVersion = 4;
    uint8_t scannerStatus = 0; // SCSI status of every control command but READ and REQUEST SENSE
    uint32_t signalCode = 2;
    uint8_t quickMode = 1;
    uint8_t hostIdResult = 0x80;
    bool dustDisplay = true;
    // The product name and revision of the inquiry's first page, and the leading bytes of the
    // hardware status (the rest stays as the simulator fills it).
    std::string inquiryName = "SIMULATED SCAN  ";
    std::string inquiryRevision = "1.02";
    // The leading bytes of the vendor inquiry page 0xF0 (its capability bytes: the server-update
    // flag at 122, the boot mode at 125, the eMMC-update flag at 130).
    std::vector<uint8_t> vendorInquiry;
    std::vector<uint8_t> hardwareStatus;
    std::vector<ScanSheet> sheets;
    uint32_t pieceSize = 65536; // bytes a READ piece carries at most
    // A feeder holding `sheets`: START PAPER takes them one by one and answers CHECK CONDITION with
    // the no-paper sense once none is left; the hardware status reports a sheet inserted (byte 2
    // bit 7) while one is left and, when `hopperSensor` is on, the hopper empty (byte 6 bit 7)
    // once the last was taken.
    bool feeder = false;
    bool hopperSensor = true;
    // The firmware download the scanner makes itself: the status answers in turn (the last one
    // repeats); none answers finished at once, 1 MiB of 1 MiB.
    struct DownloadStep {
        uint32_t status = 3; // 0 or 1 downloading, 2 cancelled, 3 finished, 4 network error, 5 server error
        uint32_t total = 0;
        uint32_t downloaded = 0;
    };
    std::vector<DownloadStep> downloadScript;
    // The update command: the status of its reply, and the firmware revision the scanner restarts
    // at once the command is taken (empty: it keeps its own).
    int32_t updateStatus = 0;
    std::string revisionAfterUpdate;
    // Wi-Fi-tool records: gets the 4096-byte command, leaves the answer in it. The default answers
    // success with the record unchanged.
    std::function<void(std::vector<uint8_t>& record)> wifiTool;
    // The diagnostic reads a support collection makes (maintenance, flash, memory, test and log
    // commands and the inquiry pages): given the 16 CDB bytes, the bytes written after them and the
    // size asked for, it may fill the answer and its SCSI status and return true; false leaves the
    // simulator's own answer. Called on the connection's thread.
    std::function<bool(const uint8_t* cdb, const std::vector<uint8_t>& written, uint32_t readSize,
                       std::vector<uint8_t>& data, uint8_t& status)>
        diagnostics;
    StreamFaults faults;
};

struct Persona {
    uint32_t keyCode = kVENS;
    std::string address = "127.0.0.2";
    std::string productId = "Quvindra Robin  "; // 16 characters
    std::string name = "Simulated scanner";
    std::string serial = "SIM0000001";
    std::array<uint8_t, 6> mac{0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
    uint32_t controlPort = 53218;
    uint32_t appPort = 53219;
    int16_t interfaceVersion = 256;
    int16_t type = 0x0030;
    int16_t connectStatus1 = 0; // the search reply's first connection status (keep-alive replies: 0x8001)
    int16_t connectStatus2 = 0;
    uint8_t modeBits = 0;
    uint8_t stateBits = 0;
    uint16_t deviceStatus = 0;
    uint64_t hostId = 0;
    bool password = false;
    // Extension of the 164-byte reply.
    int16_t reserveMode = 0;
    uint8_t profileBits = 0;
    std::array<uint8_t, 16> selectHostId{};
    Faults faults;
    TcpPersona tcp;
};

// A request received on a TCP port.
struct TcpRequest {
    int persona = -1;
    bool control = false; // the control port (else the application port)
    std::vector<uint8_t> bytes;
    uint32_t command() const; // application command code, or the control telegram's command code
    uint8_t opcode() const;   // the control telegram's first CDB byte
};

struct Received {
    int persona = -1;
    uint32_t from = 0; // host order
    uint16_t fromPort = 0;
    bool broadcast = false;
    std::vector<uint8_t> bytes;
    uint32_t keyCode() const;
    bool keepAlive() const;
};

struct Trigger {
    uint32_t command = 1;
    uint8_t sequence = 0;
    uint8_t panelCondition1 = 0;
    uint8_t releaseReason = 0;
    uint64_t hostId = 0;
    uint32_t dataSize = 48;
    std::optional<uint32_t> keyCode; // the persona's when absent
    int repeats = 1;
    std::vector<size_t> split; // sizes of the datagrams the 48 bytes are cut into
    // A 68-byte profile follow-up: profile mode and 16-byte connector id.
    std::optional<std::pair<uint8_t, std::array<uint8_t, 16>>> followUp;
};

class NetScannerSim {
public:
    struct Options {
        uint16_t searchPort = 52217;
        // Also receives telegrams sent to 255.255.255.255 (only inside a private network namespace).
        bool listenBroadcast = false;
    };
    explicit NetScannerSim(Options options);
    ~NetScannerSim();
    NetScannerSim(const NetScannerSim&) = delete;
    NetScannerSim& operator=(const NetScannerSim&) = delete;

    // Binds the persona's address; its index, or -1 when the address cannot be bound.
    int addPersona(const Persona& persona);
    void setFaults(int persona, const Faults& faults);
    void start();
    void stop();

    std::vector<Received> received();
    void clearReceived();
    // Waits (real time) until at least `count` telegrams were received.
    bool waitForReceived(size_t count, int timeoutMs);
    int violations() const { return _violations; }
    size_t repliesSent() const { return _replies; }

    // Sends a trigger telegram from the persona's address to 127.0.0.1 (or `to`) at `port`.
    void sendTrigger(int persona, uint16_t port, const Trigger& trigger, const std::string& to = "127.0.0.1");
    // Sends raw bytes from the persona's address.
    void sendRaw(int persona, uint16_t port, const std::vector<uint8_t>& bytes,
                 const std::string& to = "127.0.0.1");

    // Binds the persona's application and control ports on its address (ports chosen by the system,
    // reported in its search replies from then on) and serves them. False when they cannot be bound.
    bool startTcp(int persona);
    void setTcp(int persona, const TcpPersona& tcp);
    void setStreamFaults(int persona, const StreamFaults& faults);
    Persona persona(int index);
    std::vector<TcpRequest> tcpReceived();
    void clearTcpReceived();
    // TCP connections accepted so far on the persona's control or application port.
    int connectionsAccepted(int persona, bool control);
    // The trigger port the last reservation announced (0 before one).
    uint16_t announcedTriggerPort(int persona);
    // The SHA-256 fingerprint of the persona's certificate (TLS personas).
    std::vector<uint8_t> certificateFingerprint(int persona);

    static std::vector<uint8_t> buildReply(const Persona& persona, bool keepAlive);
    static std::vector<uint8_t> buildTrigger(const Persona& persona, const Trigger& trigger);

private:
    struct TcpState;
    struct Slot {
        Persona persona;
        int unicast = -1;
        int broadcast = -1;
        uint32_t address = 0;
        std::shared_ptr<TcpState> tcp;
    };
    void acceptLoop();
    void stopTcpServers();
    void serve(int index, int fd, bool control);
    void serveApp(int index, struct SimConn& c);
    void serveControl(int index, struct SimConn& c);
    void run();
    void handle(int index, int fd, bool broadcast);
    void sendTo(int fd, uint32_t address, uint16_t port, const std::vector<uint8_t>& bytes);

    Options _options;
    std::mutex _mutex;
    std::condition_variable _cv;
    std::vector<Slot> _slots;
    std::vector<Received> _received;
    std::atomic<int> _violations{0};
    std::atomic<size_t> _replies{0};
    std::atomic<bool> _running{false};
    int _wake = -1;
    std::thread _thread;
    // TCP side.
    std::vector<TcpRequest> _tcpReceived;
    std::atomic<bool> _tcpRunning{false};
    int _tcpWake = -1;
    std::thread _acceptThread;
    std::mutex _connMutex;
    std::vector<std::thread> _connThreads;
    std::vector<int> _connFds;
};

// Whether an address (host order) lies in 127.0.0.0/8.
// A TLS server context with a self-signed certificate on a fresh P-256 key; the certificate's
// SHA-256 fingerprint goes to `fingerprint`. Null when OpenSSL fails.
ssl_ctx_st* makeServerContext(std::vector<uint8_t>* fingerprint);

inline bool isLoopback(uint32_t address) {
    return (address >> 24) == 127;
}

} // namespace qv::netsim
