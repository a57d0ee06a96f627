/*
 * Shared helpers for the tests: they make folders, files and pictures on disk and build file and
 * content records with fixed default values. The functions are inline because several test sources
 * include this header.
 */
#pragma once

#include "QVHExchangeData/QVHContentInfo.h"

#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

namespace qvhtest {

inline QString tempDir(const char* prefix = "x") {
    return QString::fromStdString(qv::testing::makeTempDir(prefix));
}

// Makes missing parent folders and replaces an existing file. The bytes are on disk at return
// because f closes when it goes out of scope.
inline void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

// An unreadable file and an empty one both give an empty array.
inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeJpeg(const QString& path, int width, int height, QColor colour = Qt::blue) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(path, "JPEG")) << path.toStdString();
}

// A refreshed file record of an existing file.
inline QVHFileInfoRef fileRecord(const QString& path, const QString& objectID = QString(),
                                 QVHFileType type = QVHFileType::jpeg) {
    auto f = QVHFileInfo::make(objectID.isEmpty() ? std::nullopt : std::optional<QString>(objectID), 0, 0,
                               type, QDateTime(), qvh::fileURLWithPath(path, false), 1);
    // Refreshing a missing file throws, so such a record keeps size 0, number 0 and no date.
    if (QFileInfo::exists(path)) f->refresh();
    return f;
}

// An empty tmpSave gives an empty URL, not the current folder. The working folder name starts
// unset until createDummyFileFor() picks one.
inline QVHContentInfoRef content(const QString& tmpSave, std::vector<QVHFileInfoRef> subs = {},
                                 const QString& title = QStringLiteral("Minutes")) {
    return QVHContentInfo::make(QStringLiteral("C-1"), QVHContentType::document, title, QDateTime(),
                                QDateTime(), QUrl(), nullptr, std::move(subs), QVHSaveType::saveAs,
                                tmpSave.isEmpty() ? QUrl() : qvh::fileURLWithPath(tmpSave, true),
                                std::nullopt);
}

} // namespace qvhtest
