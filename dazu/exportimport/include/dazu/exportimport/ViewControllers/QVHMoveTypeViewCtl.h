#pragma once

// The wizard's start page: Import or Export, and Next, which first asks the registration engine
// whether an interrupted transfer of that kind can be continued; the answer starts the chosen path
// at once or offers a new transfer, the continuation, or Cancel.

#include "dazu/exportimport/ViewControllers/QVHImportOrExportDataWindowCtl.h"
#include "dazu/state/ThreadSafeNSMutableDictionary.h"

#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QLabel;
class QRadioButton;

namespace qv::dazu {

class QVColorButton;
class QVHDataViewController;
class QVHImportDataSelectViewController;

class QVHMoveTypeViewCtl : public QWidget {
    Q_OBJECT
public:
    explicit QVHMoveTypeViewCtl(QVHImportOrExportDataWindowCtl* wizard);

    // The first pages of the two paths, shown by newAction(); none until they are made.
    QPointer<QWidget> dataVtrl;
    QPointer<QWidget> importDataVtcl;
    // The export data-selection page this page made.
    QVHDataViewController* exportPage() const { return exportPage_; }
    // The import archive selection page this page made.
    QVHImportDataSelectViewController* importPage() const { return importPage_; }

    SelectedActionTag selectedActionTag = SelectedActionTag::Import;

    // The resume check: sends the question for the action and calls `reply` with the answer (on any
    // thread) or `failed` with the reason; by default through the bus client.
    using ContinueCheck = std::function<void(SelectedActionTag, std::function<void(const QVariantMap&)> reply,
                                             std::function<void(const QString&)> failed)>;
    static ContinueCheck& continueCheck();
    // Dispatches the continuation of an interrupted export or import; false when it could not.
    using ContinueDispatch = std::function<bool(SelectedActionTag)>;
    static ContinueDispatch& continueDispatch();
    // Opens the progress window of a continued transfer (type 1 export, 0 import) on `parent`.
    using ProgressOpener =
        std::function<void(int wndType, QWidget* parent, const QString& first, const QString& second)>;
    static ProgressOpener& progressOpener();

    // The picture of an action: "icn_import", "_arabic", "_AE" as the language and variant ask.
    static QString imageName(SelectedActionTag tag, bool arabic, bool variant);
    // The display path of the interrupted import's destination folder.
    static QString getImportDstFolderPath();
    // The folder an interrupted import goes on into, to be refreshed when it is continued: the
    // folder whose path is the parent of the record's "ImportFolder", else This PC; none without a
    // readable record.
    static SidebarNode getReloadFolder();

    QRadioButton* importCell() const { return importCell_; }
    QRadioButton* exportCell() const { return exportCell_; }
    QVColorButton* btnNextPage() const { return btnNextPage_; }
    QVColorButton* btnCancel() const { return btnCancel_; }
    QLabel* txfDetailInfo() const { return txfDetailInfo_; }
    QString typeImage() const { return typeImage_; }

    QSize sizeHint() const override { return {620, 420}; }

    void importOrExportClick(int tag);
    void nextpage();
    void showInvalidContinueMessage(qint64 result);
    void newAction();
    void continueAction();
    void cancel();
    void helpAction();
    // Back to the first look: Import chosen (the wizard's closing).
    void resetState();

public slots:
    void viewDidAppear();

private:
    void showPicture();
    QVHImportOrExportDataWindowCtl* wizard_;
    QVHDataViewController* exportPage_ = nullptr;             // a child of the wizard window
    QVHImportDataSelectViewController* importPage_ = nullptr; // likewise
    QButtonGroup* btnClick_ = nullptr;
    QRadioButton* importCell_ = nullptr;
    QRadioButton* exportCell_ = nullptr;
    QLabel* typeImageView_ = nullptr;
    QLabel* txfDetailInfo_ = nullptr;
    QVColorButton* btnCancel_ = nullptr;
    QVColorButton* btnNextPage_ = nullptr;
    QString typeImage_;
    // The session of the check awaited; later answers of older checks are dropped.
    quint64 check_ = 0;
};

} // namespace qv::dazu
