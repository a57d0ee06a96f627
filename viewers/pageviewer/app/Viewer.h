#pragma once

// The page viewer program: its main window with the file list, the page list and the preview pane
// (single page or merge preview), its save sheet, and the rules of layout, names, turns and errors
// that the windows follow.

#include "qv/pageviewer/FileModel.h"
#include "qv/pageviewer/PdfFile.h"

#include "QVHExchangeData/QVHSendInfo.h"
#include "qv/appkit/Appearance.h"

#include <QDialog>
#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QScrollArea>
#include <QSet>
#include <QTableWidget>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <mutex>
#include <thread>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTimer;
class QToolButton;

namespace qv::pageviewer {

// ---- rules ----

// The three columns (file list, page list, preview) of a window of width w and height h.
struct ColumnLayout {
    QRect fileList, pageList, preview;
};
ColumnLayout columnLayout(int w, int h, bool pagesShown, bool arabic);
inline constexpr int kMinimumWidth = 820, kMinimumHeight = 700;

// The error shown for a failed file operation's code, and its title key (empty: the default title).
struct ShownError {
    int number;
    QString title;
};
ShownError errorForFileOperation(int code);

// 0, or -1 (empty), -2 (only white space), -3 (begins with "." or holds "/" or ":").
int checkFileNameIsAvailable(const QString& name);
// The save target for a typed name beside `oldPath`; empty with the error number (15, 18, 20) set.
QString saveTarget(const QString& oldPath, const QString& typed, int* errorNumber);

// A turn value kept with its sign: the remainder of a division by 360.
inline int rotationAdd(int degrees, int value) {
    return (degrees + value) % 360;
}
// The image turned by `degrees` counter-clockwise (0 keeps it).
QImage rotatedImage(const QImage& image, int degrees);

// Whether this process was started by the home application: its parent is the home application,
// or (the home application starts its editors detached) it was handed a send-info archive that
// only the home application writes, in its own private editor folder, while the home application
// runs. The home application's pid in `launcher`.
bool canLaunch(const QString& sendInfoPath, pid_t* launcher);
// A private regular file of this user inside the home application's editor folder.
bool isHandOverArchive(const QString& path);
// The interface is mirrored (an Arabic user interface).
bool isArabicInterface();

class QVPMMainWindowController;

// ---- the document of the page list ----

// A multi-page document as the page list, the merge and the save work on it: a PDF file or a JPEG
// collection, both seen through the same operations.
class QVPMPageDocument {
public:
    // Null for a document of any other kind (a single JPEG file, none).
    static std::shared_ptr<QVPMPageDocument> of(const QVPMFileRef& document);
    virtual ~QVPMPageDocument() = default;

    const QVPMFileRef& file() const { return file_; }
    QString fileUrl() const { return file_->fileUrl(); }
    bool isCollection() const { return collection_; }

