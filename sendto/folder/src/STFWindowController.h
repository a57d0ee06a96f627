#pragma once

// The folder window: the documents of one export in a list whose names the user edits, the pages of
// the current document with turns and removals, the folder to save into, and the save and cancel
// buttons. STFMainControllor drives a save through it; the window itself writes only the edited
// copies and the backups of the exported files.

#include "sendto/folder/STFRecords.h"
#include "sendto/folder/STFSaveWork.h"
#include "sendto/folder/STFUserInfo.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QCalendarWidget;
class QDateEdit;
class QMenu;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTableWidget;
class QTableWidgetItem;
class QTabWidget;
class QToolButton;

namespace qv::preview {
class STOMainView;
class STOThumbView;
class STOZoomSlider;
} // namespace qv::preview

namespace qv::sendto::folder {

class STFWindowController : public QObject {
public:
    // `account` is the online-disk account the window fills after a sign-in.
    STFWindowController(STFFiles* files, STFPlistInfo* settings, STFUserInfo* account);
    ~STFWindowController() override;

    QWidget* window() const { return window_; }

    // Set-up, in this order.
    bool setContentInfo(const QVariantMap& userInfo);
    void initView();
    void setDataSource();
    void initMainWindow();
    void setMainWindowFrame();
    void showWindow();
    void setLaunchMode(int mode);
    void saveMainWindowFrame();

    // Save steps (see STFMainControllor).
    bool runOK();
    QString saveEditInfo();
    int SaveDirSaveLauncherResult(const QString& copiesFolder);
    QVariantMap GetDirSaveLauncherResult() const { return work_.GetDirSaveLauncherResult(); }
    bool deleteTempFile() { return work_.deleteTempFile(); }
    void callBackTempFile() { work_.callBackTempFile(); }
    void showSaveProgressIndicator();
    void hiddenSaveProgressIndicator();
    int getRegisterToDazuInfo() const;
    void runCancel() { strChangedFileName_.clear(); }
    // The save-folder tab: 0 local folder, 1 file server, 2 online disk.
    int getTabViewIndex() const;
    // Whether the online-disk account is to be kept in the keychain at the end of the run.
    bool isSaveKeyChain() const;
    void close();

    // Window events reach the main controller through these.
    std::function<void()> onSave;
    std::function<bool()> onShouldClose; // true: the window may close

    // The page operations on the current document.
    void nextPage();
    void previousPage();
    void topPage();
    void bottomPage();
    bool rotatePage(int degrees);
    bool deletePage();
    int currentDocument() const { return current_; }
    void selectDocument(int row);
    // The page view and the thumbnail strip of the current document.
    preview::STOMainView* pageView() const { return pageView_; }
    preview::STOThumbView* pageStrip() const { return strip_; }

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool notRegistered() const { return getRegisterToDazuInfo() == 1; }
    void nameEdited(QTableWidgetItem* item);
    void reloadList();
    void showStoredValue(int row, int column);
    int documentCount() const;
    std::pair<int, int> pageCounter() const;
    void showDocument(int row, bool lastPage);
    void removeCurrentDocument();
    void showCurrentPage();
    void showInPageViews(bool pdf);
    void storePageEdits(int index);
    void restorePageEdits();
    void updatePageControls();
    // The folder browser for a folder field; a chosen folder is checked against the field's tab.
    void chooseFolder(QWidget* field);
    void checkSavePathWhenOpenPanelDidEnd(QWidget* field, const QString& path);
    bool checkSavePath(const QString& folder);
    QString fieldText(QWidget* field) const;
    void setFieldText(QWidget* field, const QString& text);
    QString saveFolderField() const;
    void initSaveFolderTabs();
    void updateConnectButton();
    void updateLoginControls();
    void connectServer();
    void loginDotMac();
    // Photo dates: the controls are offered while a photo is listed and the scan was no photo
    // Escan scan; with the apply-to-all box on, the picker's date is every photo's date.
    bool isJPEGPhotoExist() const;
    bool isEscanModeForPhoto() const;
    void updatePhotoDateControls(bool initial);
    void setDatePickerState();
    void applyToAllPhotosAction();
    void showDateSetAction();
    bool applyToAllPhotos() const;
    // A history pop-up: with no field the name history (a chosen name becomes the current
    // document's), else a chosen entry becomes the field's text.
    void fillHistoryMenu(QToolButton* button, const QString& key, QWidget* field);
    QString tempEditFolder() const;
    bool writeEditedCopies(const QString& folder);
    bool writeExifDates();
    void alert(const QString& key, const QString& informative = {});

