/*
 * Turns a page image and what is asked of the recognition into a SHA-256 key, and stores or looks
 * up a recognition result in a file named by that key. A caller takes the image digest first,
 * builds the key from it, then looks up or keeps a result. An empty byte array stands for failure
 * along this path: no digest gives no key, and an empty key neither finds, writes nor removes
 * anything. A stored entry carries its own key and a digest of its payload, and both are checked
 * before the fields are read. Apart from the engine identity and the once-only cleanup, which are
 * held per process, the state is in the files.
 */
#include "RecognitionReuse.h"

#include "qvh/OCRLanguagePack.h"
#include "qvh/ServerUtils.h"

#include "QvSvcPDFMaker/QvSvcPDFMaker.h"
#include "qv/Paths.h"
#include "qv/plist/QtPlist.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QVariantList>
#include <QVariantMap>

#include <openssl/evp.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace qvh {
namespace {

// Entries are dropped after this long: a stored page is recognised soon after its scan, or not by
// way of this store.
constexpr qint64 kEntryLifeSeconds = 24 * 60 * 60;
// The entry layout; a change makes every earlier entry a miss.
constexpr int kEntryVersion = 1;

// A SHA-256 digest made with the system's crypto library, which uses the processor's SHA instructions:
// a page image's samples are megabytes, hashed on every page of a stored document and on every
// scanned side.
class Sha256 {
public:
    Sha256() : ctx_(EVP_MD_CTX_new(), EVP_MD_CTX_free) {
        ok_ = ctx_ != nullptr && EVP_DigestInit_ex(ctx_.get(), EVP_sha256(), nullptr) == 1;
    }
    // A failure sticks: once ok_ is false nothing more is hashed and result() gives an empty
    // array, so callers can add many pieces and check only at the end.
    void addData(QByteArrayView data) {
        ok_ = ok_ && EVP_DigestUpdate(ctx_.get(), data.data(), size_t(data.size())) == 1;
    }
    // The rest of a device's data; false when it cannot be read.
    bool addData(QIODevice* device) {
        QByteArray chunk(1 << 16, Qt::Uninitialized);
        for (qint64 n; (n = device->read(chunk.data(), chunk.size())) > 0;)
            addData(QByteArrayView(chunk.constData(), n));
        // The loop stops both at the end (0) and on a read error (-1); atEnd() tells them apart,
        // so a partly read file does not pass as a whole one.
        return ok_ && device->atEnd();
    }
    // The digest; empty when the library failed.
    QByteArray result() {
        unsigned char md[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (!ok_ || EVP_DigestFinal_ex(ctx_.get(), md, &length) != 1) return {};
        // A finished context takes no more data, so the object gives its digest once and an empty
        // array after that.
        ok_ = false;
        return QByteArray(reinterpret_cast<const char*>(md), int(length));
    }

private:
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx_;
    bool ok_ = false;
};

// Eight bytes in the machine's own byte order, whatever integer type the caller had, so numbers
// added in a row cannot run into each other.
void addNumber(Sha256& h, qint64 n) {
    h.addData(QByteArrayView(reinterpret_cast<const char*>(&n), sizeof n));
}

void addText(Sha256& h, const QString& s) {
    const QByteArray utf8 = s.toUtf8();
    // The length goes first to keep neighbouring texts apart: without it "ab" then "c" would hash
    // the same as "a" then "bc".
    addNumber(h, utf8.size());
    h.addData(utf8);
}

// A file or folder by name, size and modification time.
void addFileIdentity(Sha256& h, const QFileInfo& info) {
    addText(h, info.fileName());
    // A missing file counts as -1, which differs from an empty file's size of 0, so installing or
    // removing an engine library changes the identity.
    addNumber(h, info.exists() ? info.size() : -1);
    addNumber(h, info.exists() ? info.lastModified().toMSecsSinceEpoch() : -1);
}

// What the engine's results depend on besides the request: the OCR wrapper, the own and outside
// engines and the own engine's recognition data. Read once a process: a new build or new data
// installs new files, and a process started after that sees them.
QByteArray engineIdentity() {
    static const QByteArray identity = [] {
        Sha256 h;
        const QDir folder(QFile::decodeName(libraryFolder().c_str()));
        for (const char* name : {"libocrhub.so", "libglyphread.so", "libOPQV.so", "libOcrResultStore.so"})
            addFileIdentity(h, QFileInfo(folder.filePath(QLatin1String(name))));
        const QDir data(folder.filePath(QStringLiteral("glyphread-dic")));
        // Sorted by name because the hash depends on order: the same files listed differently
        // would otherwise give another identity and miss the kept entries.
        for (const QFileInfo& f : data.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
            addFileIdentity(h, f);
        return h.result();
    }();
    return identity;
}

QByteArray sha256(const QByteArray& data) {
    Sha256 h;
    h.addData(data);
    return h.result();
}

QString entryPath(const QByteArray& key) {
    // Hex keeps the name free of separators and other special bytes; a 32-byte key gives 64
    // characters before the extension.
    return recognitionReuseFolder() + u'/' + QString::fromLatin1(key.toHex()) + QStringLiteral(".plist");
}

// Entries older than their life, once a process.
void dropOldEntries() {
    static std::once_flag once;
    std::call_once(once, [] {
        const QDir folder(recognitionReuseFolder());
        // Age is counted from the file's modification time, so reading an entry does not lengthen
        // its life. A run at 10:00 on Tuesday removes files last written before 10:00 on Monday,
        // in UTC.
        const QDateTime oldest = QDateTime::currentDateTimeUtc().addSecs(-kEntryLifeSeconds);
        for (const QFileInfo& f : folder.entryInfoList(QDir::Files | QDir::NoDotAndDotDot))
            if (f.lastModified().toUTC() < oldest) QFile::remove(f.filePath());
    });
}

// The names and types written here must match what recognitionOf reads; a change to one side alone
// makes entries fail to read back, so kEntryVersion has to change with them.
QVariantMap payloadOf(const KeptRecognition& r) {
    QVariantList titles;
    for (const QString& t : r.titles)
        titles << t;
    return {{QStringLiteral("OCRResult"), r.ocrResult}, {QStringLiteral("Titles"), titles},
            {QStringLiteral("Year"), qint64(r.year)},   {QStringLiteral("Month"), qint64(r.month)},
            {QStringLiteral("Day"), qint64(r.day)},     {QStringLiteral("Language"), qint64(r.language)}};
}

std::optional<KeptRecognition> recognitionOf(const QVariantMap& m) {
    KeptRecognition r;
    const QVariant ocr = m.value(QStringLiteral("OCRResult"));
    const QVariant titles = m.value(QStringLiteral("Titles"));
    // Strict on purpose: an empty OCR result or a title count other than four rejects the entry as
    // a whole, so a caller does not get a half-filled result.
    if (ocr.typeId() != QMetaType::QByteArray || ocr.toByteArray().isEmpty() ||
        titles.typeId() != QMetaType::QVariantList || titles.toList().size() != int(r.titles.size()))
        return std::nullopt;
    r.ocrResult = ocr.toByteArray();
    for (size_t i = 0; i < r.titles.size(); ++i) {
        const QVariant t = titles.toList().at(qsizetype(i));
        if (t.typeId() != QMetaType::QString) return std::nullopt;
        r.titles[i] = t.toString();
    }
    int* numbers[] = {&r.year, &r.month, &r.day, &r.language};
    const char* names[] = {"Year", "Month", "Day", "Language"};
    for (size_t i = 0; i < std::size(numbers); ++i) {
        const std::optional<qint64> n = qv::plist::variantAsInteger(m.value(QLatin1String(names[i])));
        // Checked before narrowing to int: 2147483648 is refused here rather than wrapping to a
        // negative number.
        if (!n || *n < INT32_MIN || *n > INT32_MAX) return std::nullopt;
        *numbers[i] = int(*n);
    }
    return r;
}

} // namespace

QString recognitionReuseFolder() {
    const std::string folder = qv::paths::joinPath(qv::paths::cachesDir(), "RecognitionResults");
    qv::paths::ensureDir(folder, 0700);
    return QFile::decodeName(folder.c_str());
}

QByteArray pageImageDigest(const QString& path, int pageIndex, const QString& password) {
    Sha256 h;
    const QString ext = path.section(u'.', -1);
    if (ext.compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0) {
        // A JPEG file has one page, so an index other than 0 gives no digest, as do file types
        // other than PDF and JPEG.
        if (pageIndex != 0 || (ext.compare(QLatin1String("jpg"), Qt::CaseInsensitive) != 0 &&
                               ext.compare(QLatin1String("jpeg"), Qt::CaseInsensitive) != 0))
            return {};
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return {};
        // The label keeps the two kinds of digest apart, so JPEG file bytes and PDF page samples
        // do not share a key.
        addText(h, QStringLiteral("JPEG file"));
        if (!h.addData(&f)) return {};
        return h.result();
    }
    const QByteArray secret = password.toUtf8();
    QvPDFDocumentRef doc = QvPDFDocumentCreateWithPath(QFile::encodeName(path).constData(),
                                                       secret.isEmpty() ? nullptr : secret.constData());
    if (doc == nullptr) return {};
    void* data = nullptr;
    ImageDescriptionHandle_QueltPDFLib desc = nullptr;
    int rotation = 0;
    // The index is checked against the page count first; a bad one takes the same cleanup path
    // below as a failed acquire.
    const int rc = pageIndex >= 0 && pageIndex < QvPDFDocumentGetNumberOfPages(doc)
                       ? QvSvcPDFAcquireImageWithQuartz(doc, pageIndex, &data, &desc, &rotation)
                       : QVPDF_ERR_PAGE_INDEX;
    QByteArray digest;
    if (rc == 0 && data != nullptr && desc != nullptr) {
        const ImageDescription_QueltPDFLib& d = **desc;
        addText(h, QStringLiteral("PDF page image"));
        // The shape is hashed with the samples because the bytes alone do not fix it: 100 by 200
        // and 200 by 100 pixels can have identical data.
        for (qint64 n : {qint64(d.cType), qint64(d.width), qint64(d.height), qint64(d.depth), qint64(d.hRes),
                         qint64(d.vRes), qint64(rotation), qint64(d.dataSize)})
            addNumber(h, n);
        h.addData(QByteArrayView(static_cast<const char*>(data), qsizetype(d.dataSize)));
        digest = h.result();
    }
    // Released whatever the outcome, since a failed call may have set only one of the two; the
    // digest holds its own bytes by now.
    if (data != nullptr) std::free(data);
    if (desc != nullptr) QvSvcPDFDisposeImageDescription(desc);
    QvPDFDocumentRelease(doc);
    return digest;
}

QByteArray recognitionKey(const RecognitionRequest& request, const QC_OCRPACK_INFO& packs,
                          const QByteArray& imageDigest) {
    // No key without the engine's identity either: a result is never served to another engine.
    if (imageDigest.isEmpty() || engineIdentity().isEmpty()) return {};
    Sha256 h;
    addNumber(h, kEntryVersion);
    h.addData(engineIdentity());
    for (bool installed : packs.flags)
        addNumber(h, installed ? 1 : 0);
    // The order is part of the key: text language 1 with title language 2 must not match the
    // reverse. Reordering or adding a field calls for a new kEntryVersion.
    for (int n : {request.ocrMode, request.ocrLang, request.searchableLang, request.direction})
        addNumber(h, n);
    h.addData(imageDigest);
    return h.result();
}

bool keepRecognition(const QByteArray& key, const KeptRecognition& result) {
    // An empty OCR result is refused here because recognitionOf would reject it on reading.
    if (key.isEmpty() || result.ocrResult.isEmpty()) return false;
    dropOldEntries();
    bool ok = false;
    const QByteArray payload = qv::plist::toPlistData(payloadOf(result), qv::plist::Format::Binary, &ok);
    // The digest covers the serialised bytes, and the payload is stored as that same byte block,
    // so the reader can verify it without serialising again.
    const QByteArray digest = sha256(payload);
    if (!ok || digest.isEmpty()) return false;
    const QByteArray entry = qv::plist::toPlistData(QVariantMap{{QStringLiteral("Key"), key},
                                                                {QStringLiteral("Payload"), payload},
                                                                {QStringLiteral("PayloadDigest"), digest}},
                                                    qv::plist::Format::Binary, &ok);
    if (!ok) return false;
    // The entry appears under its final name only at commit(); after a failed or short write the
    // temporary file is discarded and an earlier entry for the key stays as it was.
    QSaveFile file(entryPath(key));
    if (!file.open(QIODevice::WriteOnly) || file.write(entry) != entry.size() || !file.commit()) {
        NSLog("QvhImgProc: the recognition of a page could not be kept for reuse");
        return false;
    }
    return true;
}

std::optional<KeptRecognition> keptRecognition(const QByteArray& key) {
    if (key.isEmpty()) return std::nullopt;
    QFile file(entryPath(key));
    // A file that cannot be opened is an ordinary miss, so it is neither logged nor removed.
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QVariant entry = qv::plist::fromPlistData(file.readAll());
    file.close();
    std::optional<KeptRecognition> result;
    if (entry.typeId() == QMetaType::QVariantMap) {
        const QVariantMap m = entry.toMap();
        const QByteArray payload = m.value(QStringLiteral("Payload")).toByteArray();
        const QByteArray digest = sha256(payload);
        // The stored key must match too: an intact entry lying under another key's file name has a
        // correct payload digest but belongs to a different page or request.
        if (m.value(QStringLiteral("Key")).toByteArray() == key && !digest.isEmpty() &&
            m.value(QStringLiteral("PayloadDigest")).toByteArray() == digest) {
            const QVariant fields = qv::plist::fromPlistData(payload);
            if (fields.typeId() == QMetaType::QVariantMap) result = recognitionOf(fields.toMap());
        }
    }
    if (!result) {
        NSLog("QvhImgProc: a kept recognition does not read back whole: the page is read again");
        dropRecognition(key);
    }
    return result;
}

void dropRecognition(const QByteArray& key) {
    // Without the check an empty key would name the file ".plist" in the folder.
    if (!key.isEmpty()) QFile::remove(entryPath(key));
}

} // namespace qvh
