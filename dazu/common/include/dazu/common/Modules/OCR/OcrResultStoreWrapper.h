#pragma once

// The OCR result-file library bound at run time, only to free page results, and two text utilities
// over page results that need no library.

#include <QMap>
#include <QString>

#include <QList>

#include <cstdint>
#include <mutex>

struct _OcrPageResults;

namespace qv::dazu {

class OcrResultStoreWrapper {
public:
    // What freeing returns when the library or its free function cannot be had.
    static constexpr int32_t kLibraryUnavailable = -4960;

    OcrResultStoreWrapper();
    ~OcrResultStoreWrapper();
    OcrResultStoreWrapper(const OcrResultStoreWrapper&) = delete;
    OcrResultStoreWrapper& operator=(const OcrResultStoreWrapper&) = delete;

    // Where the library is loaded from; the suite's library folder by default.
    QString dylibPath() const;
    void setDylibPath(const QString& path);

    // Binds the library when a file is at dylibPath; a library once loaded stays loaded for the
    // process and is shared by every wrapper.
    void openDylib();
    // Lets go of the binding; the library itself stays loaded.
    void closeDylib();
    bool isLoaded() const;

    // Frees what the page record holds (not the record itself) through the library: its result, or
    // kLibraryUnavailable (logged) when the library or its free function is missing.
    int32_t freeOcrPageResults(_OcrPageResults* results);

    // The first non-blank text of each requested line type in the first block of `results`, with
    // spaces and tabs cut from both ends. A null record, a record without blocks or lines, or a
    // bad count gives an empty map.
    static QMap<int32_t, QString> parseOcrPageResults(const _OcrPageResults* results,
                                                      const QList<int32_t>& types);
    // Replaces every carriage return, line feed and line separator by one space.
    static void replaceLineSeparatorCharacter(QString* string);

    // The library's default place: libOcrResultStore.so in the suite's library folder.
    static QString defaultDylibPath();

private:
    mutable std::mutex mutex_;
    void* handle_ = nullptr;
    QString dylibPath_;
};

} // namespace qv::dazu
