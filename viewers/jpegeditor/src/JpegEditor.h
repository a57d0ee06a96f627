#pragma once

// The JPEG collection editor: the window in which the user reorders, inserts, deletes, copies and
// pastes the pages of one JPEG collection content that the home application handed over, and the
// flow that saves the edited page set into the home application's results folder.

#include "QVHExchangeData/QVHCollection.h"
#include "QVHExchangeData/QVHSendInfo.h"
#include "qv/appkit/AppKit.h"
#include "qv/appkit/Appearance.h"

#include <QAbstractListModel>
#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QUndoStack>

#include <functional>
#include <optional>

class QPushButton;
class QSplitter;
class QLabel;

namespace qv::jpegeditor {

// ---- common helpers ----

// Appearance, interface language and system version.
class Commom {
public:
    static bool isDarkMode();
    static bool isArabicLanguag();
    // Runs a program without a shell and answers its output, trimmed; empty when it cannot run.
    static std::optional<QString> getOsInfoByCommand(const QString& path, const QStringList& arguments);
    // This system has no product version command: "Unknown" unless one exists.
    static QString getSystemProductVersion();
    static QString getSystemVersion();
};

enum class MessageBtn { cancel, ok, retry, yes, no };
QString messageButtonTitle(MessageBtn button);

// An alert with the localised texts of two keys and the given buttons; none when both texts are
// empty. The default button is the first responder (Return presses it).
std::optional<qv::appkit::Alert> alertMessage(const QString& messageKey, const QString& informativeKey,
                                              std::optional<MessageBtn> defaultButton, MessageBtn firstButton,
                                              std::optional<MessageBtn> secondButton = std::nullopt,
                                              std::optional<MessageBtn> thirdButton = std::nullopt);
void logNotice(const char* file, const char* function, int line, const QVariantList& items);
#define QVH_NOTICE(...) ::qv::jpegeditor::logNotice(__FILE__, __func__, __LINE__, QVariantList{__VA_ARGS__})

class MainWindowController;
class SidebarViewController;
// The last window of the application whose controller is the editor's main window.
MainWindowController* getMainWindow();
// (major, minor) of the system's product version; (0, 0) when unknown.
std::pair<int, int> getOSProductVersion();
using qv::appkit::arabicNumberToIndiaNumber;

// A page that came with the content whose file is gone or changed: the alert whose OK ends the
// program is shown, and the answer is true.
bool isContentFileNotFound(const QVHPageEntryRef& page);
// Asks whether to save the changed pages: false when nothing changed (or there is no window), none
// when a page's file is missing, true while the question is shown.
std::optional<bool> needSaveContent(const std::shared_ptr<QVHJpegCollection>& collection, const QUrl& to);
void entrueSaveContent(const std::shared_ptr<QVHJpegCollection>& collection, const QUrl& to);
// Ends the program now (what the termination decision allows): stores the window frame and leaves
// the event loop through the terminator, which ends the application unless replaced.
void terminateApplication();
std::function<void()>& applicationTerminator();
// Asks the termination decision first (the Quit command, the window's close button).
void requestTermination();

// Whether a file is a JPEG page file by its content: a regular file (never a link) whose image
// format is JPEG or JPEG 2000.
bool isJpegType(const QString& filePath);

// ---- preview view ----

// The selected page, centred, at one of nine zoom steps around the rate that fits the scroll area.
class QVHImagePreviewView : public QWidget {
public:
    explicit QVHImagePreviewView(QWidget* parent = nullptr);
    void setImage(QImage image) { image_ = std::move(image); }
    const QImage& image() const { return image_; }
    void setScrollView(QScrollArea* scrollView) { scrollView_ = scrollView; }
    int currentRateIndex() const { return currentRateIndex_; }
    double zoomRate(int index) const { return zoomRate_[size_t(index)]; }

    void initImage();
    void zoomInImage();
    void zoomOutImage();
    void updateViewFrame();
    // A rectangle of this view (origin at its centre) in image points.
    QRectF convertBoxRect(const QRectF& boxRect) const;
    void scrollToCenterPoint(const QPointF& centerPoint);
    // The image point under the centre of the visible area.
    QPointF visibleCenterPoint() const;

    static constexpr double zoomInRate = 1.3;
    static constexpr double zoomOutRate = 0.8;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool hasShownScroller() const;
    QImage image_;
    QPointer<QScrollArea> scrollView_;
    std::array<double, 10> zoomRate_{0, 0.06, 0.12, 0.25, 0.5, 0.75, 1.0, 1.5, 2.0, 3.0};
    int currentRateIndex_ = 5;
    bool dragging_ = false;
    QPoint dragStart_;
    QPoint scrollStart_;
};

// ---- page list ----

class PageListModel : public QAbstractListModel {
public:
    explicit PageListModel(SidebarViewController* owner);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction | Qt::MoveAction; }
    void reload();
    void rowChanged(int row);

private:
    SidebarViewController* owner_;
};

// The page table: clicks outside its visible part are dropped; drags and drops go to the page
// list's handlers.
class QVHTableView : public QTableView {
public:
    explicit QVHTableView(SidebarViewController* owner, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    int dropRow(const QPoint& position) const;
    SidebarViewController* owner_;
};

// Draws the rounded selection of a row and its thumbnail with the page number below.
class SidebarTableRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    static constexpr int radius = 4;
};

