#pragma once

// The thumbnail strip of the send-to preview: a column of rows, one per page of the bound main
// view's model, each with a small picture of the page and its number, the current page marked. Rows
// show a placeholder first; a renderer thread of the strip draws the real pictures one by one and the
// strip repaints as they arrive. Clicks and the up and down arrows select a page in the strip and in
// the main view.

#include "qv/preview/STOMainView.h"

#include <thread>

namespace qv::preview {

class QV_PREVIEW_EXPORT STOThumbView : public STOMainView {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 120;

    explicit STOThumbView(QWidget* parent = nullptr);
    ~STOThumbView() override;

    void releaseViewMemory();
    void setSTOMainView(STOMainView* mainView);
    STOMainView* mainView() const { return mainView_; }
    // Placeholders again for the bound main view's model, after its pages changed.
    void refreshFromMainView();

    bool setSTOFileWithPath(const QStringList& paths) override;
    bool setSTOFileWithURL(const QList<QUrl>& urls) override;
    bool setSTOFileWithContentsInfo(const QVariantMap& info) override;
    bool isDifferenceFile(const QStringList& paths) override;
    bool isDifferentContent(const QVariantMap& info) override;

    // The row of a page (page 1 at the top); empty without a model.
    QRectF rectForPage(int page) const;
    // Where a picture of this size is drawn in the page's row.
    QRectF pictureRectForPage(int page, const QSizeF& picture) const;
    // The label's rectangle in the page's row.
    QRectF labelRectForPage(int page) const;
    bool knowsPageRange(int* first, int* length) const;
    // The picture of a page at the strip's width (null when it cannot be drawn).
    QImage smallImageWithPage(int page) const;
    void createExampleImage();

    void nextPage() override;
    void previousPage() override;
    void topPage() override;
    void bottomPage() override;
    void setCurrentPage(int page) override;
    int getCurrentPage() const override { return file_ ? currentPage_ : 0; }

    // Background rendering: started for the pages not drawn yet; stopped and joined.
    void drawStart();
    void drawStop();
    // The pictures drawn so far (placeholders are false).
    QList<bool> renderedFlags() const;
    int noDrawedPages() const { return noDrawedPages_; }

signals:
    // A page's picture arrived (emitted on the renderer's thread, delivered queued).
    void thumbnailRendered(int page);
    // The renderer's pass ended.
    void renderingFinished();
    // A click or an arrow key picked this page in the strip and in the bound main view.
    void pageSelected(int page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent*) override {}
    void mouseReleaseEvent(QMouseEvent*) override {}
    // The rows take the width of the strip's scroll area whenever its visible part changes size.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <class Load> bool loadSet(bool differs, Load load);
    void takeModelOf(STOMainView* view);
    void relayoutStrip();
    void drawPageWithNumber(QPainter& painter, int page);
    void scrollToCurrent();
    void doDrawPage(STOFileRef model);

    QPointer<STOMainView> mainView_;
    int noDrawedPages_ = 0;
    int startIndex_ = 0;
    int endIndex_ = 0;
    QStringList oldFileNames_;
    bool hasOldFileNames_ = false;
    QString oldContentId_;
    bool hasOldContentId_ = false;
    std::thread renderer_;
    std::atomic<bool> stop_{false};
    std::atomic<int> rowWidth_{200};
    QPointer<QWidget> watchedViewport_;
};

} // namespace qv::preview
