// Every page file of a real library opens as the outside tools see it: page counts and sizes as
// pdfinfo gives them, page rasters as pdfimages lists them, JPEG sizes and resolutions as identify
// reads them. (The main road's stored PDF is checked the same way by the road's own test.)

#include "OpensAsTheToolsSee.h"

#include <qv/testing/LibraryFixture.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ViewerLibraryFiles, EveryPageFileOpensAsTheToolsSeeIt) {
    QTemporaryDir root;
    QString error;
    const auto library = qv::testing::LibraryFixture::make(root.path(), &error, true);
    ASSERT_TRUE(library) << qPrintable(error);
    int pdfs = 0, jpegs = 0;
    for (const qv::testing::LibraryContent& c : library->contents()) {
        if (c.fileType == 1) {
            pageviewertest::expectPdfOpensAsTheToolsSeeIt(c.fullPath);
            ++pdfs;
        } else if (c.fileType == 2) {
            pageviewertest::expectJpegOpensAsTheToolsSeeIt(c.fullPath);
            ++jpegs;
        }
    }
    EXPECT_GT(pdfs, 0);
    EXPECT_GT(jpegs, 0);
}
