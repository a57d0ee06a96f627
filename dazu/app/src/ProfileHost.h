#pragma once

// What the home application answers the profile windows' entry controller: the invalid-scan flag,
// the main window and the cloud mode.

#include "qv/profiles/main/QVProfileMainController.h"
#include "qv/profiles/store/QVProfileCommon.h"

namespace qv::dazu::app {

class AppDelegate;

class HomeProfileHost : public qv::profiles::QVProfileHost {
public:
    explicit HomeProfileHost(AppDelegate& app) : app_(app) {}
    bool isScanInvalid() const override;
    void showMainWindow() override;
    QWidget* homeMainWindow() const override;
    void activateIgnoringOtherApps() override;
    void windowWillRunModally(QWidget* window) override;
    bool useQcloud() const override;
    QWidget* preferencesWindow() const override;
    void setPreferencesFromResident(bool fromResident) override;
    bool openPreferences(qint64 page, bool fromMenu) override;

private:
    AppDelegate& app_;
};

// What the delegate answers the profile windows' queries about the scanner the application works
// with: the preferences' selection, the profile windows' controller and the home settings. There is
// no older manager here and no cloud service, so the AI controls stay hidden.
class HomeProfileApplication : public qv::profiles::ProfileApplicationDelegate {
public:
    explicit HomeProfileApplication(AppDelegate& app) : app_(app) {}
    std::optional<qv::profiles::QVDevice> preferencesSelectedScanner() const override;
    qint64 preferencesDeviceType() const override;
    bool hasMainProfileController() const override;
    std::optional<QVariantMap> homeSettings() const override;

private:
    AppDelegate& app_;
};

} // namespace qv::dazu::app
