#pragma once

// The main flow of an office-document program: reads the export-result list, checks the document
// language's packages, shows the progress window (and the output-name dialog), converts the PDFs on
// its conversion thread through the OCR wrapper, and ends with the error-result window, the engine's
// hand-over notifications (launch mode 6) or at once.

#include "OfficeBuild.h"
#include "QVOCRWrapper.h"

#include <QFileDialog>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace qv::office {

class STOfficeWindowController;
class STOfficeErrorResultController;
class STOfficePasswordController;

class STOfficeMainController {
public:
    STOfficeMainController();
    ~STOfficeMainController();

    bool readPlistInfo(const QString& path);
    void resetPlistInfo();
    bool saveSettingInfoForRAVODA();
    static QString getTempFolderPath();
    // False when the program is to quit (the message is shown).
    bool doOCRPackageCheck();
    void openMainWindow();
    void exportFileAsync();
    void openPanel(const QString& proposedName);
    void showPanelCancelAlert(const QString& name);
    void closeWindow();
    // A quit request (the Quit command): ends the program unless a conversion runs; whether it ends.
    bool applicationShouldTerminate();

    bool isAppShouldTerminate() const { return isAppShouldTerminate_; }
    void setIsAppShouldTerminate(bool v) { isAppShouldTerminate_ = v; }
    // Ends the program (the application quits once the last window has closed).
    std::function<void()> quit;

    const QVariantMap& dictPlistInfo() const { return dictPlistInfo_; }
    STOfficeWindowController* windowController() const { return windowController_.get(); }
    STOfficeErrorResultController* errorResultController() const { return errorResultController_.get(); }

private:
    QVariantMap settings() const;
    std::optional<int> intSetting(const char* name) const;
    QStringList inputPaths() const;
    void handleAnyNotification(const QString& name);
    void post(const char* what, const QVariantMap& userInfo);
    void failBeforeConversion(const char* message);
    void didFinish(const QVariantList& errors, bool cancelled, const QVariantList& successes);
    QVariantMap passwordRequest(const QString& path);
    void addQuitCommand(QWidget* window);
    bool openDocument(const QString& path);

    std::unique_ptr<STOfficeWindowController> windowController_;
    std::unique_ptr<STOfficePasswordController> pwdController_;
    QPointer<QFileDialog> savePanel_;
    QVariantMap dictPlistInfo_;
    QString strSettingPathForOCR_;
    QVariantList sameFileList_;
    bool hasSameFileList_ = false;
    QString strPlistPath_;
    QVariantList fileAttributes_;
    bool isAppShouldTerminate_ = true;
    std::unique_ptr<STOfficeErrorResultController> errorResultController_;
    std::vector<quint64> observers_;
    std::unique_ptr<QObject> context_;
    bool openFlag_ = false;
    std::atomic<bool> anyOpened_{false};
    std::atomic<bool> openFailed_{false};
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

} // namespace qv::office
