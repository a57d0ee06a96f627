#pragma once

#include "QvSvcPCWIFI/Build.h"
#include "QvSvcPCWIFI/Runtime.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

// Receiver of the events the trigger controller reports; called on its receive thread.
class QvSvcPCWIFISCTriggerControllerDelegate {
public:
    virtual ~QvSvcPCWIFISCTriggerControllerDelegate() = default;
    virtual void recvTrigger(uint32_t command) = 0;
    // `record` is the 48-byte trigger telegram (with the sender address written in for profile
    // follow-ups).
    virtual void recvScannerPowerOnTrigger(const uint8_t* record, const QString& connectorInfo,
                                           uint8_t profileMode, uint32_t command) = 0;
    virtual void scannerTriggerControllerNetworkError() = 0;
    virtual void scannerTriggerControllerCreateSocketSuccess() {}
};

// The receiver itself; its receive thread holds it too, so it outlives a controller destroyed from
// inside its own callback until that thread has finished.
//
// Listens on one UDP port for the scanner's 48-byte trigger telegrams from a thread of its own. The
// socket is bound once per run (no press is lost between telegrams); a stop wakes the thread, which
// closes the socket itself; no delegate call comes after a stop has returned.
class QvSvcPCWIFISCTriggerControllerCore
    : public std::enable_shared_from_this<QvSvcPCWIFISCTriggerControllerCore> {
public:
    QvSvcPCWIFISCTriggerControllerCore() = default;
    ~QvSvcPCWIFISCTriggerControllerCore();

    void setTriggerResponseDelegate(QvSvcPCWIFISCTriggerControllerDelegate* delegate);
    void setPortNumber(std::optional<uint16_t> port);
    // The scanner whose telegrams are accepted in reservation mode (none accepts any sender in
    // power-on notification mode).
    void setIpAddress(const std::optional<QString>& address);
    void setIsScannerPowerOnNotificationTrigger(bool on);

    // False when a property is missing or the receiver already runs.
    bool startRecvTrigger();
    void endRecvTrigger();
#if !QV_PCWIFI_FOR_WIFITOOL
    // The same stop; the thread object is released by the next start (every stop here ends the
    // thread before it returns, so nothing more is kept alive).
    void endRecvTriggerWithoutThreadRelease() {
        endRecvTrigger();
    }
#endif
    bool isRunning() const {
        return _isRecvTriggerStart;
    }
    // The port the running receiver is bound to (0 before the bind).
    uint16_t boundPort() const {
        return _boundPort;
    }

    // Hands over the thread object of a run stopped from its own thread (none otherwise).
    std::unique_ptr<QvSvcPCWIFIThread> takeStoppedThread();

private:
    // `run` is the flag of one receive run: a run stopped from its own thread ends even when a new
    // run has started meanwhile.
    void triggerTransceiverProcess(const std::atomic<bool>& run);
    bool onePass(int socket, uint32_t expectedSender, bool powerOnMode, const std::atomic<bool>& run);
    bool waitReadable(int socket, double seconds, const std::atomic<bool>& run);
    void deliver(const std::atomic<bool>& run,
                 const std::function<void(QvSvcPCWIFISCTriggerControllerDelegate*)>& call);

    std::mutex _controlLock;
    std::mutex _callbackLock;
    std::atomic<QvSvcPCWIFISCTriggerControllerDelegate*> _triggerResponseDelegate{nullptr};
    std::optional<uint16_t> _portNumber;
    std::optional<QString> _ipAddress;
    std::atomic<bool> _isRecvTriggerStart{false};
    std::atomic<bool> _isScannerPowerOnNotificationTrigger{false};
    std::atomic<uint16_t> _boundPort{0};
    std::unique_ptr<QvSvcPCWIFIThread> _sctriggerControllerThread;
    std::shared_ptr<std::atomic<bool>> _run;
    // A thread stopped from itself, joined by the next start or stop on another thread.
    std::unique_ptr<QvSvcPCWIFIThread> _stoppedThread;
    qvpcwifi::WakeFd _wake;
    int32_t _prevSequenceID = -1;
    uint32_t _command = 0xFFFF0000;
};

// The receiver as its owners hold it. Destroyed from inside its own delegate call, it leaves the
// receive thread to a process-wide reaper, which joins it at the next start, stop or destruction of
// any receiver on another thread: no thread is ever detached.
class QvSvcPCWIFISCTriggerController {
public:
    QvSvcPCWIFISCTriggerController();
    ~QvSvcPCWIFISCTriggerController();
    QvSvcPCWIFISCTriggerController(const QvSvcPCWIFISCTriggerController&) = delete;
    QvSvcPCWIFISCTriggerController& operator=(const QvSvcPCWIFISCTriggerController&) = delete;

    void setTriggerResponseDelegate(QvSvcPCWIFISCTriggerControllerDelegate* delegate) {
        _core->setTriggerResponseDelegate(delegate);
    }
    void setPortNumber(std::optional<uint16_t> port) { _core->setPortNumber(port); }
    void setIpAddress(const std::optional<QString>& address) { _core->setIpAddress(address); }
    void setIsScannerPowerOnNotificationTrigger(bool on) {
        _core->setIsScannerPowerOnNotificationTrigger(on);
    }
    bool startRecvTrigger();
    void endRecvTrigger();
#if !QV_PCWIFI_FOR_WIFITOOL
    void endRecvTriggerWithoutThreadRelease() {
        endRecvTrigger();
    }
#endif
    bool isRunning() const {
        return _core->isRunning();
    }
    uint16_t boundPort() const {
        return _core->boundPort();
    }

    // Joins the receive threads left to the reaper that have ended (all when `all`), unless called
    // from one of them. Test hook: the number still held.
    static size_t reapStoppedThreads(bool all = false);

private:
    std::shared_ptr<QvSvcPCWIFISCTriggerControllerCore> _core;
};
