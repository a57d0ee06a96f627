#pragma once
// How a content list differs from the one it was made from, place by place.

#include <QVariantList>

#include <vector>

namespace qv::dazu {

// Where a list differs from the one before it: the places whose records may differ (each either
// replaced or not sharing its data with the record at the same place of `before`), ascending; every
// other place holds the record it held. Both lists are held, so that a receiver that holds `before` and
// is handed `after` tells by their arrays alone that the places are theirs.
struct QVHListDelta {
    QVariantList before, after;
    std::vector<qsizetype> places;
    bool describes(const QVariantList& from, const QVariantList& to) const {
        return from.size() == before.size() && to.size() == after.size() &&
               from.constData() == before.constData() && to.constData() == after.constData();
    }
};

} // namespace qv::dazu
