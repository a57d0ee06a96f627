#pragma once

// The large page view of the send-to preview: one page of the shown file set or content at a time,
// fitted to the enclosing scroll area or zoomed, dragged with the mouse; the turns and deletions of
// pages recorded in its page information, the small page previews, and the temporary save of the
// edited copies at send time. The send-to programs place it in a QScrollArea beside the strip.

#include "qv/preview/STOContentFile.h"
#include "qv/preview/STOImage.h"

#include <QPointer>
#include <QWidget>

#include <atomic>
#include <mutex>

class QScrollArea;

namespace qv::preview {

// The process-wide locks of the views, always taken in this order: crDrawRect (page previews and
// thumbnail rendering, and the strip's own drawing) before crMainDrawRect (the main view's drawing).
// semChangeFile is held while a view swaps its model and while a strip's renderer runs; semID by a
// strip's loading and its renderer. gbIsLock asks a running renderer to stop.
QV_PREVIEW_EXPORT std::recursive_mutex& crDrawRect();
QV_PREVIEW_EXPORT std::recursive_mutex& crMainDrawRect();
QV_PREVIEW_EXPORT std::mutex& semChangeFile();
QV_PREVIEW_EXPORT std::mutex& semID();
QV_PREVIEW_EXPORT std::atomic<bool>& gbIsLock();

// Display types.
enum STODisplayType : int64_t {
    kSTOShowPage = 0,
    kSTOShowOtherApp = 1,
    kSTOShowUnreadable = 2,
    kSTOShowLocked = 4
};

// Geometry of fitting: the scale that fits the page (its sides exchanged when `degree` is not a
// multiple of 180) into the available area, at most 4.0; and a size at a scale.
QV_PREVIEW_EXPORT float fitScale(const QSizeF& page, const QSize& available, int degree);
QV_PREVIEW_EXPORT QSizeF scaledSize(const QSizeF& size, float scale);
// The preview size of a page: the longer side 128 points.
QV_PREVIEW_EXPORT QSizeF previewSize(const QSizeF& page);

class QV_PREVIEW_EXPORT STOMainView : public QWidget {
    Q_OBJECT
public:
    explicit STOMainView(QWidget* parent = nullptr);
    ~STOMainView() override;

    void releaseViewMemory();

    // ---- Loading ----
    virtual bool setSTOFileWithPath(const QStringList& paths);
    virtual bool setSTOFileWithURL(const QList<QUrl>& urls);
    virtual bool setSTOFileWithContentsInfo(const QVariantMap& info);
    bool reSetSTOFileWithContentsInfo(const QVariantMap& info, int deletedPage);
    // The older build's loading: plain files with their stored passwords; `deleted` > 0 names the
    // JPEG page the caller just removed from the list (its preview goes), -1 for an ordinary load.
    bool setSTOFileWithPathDeletePageOfJPEGs(const QStringList& paths, int deleted,
                                             const QStringList& passwords);
    virtual bool isDifferenceFile(const QStringList& paths);
    virtual bool isDifferentContent(const QVariantMap& info);

    STOFileRef getSTOFile() const { return file_; }
    QStringList getFileNameArray() const;
    QStringList getContentIDArray() const;
    virtual int getCurrentPage() const;
    int getPageCount() const;
    QSizeF getImageSize() const;

    // ---- Paging and zoom ----
    virtual void setCurrentPage(int page);
    virtual void nextPage();
    virtual void previousPage();
    virtual void topPage();
    virtual void bottomPage();
    void fitImageToView();
    void reFrameWithPageSize(const QSizeF& size);
    void scaleView(float scale);
    float getScale() const { return scale_; }
    float getMinScale() const { return minScale_; }

    // ---- Queries ----
    int64_t displayType() const;
    int64_t displayTypeOfContentsInfo() const;
    // The recorded turn of a shown page ("0", "90", "180", "270"), empty when none.
    QString getDegreeFromPage(int page) const;
    QVariantMap* getPageInfosDic() { return hasInfo_ ? &pageInfos_ : nullptr; }
    bool isOfficeTypeFile() const;
    bool openFile();
    static bool checkFileAccess(const QString& path);
    static bool isNetWorkPath(const QString& path);
    static QString getPathInFrameworkForResource(const QString& name, const QString& type);

    // ---- Page edits and previews ----
    bool rotatePage(int degrees);
    bool deletePage();
    void setPageInfosDic(const QVariantMap* info, bool resetPreviewImages);
    QImage getPreviewImageWithPage(int page, const QString& degree);
    void ResetPreviewImages();
    void UpdatePreviewImages();
    QList<QImage> getPreviewImages() const { return previews_; }
    QStringList getPreviewRotateInfo() const { return previewDegrees_; }
    // How many previews were drawn since the view was made (the refresh draws only changed ones).
    int previewRenderCount() const { return previewRenders_; }
    QString saveFileToTemporary(const QVariantList& list, const QVariantMap& compress,
                                const QString& creator);
    // The folder the edited copies of a send are made below (the drag build has none of its own).
    void setTempEdieFolderName(const QString& folder) { tempEditFolder_ = folder; }
    // The older build's temporary save of plain files.
    QString saveFileToTemporaryFiles(const QVariantList& edits, const QStringList& files, bool allJPEGs,
                                     const QString& creator) {
        return saveOlderFilesToTemporary(edits, files, allJPEGs, creator);
    }
    static QString getTempFolderPath() { return STOContentFileWrapper::getTempFolderPath(); }

    QSize sizeHint() const override { return {400, 500}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    QScrollArea* scrollView() const;
    // The swap of the model: the old one released under semChangeFile, then `make` builds the new.
    template <class Make> bool swapModel(Make make);
    void clearThumbnails();
    void showPage(int page, bool redrawScrollView);

    STOFileRef file_;
    float scale_ = 1.0f;
    QRectF currentDrawRect_;
    bool firstDraw_ = true;
    float minScale_ = 1.0f;
    int currentPage_ = 1;
    QList<STOImage> thumbs_; // the strip's list
    bool isThumbClass_ = false;

private:
    void drawPage(QPainter& painter);
    STOContentFileWrapper* content() const;

    QVariantMap pageInfos_;
    bool hasInfo_ = false;
    QList<QImage> previews_;
    QStringList previewDegrees_;
    int previewRenders_ = 0;
    QString tempEditFolder_;
    QPoint dragStart_;
    QPoint dragOrigin_;
    bool dragging_ = false;
    // The last page drawn, kept while neither page nor size changes.
    QImage pageCache_;
    QString pageCacheKey_;
};

} // namespace qv::preview
