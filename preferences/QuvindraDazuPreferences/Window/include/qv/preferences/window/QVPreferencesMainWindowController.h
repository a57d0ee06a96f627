#pragma once

// The preferences window: a toolbar of pages (Basic, Scanner, OCR, Application, Account, User
// support and, once enabled, Data sync) over a content area that shows one page at a time. It sizes
// itself to each page keeping its top edge, covers itself while a helper program it started runs,
// and never closes by itself: its close button asks the state controller, through the store, to
// close it once what is unsaved has been saved.

#include "qv/preferences/window/PreferencesWindowEnvironment.h"

#include <QActionGroup>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QToolBar>

#include <functional>
#include <optional>

#include <sys/types.h>

namespace qv::preferences {

class QVApplicationSettingViewController;
class QVBasicSettingViewController;
class QVUserSupportSettingViewController;
class QVOCRSettingViewController;
class QVScannerSettingViewController;

namespace PreferencesToolbarID {
inline constexpr char Toolbar[] = "QVDazu Preferences Toolbar Identifier";
inline constexpr char Basic[] = "QVDazu Preferences Toolbar Basic Identifier";
inline constexpr char Scanner[] = "QVDazu Preferences Toolbar Scanner Identifier";
inline constexpr char OCR[] = "QVDazu Preferences Toolbar OCR Identifier";
inline constexpr char Application[] = "QVDazu Preferences Toolbar Application Identifier";
inline constexpr char Account[] = "QVDazu Preferences Toolbar Account Identifier";
inline constexpr char UserSupport[] = "QVDazu Preferences Toolbar UserSupport Identifier";
inline constexpr char DataSync[] = "QVDazu Preferences Toolbar DataSync Identifier";
} // namespace PreferencesToolbarID

// A page whose own issue has not been built yet: an empty page of its size with the members the
// window reads of it.
class QVPreferencesPendingPage : public QWidget {
    Q_OBJECT
public:
    QVPreferencesPendingPage(const QString& name, int height, QWidget* parent = nullptr);
};

class QVPreferencesMainWindowController : public QObject {
    Q_OBJECT
public:
    explicit QVPreferencesMainWindowController(PreferencesWindowEnvironment environment,
                                               QObject* parent = nullptr);
    ~QVPreferencesMainWindowController() override;

    QMainWindow* window() const { return window_; }
    // The toolbar list chosen at load, in toolbar order.
    QStringList allowedItemIdentifiers() const { return allowed_; }
    QString selectedItemIdentifier() const;
    QToolBar* toolbar() const { return toolbar_; }

    // Page by number: 0 Basic, 1 Scanner, 2 OCR, 3 Application, 4 Account, 5 User support, 6 Data sync;
    // an unknown number or a page not in the toolbar shows Basic.
    void showPrefrencesWindow(int selectItemId);
    void setToolBarForSync();
    // Shows the scanner page anew (its height follows its reception-port box).
    void onClickScannerSetting();

    // The page heights.
    int basicHeight() const;
    int accountHeight() const;

    bool isFromResident = false;
    const PreferencesWindowEnvironment& environment() const { return env_; }

    QVBasicSettingViewController* basicController = nullptr;
    QVScannerSettingViewController* scannerController = nullptr;
    QVOCRSettingViewController* ocrController = nullptr;
    QVApplicationSettingViewController* applicationController = nullptr;
    QVPreferencesPendingPage* accountController = nullptr;
    QVUserSupportSettingViewController* userSupportController = nullptr;
    QVPreferencesPendingPage* dataSyncSettingController = nullptr;

    // The close path: the checks, then the close request (windowShouldClose always refuses).
    void closePreWindow();
    bool checkReceptionPortIsChange();
    // The answer to the close path's save: none closes, 25 keeps the window, 16 closes after its alert.
    void preferenceMainClose(std::optional<qint64> error);
    // Asks the state controller to close the window.
    void closeOrTeminate();

    // The close path's save of the reception port (none: unchanged). Unset: nothing to save, the
    // window closes at once.
    std::function<void(std::optional<qint64> receptionPort)> sendCloseSave;
    // An alert on the window with its message key; the callback runs when it is answered.
    std::function<void(QWidget* window, const QString& key, std::function<void()> done)> showAlert;

    // The cover while a helper program started from the window runs.
    void setEnable(bool enable);
    bool isCovered() const;
    // A helper's end uncovers the window, unless the Wi-Fi tool's end hands over to the set-up
    // wizard, which keeps it covered.
    void noteApplicationTerminated(pid_t pid);
    // The window became key while covered: 0.2 s later the running Wi-Fi tool, else the helper
    // started last, is brought to the front, so a click on the covered window keeps it there.
    void windowDidBecomeKey();
    void makeAppActive();

private:
    void setToolbar();
    void select(const char* identifier);
    void loadPreferencesView(QWidget* page);
    void onItem(const QString& identifier);
    QWidget* pageFor(const QString& identifier) const;

    PreferencesWindowEnvironment env_;
    QPointer<QMainWindow> window_;
    QToolBar* toolbar_ = nullptr;
    QActionGroup* group_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* current_ = nullptr;
    QWidget* subCover_ = nullptr;
    QPointer<QWidget> toolbarCover_;
    QStringList allowed_;
};

} // namespace qv::preferences
