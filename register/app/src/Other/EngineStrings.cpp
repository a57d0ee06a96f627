#include "EngineStrings.h"

#include "qv/Paths.h"
#include "qv/plist/QtPlist.h"

#include <QVariantMap>

namespace qv::reg {

QString localizedStringsPath() {
    return QString::fromStdString(qv::paths::resourceDir("QvhRegister")) +
           QStringLiteral("/Localizable.plist");
}

QString localizedString(const QString& key) {
    static const QVariantMap table = qv::plist::readPlist(localizedStringsPath()).toMap();
    const QVariant v = table.value(key);
    return v.typeId() == QMetaType::QString ? v.toString() : key;
}

} // namespace qv::reg
