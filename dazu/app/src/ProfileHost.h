#pragma once

// What the home application answers the profile windows' entry controller: the invalid-scan flag,
// the main window and the cloud mode.

#include "qv/profiles/main/QVProfileMainController.h"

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

} // namespace qv::dazu::app