    virtual QList<QVariantMap> pageEntrys() = 0;
    virtual std::optional<QVariantMap> pageEntryAtIndex(uint64_t index) = 0;
    virtual QImage pageThumbnail(int size, const QVariantMap& entry) = 0;
    virtual QVariantMap previewInfo(const QVariantMap& entry) = 0;
    virtual bool canBeMerged(const QVariantMap& first, const QVariantMap& second, QVariantMap* mergeMode,
                             int* error) = 0;
    virtual bool replacePageEntryByMerge(const QVariantMap& first, const QVariantMap& second,
                                         const QVariantMap& options, int* error) = 0;
    virtual std::optional<QVPMUndoPageInfo> currentUndoPageInfo() const = 0;
    virtual std::optional<QVPMUndoPageInfo> undo() = 0;
    virtual bool hasUnSavedPages() const = 0;
    virtual QStringList allFilePaths() const = 0;
    // The PDF version the save sheet shows its notice for; null for a collection.
    virtual QVariant version() = 0;
    // 0 unchanged, 1 a page file rewritten, 2 a page file gone (a PDF file is checked as a file).
    virtual int checkFileStatus() const = 0;
    // The file whose folder and extension the home-mode save proposes: the PDF file, or the
    // collection's first page file.
    virtual QString proposedFile() = 0;
    // A document over the same file that a thumbnail worker uses alone, so that it draws the
    // file's own pages without the page list's lock; null when there is none (the worker then draws
    // with this document under the lock).
    virtual std::shared_ptr<QVPMPageDocument> copyForThumbnails() const { return nullptr; }

protected:
    QVPMPageDocument(QVPMFileRef file, bool collection) : file_(std::move(file)), collection_(collection) {}

private:
    QVPMFileRef file_;
    bool collection_;
};
using QVPMPageDocumentRef = std::shared_ptr<QVPMPageDocument>;

// ---- table view that can be switched off ----

class QVPMCommonTableView : public QTableWidget, public qv::appkit::ThemeObserver {
    Q_OBJECT
public:
    explicit QVPMCommonTableView(QWidget* parent = nullptr);
    // The file and page lists' background, light blue or 42/255 grey in the dark appearance,
    // set now and again whenever the appearance changes.
    void useListBackground();
    void doThemeChange() override;
    // The first row in view, kept on the main thread for the thumbnail workers, which read it.
    int firstRowInView() const { return firstInView_.load(); }
    void noteFirstRowInView();
    // A switched-off table ignores clicks, keys and the wheel and is skipped by Tab.
    void SetEnable(bool enable);
    bool isEnable() const { return enabled_; }
    std::function<void()> beforeEvent; // before every key press and mouse click
    // A key the owner takes before the table (true: taken).
    std::function<bool(int key)> takeKey;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    bool enabled_ = true;
    bool listBackground_ = false;
    std::atomic<int> firstInView_{0};
};

// A thumbnail worker's next row: the first from `firstInView` on, past the last row on from row 0,
// that is not in `done`; -1 when `firstInView` is not a row or every row is done.
int nextUnfinishedRow(int firstInView, int count, const QSet<int>& done);

// ---- single-page preview ----

class QVPMImagePreview : public QWidget {
    Q_OBJECT
public:
    explicit QVPMImagePreview(QScrollArea* scrollArea);
    void setImage(const QImage& image);
    const QImage& image() const { return image_; }
    void imageInitializationDisplay();
    void updateViewFrame();
    void zoomIn();
    void zoomOut();
    int getImageZoomStatus() const;
    int currentRateIndex() const { return index_; }
    double rate() const { return rates_[index_]; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    QScrollArea* scroll_;
    QImage image_;
    double rates_[10] = {0, 0.06, 0.12, 0.25, 0.5, 0.75, 1.0, 1.5, 2.0, 3.0};
    int index_ = 5;
    QPoint dragStart_, scrollStart_;
};

class QVPMPreviewController : public QWidget, public qv::appkit::ThemeObserver {
    Q_OBJECT
public:
    explicit QVPMPreviewController(QVPMMainWindowController* main);
    // The page and zoom segments' images: white in the dark appearance, the page arrows exchanged in
    // the Arabic interface.
    void setImgs();
    void doThemeChange() override { setImgs(); }
    QToolButton* previousButton() const { return prev_; }
    QToolButton* zoomInButton() const { return zoomIn_; }
    void setPreviewWithImageInfo(const QVariantMap* info);
    void updatePreview();
    QVPMImagePreview* preview() const { return view_; }
    void updateStatus();
    // Goes on to the next (1) or previous (0) file when that way is open; unsaved merged pages are
    // asked about first (Yes saves, No drops them, Cancel stays and gives the page table the focus).
    void changeSelectionShouldShowSavePageMessage(int direction);
    // The previous (0) or next (1) segment: the file list's neighbour when it has the focus or
    // the page list is hidden, else the page list's neighbour page, and past its end the file's.
    void doPreviousAndNextWithSegmentIndex(int direction);

private:
    QVPMMainWindowController* main_;
    QScrollArea* scroll_;
    QVPMImagePreview* view_;
    QToolButton *zoomIn_, *zoomOut_, *prev_, *next_;
    QLabel* info_;
    QVariantMap current_;
};

// ---- merge preview ----

class QVPMMergePreviewController;

class QVPMMergeSubView : public QWidget {
    Q_OBJECT
public:
    QVPMMergeSubView(QVPMMergePreviewController* owner, bool first);
    void setImage(const QImage& image) {
        image_ = image;
        update();
    }
    const QImage& image() const { return image_; }
    void setImageRect(QRect r) {
        rect_ = r;
        update();
    }
    QRect imageRect() const { return rect_; }
    QToolButton* turnButton() const { return turn_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QVPMMergePreviewController* owner_;
    bool first_;
    QImage image_;
    QRect rect_;
    QPoint pressAt_;
    QToolButton* turn_;
};

class QVPMMergePreviewController : public QWidget {
    Q_OBJECT
public:
    explicit QVPMMergePreviewController(QVPMMainWindowController* main);
    // info: first page's preview information, second's, options; pageMerge: two pages of one document.
    void setMergeInfo(const QVariantList& info, bool pageMerge);
    void resizeMergeView();
    void updatePreview();
    QVariantMap options() const { return options_; }
    int position() const { return position_; }
    int side() const { return side_; }
    bool swapped() const { return swapped_; }

