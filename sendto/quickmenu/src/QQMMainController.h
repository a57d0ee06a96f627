#pragma once

// The quick menu's window: the toolbar pane (Favourites, All, one button per group, Help, Settings
// and the search field), the AI OCR strip and the list of entries that can take the scan (grouped,
// or the favourites). A choice is handed to the launcher; closing without one asks whether to keep
// the scanned files.

#include "qv/appkit/Appearance.h"
#include "sendto/common/QVColorButton.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QToolButton>
#include <QVariantList>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <sys/types.h>

class QCheckBox;
class QIcon;
class QLabel;
class QMimeData;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace qv::quickmenu {

class AIOCRProcessWindowController;
class QQMAppLauncher;
class QQMAppLaunchNotification;
class QQMFiles;
class QQMSettingOpener;

extern unsigned char g_isSheetWindowShowed;
extern unsigned char g_isFirstShow;

// Collection layout: the x of each item of one row set placed from the leading edge. Items are
// `itemWidth` wide, `inset` from the edges and `spacing` apart; right to left mirrors the places.
QList<int> leadingEdgeColumns(int width, int itemWidth, int inset, int spacing, int count, bool rightToLeft);
// The number of items one row holds (at least one).
int columnsFor(int width, int itemWidth, int inset, int spacing);

// The groups of the all mode (`recommended` adds the recommended group on top) with the entries
// each shows; groups left empty are dropped.
QVariantList groupsToShow(bool recommended);
// The favourites that are shown, in the library's order.
QVariantList favouritesToShow();
// The icon the desktop shows for an application's path: its desktop entry's icon, else the file
// system's icon for the item. False, with `icon` null, without a path or when nothing is there.
bool GetApplicationIconRef(const QString& path, QIcon* icon);
// The private drag type of list entries; its data is "<section> <item>".
inline constexpr char kDragAppsType[] = "application/x-jp.co.quelt.QM.DragApps.Recommend";
// The library takes a dragged order: a group's (all its entries must be there) or the favourites'
// (hidden favourites keep their places). False, changing nothing, for a stale group or entries.
bool takeDraggedOrder(int groupIndex, const QVariantList& shown);
// Two entries name the same application (bundle ignoring case, else command).
bool sameEntry(const QVariantMap& a, const QVariantMap& b);

class QQMMainWindow : public QWidget {
    Q_OBJECT
public:
    explicit QQMMainWindow(QWidget* parent = nullptr);
    void setKeyDownEnable(bool on) { bIsKeyDownEnable = on; }

signals:
    void shouldClose();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool bIsKeyDownEnable = true;
};

// The label of an entry as its cell shows it: a drag-to program's label in a Japanese interface
// breaks after each "で", or, without one, after each "に".
QString entryLabelWithBreaks(const QString& label, const QString& bundle, const QString& language);
// The entry has settings the user can open: a settings program, or a settings bundle with its
// entry function.
bool checkSettingIsExsit(const QVariantMap& entry);

// One entry of a list: icon over label, the favourite star and the settings button in its top
// corner, the "new" badge while the entry is new to the user, and a grey mask when the entry cannot
// take this scan. Hovering selects it; a click (a double click counts once) chooses it; its context
// menu marks it as a favourite or opens its settings.
class QQMEntryButton : public QToolButton {
    Q_OBJECT
public:
    QQMEntryButton(const QVariantMap& entry, int section, int item, QWidget* parent);
    const QVariantMap& entry() const { return entry_; }
    int section() const { return section_; }
    int item() const { return item_; }
    void setSelected(bool on);
    bool isSelected() const { return selected_; }
    void setDraggable(bool on) { draggable_ = on; }
    bool isCovered() const { return covered_; }
    // The context menu, null for a covered entry.
    QMenu* contextMenu() const { return rightBtnMenu_; }

signals:
    void hovered(QQMEntryButton* button);
    void chosen(const QVariantMap& entry);
    void favouriteClicked(const QVariantMap& entry);
    void settingClicked(const QVariantMap& entry);

protected:
    void enterEvent(QEnterEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void addButtonWithDict();
    void placeParts();

    QPoint pressAt_;
    bool draggable_ = false;
    QVariantMap entry_;
    int section_, item_;
    bool selected_ = false;
    bool covered_ = false;
    QToolButton* favoriteBtn_ = nullptr;
    QToolButton* settingBtn_ = nullptr;
    QLabel* newMarkView_ = nullptr;
    QWidget* overlayView_ = nullptr;
    QMenu* rightBtnMenu_ = nullptr;
};

// The entries of one section, laid out from the leading edge.
class QQMSectionGrid : public QWidget {
    Q_OBJECT
public:
    QQMSectionGrid(int section, QWidget* parent);
    // Where an item dropped at `pos` goes: the item under it, else the last.
    int itemAt(const QPoint& pos) const;
    void addButton(QQMEntryButton* button);
    const QList<QQMEntryButton*>& buttons() const { return buttons_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    void dropped(int section, int from, int to);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool accepts(const QMimeData* data) const;
    int section_;
    QList<QQMEntryButton*> buttons_;
};

// A list of entries: the grouped list (sections with headers) or the favourites (one section).
class QQMEntryList : public QWidget {
    Q_OBJECT
public:
    explicit QQMEntryList(bool favourites, QWidget* parent);
    // Groups as QQMGroupInfo-like maps: "GroupIndex", "GroupName", "Expand", "ToolsList", "NoHeader".
    void setGroups(const QVariantList& groups);
    const QVariantList& groups() const { return groups_; }
    // Selects (section, item), or the first entry when that is not in the list.
    void select(int section, int item);
    QVariantMap selectedEntry() const;
    int selectedSection() const { return selSection_; }
    int selectedItem() const { return selItem_; }
    // Keyboard moves; false when the selection stays.
    bool moveLeftRight(bool left);
    bool moveUpDown(bool up);
    QWidget* focusTarget() const;
    int buttonCount() const;
    QQMEntryButton* button(int section, int item) const;
    // Moves an entry within its section (a drag); false, changing nothing, for another section, the
    // recommended group, the same place or a place outside the section.
    bool reorder(int section, int from, int to);

signals:
    void chosen(const QVariantMap& entry);
    void favouriteClicked(const QVariantMap& entry);
    void settingClicked(const QVariantMap& entry);
    void reordered(int groupIndex, const QVariantList& entries);
    void expandToggled(int groupIndex, bool expand);

private:
    void rebuild();
    bool favourites_;
    QVariantList groups_;
    QScrollArea* scroll_;
    QWidget* content_ = nullptr;
    QLabel* noData_;
    QList<QQMSectionGrid*> grids_;
    int selSection_ = -1, selItem_ = -1;
};

// A button of the toolbar pane: icon and title, highlighted by its background.
using ToolBarButton = qv::sendto::QVColorImageButton;

class QQMMainController : public QObject, public qv::appkit::ThemeObserver {
    Q_OBJECT
public:
    QQMMainController(QQMAppLauncher* launcher, QQMAppLaunchNotification* observers,
                      QObject* parent = nullptr);
    ~QQMMainController() override;

