// Region re-recognition against a fake image framework and a fake OCR result library loaded from a
// library folder of the test: the language tables, the requests the framework gets, the errors, the
// store values of the texts, the page-results parse and the frees, and the worker's hand-over to the
// main thread.
#include "dazu/common/Modules/OCR/OcrResultStoreWrapper.h"
#include "dazu/common/Modules/OCR/QVHOcrController.h"

#include "QVLog/QVLog.h"
#include "ocrhub/OcrResults.h"
#include "qv/profiles/FileCodes.h"
#include "qv/testing/FakeRegionOcr.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>

using namespace qv::dazu;
namespace Key = qv::db::ItemKey;
using qv::db::DocType;
using K = QVHOcrError::ErrorKind;

namespace {

// Gives the tests the one application object that queued calls and event loops depend on. The
// argument count, name and array are static because Qt keeps referring to them for as long as the
// application object lives.
QCoreApplication* app() {
    static int argc = 1;
    static char name[] = "regionocr_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* instance =
        QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    // When another part of the program made the application first, the static stays null and the
    // existing object is returned on each call.
    return instance != nullptr ? instance : QCoreApplication::instance();
}

QString fakesFolder() {
    return QStringLiteral(QV_REGIONOCR_FAKES_DIR);
}

// The handle is not closed, so the function pointers taken from it stay valid for the whole run.
// Opening the same file again gives the library already loaded, which is how these controls and
// the code under test reach the same fake state.
void* fakeLibrary(const char* file) {
    void* handle =
        ::dlopen((fakesFolder() + u'/' + QLatin1String(file)).toUtf8().constData(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(handle, nullptr) << ::dlerror();
    return handle;
}

// Looks one exported function up by name and casts it to the type the caller names. A missing
// symbol is recorded as a test failure, not thrown, so the null pointer is still returned to the
// caller.
template <class F> F bind(const char* file, const char* name) {
    auto f = reinterpret_cast<F>(::dlsym(fakeLibrary(file), name));
    EXPECT_NE(f, nullptr) << name;
    return f;
}

// The fake framework's controls.
struct Fake {
    FakeImgFrmwkResetFn reset = bind<FakeImgFrmwkResetFn>("libQvSvcImgFrmwk.so", "FakeImgFrmwk_Reset");
    FakeImgFrmwkSetInitResultsFn setInitResults =
        bind<FakeImgFrmwkSetInitResultsFn>("libQvSvcImgFrmwk.so", "FakeImgFrmwk_SetInitResults");
    FakeImgFrmwkInitCallsFn initCalls =
        bind<FakeImgFrmwkInitCallsFn>("libQvSvcImgFrmwk.so", "FakeImgFrmwk_InitCalls");
    FakeImgFrmwkResetCallsFn resetCalls =
        bind<FakeImgFrmwkResetCallsFn>("libQvSvcImgFrmwk.so", "FakeImgFrmwk_ResetCalls");
    FakeImgFrmwkLastInitFn lastInit =
        bind<FakeImgFrmwkLastInitFn>("libQvSvcImgFrmwk.so", "FakeImgFrmwk_LastInit");
    FakeImgFrmwkSetAnalyzeFn setAnalyze =
        bind<FakeImgFrmwkSetAnalyzeFn>("libQvSvcImgFrmwk.so", "FakeImgFrmwk_SetAnalyze");
    FakeImgFrmwkAddLineFn addLine =
        bind<FakeImgFrmwkAddLineFn>("libQvSvcImgFrmwk.so", "FakeImgFrmwk_AddLine");
    FakeImgFrmwkCallCountFn callCount =
        bind<FakeImgFrmwkCallCountFn>("libQvSvcImgFrmwk.so", "FakeImgFrmwk_CallCount");
    FakeImgFrmwkLastCallFn lastCall =
        bind<FakeImgFrmwkLastCallFn>("libQvSvcImgFrmwk.so", "FakeImgFrmwk_LastCall");
    FakeImgFrmwkResultsGivenFn resultsGiven =
        bind<FakeImgFrmwkResultsGivenFn>("libQvSvcImgFrmwk.so", "FakeImgFrmwk_ResultsGiven");
    // The free counter lives in the other fake library: the framework fake counts the results it
    // gives and this one counts those released, and the tests compare the two.
    FakeOcrResultStoreFreesFn frees =
        bind<FakeOcrResultStoreFreesFn>("libOcrResultStore.so", "FakeOcrResultStore_Frees");

    // Scripts one line of text for later analyses. The text goes over as UTF-32, so a character
    // outside the basic plane counts as one unit here although it takes two in the QString, and
    // both counts passed are in those units.
    void line(int32_t type, const QString& text, int32_t block = 0) const {
        const QList<uint> units = text.toUcs4();
        addLine(block, type, reinterpret_cast<const uint32_t*>(units.constData()), int32_t(units.size()),
                int32_t(units.size()));
    }
    FakeAreaCall last() const {
        FakeAreaCall c{};
        lastCall(&c);
        return c;
    }
};

// Collects the error lines written while it lives.
struct ErrorLog {
    // The list is static and outlives each object, so it is emptied before the sink is installed.
    // Since list and sink are shared by the process, only one of these objects should live at a
    // time.
    ErrorLog() {
        lines().clear();
        qv::log::setLogSink(&ErrorLog::sink, false);
    }
    // Takes the sink out again, so that later tests do not write into this list.
    ~ErrorLog() { qv::log::setLogSink(nullptr); }
    static QStringList& lines() {
        static QStringList l;
        return l;
    }
    // A plain function without a context argument, which is why the lines are kept in a static
    // list and not in the object.
    static void sink(int level, const char* text) {
        if (level == QVLOG_LEVEL_ERROR) lines() << QString::fromUtf8(text);
    }
};

// Runs region requests against the fakes with an existing image file. The fixture notes both
// counters when it is constructed, and after each test checks that as many page results were freed
// as were given, so each test covers the memory handling too.
class RegionOcr : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QV_LIBRARY_DIR", QV_REGIONOCR_FAKES_DIR, 1);
        app();
        // Drops what an earlier test scripted, because the fake library and its state stay loaded
        // from test to test.
        fake.reset();
        ASSERT_TRUE(dir.isValid());
        image = dir.filePath(QStringLiteral("page.jpg"));
        QFile f(image);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file has to exist, since a missing path is refused before the framework is called.
        // Its content plays no part.
        f.write("not read by the fake");
    }
    void TearDown() override {
        // Every page result the framework gave has been freed once.
        EXPECT_EQ(fake.frees() - freesBefore, fake.resultsGiven() - givenBefore);
    }

    // A business card request without an OCR language, so the automatic choice applies unless a
    // test sets one. The fractional rectangle shows the truncation: its right edge is 10.9 + 100.5
    // = 111.4, sent as 111, and its bottom edge is 20.2 + 40.0 = 60.2, sent as 60.
    QVHOcrPageInfo card(const qv::db::QVItemAttributeKey& key) const {
        QVHOcrPageInfo info;
        info.docType = DocType::bussinessCard;
        info.path = image;
        info.pageNo = 0;
        info.whichItem = key;
        info.recognizeRect = QRectF(10.9, 20.2, 100.5, 40.0);
        return info;
    }
    QVHOcrPageInfo receipt(const qv::db::QVItemAttributeKey& key) const {
        QVHOcrPageInfo info = card(key);
        info.docType = DocType::receipt;
        return info;
    }
    // Runs the call and returns the kind of the error it raises, checking on the way that the
    // error names the expected function. If nothing is raised, the test is marked failed and the
    // unknown kind is returned, as a function with a result cannot use a fatal assertion.
    static QVHOcrError::Kind kindOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const QVHOcrError& e) {
            EXPECT_EQ(e.function(), QStringLiteral("_reRecognizeDetails(with:)"));
            return e.kind();
        }
        ADD_FAILURE() << "nothing raised";
        return K::unknown{};
    }

    Fake fake;
    // These two are initialised through the member above, so they must stay declared after it.
    // They are taken at construction, before SetUp runs.
    int32_t freesBefore = fake.frees();
    int32_t givenBefore = fake.resultsGiven();
    QTemporaryDir dir;
    QString image;
};

