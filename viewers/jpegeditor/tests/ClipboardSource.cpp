// qvclipboardsource: offers files to a program under test as another program does, on the display's
// clipboard (a file manager's copy) or by a drag.
//
//   qvclipboardsource PATH...          holds the paths on the clipboard until it is ended
//   qvclipboardsource --drag PATH...   shows a small window "qvdragsource" at (1100, 620); a press in
//                                      it starts a drag of the paths, dropped where the button is let go;
//                                      then prints "DROP 1" when the target took it, "DROP 0" when not
//
// The paths go as file URLs (text/uri-list). Prints "READY" once it owns the clipboard or its window
// is shown.

#include <QClipboard>
#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QRasterWindow>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace {

QMimeData* filesOf(const QStringList& paths) {
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

class DragSource : public QRasterWindow {
public:
    explicit DragSource(QStringList paths) : paths_(std::move(paths)) {}

protected:
    void mousePressEvent(QMouseEvent*) override {
        auto* drag = new QDrag(this);
        drag->setMimeData(filesOf(paths_));
        const Qt::DropAction done = drag->exec(Qt::CopyAction);
        std::printf("DROP %d\n", done == Qt::CopyAction ? 1 : 0);
        std::fflush(stdout);
    }
    void exposeEvent(QExposeEvent* e) override {
        QRasterWindow::exposeEvent(e);
        if (isExposed() && !told_) {
            told_ = true;
            std::printf("READY\n");
            std::fflush(stdout);
        }
    }

private:
    QStringList paths_;
    bool told_ = false;
};

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QStringList paths = app.arguments().mid(1);
    if (!paths.isEmpty() && paths.first() == QLatin1String("--drag")) {
        paths.removeFirst();
        DragSource window(paths);
        window.setTitle(QStringLiteral("qvdragsource"));
        window.setGeometry(1100, 620, 120, 120);
        window.show();
        return app.exec();
    }
    QGuiApplication::clipboard()->setMimeData(filesOf(paths));
    // Owned once the display has taken the selection, which the event loop's first turn sees to.
    QTimer::singleShot(0, [] {
        std::printf(QGuiApplication::clipboard()->ownsClipboard() ? "READY\n" : "NOT OWNER\n");
        std::fflush(stdout);
    });
    return app.exec();
}
