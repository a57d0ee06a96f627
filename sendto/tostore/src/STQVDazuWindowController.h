#pragma once

// The review window of the send-to-store program: the scanned contents in a list whose titles the
// user edits, the pages of the current content with turns and removals, the receipt data form, and
// Save and Cancel. STQVDazuMainControllor drives the hand-over with the registration engine; the
// window writes the edited copies and sets aside the scanned files they replace.

#include "sendto/folder/STFSaveWork.h"
#include "sendto/tostore/STQVDazuRecords.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTableWidget;
class QTableWidgetItem;

namespace qv::preview {
class STOMainView;
class STOZoomSlider;
} // namespace qv::preview

namespace qv::sendto::tostore {

class STQVDazuReceiptInfoViewCtl;

class STQVDazuWindowController : public QObject {
public:
    STQVDazuWindowController(STQVDazuFiles* files, STQVDazuPlistInfo* settings);
    ~STQVDazuWindowController() override;

    QWidget* window() const { return window_; }
    STQVDazuReceiptInfoViewCtl* receiptForm() const { return objReceiptInfo_; }
    QTableWidget* fileList() const { return tvFileList_; }

    void setContentInfo(const QVariantMap& userInfo);
    void initMainWindow();
    void showWindow();
    // The window frame, kept in the program's defaults.
    void setMainWindowFrame();
    void saveMainWindowFrame();
    static QString defaultsDomain();

    // Save steps.
    bool runOK();
    void runCancel() { strChangedFileName_.clear(); }
    QString saveEditInfo();
    int SaveDirSaveLauncherResult(const QString& copiesFolder);
    QVariantMap GetDirSaveLauncherResult() const { return result_; }
    bool deleteTempFile() { return work_.deleteTempFile(); }
    void callBackTempFile() { work_.callBackTempFile(); }
    QStringList deletedPaths() const { return work_.deletedPaths(); }
    void setSaving(bool saving);
    void close();

    // Window events for the main controller.
    std::function<void()> onSave;
    std::function<void()> onCancel;
    std::function<bool()> onShouldClose;

    // Page operations.
    void nextPage();
    void previousPage();
    void topPage();
    void bottomPage();
    bool rotatePage(int degrees);
    bool deletePage();
    int currentContent() const { return nCurrentFileIndex_; }
    QString pageIndexText() const;

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    int contentsCount() const;
    bool isPdfContent() const;
    void reloadList();
    void titleEdited(QTableWidgetItem* item);
    void selectContent(int row, bool lastPage);
    void setFilesEditInfo(int row);
    void showCurrent();
    void updateControls();
    void removeCurrentContent();
    bool warnEscanMode();
    void alert(const QString& key, const QString& informative, int style = 0);

    STQVDazuFiles* stfFiles_;
    STQVDazuPlistInfo* objPlistInfo_;
    folder::STFSaveWork work_;
    QVariantMap dictScanContentInfo_;
    QVariantMap result_;
    QString strChangedFileName_;
    QString tempRoot_;
    int nCurrentFileIndex_ = 0;
    int page_ = 0;
    int pageCount_ = 0;
    bool bReloadFileForImageDel_ = false;
    bool firstShowDeleteMsg_ = true;
    bool escanWarned_ = false;
    bool lastTitleRefused_ = false;
    // The current content's page edits: "RotateInfo" and the removed PDF pages "ArrDeletePages".
    QVariantMap pageInfos_;

    QPointer<QWidget> window_;
    QTableWidget* tvFileList_ = nullptr;
    QScrollArea* pageScroll_ = nullptr;
    preview::STOMainView* mainView_ = nullptr;
    preview::STOZoomSlider* scaleSlider_ = nullptr;
    STQVDazuReceiptInfoViewCtl* objReceiptInfo_ = nullptr;
    QLabel* txtPageIndex_ = nullptr;
    QLabel* txtSelectedContent_ = nullptr;
    QPushButton* btnTopPage_ = nullptr;
    QPushButton* btnPreviousPage_ = nullptr;
    QPushButton* btnNextPage_ = nullptr;
    QPushButton* btnBottomPage_ = nullptr;
    QPushButton* btnLeftRotate_ = nullptr;
    QPushButton* btnRightRotate_ = nullptr;
    QPushButton* btnImageDelete_ = nullptr;
    QPushButton* btnOK_ = nullptr;
    QPushButton* btnCancle_ = nullptr;
    QProgressBar* spinProgress_ = nullptr;
};

} // namespace qv::sendto::tostore
