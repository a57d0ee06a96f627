#pragma once

// The window records of the home application (qv/appkit/WindowRecords.h), with its content views'
// contents: their titles among the texts, and the contents in sight as the map's `items`
//   [{view, text, line, picture, favourite, selected, rect, pictureRect, titleRect, favouriteRect}],
// `picture` telling a thumbnail from an icon.

#include "qv/appkit/WindowRecords.h"

#include <QString>

#include <functional>
#include <utility>

namespace qv::dazu {

// Adds the content views' describer to the records (once).
void describeContentViews();

inline QStringList visibleTexts() {
    describeContentViews();
    return qv::appkit::visibleTexts();
}
inline QByteArray windowMap() {
    describeContentViews();
    return qv::appkit::windowMap();
}

class VisibleTextsRecord : public qv::appkit::VisibleTextsRecord {
public:
    explicit VisibleTextsRecord(QString path, std::function<QByteArray()> read = {},
                                QObject* parent = nullptr)
        : qv::appkit::VisibleTextsRecord((describeContentViews(), std::move(path)), std::move(read), parent) {
    }
};

} // namespace qv::dazu
