#pragma once
// Page files made by the suite's own PDF maker and page generator, borrowed from a small library
// made once per test program: one single-page PDF and two JPEGs.

#include "qv/testing/LibraryFixture.h"
#include "qv/testing/TestEnv.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace qv::reg::testing {

struct PageSources {
    QString pdf;
    QStringList jpegs;
    static const PageSources& get() {
        static const PageSources s = [] {
            PageSources out;
            const QString root = QString::fromStdString(qv::testing::makeTempDir("sources"));
            QString error;
            auto f = qv::testing::LibraryFixture::make(root, &error);
            EXPECT_TRUE(f) << error.toStdString();
            if (!f) return out;
            for (const auto& c : f->contents()) {
                if (c.fileType == 1 && out.pdf.isEmpty() && c.pages == 1) out.pdf = c.fullPath;
                if (c.fileType == 2 && out.jpegs.size() < 2) out.jpegs << c.fullPath;
            }
            return out;
        }();
        return s;
    }
};

} // namespace qv::reg::testing
