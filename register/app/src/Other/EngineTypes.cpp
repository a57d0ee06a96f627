/*
 * Turns raw numbers into the engine's enumerations, converts between document and content types,
 * and builds the fixed paths. The two type numberings order the same four kinds differently, so
 * they must be converted, not cast.
 */
#include "EngineTypes.h"

#include "MessageValues.h"

#include "register/files/ZipHandler.h"

#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"

namespace qv::reg {

namespace {
QString suite() {
    return QString::fromStdString(qv::paths::suiteSupportDir());
}
} // namespace

// Defines one specialisation per enumeration. A value added to an enumeration is refused until its
// range here is widened too.
#define QV_ENGINE_ENUM_RANGE(E, first, last)                                                                 \
    template <> std::optional<E> engineEnumFromRaw<E>(int64_t raw) {                                         \
        return enumInRange<E>(raw, first, last);                                                             \
    }
QV_ENGINE_ENUM_RANGE(QVContentType, 1, 4)
QV_ENGINE_ENUM_RANGE(DazuFolderType, 0, 1)
QV_ENGINE_ENUM_RANGE(ResultFileType, 0, 1)
QV_ENGINE_ENUM_RANGE(ImportFileType, 0, 2)
QV_ENGINE_ENUM_RANGE(FolderRelationShip, 0, 3)
QV_ENGINE_ENUM_RANGE(FeedbackState, 0, 2)
QV_ENGINE_ENUM_RANGE(DrowoutState, 0, 3)
QV_ENGINE_ENUM_RANGE(OCRType, 1, 3)
QV_ENGINE_ENUM_RANGE(AIType, 0, 3)
QV_ENGINE_ENUM_RANGE(OCRSource, 0, 5)
QV_ENGINE_ENUM_RANGE(ErrorType, 1, 5)
QV_ENGINE_ENUM_RANGE(QVHCActionType, 0, 9)
#undef QV_ENGINE_ENUM_RANGE

QVContentType convertDocTypeToContentType(int64_t docType) {
    // Photo is document type 2 but content type 4. An unknown number counts as a document.
    switch (docType) {
    case 2:
        return QVContentType::Photo;
    case 3:
        return QVContentType::Card;
    case 4:
        return QVContentType::recepit;
    default:
        return QVContentType::Doc;
    }
}

int64_t convertContentTypeToDocType(QVContentType contentType) {
    switch (contentType) {
    case QVContentType::Photo:
        return 2;
    case QVContentType::Card:
        return 3;
    case QVContentType::recepit:
        return 4;
    case QVContentType::Doc:
        break;
    }
    return 1;
}

QString getContentInfoJsonName(int16_t docType) {
    return ZipHandler::infoFileName(docType);
}

int16_t getContentTypeByJsonFile(const QString& jsonFile) {
    // A bare name works too: lastIndexOf gives -1, so mid starts at 0.
    const QString name = jsonFile.mid(jsonFile.lastIndexOf(u'/') + 1);
    for (int16_t t = 2; t <= 4; ++t)
        if (name == getContentInfoJsonName(t)) return t;
    return 1;
}

// Like the paths below, it is built on the first call, and the returned reference stays valid
// afterwards.
const QString& DBVersion_PLIST_FILE_PATH() {
    static const QString path = suite() + QStringLiteral("/Managed/.DBVersion");
    return path;
}
const QString& QVHOME_SETTINGPLIST() {
    static const QString path = QString::fromStdString(qv::paths::preferencesDir()) + u'/' +
                                QLatin1String(qv::kSuitePrefix) + QStringLiteral(".Scan2QVDazuSetting.plist");
    return path;
}
const QString& RAW_MANAGED_FOLDER_HEAD() {
    static const QString path = suite() + QStringLiteral("/Managed/Content/raw/");
    return path;
}
const QString& THUMBNAIL_MANAGED_FOLDER_HEAD() {
    static const QString path = suite() + QStringLiteral("/Managed/Content/thumbnail/");
    return path;
}

} // namespace qv::reg
