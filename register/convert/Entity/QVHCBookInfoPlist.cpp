/*
 * Loads a page record from a property list, brings the files it names into managed folders and
 * writes the changed record out again. init keeps the whole dictionary in body_ and lifts out the
 * few values that decisions need, such as the crop mode and the image entries. update then places
 * the files and edits only body_, finding each entry again by its list key and position. relocate
 * may follow to rename path prefixes, and write saves whatever body_ holds at that moment. Without
 * a body, update can only report an error and write returns false.
 */
#include "Entity/QVHCBookInfoPlist.h"

#include "FileAttributes.h"
#include "QVHCFileHandler.h"

#include "qv/plist/QtPlist.h"

#include "QVLog/QVLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cstdio>
#include <unistd.h>

#include <sys/stat.h>

namespace qv::reg {

namespace {

// Gives nothing for a value that is no integer, so callers treat a missing key and a wrongly typed
// value alike.
std::optional<int64_t> integerOf(const QVariant& v) {
    if (!qv::plist::variantIsInteger(v)) return std::nullopt;
    return qv::plist::variantAsInteger(v);
}

// An empty mode equals none of the three values, so a record without a crop mode counts as no book
// page.
bool isBookMode(std::optional<CropModeType> m) {
    return m == CropModeType::bookCorrectNoSplit || m == CropModeType::bookCorrectLeftRightSplit ||
           m == CropModeType::bookCorrectRightLeftSplit;
}

} // namespace

// stat follows links, so a link to a regular file is accepted, while a directory is turned away by
// S_ISREG. Problems inside the file don't fail the call: a value of the wrong type just leaves its
// field empty.
std::optional<QVHCBookInfoPlist> QVHCBookInfoPlist::init(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
        ::access(QFile::encodeName(path).constData(), R_OK) != 0)
        return std::nullopt;
    QVHCBookInfoPlist r;
    r.qvoBookInfoURL = path;
    const QVariant whole = qv::plist::readPlist(path);
    // Here only the path is set. The empty crop mode later makes update stop with
    // ActErr_InfoError.
    if (whole.typeId() != QMetaType::QVariantMap) return r;
    QVariantMap body = whole.toMap();
    // The range is that of the CropModeType values and is tested before the cast, so 6 leaves the
    // mode empty instead of making a value no enumerator has.
    if (const auto mode = integerOf(body.value("Crop Mode")); mode && *mode >= 0 && *mode <= 5)
        r.cropMode = CropModeType(*mode);
    // Only a real boolean counts; an integer 1 leaves face empty.
    if (body.value("Face").typeId() == QMetaType::Bool) r.face = body.value("Face").toBool();
    for (const char* key : {"Book Image Info", "Cut Image Info", "Crop Image Info"}) {
        const QVariant list = body.value(QLatin1String(key));
        if (list.typeId() != QMetaType::QVariantList) continue;
        const QVariantList items = list.toList();
        // The index stored is the place in the list as read, with skipped items counted, because
        // value and setValue use it to reach the entry in body_. In a list of a string followed by
        // a dictionary, the one ImageInfo gets index 1, not 0.
        for (int i = 0; i < items.size(); ++i) {
            if (items[i].typeId() != QMetaType::QVariantMap) continue;
            const QVariantMap m = items[i].toMap();
            ImageInfo e{QString::fromLatin1(key), i, integerOf(m.value("Image Index")),
                        integerOf(m.value("Image Position Type"))};
            // The second letter tells the three keys apart: "Book" has o, "Cut" has u and "Crop"
            // has r. Crop entries are only counted. A new key in the loop above needs a second
            // letter of its own or another test.
            if (key[1] == 'o')
                r.bookImageInfos.push_back(e);
            else if (key[1] == 'u')
                r.cutImageInfos.push_back(e);
            else
                ++r.cropImageInfoCount;
        }
    }
    // Zero and negative indexes become 1, both in the field and in the body, so the written record
    // agrees with the raw file name built from scannedIndex. A missing index stays missing.
    if (const auto index = integerOf(body.value("Scanned Index"))) {
        r.scannedIndex = *index > 0 ? *index : 1;
        if (*index <= 0) body.insert(QStringLiteral("Scanned Index"), 1);
    }
    const QVariant settings = body.value("Scanned Settings");
    // Only a byte array is decoded here; with any other type, a string for example, imgScan stays
    // empty.
    if (settings.typeId() == QMetaType::QByteArray) r.imgScan = ImageParam::decode(settings.toByteArray());
    // Stored last, so that body_ includes the corrected "Scanned Index".
    r.body_ = body;
    return r;
}

