#pragma once

// What the application's windows show in words: the titles and texts of the visible windows and their
// widgets, the rows of their visible lists, the titles of the contents in sight and the items of the main
// window's menus. A program run by a test writes them to the file named by QV_WINDOW_TEXTS_RECORD, one text a
// line, each time they change, as it writes its alerts to QV_ALERT_RECORD.
//
// Where they show it: a program run by a test with QV_WINDOW_MAP_RECORD writes windowMap() to that
// file, so that the test can point and click on the screen as a user does (with the X server's own
// input events, from outside) and find what it looks for. Both records only write; they take no input.

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include <functional>

class QTimer;

namespace qv::dazu {

// The texts, in window order, without repeats or empty ones.
QStringList visibleTexts();

// The windows' map as one JSON object, every rectangle [x, y, width, height] on the screen:
//   focus    {name, class}: the focused widget
//   windows  [{name, class, title, active, rect}]: the shown windows
//   widgets  [{name, class, in, rect, enabled, text, checked}]: the shown widgets that have a name, and
//            the shown buttons and line editors; `in` names the named widgets they lie in, innermost
//            first; `checked` only for buttons that can be checked
//   rows     [{view, text, rect, selected}]: the rows in sight of the shown lists and trees, and
//            the rows a self-drawn view names in its "qvMapRows" property (the tag tokens)
//   items    [{view, text, line, picture, favourite, selected, rect, pictureRect, titleRect,
//            favouriteRect}]:
//            the contents in sight of the content views; `picture` tells a thumbnail from an icon
//   menubar  [{text, rect, holds}]: the main window's menu titles, `holds` the names of the actions
//            below each (at any depth), with their data: "name" or "name#data"
//   menus    [{action, data, text, enabled, rect, holds}]: the items of the shown menus
QByteArray windowMap();

// Rewrites `path` (whole, by rename) with what `read` gives (visibleTexts(), one a line, without it)
// whenever it differs from what the file holds.
class VisibleTextsRecord : public QObject {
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

} // namespace qv::dazu