    STFFiles* files_;
    STFPlistInfo* settings_;
    STFUserInfo* account_;
    STFSaveWork work_;
    QVariantMap exportResult_;
    QString exportPath_;
    QString strChangedFileName_;
    bool bReloadFileForImageDel_ = false;
    bool firstShowDeleteMsg_ = true;
    bool lastNameRefused_ = false;
    int current_ = 0;
    int page_ = 0;
    // The current document's pages (one image per page) and its page infos (RotateInfo, and the
    // pages removed so far as ArrDeletePages).
    QList<QImage> pages_;
    QVariantMap pageInfos_;
    QString tempRoot_;

    QPointer<QWidget> window_;
    QTableWidget* list_ = nullptr;
    QScrollArea* pageScroll_ = nullptr;
    preview::STOMainView* pageView_ = nullptr;
    QScrollArea* stripScroll_ = nullptr;
    preview::STOThumbView* strip_ = nullptr;
    preview::STOZoomSlider* zoom_ = nullptr;
    // The document the views show (its files), loaded again when it changes.
    QString shownKey_;
    QLabel* pageLabel_ = nullptr;
    QLabel* sizeLabel_ = nullptr;
    QLabel* totalLabel_ = nullptr;
    QPushButton* btnTop_ = nullptr;
    QPushButton* btnPrevious_ = nullptr;
    QPushButton* btnNext_ = nullptr;
    QPushButton* btnBottom_ = nullptr;
    QPushButton* btnLeft_ = nullptr;
    QPushButton* btnRight_ = nullptr;
    QPushButton* btnDelete_ = nullptr;
    QLineEdit* localFolder_ = nullptr;
    QPushButton* btnChoose_ = nullptr;
    QToolButton* nameHistory_ = nullptr;
    QToolButton* folderHistory_ = nullptr;
    QCheckBox* showFolder_ = nullptr;
    QTabWidget* tvSaveFolderTab_ = nullptr;
    QComboBox* combServerAddress_ = nullptr;
    QToolButton* btnServerListHistory_ = nullptr;
    QPushButton* btnServerConnect_ = nullptr;
    QComboBox* combLanFolder_ = nullptr;
    QToolButton* btnNetworkHistory_ = nullptr;
    QPushButton* btnLanBrowse_ = nullptr;
    QCheckBox* btnLanFolderDisplay_ = nullptr;
    QWidget* dotMacTab_ = nullptr;
    QLineEdit* txtDotMacFolder_ = nullptr;
    QPushButton* btnDotMacBrowse_ = nullptr;
    QLineEdit* txtDotMacUser_ = nullptr;
    QLineEdit* txtDotMacPwd_ = nullptr;
    QPushButton* btnLogin_ = nullptr;
    QCheckBox* btnIsSaveKeyChain_ = nullptr;
    bool bIsDotMacConnected_ = false;
    QCheckBox* btnApplyToAllPhotoDate_ = nullptr;
    QLabel* labelPhotoDate_ = nullptr;
    QDateEdit* txtPhotoDatePicker_ = nullptr;
    QToolButton* btnPhotoDateImage_ = nullptr;
    QMenu* popOver_ = nullptr;
    QCalendarWidget* datePopOver_ = nullptr;
    QString strDefaultPhotoDate_;
    QPushButton* btnOK_ = nullptr;
    QPushButton* btnCancle_ = nullptr;
    QProgressBar* progress_ = nullptr;
};

} // namespace qv::sendto::folder
