#pragma once

// The import path of the user-data wizard: the archive selection page, the import type page (back
// to the source place or into a store folder), the source-folder page (another place on disk when
// the source place is gone), the destination-folder page (a store folder), the same-name folder
// page (merge or a new folder), the confirmation page that starts the import, and the finished
// page with the contents and tags the import could not take.
//
// The pages find the wizard window through their own window; the engine's merge check, the file
// panels and the import's start go through the hooks of ImportPageSupport, which default to the bus
// client, the file dialogs and the main-window store.

#include "dazu/exportimport/ViewControllers/QVHUserDataFolderTree.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVReduxKit/ReduxViewController.h"

#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QRadioButton;
class QButtonGroup;
class QTableWidget;
class QTreeView;

namespace qv::dazu {

class QVColorButton;
class QVHImportOrExportDataWindowCtl;
class QVHImportTypeSelectViewCtrl;
class QVHSrcFolderImportSelectViewCtrl;

// What the import pages share.
struct ImportPageSupport {
    // No import may make a full path longer than this.
    static constexpr qint64 kMaxPathLength = 180;

    // The engine's merge check: is there a folder of the exported folder's name at the destination
    // (a store folder by id, or a folder on disk by path)? The reply comes on any thread; a failed
    // send gives no reply. By default through the bus client.
    using MergeCheck =
        std::function<void(const QString& folderID, const QString& dstFolderPath,
                           const QString& exportInfoFile, std::function<void(const QVariantMap&)> reply)>;
    static MergeCheck& mergeCheck();
    // Starts the import; false when it could not be dispatched. By default the folder action
    // creator's import on the shared store.
    struct ImportRequest {
        QString folderID, folderPath, zipFilePath, exportFilePath;
        bool isContainContentsInfo = false, isSrcPlaceImport = false, isMegerFiles = true;
    };
    using ImportDispatch = std::function<bool(const ImportRequest&)>;
    static ImportDispatch& importDispatch();
    // Chooses an archive (".qvma" files only) or a folder; empty when cancelled. By default file
    // dialogs on `parent`.
    static std::function<QString(QWidget* parent)>& archivePanel();
    static std::function<QString(QWidget* parent)>& folderPanel();

    // Shows a message of the wizard (one OK button) through the Error slice, on the progress window
    // so that the error presenter puts it on the wizard window.
    static void showMessage(const char* key);
    // The wizard window that shows `page`, none when it is not shown there.
    static QVHImportOrExportDataWindowCtl* wizardOf(const QWidget* page);
    // The folder whose volume is asked for the free space of a source place (empty: none).
    static QString getSrcFolderRootPath(const QString& path);
    // `path` lies in the home folder on disk (whole components); false without a home folder.
    static bool isInHomeFolder(const QString& path);
    // The free space of the path's volume as a size text and in kilobytes; none when unreadable.
    static std::optional<std::pair<QString, qint64>> diskFreeSize(const QString& folderPath);
    // The number of contents as the pages write it (the locale's digits under Arabic).
    static QString countText(qint64 count);
    // The longest-path rule shared by the pages: `maxLength` over the limit may still go on when the
    // export itself was over it; `relativeLimit` (when given) must not be longer than the export's
    // relative folder path.
    static bool pathLengthAllowed(qint64 maxLength, const std::optional<QString>& relativeLimit,
                                  bool trimLastComponent);
    // Logs the length and shows the over-length message.
    static void refuseLongPath(qint64 maxLength);
    // Builds a page's buttons row: Help, then the given buttons at the right.
    static QVColorButton* makeButton(QWidget* page, const char* objectName, const char* key);
    static QLayout* buttonRow(QWidget* page, QVColorButton* help, const QList<QVColorButton*>& buttons);
    static void openHelp();
};

// ---- the archive selection page ----
class QVHImportDataSelectViewController : public QWidget {
    Q_OBJECT
public:
    explicit QVHImportDataSelectViewController(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {620, 300}; }

    QLabel* txfHintInfo = nullptr;
    QLabel* txfImportHintInfo = nullptr;
    QLabel* txfImportFilePath = nullptr;
    QVColorButton* btnBroswerUserData = nullptr;
    QVColorButton* btnPreviousPage = nullptr;
    QVColorButton* btnNextPage = nullptr;
    QVColorButton* btnCancel = nullptr;
    QPointer<QWidget> previousVctrl;
    QVHImportTypeSelectViewCtrl* importTypeSelectViewCtrl = nullptr;

