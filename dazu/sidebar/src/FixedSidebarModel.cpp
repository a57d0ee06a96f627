/*
 * Serves a sidebar tree to a view with text and icon names supplied by optional look callbacks,
 * falls back to the base model where no text is given, and keeps each icon under its name once
 * made.
 */
#include "dazu/sidebar/FixedSidebarModel.h"

namespace qv::dazu {

FixedSidebarModel::FixedSidebarModel(Environment environment, Look look, QObject* parent)
    : SidebarModel(environment, parent), look_(std::move(look)), image_(environment.image) {}

void FixedSidebarModel::redrawAll() {
    redrawBelow(QModelIndex());
}

void FixedSidebarModel::redrawBelow(const QModelIndex& parent) {
    const int rows = rowCount(parent);
    if (rows == 0) return;
    // One signal covers the children of a single parent, so deeper rows are announced by calling
    // this again for each child.
    emit dataChanged(index(0, 0, parent), index(rows - 1, 0, parent));
    for (int r = 0; r < rows; ++r)
        redrawBelow(index(r, 0, parent));
}

QVariant FixedSidebarModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.model() != this) return {};
    const SidebarNode element = elementAt(index);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (look_.text)
            if (const auto text = look_.text(element)) return *text;
        return SidebarModel::data(index, role);
    case Qt::DecorationRole: {
        if (!element || itemBool(element, SidebarItemKey::hasIcon) != true || !look_.iconName) return {};
        const auto name = look_.iconName(element);
        if (!name) return {};
        auto found = icons_.find(*name);
        // The image is stored on the first request for a name, so later requests for that name
        // don't call image_ again.
        if (found == icons_.end()) found = icons_.insert(*name, image_ ? image_(*name) : drawnImage(*name));
        return *found;
    }
    case IconNameRole: {
        const auto name = element && look_.iconName ? look_.iconName(element) : std::nullopt;
        if (name) return *name;
        return {};
    }
    case Qt::ToolTipRole:
        return {};
    default:
        return SidebarModel::data(index, role);
    }
}

} // namespace qv::dazu
