// The sidebar's own drag format: property-list bodies of the dragged rows' object ids.
#include "dazu/sidebar/SidebarPasteboard.h"

#include <QMimeData>

namespace qv::dazu::SidebarPasteboard {

namespace P = ContentPasteboard;

QMimeData* writeSidebarItems(const QStringList& objectIDs) {
    auto* data = new QMimeData;
    QVariantList ids;
    for (const QString& id : objectIDs)
        ids << id;
    P::setPropertyList(data, SidebarPboardType::kQVSidebarItemsPBoardType, ids);
    return data;
}

std::optional<QStringList> sidebarItemIds(const QMimeData* data) {
    return P::objectIds(data, SidebarPboardType::kQVSidebarItemsPBoardType);
}

} // namespace qv::dazu::SidebarPasteboard
