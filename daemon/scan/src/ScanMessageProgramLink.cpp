/*
 * Joins the scan coordinator to the controller of the check-scan message program in both
 * directions. Calls from the coordinator enter through the link and go on unchanged to the
 * controller it owns. When that controller needs an answer or a state change, it turns to the host
 * object, which passes the request back to the coordinator.
 */
#include "ScanMessageProgramLink.h"

#include "CheckScanMessageLink.h"

#include "QVCheckScanMessageController.h"
#include "QVUIController.h"

#include "qv/workspace/Workspace.h"

namespace qv::resident::scan {

namespace {

// The controller's questions, answered by the coordinator.
class CoordinatorHost final : public CheckScanMessageHost {
public:
    // The coordinator is borrowed, not owned, and may be null: the flag then reads false and the
    // setters do nothing.
    explicit CoordinatorHost(QVUIController* ui) : m_ui(ui) {}
    bool checkScanMassageOpenning() const override { return m_ui && m_ui->checkScanMassageOpenning(); }
    void setCheckScanMassageOpenning(bool on) override {
        if (m_ui) m_ui->setCheckScanMassageOpenning(on);
    }
    void setApplicationActive(const QString& bundleId, qint64 pid) override {
        if (m_ui) m_ui->setApplicationActive(bundleId, pid);
    }
    // A pid of zero or less is refused before the comparison, so it cannot match whatever the
    // workspace reports when it has no front process.
    bool isFrontProcess(pid_t pid) const override { return pid > 0 && qv::workspace::frontProcess() == pid; }

private:
    QVUIController* m_ui;
};

class ControllerLink final : public QVCheckScanMessageLink {
public:
    explicit ControllerLink(QVUIController* ui) : m_host(ui), m_controller(&m_host) {}

    void launchCheckScanMessageApplication() override { m_controller.launchCheckScanMessageApplication(); }
    void closeCheckScanMessageWindow() override { m_controller.closeCheckScanMessageWindow(); }
    void openCheckScanMessageWithRecievedData(const QVariantMap* data) override {
        m_controller.openCheckScanMessageWithRecievedData(data);
    }
    void openDuplicateUserNameWithRecievedData(const QVariantMap* data) override {
        m_controller.openDuplicateUserNameWithRecievedData(data);
    }
    void openDeviceModeChangedWithRecievedData(const QVariantMap* data) override {
        m_controller.openDeviceModeChangedWithRecievedData(data);
    }
    void openAddProfileWithRecievedData(const QVariantMap* data) override {
        m_controller.openAddProfileWithRecievedData(data);
    }
    void openDefaultProfileMessageWithRecievedData(const QVariantMap* data) override {
        m_controller.openDefaultProfileMessageWithRecievedData(data);
    }
    void openAddAIProfileWithRecievedData(const QVariantMap* data) override {
        m_controller.openAddAIProfileWithRecievedData(data);
    }
    void closeAddProfileWindow(bool needReply) override { m_controller.closeAddProfileWindow(needReply); }
    void closeAddAIProfileWindow(bool needReply) override { m_controller.closeAddAIProfileWindow(needReply); }
    void sendUpdateButtonToCheckScanMessage() override { m_controller.sendUpdateButtonToCheckScanMessage(); }
    void sendUpdateAIButtonToCheckScanMessage() override {
        m_controller.sendUpdateAIButtonToCheckScanMessage();
    }

    QVCheckScanMessageController* controller() { return &m_controller; }

private:
    // Declared before the controller, which is built with this object's address; members are
    // destroyed in reverse order, so the host also outlives the controller.
    CoordinatorHost m_host;
    QVCheckScanMessageController m_controller;
};

} // namespace

std::unique_ptr<QVCheckScanMessageLink> makeCheckScanMessageLink(QVUIController* ui) {
    return std::make_unique<ControllerLink>(ui);
}

// The cast yields null both for a null link and for a link of another class, so callers must test
// the result.
QVCheckScanMessageController* checkScanMessageControllerOf(QVCheckScanMessageLink* link) {
    auto* own = dynamic_cast<ControllerLink*>(link);
    return own ? own->controller() : nullptr;
}

} // namespace qv::resident::scan