    void broswerUserData();
    void setArchivePath(const QString& path);
    void previousPage();
    void nextPage();
    void cancelAction();
    // (content count, size in KB) of the extracted export information.
    std::pair<qint64, qint64> getExportContentNumAndSize();
    void resetState();

public slots:
    void viewDidAppear();
};

// ---- the import type page ----
class QVHImportTypeSelectViewCtrl : public QWidget {
    Q_OBJECT
public:
    explicit QVHImportTypeSelectViewCtrl(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {620, 380}; }

    QLabel* txfImportFileSrcPathHintInfo = nullptr;
    QLabel* txfImportFileSrcPath = nullptr;
    QButtonGroup* btnImTypeSelect = nullptr;
    QRadioButton* srcPlaceCell = nullptr;
    QRadioButton* dstPlaceCell = nullptr;
    QLabel* hintImageView = nullptr;
    QLabel* hintDiskNotEnoughInfo = nullptr;
    QVColorButton* btnPreviousPage = nullptr;
    QVColorButton* btnNextPage = nullptr;
    QVColorButton* btnCancel = nullptr;

    QPointer<QWidget> previousVctrl;
    QVHSrcFolderImportSelectViewCtrl* srcFolderSelectVctrl = nullptr;
    QString srcExportParentFolder;
    QString zipFilePath;
    QString importDstFolderPath;
    qint64 diskFreeSize = 0;
    qint64 exportFileSize = 0;
    qint64 importContentsCount = 0;
    QString srcRelativeImportPath;
    QString importFolderName;

    int selectedTag() const;
    void invalidateSrcPlaceImport();
    bool isContainContentsInfo() const;
    bool validateSrcFolderPath(const QString& path) const;
    SidebarNode getReloadFolder(const QString& zipFilePath) const;
    void previousPage();
    void nextPage();
    void cancelAction();
    void resetState();

public slots:
    void viewDidAppear();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void mergeReplied(bool sameName, const QVariantMap& reply, bool flag, const QString& place,
                      const SidebarNode& reload);
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// ---- the source-folder page ----
class QVHSrcFolderImportSelectViewCtrl : public QWidget {
    Q_OBJECT
public:
    explicit QVHSrcFolderImportSelectViewCtrl(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {620, 340}; }

    QLabel* txfImportFolderPath = nullptr;
    QLabel* hintImageView = nullptr;
    QLabel* txfInvaidInfo = nullptr;
    QVColorButton* btnBrowserFolder = nullptr;
    QVColorButton* btnPreviousPage = nullptr;
    QVColorButton* btnNextPage = nullptr;
    QVColorButton* btnCancel = nullptr;

    QPointer<QWidget> previousVctrl;
    bool isContainMetaInfo = true;
    QString zipFilePath;
    QString importDstFolderPath;

    static QString documentsPath();
    void broswerUserData();
    void invalidateSrcPlaceImport(const QString& path);
    void gotoNextPage();
    void previousPage();
    void cancelAction();
    void resetState();

public slots:
    void viewDidAppear();

private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class QVHSameNameFolderCheckViewCtrl;
class QVHImportCheckDoneViewCtrl;
class QVHImportFinishedViewCtl;

// ---- the destination-folder page ----
class QVHImportFolderSelectViewController : public redux::QVReduxViewController {
    Q_OBJECT
public:
    explicit QVHImportFolderSelectViewController(QWidget* parent = nullptr);
    ~QVHImportFolderSelectViewController() override;
    QSize sizeHint() const override { return {620, 480}; }

    QLabel* txfImportFilePath = nullptr;
    QLabel* txfImportInfo = nullptr;
    QTreeView* slidebarView = nullptr;
    QLabel* txfDiskFreeSize = nullptr;
    QLabel* hintImageView = nullptr;
    QLabel* txfDiskSpaceNotEnoughHintInfo = nullptr;
    QVColorButton* btnPreviousPage = nullptr;
    QVColorButton* btnNextPage = nullptr;
    QVColorButton* btnCancel = nullptr;

    QPointer<QWidget> previousVctrl;
    QString selectedFolderObjID;
    QString selectedFolderPath;
    QString zipFilePath;
    SidebarNode importIntoFolder;
    bool isContainContentsInfo = false;
    qint64 diskFreeSize = 0;
    qint64 exportFileSize = 0;
    qint64 importContentsCount = 0;
    QString folderName;
    QString selectDstFolderPath;
    QVHUserDataFolderTree* tree() const { return tree_; }