class SidebarViewController : public QWidget, public qv::appkit::Responder {
public:
    explicit SidebarViewController(QWidget* parent = nullptr);

    static constexpr int sidebarWidth = 180;
    static constexpr int rowHeight = 152;
    static constexpr int sidebarTableRowViewWidth = 140;
    static constexpr int thumbnailSize = 120;

    std::shared_ptr<QVHJpegCollection> collection;
    QVHSendInfoRef sendInfo;
    std::optional<int> itemIndexBeingDragged;
    std::function<void(bool)> setDeletePageBtnEnable;
    std::function<void(bool, bool)> setSwitchPageBtnEnable;
    std::function<void(const QString&)> setWindowTitle;

    QVHTableView* sidebarTableView() const { return table_; }
    PageListModel* model() const { return model_; }
    QUndoStack* undoManager() const { return undo_; }

    void updateContentFromDazu(const QVHSendInfoRef& sendInfo);
    void selectPreviousPage();
    void selectNextPage();
    void enableSwitchPageBtn(int row);
    void enableSaveContentBtn();
    int selectedRow() const;
    void selectRow(int row);
    void reloadData();
    void viewDidAppear();

    // Editing.
    void removePageEntry(const QVHPageEntryRef& page = nullptr, std::optional<int> index = std::nullopt);
    void insertPageEntry(const QVHPageEntryRef& page, int insertIndex);
    void movePageEntry(int fromIndex, int toIndex);
    bool creatNewPageEntry(const QStringList& paths, int row);
    void copyPageEntry();
    void pastePageEntry();
    bool validateBeforePaste() const;
    // The open panel; the chooser gives the picked paths (tests install their own).
    using FileChooser = std::function<void(QWidget* window, std::function<void(const QStringList&)> done)>;
    static void setFileChooser(FileChooser chooser);
    void insertFromOpenPanel();

    // Drag and drop of the table. Answers: 16 move, 1 copy, 8 private (nothing).
    int validateDrop(const QMimeData* data, bool fromThisTable);
    bool acceptDrop(const QMimeData* data, bool fromThisTable, int row);
    QMimeData* pasteboardWriterForRow(int row) const;

    // Commands of the menus (the responder chain).
    bool respondsToCommand(const QString& command) const override;
    void performCommand(const QString& command) override;
    bool validateCommand(const QString& command, QAction* item) override;

    // The number shown for a row (the locale's digits in Arabic).
    static QString pageNumberText(int row);

private:
    void registerUndo(std::function<void()> undo, std::function<void()> redo);
    QVHTableView* table_;
    PageListModel* model_;
    QUndoStack* undo_;
    bool replaying_ = false;
};

// ---- window ----

// A row of buttons that acts as one segmented control: each segment enables apart, and a click
// reports its segment.
class SegmentedControl : public QWidget {
public:
    SegmentedControl(int segments, std::function<void(int)> action, QWidget* parent = nullptr);
    QToolButton* segment(int index) const { return buttons_.at(index); }
    void setEnabled(bool enabled, int forSegment);
    bool isEnabled(int forSegment) const;

private:
    QList<QToolButton*> buttons_;
};

class CanvasViewController : public QWidget {
public:
    explicit CanvasViewController(QWidget* parent = nullptr);
    QScrollArea* scrollView() const { return scrollView_; }
    QVHImagePreviewView* imagePreviewView() const { return preview_; }
    std::function<void(bool, bool)> setZoomImageViewBtnEnable;
    void setImageView(const QString& imagePath);
    void zoomInImage();
    void zoomOutImage();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QScrollArea* scrollView_;
    QVHImagePreviewView* preview_;
};

class MainWindowController : public QMainWindow {
public:
    explicit MainWindowController(QWidget* parent = nullptr);

    static constexpr int defaultWindowWidth = 800;
    static constexpr int defaultWinodwHeight = 600;
    static constexpr int bottomViewHeight = 41;

    SidebarViewController* sidebarController() const { return sidebar_; }
    CanvasViewController* canvasController() const { return canvas_; }
    QPushButton* saveContentBtn() const { return saveButton_; }
    SegmentedControl* deleteSegmentedControl() const { return delete_; }
    SegmentedControl* switchPageSegmentedControl() const { return switchPage_; }
    SegmentedControl* zoomSegmentedControl() const { return zoom_; }
    QAction* menuAction(const QString& command) const;

    void setUpMainWindowFrameByDefault();
    void saveWindowFrame();
    void swicthPage(int segment);
    void zoomImageView(int segment);
    void deleteContent();
    void saveContentAction();
    void showHelp();
    // The launcher's process, recorded from a hand-over of the home application.
    std::optional<pid_t> pidForQuvindraDazu;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setUpToolbar();
    void setUpMenus();
    SidebarViewController* sidebar_;
    CanvasViewController* canvas_;
    QPushButton* saveButton_;
    SegmentedControl* delete_;
    SegmentedControl* switchPage_;
    SegmentedControl* zoom_;
    QHash<QString, QAction*> actions_;
    bool shown_ = false;
};

// The hand-over of the home application: only a sender that is the home application counts; its
// process is recorded and the content is opened.
void handleOpenApplicationEvent(pid_t senderPid, const QByteArray& archive);
// Whether the program may end now; false while the save question is shown.
bool applicationShouldTerminate();

} // namespace qv::jpegeditor
