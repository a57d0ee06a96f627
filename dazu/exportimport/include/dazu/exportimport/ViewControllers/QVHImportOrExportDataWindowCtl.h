#pragma once

// The user-data export and import wizard's one window: it shows one page at a time (its content
// area takes the page's size, the top-left corner fixed), holds what the pages share, asks before the
// wizard is ended from a page, and on closing tells the resident daemon, removes the export
// information extracted from an archive and puts every page back into its first look.
//
// The same class carries the wizard's path, size and free-space rules.

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <tuple>

namespace qv::dazu {

class QVHMoveTypeViewCtl;
class QVHImportFolderSelectViewController;
class QVHSameNameFolderCheckViewCtrl;
class QVHImportCheckDoneViewCtrl;
class QVHImportFinishedViewCtl;

enum class SelectedActionTag { Import = 1, Export = 2 };
std::optional<SelectedActionTag> selectedActionTagFromRaw(int raw);

// What the free-space test reads of a path: the file-system number and the free bytes (each none
// when it cannot be read), whether it lies on a network volume, and the volume's name.
struct VolumeFacts {
    std::optional<uint64_t> fileSystemNumber;
    std::optional<int64_t> freeBytes;
};
struct VolumeProbe {
    std::function<VolumeFacts(const QString& path)> facts;
    std::function<bool(const QString& path)> isNetwork;
    std::function<QString(const QString& path)> volumeName;
    // stat and statvfs, platform/volumes for the rest.
    static VolumeProbe system();
};

class QVHImportOrExportDataWindowCtl : public QWidget {
    Q_OBJECT
public:
    static QVHImportOrExportDataWindowCtl* shareWndCtl();
    ~QVHImportOrExportDataWindowCtl() override;

    // ---- shared state ----
    SelectedActionTag actionType = SelectedActionTag::Import;
    QString exportInfoFilePath;
    int64_t importImageFileSize = 0;
    int64_t importManagerFileSize = 0;
    int64_t importTotalFileSize = 0;
    int64_t fileSizeForDisplay = 0;
    QString invalidDstDiskName;
    int64_t invalidDstDiskNecessarySize = 0;

    QVHMoveTypeViewCtl* moveTypeViewCtrl() const { return moveTypeViewCtrl_; }
    // The import pages the window holds (the others belong to the page before them).
    QVHImportFolderSelectViewController* folderSelectViewCtrl() const { return folderSelectViewCtrl_; }
    QVHSameNameFolderCheckViewCtrl* sameNameFolderCheckVctrl() const { return sameNameFolderCheckVctrl_; }
    QVHImportCheckDoneViewCtrl* importCheckDoneVctrl() const { return importCheckDoneVctrl_; }
    QVHImportFinishedViewCtl* importFinishedVctl() const { return importFinishedVctl_; }

    // ---- the window ----
    void loadInitState();
    // Shows `containerView` in place of the current page; the window keeps its top-left corner.
    void loadContainerView(QWidget* containerView);
    QWidget* currentPage() const { return current_; }
    void showCancelMessage(SelectedActionTag tag);
    void doThemeChange();
    void resetViewStates();
    // Opens the wizard application-modally (window state 2 to the daemon first).
    void openWizard();

    // The window's content area (below the title bar).
    QWidget* contentView() const { return const_cast<QVHImportOrExportDataWindowCtl*>(this); }

    // Sends the profile-window state to the resident daemon; replaceable in tests.
    static std::function<void(qint64 state)>& windowStateSender();

    // ---- paths, sizes and free space ----
    // The folder archives' export information is extracted into: a private folder (0700) made once
    // per run in the per-user runtime folder.
    QString dstExportInfoFolderPath() const;
    static std::optional<QVariant> getFoundationObj(const QString& text);
    // (display path in the store's tree, the folder's path here, the folder's name)
    std::tuple<QString, QString, QString> getRelativeExportFolderPath(const QString& zipFilePath);
    static QString getOriginalZipFilePath(bool isImportContinue);
    int64_t getRelativeMaxLength(const QString& oldName, const QString& newName, bool isMergeFiles,
                                 const QString& dstImportPath, bool isSrcPlaceImport) const;
    std::optional<std::pair<int64_t, QString>> getExportFolderPathInfo() const;
    static QString defaultExportFileName();
    static QString constuctTotalSizeString(int64_t kilobytes);
    QString getVolumeName(const QString& path) const;
    bool isSpaceFreeSizeEnough(const QString& dstPath);
    QString invalidNoEnoughDiskSizeMsg() const;

    // The continuation records of interrupted transfers.
    static QString exportContinueRecordPath();
    static QString importContinueRecordPath();
    // The home folder's file path (first top folder of This PC), none without one.
    static std::optional<QString> homeFolderPath();

    static VolumeProbe& volumeProbe();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QVHImportOrExportDataWindowCtl();
    void windowWillClose();

    QVHMoveTypeViewCtl* moveTypeViewCtrl_ = nullptr;
    QVHImportFolderSelectViewController* folderSelectViewCtrl_ = nullptr;
    QVHSameNameFolderCheckViewCtrl* sameNameFolderCheckVctrl_ = nullptr;
    QVHImportCheckDoneViewCtrl* importCheckDoneVctrl_ = nullptr;
    QVHImportFinishedViewCtl* importFinishedVctl_ = nullptr;
    QPointer<QWidget> current_;
    mutable QString extractionFolder_;
    bool closing_ = false;
};

// Reads the record at `path` as one JSON object holding "ExportSummary"; none when anything fails.
std::optional<QVariantMap> readExportSummary(const QString& path, const char* object = "ExportSummary");

} // namespace qv::dazu
