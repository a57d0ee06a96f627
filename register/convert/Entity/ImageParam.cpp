/*
 * Moves scan parameters between a keyed archive and the ImageParam struct, and turns such a record
 * into a settings property list on disk. One macro table pairs the ordinary fields with their
 * coder operations, and decode and encode both expand it, so the two directions use the same keys.
 * Decoding checks ranges and yields either a whole record or none. For the settings file,
 * createAndSave looks up the document OCR language, has settings build the dictionary, then writes
 * it under a temporary name and renames it into place.
 */
#include "Entity/ImageParam.h"

#include "SettingsLookups.h"

#include "qv/plist/Archive.h"
#include "qv/plist/QtPlist.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cstdio>
#include <limits>
#include <type_traits>

namespace qv::reg {

namespace {

// The coder operation a field is archived with, which is separate from its C++ type. Bool and
// Double pick their own conversions in readField; the other three share the integer path, where
// only Int32 changes the accepted range.
enum class Op { Bool, Int, Int32, Int64, Double };

// Reads one field of the archive's dictionary form by its coder operation; false for a value the
// field cannot hold.
template <typename T> bool readField(const QVariantMap& form, const char* key, Op op, T& out) {
    const QVariant v = form.value(QLatin1String(key));
    // Success without touching the output, so the field keeps the default the caller's struct gave
    // it.
    if (!v.isValid()) return true; // missing: zero
    if (op == Op::Bool) {
        const auto b = qv::plist::variantAsBool(v);
        if (!b) return false;
        out = T(*b);
        return true;
    }
    if (op == Op::Double) {
        const auto d = qv::plist::variantAsReal(v);
        if (!d) return false;
        out = T(*d);
        return true;
    }
    // The template is also instantiated for double fields, and this test keeps the integer range
    // code out of that instantiation. A floating-point field listed with an integer operation
    // would fall through to the final false.
    if constexpr (std::is_integral_v<T>) {
        const auto n = qv::plist::variantAsInteger(v);
        if (!n) return false;
        // Limits are compared in 64 bits, so a number is refused before the cast could wrap it.
        // For a uint8_t field 255 passes, while 256 and -1 fail; the top of uint32_t, 4294967295,
        // also fits in qint64.
        const qint64 lo = qint64(std::numeric_limits<T>::min()), hi = qint64(std::numeric_limits<T>::max());
        // The unsigned 32-bit fields other than the file format travel as signed 32-bit numbers.
        const qint64 top = op == Op::Int32 && !std::numeric_limits<T>::is_signed ? qint64(INT32_MAX) : hi;
        // With Int32 on a uint32_t field, 2147483647 is accepted and 2147483648 is not. The file
        // format uses Int64 and so may go up to 4294967295.
        if (*n < lo || *n > top) return false;
        out = T(*n);
        return true;
    }
    return false;
}

} // namespace

// Each name serves as both the struct member and, stringized, the archive key, so renaming a
// member here changes the archive format. The operation has to suit the member's type. _bDarkMode
// is left out because its bool member is stored as an integer; decode and encode handle it by
// hand.
#define QVHC_IMAGE_PARAM_FIELDS(X)                                                                           \
    X(_bDoubleFace, Bool)                                                                                    \
    X(_uiResoMode, Int)                                                                                      \
    X(_ulPaperLength, Int32)                                                                                 \
    X(_ucColorMode, Int)                                                                                     \
    X(_ucMonoLevel, Int)                                                                                     \
    X(_bBlankSkip, Bool)                                                                                     \
    X(_bEraseShadow, Bool)                                                                                   \
    X(_bMukihosei, Bool)                                                                                     \
    X(_bKatamuki, Bool)                                                                                      \
    X(_uiGammaConvType, Int)                                                                                 \
    X(_iOCRLang, Int32)                                                                                      \
    X(_bOCRRun, Bool)                                                                                        \
    X(_u32PageSizeCode, Int32)                                                                               \
    X(_uiMixedPaperSizeSupport, Int)                                                                         \
    X(_dPaperSizeLength, Double)                                                                             \
    X(_dPaperSizeWidth, Double)                                                                              \
    X(_nUniteProcType, Int32)                                                                                \
    X(_bUniteImage, Bool)                                                                                    \
    X(_ucCompressQTbl, Int32)                                                                                \
    X(_uiBizCardCompressQTbl, Int32)                                                                         \
    X(_uiCardMode, Int)                                                                                      \
    X(_u32CSPageSizeCode, Int32)                                                                             \
    X(_uiFileFormat, Int64)                                                                                  \
    X(_bRBT, Bool)                                                                                           \
    X(_iRBTParam, Int32)                                                                                     \
    X(_u8USMParam, Int)                                                                                      \
    X(_u8ContentsCorrect, Int)                                                                               \
    X(_u8ScanMode, Int)

std::optional<ImageParam> ImageParam::decode(const QByteArray& archive) {
    const auto form = qv::plist::unarchiveRecord(archive, {QString::fromLatin1(kTypeTag)});
    if (!form) return std::nullopt;
    ImageParam p;
    bool ok = true;
// The readField call stands before "&& ok" so that it runs for every field; once one has failed,
// ok stays false whatever follows.
#define QVHC_READ(name, op) ok = readField(*form, #name, Op::op, p.name) && ok;
    QVHC_IMAGE_PARAM_FIELDS(QVHC_READ)
#undef QVHC_READ
    // The one truth value archived as an integer: true exactly for 1.
    const QVariant dark = form->value(QStringLiteral("_bDarkMode"));
    if (dark.isValid()) {
        const auto n = qv::plist::variantAsInteger(dark);
        // A value that is present but can't be read as an integer rejects the whole record,
        // whereas a readable one other than 1, such as 2, just gives false.
        if (!n) return std::nullopt;
        p._bDarkMode = *n == 1;
    }
    if (!ok) return std::nullopt;
    return p;
}

QByteArray ImageParam::encode() const {
    QVariantMap form;
// Each branch is wrapped in QVariant to give the conditional one common type. The qlonglong cast
// makes uint8_t members go out as numbers and keeps large uint32_t values positive.
#define QVHC_WRITE(name, op)                                                                                 \
    form.insert(QStringLiteral(#name), Op::op == Op::Bool     ? QVariant(bool(name))                         \
                                       : Op::op == Op::Double ? QVariant(double(name))                       \
                                                              : QVariant(qlonglong(name)));
    QVHC_IMAGE_PARAM_FIELDS(QVHC_WRITE)
#undef QVHC_WRITE
    form.insert(QStringLiteral("_bDarkMode"), _bDarkMode ? 1 : 0);
    // The tag is the same one decode accepts, which lets an encoded record be read back.
    return qv::plist::archiveRecord(QString::fromLatin1(kTypeTag), form);
}

QVariantMap QVHCImgScanSettingPlist::settings(const ImageParam& p, int64_t ocrLanguage) {
    // "File Format" counts from 1 where the archive counts from 0; the largest archived value
    // stays as it is.
    const qlonglong format =
        p._uiFileFormat == UINT32_MAX ? qlonglong(p._uiFileFormat) : qlonglong(p._uiFileFormat) + 1;
    // Value types matter here: "Searchable" and "Escan" are stored as booleans, while the other
    // switches are integers 0 or 1. Both OCR language entries come from the argument, not from the
    // record's own _iOCRLang. Entries with literal values are the same for every record.
    const QVariantMap group{
        {"File Format", format},
        {"File Split", 0},
        {"CompressQTbl", qlonglong(p._ucCompressQTbl)},
        {"Scan Mode", 0},
        {"Color Mode", int(p._ucColorMode)},
        {"Resolution", int(p._uiResoMode)},
        {"Mono Level", int(p._ucMonoLevel)},
        {"Katamuki hosei", p._bKatamuki ? 1 : 0},
        {"Muki hosei", 0},
        {"Blank Skip", 0},
        {"Bleed Through", p._bRBT ? 1 : 0},
        {"Moji Kukiri", int(p._uiGammaConvType)},
        {"Searchable", false},
        {"Searchable OCR Lang", qlonglong(ocrLanguage)},
        {"Get Title", 0},
        {"Scan Date Format", 0},
        {"Custom Title", QString()},
        {"OCR Lang", qlonglong(ocrLanguage)},
        {"Escan", p._u8ScanMode == 1},
    };
    QVariantMap root;
    for (const char* key : {"Device Type",
                            "Log Mode",
                            "Delete File Mode",
                            "Log Image Mode",
                            "Connect Mode",
                            "Lang ID",
                            "Best Depth Function",
                            "Long Paper Crop",
                            "Page Size",
                            "Custom Paper Size Height",
                            "Custom Paper Size Width",
                            "A3 Process Mode",
                            "A3 Page Size Composit",
                            "A3 Page Size Crop",
                            "Book Mode",
                            "Paper Type",
                            "Multi Crop",
                            "Confirm Mode",
                            "Locale Info",
                            "Remove Streak"})
        root.insert(QLatin1String(key), 0);
    for (const char* key : {"Device Serial", "Save Folder", "Application"})
        root.insert(QLatin1String(key), QString());
    root.insert(QStringLiteral("A3 Auto Merge"), false);
    root.insert(QStringLiteral("Document Mode"), 1);
    root.insert(QStringLiteral("Contents Correct"), int(p._u8ContentsCorrect));
    root.insert(QStringLiteral("Dark Mode"), p._bDarkMode ? 1 : 0);
    // The four document kinds get identical copies of the group, so a record's values apply
    // whichever kind is used.
    for (const char* key : {"Document Settings", "Card Settings", "Receipt Settings", "Photo Settings"})
        root.insert(QLatin1String(key), group);
    return root;
}

std::optional<QString> QVHCImgScanSettingPlist::createAndSave(const std::optional<ImageParam>& data,
                                                              const QString& folder) const {
    // Without a record, neither the OCR language lookup nor the disk is touched.
    if (!data) return std::nullopt;
    const QVariantMap root = settings(*data, getOCRLanguageFromSettingFile(QVContentType::Doc));
    const QString target = folder + u'/' + filename;
    // An existing file wins over the record: its path is returned as a success and its content is
    // not compared.
    if (QFileInfo::exists(target)) return target;
    // The temporary file sits in the target's own folder, so the rename stays within one directory
    // and a partly written file never bears the final name. The random UUID keeps simultaneous
    // writers from sharing a temporary file.
    const QString temp =
        folder + QStringLiteral("/.") + filename + u'.' + QUuid::createUuid().toString(QUuid::Id128);
    // The rename is tried only after a successful write. Either failure leads to the same cleanup,
    // which removes whatever was left under the temporary name.
    if (!qv::plist::writePlist(temp, root, qv::plist::Format::Xml) ||
        std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(temp);
        return std::nullopt;
    }
    return target;
}

} // namespace qv::reg
