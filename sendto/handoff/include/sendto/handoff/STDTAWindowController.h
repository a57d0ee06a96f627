#pragma once

// The classic edit window of the hand-off helper: the documents of the batch in a list whose names
// the user edits, the pages of the shown document (page text and navigation across the whole
// batch), turns and removals of pages, and Save, which writes the edits back into the batch's
// working copies with backups and rewrites the helper's copy of the export-result list.
// STDTAMainControllor drives it: it opens the window over the hand-off window, saves on a thread
// of its own behind the progress sheet, and hands the new file list back.

#include "sendto/handoff/HandOffRecords.h"
#include "sendto/handoff/QVColorButton.h"

#include <QFutureWatcher>
#include <QMap>
#include <QPointer>
#include <QTableWidget>
#include <QVariantMap>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace qv::preview {
class STOMainView;
class STOZoomSlider;
} // namespace qv::preview

namespace qv::sendto::handoff {

// Results of the name check and of the save.
inline constexpr int kNameEmpty = 0x10005;
inline constexpr int kNameCannotBeUsed = 0x10006;
inline constexpr int kSaveOK = 0;
inline constexpr int kSaveNothingDone = -1;
inline constexpr int kSaveReplaceFailed = -2;
inline constexpr int kSaveRenameFailed = -3;

// The document list: a click on a name starts editing it at once (when the document may be renamed).
class STDTAFileListTableView : public QTableWidget {
    Q_OBJECT
public:
    using QTableWidget::QTableWidget;
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }
    // Called before a click selects another row.
    std::function<void()> rowChangeBefore;
    std::function<bool(int row)> mayEdit;

protected:
    void mousePressEvent(QMouseEvent* e) override;
};

class STDTAWindowController : public QObject {
    Q_OBJECT
public:
    explicit STDTAWindowController(STDTAFiles* files);
    ~STDTAWindowController() override;

    QWidget* window() const { return window_; }

    // Opening, in this order.
    bool setContentInfo(const QVariantMap& userInfo);
    void initView();
    void setDataSource();
    void initMainWindow();

    // Names.
    static int checkFileNameIsAvailable(const QString& name);
    QString isFileNameSameExist() const;
    bool runOK();
    void runCancel() { strChangedFileName_.clear(); }
    bool getFileIsEdit() const { return m_fileIsEdit_; }

    // Pages.
    void topPage();
    void previousPage();
    void nextPage();
    void bottomPage();
    void leftRotate() { rotateImage(270); }
    void rightRotate() { rotateImage(90); }
    void imageDelete();
    int currentDocument() const { return nCurrentFileIndex_; }
    int getCurrentPage_AllContents();
    int getTotalPage_AllContents();
    QString pageText() const;

    // Saving (the save thread runs the first two).
    QString saveEditInfo();
    int SaveDirSaveLauncherResult(const QString& editFolder);
    bool deleteTempFile();
    void callBackTempFile();
    void setArrDeleteFilePath();
    QStringList deletedPaths() const { return arrDeleteFilePath_; }
    void showSpinProgressIndicator();
    void hiddenSpinProgressIndicator();
    void close();

    preview::STOMainView* mainView() const { return mainView_; }
    STDTAFileListTableView* fileList() const { return tvFileList_; }

    // Window events reach the main controller through these.
    std::function<void()> onSave, onCancel, onExit;

    // The delete question is asked once a run.
    static bool& firstShowDeleteMsg();

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reloadList();
    void nameEdited(QTableWidgetItem* item);
    void showStoredName(int row);
    void selectionChanged(int row);
    void selectContent(int row, bool lastPage);
    void showDocument();
    void setFilesEditInfo(int index);
    void setPageRotateInfo();
    void initFilesEditInfo(const QVariantMap& content);
    void recountPages();
    void refreshControls();
    void setDelBtnStatus();
    void showExitButton(bool exit);
    bool isLocked(int index) const;
    int documentCount() const;
    QVariantMap document(int index) const;
    bool rotateImage(int degrees);
    void deleteImage();
    void removeShownDocument();
    bool setAside(const QString& path);
    void alertOK(const QString& key, const QString& text = {});
    QVariantMap getCompressType() const;
    QString getEditFileCreator() const;

    STDTAFiles* files_;
    QVariantMap dictScanContentInfo_;
    QString plistPath_;
    QVariantList arrFilesEditInfo_;
    QMap<QString, QString> dictScanTmpResult_; // backup -> the file set aside
    QStringList arrDeleteFilePath_;
    QString strChangedFileName_;
    bool m_fileIsEdit_ = false;
    bool bReloadFileForImageDel_ = false;
    int nCurrentFileIndex_ = 0;
    int nPreviousPageDisplay_ = 0;
    int nTotalPageDisplay_ = 0;
    int nSelectIndexForCalculatePages_ = -1;
    QString shownKey_;

    QPointer<QWidget> window_;
    STDTAFileListTableView* tvFileList_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    preview::STOMainView* mainView_ = nullptr;
    preview::STOZoomSlider* scaleSlider_ = nullptr;
    QLabel* txtPageIndex_ = nullptr;
    QPushButton* btnTopPage_ = nullptr;
    QPushButton* btnPreviousPage_ = nullptr;
    QPushButton* btnNextPage_ = nullptr;
    QPushButton* btnBottomPage_ = nullptr;
    QPushButton* btnLeftRotate_ = nullptr;
    QPushButton* btnRightRotate_ = nullptr;
    QPushButton* btnImageDelete_ = nullptr;
    QCheckBox* theOpenInFinderBtn_ = nullptr;
    QVColorButton* btnOK_ = nullptr;
    QVColorButton* btnCancle_ = nullptr;
    QPushButton* btnExit_ = nullptr;
};

// Opens the classic window for the helper's copy of the export-result list and serves its Save,
// Cancel and Exit. `saved` gets the file list of the rewritten copy after a successful save.
class STDTAMainControllor : public QObject {
    Q_OBJECT
public:
    STDTAMainControllor(QWidget* over, std::function<void(const QStringList&)> saved);
    ~STDTAMainControllor() override;

    // "Set file paths" and "Open setting window": false when the list cannot be read.
    bool open(const QString& plistPath);
    STDTAWindowController* windowController() const { return objWindowControllor_; }

    void OK();
    void cancel(int answer = 0); // answer 0: ask; 1 keep the window; 2 discard
    void exitAction();
    bool saving() const { return saving_; }

private:
    void closeClassicWindow();
    int shouldCancelClose();

    QPointer<QWidget> over_;
    std::function<void(const QStringList&)> saved_;
    STDTAFiles stfFiles_;
    STDTAWindowController* objWindowControllor_ = nullptr;
    QFutureWatcher<int> saveWatcher_;
    bool saving_ = false;
};

} // namespace qv::sendto::handoff
