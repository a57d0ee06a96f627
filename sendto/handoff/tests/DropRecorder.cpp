// A window that takes drops: "qvhandoff_droprecorder <log> <x> <y>" shows a 300 by 200 window titled
// "Drop Recorder" at x, y and appends each drop's "text/uri-list" to the log, followed by a line
// "END". Each position of a drag of files it accepts adds a line "MOVE" to <log>.moves: the source
// sends a drag's next position only once it has the answer to the last one, so from the second line
// on the source knows the window takes the drop, and a release drops there.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QWidget>

namespace {

class Recorder : public QWidget {
public:
    explicit Recorder(QString log) : log_(std::move(log)) {
        setAcceptDrops(true);
        setWindowTitle(QStringLiteral("Drop Recorder"));
    }

protected:
    void dragEnterEvent(QDragEnterEvent* e) override {
        if (e->mimeData()->hasFormat(QStringLiteral("text/uri-list"))) e->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* e) override {
        e->acceptProposedAction();
        QFile f(log_ + QStringLiteral(".moves"));
        if (f.open(QIODevice::Append)) f.write("MOVE\n");
    }
    void dropEvent(QDropEvent* e) override {
        QFile f(log_);
        if (f.open(QIODevice::Append)) {
            f.write(e->mimeData()->data(QStringLiteral("text/uri-list")));
            f.write("\nEND\n");
        }
        e->acceptProposedAction();
    }

private:
    QString log_;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 4) return 2;
    Recorder w(QString::fromLocal8Bit(argv[1]));
    w.setGeometry(QString::fromLatin1(argv[2]).toInt(), QString::fromLatin1(argv[3]).toInt(), 300, 200);
    w.show();
    return app.exec();
}
