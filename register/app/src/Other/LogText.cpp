/*
 * Turns a nested message value into one line of text by recursion, replacing the value of each map
 * key that isSecretKey recognises with a fixed mask.
 */
#include "LogText.h"

#include <QStringList>

namespace qv::reg {

bool isSecretKey(const QString& key) {
    static const char* const kWords[] = {"PASSWORD", "PASSWD", "PWD", "TOKEN", "SECRET", "CREDENTIAL"};
    const QString upper = key.toUpper();
    // Matches anywhere in the key and in any case, so "accessToken" is caught.
    for (const char* w : kWords)
        if (upper.contains(QLatin1String(w))) return true;
    return false;
}

QString describeForLog(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        const QVariantMap m = value.toMap();
        QStringList parts;
        // The key is tested before its value is visited, so a map or list under a secret key is
        // masked whole.
        for (auto it = m.constBegin(); it != m.constEnd(); ++it)
            parts << it.key() + QStringLiteral(" = ") +
                         (isSecretKey(it.key()) ? QString::fromLatin1(kMaskedValue)
                                                : describeForLog(it.value()));
        return u'{' + parts.join(QStringLiteral("; ")) + u'}';
    }
    case QMetaType::QVariantList: {
        QStringList parts;
        for (const QVariant& v : value.toList())
            parts << describeForLog(v);
        return u'(' + parts.join(QStringLiteral(", ")) + u')';
    }
    case QMetaType::QByteArray:
        // Only the size is shown, never the content.
        return QStringLiteral("<%1 bytes>").arg(value.toByteArray().size());
    case QMetaType::UnknownType:
        return QStringLiteral("(null)");
    default:
        return value.toString();
    }
}

} // namespace qv::reg
