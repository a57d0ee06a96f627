#pragma once

// The content commands of a summary or thumbnail controller: the controller as the commands' host
// (its collection view's selection, window and own commands), the command set in the responder
// chain after the controller's view, the collection view's commands and preview, and drag and drop.
// Made by the controller when it loads its view. GUI thread only.

#include "dazu/contentlist/QVHCollectionDragDrop.h"
#include "dazu/contentlist/QVHContentCommands.h"
#include "dazu/contentlist/QVHEventViewCommands.h"

#include <QObject>
#include <QPointer>

namespace qv::dazu {

class QVHCollectionViewCtl;
class QVHSummaryAndThumbnailEventView;

class QVHCollectionCommands : public QObject, public QVHContentCommandHost {
    Q_OBJECT
public:
    explicit QVHCollectionCommands(QVHCollectionViewCtl& controller);
    ~QVHCollectionCommands() override;

    QVHContentCommands& commands() { return commands_; }
    QVHEventViewCommands* eventViewCommands() const { return eventCommands_; }
    QVHCollectionDragDrop* dragDrop() const { return dragDrop_; }

    // ---- host ----
    QVHCommandHostKind hostKind() const override { return kind_; }
    bool hasView() const override;
    QVariantList viewSelection() const override;
    QStringList selectedObjectIds() const override;
    QWidget* viewWindow() const override;
    quint64 selectionRevision() const override { return revision_; }
    QObject* commandSender() override;
    void openFiles() override;
    void openTogglePreview() override;
    void addTag() override;
    void typeChange(int tag) override;
    void rawDataDelete() override;
    void writeFilesToPasteboard() override;
    void backTrashFiles() override;
    void deleteTrashFiles() override;
    void selectAll() override;
    bool hasSelectedRow() const override;
    void reloadForSync() override;
    void rename() override;

private:
    void watchRevision();
    QPointer<QVHCollectionViewCtl> controller_;
    QPointer<QVHSummaryAndThumbnailEventView> view_;
    QPointer<QVHEventViewCommands> eventCommands_;
    QPointer<QVHCollectionDragDrop> dragDrop_;
    QVHCommandHostKind kind_;
    QVHContentCommands commands_;
    quint64 revision_ = 0;
};

} // namespace qv::dazu
