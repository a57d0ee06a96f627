// The bundle's principal class: opens the customisation window for the quick menu or the home
// application.
#include "sendto/customize/NewCustomBundle.h"

#include "CustomizeWindows.h"

#include "QVLog/QVLog.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>

#include "QVDispatch/NotificationCenter.h"

namespace qv::customize {

namespace {

// Owns at most one customisation window: a new run deletes the one before, and a failed opening
// sets the pointer back to null, which the two methods for the open window test for.
class Bundle : public NewCustomBundle {
public:
    ~Bundle() override { delete m_customSettingWndController; }

    int runCustSettingWndForQM(const QVariantMap& arguments) override {
        RunParameters& p = runParameters();
        p.runMode = arguments.value(kArgRunMode).toInt();
        // An absent device type becomes 17, the default of RunParameters too; the other absent
        // arguments become 0 or false.
        p.deviceType = arguments.value(kArgDeviceType, 17).toInt();
        p.aeDevice = arguments.value(kArgAEDevice).toInt();
        p.fromQM = arguments.value(kFromQM).toBool();
        delete m_customSettingWndController;
        m_customSettingWndController = new CustomSettingWndController;
        m_customSettingWndController->setRunFromWnd(1);
        if (const int code = m_customSettingWndController->openWindow(); code != 0) {
            QVLOG_ERROR("Load CustomSetting Window Failed.");
            delete m_customSettingWndController;
            m_customSettingWndController = nullptr;
            return code;
        }
        if (!p.fromQM) {
            // The home application waits for the window.
            QEventLoop loop;
            const auto token = NotificationCenter::defaultCenter().addObserver(
                kCloseCustomizeWindow, nullptr, [&loop](const Notification&) { loop.quit(); });
            // The loop ends by the close notification alone. Were the window closed already, none
            // would come and the call would hang, so the loop is entered just while the window is
            // open.
            if (m_customSettingWndController->isOpen()) loop.exec();
            // The observer holds a reference to the local loop and has to go before the loop does.
            NotificationCenter::defaultCenter().removeObserver(token);
        }
        return 0;
    }

    int runCustSettingWndForManager(const QVariantMap& arguments) override {
        // Just the run mode is set here; the device values and fromQM stay as an earlier run left
        // them.
        runParameters().runMode = arguments.value(kArgRunMode).toInt();
        // An absent or unsuitable caller gives null here, which openWindow also has as its
        // default.
        QWidget* caller = qobject_cast<QWidget*>(arguments.value(kMainController).value<QObject*>());
        delete m_customSettingWndController;
        m_customSettingWndController = new CustomSettingWndController;
        m_customSettingWndController->setRunFromWnd(2);
        if (const int code = m_customSettingWndController->openWindow(caller); code != 0) {
            QVLOG_ERROR("Load CustomSetting Window Failed.");
            delete m_customSettingWndController;
            m_customSettingWndController = nullptr;
            return code;
        }
        return 0;
    }

    bool isChildWndOpen() const override {
        return m_customSettingWndController && m_customSettingWndController->isOpen();
    }

    void setChildWndFront() override {
        if (!m_customSettingWndController) return;
        m_customSettingWndController->raise();
        m_customSettingWndController->activateWindow();
    }

private:
    CustomSettingWndController* m_customSettingWndController = nullptr;
};

} // namespace

} // namespace qv::customize

// C linkage keeps the name unmangled, so that a host can find it with dlsym. The host owns the
// object returned.
extern "C" __attribute__((visibility("default"))) qv::customize::NewCustomBundle*
NewCustomBundlePrincipalClass() {
    return new qv::customize::Bundle;
}
