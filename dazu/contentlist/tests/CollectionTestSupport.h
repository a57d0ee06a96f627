#pragma once
// Contents, pictures and a hand-driven environment for the collection view tests.

#include "dazu/contentlist/QVHCollectionViewCtl.h"

#include "QVDBManager/Entities.h"
#include "QVDBManager/ItemKeys.h"

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QTimeZone>
#include <QVariantMap>

#include <deque>
#include <functional>

namespace qv::dazu::collectiontest {

namespace K = db::ItemKey::Text;

// A finished document modified on day `day` of December 2026 (UTC noon).
inline QVariantMap content(const QString& id, const QString& title, int day = 1,
                           const QString& thumbnail = {},
                           qint64 processStatus = db::QVContentProcessStatus::finished,
                           bool favourite = false) {
    QVariantMap m{
        {QLatin1String(K::objectIdKey), id},
        {QLatin1String(K::titleKey), title},
        {QLatin1String(K::docTypeKey), 1},
        {QLatin1String(K::isFavoriteKey), favourite},
        {QLatin1String(K::processStatusKey), processStatus},
        {QLatin1String(K::modifiedDateKey), QDateTime(QDate(2026, 12, day), QTime(12, 0), QTimeZone::utc())}};
    if (!thumbnail.isEmpty()) m.insert(QLatin1String(K::thumbnailKey), thumbnail);
    return m;
}

// A page-like picture of one colour with a darker band, saved as a JPEG.
inline bool writePicture(const QString& path, const QColor& colour, QSize size = QSize(300, 400)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    for (int y = size.height() / 5; y < size.height() / 5 + 20 && y < size.height(); ++y)
        for (int x = 20; x < size.width() - 20; ++x)
            image.setPixelColor(x, y, colour.darker(180));
    return image.save(path, "JPEG", 90);
}

// Shows a controller's view at 400 × 300 with `list`, the view's pointer read from `pointer` (in
// viewport coordinates).
inline void showCollection(QVHCollectionViewCtl& ctl, const QVariantList& list, const QPoint& pointer) {
    ctl.eventView()->pointerSource = [&pointer, &ctl] {
        return ctl.eventView()->viewport()->mapToGlobal(pointer);
    };
    ctl.view()->resize(400, 300);
    ctl.view()->show();
    ctl.setDataSource(list);
}

// Deferred steps run only when the test says, on a clock the test moves.
struct ManualEnvironment {
    std::deque<std::pair<int, std::function<void()>>> steps;
    qint64 now = 0;
    Qt::MouseButtons buttons = Qt::LeftButton;
    bool dataSync = false;
    QString dataSyncSortKey;
    bool aiDBUpdating = false, keywordSearching = false;
    NotificationCenter center;

    QVHCollectionViewCtl::Environment environment() {
        QVHCollectionViewCtl::Environment e = QVHCollectionViewCtl::defaultEnvironment();
        e.scheduleAfter = [this](int ms, std::function<void()> step) {
            steps.emplace_back(ms, std::move(step));
        };
        e.nowMs = [this] { return now; };
        e.mouseButtons = [this] { return buttons; };
        e.isDataSync = [this] { return dataSync; };
        e.dataSyncSortKey = [this] { return dataSyncSortKey; };
        e.isAIDBUpdating = [this] { return aiDBUpdating; };
        e.isKeywordSearching = [this] { return keywordSearching; };
        e.folderType = [] { return FolderType{}; };
        e.localize = [](const QString& key) { return key; };
        e.center = &center;
        return e;
    }
    // Moves the clock by the first step's delay and runs it; false without steps.
    bool runNext() {
        if (steps.empty()) return false;
        auto [ms, step] = std::move(steps.front());
        steps.pop_front();
        now += ms;
        step();
        return true;
    }
};

} // namespace qv::dazu::collectiontest
