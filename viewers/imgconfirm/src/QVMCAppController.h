#pragma once

// The image-check host: gives an image-check bundle (multi-crop or book correction) a window,
// hands it the crop-information lists and the OCR settings of its launch, keeps the window's place
// per bundle kind, backs the lists up before a multi-crop check and puts them back when the user
// closes without finishing, and tells the scan daemon the outcome. Main thread only.

#include "viewers/imgconfirm/QVMCImgConfirmDelegate.h"

#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>

class QPushButton;

namespace qv::launch {
class TerminationWatcher;
}

namespace qv::imgconfirm {

inline constexpr char kLauncherDaemon[] = "QvhResident";
inline constexpr char kLauncherHome[] = "QuvindraDazuMain";

// Result of loading a bundle.
inline constexpr int32_t kBundleLoaded = 1, kBundleMissing = 2, kBundleNoInstance = 3, kBundleIncomplete = 4;

// The bundle file of a launch flag (1 and 3 multi-crop, 2 book correction); empty for another flag.
QString bundleFileForFlag(int flag);
// The folder bundles are loaded from: $QV_LIBRARY_DIR when set, else the installation's lib folder.
QString bundleFolder();

// The host's user-visible texts by key.
QString localized(const QString& key);

// The texts of a window frame kept in the position file: {x, y + offset, w, h - offset}.
struct StoredFrame {
    int x = 0, y = 0, width = 0, height = 0;
};
int heightOffsetForFlag(int flag);
QSize minimumSizeForFlag(int flag);
QString groupKeyForFlag(int flag);
QString positionFilePath();

class QVMCHostWindow;

class QVMCAppController : public QObject {
    Q_OBJECT
public:
    explicit QVMCAppController(QObject* parent = nullptr);
    ~QVMCAppController() override;

    // The window set-up, with the launcher's name (`awakeFromNib`).
    void awakeFromNib();
    // Observes the launcher's end and takes a send-info handed over by the home application.
    void applicationWillFinishLaunching();
    // Reads the launch arguments (program path first) and loads the bundle.
    void applicationDidFinishLaunching(const QStringList& arguments);

    QString getLauncherName() const;
    int32_t launchViewBundle(const QString& bundlePath);
    void applicationWillBecomeActive();
    void applicationWillResignActive();
    void closeWindow();
    void didEndSheet(int returnCode);
    void sendAE(const QVariantMap& dictionary);
    void dealWithBundleError(const QVariantMap& userInfo);
    // The end of a program: ends the host when it was the launcher.
    void dealWithAppTermination(const QString& bundleId);
    void showHelp();
    void windowWillClose();
    static bool isWindowInScreen(const QRect& window, const QRect& screen);
    void saveWindowPostionToPlist();
    void setWindowLoc();
    // The send-info of the home application (an archive file): the content's raw lists, the results
    // folder and flag 2. False with "Error." logged when it is refused.
    bool handleOpenApplicationEvent(const QString& archivePath);
    void setQVMenuFront(bool front);
    // Brings the window to the front with its sheets.
    void raiseWindow();

    QString strFolderForSaveResults() const { return _strFolderForSaveResults; }
    void setStrFolderForSaveResults(const QString& folder) { _strFolderForSaveResults = folder; }

    // State for callers and tests.
    QMainWindow* window() const;
    QWidget* bundleView() const { return _bundleView; }
    QVMCImgConfirmDelegate* bundleInstance() const { return _bundleClassInstance.get(); }
    const QStringList& plists() const { return _arrPlist; }
    int32_t launchFlag() const { return _iLaunchFlg; }
    int32_t langId() const { return _iLangId; }
    int32_t ocrOpenMode() const { return _iOcrOpenMode; }
    bool hasSSE2() const { return _bHasSSE2; }
    void setLauncherName(const QString& name) { _strLauncherName = name; }
    QString launcherName() const { return _strLauncherName; }
    // How the host ends (quit by default: the event loop's end; forced: the process ends at once).
    std::function<void()> quitApplication;
    std::function<void()> forceQuitApplication;

private:
    void failLaunch();
    void quitNow();

    QPointer<QVMCHostWindow> _window;
    QPointer<QWidget> _bundleView;
    QPointer<QPushButton> _btnEscHidden;
    std::unique_ptr<QVMCImgConfirmDelegate> _bundleClassInstance;
    QStringList _arrPlist;
    QString _strLauncherName;
    bool _isAppActive = false;
    bool _isFirstLaunch = true;
    int32_t _iLaunchFlg = 0;
    int32_t _iLangId = 0;
    int32_t _iOcrOpenMode = 0;
    bool _bHasSSE2 = false;
    QString _strFolderForSaveResults;
    quint64 _bundleObserver = 0;
    bool _quitting = false;
    std::vector<std::unique_ptr<launch::TerminationWatcher>> _launcherWatchers;
};

// The host's window: its close box asks the controller, and a close by a program is passed on.
class QVMCHostWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit QVMCHostWindow(QVMCAppController* controller);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QVMCAppController* controller_;
};

} // namespace qv::imgconfirm
