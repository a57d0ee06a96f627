#pragma once
// The item model of the small sidebars whose tree is fixed (data sync, the cloud service, the help
// entries): the sidebar's own model over their items, with their own images by kind and, where a
// sidebar asks for it, their own row text. Everything here runs on the GUI thread.

#include "dazu/sidebar/SidebarModel.h"

#include <functional>
#include <optional>

namespace qv::dazu {

class FixedSidebarModel : public SidebarModel {
    Q_OBJECT
public:
    struct Look {
        // The name of an item's image; none for no image.
        std::function<std::optional<QString>(const SidebarNode&)> iconName;
        // The text a row shows; unset or none: the item's name.
        std::function<std::optional<QString>(const SidebarNode&)> text;
    };

    FixedSidebarModel(Environment environment, Look look, QObject* parent = nullptr);

    // Redraws every row (after a change of appearance changed an image).
    void redrawAll();

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    void redrawBelow(const QModelIndex& parent);
    Look look_;
    std::function<QIcon(const QString&)> image_;
    mutable QHash<QString, QIcon> icons_;
};

} // namespace qv::dazu
