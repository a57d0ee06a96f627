#pragma once

// The quick menu's application delegate: checks the command line, reads the start files, answers
// the status query and the AI OCR progress events, follows the registration engine and the scan
// daemon, and gates termination.

#include "QQMFiles.h"

#include <QObject>
#include <QVariantMap>

#include <memory>

namespace qv::launch {
class TerminationWatcher;
}

namespace qv::quickmenu {

extern unsigned char g_AppCanTerminate;
extern unsigned char g_isAppActive;
extern int g_nStatus;
extern QString g_strAppName;

inline constexpr char kStatusName[] = "ActionPickerClassic";

class QQMAppController : public QObject {
    Q_OBJECT
public:
    explicit QQMAppController(QObject* parent = nullptr);
    ~QQMAppController() override;

    // The start, with the process arguments (program path first). False when the start was refused.
    bool applicationDidFinishLaunching(const QStringList& arguments);
    // A quit request: true when it may proceed.
    bool applicationShouldTerminate() const;
    // Posts "QMClose" (once per call).
    void applicationWillTerminate();
    void setApplicationActive(bool active);

    // The replies of the two events (also the handlers' bodies).
    QVariantMap returnQMStatus();
    QVariantMap handleReviceEventCallBack(const QVariantMap& parameters);

    QQMFiles* files() const { return m_qmFiles.get(); }
    // The processes whose end ends the quick menu (0 when not running at start).
    pid_t watchedEngine() const { return engine_; }
    pid_t watchedDaemon() const { return daemon_; }

    // Ends the quick menu on its own way out.
    void terminateNow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void initQMToMainController(QQMFiles* files);
    void aiOcrShow(const QVariantMap& progress);
    void aiOcrResult(const QVariantMap& progress);
    void appActive();

private:
    void watchCompanions();

    std::unique_ptr<QQMFiles> m_qmFiles;
    pid_t engine_ = 0;
    pid_t daemon_ = 0;
};

} // namespace qv::quickmenu
