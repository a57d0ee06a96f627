/*
 * Reads a sheet's crop plist into a checked struct, edits its book pages and writes it back whole.
 * read() passes each page list through readCropPage, which rebuilds every page from known keys, so
 * one refused page fails the whole read. The book edits find a page by its "Crop Image Path" and
 * its other half by a shared "Original Image Path". They change the struct in memory only, and a
 * caller has to call write() to keep the result.
 */
#include "CropInfoPlist.h"

#include "qv/plist/QtPlist.h"

#include <QFile>
#include <QSaveFile>

namespace qv::resident::scan {

namespace {

const char* const kPathKeys[] = {"Original Image Path", "Raw Image Path",   "Crop Image Path",
                                 "Preview Image Path",  "Result File Path", "Card Mode Image Path"};
const char* const kCorners[] = {"left upperX",   "left upperY",   "right upperX", "right upperY",
                                "right bottomX", "right bottomY", "left bottomX", "left bottomY"};

bool isString(const QVariant& v) {
    return v.typeId() == QMetaType::QString;
}

// A missing value or one that is not a list counts as no pages, which is no error. nullopt means
// that a page was refused, and read() then gives up the file. An entry that is not a dictionary
// turns into an empty map and so becomes a page of default values.
std::optional<QVariantList> readPages(const QVariant& value, CropPageKind kind) {
    QVariantList out;
    if (value.typeId() != QMetaType::QVariantList) return out;
    for (const QVariant& p : value.toList()) {
        const auto page = readCropPage(p.toMap(), kind);
        if (!page) return std::nullopt;
        out << *page;
    }
    return out;
}

QString pathOf(const QVariant& page, const char* key) {
    return page.toMap().value(QLatin1String(key)).toString();
}

// Both keys are overwritten even when the source lacks them, so the source dictionary must carry
// both paths or the page loses the ones it had.
void setPaths(QVariantMap* page, const QVariantMap& from) {
    page->insert(QStringLiteral("Crop Image Path"), from.value(QStringLiteral("Crop Image Path")));
    page->insert(QStringLiteral("Preview Image Path"), from.value(QStringLiteral("Preview Image Path")));
}

} // namespace

// Builds the page anew instead of editing the input, so keys not named here are dropped and will
// be gone from the file after the next write. Paths that are empty or not strings are left out,
// while the numeric keys get a default so that later code can rely on finding them.
std::optional<QVariantMap> readCropPage(const QVariantMap& in, CropPageKind kind) {
    QVariantMap out;
    for (const char* k : kPathKeys) {
        const QVariant v = in.value(QLatin1String(k));
        if (isString(v) && !v.toString().isEmpty()) out.insert(QLatin1String(k), v);
    }
    const QVariant big = in.value(QStringLiteral("Has Nomiro Big Page"));
    out.insert(QStringLiteral("Has Nomiro Big Page"), qv::plist::variantIsNumber(big) && big.toBool());
    const QVariant dpi = in.value(QStringLiteral("DPI"));
    out.insert(QStringLiteral("DPI"), qv::plist::variantIsNumber(dpi) ? dpi.toInt() : 0);
    // Multi-crop pages carry a rectangle, size and skew and return from this block. The image
    // index further down belongs to book and cut pages alone.
    if (kind == CropPageKind::MultiCrop) {
        QVariantMap rect;
        const QVariant r = in.value(QStringLiteral("Rect"));
        if (r.typeId() == QMetaType::QVariantMap) {
            for (const char* c : kCorners) {
                const QVariant v = r.toMap().value(QLatin1String(c));
                // A "Rect" that is there but lacks a corner, or has one that is not a number,
                // refuses the page. A page with no "Rect" dictionary at all is accepted with all
                // eight values at 0.
                if (!qv::plist::variantIsNumber(v)) return std::nullopt;
                rect.insert(QLatin1String(c), v.toLongLong());
            }
        } else {
            for (const char* c : kCorners)
                rect.insert(QLatin1String(c), 0);
        }
        out.insert(QStringLiteral("Rect"), rect);
        const QVariant size = in.value(QStringLiteral("Paper Result Size"));
        out.insert(QStringLiteral("Paper Result Size"),
                   qv::plist::variantIsNumber(size) ? size.toULongLong() : 0ULL);
        const QVariant skew = in.value(QStringLiteral("Skew"));
        out.insert(QStringLiteral("Skew"), qv::plist::variantIsNumber(skew) ? skew.toDouble() : 0.0);
        return out;
    }
    const QVariant index = in.value(QStringLiteral("Image Index"));
    // Widened to 64 bits so that the "no index" value stays 4294967295; in a signed 32-bit number
    // it would turn into -1.
    out.insert(QStringLiteral("Image Index"),
               qv::plist::variantIsNumber(index) ? qint64(index.toUInt()) : qint64(kNoImageIndex));
    if (kind == CropPageKind::Book) {
        const QVariant position = in.value(QStringLiteral("Image Position Type"));
        out.insert(QStringLiteral("Image Position Type"),
                   qv::plist::variantIsNumber(position) ? position.toInt() : 0);
        const QVariant model = in.value(QStringLiteral("Book Model Info"));
        if (isString(model) && !model.toString().isEmpty())
            out.insert(QStringLiteral("Book Model Info"), model);
    }
    return out;
}

// Four keys are required: device type, scanned index, scan settings and crop mode. The page lists
// and the three flags may be missing and then read as empty and false. The path is kept in
// plistFilePath, which write() neither uses nor stores.
std::optional<CropInfoPlist> CropInfoPlist::read(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    const QVariant v = qv::plist::readPlist(path);
    if (v.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariantMap m = v.toMap();
    CropInfoPlist p;
    p.plistFilePath = path;
    const QVariant device = m.value(QStringLiteral("Device Type"));
    const QVariant index = m.value(QStringLiteral("Scanned Index"));
    const QVariant settings = m.value(QStringLiteral("Scanned Settings"));
    const QVariant mode = m.value(QStringLiteral("Crop Mode"));
    if (!qv::plist::variantIsNumber(device) || !qv::plist::variantIsNumber(index) || !isString(settings) ||
        !qv::plist::variantIsNumber(mode))
        return std::nullopt;
    p.deviceType = device.toUInt();
    p.scannedIndex = index.toUInt();
    p.scanSettingPath = settings.toString();
    p.cropMode = mode.toUInt();
    const auto crops = readPages(m.value(QStringLiteral("Crop Image Info")), CropPageKind::MultiCrop);
    const auto books = readPages(m.value(QStringLiteral("Book Image Info")), CropPageKind::Book);
    const auto cuts = readPages(m.value(QStringLiteral("Cut Image Info")), CropPageKind::Cut);
    if (!crops || !books || !cuts) return std::nullopt;
    p.cropImageInfo = *crops;
    p.bookImageInfo = *books;
    p.cutImageInfo = *cuts;
    // A flag that is missing or not a number reads as false instead of failing the file.
    auto flag = [&](const char* k) {
        const QVariant f = m.value(QLatin1String(k));
        return qv::plist::variantIsNumber(f) && f.toBool();
    };
    p.editedConfirm = flag("Edited Confirm");
    p.face = flag("Face");
    p.isValid = flag("IsValid");
    return p;
}

bool CropInfoPlist::write(const QString& path) const {
    if (path.isEmpty()) return false;
    QVariantMap m{{QStringLiteral("Device Type"), qint64(deviceType)},
                  {QStringLiteral("Scanned Index"), qint64(scannedIndex)},
                  {QStringLiteral("Crop Mode"), qint64(cropMode)},
                  {QStringLiteral("Edited Confirm"), editedConfirm},
                  {QStringLiteral("Face"), face},
                  {QStringLiteral("IsValid"), isValid},
                  {QStringLiteral("Crop Image Info"), cropImageInfo},
                  {QStringLiteral("Book Image Info"), bookImageInfo},
                  {QStringLiteral("Cut Image Info"), cutImageInfo}};
    // The key is left out for an empty path. read() requires it, so a plist that is to be read
    // again needs a settings path here.
    if (!scanSettingPath.isEmpty()) m.insert(QStringLiteral("Scanned Settings"), scanSettingPath);
    bool ok = false;
    const QByteArray data = qv::plist::toPlistData(m, qv::plist::Format::Xml, &ok);
    if (!ok) return false;
    // The data goes to a temporary file that replaces the target at commit(). Returning earlier,
    // on a failed open or a short write, discards the temporary file and leaves the old plist as
    // it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) return false;
    return file.commit();
}

void CropInfoPlist::removeBookPage(const QString& cropPath) {
    for (int i = 0; i < bookImageInfo.size(); ++i)
        if (pathOf(bookImageInfo[i], "Crop Image Path") == cropPath) {
            bookImageInfo.removeAt(i);
            break;
        }
    // Tested whether or not a page was removed, so a call on an already empty list also clears
    // isValid.
    if (bookImageInfo.isEmpty()) isValid = false;
}

// Works on the first page with the crop path and does nothing when there is none. Position 0 is a
// whole spread, 1 its left page and 2 its right page.
void CropInfoPlist::detachBookPage(const QString& cropPath, const QVariantMap& left,
                                   const QVariantMap& right) {
    for (int i = 0; i < bookImageInfo.size(); ++i) {
        if (pathOf(bookImageInfo[i], "Crop Image Path") != cropPath) continue;
        QVariantMap page = bookImageInfo[i].toMap();
        const int position = page.value(QStringLiteral("Image Position Type")).toInt();
        // A whole spread becomes two entries side by side. A list of spread A and page B turns
        // into A left with position 1, A right with position 2, then B, so the reading order is
        // kept.
        if (position == 0) {
            QVariantMap copy = page;
            copy.remove(QStringLiteral("Card Mode Image Path")); // the archived copy has none
            setPaths(&page, left);
            page.insert(QStringLiteral("Image Position Type"), 1);
            setPaths(&copy, right);
            copy.insert(QStringLiteral("Image Position Type"), 2);
            bookImageInfo[i] = page;
            bookImageInfo.insert(i + 1, copy);
            return;
        }
        // The page is already a half, so no entry is added. It takes the paths of its own side,
        // and the loop below gives the other side's paths to the first other half cut from the
        // same original.
        setPaths(&page, position == 1 ? left : right);
        bookImageInfo[i] = page;
        const QString original = pathOf(page, "Original Image Path");
        for (int j = 0; j < bookImageInfo.size(); ++j) {
            if (j == i) continue;
            QVariantMap other = bookImageInfo[j].toMap();
            const int p = other.value(QStringLiteral("Image Position Type")).toInt();
            if (pathOf(other, "Original Image Path") != original || (p != 1 && p != 2)) continue;
            setPaths(&other, p == 1 ? left : right);
            bookImageInfo[j] = other;
            break;
        }
        return;
    }
}

// The page with the crop path becomes the whole spread at position 0, and all other book pages of
// the same original image are removed. Either half can be named, and the merged page keeps the
// other values of the half that was named.
void CropInfoPlist::mergeBookPage(const QString& cropPath, const QVariantMap& whole) {
    for (int i = 0; i < bookImageInfo.size(); ++i) {
        if (pathOf(bookImageInfo[i], "Crop Image Path") != cropPath) continue;
        QVariantMap page = bookImageInfo[i].toMap();
        setPaths(&page, whole);
        page.insert(QStringLiteral("Image Position Type"), 0);
        bookImageInfo[i] = page;
        const QString original = pathOf(page, "Original Image Path");
        // Walks from the end so that a removal does not shift entries still to be visited. When
        // the removed entry lies before the merged page, i moves down with it: merging by the half
        // at 3 removes the one at 2, and the merged page is then at 2.
        for (int j = int(bookImageInfo.size()) - 1; j >= 0; --j)
            if (j != i && pathOf(bookImageInfo[j], "Original Image Path") == original) {
                bookImageInfo.removeAt(j);
                if (j < i) --i;
            }
        return;
    }
}

// A plist that cannot be read is skipped and the rest are still stamped. Each file is read and
// rewritten whole, so keys that read() does not keep are lost on the way.
bool stampCropMode(const QStringList& paths, uint32_t cropMode) {
    bool result = true;
    for (const QString& path : paths) {
        auto plist = CropInfoPlist::read(path);
        if (!plist) {
            result = false;
            continue;
        }
        plist->cropMode = cropMode;
        result = plist->write(path);
    }
    return result;
}

// At 09:07:02 the stem ends in 090702; if that name is taken, "_001" is tried, then "_002". The
// name is only tested and no file is created, so two calls within the same second return the same
// path until the first file exists.
QString newBookModelPath(const QString& folder, const QDateTime& now) {
    const QDate d = now.date();
    const QTime t = now.time();
    const QString stem = folder + u'/' +
                         QString::asprintf("%d%.2d%.2d%.2d%.2d%.2d", d.year(), d.month(), d.day(), t.hour(),
                                           t.minute(), t.second());
    QString path = stem + QStringLiteral(".dat");
    for (int n = 1; QFile::exists(path); ++n)
        path = stem + QString::asprintf("_%.3d.dat", n);
    return path;
}

} // namespace qv::resident::scan
