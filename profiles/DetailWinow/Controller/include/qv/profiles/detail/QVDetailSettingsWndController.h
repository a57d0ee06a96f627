#pragma once

// The detail-settings window: the file-name, scan-mode, file-format and file-size settings of one
// document type in four tabs, with OK and Cancel. It works on the "DetailWindow" slice, registers the
// slice's reducer when it loads, and hands the edited object back to its opener through the common
// window action (OK: save, Cancel and the close button: close).

#include "qv/profiles/detail/DetailWindowsInstall.h"
#include "qv/profiles/main/QVProfileWindows.h"
#include "qv/profiles/store/WindowStates.h"

class QPushButton;
class QTabWidget;

namespace qv::profiles {
class QVDetailFileFormatViewController;
class QVDetailScanModeViewController;
class QVDetailFileNameViewController;
} // namespace qv::profiles

namespace qv::profiles {

class QVDetailSettingsWndController : public QVDetailWndController {
    Q_OBJECT
public:
    explicit QVDetailSettingsWndController(QObject* parent = nullptr);

    // An integer selects the tab: 0 file name, 1 scan mode, 2 file format, 3 file size; in a
    // right-to-left interface 0 and 1 become 3 and 2. Anything else changes nothing.
    void prepareShowWindow(const QVariant& param) override;

    // The tab selected when the window is next shown.
    qint64 viewID() const { return viewID_; }
    QTabWidget* tabView() const { return tabView_; }
    QVDetailFileFormatViewController* fileFormatPane() const { return fileFormatPane_; }
    QVDetailScanModeViewController* scanModePane() const { return scanModePane_; }
    QVDetailFileNameViewController* fileNamePane() const { return fileNamePane_; }
    // The slice as the window last took it over.
    const DetailProfileState& shownState() const { return state_; }

    // Checks the file name and, when it passes, hands the edited object to the opener.
    void wndOkButtonAction();
    // Cancel, Escape and the window's close button: the opener gets the copy back.
    void cancelAction();
    // The entry controller closes the window after the window action.
    void close() override;

    std::pair<QVariant, QVariant> pickState(const QVariant& oldState, const QVariant& newState) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void updateOnMain(const QVariant& oldValue, const QVariant& newValue) override;

private:
    void buildWindow();
    void registerReducer();
    void sendWindowAction(QVProfileWndAction action);
    // Whether the shown document type's file name may be saved; shows why not.
    bool fileNameCheck();
    // Whether the file-name pane has drawn the object the window holds.
    bool paneShowsState() const;
    void showPendingError();

    // The error last shown, so that an unchanged error is shown once and again after it cleared.
    UIError oldErrorCode_;

    qint64 viewID_ = 0;
    bool reducerRegistered_ = false;
    bool closing_ = false;
    QTabWidget* tabView_ = nullptr;
    QVDetailFileFormatViewController* fileFormatPane_ = nullptr;
    QVDetailScanModeViewController* scanModePane_ = nullptr;
    QVDetailFileNameViewController* fileNamePane_ = nullptr;
    QPushButton* btnOK_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    DetailProfileState state_;

public:
    // The text the network-folder check reads; none: the file-name pane's head field.
    std::function<QString(const DetailProfileState&)> customFileNameText;
};

} // namespace qv::profiles
