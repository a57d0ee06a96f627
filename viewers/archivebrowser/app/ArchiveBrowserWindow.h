#pragma once

#include <optional>

// The viewer's main window: the pages as thumbnails on the left, the shown page on the right, and
// Execute (erase the background of the selected pages), Undo and Save and Quit.

#include "qv/archivebrowser/OVDataController.h"
#include "qv/archivebrowser/OVZoom.h"

#include <QImage>

#include <QMainWindow>

class QAction;
class QLabel;
class QListWidget;
class QScrollArea;

namespace qv::archivebrowser {

class ArchiveBrowserWindow : public QMainWindow {
    Q_OBJECT
public:
    ArchiveBrowserWindow(OVDataController& data, QString resultsFolder);

    // Where a saved frame goes: kept when one screen holds it whole, else centred on the first screen
    // (shrunk to fit it); an empty frame keeps `fallback`'s size, centred.
    static QRect placeFrame(const QRect& saved, const QList<QRect>& screens, const QSize& fallback);

    // Shows the pages again after a change of the page list.
    void reloadPages(const std::vector<int>& select = {});

    // Asks for a new name of the result file `origFile` in its folder: true with the name (and
    // extension) to use, false when the user gave up. A name with an invalid character, a blank
    // one or one too long is shown as an error and asked again; another existing file is
    // overwritten only when the user says so. With "Don't Save" the program quits.
    bool userWantToSaveAs(QString* newFileName, const QString& origFile);
    // Whether the name sheet hides its "Don't Save" button.
    void setSaveBtnHide(bool hide) { saveBtnHide_ = hide; }
    class OVRenameResultFileNameWindowController* renameSheet() const {
        return rename_;
    }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void execute();
    void undo();
    void redo();
    bool save();
    void showPage(int index);
    void drawPage();
    QSizeF room() const;
    void updateButtons();
    void applyAppearance(bool afterThemeChange);
    void restoreFrame();
    void saveFrame() const;
    std::vector<int> selection() const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    OVDataController& data_;
    QString resultsFolder_;
    QListWidget* thumbnails_ = nullptr;
    QScrollArea* scroller_ = nullptr;
    QLabel* page_ = nullptr;
    QAction* execute_ = nullptr;
    QAction* undo_ = nullptr;
    QAction* redo_ = nullptr;
    QAction* saveAndQuit_ = nullptr;
    QAction* zoomOut_ = nullptr;
    QAction* zoomIn_ = nullptr;
    QAction* fit_ = nullptr;
    OVZoom zoom_;
    class ThumbnailDelegate* delegate_ = nullptr;
    QImage image_;
    QSizeF imagePoints_;
    int shown_ = 0;
    bool quitting_ = false;
    bool saveBtnHide_ = false;
    class OVRenameResultFileNameWindowController* rename_ = nullptr;
    // Panning a page larger than the pane: the press point and the scroll position it began at.
    std::optional<QPoint> panFrom_;
    QPoint panScroll_;
};

} // namespace qv::archivebrowser
