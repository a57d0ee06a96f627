// The preview panel offscreen: the controller found from the windows, its control begun and ended,
// the items of its data source, the keys its delegate takes or leaves, and the decoding of a PDF, a
// picture and a broken file.
#include "qv/quicklook/PreviewPanel.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace qv::quicklook;

namespace {

// QApplication keeps references to argc and argv, so both must outlive it. The object is made
// once, shared by the tests and not deleted.
QApplication& app() {
    static int argc = 1;
    static char* argv[] = {const_cast<char*>("qvquicklook_tests"), nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// The decode result arrives as a queued event, so merely sleeping would never see it; events are
// processed between checks. Gives false after 20 seconds, which fails the test instead of hanging
// it.
bool waitUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(20000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

// One object plays the window, the controller, the data source and the delegate, and logs the
// begin, end and key calls so a test can count them.
class Window : public QMainWindow,
               public PreviewPanelController,
               public PreviewPanelDataSource,
               public PreviewPanelDelegate {
public:
    bool accepts = true;
    bool takesKeys = false;
    QList<QUrl> items;
    QStringList log;
    bool acceptsPreviewPanelControl(PreviewPanel*) override { return accepts; }
    void beginPreviewPanelControl(PreviewPanel* panel) override {
        log << "begin";
        panel->setDataSource(this);
        panel->setDelegate(this);
    }
    void endPreviewPanelControl(PreviewPanel*) override { log << "end"; }
    int numberOfPreviewItems(PreviewPanel*) override { return int(items.size()); }
    // value() gives an empty URL for an index out of range, as the data source interface asks.
    QUrl previewItemAt(PreviewPanel*, int index) override { return items.value(index); }
    bool handleEvent(PreviewPanel*, QEvent* event) override {
        // Logged whether or not the key is taken, so the log counts each key press the panel
        // offers.
        if (event->type() == QEvent::KeyPress)
            log << QStringLiteral("key %1").arg(static_cast<QKeyEvent*>(event)->key());
        return takesKeys;
    }
    // An empty rectangle leaves the panel where it is when it opens.
    QRect sourceFrameOnScreen(PreviewPanel*, const QUrl&) override { return {}; }
};

QString writePdf(const QString& path) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A5));
    // Declared after the writer and so destroyed before it: the painting ends and the file is
    // complete by the time the caller gets the path.
    QPainter p(&writer);
    p.fillRect(QRect(0, 0, 400, 400), Qt::black);
    return path;
}

QString writePng(const QString& path, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.save(path);
    return path;
}

// sendEvent() delivers at once and straight to the target, so the result can be checked on the
// next line without any window having the keyboard focus.
void press(QWidget* target, int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

TEST(PreviewPanel, ControllerItemsKeysAndEnd) {
    app();
    QTemporaryDir dir;
    Window refusing, window;
    // Shown as well, so the search can meet it; its empty log later proves that a refusing
    // controller is never begun.
    refusing.accepts = false;
    refusing.show();
    window.show();
    window.items = {QUrl::fromLocalFile(writePng(dir.filePath("a.png"), {40, 30})),
                    QUrl::fromLocalFile(writePdf(dir.filePath("b.pdf")))};
    PreviewPanel* panel = PreviewPanel::sharedPreviewPanel();
    EXPECT_TRUE(PreviewPanel::sharedPreviewPanelExists());
    EXPECT_EQ(panel, PreviewPanel::sharedPreviewPanel());

    panel->makeKeyAndOrderFront();
    EXPECT_EQ(panel->currentController(), static_cast<PreviewPanelController*>(&window));
    EXPECT_TRUE(refusing.log.isEmpty());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->currentPreviewItem(), window.items[0]);
    ASSERT_TRUE(waitUntil([&] { return !panel->currentImage().isNull(); }));
    // Smaller than the panel's 1600 x 1600 bound, so the picture keeps its size.
    EXPECT_EQ(panel->currentImage().size(), QSize(40, 30));

    // A key the delegate takes stays with it; one it leaves moves the panel on.
    window.takesKeys = true;
    press(panel, Qt::Key_Right);
    EXPECT_EQ(panel->currentPreviewItemIndex(), 0);
    window.takesKeys = false;
    press(panel, Qt::Key_Right);
    EXPECT_EQ(panel->currentPreviewItemIndex(), 1);
    press(panel, Qt::Key_Right); // no item beyond the last
    EXPECT_EQ(panel->currentPreviewItemIndex(), 1);
    // Moving on cleared the first picture, so a non-null image here can only be that of the second
    // item.
    ASSERT_TRUE(waitUntil([&] { return !panel->currentImage().isNull(); }));
    EXPECT_EQ(panel->currentPreviewItem(), window.items[1]);
    EXPECT_GT(panel->currentImage().height(), panel->currentImage().width()); // an A5 page, upright

    // Fewer items after a reload: the index stays within them.
    window.items.removeLast();
    panel->reloadData();
    EXPECT_EQ(panel->currentPreviewItemIndex(), 0);

    // Escape closes the panel and ends the control once; a second opening begins it again.
    press(panel, Qt::Key_Escape);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(panel->currentController(), nullptr);
    panel->makeKeyAndOrderFront();
    // The control must end before the windows go out of scope: the shared panel outlives this
    // test, and its data source and delegate are plain pointers into `window`.
    panel->orderOut();
    EXPECT_EQ(window.log.filter(QStringLiteral("begin")).size(), 2);
    EXPECT_EQ(window.log.filter(QStringLiteral("end")).size(), 2);
    // Three presses of Right, one taken and two left to the panel, and one Escape. The second
    // closing goes through orderOut() and adds no key.
    EXPECT_EQ(window.log.filter(QStringLiteral("key ")).size(), 4);
}

TEST(PreviewPanel, DecodesWithinTheBoundAndRefusesWhatDoesNotDecode) {
    app();
    QTemporaryDir dir;
    // The width decides: 200 / 400 halves both sides, giving 200 x 50.
    const QImage big = decodePreview(writePng(dir.filePath("big.png"), {400, 100}), QSize(200, 200));
    EXPECT_EQ(big.size(), QSize(200, 50));
    const QImage page = decodePreview(writePdf(dir.filePath("p.pdf")), QSize(300, 300));
    ASSERT_FALSE(page.isNull());
    // One pixel over the bound is allowed for rounding in the renderer. The next check compares
    // the proportions with those of A5, 148 x 210 mm.
    EXPECT_LE(page.height(), 301);
    EXPECT_NEAR(page.width() / double(page.height()), 148.0 / 210.0, 0.02);
    QFile broken(dir.filePath("broken.pdf"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The name and the header mark this as a PDF, so it takes the poppler path and has to fail
    // there.
    broken.write("%PDF-1.4 not really");
    broken.close();
    // Only the broken file reaches a decoder; the missing file, the folder and the empty path are
    // turned away by the first check.
    for (const QString& path : {broken.fileName(), dir.filePath("missing.png"), dir.path(), QString()})
        EXPECT_TRUE(decodePreview(path, QSize(100, 100)).isNull()) << path.toStdString();
}
