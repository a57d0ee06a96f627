// The OCR language table against a handler library that answers with the packages a test writes.

#include "qv/profiles/OCRLanguages.h"
#include "../../model/tests/LogCapture.h"
#include "qv/Paths.h"
#include "qv/plist/QtPlist.h"

#include <gtest/gtest.h>

#include <QThread>

#include <cstdlib>

#include "qv/testing/TestEnv.h"

using namespace qv::profiles;
using qv::profiles::testing::LogCapture;

namespace {

class OCRLanguages : public ::testing::Test {
protected:
    void SetUp() override {
        // INFO lines are written only at log level 4 or more.
        const std::string dir = qv::paths::suiteSupportDir();
        qv::paths::ensureDir(dir);
        qv::plist::writePlist(QString::fromStdString(dir + "/QVLog.plist"), QVariantMap{{"LogLevel", 5}},
                              qv::plist::Format::Xml);
        qv::log::resetLogLevelCache();
        m_packages = QString::fromStdString(qv::testing::makeTempDir("ocr")) + "/packages.plist";
        ::setenv("QV_FAKE_OCR_PACKAGES", m_packages.toLocal8Bit().constData(), 1);
    }
    void TearDown() override {
        releaseOCRHandle();
        ::unsetenv("QV_LIBRARY_DIR");
        ::unsetenv("QV_FAKE_OCR_PACKAGES");
    }
    void useFake() { ::setenv("QV_LIBRARY_DIR", QV_FAKE_OCR_DIR, 1); }
    void usePackages(const QVariantList& languages, int infoError = 0) {
        ASSERT_TRUE(qv::plist::writePlist(m_packages,
                                          QVariantMap{{"Languages", languages}, {"InfoError", infoError}},
                                          qv::plist::Format::Binary));
    }
    static QVariantMap language(int id, const QString& name, QVariant marker, int sdk = 0, int libocr = 0) {
        QVariantMap m{{"ID", id}, {"Name", name}, {"SDKLanguageID", sdk}, {"LIBOCR_ID", libocr}};
        if (marker.isValid()) m.insert("bMarkerOCR", marker);
        return m;
    }
    QString m_packages;
};

} // namespace

TEST_F(OCRLanguages, WithoutTheLibraryNothingIsOffered) {
    ::setenv("QV_LIBRARY_DIR", qv::testing::makeTempDir("nolib").c_str(), 1);
    LogCapture log;
    EXPECT_EQ(languageCount(), 0);
    EXPECT_FALSE(languageInfoWithID(1041));
    EXPECT_FALSE(isLanguagePackInstall(1041));
    EXPECT_EQ(getLibOcrIDbyLanguageID(1041), 0);
    EXPECT_TRUE(createOCRLanguagesInfoByMarker(false).isEmpty());
    EXPECT_FALSE(isOCRHandleLoaded());
    const QStringList info = log.at(4);
    EXPECT_EQ(info.size(), 5); // one per lookup: each tries again
    for (const QString& l : info)
        EXPECT_TRUE(l.contains("loadOCRHandle:QvSvcOCRHandler.dylib is not exist."));
}

TEST_F(OCRLanguages, LookupsAndTheMenuList) {
    useFake();
    usePackages({
        language(1041, "Japanese", 1, 17, 3), language(1033, "English", 0, 9, 1),
        language(7, "Unmarked", QVariant()),       // no bMarkerOCR: never listed
        language(8, "Two", 2),                     // listed, marker false
        language(0, "Zero", 1),                    // id 0: not listed
        QVariantMap{{"ID", 9}, {"bMarkerOCR", 1}}, // no name
    });
    EXPECT_EQ(languageCount(), 6);
    EXPECT_TRUE(isOCRHandleLoaded());
    EXPECT_EQ(getLanguageIDByLanguageSDKID(9), 1033);
    EXPECT_EQ(getLanguageIDbyLibOcrID(3), 1041);
    EXPECT_EQ(getSDKIDbyLibOcrID(3), 17);
    EXPECT_EQ(getLibOcrIDbyLanguageID(1033), 1);
    EXPECT_EQ(languageMarkerOCRWithID(1041), 1);
    EXPECT_EQ(languageMarkerOCRWithID(5555), 0);
    EXPECT_TRUE(isLanguagePackInstall(1041));
    EXPECT_TRUE(languageCheckID(1041));

    const QVariantList all = createOCRLanguagesInfoByMarker(false);
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].toMap(),
              (QVariantMap{{"ID", qint64(1041)}, {"Name", "Japanese"}, {"bMarkerOCR", true}}));
    EXPECT_EQ(all[1].toMap().value("bMarkerOCR"), QVariant(false));
    EXPECT_EQ(all[2].toMap().value("ID").toInt(), 8);
    EXPECT_EQ(all[2].toMap().value("bMarkerOCR"), QVariant(false));
    const QVariantList marked = createOCRLanguagesInfoByMarker(true);
    ASSERT_EQ(marked.size(), 2);
    EXPECT_EQ(marked[1].toMap().value("ID").toInt(), 8);
    EXPECT_EQ(cachedOCRLanguagesInfoByMarker(false), all);
}

TEST_F(OCRLanguages, LibraryErrorsAreLoggedAndPassedOn) {
    useFake();
    usePackages({language(1041, "Japanese", 1)}, -7);
    LogCapture log;
    EXPECT_TRUE(languageInfoWithID(1041).has_value());
    EXPECT_FALSE(languageInfoWithID(-1));
    const QStringList errors = log.at(1);
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].contains("languageInfoWithID:get language info failed, errorCode = -7"));
    EXPECT_TRUE(errors[1].contains("errorCode = -1"));
}

TEST_F(OCRLanguages, ReleaseThenLookupLoadsAgain) {
    useFake();
    usePackages({language(1041, "Japanese", 1)});
    EXPECT_EQ(languageCount(), 1);
    EXPECT_EQ(cachedOCRLanguagesInfoByMarker(false).size(), 1);
    releaseOCRHandle();
    EXPECT_FALSE(isOCRHandleLoaded());
    usePackages({language(1041, "Japanese", 1), language(1033, "English", 1)});
    EXPECT_EQ(cachedOCRLanguagesInfoByMarker(false).size(), 2); // the cache went with the old load
    EXPECT_TRUE(isOCRHandleLoaded());
}

TEST_F(OCRLanguages, ConcurrentLookupsAndReleases) {
    useFake();
    usePackages({language(1041, "Japanese", 1)});
    std::atomic<int> found{0};
    QList<QThread*> threads;
    for (int t = 0; t < 4; ++t) {
        threads << QThread::create([&, t] {
            for (int i = 0; i < 50; ++i) {
                if (t == 0 && i % 10 == 0) releaseOCRHandle();
                if (isLanguagePackInstall(1041)) ++found;
            }
        });
        threads.last()->start();
    }
    for (QThread* t : threads) {
        t->wait();
        delete t;
    }
    EXPECT_EQ(found.load(), 200);
}
