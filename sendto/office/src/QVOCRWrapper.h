#pragma once

// The conversion core of the office-document programs: the document languages and their package
// check over the language-package handler, the PDF check, the binding of the OCR wrapper libocrhub
// (loaded at run time from the suite's library folder) and the conversion of a list of PDFs.

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

namespace qv::office {

// Per-file error codes of the error list.
enum OfficeFileError {
    kErrNameTooLong = 10,
    kErrConvertFailed = 11,
    kErrPasswordSkipped = 12,
    kErrNotMadeBySuite = 13,
    kErrDiskFull = 14,
    kErrNoMemory = 15,
};

// Results of the PDF check.
enum PdfCheck { kPdfOk = 0, kPdfUnreadable = 11, kPdfLocked = 12, kPdfForeign = 13 };

// ---- languages ----

// The wrapper's id of an application language id; 0 for an unknown one.
int convertLangIdForRAVODA(int languageId);
// The language of the program's own localisation.
int getLocalLanguageId();
// The user's document language: the first preferred language when installed, else the program's,
// else English (10).
int getDefaultLagOCR();
// 0 the packages are fine; 1 no language at all (no English package); 2 base and language package
// fail; 3 base package fails; 4 the language is not installed.
int doBasePakageCheck(int languageId);
// The installed languages keyed by their decimal id: {"ID", "Name", "Icon" when there is one}.
QVariantMap getAllOCRLanguage();

// Opens the PDF (with `password` when not empty); for a PDF made by the suite calls `handler` with
// its creator, producer and page count. One of PdfCheck.
int isPdfCreatedByQuvindra(const QString& path, const QString& password,
                           const std::function<void(const QString&, const QString&, int)>& handler = {});

// ---- the wrapper library ----

class QVHOcr {
public:
    ~QVHOcr() { Free(); }
    // Loads libocrhub from the suite's library folder unless loaded, and initialises it.
    void Load();
    // Finalises and unloads it.
    void Free();
    static void callBack(int (*progress)(int, int));
    // -1 for a missing argument or entry point; else the wrapper's result.
    int doFileExport(const QString& file, const QString& password, const QString& exportPath,
                     const QString& settingPath, int overWriteFlag, int type, int lang, int pageCount);
    QString getExportFilePath() const;
    QString getErrorMessageForPDFExport() const;
    bool isLoaded() const { return pOCRHandle != nullptr; }

private:
    void* symbol(const char* name) const;
    void* pOCRHandle = nullptr;
};

class QVOCRWrapper {
public:
    using PageProgress = std::function<int(int current, int total)>;
    struct Handlers {
        std::function<void(int index)> process;
        // The password answer for a locked file: {"ActionType": 1 with "Password", 2 cancel, 3 skip}.
        std::function<QVariantMap(const QString& path)> password;
        std::function<int()> cancelMode; // 0 running, 1 paused, 2 cancelled
        std::function<void(const QVariantList& errors, bool cancelled, const QVariantList& successes)>
            didFinish;
        // Opens a produced document; whether it opened.
        std::function<bool(const QString& path)> open;
    };

    static QVOCRWrapper& shared();
    void setCallBack(PageProgress handle);
    // Converts the files one after the other on the calling thread; see the program's main flow.
    void exportFiles(const QStringList& filePaths, const QString& settingPath,
                     const QVariantList& exportFileList, const QVariantList& fileAttributes,
                     bool isDeleteScanFile, bool isOpenFile, int langId, const Handlers& handlers);
    int pageProgress(int current, int total);

private:
    PageProgress _funcCallBack;
    QVHOcr _ocr;
};

} // namespace qv::office
