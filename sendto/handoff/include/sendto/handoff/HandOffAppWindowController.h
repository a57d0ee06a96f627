#pragma once

// The one window of the hand-off helper: the scanned files (or their zip archive) as a single
// draggable row with a picture of their kind, the first file's name, the number of further files and
// the folder they came from; the zip and delete check boxes; Open, OK and Cancel. It opens the
// target application or page beside it and ends the helper when the user finishes.

#include "sendto/handoff/HandOffTypes.h"
#include "sendto/handoff/QVColorButton.h"

#include "qv/appkit/Appearance.h"

#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QFutureWatcher>
#include <QLabel>
#include <QTableWidget>
#include <QVariantMap>
#include <QWidget>

#include <functional>

class QMimeData;

namespace qv::sendto::handoff {

class HandOffAppWindowController;

// The pictures of the window: "drop0".."drop7" (large) and "0".."7" (the row's cell).
QPixmap handOffImage(const QString& name);

// Drag types besides the file list.
inline constexpr const char kDRGObjectIdsPboardType[] = "DragObjectIdsPBoardType";
inline constexpr const char kDRGFilesCountPboardType[] = "DragFilesCountPBoardType";

// The one-row file table: the drag source.
class HandOffFileTable : public QTableWidget {
    Q_OBJECT
public:
    explicit HandOffFileTable(HandOffAppWindowController* owner);
    // The row's picture of the file kind, centred.
    void showKind(int type);

protected:
    void startDrag(Qt::DropActions supported) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    HandOffAppWindowController* owner_;
    QPoint pressAt_;
    bool pressed_ = false;
};

// The shared sheet with a spinning indicator that blocks a window while work runs.
class STDTASpinProgressIndicator {
public:
    static STDTASpinProgressIndicator& shareManager();
    void beginProgress(QWidget* window);
    void endProgress();
    QWidget* modalForWindow() const { return modalFor_; }

private:
    QPointer<QDialog> sheetWindow_;
    QPointer<QWidget> modalFor_;
};

class HandOffAppWindowController : public QWidget, public appkit::ThemeObserver {
    Q_OBJECT
public:
    explicit HandOffAppWindowController(QWidget* parent = nullptr);
    ~HandOffAppWindowController() override;

    // Start-up filling of the window for the build's target.
    void refreshView(HandOffAppBundle bundle);
    void resetToolTip();
    void resetWindowFrame();
    void updateView(const QStringList& filePathArr);
    void bringAppFront();
    void resetNextKeyView();
    void generatetTemporaryZipPath();
    void checkAppLanchPlist();
    void clickFileOpen();
    // Opens the classic edit window of the batch (Open with no office documents).
    void OpenPreview();
    QObject* classicWindow() const { return classicWindow_; }
    void clickCompressBtn();
    void clickOKBtn();
    void btnCancelClick();
    void saveWindowFrame(int launchNums, bool isSaveBtn);
    void createAttachArchiveFile();
    bool OpenLocalApp(const QString& path);
    void showMsg(const QString& text);
    void runAlert(const QString& text);
    // The drag-out: the data of a drag of the row, or none when no drag may start.
    QMimeData* tableViewWriteRows();
    // Shows initialPaths.
    void showFiles();

    // Asks the application to end once the gate is open (tests replace it).
    std::function<void()> terminate;

    // State.
    QStringList initialPaths, filePaths;
    int fileType = 0;
    HandOffAppBundle m_appBundel = HandOffAppBundle::anyApplication;
    QString attachFileName, strAppSetPlistPath;
    QVariantMap resultDict;
    bool bOfficeFile = false;
    bool m_isEdited = false;
    // Set while an archive is being written, until the window shows its outcome.
    bool archiving() const { return archiving_; }

    // The window's parts.
    HandOffFileTable* leftTableView = nullptr;
    QLabel* txtDes = nullptr;
    QLabel* imageDes = nullptr;
    QVColorButton* btnOk = nullptr;
    QCheckBox* btnCompress = nullptr;
    QVColorButton* openBtn = nullptr;
    QLabel* m_fileNameLab = nullptr;
    QLabel* numLab = nullptr;
    QLabel* FolderTitle = nullptr;
    QLabel* FolderPathLab = nullptr;
    QLabel* m_topHeadLab = nullptr;
    QFrame* m_TopBackView = nullptr;
    QVColorButton* btnCancel = nullptr;
    QCheckBox* btnFileState = nullptr;

    void doThemeChange() override;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    // Return and Enter press the focused button.
    void keyPressEvent(QKeyEvent* e) override;

private:
    void showArchive();
    void quitHelper();
    void archiveFailed(const QString& key);
    void applyColours();

    QFutureWatcher<bool> zipWatcher_;
    QPointer<QObject> classicWindow_;
    bool archiving_ = false;
};

} // namespace qv::sendto::handoff
