#pragma once

// Recognition results kept for the recognition of stored pages. What a scan's pipeline read on a
// side is what the recognition of the stored page would read again when the engine, the languages
// asked for, the recognition mode and the page image are the same: the scan keeps each side's result
// under a key made of all of them, and the recognition of a stored page takes it instead of reading
// the page again. A result is never served for another key; an entry that does not read back whole
// is dropped and the page is read again.
//
// Entries are files in a 0700 folder of the suite's cache folder, one per key, written under a
// temporary name and renamed; entries older than a day are dropped when a new one is kept.

#include "qvh/OCRLanguagePack.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

namespace qvh {

// The language id that leaves the choice to the engine.
constexpr int kAutomaticLanguage = 99;

// What the recognition is asked, in the suite's language ids.
struct RecognitionRequest {
    int ocrMode = 0;        // 0 document, 1 business card, 2 receipt
    int ocrLang = 0;        // the language of the titles and meta information
    int searchableLang = 0; // the language of the text: the one it was read in, or 99 for the engine's choice
    int direction = 0;      // the turn correction: 0 none, -1 the engine turns the page
};

// What a page's recognition gave: its OCR result file and the values it reports.
struct KeptRecognition {
    QByteArray ocrResult; // the OCR result file
    std::array<QString, 4> titles;
    int year = 0, month = 0, day = 0;
    int language = 0; // the language the engine judged (framework code)
};

// The identity of a page image as its file stores it: a digest of a PDF page's one image (its
// samples or JPEG data, size, depth and turn) or of a JPEG file's bytes; empty when the page has no
// such image or the file cannot be read.
QByteArray pageImageDigest(const QString& path, int pageIndex, const QString& password);

// The key of a page's recognition: the engine (its libraries and recognition data), the installed
// language packs, the request and the image digest; empty when the digest is.
QByteArray recognitionKey(const RecognitionRequest& request, const QC_OCRPACK_INFO& packs,
                          const QByteArray& imageDigest);

// Keeps a result under its key. False when it could not be written.
bool keepRecognition(const QByteArray& key, const KeptRecognition& result);
// The result kept under the key; none when there is none or it is damaged (then it is removed).
std::optional<KeptRecognition> keptRecognition(const QByteArray& key);
// Removes the entry of the key (a result that turned out unusable).
void dropRecognition(const QByteArray& key);

// The folder of the entries.
QString recognitionReuseFolder();

} // namespace qvh
