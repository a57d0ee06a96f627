// The OCR language lookups without the handler library, and the language list's filter.

#include "OCRLanguages.h"

#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace qv::resident::scan;

TEST(OCRLanguages, WithoutTheHandlerLibraryNoLanguageIsInstalled) {
    // The library is loaded once per process: this is the only test here that loads it.
    ::setenv("QV_LIBRARY_DIR", qv::testing::makeTempDir("nolib").c_str(), 1);
    EXPECT_FALSE(loadOCRHandleModule());
    EXPECT_FALSE(languageCheckPakage());
    EXPECT_EQ(languageCount(), 0);
    EXPECT_FALSE(isLanguagePackInstall(10));
    EXPECT_EQ(getLibOcrIDbyLanguageID(10), 0);
    EXPECT_TRUE(createOCRLanguagesInfoByMarker(false).isEmpty());
    ::unsetenv("QV_LIBRARY_DIR");
}

TEST(OCRLanguages, ListKeepsNamedLanguagesAndFiltersByMarker) {
    const QVariantList records{
        QVariantMap{{"ID", 10}, {"Name", "A"}, {"bMarkerOCR", 1}, {"Icon", "a.png"}},
        QVariantMap{{"ID", 11}, {"Name", "B"}, {"bMarkerOCR", 0}},
        QVariantMap{{"ID", 12}, {"bMarkerOCR", 1}},               // no name
        QVariantMap{{"ID", 0}, {"Name", "Z"}, {"bMarkerOCR", 1}}, // not a real language
        QVariantMap{{"ID", 13}, {"Name", "C"}},                   // no marker value
    };
    const QVariantList all = languageEntries(records, false);
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].toMap(),
              (QVariantMap{{"ID", 10}, {"Name", "A"}, {"bMarkerOCR", true}, {"Icon", "a.png"}}));
    EXPECT_EQ(all[1].toMap(), (QVariantMap{{"ID", 11}, {"Name", "B"}, {"bMarkerOCR", false}}));
    const QVariantList marker = languageEntries(records, true);
    ASSERT_EQ(marker.size(), 1);
    EXPECT_EQ(marker[0].toMap().value("ID"), 10);
}
