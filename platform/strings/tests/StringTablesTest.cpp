// The string tables as a program sees them: the language picked from the preferred languages, English
// for what a table lacks, an empty text (logged once) for a key without any, and a damaged or missing
// table reported once with English in its place.

#include "qv/strings/LocalizedString.h"

#include "qv/LogSink.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMutex>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace qv::strings;

namespace {

QMutex g_linesMutex;
QStringList g_lines;

void collect(int, const char*, const char*, int, const char* format, va_list args) {
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    QMutexLocker lock(&g_linesMutex);
    g_lines << QString::fromUtf8(text);
}

int linesContaining(const QString& part) {
    QMutexLocker lock(&g_linesMutex);
    int n = 0;
    for (const QString& line : g_lines)
        n += line.contains(part) ? 1 : 0;
    return n;
}

class StringTables : public ::testing::Test {
protected:
    void SetUp() override {
        qv::logsink::bind(collect);
        const char* share = std::getenv("QV_SHARE_DIR");
        savedShare_ = share ? share : "";
    }
    void TearDown() override {
        if (savedShare_.empty())
            ::unsetenv("QV_SHARE_DIR");
        else
            ::setenv("QV_SHARE_DIR", savedShare_.c_str(), 1);
        selectLanguage({QStringLiteral("en-US")});
        qv::logsink::bind(nullptr);
    }
    // A share folder of the test's own, holding only what the case puts there.
    QString ownShareFolder() {
        const QString share = QString::fromStdString(qv::testing::makeTempDir("share"));
        ::setenv("QV_SHARE_DIR", share.toUtf8().constData(), 1);
        QDir().mkpath(tableFolder());
        return share;
    }
    std::string savedShare_;
};

} // namespace

TEST_F(StringTables, PicksTheFirstShippedLanguageAndFillsItsGapsWithEnglish) {
    ASSERT_TRUE(shippedLanguages().contains("ja"));
    struct Case {
        QStringList preferred;
        QString language, appLanguage;
    } cases[] = {
        {{"ja-JP"}, "ja", "japanese"},
        {{"fr-FR", "ja-JP", "en-US"}, "ja", "japanese"}, // no French table: the next one
        {{"en-GB", "ja-JP"}, "en", "english"},           // English first wins
        {{"de-DE", "pt-BR"}, "en", "english"},           // nothing shipped: English
        {{}, "en", "english"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preferred.join(',').toStdString());
        EXPECT_EQ(selectLanguage(c.preferred), c.language);
        EXPECT_EQ(currentLanguage(), c.language);
        EXPECT_EQ(localizedString("IDS_AppLanguage"), c.appLanguage);
        // The Japanese table lacks this one; English fills it.
        EXPECT_EQ(localizedString("IDS_Title_Button_Cancel"), "Cancel");
    }
}

TEST_F(StringTables, AKeyWithoutTextGivesAnEmptyLabelAndIsLoggedOnce) {
    const QString key = QStringLiteral("IDS_NoSuchKeyForTheTest");
    EXPECT_FALSE(hasLocalizedString(key));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(localizedString(key), QString());
    EXPECT_EQ(linesContaining(key), 1);
    EXPECT_TRUE(hasLocalizedString("IDS_Title_Button_Cancel"));
    EXPECT_EQ(localizedString(static_cast<const char*>(nullptr)), QString());
    EXPECT_EQ(localizedString(QString()), QString());
}

TEST_F(StringTables, ADamagedOrMissingTableIsReportedOnceAndEnglishIsUsed) {
    // Missing: the install has no Japanese table.
    ownShareFolder();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(selectLanguage({"ja-JP"}), "en");
        EXPECT_EQ(localizedString("IDS_AppLanguage"), "english");
    }
    const QString path = tableFolder() + "/Localizable_ja.qm";
    EXPECT_EQ(linesContaining(path + " is missing"), 1);

    // Damaged: bytes that are not a compiled table.
    QFile damaged(path);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a string table\n");
    damaged.close();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(selectLanguage({"ja"}), "en");
        EXPECT_EQ(localizedString("IDS_Title_Button_Cancel"), "Cancel");
    }
    EXPECT_EQ(linesContaining(path + " is damaged"), 1);
}
