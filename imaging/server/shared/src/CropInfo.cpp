/*
 * Reads, edits and writes the property list that records how one scan was cropped, split into book
 * pages or cut, and converts the curve model of a book page to and from raw bytes. Loading turns
 * the root dictionary into three vectors of entries, and the add, remove, detach and merge methods
 * change those vectors in memory only, so a change reaches the disk through writeToPath. The entry
 * kinds share one reader and writer for their common keys and add their own on top. Book entries
 * also have an archived form, used here for deep copies. Entries are found by crop image path, and
 * the halves of a spread are paired by their common original image path.
 */
#include "qvh/CropInfo.h"

#include "qvh/ScanSettings.h"

#include "qv/plist/Archive.h"
#include "qv/plist/Plist.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <cstring>

namespace qvh {
namespace {

using qv::plist::variantAsBool;
using qv::plist::variantAsInteger;
using qv::plist::variantAsReal;
using qv::plist::variantIsNumber;

// The record type that encodeWithCoder writes and initWithCoder asks for; both must use the same
// text, or an archived entry no longer opens.
constexpr char kBookImageInfoType[] = "BookImageInfo";

// Key table of the entry dictionaries and the file.
constexpr char kOrgImagePath[] = "Original Image Path";
constexpr char kRawImagePath[] = "Raw Image Path";
constexpr char kDPI[] = "DPI";
constexpr char kCropImagePath[] = "Crop Image Path";
constexpr char kPreviewImagePath[] = "Preview Image Path";
constexpr char kResultFilePath[] = "Result File Path";
constexpr char kCardModeImagePath[] = "Card Mode Image Path";
constexpr char kHasNomiroBigPage[] = "Has Nomiro Big Page";
constexpr char kRect[] = "Rect";
constexpr char kPaperResultSize[] = "Paper Result Size";
constexpr char kSkew[] = "Skew";
constexpr char kImageIndex[] = "Image Index";
constexpr char kImagePositionType[] = "Image Position Type";
constexpr char kBookModelInfo[] = "Book Model Info";
constexpr char kDeviceType[] = "Device Type";
constexpr char kScannedIndex[] = "Scanned Index";
constexpr char kScannedSettings[] = "Scanned Settings";
constexpr char kCropImageInfo[] = "Crop Image Info";
constexpr char kCropMode[] = "Crop Mode";
constexpr char kBookImageInfo[] = "Book Image Info";
constexpr char kCutImageInfo[] = "Cut Image Info";
constexpr char kEditedConfirm[] = "Edited Confirm";
constexpr char kFace[] = "Face";
constexpr char kIsValid[] = "IsValid";
// The corners of "Rect", in reading order.
constexpr const char* kCorners[8] = {"left upperX",  "left upperY",  "left bottomX",  "left bottomY",
                                     "right upperX", "right upperY", "right bottomX", "right bottomY"};

// Tests the exact type, since QVariant would also convert a number to text and let a wrongly typed
// value pass as a path.
bool isString(const QVariant& v) {
    return v.typeId() == QMetaType::QString;
}
// Leaves `out` untouched when the key is missing or holds no string, so the caller's default
// stands.
void readString(const QVariantMap& d, const char* key, QString& out) {
    const QVariant v = d.value(QLatin1String(key));
    if (isString(v)) out = v.toString();
}
// An empty value gets no key at all; readString then leaves the field at its default when the
// dictionary is read back.
void putNonEmpty(QVariantMap& d, const char* key, const QString& value) {
    if (!value.isEmpty()) d.insert(QLatin1String(key), value);
}
// nullopt covers a missing key as well as a value of another type, so callers decide whether that
// means a default or a refused file.
std::optional<qint64> readInteger(const QVariantMap& d, const char* key) {
    const QVariant v = d.value(QLatin1String(key));
    return variantIsNumber(v) ? variantAsInteger(v) : std::nullopt;
}
std::optional<bool> readBool(const QVariantMap& d, const char* key) {
    const QVariant v = d.value(QLatin1String(key));
    return variantIsNumber(v) ? variantAsBool(v) : std::nullopt;
}
// An entry without an index gets the highest 32-bit value, which compareUseImageIndex places after
// all lower indexes. The dictionaries write it as int32_t, so 0xFFFFFFFF is stored as -1, and the
// cast here turns -1 into 0xFFFFFFFF again.
uint32_t imageIndexFrom(const QVariantMap& d) {
    const std::optional<qint64> v = readInteger(d, kImageIndex);
    return v ? uint32_t(*v) : 0xFFFFFFFFu;
}

// An empty path or a file that is already gone counts as success. cleanFilesByPath needs this,
// because the two halves of a spread name the same original image and the second half finds it
// deleted.
bool removeIfPresent(const QString& path) {
    if (path.isEmpty() || !QFileInfo::exists(path)) return true;
    return QFile::remove(path);
}

} // namespace

// ---- ImageInfo ----

void ImageInfo::readImageInfo(const QVariantMap& d) {
    // The keys common to the three entry kinds. None is required: a missing or wrongly typed one
    // leaves its field as it was, so this part of an entry cannot fail.
    readString(d, kOrgImagePath, strOrgImagePath);
    readString(d, kRawImagePath, strRawImagePath);
    if (auto v = readInteger(d, kDPI)) DPI = int32_t(*v);
    readString(d, kCropImagePath, strCropImagePath);
    readString(d, kPreviewImagePath, strPreviewImagePath);
    readString(d, kResultFilePath, strResultFilePath);
    readString(d, kCardModeImagePath, strCardModeImagePath);
    if (auto v = readBool(d, kHasNomiroBigPage)) bHasNomiroBigPage = *v;
}

// Counterpart of readImageInfo: empty paths are left out, while the flag and the DPI are written
// even when false or 0.
void ImageInfo::writeImageInfo(QVariantMap& d) const {
    putNonEmpty(d, kOrgImagePath, strOrgImagePath);
    putNonEmpty(d, kRawImagePath, strRawImagePath);
    putNonEmpty(d, kCropImagePath, strCropImagePath);
    putNonEmpty(d, kPreviewImagePath, strPreviewImagePath);
    putNonEmpty(d, kResultFilePath, strResultFilePath);
    putNonEmpty(d, kCardModeImagePath, strCardModeImagePath);
    d.insert(QLatin1String(kHasNomiroBigPage), bHasNomiroBigPage);
    d.insert(QLatin1String(kDPI), DPI);
}

ImageInfo ImageInfo::initWithDictionary(const QVariantMap& dict) {
    ImageInfo info;
    info.readImageInfo(dict);
    return info;
}

QVariantMap ImageInfo::dictImageInfo() const {
    QVariantMap d;
    writeImageInfo(d);
    return d;
}

// ---- MutilCropImageInfo ----

bool MutilCropImageInfo::readCropInfo(const QVariantMap& d) {
    readImageInfo(d);
    const QVariant rect = d.value(QLatin1String(kRect));
    // An entry without a "Rect" dictionary is accepted and keeps its default corners. Once the
    // dictionary is there, all eight corners must be numbers, and a single missing one makes the
    // whole entry fail.
    if (rect.typeId() == QMetaType::QVariantMap) {
        const QVariantMap r = rect.toMap();
        // Must stay in the order of kCorners, since the loop pairs key and field by index;
        // writeCropInfo relies on the same order.
        int64_t* corners[8] = {&u32LeftUpperX,  &u32LeftUpperY,  &u32LeftBottomX,  &u32LeftBottomY,
                               &u32RightUpperX, &u32RightUpperY, &u32RightBottomX, &u32RightBottomY};
        for (int i = 0; i < 8; ++i) {
            const std::optional<qint64> v = readInteger(r, kCorners[i]);
            if (!v) return false;
            *corners[i] = int32_t(*v); // read as 32-bit values
        }
    }
    if (auto v = readInteger(d, kPaperResultSize)) u64PaperResultSize = uint64_t(*v);
    const QVariant skew = d.value(QLatin1String(kSkew));
    // A skew that is present but cannot be read as a real number becomes 0, while an absent one
    // leaves the default.
    if (variantIsNumber(skew)) dblSkew = variantAsReal(skew).value_or(0);
    return true;
}

// Writes the rectangle even when no corners were ever set, so an entry written here has the eight
// corner numbers that readCropInfo insists on.
void MutilCropImageInfo::writeCropInfo(QVariantMap& d) const {
    writeImageInfo(d);
    const int64_t corners[8] = {u32LeftUpperX,  u32LeftUpperY,  u32LeftBottomX,  u32LeftBottomY,
                                u32RightUpperX, u32RightUpperY, u32RightBottomX, u32RightBottomY};
    QVariantMap r;
    for (int i = 0; i < 8; ++i)
        r.insert(QLatin1String(kCorners[i]), qint64(corners[i]));
    d.insert(QLatin1String(kRect), r);
    d.insert(QLatin1String(kPaperResultSize), qulonglong(u64PaperResultSize));
    d.insert(QLatin1String(kSkew), dblSkew);
}

// nullopt only for a "Rect" that lacks a corner; CropInfoPlist then refuses the whole file instead
// of dropping the entry.
std::optional<MutilCropImageInfo> MutilCropImageInfo::initWithDictionary(const QVariantMap& dict) {
    MutilCropImageInfo info;
    if (!info.readCropInfo(dict)) return std::nullopt;
    return info;
}

QVariantMap MutilCropImageInfo::dictImageInfo() const {
    QVariantMap d;
    writeCropInfo(d);
    return d;
}

// The result file path is cleared, so the copy's dictionary has no "Result File Path" key and does
// not point at the file of the entry it was made from.
MutilCropImageInfo MutilCropImageInfo::copy() const {
    MutilCropImageInfo c = *this;
    c.strResultFilePath.clear();
    return c;
}

// ---- CutImageInfo ----

std::optional<CutImageInfo> CutImageInfo::initWithDictionary(const QVariantMap& dict) {
    CutImageInfo info;
    if (!info.readCropInfo(dict)) return std::nullopt;
    // Read after the crop part has succeeded; a missing index is no failure here and takes the
    // value of imageIndexFrom.
    info.u32ImageIndex = imageIndexFrom(dict);
    return info;
}

QVariantMap CutImageInfo::dictImageInfo() const {
    QVariantMap d;
    writeCropInfo(d);
    d.insert(QLatin1String(kImageIndex), int32_t(u32ImageIndex));
    return d;
}

// Like the copy of a crop entry, but the image index is kept. It is a method of its own so that
// the result is a whole CutImageInfo.
CutImageInfo CutImageInfo::copy() const {
    CutImageInfo c = *this;
    c.strResultFilePath.clear();
    return c;
}

// ---- BookImageInfo ----

BookImageInfo BookImageInfo::initWithDictionary(const QVariantMap& dict) {
    BookImageInfo info;
    info.readImageInfo(dict);
    // detachBookImageInfo and mergeToOneBookImageInfo give this number its meaning: 0 is a whole
    // spread, 1 its left page and 2 its right page.
    if (auto v = readInteger(dict, kImagePositionType)) info.u8ImagePositionType = uint8_t(*v);
    readString(dict, kBookModelInfo, info.strBookModelInfoPath);
    info.u32ImageIndex = imageIndexFrom(dict);
    return info;
}

QVariantMap BookImageInfo::dictImageInfo() const {
    QVariantMap d;
    writeImageInfo(d);
    d.insert(QLatin1String(kImagePositionType), int(u8ImagePositionType));
    putNonEmpty(d, kBookModelInfo, strBookModelInfoPath);
    d.insert(QLatin1String(kImageIndex), int32_t(u32ImageIndex));
    return d;
}

// The archived form differs from dictImageInfo in its keys and in two rules. A string that is
// empty but not null is kept here, where the dictionary drops it, and the image index is stored as
// 64 bits, so 0xFFFFFFFF stays 4294967295 instead of turning into -1. A field added to the entry
// must be added here and in initWithCoder too, or the right page made by detachBookImageInfo loses
// it.
QByteArray BookImageInfo::encodeWithCoder() const {
    QVariantMap m;
    auto put = [&](const char* key, const QString& value) {
        if (!value.isNull()) m.insert(QLatin1String(key), value);
    };
    put("strOrgImagePath", strOrgImagePath);
    put("strRawImagePath", strRawImagePath);
    put("strCropImagePath", strCropImagePath);
    put("strPreviewImagePath", strPreviewImagePath);
    put("strBookModelInfoPath", strBookModelInfoPath);
    put("strResultFilePath", strResultFilePath);
    m.insert("dpi", DPI);
    m.insert("bHasNomiroBigPage", int(bHasNomiroBigPage));
    m.insert("u8ImagePositionType", int(u8ImagePositionType));
    m.insert("u32ImageIndex", qint64(u32ImageIndex));
    return qv::plist::archiveRecord(QLatin1String(kBookImageInfoType), m);
}

// nullopt when the data does not open as a record of this type. Numbers missing from the record
// become 0, the image index included, unlike in initWithDictionary, where a missing index becomes
// 0xFFFFFFFF.
std::optional<BookImageInfo> BookImageInfo::initWithCoder(const QByteArray& data) {
    const std::optional<QVariantMap> m =
        qv::plist::unarchiveRecord(data, QStringList{QLatin1String(kBookImageInfoType)});
    if (!m) return std::nullopt;
    BookImageInfo info;
    readString(*m, "strOrgImagePath", info.strOrgImagePath);
    readString(*m, "strRawImagePath", info.strRawImagePath);
    readString(*m, "strCropImagePath", info.strCropImagePath);
    readString(*m, "strPreviewImagePath", info.strPreviewImagePath);
    readString(*m, "strBookModelInfoPath", info.strBookModelInfoPath);
    readString(*m, "strResultFilePath", info.strResultFilePath);
    info.DPI = int32_t(readInteger(*m, "dpi").value_or(0));
    info.bHasNomiroBigPage = readInteger(*m, "bHasNomiroBigPage").value_or(0) != 0;
    info.u8ImagePositionType = uint8_t(readInteger(*m, "u8ImagePositionType").value_or(0));
    info.u32ImageIndex = uint32_t(readInteger(*m, "u32ImageIndex").value_or(0));
    return info;
}

// Negative, zero or positive in the usual way of a comparison. The values are compared and not
// subtracted, because an unsigned difference would wrap: 2 against 0xFFFFFFFF gives -1 here, but 2
// - 0xFFFFFFFF is 3.
int BookImageInfo::compareUseImageIndex(const BookImageInfo& other) const {
    return u32ImageIndex < other.u32ImageIndex ? -1 : u32ImageIndex > other.u32ImageIndex ? 1 : 0;
}

// ---- CropInfoPlist ----

std::optional<CropInfoPlist> CropInfoPlist::initWithContentOfFile(const QString& path) {
    // Reads the file without looking at where its paths lead; the overload with a form adds that
    // check. The device type, scanned index, settings path and crop mode are required, while the
    // lists and the three flags may be absent. Any failure drops the object with whatever entries
    // it had already taken, so a caller gets a complete list or none.
    if (path.isEmpty() || !QFileInfo(path).isReadable()) return std::nullopt;
    CropInfoPlist p;
    p.strPlistFilePath = path;
    const QVariant root = qv::plist::readPlist(path);
    if (root.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariantMap d = root.toMap();
    const std::optional<qint64> device = readInteger(d, kDeviceType);
    const std::optional<qint64> scanned = readInteger(d, kScannedIndex);
    const QVariant settings = d.value(QLatin1String(kScannedSettings));
    // The settings path must be a string but may be empty at this point.
    if (!device || !scanned || !isString(settings)) return std::nullopt;
    p.u32DeviceType = uint32_t(*device);
    p.u32ScannedIndex = uint32_t(*scanned);
    p.strScanSettingPath = settings.toString();
    // Entries that are not dictionaries are no entries of any kind: they fail the file.
    auto entries = [&](const char* key, auto&& add) {
        // A key that is absent or holds something other than a list stands for an empty list, so
        // only the contents of a real list can fail the file.
        const QVariant v = d.value(QLatin1String(key));
        if (v.typeId() != QMetaType::QVariantList) return true;
        for (const QVariant& e : v.toList())
            if (e.typeId() != QMetaType::QVariantMap || !add(e.toMap())) return false;
        return true;
    };
    if (!entries(kCropImageInfo, [&](const QVariantMap& e) {
            auto info = MutilCropImageInfo::initWithDictionary(e);
            if (info) p.arrCropImageInfo.push_back(*info);
            return info.has_value();
        }))
        return std::nullopt;
    const std::optional<qint64> mode = readInteger(d, kCropMode);
    if (!mode) return std::nullopt;
    p.u32CropMode = uint32_t(*mode);
    // The callback returns true without a test because a book entry has no required keys; only an
    // element that is not a dictionary fails this list.
    if (!entries(kBookImageInfo, [&](const QVariantMap& e) {
            p.arrBookImageInfo.push_back(BookImageInfo::initWithDictionary(e));
            return true;
        }))
        return std::nullopt;
    if (!entries(kCutImageInfo, [&](const QVariantMap& e) {
            auto info = CutImageInfo::initWithDictionary(e);
            if (info) p.arrCutImageInfo.push_back(*info);
            return info.has_value();
        }))
        return std::nullopt;
    // The flags keep the defaults of a new object when the file does not have them.
    if (auto v = readBool(d, kEditedConfirm)) p.bEditedConfirm = *v;
    if (auto v = readBool(d, kFace)) p.bFace = *v;
    if (auto v = readBool(d, kIsValid)) p.bIsValid = *v;
    return p;
}

// Compares canonical paths, so symbolic links and ".." steps are resolved before the two are
// matched. The folder must exist, and the folder itself does not count as inside.
bool isPathInsideFolder(const QString& path, const QString& folder) {
    if (path.isEmpty() || folder.isEmpty()) return false;
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty()) return false;
    const QFileInfo info(path);
    QString resolved = info.canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist. A link whose target is missing
    // comes here too and is refused, since its name alone would hide where it leads.
    if (resolved.isEmpty()) {
        // Not there (yet): its folder decides, and the name must be a plain one.
        if (info.isSymLink() || info.fileName().isEmpty() || info.fileName() == QLatin1String(".."))
            return false;
        const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
        if (parent.isEmpty()) return false;
        resolved = parent + u'/' + info.fileName();
    }
    // The slash at the end keeps a sibling with a longer name out: with the root "/a/work",
    // "/a/work/x.png" matches and "/a/work2/x.png" does not. The root "/" already ends in one and
    // must not get a second.
    return resolved.startsWith(root.endsWith(u'/') ? root : root + u'/');
}

// The folder that holds the scan's files: "/w/CropInfo/p.plist" and "/w/p.plist" both give "/w".
// Only the name of the direct parent folder is looked at, and nothing needs to exist on disk.
QString scanWorkFolderOf(const QString& cropInfoPath) {
    if (cropInfoPath.isEmpty()) return {};
    const QFileInfo folder(QFileInfo(cropInfoPath).absolutePath());
    return folder.fileName() == QLatin1String("CropInfo") ? folder.absolutePath() : folder.absoluteFilePath();
}

// The server form is the plain load. For any other form, the settings file and the original image
// of each entry must lie in the work folder, and the scan settings must load as well; one failure
// refuses the whole file. Without a given work folder, the folder is worked out from the place of
// the list itself.
std::optional<CropInfoPlist> CropInfoPlist::initWithContentOfFile(const QString& path, CropInfoForm form,
                                                                  const QString& workFolder) {
    std::optional<CropInfoPlist> p = initWithContentOfFile(path);
    if (!p || form == CropInfoForm::Server) return p;
    p->form = form;
    const QString root = workFolder.isEmpty() ? scanWorkFolderOf(path) : workFolder;
    if (!isPathInsideFolder(p->strScanSettingPath, root)) return std::nullopt;
    // An entry with no original image path passes, as the key is optional. Taking the common base
    // type lets one test serve the three entry kinds.
    auto confined = [&root](const ImageInfo& e) {
        return e.strOrgImagePath.isEmpty() || isPathInsideFolder(e.strOrgImagePath, root);
    };
    for (const auto& e : p->arrCropImageInfo)
        if (!confined(e)) return std::nullopt;
    for (const auto& e : p->arrBookImageInfo)
        if (!confined(e)) return std::nullopt;
    for (const auto& e : p->arrCutImageInfo)
        if (!confined(e)) return std::nullopt;
    // Comes after the path checks, so a settings file outside the work folder is refused before it
    // is opened.
    std::shared_ptr<ScanSettingPlist> settings =
        ScanSettingPlist::initWithContentOfFile(p->strScanSettingPath);
    if (!settings || !settings->bInitOK) return std::nullopt;
    p->scanSettingPlist = std::move(settings);
    return p;
}

// Builds the root dictionary that initWithContentOfFile reads back. The form set at loading
// matters here: a list loaded for the viewer is also written in the viewer's form.
QVariantMap CropInfoPlist::dictPlist() const {
    QVariantMap d;
    d.insert(QLatin1String(kDeviceType), qint64(u32DeviceType));
    d.insert(QLatin1String(kScannedIndex), qint64(u32ScannedIndex));
    // A null path gets no key, and a file written without this key is refused at the next load, so
    // the path has to be set before writing.
    if (!strScanSettingPath.isNull()) d.insert(QLatin1String(kScannedSettings), strScanSettingPath);
    QVariantList crops, books, cuts;
    for (const MutilCropImageInfo& e : arrCropImageInfo)
        crops << e.dictImageInfo();
    for (const BookImageInfo& e : arrBookImageInfo)
        books << e.dictImageInfo();
    for (const CutImageInfo& e : arrCutImageInfo)
        cuts << e.dictImageInfo();
    if (form == CropInfoForm::Viewer) {
        // Only the format's own keys: the server's additions are left out.
        for (QVariantList* list : {&crops, &books, &cuts})
            for (QVariant& entry : *list) {
                // toMap returns a copy, so the shortened map has to be assigned back to the entry
                // to take effect.
                QVariantMap m = entry.toMap();
                m.remove(QLatin1String(kRawImagePath));
                m.remove(QLatin1String(kDPI));
                entry = m;
            }
    }
    d.insert(QLatin1String(kCropImageInfo), crops);
    d.insert(QLatin1String(kBookImageInfo), books);
    d.insert(QLatin1String(kCutImageInfo), cuts);
    d.insert(QLatin1String(kCropMode), qint64(u32CropMode));
    d.insert(QLatin1String(kEditedConfirm), bEditedConfirm);
    d.insert(QLatin1String(kFace), bFace);
    d.insert(QLatin1String(kIsValid), bIsValid);
    return d;
}

// Writes XML that only the file's owner can read and write (mode 0600). False for an empty path,
// for contents that cannot be turned into plist values and for a failed write.
bool CropInfoPlist::writeToPath(const QString& path) const {
    if (path.isEmpty()) return false;
    const std::optional<qv::plist::Value> value = qv::plist::fromVariant(dictPlist());
    return value && qv::plist::writeFile(QFile::encodeName(path).toStdString(), *value,
                                         qv::plist::Format::Xml, 0600, nullptr);
}

// Appends one crop entry. Empty arguments leave their fields at the defaults, and without a
// rectangle the corners do so too. The record's corners run row by row, so xy[2] and xy[3] are the
// right upper corner here, whereas in addMutilCropImageInfoRobin they are the left bottom one;
// mixing up the two records would swap these corners.
void CropInfoPlist::addMutilCropImageInfo(const QString& cropImagePath, const QString& previewImagePath,
                                          const QString& orgImagePath, const QString& rawImagePath,
                                          int32_t dpi, bool hasNomiroBigPage, const KelvaDigPosRecord* rect,
                                          uint64_t paperResultSize) {
    MutilCropImageInfo e;
    if (!cropImagePath.isEmpty()) e.strCropImagePath = cropImagePath;
    if (!previewImagePath.isEmpty()) e.strPreviewImagePath = previewImagePath;
    if (!orgImagePath.isEmpty()) e.strOrgImagePath = orgImagePath;
    if (!rawImagePath.isEmpty()) e.strRawImagePath = rawImagePath;
    e.bHasNomiroBigPage = hasNomiroBigPage;
    e.DPI = dpi;
    if (rect != nullptr) {
        // Left upper, right upper, left bottom, right bottom.
        e.u32LeftUpperX = rect->xy[0], e.u32LeftUpperY = rect->xy[1];
        e.u32RightUpperX = rect->xy[2], e.u32RightUpperY = rect->xy[3];
        e.u32LeftBottomX = rect->xy[4], e.u32LeftBottomY = rect->xy[5];
        e.u32RightBottomX = rect->xy[6], e.u32RightBottomY = rect->xy[7];
    }
    e.u64PaperResultSize = paperResultSize;
    arrCropImageInfo.push_back(e);
}

// The variant for records that carry a skew and list their corners column by column. It takes a
// card mode image but neither a raw image nor a DPI, so those two fields keep their defaults.
void CropInfoPlist::addMutilCropImageInfoRobin(const QString& cropImagePath, const QString& previewImagePath,
                                               const QString& cardModeImagePath, const QString& orgImagePath,
                                               bool hasNomiroBigPage, const RobinDocPosRecord* rect,
                                               uint64_t paperResultSize) {
    MutilCropImageInfo e;
    if (!cropImagePath.isEmpty()) e.strCropImagePath = cropImagePath;
    if (!previewImagePath.isEmpty()) e.strPreviewImagePath = previewImagePath;
    if (!cardModeImagePath.isEmpty()) e.strCardModeImagePath = cardModeImagePath;
    if (!orgImagePath.isEmpty()) e.strOrgImagePath = orgImagePath;
    e.bHasNomiroBigPage = hasNomiroBigPage;
    if (rect != nullptr) {
        // Left upper, left bottom, right upper, right bottom.
        e.dblSkew = rect->skew;
        e.u32LeftUpperX = rect->xy[0], e.u32LeftUpperY = rect->xy[1];
        e.u32LeftBottomX = rect->xy[2], e.u32LeftBottomY = rect->xy[3];
        e.u32RightUpperX = rect->xy[4], e.u32RightUpperY = rect->xy[5];
        e.u32RightBottomX = rect->xy[6], e.u32RightBottomY = rect->xy[7];
    }
    e.u64PaperResultSize = paperResultSize;
    arrCropImageInfo.push_back(e);
}

// A left page (type 1) goes to the front of the list and any other type to the end. The pages of a
// spread therefore come out left before right whichever is added first: adding 2 and then 1 gives
// 1, 2.
void CropInfoPlist::addBookImageInfo(const QString& cropImagePath, const QString& previewImagePath,
                                     bool hasNomiroBigPage, uint8_t imagePositionType,
                                     const QString& orgImagePath, const QString& rawImagePath, int32_t dpi,
                                     const QString& bookModelInfo, const QString& resultFilePath,
                                     uint32_t imageIndex) {
    BookImageInfo e;
    if (!cropImagePath.isEmpty()) e.strCropImagePath = cropImagePath;
    if (!previewImagePath.isEmpty()) e.strPreviewImagePath = previewImagePath;
    if (!orgImagePath.isEmpty()) e.strOrgImagePath = orgImagePath;
    if (!rawImagePath.isEmpty()) e.strRawImagePath = rawImagePath;
    if (!bookModelInfo.isEmpty()) e.strBookModelInfoPath = bookModelInfo;
    if (!resultFilePath.isEmpty()) e.strResultFilePath = resultFilePath;
    e.bHasNomiroBigPage = hasNomiroBigPage;
    e.u8ImagePositionType = imagePositionType;
    e.u32ImageIndex = imageIndex;
    e.DPI = dpi;
    // Decides by the position type alone; the image index plays no part in the order.
    if (imagePositionType == 1)
        arrBookImageInfo.insert(arrBookImageInfo.begin(), e);
    else
        arrBookImageInfo.push_back(e);
}

// Removes the first entry with this crop image and no further one. When no book entry is left, the
// list is marked invalid, which also happens if it was empty before the call; crop and cut entries
// are not considered.
void CropInfoPlist::removeBookImageInfoWithCropImagePath(const QString& cropImagePath) {
    for (auto it = arrBookImageInfo.begin(); it != arrBookImageInfo.end(); ++it)
        if (it->strCropImagePath == cropImagePath) {
            // erase invalidates the iterator, so the loop has to end here.
            arrBookImageInfo.erase(it);
            break;
        }
    if (arrBookImageInfo.empty()) bIsValid = false;
}

namespace {
// Replaces both paths even when the dictionary lacks them: a missing key gives an empty string, so
// no image of the earlier state stays behind.
void takeImages(BookImageInfo& e, const QVariantMap& d) {
    e.strCropImagePath = d.value(QLatin1String(kCropImagePath)).toString();
    e.strPreviewImagePath = d.value(QLatin1String(kPreviewImagePath)).toString();
}
} // namespace

// Gives a book entry separate left and right images. A whole spread (0) becomes two neighbouring
// entries, 1 and 2. If the entry found is already a half, no entry is added: it and the first
// other half with the same original image get the new images, each according to its own position.
// Entries of any other position type are passed over, and a crop path that is not found changes
// nothing.
void CropInfoPlist::detachBookImageInfo(const QString& cropImagePath, const QVariantMap& leftPage,
                                        const QVariantMap& rightPage) {
    for (size_t i = 0; i < arrBookImageInfo.size(); ++i) {
        BookImageInfo& e = arrBookImageInfo[i];
        if (e.strCropImagePath != cropImagePath) continue;
        const uint8_t position = e.u8ImagePositionType;
        if (position == 0) {
            // The right half is a deep copy of the spread, through its archived form.
            std::optional<BookImageInfo> right = BookImageInfo::initWithCoder(e.encodeWithCoder());
            // The copy is made before the entry is touched, so a failure here leaves the list as
            // it was. Both halves keep the same original image path, by which later calls pair
            // them.
            if (!right) return;
            takeImages(e, leftPage);
            e.u8ImagePositionType = 1;
            takeImages(*right, rightPage);
            right->u8ImagePositionType = 2;
            // Placed directly after the left page. The insertion can move the vector's elements,
            // so `e` must not be used after it.
            arrBookImageInfo.insert(arrBookImageInfo.begin() + std::ptrdiff_t(i) + 1, *right);
            return;
        }
        if (position != 1 && position != 2) continue;
        // Chosen by the entry's own position, so the caller may name either half by its crop image
        // and pass the two dictionaries in the same order.
        takeImages(e, position == 1 ? leftPage : rightPage);
        const QString source = e.strOrgImagePath;
        // The other half of the same spread.
        for (size_t k = 0; k < arrBookImageInfo.size(); ++k) {
            BookImageInfo& other = arrBookImageInfo[k];
            if (k == i || other.strOrgImagePath != source) continue;
            if (other.u8ImagePositionType != 1 && other.u8ImagePositionType != 2) continue;
            takeImages(other, other.u8ImagePositionType == 1 ? leftPage : rightPage);
            break;
        }
        return;
    }
}

// Turns the entry with this crop image back into a whole spread and removes the other entries made
// from the same original image. The merged entry stays at its place relative to the remaining
// ones.
void CropInfoPlist::mergeToOneBookImageInfo(const QString& cropImagePath, const QVariantMap& bookImageInfo) {
    size_t found = arrBookImageInfo.size();
    for (size_t i = 0; i < arrBookImageInfo.size(); ++i)
        if (arrBookImageInfo[i].strCropImagePath == cropImagePath) {
            found = i;
            break;
        }
    if (found == arrBookImageInfo.size()) return;
    BookImageInfo& e = arrBookImageInfo[found];
    // A copy and not a reference, because the erasing below shifts the elements and `e` would then
    // name another entry.
    const QString source = e.strOrgImagePath;
    takeImages(e, bookImageInfo);
    e.u8ImagePositionType = 0;
    // Runs from the end so that an erase does not move entries still to be visited. `found` moves
    // along with its entry: with halves at 0 and 1 and found = 1, index 1 is skipped, index 0 is
    // erased and found becomes 0.
    for (size_t i = arrBookImageInfo.size(); i-- > 0;)
        if (i != found && arrBookImageInfo[i].strOrgImagePath == source) {
            arrBookImageInfo.erase(arrBookImageInfo.begin() + std::ptrdiff_t(i));
            if (i < found) --found;
        }
}

// Deletes the image files the list names and then the list itself. It stops at the first file that
// cannot be removed; as the list goes last, it is still there for another call, which passes over
// the files already gone.
bool CropInfoPlist::cleanFilesByPath(const QString& path) {
    if (path.isEmpty() || !QFileInfo::exists(path)) return false;
    const std::optional<CropInfoPlist> p = initWithContentOfFile(path);
    if (!p) return false;
    for (const BookImageInfo& e : p->arrBookImageInfo)
        for (const QString* f : {&e.strOrgImagePath, &e.strCropImagePath, &e.strPreviewImagePath,
                                 &e.strBookModelInfoPath, &e.strResultFilePath})
            if (!removeIfPresent(*f)) return false;
    for (const CutImageInfo& e : p->arrCutImageInfo)
        for (const QString* f :
             {&e.strOrgImagePath, &e.strCropImagePath, &e.strPreviewImagePath, &e.strResultFilePath})
            if (!removeIfPresent(*f)) return false;
    for (const MutilCropImageInfo& e : p->arrCropImageInfo)
        for (const QString* f : {&e.strOrgImagePath, &e.strCropImagePath, &e.strPreviewImagePath})
            if (!removeIfPresent(*f)) return false;
    return QFile::remove(path);
}

// The crop and cut entries are copied through their own copy methods and so lose their result file
// paths; the book entries are taken over unchanged.
CropInfoPlist CropInfoPlist::copy() const {
    CropInfoPlist c = *this;
    c.arrCropImageInfo.clear();
    c.arrCutImageInfo.clear();
    for (const MutilCropImageInfo& e : arrCropImageInfo)
        c.arrCropImageInfo.push_back(e.copy());
    for (const CutImageInfo& e : arrCutImageInfo)
        c.arrCutImageInfo.push_back(e.copy());
    return c;
}

// ---- BookModelData ----

QByteArray BookModelData::dataWithBookModel(const tagBOOK_MODEL* model) {
    // Lays the model out at fixed offsets: the control points, four X curves, four Y curves, then
    // the curve lengths and flags. Each curve fills a whole block, padded with zeros, so the size
    // does not depend on the lengths. The numbers are in machine byte order. bookModelWithData
    // must read exactly this sequence.
    if (model == nullptr) return {};
    for (int i = 0; i < 4; ++i)
        if (model->iCurveLen[i] < 0 || model->iCurveLen[i] > kMaxCurvePoints) return {};
    QByteArray out;
    out.reserve(lengthOfBookModelData());
    out.append(reinterpret_cast<const char*>(model->iPointX), sizeof model->iPointX);
    out.append(reinterpret_cast<const char*>(model->iPointY), sizeof model->iPointY);
    for (double* const* curves : {model->pCurveX, model->pCurveY})
        for (int i = 0; i < 4; ++i) {
            QByteArray block(kCurveBlockBytes, '\0');
            // The lengths were checked at the start, before any is used as a copy size. A missing
            // curve is written as a block of zeros, though its length is stored as it stands.
            if (curves[i] != nullptr)
                std::memcpy(block.data(), curves[i], size_t(model->iCurveLen[i]) * sizeof(double));
            out.append(block);
        }
    out.append(reinterpret_cast<const char*>(model->iCurveLen), sizeof model->iCurveLen);
    out.append(reinterpret_cast<const char*>(model->bCurveFlag), sizeof model->bCurveFlag);
    return out;
}

// Builds a model the caller must release with freeBookModel; nullptr for data that is too short or
// when there is no memory for the model itself. Bytes beyond the expected length are ignored.
tagBOOK_MODEL* BookModelData::bookModelWithData(const QByteArray& data) {
    // Shorter data is refused: nothing is read beyond what was given.
    if (data.size() < lengthOfBookModelData()) return nullptr;
    // The zeros from calloc matter: curves not yet allocated are null and the lengths are 0 until
    // they are read at the end.
    auto* model = static_cast<tagBOOK_MODEL*>(std::calloc(1, sizeof(tagBOOK_MODEL)));
    if (model == nullptr) return nullptr;
    const char* p = data.constData();
    std::memcpy(model->iPointX, p, sizeof model->iPointX);
    p += sizeof model->iPointX;
    std::memcpy(model->iPointY, p, sizeof model->iPointY);
    p += sizeof model->iPointY;
    for (double** curves : {model->pCurveX, model->pCurveY})
        for (int i = 0; i < 4; ++i) {
            curves[i] = static_cast<double*>(std::malloc(kCurveBlockBytes));
            // Returns the model as far as it is filled. Its lengths are still 0, so a loop over
            // them does not reach a missing curve, and freeBookModel accepts the null pointers.
            if (curves[i] == nullptr) return model;
            std::memcpy(curves[i], p, kCurveBlockBytes);
            p += kCurveBlockBytes;
        }
    std::memcpy(model->iCurveLen, p, sizeof model->iCurveLen);
    p += sizeof model->iCurveLen;
    std::memcpy(model->bCurveFlag, p, sizeof model->bCurveFlag);
    // A count beyond its block describes more points than the file holds.
    for (int32_t& count : model->iCurveLen)
        if (count < 0 || count > kMaxCurvePoints) count = 0;
    return model;
}

// Matches the calloc and malloc of bookModelWithData. free ignores null, so a partly filled model
// can be released too.
void BookModelData::freeBookModel(tagBOOK_MODEL* model) {
    if (model == nullptr) return;
    for (int i = 0; i < 4; ++i) {
        std::free(model->pCurveX[i]);
        std::free(model->pCurveY[i]);
    }
    std::free(model);
}

// Writes the control points and curves as readable text, replacing an earlier file. A file that
// cannot be opened is passed over without a report.
void BookModelData::outputBookModelLogToFile(const QString& path, const tagBOOK_MODEL* model) {
    if (model == nullptr || path.isEmpty()) return;
    QByteArray text;
    for (int i = 0; i < 6; ++i)
        text += QString::asprintf("nControlPoint_%d: {%d, %d}\n", i, model->iPointX[i], model->iPointY[i])
                    .toUtf8();
    text += "\n";
    for (int i = 0; i < 4; ++i) {
        if (model->pCurveX[i] == nullptr || model->pCurveY[i] == nullptr) continue;
        // Caps the length at what a curve block holds; a negative length makes the loop run zero
        // times.
        const int count = std::min(model->iCurveLen[i], int32_t(kMaxCurvePoints));
        for (int j = 0; j < count; ++j)
            text += QString::asprintf("pdCurve_%d_%d: {%f, %f}\n", i, j, model->pCurveX[i][j],
                                      model->pCurveY[i][j])
                        .toUtf8();
    }
    text += "\n";
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(text);
}

} // namespace qvh
