#pragma once

// The version (About) window: the application's name and version, the installed online updater,
// the open-source notices, the maker's web page, the inquiry rows for Japanese users and the
// copyright line. And the sub-version window, which lists the installed OCR language packages.
// Neither touches the profile store. Main thread only.

#include "qv/appkit/Appearance.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QEventLoop;
class QFrame;
class QLabel;
class QPushButton;
class QWidget;

namespace qv::profiles {

// Where the version windows read what is installed; the defaults read the build, the launcher's
// registry, the data folders and the library folder.
struct VersionEnvironment {
    // The bundle information: name, short version, build version and copyright; none when absent.
    std::function<std::optional<QString>(const char* key)> bundleInfo;
    // The version supplement the custom installation sets; empty when it sets none.
    std::function<QString()> versionSupplement;
    // The user's first preferred language ("ja-JP", "en-US").
    std::function<QString()> firstPreferredLanguage;
    // The online updater's executable; empty when it is not installed.
    std::function<QString()> onlineUpdaterExecutable;
    // The updater's version file, as found under the data folders; empty when there is none.
    std::function<QString()> onlineUpdaterVersionFile;
    // The folder of the application's libraries, which holds PlugIns/.
    std::function<QString()> libraryFolder;
    // The installed open-source notice; empty when it is not installed.
    std::function<QString()> licenseDocument;
    // Opens an address or a file.
    std::function<void(const QString& address)> open;
};
VersionEnvironment defaultVersionEnvironment();

class QVVersionController : public QObject, public qv::appkit::ThemeObserver {
    Q_OBJECT
public:
    static constexpr double pointY = 241;
    static constexpr double kMinWindowWidth = 582;
    static constexpr int kWindowHeight = 270;

    explicit QVVersionController(VersionEnvironment environment = defaultVersionEnvironment(),
                                 QObject* parent = nullptr);
    ~QVVersionController() override;

    // The window, filled and laid out when it is first made.
    QWidget* window();
    // Shows the window (not modally) and brings it to the front.
    void showWindow();

    void dazuPageAction();
    void licenseAction();
    bool checkOnlineUpdateExsist();
    bool isOSJP() const;
    void setPosition();
    void doThemeChange() override;

    double maxWndWidth() const { return maxWndWidth_; }

    QLabel* labelDazuVersion = nullptr;
    QLabel* labelOnlineVersion = nullptr;
    QLabel* labelLisenceInfo = nullptr;
    QLabel* labelDazuPage = nullptr;
    QLabel* btnDazuPage = nullptr;
    QLabel* labelInquiryWindow = nullptr;
    QLabel* labelInquiryWindowInfo = nullptr;
    QLabel* labelCopyRight = nullptr;
    QLabel* imgDazuIcon = nullptr;
    QPushButton* btnLicense = nullptr;
    QFrame* boxLine = nullptr;

private:
    void windowDidLoad();

    VersionEnvironment env_;
    QPointer<QWidget> window_;
    double maxWndWidth_ = kMinWindowWidth;
    bool loaded_ = false;
};

class QVSubVersionController : public QObject {
    Q_OBJECT
public:
    explicit QVSubVersionController(VersionEnvironment environment = defaultVersionEnvironment(),
                                    QObject* parent = nullptr);
    ~QVSubVersionController() override;

    QWidget* window();
    // Shows the window application-modally until it is closed.
    void runModal();
    void cancelAction();
    // Appends the line of package `count` from the bundle at `path`; a package without a readable
    // short version adds none.
    void getLanguagePlist(int count, const QString& path);

    QLabel* txtVersionShow = nullptr;

private:
    void windowDidLoad();
    bool eventFilter(QObject* watched, QEvent* event) override;

    VersionEnvironment env_;
    QPointer<QWidget> window_;
    QPointer<QEventLoop> loop_;
};

} // namespace qv::profiles
