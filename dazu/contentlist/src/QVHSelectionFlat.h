#pragma once

// Flat indexes of a grouped list (its sections laid end to end), every conversion checked against the
// data: a place outside it has no flat index and a flat index outside it no place.

#include "dazu/contentlist/QVHContentRecords.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace qv::dazu {

class QVHSelectionFlat {
public:
    explicit QVHSelectionFlat(const QVHGroupedList& data) : data_(data) {
        starts_.reserve(size_t(data.size()) + 1);
        qint64 at = 0;
        for (const QVariantList& section : data) {
            starts_.push_back(at);
            at += section.size();
        }
        starts_.push_back(at);
    }
    qint64 total() const { return starts_.back(); }
    bool inBounds(const QVHIndexPath& p) const {
        return p.section >= 0 && p.section < data_.size() && p.item >= 0 && p.item < data_[p.section].size();
    }
    // -1 outside the data.
    qint64 of(const QVHIndexPath& p) const { return inBounds(p) ? starts_[size_t(p.section)] + p.item : -1; }
    std::optional<QVHIndexPath> at(qint64 flat) const {
        if (flat < 0 || flat >= total()) return std::nullopt;
        // The last section starting at or before the index (empty sections share their start).
        const auto it = std::upper_bound(starts_.begin(), starts_.end() - 1, flat) - 1;
        const qint64 section = it - starts_.begin();
        return QVHIndexPath{flat - *it, section};
    }
    // The first and last item, empty sections left out.
    std::optional<QVHIndexPath> first() const { return at(0); }
    std::optional<QVHIndexPath> last() const { return at(total() - 1); }

private:
    const QVHGroupedList& data_;
    std::vector<qint64> starts_;
};

} // namespace qv::dazu
