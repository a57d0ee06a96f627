#pragma once

// The shared preview panel: one tool window per application that shows the files a data source
// names, one at a time, PDFs through poppler and pictures through the image reader, decoded on a
// worker thread.
//
// Who feeds the panel is found when it comes to the front: the first object, from the focused
// widget of the active window up its parents (then the top-level windows in the window list's
// order), that is a PreviewPanelController accepting control. That controller is told when its
// control begins and ends, and sets the data source and the delegate. The panel asks the delegate
// first about every key press; what the delegate does not take, the panel handles (left and right
// move between the items, Escape and Space close).

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QUrl>
#include <QWidget>

#define QV_QUICKLOOK_EXPORT __attribute__((visibility("default")))

class QEvent;
class QLabel;

namespace qv::quicklook {

class PreviewPanel;

class QV_QUICKLOOK_EXPORT PreviewPanelDataSource {
public:
    virtual ~PreviewPanelDataSource() = default;
    virtual int numberOfPreviewItems(PreviewPanel* panel) = 0;
    // The file of the item; an empty URL where there is none.
    virtual QUrl previewItemAt(PreviewPanel* panel, int index) = 0;
};

class QV_QUICKLOOK_EXPORT PreviewPanelDelegate {
public:
    virtual ~PreviewPanelDelegate() = default;
    // An event the panel received (key presses); true when the delegate took it.
    virtual bool handleEvent(PreviewPanel* panel, QEvent* event) = 0;
    // The screen rectangle the panel opens from; an empty one for none.
    virtual QRect sourceFrameOnScreen(PreviewPanel* panel, const QUrl& item) = 0;
};

class QV_QUICKLOOK_EXPORT PreviewPanelController {
public:
    virtual ~PreviewPanelController() = default;
    virtual bool acceptsPreviewPanelControl(PreviewPanel* panel) = 0;
    virtual void beginPreviewPanelControl(PreviewPanel* panel) = 0;
    virtual void endPreviewPanelControl(PreviewPanel* panel) = 0;
};

class QV_QUICKLOOK_EXPORT PreviewPanel : public QWidget {
    Q_OBJECT
public:
    // The panel of the application, made on first use.
    static PreviewPanel* sharedPreviewPanel();
    static bool sharedPreviewPanelExists();
    ~PreviewPanel() override;

    void setDataSource(PreviewPanelDataSource* source) { dataSource_ = source; }
    void setDelegate(PreviewPanelDelegate* delegate) { delegate_ = delegate; }
    PreviewPanelDataSource* dataSource() const { return dataSource_; }
    PreviewPanelDelegate* delegate() const { return delegate_; }
    PreviewPanelController* currentController() const { return controller_; }

    // Finds its controller, shows the current item and comes to the front with the keyboard.
    void makeKeyAndOrderFront();
    // Hides the panel; the controller's control ends.
    void orderOut();
    // Shows the panel full screen; false when it cannot (no screen, or no controller gave items).
    bool enterFullScreenMode();
    bool isInFullScreenMode() const { return isFullScreen(); }
    // Asks the data source again; the current index stays where it still names an item.
    void reloadData();

    int currentPreviewItemIndex() const { return current_; }
    void setCurrentPreviewItemIndex(int index);
    QUrl currentPreviewItem() const { return currentUrl_; }
    // The picture of the current item once decoded (null while decoding, or when it does not decode).
    QImage currentImage() const { return image_; }
    // Decodes finished so far (tests wait on it).
    int finishedDecodes() const { return finishedDecodes_; }

    // Looks for a controller now (as makeKeyAndOrderFront does); the controller changes only when
    // another one accepts.
    void updateController();

signals:
    void imageDecoded(const QUrl& item);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    PreviewPanel();
    void showCurrent();
    void decoded(quint64 generation, const QImage& image);
    void showImage();
    void endControl();

    QPointer<QObject> controllerObject_;
    PreviewPanelController* controller_ = nullptr;
    PreviewPanelDataSource* dataSource_ = nullptr;
    PreviewPanelDelegate* delegate_ = nullptr;
    QLabel* picture_ = nullptr;
    QLabel* caption_ = nullptr;
    int current_ = 0;
    QUrl currentUrl_;
    QImage image_;
    quint64 generation_ = 0;
    int finishedDecodes_ = 0;
};

// Decodes the first page of a PDF or a picture at most `bound` large (keeping its proportions); a
// null image when the file does not decode. Safe on any thread.
QV_QUICKLOOK_EXPORT QImage decodePreview(const QString& path, const QSize& bound);

} // namespace qv::quicklook
