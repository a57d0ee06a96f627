#pragma once

// The main window's data area: the content area beside the metadata panel in their split view. The
// main window's content makes it through dataAreaFactory().

#include "dazu/contentlist/QVHFileListAndMetaSplitViewCtl.h"
#include "dazu/mainwindow/DataAreaFactory.h"
#include "dazu/mainwindow/QVHMetaViewCtl.h"

#include <functional>

namespace qv::dazu {

// The panel type of a store document type, and back (none for no type).
QVHPanelDocType panelTypeOf(std::optional<DocType> type);
std::optional<DocType> docTypeOf(QVHPanelDocType type);

// The metadata panel container as the split view uses it, with its width store.
class QVHMetaViewPanel : public QVHMetaPanel {
public:
    explicit QVHMetaViewPanel(QVHMetaViewCtl* panel) : panel_(panel) {}
    QWidget* view() override { return panel_; }
    QVHPanelDocType currentContentType() const override;
    bool isMetaViewShown() const override;
    std::optional<double> metaViewWidth() const override;
    void expandMetaView() override;
    void collapseMetaView() override;
    double storedWidth(QVHPanelDocType type) const override {
        return Defaults::getMetaViewWidth(docTypeOf(type));
    }
    void storeWidth(double width, QVHPanelDocType type) override {
        Defaults::setMetaViewWidth(width, docTypeOf(type));
    }
    bool shownByDefaults() const override { return Defaults::getMetaViewIsShown(); }
    void setExpandMetaViewHandler(QVHExpandMetaViewHandler handler) override;

private:
    QPointer<QVHMetaViewCtl> panel_;
};

// The data area: the content area and the panel in their split view; it owns the panel's adapter.
class QVHDataAreaViewCtl : public QWidget {
    Q_OBJECT
public:
    explicit QVHDataAreaViewCtl(QWidget* parent = nullptr);
    ~QVHDataAreaViewCtl() override;
    QVHFileListViewCtl* fileListViewCtl() const { return fileList_; }
    QVHMetaViewCtl* metaViewCtl() const { return meta_; }
    QVHFileListAndMetaSplitViewCtl* splitViewCtl() const { return split_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QVHFileListViewCtl* fileList_ = nullptr;
    QVHMetaViewCtl* meta_ = nullptr;
    std::unique_ptr<QVHMetaViewPanel> panel_;
    QVHFileListAndMetaSplitViewCtl* split_ = nullptr;
};

} // namespace qv::dazu
