#pragma once

// The customisation window (groups of the quick menu's applications, their order, favourites and
// options) and the custom-application list with its add window.

#include "CustomApps.h"

#include <QDialog>
#include <QPointer>

#include <QTreeWidget>
#include <QWidget>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace qv::customize {

struct RunParameters {
    int runMode = 0;
    int deviceType = 17;
    int aeDevice = 0;
    bool fromQM = false;
};
RunParameters& runParameters();

class CustomSettingWndController;

// The outline: group rows and application rows; an application moves only inside its group.
class CustomOutline : public QTreeWidget {
public:
    explicit CustomOutline(CustomSettingWndController* owner);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    CustomSettingWndController* m_owner;
};

class CustomAppListWndController;

// The wait sheet: covers its window, so that nothing of it takes clicks or keys, with a running
// indicator in the middle, while work for the window runs on a thread of its own.
class QVWaitingWC : public QWidget {
public:
    explicit QVWaitingWC(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

class CustomSettingWndController : public QWidget {
public:
    CustomSettingWndController();
    ~CustomSettingWndController() override;
    // 1: opened for the quick menu or the home application; 2: over a caller's window.
    void setRunFromWnd(int from) { n_fromWnd = from; }
    // Opens the window (over `caller`'s window when run from 2, which is disabled while it is open).
    int openWindow(QWidget* caller = nullptr);
    int readConfig(bool restore);
    int saveConfig();
    void closeWindow();
    bool isOpen() const { return m_open; }
    bool isChildWindowOpenning() const;
    void reloadTableData(const QVariantList& list);
    // The group rows of the outline and their application rows, as shown.
    void createItemList();
    // A leaf moved to `row` among its group's rows (from a drop); false when refused.
    bool moveLeaf(QTreeWidgetItem* leaf, QTreeWidgetItem* targetGroup, int row);
    bool anythingShown() const;
    void addOrRemoveAction();
    void defaultSettingAction();
    // The wait sheet over the window; a second show keeps the one shown.
    void showWait();
    void closeWait();
    bool isWaiting() const { return m_waitingWC != nullptr; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void itemChanged(QTreeWidgetItem* item, int column);

    CustomOutline* m_outline;
    QCheckBox* m_AddFrontCheckBox;
    QCheckBox* m_btnProfile;
    QCheckBox* m_btnSaveFolder;
    QCheckBox* m_btnIsDelete;
    QPushButton* m_btnDefaultSetting;
    QPushButton* m_btnAddOrRemove;
    QPushButton* m_btnHelp;
    QPointer<CustomAppListWndController> m_appListWndController;
    QPointer<QVWaitingWC> m_waitingWC;
    QVariantList m_groups; // the outline's copies of the groups
    int n_fromWnd = 1;
    QPointer<QWidget> m_mainWndController;          // the caller's window when run from 2
    std::optional<QVariantList> m_arrSendToManager; // the custom applications the app list handed back
    bool m_open = false;
    bool m_building = false;
};

class CustomAddAppWndController;

class CustomAppListWndController : public QWidget {
public:
    explicit CustomAppListWndController(CustomSettingWndController* opener);
    int readConfig(bool reload);
    void addAction();
    void editAction();
    void removeAction();
    void closeAction();
    QVariantList& workingList() { return m_arrAppList; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void openAddWindow(int number);
    bool addWindowOpen() const;
    QPointer<CustomSettingWndController> m_opener;
    QPointer<CustomAddAppWndController> m_addAppWindowController;
    QTableWidget* m_tblApp;
    QPushButton* m_btnAdd;
    QPushButton* m_btnEdit;
    QPushButton* m_btnDel;
    QVariantList m_arrAppList;
    int m_TabelViewChangeIndex = -1;
};

class CustomAddAppWndController : public QDialog {
public:
    CustomAddAppWndController(CustomAppListWndController* list, int number);
    unsigned saveConfig();
    void okAction();
    // The location from a file dialog over the window.
    void browserAction();
    // Opens a sample file of the format (1 PDF, 2 JPEG) with the application at the location,
    // after a notice the user may turn off.
    void supportTestAction(int fileType);

private:
    void updateTestButtons();
    void openSampleWith(const QString& location);
    CustomAppListWndController* m_appListWindow;
    int m_appListItemIndex;
    QLineEdit* m_txtAppName;
    QLineEdit* m_txtAppLocal;
    QLineEdit* m_txtAppDescription;
    QCheckBox* m_btnAppSupportPDF;
    QCheckBox* m_btnAppSupportJPEG;
    QPushButton* m_btnBrowse;
    QPushButton* m_btnTestPDF;
    QPushButton* m_btnTestJPEG;
    QPushButton* m_btnHelp;
    int m_iTestFileType = 1;
};

// The test notice is not shown again once the user asked so (the home settings' "TestSheetStatus").
bool isTestSheetWanted();
void saveTestSheetStatus(bool doNotShowAgain);

} // namespace qv::customize
