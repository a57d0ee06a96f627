#pragma once

// The progress window of the wizard's long work (an export, an import, the size calculation before
// an export), shown as a sheet on the wizard window: where the work goes from and to, a bar, the
// status lines fed by the engine's progress, Interrupt (Skip for the size calculation) and Cancel,
// both of which go straight to the registration engine.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class QLabel;

namespace qv::dazu {

class QVColorButton;
class QVHProgressIndicator;
enum class SelectedActionTag;

enum class QVHProgressForImExportWndType {
    unknown = -1,
    folderImport = 0,
    folderExport = 1,
    capacityCalculation = 2
};

class QVProgressForImExportWndCtl : public QDialog {
    Q_OBJECT
public:
    static QVProgressForImExportWndCtl* shareWndCtl();

    QVHProgressForImExportWndType wndType = QVHProgressForImExportWndType::unknown;
    QString processSessionID;
    QString processID;
    QPointer<QWidget> processparentWnd;
    bool isCancelAction = false;

    // The requests the window sends; by default through the bus client, errors ignored.
    struct Requests {
        std::function<void(const QString& session, const QString& process)> pause;
        std::function<void(const QString& session, const QString& process)> cancel;
        // Registers the one handler of the engine's cancel-finished broadcast.
        std::function<void(std::function<void()> finished)> onCancelFinished;
    };
    static Requests& requests();

    // Prepares the window for the work and shows it as a sheet on `parent`.
    void runProgressWindow(int wndType, QWidget* parent, const QString& first, const QString& second);
    // One progress update; any thread.
    void setProgressInfo(const QVariantMap& info, const QString& sessionID);
    void endProgressWindow();
    // The same, queued to the GUI thread; any thread.
    void endProgressWindowOnMain();

    static QString formatRestTimeString(qint64 seconds);
    static QString numberAsPercentage(double fraction);

    void cancelBtnAction();
    void interruptBtnAction();

    // ---- what the window shows ----
    QLabel* txfFirstFile = nullptr;
    QLabel* txfFirstFilePath = nullptr;
    QLabel* txfSecondFile = nullptr;
    QLabel* txfSecondFilePath = nullptr;
    QVHProgressIndicator* progressIndicator = nullptr;
    QLabel* txfPercentage = nullptr;
    QLabel* txfCapacityHintInfo = nullptr;
    QLabel* txfImportInfo = nullptr;
    QVColorButton* btnInterrupt = nullptr;
    QVColorButton* btnCancel = nullptr;
    bool closeButtonEnabled() const { return closeEnabled_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QVProgressForImExportWndCtl();
    bool updateProcessWndwithType(QVHProgressForImExportWndType type, const QString& first,
                                  const QString& second);
    void applyProgress(qint64 done, qint64 total, const QString& sessionID, const QVariantMap& info);
    void showCancelMessage(SelectedActionTag tag);
    void confirmTerminate();
    void interruptExport();
    void setButtonsEnabled(bool enabled);
    void setBtnColor();
    bool closeEnabled_ = true;
};

} // namespace qv::dazu
