#pragma once

// The export confirmation page: the folder to export, the number and size of its contents, and the
// archive the export writes (Browse chooses another); Export is allowed only while the archive's
// volume has room for the contents.

#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;

namespace qv::dazu {

class QVColorButton;
class QVHExportFinishedViewCtl;

class QVHCheckDoneViewController : public QWidget {
    Q_OBJECT
public:
    explicit QVHCheckDoneViewController(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {620, 380}; }

    QLabel* txfExportFolderPath = nullptr;
    QLabel* txfExportContentsInfo = nullptr;
    QLabel* txfTargetFolderPath = nullptr;
    QLabel* txfDiskSpaceHintInfo = nullptr;
    QLabel* hintImageView = nullptr;
    QLabel* txfNoSpaceHintInfo = nullptr;
    QVColorButton* btnBroswerFolderPath = nullptr;
    QVColorButton* btnPreviousPage = nullptr;
    QVColorButton* btnExportData = nullptr;
    QVColorButton* btnCancel = nullptr;

    std::optional<QString> selectFolderObjID;
    QString exportFilePath;
    bool isContainContentsInfo = false;
    QPointer<QWidget> previousVctrl;
    QVHExportFinishedViewCtl* exportFinishedVctl = nullptr;
    QString exportFolderPath;
    qint64 exportTotalSize = 0;

    // The default archive: Documents/Exported-<time>.qvma.
    static QString defaultExportFilePath();
    // The archive name the user typed, with ".qvma" added when it has another extension.
    static QString withArchiveExtension(const QString& name);
    // The free space of the folder's volume as a size text; none when it cannot be read. Enables
    // Export exactly when the contents fit.
    std::optional<QString> diskFreeSize(const QString& folderPath);
    // Chooses the archive file; by default a save dialog on the page's window (empty: cancelled).
    static std::function<QString(QWidget* parent, const QString& suggested)>& savePanel();

    void broswerExportTargetPath();
    void exportData();
    void previousPage();
    void cancelAction();
    void helpAction();
    // The export has ended with `errCode`: the finished page.
    void gotoNextPage(qint64 errCode);
    // Back to the first look (the wizard's closing).
    void resetState();

public slots:
    void viewDidAppear();

private:
    void showTarget(const QString& path);
    bool viewShown_ = false;
};

} // namespace qv::dazu