    void rotateImageOperation(int target, int degrees, bool swapImage);
    bool judgeRotateDegree(bool first) const;
    void leftImageRotate();
    void rightImageRotate();
    void longSideMerge();
    void shortSideMerge();
    void leftRightMerge();
    void rightLeftMerge();
    void upDownMerge();
    void downUpMerge();
    void doDragDropSubView();
    void saveInfoToOptionDic();
    void saveMergePage();
    void addMergePage();

    QVPMMergeSubView* half(bool first) const { return first ? first_ : second_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* addButton() const { return add_; }
    QButtonGroup* arrangementGroup() const { return arrangement_; }

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void arrange();
    void swapSubView();
    bool judgeShortSideMerge() const;
    void updateStatus();
    QSizeF halfSizeMm(bool firstHalf, bool turned) const;

    QVPMMainWindowController* main_;
    QWidget* mergeView_;
    QVPMMergeSubView *first_, *second_;
    QButtonGroup *sideGroup_, *arrangement_;
    QPushButton *save_, *add_;
    QVariantMap firstInfo_, secondInfo_, options_;
    bool pageMerge_ = false, hasInfo_ = false;
    int position_ = 0, side_ = 0;
    bool swapped_ = false, canShortSide_ = true;
};

// ---- lists ----

class QVPMFileListController : public QWidget {
    Q_OBJECT
public:
    explicit QVPMFileListController(QVPMMainWindowController* main);
    ~QVPMFileListController() override;

    void setCurrentDirectory(const QString& folder);
    void setFilesPathFromOrganizer(const QStringList& paths);
    void updateContentsFromDazu(const QVHSendInfoRef& sendInfo);
    bool isHaveFiles() const { return haveFiles_; }
    // The thumbnail worker runs, or rows it finished are still to be redrawn.
    bool isDrawingThumbnails() const { return running_ || (redraw_ && redraw_->isActive()); }
    int dataFromType() const { return dataFromType_; }
    QVHSendInfoRef sendInfo() const;
    QString currentDirectory() const { return directory_; }
    QStringList arrFilesFromOrganizer() const { return organizer_; }

    int checkSelectedFileChangedForThreadSafe(int mode);
    void refreshSelectedData(int row);
    std::optional<QList<QVariantMap>> selectionEntrysForMerging() const;
    QList<QVariantMap> selectedFileEntrys() const;
    bool isCanDoMergeOperation();
    std::optional<QVariantList> copyMergeImagesInfo();
    bool addFileEntry(const QVariantMap& entry);
    bool replaceFileEntries(const QList<QVariantMap>& old, const QVariantMap& entry);
    void updateCurrentSelectedData(bool skipCheck);
    void setFileListEnable(bool enable);
    void nextfile();
    void prefile();
    // A file follows (1) or comes before (0) the selected one.
    bool hasNeighbourFile(int direction) const;
    int getBtnStatus() const;
    void showKind(int kind);
    int currentDisplayType() const { return displayType_; }
    QVPMCommonTableView* table() const { return table_; }
    QList<QVariantMap> shownEntries() const;

private:
    void initUI();
    void beginProcessing();
    void stopThread();
    void threadFunc();
    void updateDisplayFileData(bool select);
    void setSwitchButtonState();
    void reload();
    void selectRow(int row);
    int checkSelectedFileChanged(int mode);
    void selectionChanged();
    bool shouldSelectRow(int row);
    QList<QVariantMap>& shown() { return displayType_ == 0 ? jpg_ : pdf_; }
    const QList<QVariantMap>& shown() const { return displayType_ == 0 ? jpg_ : pdf_; }
    QImage rowImage(const QVariantMap& entry) const;

    QVPMMainWindowController* main_;
    QVPMCommonTableView* table_;
    QToolButton *segJpg_, *segPdf_;
    QList<QVariantMap> jpg_, pdf_;
    std::atomic<int> displayType_{1}; // read by the thumbnail worker
    QString directory_;
    QStringList organizer_;
    bool haveFiles_ = false;
    int dataFromType_ = 0;
    QVHSendInfoRef sendInfo_;
    mutable std::mutex lock_;
    std::thread worker_;
    std::atomic<bool> stop_{false};
    QTimer* redraw_ = nullptr; // redraws the rows the worker finished
    QSet<int> freshRows_;      // under lock_
    std::atomic<bool> running_{false};
    int msgClicked_ = 0;
    int lastRow_ = -1;
    bool inSelection_ = false;
};

class QVPMPageListController : public QWidget {
    Q_OBJECT
public:
    explicit QVPMPageListController(QVPMMainWindowController* main);
    ~QVPMPageListController() override;

