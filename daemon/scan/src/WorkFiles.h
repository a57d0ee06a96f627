#pragma once

// The files of a scan run on disk: the run's work folder, the output names, putting processed
// files in place of the plain ones, and the crop-information files the server leaves behind.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace qv::resident::scan {

// A new work folder below `base`: the first free "ScanProc%.3d" ("ScanProc%.4d" from 1000 on),
// created 0700 (an existing name is never reused). Empty on failure.
QString makeWorkFolder(const QString& base);

// Renames repeated names in place: runs of paths equal without regard to case keep their first
// path; its k-th repetition becomes the first path without its last four characters plus
// "%.3d.pdf" of k - 1 (x.pdf, X.PDF, x.pdf -> x.pdf, x000.pdf, x001.pdf).
void validateSearchablePDFNameArray(QStringList* paths);

// The hidden name beside `target` under which its new content is staged: ".Quvindra_" + its name.
QString stagedPathFor(const QString& target);

// Puts `replacement` in place of `target` with one rename over it (same folder or file system):
// the target is never deleted first, so a failure keeps the original. A replacement on another
// file system is first copied beside the target under a hidden name. True when the target now
// holds the replacement's content; on failure the original and the replacement are kept.
bool replaceFile(const QString& replacement, const QString& target);

// The searchable-PDF finish of a run: for each final file, a processed file of the same name in
// the processed folder replaces it (replaceFile). Returns the number of files replaced.
int putProcessedFilesInPlace(const QStringList& finalFiles, const QString& processedFolder);

// The PDF keywords as they are written: each loses white space and line ends around it, empty ones
// are dropped, and together they hold at most 255 characters (the one that crosses is cut).
QStringList trimKeywords(const QStringList& keywords);

// ---- keywords and creator through the helper program
// Results of the keyword step besides 0: not enough disk space or a result that could not be put in
// place; the attribute list could not be written (kRunFailure's value); the helper failed.
inline constexpr int32_t kKeywordsNoSpace = 85;
inline constexpr int32_t kKeywordsListFailed = int32_t(0xF0000001u);
inline constexpr int32_t kKeywordsHelperFailed = -1;
// How long the helper may take for one file before it is stopped and the step fails.
inline constexpr std::chrono::milliseconds kMarkerPDFBound{std::chrono::minutes(10)};

// Whether a file lies on the system disk: everything but the files on the user and network volumes
// the volumes layer knows (removable drives and shares mounted below /media, /run/media, /mnt or a
// recorded root).
bool checkFileIsInSystemDisk(const QString& path);

// The helper program QVCreateMarkerPDF beside the running program (QV_CREATE_MARKER_PDF_PATH
// overrides it).
QString createMarkerPDFProgram();

// Runs the helper with the source PDF, the attribute list and the output path, without a shell, and
// waits for it at most `bound`: 0, or -1 (logged with the exit status) when it fails, cannot be
// started, crashes or is stopped at the bound.
int32_t writeToURLByProcess(const QString& output, const QString& source, const QString& attributeList,
                            const QString& program = createMarkerPDFProgram(),
                            std::chrono::milliseconds bound = kMarkerPDFBound);

// The creator text written into a PDF: its own "Creator" when it has one, else "Quvindra Manager"
// followed by the scanner's model tag (GetCommentWithHardWareType).
QString creatorTextForPDF(const QString& pdfPath, const QString& modelTag);

// The steps of the keyword step that touch the disk or start the helper; an empty member does the
// real thing (tests replace them).
struct PDFKeywordSteps {
    std::function<qint64(const QString& path)> freeSpace; // free bytes of the path's file system
    std::function<bool(const QString& path)> isInSystemDisk;
    std::function<int32_t(const QString& output, const QString& source, const QString& attributeList)>
        writeByProcess;
    std::function<bool(const QString& from, const QString& to)> move;   // to another folder
    std::function<bool(const QString& from, const QString& to)> rename; // over a file, same folder
    QString resultFolder; // where the helper writes a copy for another volume (default: work folder)
};

// Writes the trimmed keywords and the creator into a PDF through the helper. The attribute list goes
// into the temporary folder "MarkerOCRFiles" under the PDF's name with the extension "plist". A
// searchable-PDF run (isDoSearchablePDF 1) and a PDF on the system disk are rewritten in place by
// the helper (which writes beside the file and renames over it); a PDF on another volume gets a
// copy written in the work folder, moved beside it under ".Quvindra_" and renamed over it, with
// one retry; the original stays whenever a step fails. 0; kKeywordsNoSpace when the work folder's
// disk has less than three times the PDF's size free or the copy could not be put in place;
// kKeywordsListFailed; kKeywordsHelperFailed. Without a temporary folder nothing is done (0).
int32_t addKeyWordsToPDF(const QStringList& keywords, const QString& filePath, int32_t isDoSearchablePDF,
                         const QString& modelTag, const PDFKeywordSteps& steps = {});

// The PDF files a content file of the image server names ("ImgPath" of its "ScanDataArray"), in
// order: only existing files whose canonical path lies inside `workFolder` (the run's work folder,
// where the server writes them); any other path is logged and left out.
QStringList pdfFilesOfContent(const QString& contentFile, const QString& workFolder);

// ---- crop information
// Orders crop-information plist paths by the number after "CropInfo_" (names without one last).
QStringList sortCropInfoPaths(QStringList paths);

// Deletes the files a crop-information plist names, then the plist, but only files whose
// canonical path lies inside one of `allowedRoots` (the run's work folders); a named path outside
// them is left and logged. False when the plist cannot be read or a deletion fails.
bool cleanCropInfoFiles(const QString& plistPath, const QStringList& allowedRoots);

// The page model of an opened book and its fixed-size file form.
struct BookModelData {
    static constexpr int kMaxPoints = 6000;
    static constexpr size_t kFileLength = 384068;
    std::array<int32_t, 6> controlX{};
    std::array<int32_t, 6> controlY{};
    std::array<std::vector<double>, 4> curveX; // each at most kMaxPoints values
    std::array<std::vector<double>, 4> curveY;
    std::array<uint8_t, 4> curveFlag{};
};
// The file form; empty when a curve has more than kMaxPoints points or its x and y differ in length.
QByteArray encodeBookModel(const BookModelData& model);
// nullopt for data of another length or with a count outside 0..kMaxPoints.
std::optional<BookModelData> decodeBookModel(const QByteArray& data);

} // namespace qv::resident::scan
