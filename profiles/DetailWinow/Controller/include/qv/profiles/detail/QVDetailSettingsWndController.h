#pragma once

// The detail-settings window: the file-name, scan-mode, file-format and file-size settings of one
// document type in four tabs under a document-type chooser, with Help, OK and Cancel. It works on the
// "DetailWindow" slice, registers the slice's reducer when it loads, and hands the edited object back
// to its opener through the common window action (OK: save, Cancel and the close button: close). It
// shows the setting errors the reducer leaves in the slice and warns when the OCR language of the
// shown document type lacks its language package.

#include "qv/profiles/detail/DetailWindowsInstall.h"
#include "qv/profiles/main/QVProfileWindows.h"
#include "qv/profiles/store/WindowStates.h"

#include "qv/appkit/Appearance.h"

#include <functional>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

namespace qv::dazu {
class QVBorderTabView;
class QVTabViewItem;
} // namespace qv::dazu

namespace qv::profiles {
class QVDetailFileFormatViewController;
class QVDetailScanModeViewController;
class QVDetailFileSizeViewController;
class QVDetailFileNameViewController;
} // namespace qv::profiles

namespace qv::profiles {

class QVDetailSettingsWndController : public QVDetailWndController, public qv::appkit::ThemeObserver {
    Q_OBJECT
public:
    explicit QVDetailSettingsWndController(QObject* parent = nullptr);

    // An integer selects the tab: 0 file name, 1 scan mode, 2 file format, 3 file size; in a
    // right-to-left interface 0 and 1 become 3 and 2. Anything else changes nothing.
    void prepareShowWindow(const QVariant& param) override;

    // The tab selected when the window is next shown.
    qint64 viewID() const { return viewID_; }
    // The four tabs under a segmented header: file name, scan mode, file format, file size (right to
    // left in the reverse order).
    qv::dazu::QVBorderTabView* tabView() const { return tabView_; }
    // The index of the selected tab; -1 before the window is made.
    int selectedTab() const;
    QVDetailFileFormatViewController* fileFormatPane() const { return fileFormatPane_; }
    QVDetailScanModeViewController* scanModePane() const { return scanModePane_; }
    QVDetailFileSizeViewController* fileSizePane() const { return fileSizePane_; }
    QVDetailFileNameViewController* fileNamePane() const { return fileNamePane_; }
    // The slice as the window last took it over.
    const DetailProfileState& shownState() const { return state_; }

    QComboBox* docTypePopUp() const { return popDocType_; }
    QLabel* docTypeText() const { return txtDocType_; }
    QLabel* docTypeLabel() const { return labelDocType_; }
    QPushButton* helpButton() const { return btnHelp_; }

    // The chooser: shows another document type after the shown one's file name passed its check.
    void docTypeAction();
    // Checks the file name and, when it passes, hands the edited object to the opener.
    void wndOkButtonAction();
    // Cancel, Escape and the window's close button: the opener gets the copy back.
    void cancelAction();
    // The help page of the detail settings for the shown scanner.
    void helpAction();
    // The help button of a message: the message's page for the selected scanner.
    bool alertShowHelp(const QString& topic, const QString& detailId);
    // The entry controller closes the window after the window action.
    void close() override;
    void doThemeChange() override;

    std::pair<QVariant, QVariant> pickState(const QVariant& oldState, const QVariant& newState) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void updateOnMain(const QVariant& oldValue, const QVariant& newValue) override;

private:
    void buildWindow();
    // Another tab was chosen: the key-view links again, and the focus leaves a field.
    void tabSelected();
    void endFieldEditing();
    void registerReducer();
    void sendWindowAction(QVProfileWndAction action);
    // Whether the shown document type's file name may be saved; shows why not.
    bool fileNameCheck();
    // Whether the file-name pane has drawn the object the window holds.
    bool paneShowsState() const;
    void windowRefresh();
    void showPendingError();
    void refreshDocType();
    // The language-package check of `detail` (document type `docType` of `object`) into lagError_;
    // none for service and cloud profiles and for photos.
    void checkLanguagePackage(const QVDisplayObject& object, const QVDisplayModeDetail& detail,
                              qint64 docType);
    void languageErrorCheck();
    // The file-name pane's limit for `detail`: 250 for the Office formats, else 251, less the digits.
    void setFileNameFormatter(const QVDisplayModeDetail& detail, qint64 docType);
    // Every listener of the window draws the slice as it stands, once the window is on screen.
    void redrawFromStore();
    // Answers of the messages.
    void cancelCallBack(int response);
    void errExcellentResolutionsAndLongPageSizeScanONCallBack(int response);
    void detailOfficeFileFormatChangeCallback(int response);

    // The error last shown, so that an unchanged error is shown once and again after it cleared.
    UIError oldErrorCode_;

    qint64 viewID_ = 0;
    // The pending result of the language-package check (a setting error's raw value; 0 none), whether
    // the next language message may start the online updater, and whether a message that changed the
    // language was already shown for this opening.
    qint64 lagError_ = 0;
    bool isUpdate_ = false;
    bool isEndShowMsg_ = false;
    bool reducerRegistered_ = false;
    bool closing_ = false;
    qv::dazu::QVBorderTabView* tabView_ = nullptr;
    qv::dazu::QVTabViewItem* fileNameItem_ = nullptr;
    QVDetailFileFormatViewController* fileFormatPane_ = nullptr;
    QVDetailScanModeViewController* scanModePane_ = nullptr;
    QVDetailFileSizeViewController* fileSizePane_ = nullptr;
    QVDetailFileNameViewController* fileNamePane_ = nullptr;
    QFrame* headView_ = nullptr;
    QFrame* footView_ = nullptr;
    QLabel* labelDocType_ = nullptr;
    QComboBox* popDocType_ = nullptr;
    QLabel* txtDocType_ = nullptr;
    QPushButton* btnHelp_ = nullptr;
    QPushButton* btnOK_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    DetailProfileState state_;

public:
    // The text the network-folder check reads; none: the file-name pane's head field.
    std::function<QString(const DetailProfileState&)> customFileNameText;
    // The language-package check of an OCR language; the rules engine's by default.
    std::function<qint64(qint64 lagID)> basePackageCheck;
};

} // namespace qv::profiles
