#pragma once

// The preferences window's Application page: the send-to applications whose own options are set
// from here (the installed office-conversion applications, then the user's custom applications that
// are still installed), a button that asks for the custom application list window and one that opens
// the selected application's settings. While a settings program runs the window is covered and its
// close button is off; the settings the program leaves behind are saved in the scan daemon. The page
// shows what the preferences slice holds and changes it only through the preferences actions.

#include "qv/profiles/Applications.h"
#include "qv/profiles/ControlModel.h"
#include "qv/profiles/main/QVAppSettingCtl.h"
#include "qv/profiles/store/QVProfileBaseControllers.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>

namespace qv::dazu {
class QVCoverView;
class QVMaskTableView;
} // namespace qv::dazu

namespace qv::preferences {

class QVApplicationSettingViewController : public qv::profiles::QVProfileBaseViewController,
                                           public qv::profiles::QVAppSettingDelegate {
    Q_OBJECT
public:
    explicit QVApplicationSettingViewController(QWidget* parent = nullptr);
    ~QVApplicationSettingViewController() override;

    // The application of the selected row; none without a selection.
    QSharedPointer<qv::profiles::QVDisplayAppObject> getSelectedApp() const;
    // Rebuilds the rows from the remembered lists and selects the remembered row.
    void updateAppList();
    // Whether the Setting button opens something for `app`, given the applications' information
    // keyed by bundle identifier.
    static bool settingButtonEnabled(const qv::profiles::QVDisplayAppObject* app,
                                     const QVariantMap& extAppSettings);

    void onAddOrRemoveCustomApp();
    void onSettingApp();

    // The settings opener's ends.
    void settingOpen() override;
    void settingClose() override;
    void writeSettingBack(const QString& settingFile, const QString& bundleID) override;

    void coverWindow(bool isCover);
    bool isCovered() const;
    // The toolbar of the page's window; none outside a window or without one.
    QWidget* getToolbarView() const;

    QLabel* txtAppTitle = nullptr;
    qv::dazu::QVMaskTableView* tableView = nullptr;
    QPushButton* btnAddOrRemoveCusApp = nullptr;
    QPushButton* btnSettingApp = nullptr;

    QList<qv::profiles::QVCustomApplication> customApplist;
    QList<qv::profiles::QVExtApplication> extensionApplist;
    qv::profiles::DisplayAppList applist;
    int selectedRow = 0;
    qv::profiles::QVAppSettingCtl appSettingCtl;
    QPointer<qv::dazu::QVCoverView> coverView;
    QPointer<qv::dazu::QVCoverView> toolbarCoverView;

protected:
    std::pair<QVariant, QVariant> pickState(const QVariant& oldState, const QVariant& newState) override;
    void updateOnMain(const QVariant& oldValue, const QVariant& newValue) override;

private:
    void tableViewSelectionDidChange();
    void windowDidBecomeKey(QWindow* window);
    void setCloseButtonEnabled(bool enabled);

    QStandardItemModel model_;
    // Brings an open settings window back in front of the preferences window.
    QTimer settingFront_;
};

} // namespace qv::preferences