// ---- Language tables ----

TEST(RegionOcrLanguages, CardLanguageOfEachOcrLanguage) {
    // Values without a card language give 0. That covers no value at all, numbers outside the
    // ranges such as 99 and 311, and the gap at 303 between two valid neighbours.
    const std::pair<std::optional<qint64>, int32_t> rows[] = {
        {1, 8},     {2, 10},    {3, 9},     {4, 11},    {10, 1},    {11, 3},    {12, 2},    {13, 4},
        {14, 5},    {15, 6},    {16, 7},    {17, 530},  {100, 100}, {200, 310}, {201, 320}, {202, 300},
        {300, 590}, {301, 550}, {302, 540}, {304, 520}, {305, 560}, {306, 570}, {307, 510}, {308, 580},
        {309, 600}, {310, 500}, {99, 0},    {0, 0},     {311, 0},   {303, 0},   {-1, 0},    {std::nullopt, 0},
    };
    for (const auto& [value, code] : rows)
        EXPECT_EQ(QVHOcrPageInfo::toLanguageForCard(value), code) << value.value_or(-999);
}

TEST(RegionOcrLanguages, ReceiptLanguageAndRegionOfEachOcrLanguage) {
    struct Row {
        std::optional<qint64> value;
        int32_t language, region;
    };
    // The region is needed beside the language because several rows share one: 1001 and 1002 both
    // give language 1 but regions 1 and 2. Unknown values, among them the card value 1, give 0 for
    // both.
    const Row rows[] = {
        {1000, 0, 0},  {1001, 1, 1},  {1002, 1, 2},         {1003, 2, 2},  {1004, 10, 3},  {1005, 2, 4},
        {1006, 3, 5},  {1007, 4, 6},  {1008, 7, 9},         {1009, 1, 10}, {1010, 11, 11}, {1011, 5, 12},
        {1012, 9, 13}, {1013, 1, 14}, {1014, 1, 15},        {1015, 8, 7},  {1016, 6, 8},   {9999, 0, 0},
        {1017, 0, 0},  {1, 0, 0},     {std::nullopt, 0, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(QVHOcrPageInfo::toLanguageAndRegionForReceipt(r.value),
                  std::make_pair(r.language, r.region))
            << r.value.value_or(-999);
}

TEST(RegionOcrLanguages, OcrLanguageOfUserInterfaceLanguages) {
    // Outside Chinese the primary language alone decides, so "pt-BR" gives 6 whatever its region,
    // and an unlisted language, an empty tag or none gives 1. Matching is on the whole primary
    // part: "zhx-Hans" is not Chinese and gives 1. Plain "zh" and "zh-US" name no known script and
    // give 1 too.
    const std::pair<std::optional<QString>, int32_t> rows[] = {
        {std::nullopt, 1},
        {"ja", 8},
        {"ja-JP", 8},
        {"ko-KR", 11},
        {"en-GB", 1},
        {"de", 3},
        {"fr-CA", 2},
        {"it", 4},
        {"es-419", 5},
        {"pt-BR", 6},
        {"ru", 7},
        {"sv", 500},
        {"id", 310},
        {"vi", 300},
        {"nb", 510},
        {"fi", 520},
        {"nl", 540},
        {"da", 550},
        {"el", 560},
        {"hu", 570},
        {"pl", 580},
        {"cs", 590},
        {"ro", 600},
        {"tr", 530},
        {"ar-SA", 100},
        {"th", 320},
        {"no", 1},
        {"xx", 1},
        {"", 1},
        {"C", 1},
        // Chinese: the script decides, with hyphens or underscores; a region alone names its script.
        {"zh_Hans", 10},
        {"zh_Hans_CN", 10},
        {"zh-Hans", 10},
        {"zh-Hans-CN", 10},
        {"zh_Hant", 9},
        {"zh-Hant-TW", 9},
        {"zh-CN", 10},
        {"zh-SG", 10},
        {"zh_SG", 10},
        {"zh-TW", 9},
        {"zh-HK", 9},
        {"zh-MO", 9},
        {"zh_TW", 9},
        {"zh", 1},
        {"zh-US", 1},
        {"zhx-Hans", 1},
    };
    for (const auto& [tag, code] : rows)
        EXPECT_EQ(QVHOcrPageInfo::toOcrLanguage(tag), code) << qPrintable(tag.value_or("(none)"));
}

TEST(RegionOcrLanguages, AreaEdgesAreTruncatedTowardZeroAndMustFit) {
    // The edges are computed first and then cut: right is 10.9 + 100.5 = 111.4, giving 111, and
    // bottom is -1.7 + 40.0 = 38.3, giving 38. The top of -1.7 becomes -1, where rounding down
    // would have given -2.
    EXPECT_EQ(QVHOcrController::toOcrArea(QRectF(10.9, -1.7, 100.5, 40.0)), (RECT{10, -1, 111, 38}));
    const double inf = std::numeric_limits<double>::infinity();
    // The last two lie just past the 32-bit limits: the right edge 2147483647 + 1 is one too
    // large, and the left edge -2147483649 is one too small.
    const QRectF bad[] = {QRectF(std::nan(""), 0, 1, 1), QRectF(0, 0, inf, 1), QRectF(0, 0, 1, -inf),
                          QRectF(2147483647.0, 0, 1, 1), QRectF(-2147483649.0, 0, 1, 1)};
    for (const QRectF& r : bad) {
        try {
            QVHOcrController::toOcrArea(r);
            ADD_FAILURE() << "accepted " << r.x() << " " << r.width();
        } catch (const QVHOcrError& e) {
            EXPECT_TRUE(std::holds_alternative<K::param>(e.kind()));
        }
    }
    // The range check applies to the truncated value. The left edge -2147483648.5 becomes
    // -2147483648, which still fits, and the right edge is -2147483648.5 + 4294967295 =
    // 2147483646.5, cut to 2147483646.
    EXPECT_EQ(QVHOcrController::toOcrArea(QRectF(-2147483648.5, 0, 4294967295.0, 1)).right, 2147483646);
}

// ---- Requests and errors ----

TEST_F(RegionOcr, InitialisationIsTriedAgainAfterAFailureAndHappensOnceAfterASuccess) {
    // Whether the framework is initialised is remembered for the whole process, so an earlier
    // test's success has to be forgotten first.
    QVHOcrController::resetInitForTest();
    // One failing code is scripted, so the first call fails and the next one, with the script used
    // up, succeeds.
    const uint32_t codes[] = {0x1F000001};
    fake.setInitResults(codes, 1);
    EXPECT_FALSE(QVHOcrController::qvSvcImgFrameworkInit());
    EXPECT_EQ(fake.initCalls(), 1);
    EXPECT_TRUE(QVHOcrController::qvSvcImgFrameworkInit());
    EXPECT_TRUE(QVHOcrController::qvSvcImgFrameworkInit());
    // Three calls reach the framework only twice: the failure, the retry that succeeds, and then
    // an answer from the remembered success.
    EXPECT_EQ(fake.initCalls(), 2);
    // The starting values differ from the expected ones, so the checks below also prove that each
    // of the three was written.
    uint8_t device = 0;
    uint32_t rest = 1;
    int32_t mode = 0;
    fake.lastInit(&device, &rest, &mode);
    EXPECT_EQ(device, 100);
    EXPECT_EQ(rest, 0u);
    EXPECT_EQ(mode, 1);
}

// Quitting releases the framework only when this process initialised it, and once.
TEST_F(RegionOcr, TheFrameworkIsReleasedOnceAfterItsInitialisation) {
    QVHOcrController::resetInitForTest();
    int32_t release = 0;
    // Nothing has been initialised yet, so this release must not reach the framework.
    QVHOcrController::qvSvcImgFrameworkReset();
    EXPECT_EQ(fake.resetCalls(&release), 0);
    ASSERT_TRUE(QVHOcrController::qvSvcImgFrameworkInit());
    QVHOcrController::qvSvcImgFrameworkReset();
    // The first release also clears the remembered initialisation, which makes this second one do
    // nothing and lets the next initialisation call the framework again.
    QVHOcrController::qvSvcImgFrameworkReset();
    EXPECT_EQ(fake.resetCalls(&release), 1);
    EXPECT_EQ(release, 1);
    const int before = fake.initCalls();
    EXPECT_TRUE(QVHOcrController::qvSvcImgFrameworkInit()); // initialised afresh afterwards
    EXPECT_EQ(fake.initCalls(), before + 1);
}

TEST_F(RegionOcr, AttributesWithoutAnItemTypeAndOtherDocumentTypesRaiseParamBeforeTheFramework) {
    // Each of the five requests breaks one rule: a receipt attribute without an item type, an
    // attribute of the other document type, an unsupported document type, a page number of
    // 2147483648 that is one above the 32-bit maximum, and a right edge of 3000000000 that does
    // not fit.
    const QVHOcrPageInfo title = receipt(Key::titleKey);
    const QVHOcrPageInfo cardVendor = card(Key::vendorKey); // a receipt attribute on a card
    QVHOcrPageInfo document = card(Key::companyKey);
    document.docType = DocType::document;
    QVHOcrPageInfo farPage = card(Key::companyKey);
    farPage.pageNo = qint64(std::numeric_limits<int32_t>::max()) + 1;
    QVHOcrPageInfo badRect = card(Key::companyKey);
    badRect.recognizeRect = QRectF(0, 0, 3e9, 1); // its right edge does not fit
    for (const QVHOcrPageInfo& info : {title, cardVendor, document, farPage, badRect}) {
        const QVHOcrError::Kind kind = kindOf([&] { QVHOcrController::_reRecognizeDetails(info); });
        ASSERT_TRUE(std::holds_alternative<K::param>(kind));
        // The error carries the whole refused request in a QVariant, so the receiver can tell
        // which request it belongs to.
        const auto carried = std::get<K::param>(kind).value;
        ASSERT_TRUE(carried && carried->canConvert<QVHOcrPageInfo>());
        EXPECT_EQ(carried->value<QVHOcrPageInfo>(), info);
    }
    EXPECT_EQ(fake.callCount(), 0);
}

TEST_F(RegionOcr, AMissingImageOrAFolderRaisesPathNotExistWithThePath) {
    const QString missing = dir.filePath(QStringLiteral("gone.jpg"));
    // A folder exists but is not an image file, and an empty path names nothing, so both are
    // refused in the same way as the missing file. The comparison below includes the path carried
    // by the error.
    for (const QString& path : {missing, dir.path(), QString()}) {
        QVHOcrPageInfo info = card(Key::companyKey);
        info.path = path;
        EXPECT_EQ(kindOf([&] { QVHOcrController::_reRecognizeDetails(info); }),
                  QVHOcrError::Kind(K::pathNotExist{path}));
    }
    EXPECT_EQ(fake.callCount(), 0);
}

TEST_F(RegionOcr, TheFrameworkGetsTheRequestWithAutomaticLanguagesWhenNoneIsSet) {
    fake.line(1, QStringLiteral("Quelt Works"));
    fake.line(2, QStringLiteral("kueruto"));
    // The framework is asked with the single item type 1, yet the result keeps the lines of types
    // 1 and 2, because a company request collects its reading along with the name.
    const QVHOcrResult got = QVHOcrController::_reRecognizeDetails(card(Key::companyKey));
    FakeAreaCall c = fake.last();
    EXPECT_EQ(QString::fromUtf8(c.path), image);
    EXPECT_EQ(c.pageNo, 0);
    EXPECT_EQ(c.kind, 1);
    EXPECT_EQ(c.itemType, 1);
    EXPECT_EQ((RECT{c.left, c.top, c.right, c.bottom}), (RECT{10, 20, 111, 60}));
    EXPECT_EQ(c.language, 0);
    EXPECT_EQ(c.region, 0);
    // With no language set on the request, language and region go out as 0, and only this field
    // follows the user interface language.
    EXPECT_EQ(c.ocrLanguage, QVHOcrPageInfo::toOcrLanguage(QVHOcrPageInfo::currentSystemLanguage()));
    // The results record has to be zeroed before the call, so that fields the framework does not
    // fill are not taken for counts or pointers.
    EXPECT_TRUE(c.resultsWereZero);
    EXPECT_EQ(got.values, (QMap<int32_t, QString>{{1, "Quelt Works"}, {2, "kueruto"}}));
    EXPECT_EQ(got.whichItem, Key::companyKey);
    EXPECT_EQ(got.path, image);

    QVHOcrPageInfo date = receipt(Key::receiptDateKey);
    date.pageNo = 3;
    // Without this reset the earlier type 2 line "kueruto" would still come first and be taken as
    // the year.
    fake.reset();
    fake.line(2, QStringLiteral("2024"));
    // A year without month and day is still a result here. Whether the parts make up a date is
    // decided only when the values for the store are built.
    EXPECT_EQ(QVHOcrController::_reRecognizeDetails(date).values, (QMap<int32_t, QString>{{2, "2024"}}));
    c = fake.last();
    EXPECT_EQ(c.pageNo, 3);
    EXPECT_EQ(c.kind, 2);
    EXPECT_EQ(c.itemType, 2);
    EXPECT_EQ(std::make_pair(c.language, c.region), std::make_pair(0, 0));

    date.ocrLanguage = qint64(qv::profiles::QVOCRLagsForReceipt::GERMAN);
    QVHOcrPageInfo german = card(Key::addressKey);
    german.ocrLanguage = qint64(qv::profiles::QVPDFLagValues::PDFLagOcr_GERMAN);
    // The address request asks for type 10 and would raise an error without a matching line. The
    // type 2 line is still scripted and serves the date request.
    fake.line(10, QStringLiteral("Hauptstrasse 1"));
    QVHOcrController::_reRecognizeDetails(date);
    // German on a receipt gives language 3 with region 5, while on a card it gives language 3 and
    // region 0, since cards have no region.
    EXPECT_EQ(std::make_pair(fake.last().language, fake.last().region), std::make_pair(3, 5));
    QVHOcrController::_reRecognizeDetails(german);
    EXPECT_EQ(std::make_pair(fake.last().language, fake.last().region), std::make_pair(3, 0));
    EXPECT_EQ(fake.last().itemType, 10);
}

TEST_F(RegionOcr, TheUserInterfaceLanguageGoesToTheFrameworkAsAnOcrLanguage) {
    fake.line(12, QStringLiteral("example.com"));
    const std::pair<const char*, int32_t> rows[] = {{"zh_TW", 9}, {"zh_CN", 10}, {"ja_JP", 8}, {"de_DE", 3}};
    for (const auto& [name, code] : rows) {
        // The controller reads the default locale anew for each request, so changing it between
        // calls is enough. The setting belongs to the whole process and is put back after the
        // loop.
        QLocale::setDefault(QLocale(QLatin1String(name)));
        QVHOcrController::_reRecognizeDetails(card(Key::websiteKey));
        EXPECT_EQ(fake.last().ocrLanguage, code)
            << name << " " << qPrintable(QLocale().uiLanguages().join(u','));
    }
    QLocale::setDefault(QLocale::c());
    // An empty page result is freed all the same.
    fake.reset();
    // After the reset no line is scripted, so the page result comes back without text and is
    // reported as no result. TearDown checks that it was freed.
    EXPECT_EQ(kindOf([&] { QVHOcrController::_reRecognizeDetails(card(Key::websiteKey)); }),
              QVHOcrError::Kind(K::noOcrResult{}));
}

TEST_F(RegionOcr, ACardFullNameAsksForItsTenTypesAndKeepsTheNonBlankOnes) {
    // These ten types make up one full name request. Type 53 is given only white space and so
    // drops out, leaving nine. The keys come out sorted because the result is a QMap, which is why
    // 5 stands before 51.
    const int32_t asked[] = {4, 51, 52, 53, 54, 5, 61, 62, 63, 64};
    for (int32_t t : asked)
        fake.line(t, t == 53 ? QStringLiteral(" \t ") : QStringLiteral("t%1").arg(t));
    // The framework may return more than was asked for, so lines of other types have to be
    // filtered out of the result.
    fake.line(6, QStringLiteral("job title, not asked for"));
    const QVHOcrResult got = QVHOcrController::_reRecognizeDetails(card(Key::fullNameKey));
    EXPECT_EQ(fake.last().itemType, 4);
    EXPECT_EQ(got.values.keys(), (QList<int32_t>{4, 5, 51, 52, 54, 61, 62, 63, 64}));
    EXPECT_EQ(got.values.value(4), QStringLiteral("t4"));
}

TEST_F(RegionOcr, FrameworkFailuresAndEmptyResultsAreRaisedAndWhatWasGivenIsFreed) {
    struct Row {
        uint32_t code;
        int32_t mode;
        bool otherTypesOnly;
        QVHOcrError::Kind expected;
    };
    // A nonzero code is reported as an error carrying that code. With code 0, a null result and a
    // result holding only types not asked for both count as no result.
    const Row rows[] = {
        {0x1F000001, FAKE_RESULTS_IN_PLACE, false, K::ocrError{0x1F000001}},
        {0x1F000002, FAKE_RESULTS_IN_PLACE, false, K::ocrError{0x1F000002}},
        {0, FAKE_RESULTS_NULL, false, K::noOcrResult{}},
        {0, FAKE_RESULTS_IN_PLACE, true, K::noOcrResult{}},
        {0, FAKE_RESULTS_NEW, true, K::noOcrResult{}},
    };
    for (const Row& r : rows) {
        fake.setAnalyze(r.code, r.mode);
        // Type 7 is not among the types of a company request, so there is text on the page but
        // none that can be used.
        if (r.otherTypesOnly) fake.line(7, QStringLiteral("03-1234-5678"));
        const int32_t given = fake.resultsGiven();
        const int32_t freed = fake.frees();
        EXPECT_EQ(kindOf([&] { QVHOcrController::_reRecognizeDetails(card(Key::companyKey)); }), r.expected);
        EXPECT_EQ(fake.frees() - freed, fake.resultsGiven() - given);
    }
    // The check in the loop would also hold if nothing was ever given, so the total over the five
    // rows is pinned to two.
    EXPECT_EQ(fake.resultsGiven() - givenBefore, 2);
}

TEST_F(RegionOcr, ResultsTheFrameworkHandsBackAsItsOwnRecordAreFreedWithTheirRecord) {
    // In this mode the framework returns a record of its own in place of the caller's, so both the
    // texts it holds and the record must be released.
    fake.setAnalyze(0, FAKE_RESULTS_NEW);
    fake.line(9, QStringLiteral("1,200"));
    const QVHOcrResult got = QVHOcrController::_reRecognizeDetails(receipt(Key::amountKey));
    EXPECT_EQ(got.values, (QMap<int32_t, QString>{{9, "1,200"}}));
    EXPECT_EQ(fake.resultsGiven() - givenBefore,
              1); // and the record itself is freed: the leak checker says so
}

// ---- The worker ----

TEST_F(RegionOcr, TheWorkerRecognisesAndHandsTheOutcomeToTheMainThread) {
    QVHOcrController::resetInitForTest();
    // The single failing code is used up by the first request, which makes the order of the three
    // requests below matter: the second one initialises successfully.
    const uint32_t codes[] = {5};
    fake.setInitResults(codes, 1);
    fake.line(11, QStringLiteral("someone@example.com"));

    QObject gone;
    auto* early = new QObject;
    std::vector<QVHOcrController::Outcome> outcomes;
    std::vector<bool> onMain;
    QEventLoop loop;
    // Appends without a lock, which holds only because outcomes are delivered on the main thread.
    // The recorded thread check proves just that.
    const auto record = [&](const QVHOcrController::Outcome& o) {
        outcomes.push_back(o);
        onMain.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
        // Three requests are made but two outcomes are awaited, since the one whose context is
        // deleted must not arrive.
        if (outcomes.size() == 2) loop.quit();
    };
    QVHOcrController::reRecognizeDetails(card(Key::emailKey), &gone, record); // init fails
    QVHOcrController::reRecognizeDetails(card(Key::emailKey), early, [&](const auto&) { ADD_FAILURE(); });
    // The main event loop has not run since the request was made, so the outcome cannot have been
    // delivered before this delete, however fast the worker was.
    delete early; // gone before its outcome could be handed over
    QVHOcrController::reRecognizeDetails(card(Key::titleKey), &gone, record); // param
    // Ends the loop with 1 after 30 seconds, so a lost outcome fails the test and does not hang
    // it.
    QTimer::singleShot(30000, &loop, [&] { loop.exit(1); });
    ASSERT_EQ(loop.exec(), 0);

    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(onMain, (std::vector<bool>{true, true}));
    // The outcomes arrive in the order of the requests: first the failed initialisation, then the
    // refused attribute.
    ASSERT_TRUE(std::holds_alternative<QVHOcrError>(outcomes[0]));
    EXPECT_EQ(std::get<QVHOcrError>(outcomes[0]).kind(), QVHOcrError::Kind(K::areaRecogInitError{}));
    ASSERT_TRUE(std::holds_alternative<QVHOcrError>(outcomes[1]));
    EXPECT_TRUE(std::holds_alternative<K::param>(std::get<QVHOcrError>(outcomes[1]).kind()));
    // The request of the gone context ran on the worker all the same.
    EXPECT_EQ(fake.callCount(), 1);
    // The analysis ran on a thread other than the one the test runs on.
    EXPECT_NE(fake.last().thread, uint64_t(pthread_self()));

    outcomes.clear();
    QEventLoop second;
    // A second loop and callback are used because the earlier callback quits the first loop and
    // waits for two outcomes.
    QVHOcrController::reRecognizeDetails(card(Key::emailKey), &gone, [&](const QVHOcrController::Outcome& o) {
        outcomes.push_back(o);
        second.quit();
    });
    QTimer::singleShot(30000, &second, [&] { second.exit(1); });
    ASSERT_EQ(second.exec(), 0);
    ASSERT_TRUE(std::holds_alternative<QVHOcrResult>(outcomes.at(0)));
    EXPECT_EQ(std::get<QVHOcrResult>(outcomes[0]).saveValues(),
              (QVariantMap{{"email", "someone@example.com"}}));
    // One failed and one successful initialisation in all; the later requests relied on the
    // remembered success.
    EXPECT_EQ(fake.initCalls(), 2);
}

// ---- Store values ----

QVHOcrResult resultOf(DocType type, const qv::db::QVItemAttributeKey& key, QMap<int32_t, QString> values,
                      std::optional<qint64> language = std::nullopt) {
    // Builds a result by hand, without the framework. Only the fields set here are given, as the
    // conversion to store values is tested on document type, attribute and language.
    QVHOcrPageInfo info;
    info.docType = type;
    info.whichItem = key;
    info.ocrLanguage = language;
    return QVHOcrResult(info, std::move(values));
}

QDateTime localMidnight(int y, int m, int d) {
    return QDateTime(QDate(y, m, d), QTime(0, 0), Qt::LocalTime);
}

TEST(RegionOcrValues, TextsBecomeStoreValues) {
    const DocType C = DocType::bussinessCard, R = DocType::receipt;
    const QString long200(200, u'x');
    // A cut at 128 units would fall between the two halves of the last character, so the whole
    // character has to go and 127 units remain.
    const QString splitPair = QString(127, u'a') + QString::fromUtf8("\xF0\x9F\x98\x80"); // 129 units
    const QVariant T = true;
    using L = qv::profiles::QVOCRLagsForReceipt;
    struct Row {
        const char* what;
        QVHOcrResult result;
        QVariantMap expected;
    };
    // A card attribute without usable text stores nothing, while a receipt stores the
    // IsUsingOptionNameKey flag in any case. Companion fields such as readings and name parts are
    // written as empty text, so old values do not stay behind. Texts are cut to their field's
    // limit: 64 for the full name, 128 for the company, 40 for the zip code, 21 for the reference
    // number, 4 for the card number. An unreadable receipt date leaves its key out, but an
    // unreadable due date stores empty text.
    const Row rows[] = {
        {"blank department", resultOf(C, Key::departmentKey, {{3, ""}}), {}},
        {"absent department", resultOf(C, Key::departmentKey, {{4, "Jane"}}), {}},
        {"full name without parts",
         resultOf(C, Key::fullNameKey, {{4, "Jane Roe"}}),
         {{"fullName", "Jane Roe"},
          {"familyName", ""},
          {"firstName", ""},
          {"middleName", ""},
          {"fullNameKana", ""},
          {"familyNameKana", ""},
          {"firstNameKana", ""},
          {"middleNameKana", ""}}},
        {"full name with parts",
         resultOf(C, Key::fullNameKey, {{4, QString(70, u'n')}, {5, "jr"}, {51, "Roe"}, {62, "ja"}}),
         {{"fullName", QString(64, u'n')},
          {"familyName", "Roe"},
          {"firstName", ""},
          {"middleName", ""},
          {"fullNameKana", "jr"},
          {"familyNameKana", ""},
          {"firstNameKana", "ja"},
          {"middleNameKana", ""}}},
        {"long company",
         resultOf(C, Key::companyKey, {{1, long200}}),
         {{"company", long200.left(128)}, {"companyKana", ""}}},
        {"company cut inside a pair",
         resultOf(C, Key::companyKey, {{1, splitPair}, {2, "k"}}),
         {{"company", QString(127, u'a')}, {"companyKana", "k"}}},
        {"zip code",
         resultOf(C, Key::zipCodeKey, {{9, QString(41, u'1')}}),
         {{"zipCode", QString(40, u'1')}}},
        {"memo", resultOf(C, Key::memoKey, {{14, "memo"}}), {{"memo", "memo"}}},
        {"receipt attribute on a card", resultOf(C, Key::vendorKey, {{1, "v"}}), {}},
        {"currency",
         resultOf(R, Key::currencySignKey, {{10, "eurx"}}),
         {{"currencySign", "EUR"}, {"IsUsingOptionNameKey", T}}},
        {"empty receipt value", resultOf(R, Key::currencySignKey, {}), {{"IsUsingOptionNameKey", T}}},
        {"card attribute on a receipt",
         resultOf(R, Key::companyKey, {{1, "c"}}),
         {{"IsUsingOptionNameKey", T}}},
        {"amount before a word",
         resultOf(R, Key::amountKey, {{9, "   1200 yen"}}),
         {{"amount", 1200.0}, {"IsUsingOptionNameKey", T}}},
        {"amount with grouping",
         resultOf(R, Key::amountKey, {{9, "1,234"}}),
         {{"amount", 1234.0}, {"IsUsingOptionNameKey", T}}},
        {"amount of another locale",
         resultOf(R, Key::amountKey, {{9, "1.234,56"}}, qint64(L::ENGLISH_US)),
         {{"IsUsingOptionNameKey", T}}},
        {"amount of its locale",
         resultOf(R, Key::amountKey, {{9, "1.234,56"}}, qint64(L::GERMAN)),
         {{"amount", 1234.56}, {"IsUsingOptionNameKey", T}}},
        {"no number", resultOf(R, Key::taxKey, {{8, "tax"}}), {{"IsUsingOptionNameKey", T}}},
        {"tax", resultOf(R, Key::taxKey, {{8, "-8.5"}}), {{"tax", -8.5}, {"IsUsingOptionNameKey", T}}},
        {"receipt date",
         resultOf(R, Key::receiptDateKey, {{2, "2024"}, {3, "04"}, {4, "01"}}),
         {{"receiptDate", localMidnight(2024, 4, 1)}, {"IsUsingOptionNameKey", T}}},
        {"receipt date unpadded",
         resultOf(R, Key::receiptDateKey, {{2, "2024"}, {3, "4"}, {4, "1"}}),
         {{"receiptDate", localMidnight(2024, 4, 1)}, {"IsUsingOptionNameKey", T}}},
        {"receipt date without day",
         resultOf(R, Key::receiptDateKey, {{2, "2024"}, {3, "04"}}),
         {{"IsUsingOptionNameKey", T}}},
        {"receipt date that is none",
         resultOf(R, Key::receiptDateKey, {{2, "2024"}, {3, "13"}, {4, "01"}}),
         {{"IsUsingOptionNameKey", T}}},
        {"due date",
         resultOf(R, Key::duedateKey, {{21, "2024"}, {22, "04"}, {23, "01"}}),
         {{"reserveText42", "733622400"}, {"IsUsingOptionNameKey", T}}},
        {"due date that does not parse",
         resultOf(R, Key::duedateKey, {{21, "2024"}, {22, "Apr"}, {23, "01"}}),
         {{"reserveText42", ""}, {"IsUsingOptionNameKey", T}}},
        {"terms of two digits",
         resultOf(R, Key::termsKey, {{24, "30"}}),
         {{"reserveText44", "30"}, {"IsUsingOptionNameKey", T}}},
        {"terms cut to three",
         resultOf(R, Key::termsKey, {{24, "1234"}}),
         {{"reserveText44", "123"}, {"IsUsingOptionNameKey", T}}},
        {"terms with a letter",
         resultOf(R, Key::termsKey, {{24, "3O"}}),
         {{"reserveText44", ""}, {"IsUsingOptionNameKey", T}}},
        {"no terms", resultOf(R, Key::termsKey, {}), {{"reserveText44", ""}, {"IsUsingOptionNameKey", T}}},
        {"vendor over lines",
         resultOf(R, Key::vendorKey, {{1, "Corner\nShop"}, {11, "ko\r\nna"}}),
         {{"vendor", "Corner Shop"}, {"vendorKana", "ko  na"}, {"IsUsingOptionNameKey", T}}},
        {"vendor without reading",
         resultOf(R, Key::vendorKey, {{1, "Shop"}}),
         {{"vendor", "Shop"}, {"vendorKana", ""}, {"IsUsingOptionNameKey", T}}},
        {"card number",
         resultOf(R, Key::cardNumberKey, {{7, "123456"}}),
         {{"cardNumber", "1234"}, {"IsUsingOptionNameKey", T}}},
        {"reference number",
         resultOf(R, Key::refnumKey, {{18, QString(30, u'9')}}),
         {{"reserveText43", QString(21, u'9')}, {"IsUsingOptionNameKey", T}}},
        {"document", resultOf(DocType::document, Key::companyKey, {{1, "c"}}), {}},
    };
    // The label tells which row failed, since the compared maps alone may not show it.
    for (const Row& r : rows)
        EXPECT_EQ(r.result.saveValues(), r.expected) << r.what;
}

TEST(RegionOcrValues, DatesAreLocalMidnightAlsoWestOfUtc) {
    const char* before = std::getenv("TZ");
    // The text is copied because the pointer from getenv may no longer be valid once the variable
    // is set again.
    const std::string saved = before != nullptr ? before : "";
    ::setenv("TZ", "America/Sao_Paulo", 1);
    ::tzset();
    const auto date =
        QVHOcrResult::toDateValue(QStringLiteral("2024"), QStringLiteral("04"), QStringLiteral("01"));
    ASSERT_TRUE(date);
    // Local midnight in Sao Paulo, three hours behind UTC, is 03:00 UTC on the same day.
    EXPECT_EQ(date->toUTC(), QDateTime(QDate(2024, 4, 1), QTime(3, 0), Qt::UTC));
    const QVariantMap due =
        resultOf(DocType::receipt, Key::duedateKey, {{21, "2024"}, {22, "04"}, {23, "01"}}).saveValues();
    // The due date is stored as seconds since the start of 2001 in UTC. This is the 733622400 of
    // the table above plus three hours: 733622400 + 10800 = 733633200. The table's own figure is
    // midnight in UTC, so it depends on the local time zone of the run.
    EXPECT_EQ(due.value("reserveText42"), QStringLiteral("733633200"));
    ::setenv("TZ", saved.c_str(), 1);
    ::tzset();
}

TEST(RegionOcrValues, NumbersReadTheSeparatorsOfTheirLocale) {
    const QLocale c = QLocale::c(), de(QLocale::German, QLocale::Germany),
                  fr(QLocale::French, QLocale::France);
    struct Row {
        const char* text;
        const QLocale* locale;
        std::optional<double> expected;
    };
    // Reading stops at the first text that cannot belong to the number, so "12, total" gives 12.
    // Once a separator is followed by digits, the grouping must be exact: "1,23", "1234,567" and
    // "1,2345" are refused outright, not read up to the comma. The same text can change meaning
    // with the locale: "1.234,56" is 1234.56 in German and no number in the C locale.
    const Row rows[] = {
        {"12", &c, 12},
        {"  3.5 EUR", &c, 3.5},
        {"1,234,567.25", &c, 1234567.25},
        {"1,23", &c, std::nullopt},
        {"1234,567", &c, std::nullopt},
        {"1,2345", &c, std::nullopt},
        {"1.234,56", &c, std::nullopt},
        {"12, total", &c, 12},
        {".5", &c, 0.5},
        {"x12", &c, std::nullopt},
        {"", &c, std::nullopt},
        {"1.234,56", &de, 1234.56},
        {"1,5", &de, 1.5},
        {"1 234,5", &fr, 1234.5},
        {"1\u202F234", &fr, 1234},
    };
    for (const Row& r : rows)
        EXPECT_EQ(QVHOcrResult::toDoubleValue(QString::fromUtf8(r.text), std::nullopt, *r.locale), r.expected)
            << r.text;
    EXPECT_EQ(QVHOcrResult::toDoubleValue(std::nullopt), std::nullopt);
}

TEST(RegionOcrValues, TextThatIsNotValidUnicodeIsCutToNothing) {
    // A high surrogate with no partner is not valid Unicode. The whole text is given up, including
    // the valid letter before it, although it is well below the limit of 10.
    const QString lone = QString(u'a') + QChar(0xD800);
    EXPECT_EQ(QVHOcrResult::trim(lone, 10), QString());
    EXPECT_EQ(QVHOcrResult::trim(QStringLiteral("abc"), 3), QStringLiteral("abc"));
    EXPECT_EQ(QVHOcrResult::trim(QStringLiteral("abc"), 0), QString());
}

// ---- The page-results parse and the library ----

// A page of hand-made blocks; the lines' texts point into `units`.
struct Page {
    // Owns the characters that the line records point to, in the order in which the lines were
    // added.
    std::vector<std::vector<uint32_t>> units;
    std::vector<std::vector<_OcrLineResults>> lines;
    std::vector<_OcrBlockResults> blocks;
    _OcrPageResults page{};

    void line(size_t block, int32_t type, const QString& text) {
        const QList<uint> u = text.toUcs4();
        raw(block, type, std::vector<uint32_t>(u.begin(), u.end()), int32_t(u.size()));
    }
    // Takes the character count apart from the characters, so tests can claim too few, or a
    // negative number. A zero is put after the units, outside that count.
    void raw(size_t block, int32_t type, std::vector<uint32_t> u, int32_t charCount) {
        if (lines.size() <= block) lines.resize(block + 1);
        u.push_back(0);
        units.push_back(std::move(u));
        _OcrLineResults l{};
        l.type = type;
        l.charCount = charCount;
        lines[block].push_back(l);
    }
    // Links the pointers only now, because adding lines can move the vectors. It has to be called
    // again after more lines are added, and the page is valid only as long as this object.
    const _OcrPageResults* get() {
        blocks.assign(lines.size(), _OcrBlockResults{});
        // Texts are handed out block by block, but they are stored in the order of the calls, so
        // lines must be added in ascending block order. Adding block 1 before block 0 would swap
        // their texts.
        size_t next = 0;
        for (size_t b = 0; b < lines.size(); ++b) {
            for (_OcrLineResults& l : lines[b])
                l.text = reinterpret_cast<wchar_t*>(units[next++].data());
            blocks[b].lineCount = int32_t(lines[b].size());
            blocks[b].arrayLineResults = lines[b].data();
        }
        page.blockCount = uint32_t(blocks.size());
        page.arrayBlockResults = blocks.data();
        return &page;
    }
};

TEST(RegionOcrParse, TheFirstNonBlankLineOfEachTypeInTheFirstBlockIsKept) {
    Page p;
    p.line(0, 1, QStringLiteral("    "));
    p.line(0, 1, QStringLiteral("Second wins"));
    p.line(0, 1, QStringLiteral("Third is ignored"));
    // White space is removed at both ends only; the line break inside the text stays, and is
    // replaced in a separate step where a field needs it.
    p.line(0, 4, QStringLiteral("\t Jane\nRoe \t"));
    p.line(0, 5, QStringLiteral("not asked for"));
    // Type 2 is asked for but appears only in the second block, so it is missing from the result.
    p.line(1, 2, QStringLiteral("only in the second block"));
    EXPECT_EQ(OcrResultStoreWrapper::parseOcrPageResults(p.get(), {1, 2, 4}),
              (QMap<int32_t, QString>{{1, "Second wins"}, {4, "Jane\nRoe"}}));
}

TEST(RegionOcrParse, TextsAreReadWithinTheirLengthAndOnlyAsUnicode) {
    Page p;
    p.raw(0, 1, {u'A', u'B', u'C', u'D'}, 2);                   // two characters, no zero after them
    // The three invalid units are dropped one by one and the valid ones around them are kept,
    // giving "ok".
    p.raw(0, 2, {u'o', 0xD800, u'k', 0x110000, 0xFFFFFFFF}, 5); // a lone surrogate and no code points
    p.raw(0, 3, {u'x'}, -1);                                    // a bad count
    // One code point above the basic plane becomes a surrogate pair in the QString, so the count
    // of 2 yields three QChars.
    p.raw(0, 4, {0x1F600, u'!'}, 2);
    EXPECT_EQ(OcrResultStoreWrapper::parseOcrPageResults(p.get(), {1, 2, 3, 4}),
              (QMap<int32_t, QString>{{1, "AB"}, {2, "ok"}, {4, QString::fromUtf8("\xF0\x9F\x98\x80!")}}));
}

TEST(RegionOcrParse, RecordsWithoutBlocksOrLinesOrWithBadCountsGiveNothing) {
    EXPECT_TRUE(OcrResultStoreWrapper::parseOcrPageResults(nullptr, {1}).isEmpty());
    _OcrPageResults page{};
    EXPECT_TRUE(OcrResultStoreWrapper::parseOcrPageResults(&page, {1}).isEmpty());
    page.blockCount = 1; // and no block array
    EXPECT_TRUE(OcrResultStoreWrapper::parseOcrPageResults(&page, {1}).isEmpty());
    _OcrBlockResults block{};
    page.arrayBlockResults = &block;
    block.lineCount = 3; // and no line array
    EXPECT_TRUE(OcrResultStoreWrapper::parseOcrPageResults(&page, {1}).isEmpty());
    Page p;
    p.line(0, 1, QStringLiteral("text"));
    // The blocks are linked first and the count spoiled afterwards. The checks then use the page
    // directly, as another call of get() would restore the counts.
    const_cast<_OcrBlockResults*>(p.get()->arrayBlockResults)->lineCount = -1;
    EXPECT_TRUE(OcrResultStoreWrapper::parseOcrPageResults(&p.page, {1}).isEmpty());
    // The line count is made valid again, so that the block count below is the only thing wrong.
    p.blocks[0].lineCount = 1;
    // This is one more than the largest signed 32-bit number. It is refused as a whole, even
    // though the first block is good.
    p.page.blockCount = 0x80000000u;
    EXPECT_TRUE(OcrResultStoreWrapper::parseOcrPageResults(&p.page, {1}).isEmpty());
}

TEST(RegionOcrParse, LineBreaksBecomeSpaces) {
    QString s = QStringLiteral("a\r\nb\u2028c\nd");
    OcrResultStoreWrapper::replaceLineSeparatorCharacter(&s);
    // Each separator becomes one space, so the length does not change: the carriage return and
    // line feed after "a" give two.
    EXPECT_EQ(s, QStringLiteral("a  b c d"));
    OcrResultStoreWrapper::replaceLineSeparatorCharacter(nullptr);
}

TEST(RegionOcrLibrary, FreeingWithoutTheLibraryFileFailsAndIsLogged) {
    // Must exist before the wrapper is used, so that the message about the failed load is caught.
    const ErrorLog log;
    OcrResultStoreWrapper wrapper;
    wrapper.setDylibPath(QStringLiteral("/nonexistent/libOcrResultStore.so"));
    _OcrPageResults page{};
    EXPECT_EQ(wrapper.freeOcrPageResults(&page), OcrResultStoreWrapper::kLibraryUnavailable);
    EXPECT_FALSE(wrapper.isLoaded());
    EXPECT_FALSE(ErrorLog::lines().isEmpty());
}

TEST(RegionOcrLibrary, TheSuitesResultLibraryFreesWhatARecordHolds) {
    OcrResultStoreWrapper wrapper;
    wrapper.setDylibPath(QStringLiteral(QV_OCRRESULTSTORE_LIB));
    _OcrPageResults page{};
    page.blockCount = 1;
    // The library takes over these allocations and frees them. The record itself is on the stack,
    // so only what it holds may be released, and its fields must be cleared afterwards.
    page.arrayBlockResults = static_cast<_OcrBlockResults*>(std::calloc(1, sizeof(_OcrBlockResults)));
    page.arrayBlockResults[0].lineCount = 1;
    page.arrayBlockResults[0].arrayLineResults =
        static_cast<_OcrLineResults*>(std::calloc(1, sizeof(_OcrLineResults)));
    page.arrayBlockResults[0].arrayLineResults[0].text =
        static_cast<wchar_t*>(std::calloc(4, sizeof(wchar_t)));
    EXPECT_EQ(wrapper.freeOcrPageResults(&page), 0);
    EXPECT_EQ(page.blockCount, 0u);
    EXPECT_EQ(page.arrayBlockResults, nullptr);
}

TEST(RegionOcrLibrary, TheLibraryIsLoadedOnceAndKept) {
    ::setenv("QV_LIBRARY_DIR", QV_REGIONOCR_FAKES_DIR, 1);
    const QString path = fakesFolder() + QStringLiteral("/libOcrResultStore.so");
    {
        OcrResultStoreWrapper wrapper;
        // Without an explicit path the wrapper finds the library in the folder named by the
        // environment variable set above.
        EXPECT_EQ(wrapper.dylibPath(), path);
        _OcrPageResults page{};
        // An empty record is accepted and gives 0, while a null record is answered with -1.
        EXPECT_EQ(wrapper.freeOcrPageResults(&page), 0);
        EXPECT_EQ(wrapper.freeOcrPageResults(nullptr), -1);
        EXPECT_TRUE(wrapper.isLoaded());
    }
    // Kept after its wrapper is gone.
    void* held = ::dlopen(path.toUtf8().constData(), RTLD_NOW | RTLD_NOLOAD);
    // With RTLD_NOLOAD the call loads nothing and returns a handle only if the library is still in
    // the process.
    EXPECT_NE(held, nullptr);
    // The successful lookup added a reference of its own, which is given back here.
    if (held != nullptr) ::dlclose(held);
}

} // namespace
