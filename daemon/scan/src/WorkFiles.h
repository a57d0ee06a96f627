#pragma once

// The files of a scan run on disk: the run's work folder, the output names, putting processed
// files in place of the plain ones, and the crop-information files the server leaves behind.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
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
