#pragma once

// What the application's windows show in words: the titles and texts of the visible windows and their
// widgets, the rows of their visible lists, the titles of the contents in sight and the items of the main
// window's menus. A program run by a test writes them to the file named by QV_WINDOW_TEXTS_RECORD, one text a
// line, each time they change, as it writes its alerts to QV_ALERT_RECORD.

#include <QObject>
#include <QStringList>

class QTimer;

namespace qv::dazu {

// The texts, in window order, without repeats or empty ones.
QStringList visibleTexts();

// Rewrites `path` (whole, by rename) with visibleTexts() whenever they differ from what it holds.
class VisibleTextsRecord : public QObject {
public:
    VisibleTextsRecord(QString path, QObject* parent = nullptr);
    void writeIfChanged();

private:
    QString path_;
    QStringList written_;
    QTimer* timer_;
};

} // namespace qv::dazu
