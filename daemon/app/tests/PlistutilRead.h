#pragma once

// Reads a property-list file back with plistutil, as an outside reader sees it.

#include "qv/plist/QtPlist.h"

#include <QProcess>
#include <QString>
#include <QVariantMap>

#include <gtest/gtest.h>

// The file as plistutil reads it, back in XML.
inline QVariantMap readWithPlistutil(const QString& path) {
    QProcess p;
    p.start("plistutil", {"-i", path, "-f", "xml", "-o", "-"});
    EXPECT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return qv::plist::fromPlistData(p.readAllStandardOutput()).toMap();
}
