#pragma once

// Reads a property-list file back with plistutil, as an outside reader sees it. The reader runs as
// a spawned child (not QProcess), so the thread checker's view of the test stays sound.

#include "qv/plist/QtPlist.h"
#include "qv/testing/ChildProcess.h"

#include <QString>
#include <QVariantMap>

#include <gtest/gtest.h>

// The file as plistutil reads it, back in XML.
inline QVariantMap readWithPlistutil(const QString& path) {
    qv::testing::ChildProcess p;
    EXPECT_TRUE(p.start("plistutil", {"-i", path, "-f", "xml", "-o", "-"}));
    EXPECT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);
    return qv::plist::fromPlistData(p.takeOutput()).toMap();
}
