/*
 * Frees the OCR engine's result records through a library bound at run time, and turns such
 * records into trimmed texts by line type. The free function is looked up at each call, with the
 * library opened first if need be. The path and the handle share one mutex; parsing touches
 * neither and needs no library.
 */
#include "dazu/common/Modules/OCR/OcrResultStoreWrapper.h"

#include "KeptLibrary.h"
#include "QVLog/QVLog.h"
#include "ocrhub/OcrResults.h"

#include <dlfcn.h>

#include <climits>

namespace qv::dazu {

namespace {

using FreeFn = int (*)(_OcrPageResults*);

// Spaces and tabs; line breaks are kept.
bool isBlank(QChar c) {
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimBlanks(const QString& s) {
    qsizetype begin = 0, end = s.size();
    while (begin < end && isBlank(s.at(begin)))
        ++begin;
    while (end > begin && isBlank(s.at(end - 1)))
        --end;
    return s.mid(begin, end - begin);
}

// The line's text, read no further than its own character count; code points that are not
// Unicode scalar values are dropped.
QString lineText(const _OcrLineResults& line) {
    QString text;
    // A line without text or with a count of zero or less gives an empty string, which
    // parseOcrPageResults then skips.
    if (line.text == nullptr || line.charCount <= 0) return text;
    for (int32_t i = 0; i < line.charCount; ++i) {
        const auto unit = static_cast<uint32_t>(line.text[i]);
        // A zero ends the text early, even when the count promises more.
        if (unit == 0) break;
        if (unit > 0x10FFFF || (unit >= 0xD800 && unit <= 0xDFFF)) continue;
        const char32_t code = unit;
        text.append(QString::fromUcs4(&code, 1));
    }
    return text;
}

} // namespace

QString OcrResultStoreWrapper::defaultDylibPath() {
    return suiteLibraryFolder() + QLatin1String("/libOcrResultStore.so");
}

OcrResultStoreWrapper::OcrResultStoreWrapper() : dylibPath_(defaultDylibPath()) {}

OcrResultStoreWrapper::~OcrResultStoreWrapper() {
    closeDylib();
}

QString OcrResultStoreWrapper::dylibPath() const {
    std::lock_guard lock(mutex_);
    return dylibPath_;
}

void OcrResultStoreWrapper::setDylibPath(const QString& path) {
    std::lock_guard lock(mutex_);
    // Takes effect at the next load: while a handle is held, openDylib keeps it, so closeDylib has
    // to come in between.
    dylibPath_ = path;
}

void OcrResultStoreWrapper::openDylib() {
    std::lock_guard lock(mutex_);
    if (handle_ != nullptr) return;
    handle_ = loadKeptLibrary(dylibPath_);
}

void OcrResultStoreWrapper::closeDylib() {
    std::lock_guard lock(mutex_);
    // Forgets the handle without unloading, so a call running in the library on another thread is
    // not cut off.
    handle_ = nullptr;
}

bool OcrResultStoreWrapper::isLoaded() const {
    std::lock_guard lock(mutex_);
    return handle_ != nullptr;
}

int32_t OcrResultStoreWrapper::freeOcrPageResults(_OcrPageResults* results) {
    openDylib();
    void* handle = nullptr;
    QString path;
    {
        // Copied under the lock and used after it, so the call into the library does not hold up
        // other threads. If closeDylib came in between, the handle is null and the call reports
        // kLibraryUnavailable.
        std::lock_guard lock(mutex_);
        handle = handle_;
        path = dylibPath_;
    }
    auto release =
        handle != nullptr ? reinterpret_cast<FreeFn>(::dlsym(handle, "FreeMemoryOCRResultFile")) : nullptr;
    if (release == nullptr) {
        QVLOG_ERROR("OCR results not freed: no FreeMemoryOCRResultFile in %s", qPrintable(path));
        return kLibraryUnavailable;
    }
    return release(results);
}

QMap<int32_t, QString> OcrResultStoreWrapper::parseOcrPageResults(const _OcrPageResults* results,
                                                                  const QList<int32_t>& types) {
    QMap<int32_t, QString> found;
    if (results == nullptr || results->blockCount == 0 || results->blockCount > uint32_t(INT32_MAX) ||
        results->arrayBlockResults == nullptr)
        return found;
    // Just the first block is read; the record stays with the caller, who has to free it.
    const _OcrBlockResults& block = results->arrayBlockResults[0];
    if (block.lineCount <= 0 || block.arrayLineResults == nullptr) return found;
    for (int32_t i = 0; i < block.lineCount; ++i) {
        const _OcrLineResults& line = block.arrayLineResults[i];
        // The first line with text wins for its type: if a type 2 line is blank and a later one
        // reads "Tokyo", the result for 2 is "Tokyo".
        if (!types.contains(line.type) || found.contains(line.type)) continue;
        const QString text = trimBlanks(lineText(line));
        if (!text.isEmpty()) found.insert(line.type, text);
    }
    return found;
}

void OcrResultStoreWrapper::replaceLineSeparatorCharacter(QString* string) {
    if (string == nullptr) return;
    // One space for each character, so the length stays the same and a CR LF pair becomes two
    // spaces.
    for (QChar& c : *string)
        if (c == u'\n' || c == u'\r' || c == QChar(0x2028)) c = u' ';
}

} // namespace qv::dazu
