#include "wifitool/QueltWatchChangeScana.h"

#include "wifitool/QueltAction.h"
#include "wifitool/QueltAppContext.h"
#include "wifitool/QueltCom.h"
#include "wifitool/QueltGlobal.h"
#include "wifitool/QueltLog.h"
#include "wifitool/QueltMessageWindow.h"
#include "wifitool/QueltTarget.h"

#include <QCoreApplication>
#include <QThread>

namespace {

QueltGlobal& g() {
    return QueltGlobal::shared();
}

bool onMainThread() {
    return !QCoreApplication::instance() ||
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

QString stationMac() {
    const auto info = g().theUSBScannerInfo.get();
    return info ? info->theMacAddr : QString();
}

QString accessPointMac() {
    const auto info = g().theUSBApSystemInfo.get();
    return info ? info->theMacAddr : QString();
}

int64_t wifiMode() {
    const auto mode = g().theUSBWifiMode.get();
    return mode ? mode->theWifiMode : 0;
}

} // namespace

QueltWatchChangeScana::QueltWatchChangeScana(std::shared_ptr<QueltCom> com, Host* host)
    : m_com(std::move(com)), m_host(host) {}

QString QueltWatchChangeScana::theOrgDeviceName() {
    const auto name = g().theOrgDeviceName.get();
    return name ? *name : QString();
}

void QueltWatchChangeScana::setTheOrgDeviceName(const QString& name) {
    g().theOrgDeviceName.set(name);
}

std::shared_ptr<QueltTarget> QueltWatchChangeScana::checkChangeScana(const QueltPage* page, int64_t targetNo,
                                                                     std::shared_ptr<QueltTarget> target) {
    Q_ASSERT(onMainThread());
    m_doingCheck = false;
    if ((targetNo == 0 && m_host->isMainTabPage(page)) || !QueltAppContext::theIsNeedGetDeviceInfo() ||
        m_host->isWizardFrame(page) || QueltAppContext::theConnectStatus() == 2 || m_skipCheck)
        return nullptr;
    m_orgTargetNo = targetNo;
    m_orgTarget = std::move(target);
    // The address the scanner had when the action was held back.
    m_orgMacAddress = wifiMode() == 1 ? accessPointMac() : stationMac();
    if (theOrgDeviceName() == QLatin1String("Quvindra Raven")) m_orgMacAddress = stationMac();
    std::weak_ptr<QueltCom> com = m_com;
    auto action =
        QueltAction::actionWithString(QStringLiteral("00012-002"), [com](std::shared_ptr<QueltTarget> t) {
            const auto c = com.lock();
            return c ? c->com_Possession_Configfile_ex(std::move(t))
                     : QueltStatus::statusWithResultCode(-1, nullptr, t);
        });
    m_doingCheck = true;
    return QueltTarget::targetWithPage(nullptr, kCheckTargetNo, 4, std::move(action));
}

void QueltWatchChangeScana::autoMovePage(const QueltPage* page) {
    Q_ASSERT(onMainThread());
    const QString now =
        QueltAppContext::isSupportFuncVersion(3) && wifiMode() == 1 ? accessPointMac() : stationMac();
    // A record that is missing gives no address, which is never the same scanner.
    if (!now.isNull() && !m_orgMacAddress.isNull() && now == m_orgMacAddress) {
        if (m_orgTarget) {
            m_host->actionOpenWithTarget(page, m_orgTarget);
        } else if (!m_host->actionOpen(page, m_orgTargetNo)) {
            m_host->actionOpenWithTarget(page, QueltTarget::targetWithPage(nullptr, 0, 4, nullptr));
        }
        return;
    }
    QueltLog::writeInformationLog(QStringLiteral("autoMovePage:"),
                                  QStringLiteral("another scanner is connected"));
    m_host->endAttachedSheet(page);
    m_parentPage = page;
    setInitFlag();
    showDialog();
}

void QueltWatchChangeScana::setInitFlag() {
    m_host->resetPageFlags();
}

void QueltWatchChangeScana::showDialog() {
    const auto message = QueltMessage::messageWithString(
        QStringLiteral("00001-151"), QStringLiteral(""), QString::fromLatin1(QueltCom::kOkButtonKey),
        QString(), QString(), QueltMessage::kCritical, false, QString());
    QueltMessageWindow::showSheet(m_host->frameWindow(m_parentPage), *message,
                                  [this](int returnCode) { endDialog(returnCode); });
}

void QueltWatchChangeScana::endDialog(int) {
    if (m_host->mainTabSubmitTitle() != QueltMessageWindow::textOf(QStringLiteral("00002-048")))
        m_host->openSoftAPMenuAction0();
    m_host->updateMainTabView();
    if (m_parentPage && m_host->isIndividualFrame(m_parentPage)) m_host->closeFrame(m_parentPage);
}