// Each step of the chain yields an empty value when the list, the position or the key is missing,
// so the one type test at the end covers all of these cases as well as a value that is no string.
std::optional<QString> QVHCBookInfoPlist::value(const ImageInfo& e, const char* key) const {
    if (!body_) return std::nullopt;
    const QVariant v = body_->value(e.listKey).toList().value(e.index).toMap().value(QLatin1String(key));
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

// QVariant hands out copies of its containers, so the changed entry has to be put back into the
// list and the list back into the body. The body must exist and e.index must lie within the list;
// the update methods ensure this by calling setValue only after value has found a string for the
// same entry.
void QVHCBookInfoPlist::setValue(const ImageInfo& e, const char* key, const QString& v) {
    QVariantList list = body_->value(e.listKey).toList();
    QVariantMap entry = list.value(e.index).toMap();
    entry.insert(QLatin1String(key), v);
    list[e.index] = entry;
    body_->insert(e.listKey, list);
}

// The page number is the image index of the first entry in the list that fits the crop mode. Other
// modes, an empty list and an index below 1 give none.
std::optional<int64_t> QVHCBookInfoPlist::getPageNum() const {
    const ImageInfo* first = nullptr;
    if (isBookMode(cropMode) && !bookImageInfos.empty()) first = &bookImageInfos.front();
    if (cropMode == CropModeType::cutPaper && !cutImageInfos.empty()) first = &cutImageInfos.front();
    if (!first || !first->imageIndex || *first->imageIndex < 1) return std::nullopt;
    return first->imageIndex;
}

// Needs the position type of the first book entry even for an unsplit page, where the answer is 1
// regardless. For a left-right split the position is the side. For a right-left split the sides
// are swapped: position 2 gives 1 and any other position gives 2.
std::optional<int64_t> QVHCBookInfoPlist::getSheetSideForBookImageInfo() const {
    if (bookImageInfos.empty() || !bookImageInfos.front().imagePositionType) return std::nullopt;
    const int64_t position = *bookImageInfos.front().imagePositionType;
    switch (cropMode.value_or(CropModeType::singleCrop)) {
    case CropModeType::bookCorrectNoSplit:
        return 1;
    case CropModeType::bookCorrectLeftRightSplit:
        return position;
    case CropModeType::bookCorrectRightLeftSplit:
        return position == 2 ? 1 : 2;
    default:
        return std::nullopt;
    }
}

// Book pages are named by scanned index and sheet side: index 3 with a right-left split and
// position 2 gives "3-1.raw". Cut paper uses the first entry's image index instead, with a fixed
// side of 1, so image index 4 gives "4-1.raw".
std::optional<QString> QVHCBookInfoPlist::rawFileName() const {
    if (isBookMode(cropMode)) {
        const auto side = getSheetSideForBookImageInfo();
        if (!scannedIndex || !side) return std::nullopt;
        return QStringLiteral("%1-%2.raw").arg(*scannedIndex).arg(*side);
    }
    if (cropMode == CropModeType::cutPaper && !cutImageInfos.empty() && cutImageInfos.front().imageIndex &&
        *cutImageInfos.front().imageIndex >= 1)
        return QStringLiteral("%1-1.raw").arg(*cutImageInfos.front().imageIndex);
    return std::nullopt;
}

// cleanPath resolves ".." in the text before the prefix is compared. With parent "/a/rec", the
// path "../rec2/x" becomes "/a/rec2/x" and is refused, because the comparison includes the slash
// after "rec". An empty path is refused too, since it comes out as the root itself.
std::optional<QString> QVHCBookInfoPlist::qvoFileURL(const QString& parent, const QString& path) const {
    const QString root = QDir::cleanPath(parent);
    const QString full = QDir::cleanPath(root + u'/' + path);
    struct stat st {};
    // Below the record's folder by whole components; the file itself no link.
    if (QDir::isAbsolutePath(path) || !full.startsWith(root + u'/') ||
        ::lstat(QFile::encodeName(full).constData(), &st) != 0 || S_ISLNK(st.st_mode)) {
        QVLOG_WARN("path is not exists in bookInfo_*.plist. path=%s", qUtf8Printable(path));
        return std::nullopt;
    }
    return full;
}

// An empty result means there was nothing to place, and update doesn't count it as a failure. A
// code means that placing was tried or that the name was lacking.
std::optional<ActionErr> QVHCBookInfoPlist::updateRaw(const ImageInfo& e, const QString& parent,
                                                      const QString& rawPath,
                                                      const std::optional<QString>& fname) {
    const auto stored = value(e, "Original Image Path");
    if (!stored) return std::nullopt;
    const auto src = qvoFileURL(parent, *stored);
    if (!src) return std::nullopt;
    // Tested only after the source is found, so an entry without a raw image reports no naming
    // error.
    if (!fname) return ActErr_InvalidFileName;
    const QString to = rawPath + u'/' + *fname;
    const ActionErr code =
        QVHCFileHandler::linkOrCopy(*src, to, true, [&] { return getFileType(*src) == ImportFileType::jpg; });
    // The record is pointed at the new place only after success; on failure the entry keeps the
    // path it had.
    if (code == ActErr_OK) setValue(e, "Original Image Path", to);
    return code;
}

// Works like updateRaw, but each entry has its own target, named after its image index: 2 gives
// "2.dat". The suffix test is case-sensitive.
std::optional<ActionErr> QVHCBookInfoPlist::updateDat(const ImageInfo& e, const QString& parent,
                                                      const QString& rawPath) {
    const auto stored = value(e, "Book Model Info");
    if (!stored) return std::nullopt;
    const auto src = qvoFileURL(parent, *stored);
    if (!src) return std::nullopt;
    // A model without a page number has no name to take: it is left out.
    if (!e.imageIndex) return std::nullopt;
    const QString to = rawPath + QStringLiteral("/%1.dat").arg(*e.imageIndex);
    const ActionErr code =
        QVHCFileHandler::linkOrCopy(*src, to, true, [&] { return QFileInfo(*src).suffix() == u"dat"; });
    if (code == ActErr_OK) setValue(e, "Book Model Info", to);
    return code;
}

// Keeps the source's own file name, so entries that name the same result file share one target.
std::optional<ActionErr> QVHCBookInfoPlist::updateResultFile(const ImageInfo& e, const QString& parent,
                                                             const QString& resultPath) {
    const auto stored = value(e, "Result File Path");
    if (!stored) return std::nullopt;
    const auto src = qvoFileURL(parent, *stored);
    if (!src) return std::nullopt;
    const QString to = resultPath + u'/' + QFileInfo(*src).fileName();
    ActionErr code = ActErr_OK;
    // A file already at the target is taken as it is and the entry is still pointed at it, so the
    // second of two entries sharing a result file succeeds without another copy.
    if (!QFileInfo::exists(to)) code = QVHCFileHandler::linkOrCopy(*src, to, true, {});
    if (code == ActErr_OK) setValue(e, "Result File Path", to);
    return code;
}

// The target's name is chosen by linkOrCopyThumbnail and comes back in placed. If that stays
// empty, the stored path is left alone even when the code is ActErr_OK.
std::optional<ActionErr> QVHCBookInfoPlist::updateThumb(const ImageInfo& e, const QString& parent,
                                                        const QString& thumbPath) {
    const auto stored = value(e, "Preview Image Path");
    if (!stored) return std::nullopt;
    const auto src = qvoFileURL(parent, *stored);
    if (!src) return std::nullopt;
    std::optional<QString> placed;
    const ActionErr code = QVHCFileHandler::linkOrCopyThumbnail(*src, thumbPath, placed, true);
    if (code == ActErr_OK && placed) setValue(e, "Preview Image Path", *placed);
    return code;
}

void QVHCBookInfoPlist::update(const QString& parent, const QString& rawPath, const QString& thumbPath,
                               const QString& profilePath, RawConvertError& errInfo) {
    // Other modes, and a record without any, end here before anything is written to the folders.
    if (!isBookMode(cropMode) && cropMode != CropModeType::cutPaper) {
        errInfo.raw.push_back(ActErr_InfoError);
        return;
    }
    // The settings file comes first: if it can't be made, no image file is placed. The body is
    // tested as well because the insert below and setValue both dereference it.
    const auto settings = QVHCImgScanSettingPlist(QStringLiteral("QvhImgScanSettings.plist"))
                              .createAndSave(imgScan, profilePath);
    if (!settings || !body_) {
        QVLOG_ERROR("Scanned Settings file make failed.");
        errInfo.raw.push_back(ActErr_InfoError);
        return;
    }
    body_->insert(QStringLiteral("Scanned Settings"), *settings);
    imgScannedSettingsURL = settings;
    // Formed once for the whole record. It depends on the lifted fields alone, which the loop
    // below doesn't change.
    const auto fname = rawFileName();
    const QByteArray raw = rawPath.toUtf8();
    const bool cut = cropMode == CropModeType::cutPaper;
    // A failure is noted and the loop goes on, so one bad file doesn't keep the others from being
    // placed. setValue changes body_ and not these vectors, so iterating over them stays valid.
    for (const ImageInfo& e : cut ? cutImageInfos : bookImageInfos) {
        // Cut paper takes only the result file and thumbnail steps.
        if (!cut) {
            if (const auto c = updateRaw(e, parent, rawPath, fname); c && *c != ActErr_OK) {
                QVLOG_ERROR("%s, raw file failed.", raw.constData());
                errInfo.raw.push_back(*c);
            }
            if (const auto c = updateDat(e, parent, rawPath); c && *c != ActErr_OK) {
                QVLOG_ERROR("%s, dat file failed.", raw.constData());
                errInfo.dat.push_back(*c);
            }
        }
        // Failures of result files are counted with the raw ones, as RawConvertError has no list
        // for them.
        if (const auto c = updateResultFile(e, parent, rawPath + QStringLiteral("/ResultFiles"));
            c && *c != ActErr_OK) {
            QVLOG_ERROR("%s, result file failed.", raw.constData());
            errInfo.raw.push_back(*c);
        }
        if (const auto c = updateThumb(e, parent, thumbPath); c && *c != ActErr_OK) {
            QVLOG_WARN("%s, thumbnail file failed.", raw.constData());
            errInfo.thumb.push_back(*c);
        }
    }
}

namespace {

// Walks lists and dictionaries to any depth and returns a changed copy; dictionary keys are left
// as they are.
QVariant relocated(const QVariant& v, const QString& from, const QString& to) {
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString text = v.toString();
        // The slash keeps a sibling with a longer name out. From "/tmp/a" to "/x/b", the text
        // "/tmp/a/3-2.raw" loses its first 6 characters and becomes "/x/b/3-2.raw", while
        // "/tmp/ab/c" stays unchanged.
        if (text == from || text.startsWith(from + u'/')) return to + text.mid(from.size());
        return v;
    }
    case QMetaType::QVariantList: {
        QVariantList list = v.toList();
        for (QVariant& item : list)
            item = relocated(item, from, to);
        return list;
    }
    case QMetaType::QVariantMap: {
        QVariantMap map = v.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            it.value() = relocated(it.value(), from, to);
        return map;
    }
    default:
        return v;
    }
}

} // namespace

