/*
 * Pairs an error kind with a free-form payload and a source position, and renders all of it as one
 * line of text. The constructor stores the parts and then caches what description() returns, which
 * takes the kind's name from kindName() and the payload's text from QDebug. systemError() uses no
 * instance state: it packs an errno into a map that can serve as such a payload.
 */
#include "QVHExchangeData/QVHExchangeDataError.h"

#include <QDebug>
#include <QVariantMap>

#include <cstring>

QVHExchangeDataError::QVHExchangeDataError(Kind kind, QVariant payload, QString file, QString function,
                                           int line)
    : kind_(kind), payload_(std::move(payload)), file_(std::move(file)), function_(std::move(function)),
      line_(line) {
    // Has to stay in the body: description() reads the members, so they must be initialised first.
    what_ = description().toStdString();
}

QString QVHExchangeDataError::kindName(Kind kind) {
    switch (kind) {
    case Kind::unknown:
        return QStringLiteral("unknown");
    case Kind::param:
        return QStringLiteral("param");
    case Kind::required:
        return QStringLiteral("required");
    case Kind::invalidValue:
        return QStringLiteral("invalidValue");
    case Kind::pathNotExists:
        return QStringLiteral("pathNotExists");
    case Kind::pathInaccessible:
        return QStringLiteral("pathInaccessible");
    case Kind::getFileAttributes:
        return QStringLiteral("getFileAttributes");
    case Kind::fileContentChanged:
        return QStringLiteral("fileContentChanged");
    case Kind::appNotExists:
        return QStringLiteral("appNotExists");
    case Kind::launch:
        return QStringLiteral("launch");
    case Kind::notSupportContents:
        return QStringLiteral("notSupportContents");
    case Kind::notSupportPage:
        return QStringLiteral("notSupportPage");
    case Kind::makeSendInfo:
        return QStringLiteral("makeSendInfo");
    case Kind::fileManager:
        return QStringLiteral("fileManager");
    case Kind::save:
        return QStringLiteral("save");
    case Kind::diskNoFreeCapacity:
        return QStringLiteral("diskNoFreeCapacity");
    case Kind::loadContent:
        return QStringLiteral("loadContent");
    }
    // Reached when an integer outside the enumerators was cast to Kind.
    return QStringLiteral("unknown");
}

QString QVHExchangeDataError::description() const {
    QString text;
    // The temporary QDebug is destroyed at the end of this statement, so text is complete when the
    // next line reads it.
    QDebug(&text).noquote() << payload_;
    return QStringLiteral("%1(%2) at %3:%4 %5").arg(kindName(kind_), text, file_).arg(line_).arg(function_);
}

QVariant QVHExchangeDataError::systemError(int errnoValue, const QString& path) {
    QVariantMap map;
    map.insert(QStringLiteral("code"), errnoValue);
    // strerror() answers in the locale's encoding, hence fromLocal8Bit.
    map.insert(QStringLiteral("message"), QString::fromLocal8Bit(std::strerror(errnoValue)));
    if (!path.isEmpty()) map.insert(QStringLiteral("path"), path);
    return map;
}
