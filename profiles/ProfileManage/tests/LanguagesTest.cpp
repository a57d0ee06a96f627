// Default OCR languages from the locale and the interface language, and the language lists, over the
// installed OCR language module (the test module answering with the packages a test writes).

#include "../../model/tests/LogCapture.h"
#include "RulesFixture.h"

#include "qv/plist/QtPlist.h"
#include "qv/profiles/OCRLanguages.h"
#include "qv/testing/TestEnv.h"

#include <cstdlib>

using namespace qv::profiles;
using namespace qv::profiles::testing;

namespace {

// The trailing underscore keeps the fixture apart from the enum Languages used beside it. Tests
// write a package list with installed(), choose the region and interface with locale(), then
// question the engine.
class Languages_ : public RulesTest {
protected:
    // The base runs first so that nothing it puts into env can replace the entries taken below.
    void SetUp() override {
        RulesTest::SetUp();
        m_packages = QString::fromStdString(qv::testing::makeTempDir("ocr")) + "/packages.plist";
        ::setenv("QV_FAKE_OCR_PACKAGES", m_packages.toLocal8Bit().constData(), 1);
        ::setenv("QV_LIBRARY_DIR", QV_FAKE_OCR_DIR, 1);
        // Just the lookups behind OCR languages and locale become the real ones; the interface
        // language stays a stub that locale() sets.
        const rules::ProfileEnvironment real = rules::defaultEnvironment();
        env.languageInfoWithID = real.languageInfoWithID;
        env.ocrLanguages = real.ocrLanguages;
        env.preferredLanguages = real.preferredLanguages;
        env.regionCode = real.regionCode;
    }
    // The module handle is released while its variables are still set, so the next test loads its
    // own packages. The default locale belongs to the whole process and would leak into other
    // tests if it were not put back.
    void TearDown() override {
        releaseOCRHandle();
        QLocale::setDefault(QLocale::c());
        ::unsetenv("QV_LIBRARY_DIR");
        ::unsetenv("QV_FAKE_OCR_PACKAGES");
        RulesTest::TearDown();
    }
    // Can be called again within a test. The handle is released after the file is written, so the
    // next query reads the new list. A failed write ends this helper but not the test that called
    // it.
    void installed(std::initializer_list<int> ids) {
        ASSERT_TRUE(qv::plist::writePlist(m_packages, QVariantMap{{"Languages", languageRecords(ids)}},
                                          qv::plist::Format::Binary));
        releaseOCRHandle();
    }
    // Region and interface language are separate inputs to the rules, so a Canadian locale can be
    // paired with a French or an English interface.
    void locale(const char* name, Languages ui = Languages::LAN_EN) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        env.localLanguage = [ui] { return ui; };
    }
    // The order is kept, so the list comparisons check the order of the choices too.
    static QList<qint64> values(const QList<UIInfo>& list) {
        QList<qint64> out;
        for (const UIInfo& i : list)
            out << i.value;
        return out;
    }
    QString m_packages;
};

} // namespace

TEST_F(Languages_, DefaultsByLocaleAndInterface) {
    installed({1, 2, 3, 4, 10, 11, 12, 302});
    struct Case {
        const char* locale;
        Languages ui;
        qint64 docType;
        qint64 expected;
    };
    // The region and the interface work together for receipts: in Canada type 3 gives 1003 with
    // French and 1002 with English. For nl_NL, types 1 and 4 give the installed 302, while type 2
    // gives 10 although 302 is there.
    const Case cases[] = {
        {"zh_TW", Languages::LAN_ZT, 1, 3},    {"fr_CA", Languages::LAN_FR, 3, 1003},
        {"fr_CA", Languages::LAN_FR, 1, 12},   {"en_CA", Languages::LAN_EN, 3, 1002},
        {"nl_NL", Languages::LAN_NL, 1, 302},  {"nl_NL", Languages::LAN_NL, 4, 302},
        {"nl_NL", Languages::LAN_NL, 2, 10},   {"en_NZ", Languages::LAN_EN, 3, 1014},
        {"ja_JP", Languages::LAN_JA, 3, 1015}, {"ja_JP", Languages::LAN_JA, 2, 1},
        {"tr_TR", Languages::LAN_EN, 1, 10},   {"tr_TR", Languages::LAN_EN, 5, 10},
    };
    for (const Case& c : cases) {
        locale(c.locale, c.ui);
        EXPECT_EQ(engine().getDefaultLagOCR(c.docType), c.expected) << c.locale << " " << c.docType;
    }
    // Without the German pack a German document falls back to the interface language, then English.
    installed({1, 10, 12});
    // The interface is French and pack 12 is installed, so 12 wins; with a German interface below,
    // neither step finds a pack and 10 is left.
    locale("de_DE", Languages::LAN_FR);
    EXPECT_EQ(engine().getDefaultLagOCR(1), 12);
    locale("de_DE", Languages::LAN_DE);
    EXPECT_EQ(engine().getDefaultLagOCR(1), 10);
    EXPECT_EQ(engine().getDefaultLagOCR(3), 1014); // the German receipt language is not there either
}