    // The shown name of the item's top-level folder followed by the rest of its path; on this
    // page it also refreshes the free-space texts and Next.
    std::optional<QString> selectedFolderAbsolutePath(const QModelIndex& item, bool refreshDiskSpace);
    // (relative path, type of its top-level folder) of the selected folder.
    std::optional<std::pair<QString, qint64>> getSelFolderRelativePathAndType() const;
    void selectAndExpandDazuFolder();
    void reloadFolders();
    void shouldChangeImportFolderName(const QVariantMap& userInfo);
    void previousPage();
    void nextPage();
    void cancelAction();
    // The end of an import: the finished page, filled from the slice; false when the result file
    // cannot be read (the page neither filled nor shown).
    bool showImportFinished(const QVFoldersModel& now);
    void resetState();

    void handleChange(const QVariant& oldState, const QVariant& newState) override;

public slots:
    void viewDidAppear();

protected:
    void viewDidLoad() override;

private:
    void selectionChanged();
    void refreshDiskSpace(const QString& folderPath);
    void showImportInfo(qint64 sizeKB);
    void mergeReplied(bool sameName, const QVariantMap& reply);
    QVHUserDataFolderTree* tree_ = nullptr;
    ObserverToken renameToken_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// ---- the same-name folder page ----
class QVHSameNameFolderCheckViewCtrl : public QWidget {
    Q_OBJECT
public:
    explicit QVHSameNameFolderCheckViewCtrl(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {620, 300}; }

    QLabel* txfSameNameFolderHintInfo = nullptr;
    QButtonGroup* btnFolderActionType = nullptr;
    QRadioButton* mergeCell = nullptr;
    QRadioButton* newFolderCell = nullptr;
    QVColorButton* btnPreviousPage = nullptr;
    QVColorButton* btnNextPage = nullptr;
    QVColorButton* btnCancel = nullptr;

    QPointer<QWidget> previousVctrl;
    bool isContainContentsInfo = false;
    QString importFilePath;
    QString selectedFolderPath;
    QString selectedFolderObjID;
    QString srcPlaceImportPath;
    SidebarNode importIntoFolder;
    bool isSrcFolderImport = false;
    QString newFolderName;
    QString oldFolderName;

    int selectedTag() const;
    void selectFolderActionType(int tag);
    void nextPage();
    void previousPage();
    void cancelAction();
    void resetState();

public slots:
    void viewDidAppear();
};

// ---- the confirmation page ----
class QVHImportCheckDoneViewCtrl : public QWidget {
    Q_OBJECT
public:
    explicit QVHImportCheckDoneViewCtrl(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {620, 320}; }

    QLabel* txfImportFileSrcPath = nullptr;
    QLabel* txfImportDstFolderPath = nullptr;
    QCheckBox* btnCheckContentsInfo = nullptr;
    QLabel* txfCheckContentsHintInfo = nullptr;
    QVColorButton* btnPreviousPage = nullptr;
    QVColorButton* btnImportData = nullptr;
    QVColorButton* btnCancel = nullptr;

    QPointer<QWidget> previousVctrl;
    QString selectedFolderObjID;
    bool isContainContentsInfo = false;
    bool isSrcPlaceImport = false;
    QString srcPlaceImportPath;
    bool isMegerFiles = true;
    SidebarNode importIntoFolder;

    // What every page before it does: the paths, the check box, and who Back returns to.
    void handOver(QWidget* from, const QString& zip, const QString& destination, bool hasContentsInfo);
    void importData();
    void previousPage();
    void cancelAction();

public slots:
    void viewDidAppear();
};

// ---- the finished page ----
class QVHImportFinishedViewCtl : public QWidget {
    Q_OBJECT
public:
    explicit QVHImportFinishedViewCtl(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {620, pageHeight}; }

    QLabel* txfImportFilePath = nullptr;
    QLabel* txfImportIntoFolderPath = nullptr;
    QLabel* txfFinishedHintInfo = nullptr;
    QLabel* txfFinishedWithErrorHintInfo = nullptr;
    QVColorButton* btnOK = nullptr;
    QVColorButton* btnContentsBrowser = nullptr;
    QVColorButton* btnTagBrowser = nullptr;
    QTableWidget* contentsBroswerView = nullptr;
    QTableWidget* tagsBrowserView = nullptr;
    QStringList contentsDataSource;
    QStringList tagsDataSource;
    int pageHeight = 233;

    // Fills the page from an import's result file; false (nothing changed, the file kept) when the
    // file is there but cannot be read.
    bool fill(const QString& resultFilePath, bool isImportFullDisk, const QString& zip,
              const QString& destination);
    void contentsBrowser();
    void tagsBrowser();
    void beOK();
    static bool tabSelected(const QVColorButton* button);

public slots:
    void viewDidAppear();

protected:
    // The tabs take the colours of a new palette (light or dark appearance).
    void changeEvent(QEvent* event) override;

private:
    void setLists(const QStringList& contents, const QStringList& tags);
};

} // namespace qv::dazu