// Covers the settings path twice, in the body and in imgScannedSettingsURL, so the two keep naming
// the same file. qvoBookInfoURL still names the file that was read.
void QVHCBookInfoPlist::relocate(const QString& from, const QString& to) {
    if (from == to) return;
    if (body_) body_ = relocated(*body_, from, to).toMap();
    if (imgScannedSettingsURL) imgScannedSettingsURL = relocated(*imgScannedSettingsURL, from, to).toString();
}

bool QVHCBookInfoPlist::write(const QString& path) const {
    if (!body_) return false;
    // Renaming over a file asks for write permission on the folder, not on the file, so without
    // this test a read-only record would be replaced.
    if (QFileInfo::exists(path) && !QFileInfo(path).isWritable()) return false;
    // The temporary file lies in the target's own folder, so the rename stays within one file
    // system and swaps the record in a single step. The random part keeps two writers from sharing
    // a name.
    const QString temp = QFileInfo(path).path() + QStringLiteral("/.") + QFileInfo(path).fileName() + u'.' +
                         QUuid::createUuid().toString(QUuid::Id128);
    if (!qv::plist::writePlist(temp, *body_, qv::plist::Format::Xml) ||
        std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        // Reached when either step fails; the target then still has its former content.
        QFile::remove(temp);
        return false;
    }
    return true;
}

} // namespace qv::reg
