#pragma once

// The web service's application shell: the launch checks, the listening port, starting and
// stopping the server on one serial queue, signals, console-session switches and termination.

#include "WebServerController.h"

#include "QVDispatch/SerialQueue.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <memory>

class QSocketNotifier;

namespace qv::websdk {

class AppDelegate : public QObject {
    Q_OBJECT
public:
    static constexpr int kBasePort = 45537;
    static constexpr int kTryPortCount = 15;

    explicit AppDelegate(QStringList arguments, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The launch sequence; a non-zero exit status when the service must end at once.
    int applicationDidFinishLaunching();
    void startServerAsync(const QString& from);
    void shutdownServerAsync(const QString& from, bool beTerminated);
    void methodSessionDidBecomeActiveNotification();
    void methodSessionDidResignActiveNotification();
    void methodScanCompletedEvent();
    void openFiles(const QStringList& paths);
    static bool isStartUpStatusOk(const QString& targetLang);

private slots:
    void onSignal();
    void onSessionBusGone();
    void onSessionPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&);

private:
    std::shared_ptr<WebServerController> controller() const;
    void setController(std::shared_ptr<WebServerController> controller);
    void watchConsoleSession();
    void watchSessionBus();
    void terminate(const QString& from);

    QStringList arguments_;
    QStringList filesToOpen_;
    mutable QMutex controllerMutex_;
    std::shared_ptr<WebServerController> webServerController_;
    std::unique_ptr<QSocketNotifier> signalSources_;
    std::atomic<bool> sessionActive_{true}; // written on the main thread, read on the command queue
    qv::SerialQueue cmdQueue_;
};

} // namespace qv::websdk
