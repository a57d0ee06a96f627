#pragma once

// The application delegate's menu commands: About, Preferences and Quit, the Help menu (help pages,
// terms of use, online update, tutorial, video tutorial) and the scan item, with their validation.

#include "MainMenuController.h"

#include <QLocale>

namespace qv::dazu::app {

inline constexpr char EULA_CLOUD_URL_PATH[] = "qvheula1mac%1%2.html";
inline constexpr char EULA_NO_CLOUD_URL_PATH[] = "qvheula2mac%1%2.html";
inline constexpr char EULA_ZAVARURUV_URL_PATH[] = "qvheula3mac%1%2.html";

// What the terms-of-use action reads of the country-information file.
struct CountryInfo {
    QVariantList countries; // {"CountryCode": text, "CloudPlus": integer}
    QString eulaUrl;        // base address of the pages
};
// The file: <CountryInfo><EulaUrl>...</EulaUrl><Country code="JP" cloudPlus="1"/>...</CountryInfo>.
std::optional<CountryInfo> parseCountryInfoFile(const QString& path);
// The terms-of-use page for the country, version and language; none (with `why`) when the base
// address is not an https address of the maker's hosts or the result is not a valid address.
std::optional<QUrl> termsOfUseURL(const CountryInfo& info, const QString& countryCode, const QString& version,
                                  const QString& language, const QStringList& makerHosts,
                                  QString* why = nullptr);
// The video-tutorial page for a region and language, with the scanner's name when it has one.
QUrl videoTutorialURL(const QString& supportSite, const QString& region, const QString& language,
                      const QString& deviceName);

// What these commands reach besides the menu environment.
class ApplicationMenuEnvironment : public MenuEnvironment {
public:
    // The country-information file, downloaded; none when the download failed.
    virtual std::optional<QString> downloadCountryInfo();
    virtual QString countryCode();
    virtual QString localLanguage();
    virtual QString applicationVersion();
    virtual int silentConnect();
    // The selected scanner's type and its video-tutorial name (-1 / empty when none answers).
    virtual int deviceType();
    virtual QString deviceNameForVideoTutorial(int deviceType);
    virtual bool startProgram(const QString& path, const QStringList& arguments);
    // The modal alert of a failure before or outside the main window's error presenter.
    virtual void showAlertMessage(const QString& key, const QString& message);
    virtual void showAbout();
    virtual void terminate();
    // The quick menu's customisation window over the home window: 0, or the host's failure code;
    // whether it is open.
    virtual int openQuickMenuSettings();
    virtual bool quickMenuSettingsOpen();
};

class ApplicationMenu {
public:
    explicit ApplicationMenu(ApplicationMenuEnvironment& env) : env_(env) {}

    static const QStringList& actions();
    static bool handles(const QString& action);
    bool validateUserInterfaceItem(QAction* item);
    void perform(QAction* item);

    void useConditionAction();
    void launchOnlineUpdateApplication(bool isBackground);
    // The updater's or its settings program's executable: the stored path, else the registry's.
    QString onlineUpdateProgram(const char* key, const char* bundleId) const;
    void onlineUpdateSettingAction();
    void showVideoTutorialAction();
    void scanMenuAction();
    void showTutorial();
    // Whether the scan window may be opened now (the rule of the scan item), and opening it for the
    // Profile menu's add (openID 5) or edit (4) command: once it is ready its add or edit button is
    // pressed, as for the menu-bar program's request.
    bool mayOpenScanWindow();
    void openScanWindowFor(qint64 openID);

    // Shows the message of `key` with an OK button through the main window's error presenter.
    void reportError(const QString& key);

    bool isOpenTutorial = false;

private:
    bool usable();
    QString setting(const char* key) const;
    void openPage(const QString& base, const QString& path);

    ApplicationMenuEnvironment& env_;
};

} // namespace qv::dazu::app