    // Builds and shows the window for the scan of `files`.
    void initQM(QQMFiles* files);
    QQMMainWindow* window() const { return m_mainWindow; }

    // The registration engine that runs the AI OCR (the running registered engine by default).
    void setEnginePid(std::function<pid_t()> enginePid) { enginePid_ = std::move(enginePid); }

    void buttonAction(const QVariantMap& entry);
    // The cell's star and menu: the entry becomes a favourite (first in the favourites) or stops
    // being one, and the shown list follows at once.
    void buttonFavoriteAction(const QVariantMap& entry);
    // The cell's settings button and menu: the entry's settings window or program.
    void buttonSettingAction(const QVariantMap& entry);
    void doButtonAction(const QVariantMap& entry);
    void doButtonAction2(const QVariantMap& entry);
    // Asks the engine for the AI OCR step ({"Mode": 0 start, 1 retry, 2 go on without}); false
    // when the engine could not be reached (said to the user).
    bool doAIOCRProcess(const QVariantMap& request);
    void showAIOCR(const QVariantMap& progress);
    void showAIOCRErrMsg(const QVariantMap& error);
    void closeWindow();
    void closeQMWindow(const QVariantMap& info);
    void reloadAllData();
    void showFavourites();
    void showGroupAction(int tag);
    void searchDataAction();
    // The Settings button: the customisation window replaces the quick menu, which the engine then
    // starts again. 0 when the window runs, -1 when the bundle cannot be had, else its error.
    int showCustomizeWnd();
    bool isFavoriteMode() const { return isFavoriteMode_; }
    int lastSelectIndex() const { return lastSelectIndex_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void terminate();

private:
    void initData();
    void buildWindow();
    void showList(bool favourites);
    void highlight(ToolBarButton* button);
    // The toolbar's background, icons and highlight for the current appearance.
    void doThemeChange() override;
    void saveMainWindowRect();
    // The "new" marks: a used entry loses its mark, and every close counts one more showing.
    void updateLaunchTimes(const QVariantMap& entry);
    void updateLaunchTimesByDisplay();
    void recalculateKeyLoop();
    QQMEntryList* shownList() const;

    QQMAppLauncher* appLauncher;
    QQMAppLaunchNotification* appLaunchNotification;
    QQMSettingOpener* settingOpener_ = nullptr;
    QQMFiles* m_qmFiles = nullptr;
    QPointer<QQMMainWindow> m_mainWindow;
    QWidget* m_AIOCRView = nullptr;
    QLabel* m_AITitle = nullptr;
    QCheckBox* m_AISwitch = nullptr;
    QStackedWidget* stack_ = nullptr;
    QQMEntryList* m_qmAppList = nullptr;
    QQMEntryList* m_qmCollectList = nullptr;
    QPointer<QWidget> m_qmToolBar; // the buttons below are its children
    ToolBarButton* favouritesButton_ = nullptr;
    ToolBarButton* allButton_ = nullptr;
    QList<ToolBarButton*> groupButtons_;
    ToolBarButton* helpButton_ = nullptr;
    ToolBarButton* settingsButton_ = nullptr;
    // The highlighted toolbar button (Favourites, All or a group), kept across appearance changes.
    QPointer<ToolBarButton> highlighted_;
    QLineEdit* searchField_ = nullptr;
    QVariantList groupViewData_;
    QList<QPair<int, int>> g_selectIndexArray;
    bool isFavoriteMode_ = false;
    int lastSelectIndex_ = 0;
    int nWindowWidth = 958, nWindowHeight = 736, nToolbarWidth = 188;
    QVariantMap m_currentAppInfo;
    QVariantMap m_dicInfo;
    AIOCRProcessWindowController* AIOCRProcessWC = nullptr;
    std::function<pid_t()> enginePid_;
    void* bundleHandle_ = nullptr;
    void* m_bundleInstance = nullptr; // the bundle's principal object while its window runs
    quint64 customizeToken_ = 0;
};

} // namespace qv::quickmenu
