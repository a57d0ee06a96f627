/*
 * Holds one sheet's crop plist in memory as a dictionary and edits the crop-area list inside it.
 * Each edit takes a copy of the list, changes it and puts it back through storeCropInfo; the disk
 * is touched only by readPlist and savePlist. Areas are addressed by their position in the list,
 * and deleted or pending ones keep their place, so stepping and counting have to skip them. The
 * count of used areas is a stored number that edits leave alone: call updateUsedCropCount after a
 * change and before reading it.
 */
#include "QVMCCropPlist.h"

#include "QVLog/QVLog.h"
#include "qv/plist/QtPlist.h"
#include "qvh/CropInfo.h"
#include "qvh/ScanSettings.h"

#include <QFileInfo>

#include <cmath>

namespace qv::multicrop {

namespace {

constexpr char kCropImageInfo[] = "Crop Image Info";
constexpr char kCropInfoStatus[] = "Crop Info Status";
constexpr char kOrgImagePath[] = "Original Image Path";
constexpr char kRect[] = "Rect";

// A missing or non-numeric status reads as detected, so an area without the key counts as in use.
int32_t statusOf(const QVariant& item) {
    const QVariant v = item.toMap().value(QLatin1String(kCropInfoStatus));
    return plist::variantIsNumber(v) ? int32_t(plist::variantAsInteger(v).value_or(0)) : kCropDetected;
}

// Anything other than the number types must match exactly; no conversion is tried, so a string
// holding digits is not a number here.
bool hasType(const QVariant& v, QMetaType::Type type) {
    if (!v.isValid()) return false;
    // Numbers of any width and booleans all count as numbers, as the platform's number class does.
    if (type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::Double ||
        type == QMetaType::Bool)
        return plist::variantIsNumber(v);
    return v.typeId() == type;
}

} // namespace

QVMCCropPlist::QVMCCropPlist(const QString& path) : _strCropPlistPath(path) {}

QVMCCropPlist::~QVMCCropPlist() = default;

// Fills the dictionary and _bEditConfirm before the later checks run, so after a 0 the object may
// already hold the new content. Go by the return value, not by whether the dictionary is empty.
int QVMCCropPlist::readPlist() {
    if (_strCropPlistPath.isEmpty()) return 0;
    const QFileInfo info(_strCropPlistPath);
    if (!info.exists() || info.isDir()) return 0;
    const QVariant root = plist::readPlist(_strCropPlistPath);
    if (root.typeId() != QMetaType::QVariantMap) return 0;
    _dictCropPlist = root.toMap();
    _bEditConfirm = getDictValue(QStringLiteral("Edited Confirm"), QMetaType::Bool, false).toBool();
    const QVariant settings = _dictCropPlist.value(QStringLiteral("Scanned Settings"));
    if (settings.typeId() != QMetaType::QString) return 0;
    // The file comes from outside: the settings and the sheet images it names must be files of its
    // own scan, never reached through a link out of the scan's work folder.
    const QString workFolder = qvh::scanWorkFolderOf(_strCropPlistPath);
    if (!qvh::isPathInsideFolder(settings.toString(), workFolder)) return 0;
    // Every area is checked before the settings load, and one path outside the folder refuses the
    // whole sheet. Areas without a path pass, because those appended by saveActionCropInfo carry
    // only a rectangle and a status.
    for (const QVariant& item : getCropInfo()) {
        const QVariant org = item.toMap().value(QLatin1String(kOrgImagePath));
        if (org.typeId() == QMetaType::QString && !org.toString().isEmpty() &&
            !qvh::isPathInsideFolder(org.toString(), workFolder))
            return 0;
    }
    _scanSettings = qvh::ScanSettingPlist::initWithContentOfFile(settings.toString());
    if (!_scanSettings || !_scanSettings->bInitOK) return 0;
    updateUsedCropCount();
    return 1;
}

// An empty dictionary is refused, so an object whose plist was never loaded cannot overwrite the
// file with nothing.
int QVMCCropPlist::savePlist() const {
    if (_strCropPlistPath.isEmpty() || _dictCropPlist.isEmpty()) return 0;
    return plist::writePlist(_strCropPlistPath, _dictCropPlist, plist::Format::Xml) ? 1 : 0;
}

int QVMCCropPlist::verifyValidatePlist() const {
    // The fallback of -1 makes a missing or wrongly typed mode fail the same test as a negative
    // one.
    const QVariant mode = getDictValue(QStringLiteral("Crop Mode"), QMetaType::LongLong, qint64(-1));
    if (plist::variantAsInteger(mode).value_or(-1) < 0) {
        QVLOG_WARN("Crop Setting is Error");
        return 0;
    }
    bool present = false;
    getCropInfo(&present);
    if (!present) {
        QVLOG_WARN("Crop Info is nil");
        return 0;
    }
    // The path comes from the first area, so a list that is present but empty is stopped here.
    const QString org = getOrgImagePath();
    if (org.isNull()) {
        QVLOG_WARN("Origin Image Path is nil");
        return 0;
    }
    const QFileInfo info(org);
    if (!info.exists() || info.isDir()) {
        QVLOG_WARN("Origin Image Path is not exist");
        return 0;
    }
    return verifyValidateScanSetting();
}

QVariant QVMCCropPlist::getDictValue(const QString& key, QMetaType::Type type, const QVariant& fallback,
                                     const QVariantMap* dict) const {
    if (key.isEmpty()) return fallback;
    const QVariant v = (dict ? *dict : _dictCropPlist).value(key);
    return hasType(v, type) ? v : fallback;
}

// An invalid value is ignored, so this can add or replace a key but not remove one.
void QVMCCropPlist::setPlistConfig(const QVariant& value, const QString& key) {
    if (!value.isValid() || key.isEmpty()) return;
    _dictCropPlist.insert(key, value);
}

// The returned list is a value: changing it has no effect on the plist until it goes back through
// storeCropInfo. `present` tells a missing list from an empty one.
QVariantList QVMCCropPlist::getCropInfo(bool* present) const {
    const QVariant v = _dictCropPlist.value(QLatin1String(kCropImageInfo));
    const bool isList = v.typeId() == QMetaType::QVariantList;
    if (present) *present = isList;
    return isList ? v.toList() : QVariantList();
}

// The first entry speaks for the whole sheet, even when that area is deleted.
QString QVMCCropPlist::getOrgImagePath() const {
    const QVariantList list = getCropInfo();
    if (list.isEmpty()) return {};
    const QVariant v = list.first().toMap().value(QLatin1String(kOrgImagePath));
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

bool QVMCCropPlist::inUse(const QVariant& item) {
    const int32_t s = statusOf(item);
    return s != kCropDeleted && s != kCropPending;
}

void QVMCCropPlist::updateUsedCropCount() {
    int32_t n = 0;
    for (const QVariant& item : getCropInfo())
        n += inUse(item) ? 1 : 0;
    _nUsedCropCount = n;
}

// Counts the used areas before the current one. With statuses 0, 2, 3 and current index 2 the
// result is 1, since the deleted area is skipped.
int32_t QVMCCropPlist::getFrontUsedCropCount() const {
    if (_nCurrentCropIndex < 1) return 0;
    const QVariantList list = getCropInfo();
    int32_t n = 0;
    for (int32_t i = 0; i < _nCurrentCropIndex && i < list.size(); ++i)
        n += inUse(list.at(i)) ? 1 : 0;
    return n;
}

// The search includes `start` itself, so callers pass the current index plus or minus one. With
// statuses 0, 2, 4, 3, going forward from 1 passes the deleted and the pending area and returns 3.
// A start off either end gives -1.
int32_t QVMCCropPlist::filterCropIndex(int32_t start, bool forward) const {
    const QVariantList list = getCropInfo();
    if (start < 0 || start >= list.size()) return -1;
    for (int32_t i = start; i >= 0 && i < list.size(); i += forward ? 1 : -1)
        if (inUse(list.at(i))) return i;
    return -1;
}

// The current index moves only when an area is found; on -1 it stays where it was.
int32_t QVMCCropPlist::selectNextCrop(int32_t how) {
    int32_t found = -1;
    switch (how) {
    case kSelectNext:
        found = filterCropIndex(_nCurrentCropIndex + 1, true);
        break;
    case kSelectPrevious:
        found = filterCropIndex(_nCurrentCropIndex - 1, false);
        break;
    case kSelectFirst:
        found = filterCropIndex(0, true);
        break;
    case kSelectLast:
        found = filterCropIndex(int32_t(getCropInfo().size()) - 1, false);
        break;
    default:
        return -1;
    }
    if (found >= 0) _nCurrentCropIndex = found;
    return found;
}

void QVMCCropPlist::storeCropInfo(const QVariantList& list) {
    _dictCropPlist.insert(QLatin1String(kCropImageInfo), list);
}

void QVMCCropPlist::exchangeCropIndex(int32_t a, int32_t b) {
    QVariantList list = getCropInfo();
    if (a < 0 || b < 0 || a >= list.size() || b >= list.size()) return;
    list.swapItemsAt(a, b);
    storeCropInfo(list);
}

// Appends a new area or rewrites the current one. Neither way changes the current index or the
// used count.
void QVMCCropPlist::saveActionCropInfo(const FourPoints& p, int32_t status, bool addToArray) {
    // Each corner as an integer, its fraction dropped.
    auto whole = [](double v) { return qint64(std::trunc(v)); };
    const QVariantMap rect{{"left upperX", whole(p.upperLeftX)},     {"left upperY", whole(p.upperLeftY)},
                           {"left bottomX", whole(p.bottomLeftX)},   {"left bottomY", whole(p.bottomLeftY)},
                           {"right bottomX", whole(p.bottomRightX)}, {"right bottomY", whole(p.bottomRightY)},
                           {"right upperX", whole(p.upperRightX)},   {"right upperY", whole(p.upperRightY)}};
    QVariantList list = getCropInfo();
    if (addToArray) {
        list << QVariantMap{{QLatin1String(kRect), rect}, {QLatin1String(kCropInfoStatus), status}};
    } else {
        if (_nCurrentCropIndex < 0 || _nCurrentCropIndex >= list.size()) return;
        // Starting from the stored entry keeps its other keys, such as the image paths. A status
        // of 0 leaves the stored status as it is.
        QVariantMap item = list.at(_nCurrentCropIndex).toMap();
        item.insert(QLatin1String(kRect), rect);
        if (status != 0) item.insert(QLatin1String(kCropInfoStatus), status);
        list[_nCurrentCropIndex] = item;
    }
    storeCropInfo(list);
}

// Unlike saveActionCropInfo, this also writes a status of 0, and it works on any index.
void QVMCCropPlist::updateCurCropStatus(int32_t status, int32_t index) {
    QVariantList list = getCropInfo();
    if (index < 0 || index >= list.size()) return;
    QVariantMap item = list.at(index).toMap();
    item.insert(QLatin1String(kCropInfoStatus), status);
    list[index] = item;
    storeCropInfo(list);
}

// The -1 for an index outside the list differs from every CropStatus value.
int32_t QVMCCropPlist::getCropStatusAtIndex(int32_t index) const {
    const QVariantList list = getCropInfo();
    if (index < 0 || index >= list.size()) return -1;
    return statusOf(list.at(index));
}

} // namespace qv::multicrop
