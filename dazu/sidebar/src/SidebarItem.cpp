/*
 * Reads typed values out of sidebar nodes and supplies the sidebar's fixed colours. The readers
 * hand readEntry a callback that gets a pointer to the entry, or null when there is none. In the
 * string, bool and integer readers a null node, a missing entry and a value of another type
 * therefore all end as nullopt. Nothing is converted: a number kept as text is not read as a
 * number. A kind passes from itemKind through sidebarItemTypeOf to the range check in
 * sidebarItemTypeFromRaw.
 */
#include "dazu/sidebar/SidebarItem.h"

#include "SidebarReads.h"

#include "qv/volumes/Volumes.h"

#include <QFileInfo>
#include <QHash>

namespace qv::dazu {

std::optional<QVSidebarItemType> sidebarItemTypeFromRaw(qint64 raw) {
    // The cast below accepts whatever number it is given, so the range is checked first: 1 and 41
    // pass, 0 and 42 give nullopt.
    if (raw < 1 || raw > 41) return std::nullopt;
    return static_cast<QVSidebarItemType>(raw);
}

std::optional<QVSidebarItemType> sidebarItemTypeOf(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Compared while still unsigned, so a value too large for qint64 never reaches the signed
        // conversion.
        if (value.typeId() == QMetaType::ULongLong && value.toULongLong() > 41) return std::nullopt;
        return sidebarItemTypeFromRaw(value.toLongLong());
    default:
        return std::nullopt;
    }
}

namespace SidebarColor {
// Each colour is built on the first call and kept until the program ends, so callers may hold the
// reference.
#define QV_SIDEBAR_COLOR(name, r, g, b)                                                                      \
    const QColor& name() {                                                                                   \
        static const QColor color(r, g, b);                                                                  \
        return color;                                                                                        \
    }
QV_SIDEBAR_COLOR(selectedColor, 177, 212, 235)
QV_SIDEBAR_COLOR(focusColor, 226, 239, 248)
QV_SIDEBAR_COLOR(blueLabelColor, 113, 183, 239)
QV_SIDEBAR_COLOR(blueBorderColor, 84, 172, 242)
QV_SIDEBAR_COLOR(greenLabelColor, 136, 201, 101)
QV_SIDEBAR_COLOR(greenBorderColor, 138, 215, 94)
QV_SIDEBAR_COLOR(redLabelColor, 239, 114, 99)
QV_SIDEBAR_COLOR(redBorderColor, 235, 84, 65)
QV_SIDEBAR_COLOR(yellowLabelColor, 239, 207, 103)
QV_SIDEBAR_COLOR(yellowBorderColor, 247, 206, 71)
QV_SIDEBAR_COLOR(purpleLabelColor, 199, 142, 221)
QV_SIDEBAR_COLOR(purpleBorderColor, 193, 125, 219)
QV_SIDEBAR_COLOR(orangeLabelColor, 237, 170, 93)
QV_SIDEBAR_COLOR(orangeBorderColor, 240, 156, 58)
QV_SIDEBAR_COLOR(grayLabelColor, 165, 165, 165)
QV_SIDEBAR_COLOR(grayBorderColor, 149, 149, 149)
#undef QV_SIDEBAR_COLOR
const QColor& backgroudColor() {
    // Written out by hand because the macro takes only red, green and blue, and so makes opaque
    // colours.
    static const QColor color(Qt::transparent);
    return color;
}
} // namespace SidebarColor

bool isNetWorkPath(const QString& path) {
    // A path that is not there is local; a link counts where it leads.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath is empty for a missing path or a broken link, so the volume test sees only
    // resolved paths.
    return !canonical.isEmpty() && volumes::isOnNetworkVolume(canonical.toStdString());
}

std::optional<QString> itemString(const SidebarNode& item, const QString& key) {
    if (!item) return std::nullopt;
    return item->readEntry(key, [](const QVariant* v) -> std::optional<QString> {
        if (!v || v->typeId() != QMetaType::QString) return std::nullopt;
        return v->toString();
    });
}

std::optional<QString> itemString(const SidebarNode& item, const char* key) {
    if (!item) return std::nullopt;
    return itemString(item, sidebarreads::key(key));
}

std::optional<bool> itemBool(const SidebarNode& item, const QString& key) {
    if (!item) return std::nullopt;
    // An absent flag is nullopt, not false. Callers compare the result with true or false, since
    // an optional holding false still tests as set.
    return item->readEntry(key, [](const QVariant* v) -> std::optional<bool> {
        if (!v || v->typeId() != QMetaType::Bool) return std::nullopt;
        return v->toBool();
    });
}

std::optional<bool> itemBool(const SidebarNode& item, const char* key) {
    if (!item) return std::nullopt;
    return itemBool(item, sidebarreads::key(key));
}

std::optional<qint64> itemInteger(const SidebarNode& item, const char* key) {
    if (!item) return std::nullopt;
    return item->readEntry(sidebarreads::key(key), [](const QVariant* v) -> std::optional<qint64> {
        if (!v) return std::nullopt;
        return integerValue(*v);
    });
}

// Narrower than sidebarItemTypeOf: an unsigned 64-bit value is refused here, whatever its size. An
// entry holding 5 in that type is a kind to itemKind but nullopt to itemInteger.
std::optional<qint64> integerValue(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return v.toLongLong();
    default:
        return std::nullopt;
    }
}

std::optional<QVSidebarItemType> itemKind(const SidebarNode& item) {
    if (!item) return std::nullopt;
    return item->readEntry(sidebarreads::rowKeys().type,
                           [](const QVariant* v) -> std::optional<QVSidebarItemType> {
                               if (!v) return std::nullopt;
                               return sidebarItemTypeOf(*v);
                           });
}

std::optional<SidebarNodeList> itemChildren(const SidebarNode& item) {
    if (!item) return std::nullopt;
    return item->readEntry(sidebarreads::rowKeys().subItems,
                           [](const QVariant* v) -> std::optional<SidebarNodeList> {
                               if (!v) return std::nullopt;
                               return asNodeList(*v);
                           });
}

bool hasItemChildren(const SidebarNode& item) {
    if (!item) return false;
    // Only the stored type is checked, without taking the list out, so an empty list counts as
    // having children.
    return item->readEntry(sidebarreads::rowKeys().subItems, [](const QVariant* v) {
        return v && v->metaType() == QMetaType::fromType<SidebarNodeList>();
    });
}

} // namespace qv::dazu
