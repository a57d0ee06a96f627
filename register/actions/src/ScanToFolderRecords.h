#pragma once

// What a send-to program reports back after a scan: the user's final titles, folders and dropped
// files of each registered content (scan-to-folder and scan-to-home) or of each saved file of a
// scan that registered nothing, and the plans the file layer makes of them. The plans of one
// request keep the request's order.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <utility>

namespace qv::reg {

// The reported change of one registered content of a scan-to-folder hand-off.
struct STFContentData {
    QString contentID;
    QString title;
    QString newFolderPath;
    QStringList delPaths;
    QStringList modifyPaths;
    std::optional<QDateTime> photoDate;
    bool isRotate = false;
};

// Where the files of one content whose title or folder changes go.
struct STFMoveData {
    QString title;
    QString newFolderPath;
    bool isOutManaged = false;
    QStringList newFileNames;
    bool isFileNameChanged = true;
    QStringList oldFilePaths;
    QStringList newFilePaths; // index-aligned with oldFilePaths
    QStringList delpathsWithScanToXXX;
    bool isFileEditOrTitleChange = false;
};
using STFMoveList = QList<std::pair<QString, STFMoveData>>; // content id to plan, request order
using STFPhotoList = QList<std::pair<QString, STFContentData>>;

// The reported change of one saved file of a scan that registered nothing.
struct STFDBNotRegInfo {
    QStringList filePaths; // zero or one path
    QString newTitle;
    QString oldTitle;
    QString oldSaveFolderPath;
    QString newSaveFolderPath;
    int64_t customFigure = -1;
};

// The reported change of one content of a scan-to-home hand-off.
struct STQVDazuDataInfo {
    QString contentID;
    QString title;
    QString saveFolderPath;
    int64_t docTypeStatus = 0;
    QStringList delPaths;
    QStringList modifyPaths;
    QVariantMap receiptMetaInfo;
};

struct STQVDazuMoveData {
    QString title;
    QStringList oldFilePaths;
    QStringList newFilePaths;
    int64_t docTypeStatus = 0;
    bool isTitleChanged = false;
    QStringList delpathsWithScanToXXX;
    QVariantMap receiptMetaInfo;
};
using STQVDazuMoveList = QList<std::pair<QString, STQVDazuMoveData>>;

// Titles, names and paths compare equal when their canonical forms are.
inline bool sameCanonicalText(const QString& a, const QString& b) {
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}
inline bool containsCanonical(const QStringList& list, const QString& s) {
    for (const QString& e : list)
        if (sameCanonicalText(e, s)) return true;
    return false;
}

} // namespace qv::reg
