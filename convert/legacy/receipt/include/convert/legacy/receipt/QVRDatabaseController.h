#pragma once

// What the conversion engine asks before it reads the earlier receipt product's database: a
// current database is read where it is; an older one is upgraded in a working copy beside it
// ("<folder>_verup", then "_verup_1" ...) under a progress window with a stop button, the work on
// its own thread; a database that cannot be used gets a message and the receipt conversion is
// skipped. The given folder is only read.

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace qv::convert::receipt {

// The receipt code's messages: "IDS_MSG_ERR_<code>" texts with one OK button.
class QVRMessage {
public:
    // The text shown for the code and its integer argument (used by 9000 only); `code` may change
    // to the code actually shown.
    static QString messageText(int& code, const QStringList& arguments = {}, std::optional<int> number = {});
    // Shows the message application-modal, or as a sheet of a visible window.
    static void ShowQVRMessage(QWidget* window, bool haveHelp, int code, const QStringList& arguments = {},
                               std::optional<int> number = {});
};

class QVRProgressWindowController : public QDialog {
    Q_OBJECT
public:
    static QVRProgressWindowController* sharedController();

    // Runs `operation` on its own thread while the window is shown modally (as a sheet of a
    // visible parent); `cancel` is called on the main thread when the user stops.
    bool startModalIndicatorForWindow(QWidget* parent, std::function<void()> operation,
                                      std::function<void(bool)> cancel);
    // Called on the main thread: the work began (false) or ended (true).
    void updateMigrationProgress(bool finished);
    void doCancelOperation();

    QProgressBar* progressMigration = nullptr;
    QPushButton* btnStopMigration = nullptr;
    QLabel* txtProgressMessage = nullptr;

signals:
    void migrationStarted();

private:
    QVRProgressWindowController();
    std::function<void(bool)> m_cancel;
};

class QVRDatabaseController {
public:
    QVRDatabaseController();

    // True when *workDBFullPath holds a current database to read; false when the receipt
    // conversion is to be skipped (skip has then been called). Must not be called on the main
    // thread; `wait` blocks the caller until the main-thread work handed over has called skip or
    // resume.
    bool migrationDataBaseIfNeeded(const QString& path, QString* workDBFullPath, std::function<void()> skip,
                                   std::function<void()> resume, std::function<void()> wait,
                                   QWidget* mainWin);

    void migrationDataBase();
    std::optional<QString> _generateVersionupDBPath();
    void showErrMessage(int status);
    int operationError() const { return m_operationError; }
    void setStopRunning(std::optional<bool> stop);

private:
    void onMain(std::function<void()> work);
    int m_operationError = 0;
};

} // namespace qv::convert::receipt
