#pragma once

// What a program's windows show in words: the titles and texts of the visible windows and their
// widgets, the rows of their visible lists, what the view describers add for self-drawn views and the
// items of the main window's menus. A program run by a test writes them to the file named by
// QV_WINDOW_TEXTS_RECORD, one text a line, each time they change, as it writes its alerts to QV_ALERT_RECORD.
//
// Where they show it: a program run by a test with QV_WINDOW_MAP_RECORD writes windowMap() to that
// file, so that the test can point and click on the screen as a user does (with the X server's own
// input events, from outside) and find what it looks for. Both records only write; they take no input.

#include <QByteArray>
#include <QJsonArray>
#include <QObject>
#include <QRectF>
#include <QStringList>

#include <functional>

#define QV_APPKIT_EXPORT __attribute__((visibility("default")))

class QTimer;
class QWidget;

namespace qv::appkit {

// What a program adds for the views that draw their own contents: the texts such a view shows and
// its entries of the map's `items`; both empty for a widget it does not know.
struct ViewDescriber {
    std::function<QStringList(const QWidget* widget)> texts;
    std::function<QJsonArray(const QWidget* widget)> items;
};
QV_APPKIT_EXPORT void addViewDescriber(ViewDescriber describer);
// A rectangle of `widget` on the screen, as the map gives it: [x, y, width, height].
QV_APPKIT_EXPORT QJsonArray onScreenRect(const QWidget* widget, const QRectF& rect);

// The texts, in window order, without repeats or empty ones.
QV_APPKIT_EXPORT QStringList visibleTexts();

// The windows' map as one JSON object, every rectangle [x, y, width, height] on the screen:
//   focus    {name, class}: the focused widget
//   windows  [{name, class, title, active, rect}]: the shown windows
//   widgets  [{name, class, in, rect, enabled, text, checked}]: the shown widgets that have a name, and
//            the shown buttons and line editors; `in` names the named widgets they lie in, innermost
//            first; `checked` only for buttons that can be checked
//   rows     [{view, text, rect, selected}]: the rows in sight of the shown lists and trees, and
//            the rows a self-drawn view names in its "qvMapRows" property (the tag tokens)
//   items    [...]: what the view describers give for the self-drawn views (the home window's
//            contents in sight, for one)
//   menubar  [{text, rect, holds}]: the main window's menu titles, `holds` the names of the actions
//            below each (at any depth), with their data: "name" or "name#data"
//   menus    [{action, data, text, enabled, rect, holds}]: the items of the shown menus
QV_APPKIT_EXPORT QByteArray windowMap();

// Rewrites `path` (whole, by rename) with what `read` gives (visibleTexts(), one a line, without it)
// whenever it differs from what the file holds.
class QV_APPKIT_EXPORT VisibleTextsRecord : public QObject {
public:
    explicit VisibleTextsRecord(QString path, std::function<QByteArray()> read = {},
                                QObject* parent = nullptr);
    void writeIfChanged();

private:
    QString path_;
    std::function<QByteArray()> read_;
    QByteArray written_;
    QTimer* timer_;
};

} // namespace qv::appkit
