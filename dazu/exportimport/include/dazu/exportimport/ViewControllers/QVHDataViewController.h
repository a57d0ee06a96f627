#pragma once

// The export path's folder page: the store's folders under This PC, the folder to export (the home
// folder or one below it; user folders are refused with a warning), whether the contents information
// goes along, and Next, which has the engine count and measure the folder while the progress window
// shows, then fills in and shows the confirmation page.

#include "dazu/exportimport/ViewControllers/QVHUserDataFolderTree.h"

#include "QVReduxKit/ReduxViewController.h"

#include <QPointer>

#include <functional>

class QCheckBox;
class QLabel;
class QTreeView;

namespace qv::dazu {

class QVColorButton;
class QVHCheckDoneViewController;

class QVHDataViewController : public redux::QVReduxViewController {
    Q_OBJECT
public:
    explicit QVHDataViewController(QWidget* parent = nullptr);
    ~QVHDataViewController() override;
    QSize sizeHint() const override { return {620, 460}; }

    QTreeView* slidebarView = nullptr;
    QVColorButton* btnPreviousPage = nullptr;
    QVColorButton* btnNextPage = nullptr;
    QVColorButton* btnCancel = nullptr;
    QCheckBox* chkContainContentsInfo = nullptr;
    QLabel* invalidImageView = nullptr;
    QLabel* txfUserFolderInvalid = nullptr;

    QPointer<QWidget> previousVctrl;
    QVHCheckDoneViewController* checkDoneVctrl = nullptr;
    QVHUserDataFolderTree* tree() const { return tree_; }

    QString selectFolderPath;
    QString selectFolderObjID;
    QString exportFolderPath;
    QString strExportZipPath;
    QString strSessionID;

    // The size question: sends it for the folder and hands back the session id; the reply, the
    // progress and a failure to send or a time-out come to the handlers on any thread. By default
    // through the bus client.
    using SizeRequest = std::function<QString(
        const QString& folderID, std::function<void(const QVariantMap&)> reply,
        std::function<void(const QVariantMap&)> progress, std::function<void()> failed)>;
    static SizeRequest& sizeRequest();

    bool isUserFolderSelected() const;
    // The shown name of the item's top-level folder followed by the rest of its path.
    std::optional<QString> selectedFolderAbsolutePath(const QModelIndex& item) const;
    void selectAndExpandDazuFolder();
    void reloadFolders();
    void previousPage();
    void nextPage();
    void sizeReplied(const QVariantMap& reply);
    void gotoCheckDoneView(qint64 count, qint64 totalSizeKB);
    void cancelAction();
    void helpAction();
    void resetState();

    void handleChange(const QVariant& oldState, const QVariant& newState) override;

public slots:
    void viewDidAppear();

protected:
    void viewDidLoad() override;

private:
    void selectionChanged();
    QVHUserDataFolderTree* tree_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace qv::dazu
