#pragma once

// The quick menu's in-process notifications between its parts.

#include <QObject>
#include <QVariantMap>

namespace qv::quickmenu {

class QQMCenter : public QObject {
    Q_OBJECT
public:
    static QQMCenter& shared();

signals:
    // A message is about to show: the main window drops its hover state.
    void statusChange();
    // The quick menu closes; `info` is empty or holds "QMReturnCode" and "NOTIFY_KEY_NONEED_ACTIVE".
    void closeQMWindow(const QVariantMap& info);
    // The waiting window closes.
    void closeProcess();
    // AI recognition progress from the engine: the first message, and the ones after it.
    void aiOcrShow(const QVariantMap& progress);
    void aiOcrResult(const QVariantMap& progress);
};

} // namespace qv::quickmenu