TEST_F(Languages_, NoRegionLogsAndFallsBack) {
    installed({10});
    QLocale::setDefault(QLocale(QLocale::English, QLocale::AnyTerritory));
    env.regionCode = [] { return QString(); };
    // Has to exist before the two queries, as it counts what they log.
    LogCapture log;
    EXPECT_EQ(engine().getDefaultLagOCR(3), 1014);
    EXPECT_EQ(engine().getDefaultLagOCR(1), 10);
    // One message for each of the two queries, so the fallback is reported every time and not just
    // once.
    EXPECT_EQ(log.at(1).filter("not exist Languages info").size(), 2);
}

// These codes are numbered apart from the OCR languages: 12 answers for sv_SE here, while above 12
// is what fr_CA gets for a document. For the eo locale the French interface leads to 7.
TEST_F(Languages_, NetworkFolderLanguage) {
    locale("sv_SE");
    EXPECT_EQ(engine().getDefaultSearchPDFLagOCRForNP(), 12);
    locale("eo", Languages::LAN_FR);
    EXPECT_EQ(engine().getDefaultSearchPDFLagOCRForNP(), 7);
    EXPECT_EQ(NSProfileMethods::convertLanguageCode(17), 5);
    EXPECT_EQ(NSProfileMethods::convertLanguageCode(308), 19);
}

// The installed languages are the input, and each document type filters, orders and frames them in
// its own way.
TEST_F(Languages_, ListsByDocumentType) {
    installed({10, 12});
    const auto& e = engine();
    const QList<UIInfo> all = e.getUIInfoOfAllOCRLanguages();
    ASSERT_EQ(values(all), (QList<qint64>{10, 12}));
    EXPECT_EQ(all.first().title, "Language 10");
    EXPECT_EQ(values(e.getLagOcrListForReceipt(all)),
              (QList<qint64>{1000, 1001, 1002, 1003, 1005, 1009, 1013, 1014, 9999}));
    EXPECT_EQ(values(e.setUIInfoOfLagOcrListByDocType(4, all)), QList<qint64>{});
    // Type 1 puts 99 in front of the installed languages and 9999 behind them, whereas type 4 has
    // no list at all.
    EXPECT_EQ(values(e.setUIInfoOfLagOcrListByDocType(1, all)), (QList<qint64>{99, 10, 12, 9999}));
    EXPECT_EQ(values(e.setUIInfoOfLagOcrListByDocType(3, {})), QList<qint64>{});

    installed({17, 100, 10, 1});
    const QList<UIInfo> more = e.getUIInfoOfAllOCRLanguages();
    // The result follows neither the order of installation nor the numbers: 17, 100, 10, 1 becomes
    // 10, 1 for type 2, which drops 100 and 17, and 10, 1, 100, 17 for type 5.
    EXPECT_EQ(values(e.setUIInfoOfLagOcrListByDocType(2, more)), (QList<qint64>{99, 10, 1, 9999}));
    EXPECT_EQ(values(e.setUIInfoOfLagOcrListByDocType(5, more)), (QList<qint64>{99, 10, 1, 100, 17, 9999}));
}

// Each config takes the default of its own document type: with fr_FR, 12 for type 1 and 1005 for
// the receipt, also in the Word and PowerPoint settings. The PDF language 5 set beforehand stays.
TEST_F(Languages_, TemplateProfilesTakeTheDefaults) {
    installed({10, 12});
    locale("fr_FR", Languages::LAN_FR);
    QVProfile p = profileWith({1, 3});
    p.Configs[0].PDFLagOcr = 5;
    engine().setDefaultLagOcrForTemplateProfile(p);
    EXPECT_EQ(p.Configs[0].PaperLagOcr, 12);
    EXPECT_EQ(p.Configs[0].WordSettings.WordLagOcr, 12);
    EXPECT_EQ(p.Configs[0].PDFLagOcr, 5);
    EXPECT_EQ(p.Configs[1].PaperLagOcr, 1005);
    EXPECT_EQ(p.Configs[1].PowerPointSettings.PPTLagOcr, 1005);
}

TEST_F(Languages_, AvailabilityCallback) {
    installed({10});
    const auto& e = engine();
    // These three need no package, whatever is installed.
    for (qint64 always : {99, 1000, 9999})
        EXPECT_TRUE(e.isLangPackageInstalled(always, 1));
    // 1014 is accepted for document type 3 but not for type 1. 1005 fails even for type 3, since
    // just 10 is installed; the receipt list above has it when 12 is there too.
    EXPECT_TRUE(e.isLangPackageInstalled(1014, 3));
    EXPECT_FALSE(e.isLangPackageInstalled(1014, 1));
    EXPECT_FALSE(e.isLangPackageInstalled(1005, 3));
}
