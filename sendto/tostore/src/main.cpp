// ScanToQVDazu: the review window the registration engine opens after a scan that goes to the
// document store.
//
//   ScanToQVDazu [export-result plist]
//
// The export result comes in an open-documents event ('aevt'/'odoc', the path under '----'); a
// start through the launch layer passes it as the argument, which counts as that event. Only a
// start by the registration engine is taken: any other start shows one message and quits.

#include "STQVDazuReceiptInfoViewCtl.h"
#include "STQVDazuWindowController.h"

#include "QVLog/QVLog.h"
#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/appevents/AppEvents.h"
#include "qv/appkit/AppKit.h"
#include "qv/notify/DistributedNotifications.h"
#include "qv/plist/QtPlist.h"
#include "qv/strings/LocalizedString.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include <memory>

#include <unistd.h>

using namespace qv::sendto::tostore;

namespace {

const char kEngineName[] = "QvhRegister";
const QString kContentInfoChange = QStringLiteral("STQVDazuContentInfoChange");
const QString kCancelClose = QStringLiteral("STQVDazuCancelClose");
const QString kDeletedFiles = QStringLiteral("STMFDeletedFiles");

QString text(const char* key) {
    return qv::strings::localizedString(key);
}

void storeLog(int level, const QString& line) {
    printLog(level, __FILE__, "ScanToQVDazu", __LINE__, "%s", qPrintable(line));
}

int runAlert(const char* key, const QString& informative, const QStringList& buttons, int style = 1) {
    qv::appkit::Alert a;
    a.key = QLatin1String(key);
    a.style = style;
    a.title = a.message = text("DIALOG_TITLE");
    a.informative = informative;
    a.buttons = buttons;
    return qv::appkit::AlertPresenter::current().runModal(a);
}

// The window's controller for the hand-over: Save, Cancel and the engine's reply.
class STQVDazuMainControllor {
public:
    STQVDazuMainControllor(pid_t engine) : engine_(engine) {}
    ~STQVDazuMainControllor() {
        if (replyObserver_) qv::notify::removeObserver(replyObserver_);
    }

    void setPaths(const QStringList& paths) {
        if (!objPlistInfo_.readSettingPlistConfig()) objPlistInfo_.resetSettingPlistConfig();
        objPlistInfo_.setLaunchMode(4);
        stfFiles_.setOldContentsInfo(paths);
        window_ = std::make_unique<STQVDazuWindowController>(&stfFiles_, &objPlistInfo_);
        window_->setContentInfo(QVariantMap{{QStringLiteral("Path"), paths}});
        window_->onSave = [this] { OK(); };
        window_->onCancel = [this] { cancel(); };
        window_->onShouldClose = [this] { return windowShouldClose(); };
        replyObserver_ = qv::notify::addObserver(
            qv::notify::replyName(kContentInfoChange), [this](const qv::notify::DistributedNotification& n) {
                QMetaObject::invokeMethod(
                    qApp, [this, n] { contentInfoChangeRE(n); }, Qt::QueuedConnection);
            });
    }

    void openSettingWindow() {
        window_->initMainWindow();
        window_->showWindow();
        bIsQuitEvent_ = true;
    }

    bool isQuitRefused() const { return bIsQuitEvent_; }

private:
    void OK() {
        if (saving_ || !window_->runOK()) return;
        saving_ = true;
        window_->setSaving(true);
        const QString folder = window_->saveEditInfo();
        const int status = window_->SaveDirSaveLauncherResult(folder);
        if (status != 0) {
            window_->callBackTempFile();
            window_->setSaving(false);
            saving_ = false;
            runAlert(status == -2 ? "STF_MSG_REPLACE_FAILED" : "STF_MSG_CONSERVE_FAILED",
                     status == -2 ? text("STF_MSG_REPLACE_FAILED").arg(folder)
                                  : text("STF_MSG_CONSERVE_FAILED"),
                     {text("OK_BUTTON")});
            return;
        }
        qv::notify::postNotification(kContentInfoChange, window_->GetDirSaveLauncherResult());
        storeLog(QVLOG_LEVEL_INFO, QStringLiteral("Send save notification"));
        // The window waits (disabled) for the engine's answer.
    }

    void contentInfoChangeRE(const qv::notify::DistributedNotification& n) {
        // Only the engine that started this program answers the save.
        if (!saving_ || (n.posterPid != engine_ &&
                         QVXPCService::processNameOfPid(n.posterPid) != QLatin1String(kEngineName))) {
            storeLog(QVLOG_LEVEL_ERROR, QStringLiteral("save answer from an unknown sender ignored"));
            return;
        }
        storeLog(QVLOG_LEVEL_INFO, QStringLiteral("Receive save notification"));
        saving_ = false;
        window_->setSaving(false);
        const QVariant code = n.userInfo.value(QStringLiteral("ERROR_CODE"));
        if (qv::plist::variantIsNumber(code) && qv::plist::variantAsInteger(code) == 0) {
            bIsQuitEvent_ = false;
            window_->deleteTempFile();
            closeAndQuit();
            return;
        }
        window_->callBackTempFile();
        runAlert("SAVE_FILES_FAILED_NEW", text("SAVE_FILES_FAILED_NEW"), {text("OK_BUTTON")});
    }