    void setCurrentCollection(const QVPMFileRef& document);
    QVPMPageDocumentRef qvpmCollection() const { return doc_; }
    bool hasNewPage() const { return doc_ && doc_->hasUnSavedPages(); }
    QVPMCommonTableView* pageTableView() const { return table_; }
    void setPageListEnable(bool enable);
    bool isCanDoMergeOperation();
    std::optional<QVariantList> copyMergeImagesInfo();
    bool addPage(const QVariantMap& options, int* error);
    void undo();
    // The neighbour page alone; false at the list's end.
    bool nextpage();
    bool prepage();
    int getBtnStatus() const;
    QList<int> selectedRows() const;
    void updateButtons();

private:
    void stopThread();
    void reload();
    void selectionChanged();

    QVPMMainWindowController* main_;
    QVPMCommonTableView* table_;
    QPushButton *save_, *undo_;
    QVPMPageDocumentRef doc_;
    mutable std::mutex lock_;
    std::thread worker_;
    std::atomic<bool> stop_{false};
    QTimer* redraw_ = nullptr;
    QMap<int, QImage> thumbs_; // made by the worker, under lock_
    std::atomic<bool> running_{false};
};

// ---- save sheet ----

class QVPMSavePanelController : public QDialog {
    Q_OBJECT
public:
    explicit QVPMSavePanelController(QWidget* parent);
    // The target path, or empty when cancelled. type: 1 pages of a document, 2 a merge, 4 home mode.
    QString runSavePanelForFiles(const QStringList& files, const QVariant& pdfVersion, int type,
                                 bool homeMode);
    bool isReplace() const { return replace_; }
    QLineEdit* nameField() const { return name_; }
    QLabel* notice() const { return notice_; }
    QPushButton* helpButton() const { return help_; }
    void clickOK();
    // The key of the help page's name for a sheet type.
    static const char* helpPageKey(int type);

private:
    QLabel *caption_, *notice_;
    QLineEdit* name_;
    QPushButton* help_;
    QStringList files_;
    QString old_, current_;
    int type_ = 0;
    bool replace_ = false, home_ = false;
};

// ---- main window ----

class QVPMMainWindowController : public QMainWindow {
    Q_OBJECT
public:
    QVPMMainWindowController();
    ~QVPMMainWindowController() override;

    QVPMFileListController* fileListViewController() const { return fileList_; }
    QVPMPageListController* pageListViewController() const { return pageList_; }
    QVPMPreviewController* imagePreviewController() const { return preview_; }
    QVPMMergePreviewController* mergePreviewController() const { return merge_; }
    int currentDisplayMode() const { return mode_; }
    bool getPageListViewStatus() const { return pagesShown_; }

    void initSplitViewIsDisplay(bool show);
    void updateListStatus();
    void mergeImage(bool fromUser);
    void openFolder();
    bool saveMergedFile(const QVariantMap& options);
    bool addMergedPageIntoPdf(const QVariantMap& options);
    bool saveMergedPage();
    // The unsaved-pages question: false when the user chose Cancel.
    bool guardUnsavedPages(bool* saved = nullptr);
    void setLauncherPid(pid_t pid) { launcher_ = pid; }
    pid_t launcherPid() const { return launcher_; }
    void showHelp();
    // Shows the progress sheet over the window while `work` runs on the main thread.
    template <class F> auto withIndicator(const QString& text, F work) {
        beginIndicator(text);
        auto result = work();
        endIndicator();
        return result;
    }
    // Where the results of home mode go; the viewer quits 0.1 s after a home-mode save.
    void quitSoon();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void beginIndicator(const QString& text);
    void endIndicator();
    void layoutColumns();
    void showFileOperationError(int code);
    QString homeProposedPath(const QVPMFileRef& document) const;
    QString homeProposedPath(const QString& file, const QVHContentInfoRef& content) const;

    QSplitter* split_ = nullptr;
    QVPMFileListController* fileList_ = nullptr;
    QVPMPageListController* pageList_ = nullptr;
    QWidget* pane_ = nullptr;
    QVPMPreviewController* preview_ = nullptr;
    QVPMMergePreviewController* merge_ = nullptr;
    QVPMSavePanelController *panelSave_ = nullptr, *panelSaveMultiPdf_ = nullptr;
    QAction *mergeAction_ = nullptr, *openAction_ = nullptr, *showJpg_ = nullptr, *showPdf_ = nullptr;
    QPointer<QDialog> indicator_;
    int mode_ = 1;
    bool pagesShown_ = false;
    QString selectedDirectory_;
    pid_t launcher_ = 0;
    bool closing_ = false;
};

} // namespace qv::pageviewer
