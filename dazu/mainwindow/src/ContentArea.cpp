#include "dazu/mainwindow/ContentArea.h"

#include "dazu/mainwindow/QVHMainWndBottomViewCtl.h"

#include <QResizeEvent>

namespace qv::dazu {

QVHPanelDocType panelTypeOf(std::optional<DocType> type) {
    if (!type) return QVHPanelDocType::none;
    switch (*type) {
    case DocType::document:
        return QVHPanelDocType::documents;
    case DocType::photo:
        return QVHPanelDocType::photos;
    case DocType::businessCard:
        return QVHPanelDocType::businessCards;
    case DocType::receipt:
        return QVHPanelDocType::receipts;
    }
    return QVHPanelDocType::none;
}

std::optional<DocType> docTypeOf(QVHPanelDocType type) {
    switch (type) {
    case QVHPanelDocType::documents:
        return DocType::document;
    case QVHPanelDocType::photos:
        return DocType::photo;
    case QVHPanelDocType::businessCards:
        return DocType::businessCard;
    case QVHPanelDocType::receipts:
        return DocType::receipt;
    case QVHPanelDocType::none:
        break;
    }
    return std::nullopt;
}

QVHPanelDocType QVHMetaViewPanel::currentContentType() const {
    return panel_ ? panelTypeOf(panel_->currentContentType()) : QVHPanelDocType::none;
}

bool QVHMetaViewPanel::isMetaViewShown() const {
    return panel_ && panel_->_isMetaViewShown;
}

std::optional<double> QVHMetaViewPanel::metaViewWidth() const {
    return panel_ ? panel_->_metaViewWidth : std::nullopt;
}

void QVHMetaViewPanel::expandMetaView() {
    if (panel_) panel_->expandMetaView();
}

void QVHMetaViewPanel::collapseMetaView() {
    if (panel_) panel_->collapseMetaView();
}

void QVHMetaViewPanel::setExpandMetaViewHandler(QVHExpandMetaViewHandler handler) {
    if (!panel_) return;
    panel_->setExpandMetaViewHandler(
        [handler = std::move(handler)](std::optional<DocType> type) { handler(panelTypeOf(type)); });
}

QVHDataAreaViewCtl::QVHDataAreaViewCtl(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dataArea"));
    registerContentAreaDefaults();
    QVHFileListViewCtl::Services services = QVHFileListViewCtl::defaultServices();
    services.makeProgressView = [](QWidget* parent) -> QWidget* { return new QVHProgressViewCtl(parent); };
    fileList_ = new QVHFileListViewCtl(std::move(services));
    meta_ = new QVHMetaViewCtl;
    meta_->loadView();
    panel_ = std::make_unique<QVHMetaViewPanel>(meta_);
    split_ = new QVHFileListAndMetaSplitViewCtl(fileList_, panel_.get(), this);
}

QVHDataAreaViewCtl::~QVHDataAreaViewCtl() {
    // The split view holds the panel through the adapter: it goes first.
    delete split_;
}

void QVHDataAreaViewCtl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    split_->setGeometry(rect());
}

std::function<QWidget*(QWidget* parent)>& dataAreaFactory() {
    static std::function<QWidget*(QWidget*)> factory = [](QWidget* parent) -> QWidget* {
        return new QVHDataAreaViewCtl(parent);
    };
    return factory;
}

} // namespace qv::dazu