    // 1 Cancel, 0 Delete, -1 Do not delete.
    int shouldCancelClose() {
        qv::appkit::Alert a;
        a.key = QStringLiteral("STF_MSG_DELETE_FILES");
        a.style = 0;
        a.title = a.message = text("DIALOG_TITLE");
        a.informative = text("STF_MSG_DELETE_FILES");
        a.buttons = {text("CANCEL_BUTTON"), text("DELETE_BUTTON"), text("NOT_DELETE_BUTTON")};
        a.defaultButton = 0;
        a.escapeButton = 0;
        switch (qv::appkit::AlertPresenter::current().runModal(a)) {
        case 1:
            return 0;
        case 2:
            return -1;
        default:
            return 1;
        }
    }

    void cancel() { windowShouldClose(); }

    bool windowShouldClose() {
        if (saving_ || closing_) return closing_;
        const int answer = shouldCancelClose();
        if (answer == 1) return false;
        storeLog(QVLOG_LEVEL_INFO, answer == 0 ? QStringLiteral("Send Delete notification")
                                               : QStringLiteral("Send Do not delete notification"));
        qv::notify::postNotification(kCancelClose, {{QStringLiteral("DELETEDFILE"), answer == 0 ? 1 : 0}});
        window_->runCancel();
        bIsQuitEvent_ = false;
        closeAndQuit();
        return true;
    }

    void closeAndQuit() {
        closing_ = true;
        window_->close();
        const QStringList deleted = window_->deletedPaths();
        storeLog(QVLOG_LEVEL_INFO, QStringLiteral("Send close notification %1").arg(deleted.join(u',')));
        qv::notify::postNotification(kDeletedFiles, {{QStringLiteral("DeletedFiles"), deleted}});
        qv::notify::flushPosted();
        QTimer::singleShot(1000, qApp, [] { QCoreApplication::exit(0); });
    }

    pid_t engine_;
    STQVDazuPlistInfo objPlistInfo_;
    STQVDazuFiles stfFiles_;
    std::unique_ptr<STQVDazuWindowController> window_;
    qv::notify::ObserverToken replyObserver_ = 0;
    bool bIsQuitEvent_ = false;
    bool saving_ = false;
    bool closing_ = false;
};

class AppDelegate {
public:
    void applicationWillFinishLaunching(pid_t launcher) {
        launcher_ = launcher;
        const QString name = launcher > 1 ? QVXPCService::processNameOfPid(launcher) : QString();
        if (name == QLatin1String(kEngineName)) m_nLaunchMode = 4;
    }

    void applicationDidFinishLaunching() {
        if (m_nLaunchMode == 0 && !m_bMsgShowed && !controller_) refuse();
    }

    void handleOpenDocuments(const QStringList& paths) {
        if (m_bMsgShowed) {
            storeLog(QVLOG_LEVEL_ERROR, QStringLiteral(" Single Launching message showing. "));
            return;
        }
        if (m_nLaunchMode == 0) {
            refuse();
            return;
        }
        for (const QString& p : paths)
            if (p.isEmpty() || !QFileInfo(p).isAbsolute()) return;
        if (paths.isEmpty() || !QFileInfo(paths.front()).isFile()) {
            storeLog(QVLOG_LEVEL_ERROR, QStringLiteral("ExportResult plist is not exist."));
            QCoreApplication::exit(0);
            return;
        }
        controller_ = std::make_unique<STQVDazuMainControllor>(launcher_);
        controller_->setPaths(paths);
        controller_->openSettingWindow();
    }

    bool refusalShown() const { return m_bMsgShowed; }

private:
    void refuse() {
        m_bMsgShowed = true;
        runAlert("STO_OPEN_ERR", text("STO_OPEN_ERR"), {text("OK_BUTTON")}, 2);
        QCoreApplication::exit(0);
    }

    bool m_bMsgShowed = false;
    int m_nLaunchMode = 0;
    pid_t launcher_ = 0;
    std::unique_ptr<STQVDazuMainControllor> controller_;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // Tests read the alerts (and choose the answer) instead of pressing buttons.
    if (const QString record = qEnvironmentVariable("QV_ALERT_RECORD"); !record.isEmpty())
        qv::appkit::AlertPresenter::setCurrent(std::make_unique<qv::appkit::RecordingAlertPresenter>(
            record, qEnvironmentVariableIntValue("QV_ALERT_ANSWER")));

    AppDelegate delegate;
    delegate.applicationWillFinishLaunching(::getppid());
    namespace ae = qv::appevents;
    ae::installHandler(
        ae::fourCharCode("aevt"), ae::fourCharCode("odoc"),
        [&delegate](const ae::Event& event) {
            delegate.handleOpenDocuments(event.parameters.value(QStringLiteral("----")).toStringList());
            return QVariantMap();
        },
        ae::Delivery::MainThread);

    const QStringList documents = app.arguments().mid(1);
    QTimer::singleShot(0, [&delegate, documents] {
        if (!documents.isEmpty())
            delegate.handleOpenDocuments(documents);
        else
            delegate.applicationDidFinishLaunching();
    });
    return app.exec();
}
