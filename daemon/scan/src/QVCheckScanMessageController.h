#pragma once

// The daemon's side of the check-scan message program: the messages the daemon must show above
// whatever program is in front (the scanner is busy, a user name is taken on the scanner, the
// scanner's mode changed, a profile may be added, a default profile was made, an AI profile may be
// added) are drawn by that program. This controller launches it, keeps its process and hands each
// message over as an event of class 'qvcs' carrying a keyed archive. Failures are logged and the
// message is dropped. Main thread only.

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <sys/types.h>

class QProcess;

namespace qv::resident::scan {

// The message program's bundle identifier and program name.
QString bundleIdCheckScanMessage();
inline constexpr char kCheckScanMessageProgramName[] = "QVCheckScanMessage";

// The events of the message program: id, parameter keyword and archive key (empty: no payload).
struct CheckScanEvent {
    const char* eventId;
    const char* keyword;
    const char* archiveKey;
};
inline constexpr CheckScanEvent kEvCheckScan{"opcs", "cspk", "ManagerStatus"};
inline constexpr CheckScanEvent kEvDuplicateUserName{"opdn", "dnpk", "DuplicateUserName"};
inline constexpr CheckScanEvent kEvDeviceModeChanged{"opmc", "mcpk", "DeviceModeChanged"};
inline constexpr CheckScanEvent kEvAddProfile{"opap", "oppk", "AddProfile"};
inline constexpr CheckScanEvent kEvCloseAddProfile{"smap", "smpk", "NeedReply"};
inline constexpr CheckScanEvent kEvUpdateAddProfile{"upap", nullptr, nullptr};
inline constexpr CheckScanEvent kEvDefaultProfile{"opdp", "dppk", "DefaultProfileMessage"};
inline constexpr CheckScanEvent kEvAddAIProfile{"kaai", "kapk", "AddAIProfile"};
inline constexpr CheckScanEvent kEvCloseAddAIProfile{"clai", "clpk", "AINeedReply"};
inline constexpr CheckScanEvent kEvUpdateAddAIProfile{"upai", nullptr, nullptr};

// The payload of an event: a keyed archive whose type tag is the archive key; a dictionary is the
// record itself, a boolean is stored under the archive key.
QByteArray checkScanPayload(const CheckScanEvent& event, const QVariantMap& dictionary);
QByteArray checkScanPayload(const CheckScanEvent& event, bool value);

// What the controller asks of the coordinator.
class CheckScanMessageHost {
public:
    virtual ~CheckScanMessageHost() = default;
    virtual bool checkScanMassageOpenning() const { return false; }
    virtual void setCheckScanMassageOpenning(bool) {}
    // Brings the application a message concerns to the front.
    virtual void setApplicationActive(const QString& bundleId, qint64 pid) { (void)bundleId, (void)pid; }
    // Whether the process is the one in front (the desktop may not say: then it is not).
    virtual bool isFrontProcess(pid_t) const { return false; }
};

class QVCheckScanMessageController : public QObject {
    Q_OBJECT
public:
    explicit QVCheckScanMessageController(CheckScanMessageHost* ui, QObject* parent = nullptr);
    ~QVCheckScanMessageController() override;

    // Launches the message program and waits, serving events, until it runs (at most 0.5 s and five
    // one-second polls).
    void launchCheckScanMessageApplication();
    // Ends the message program when it runs and waits for its exit.
    void closeCheckScanMessageWindow();
    bool isMessageProgramRunning() const;

    // A null dictionary is logged and dropped.
    void openCheckScanMessageWithRecievedData(const QVariantMap* data);
    void openDuplicateUserNameWithRecievedData(const QVariantMap* data);
    void openDeviceModeChangedWithRecievedData(const QVariantMap* data);
    void openAddProfileWithRecievedData(const QVariantMap* data);
    void openDefaultProfileMessageWithRecievedData(const QVariantMap* data);
    void openAddAIProfileWithRecievedData(const QVariantMap* data);
    void closeAddProfileWindow(bool needReply);
    void closeAddAIProfileWindow(bool needReply);
    void sendUpdateButtonToCheckScanMessage();
    void sendUpdateAIButtonToCheckScanMessage();

    // Sends one event now: true when it was sent.
    bool sendAppleEventToCheckScanMessage(const QVariantMap* data) {
        return sendDictionary(kEvCheckScan, data);
    }
    bool sendDictionary(const CheckScanEvent& event, const QVariantMap* data);
    bool sendBoolean(const CheckScanEvent& event, bool value);
    bool sendBare(const CheckScanEvent& event);

    // ---- for tests: the program started (default: the launch registry's entry of the bundle),
    // the process a message goes to given the running program's (default: that one), and the waits.
    void setProgram(const QString& executable, const QStringList& arguments);
    void setProcessLookup(std::function<pid_t(pid_t running)> lookup) { m_lookup = std::move(lookup); }
    void setWaits(int launchSettleMs, int launchPollMs, int sendDelayMs);

private:
    pid_t runningPid() const;
    pid_t messageProgramPid() const;
    // Launches the program when it does not run, then sends after the send delay.
    void openLater(const CheckScanEvent& event, const QVariantMap& data);
    bool send(const CheckScanEvent& event, const QByteArray& payload);

    CheckScanMessageHost* m_pUIController;
    CheckScanMessageHost m_noHost;
    QProcess* m_taskCheckScanMessage = nullptr;
    QString m_executable;
    QStringList m_arguments;
    bool m_programSet = false;
    std::function<pid_t(pid_t)> m_lookup;
    int m_launchSettleMs = 500;
    int m_launchPollMs = 1000;
    int m_sendDelayMs = 1000;
};

} // namespace qv::resident::scan
