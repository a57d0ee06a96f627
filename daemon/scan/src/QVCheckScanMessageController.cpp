/*
 * Starts a separate message program when it is not running and hands it each message as an event
 * addressed by process id. An open call launches the program if needed and copies its dictionary;
 * a one-shot timer then builds the archive and sends it, which gives a program just started time
 * to be ready. The close and update calls send at once. The same process lookup decides whether to
 * launch and, unless a lookup is set from outside, where the event goes. The launch waits while
 * serving events, so other slots of the daemon can run in the middle of an open call.
 */
#include "QVCheckScanMessageController.h"

#include "ResidentUtils.h"

#include "QVLog/QVLog.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/appevents/AppEvents.h"
#include "qv/launch/Launch.h"
#include "qv/plist/Archive.h"

#include <QPointer>
#include <QProcess>
#include <QTimer>

namespace qv::resident::scan {

namespace {
// The message needs no answer: the send waits only for its receipt, and never long.
constexpr int kSendBoundMs = 3000;

// Packs four characters into one number, the first in the highest byte: "qvcs" gives 0x71766373.
// The quint8 cast keeps a character above 0x7F from spreading its sign bit over the other bytes.
// The string must hold at least four characters.
qv::appevents::FourCharCode code(const char* c) {
    return (qv::appevents::FourCharCode(quint8(c[0])) << 24) |
           (qv::appevents::FourCharCode(quint8(c[1])) << 16) |
           (qv::appevents::FourCharCode(quint8(c[2])) << 8) | qv::appevents::FourCharCode(quint8(c[3]));
}
} // namespace

QString bundleIdCheckScanMessage() {
    return QString::fromLatin1(qv::kSuitePrefix) + QStringLiteral(".QVCheckScanMessage");
}

QByteArray checkScanPayload(const CheckScanEvent& event, const QVariantMap& dictionary) {
    return qv::plist::archiveRecord(QLatin1String(event.archiveKey), dictionary);
}

// For kEvCloseAddProfile and true the record is {"NeedReply": true}, under the type tag
// "NeedReply". The update events have no archive key; they go out through sendBare and need no
// payload.
QByteArray checkScanPayload(const CheckScanEvent& event, bool value) {
    return qv::plist::archiveRecord(QLatin1String(event.archiveKey),
                                    {{QLatin1String(event.archiveKey), value}});
}

// A null host is replaced by m_noHost, so the methods call the host without a check. Only the
// address of m_noHost is taken here, because that member is declared after the pointer and is not
// constructed yet. A host passed in is not owned.
QVCheckScanMessageController::QVCheckScanMessageController(CheckScanMessageHost* ui, QObject* parent)
    : QObject(parent), m_pUIController(ui ? ui : &m_noHost) {}

QVCheckScanMessageController::~QVCheckScanMessageController() {
    closeCheckScanMessageWindow();
}

// The separate flag makes the call count even with an empty executable: from then on the launch
// registry is not asked.
void QVCheckScanMessageController::setProgram(const QString& executable, const QStringList& arguments) {
    m_executable = executable;
    m_arguments = arguments;
    m_programSet = true;
}

void QVCheckScanMessageController::setWaits(int launchSettleMs, int launchPollMs, int sendDelayMs) {
    m_launchSettleMs = launchSettleMs;
    m_launchPollMs = launchPollMs;
    m_sendDelayMs = sendDelayMs;
}

bool QVCheckScanMessageController::isMessageProgramRunning() const {
    return runningPid() > 0;
}

// Gives 0 when no process is found. The process started here is asked first; the search by bundle
// identifier then also finds an instance that this controller did not start.
pid_t QVCheckScanMessageController::runningPid() const {
    if (m_taskCheckScanMessage && m_taskCheckScanMessage->state() == QProcess::Running)
        return pid_t(m_taskCheckScanMessage->processId());
    const pid_t pid = getLaunchAppProcessIDByBundleID(bundleIdCheckScanMessage(),
                                                      QString::fromLatin1(kCheckScanMessageProgramName));
    // The search's -1 becomes 0, so callers have a single value for "not running".
    return pid == pid_t(-1) ? 0 : pid;
}

// The lookup gets the running pid, or 0, and its answer replaces it as the target of a send.
// isMessageProgramRunning does not consult it, so launching still depends on the real process.
pid_t QVCheckScanMessageController::messageProgramPid() const {
    const pid_t pid = runningPid();
    return m_lookup ? m_lookup(pid) : pid;
}

void QVCheckScanMessageController::launchCheckScanMessageApplication() {
    // An object may be left from a program that has exited or failed to start; it is removed
    // before the pointer is set anew.
    if (m_taskCheckScanMessage) {
        closeCheckScanMessageWindow();
    }
    QString executable = m_executable;
    QStringList arguments = m_arguments;
    if (!m_programSet) {
        const std::optional<qv::launch::Program> p =
            qv::launch::Registry::shared().program(bundleIdCheckScanMessage());
        if (!p || p->executable.isEmpty()) {
            QVLOG_ERROR("QVCheckScanMessage.app can't be launched: it is not installed.");
            return;
        }
        executable = p->executable;
        arguments = p->arguments;
    }
    // The daemon's own bundle identifier goes last. It is added to the local copy, so repeated
    // launches do not pile it up in m_arguments.
    arguments << bundleIdResident();
    m_taskCheckScanMessage = new QProcess(this);
    m_taskCheckScanMessage->setProgram(executable);
    m_taskCheckScanMessage->setArguments(arguments);
    m_taskCheckScanMessage->start();
    // Blocks for up to 5 s. After a failure the QProcess object stays in the member, not running,
    // until the next launch or close deletes it.
    if (!m_taskCheckScanMessage->waitForStarted(5000)) {
        QVLOG_ERROR("QVCheckScanMessage.app can't be launched: %s",
                    qUtf8Printable(m_taskCheckScanMessage->errorString()));
        return;
    }
    qv::launch::pauseServingEvents(m_launchSettleMs);
    for (int poll = 0; poll < 5 && !isMessageProgramRunning(); ++poll)
        qv::launch::pauseServingEvents(m_launchPollMs);
    if (!isMessageProgramRunning()) QVLOG_ERROR("QVCheckScanMessage.app can't be launched");
}

// Affects just the process started here; an instance found by bundle identifier is left running. A
// program that ignores the polite request for 5 s is killed, so the call can block for about 10 s.
// The pointer is cleared because runningPid would otherwise use the deleted object.
void QVCheckScanMessageController::closeCheckScanMessageWindow() {
    if (!m_taskCheckScanMessage) return;
    if (m_taskCheckScanMessage->state() != QProcess::NotRunning) {
        m_taskCheckScanMessage->terminate();
        if (!m_taskCheckScanMessage->waitForFinished(5000)) {
            m_taskCheckScanMessage->kill();
            m_taskCheckScanMessage->waitForFinished(5000);
        }
    }
    delete m_taskCheckScanMessage;
    m_taskCheckScanMessage = nullptr;
}

void QVCheckScanMessageController::openCheckScanMessageWithRecievedData(const QVariantMap* data) {
    if (!data) {
        QVLOG_ERROR("dictRecvData is nil_openCheckScanMessageWithRecievedData.");
        return;
    }
    const bool active = data->value(QStringLiteral("Active")).toBool();
    const pid_t running = runningPid();
    // The message is already in front: a second request changes nothing.
    if (active && running > 0 && m_pUIController->isFrontProcess(running) &&
        m_pUIController->checkScanMassageOpenning())
        return;
    if (!isMessageProgramRunning()) launchCheckScanMessageApplication();
    if (active)
        m_pUIController->setApplicationActive(data->value(QStringLiteral("AppBundleID")).toString(),
                                              data->value(QStringLiteral("AppProcessID")).toLongLong());
    // The caller's dictionary may be gone when the timer fires, so the timer works on a copy.
    const QVariantMap copy = *data;
    QPointer<QVCheckScanMessageController> self(this);
    QTimer::singleShot(m_sendDelayMs, this, [self, copy] {
        // The host's flag is set only after a successful send. A dropped message therefore does
        // not make the check above swallow the next request.
        if (self && self->sendAppleEventToCheckScanMessage(&copy))
            self->m_pUIController->setCheckScanMassageOpenning(true);
    });
}

// The result of the launch is not passed on: if the program did not come up, the delayed send
// finds no pid, logs it and drops the message. The event is copied too; its pointers refer to
// string literals, which outlive the timer.
void QVCheckScanMessageController::openLater(const CheckScanEvent& event, const QVariantMap& data) {
    if (!isMessageProgramRunning()) launchCheckScanMessageApplication();
    QPointer<QVCheckScanMessageController> self(this);
    QTimer::singleShot(m_sendDelayMs, this, [self, event, data] {
        if (self) self->sendDictionary(event, &data);
    });
}

// A null dictionary goes straight to sendDictionary, which logs and refuses it, so no program is
// launched for nothing. The four open methods below work the same way with their own event.
void QVCheckScanMessageController::openDuplicateUserNameWithRecievedData(const QVariantMap* data) {
    if (data)
        openLater(kEvDuplicateUserName, *data);
    else
        sendDictionary(kEvDuplicateUserName, nullptr);
}

void QVCheckScanMessageController::openDeviceModeChangedWithRecievedData(const QVariantMap* data) {
    if (data)
        openLater(kEvDeviceModeChanged, *data);
    else
        sendDictionary(kEvDeviceModeChanged, nullptr);
}

void QVCheckScanMessageController::openAddProfileWithRecievedData(const QVariantMap* data) {
    if (data)
        openLater(kEvAddProfile, *data);
    else
        sendDictionary(kEvAddProfile, nullptr);
}

void QVCheckScanMessageController::openDefaultProfileMessageWithRecievedData(const QVariantMap* data) {
    if (data)
        openLater(kEvDefaultProfile, *data);
    else
        sendDictionary(kEvDefaultProfile, nullptr);
}

void QVCheckScanMessageController::openAddAIProfileWithRecievedData(const QVariantMap* data) {
    if (data)
        openLater(kEvAddAIProfile, *data);
    else
        sendDictionary(kEvAddAIProfile, nullptr);
}

// A program that is not running has no window to close, so it is not launched and nothing is
// logged.
void QVCheckScanMessageController::closeAddProfileWindow(bool needReply) {
    if (isMessageProgramRunning()) sendBoolean(kEvCloseAddProfile, needReply);
}

void QVCheckScanMessageController::closeAddAIProfileWindow(bool needReply) {
    if (isMessageProgramRunning()) sendBoolean(kEvCloseAddAIProfile, needReply);
}

// Unlike the close calls this does not test for the program first; sendBare logs an error when
// there is none.
void QVCheckScanMessageController::sendUpdateButtonToCheckScanMessage() {
    sendBare(kEvUpdateAddProfile);
}

void QVCheckScanMessageController::sendUpdateAIButtonToCheckScanMessage() {
    sendBare(kEvUpdateAddAIProfile);
}

// The pid is tested before the dictionary, so with no program running a null dictionary is logged
// as a missing pid. An empty archive counts as a failure and is not sent.
bool QVCheckScanMessageController::sendDictionary(const CheckScanEvent& event, const QVariantMap* data) {
    if (messageProgramPid() <= 0) {
        QVLOG_ERROR("pid is 0_sendAppleEventToCheckScanMessage.");
        return false;
    }
    if (!data) {
        QVLOG_ERROR("dictInfo is nil_sendAppleEventToCheckScanMessage.");
        return false;
    }
    const QByteArray payload = checkScanPayload(event, *data);
    if (payload.isEmpty()) {
        QVLOG_ERROR("Failed to create dataDescriptor_sendAppleEventToCheckScanMessage.");
        return false;
    }
    return send(event, payload);
}

bool QVCheckScanMessageController::sendBoolean(const CheckScanEvent& event, bool value) {
    if (messageProgramPid() <= 0) {
        QVLOG_ERROR("pid is 0_sendAppleEventToCheckScanMessage.");
        return false;
    }
    return send(event, checkScanPayload(event, value));
}

bool QVCheckScanMessageController::sendBare(const CheckScanEvent& event) {
    if (messageProgramPid() <= 0) {
        QVLOG_ERROR("pid is 0_sendAppleEventToCheckScanMessage.");
        return false;
    }
    return send(event, {});
}

// An event without a keyword is sent with no parameters and its payload is ignored. The pid is
// looked up again here, after the caller's test.
bool QVCheckScanMessageController::send(const CheckScanEvent& event, const QByteArray& payload) {
    QVariantMap parameters;
    if (event.keyword) parameters.insert(QLatin1String(event.keyword), payload);
    const qv::appevents::SendResult r = qv::appevents::sendEvent(
        messageProgramPid(), code("qvcs"), code(event.eventId), parameters, kSendBoundMs);
    // A receipt that is late is no failure of the send: the event was delivered.
    if (r.status != qv::appevents::kNoError && r.status != qv::appevents::kTimeout) {
        QVLOG_ERROR("Failed to send apple event_sendAppleEventToCheckScanMessage. %d %s", r.status,
                    qUtf8Printable(r.errorText));
        return false;
    }
    return true;
}

} // namespace qv::resident::scan
