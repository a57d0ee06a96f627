/*
 * Recognizes one area of a page again through an image framework loaded at run time.
 * reRecognizeDetails queues the request on a serial worker, which initializes the framework if
 * needed, translates the request into the framework's codes, runs the analysis and picks out the
 * texts by line type. Failures inside are thrown as QVHOcrError and turned into an outcome, which
 * is delivered on the main queue. Whether the framework is initialized is one flag for the whole
 * process, guarded by g_initMutex; _reRecognizeDetails does not check it, so initialization has to
 * come first.
 */
#include "dazu/common/Modules/OCR/QVHOcrController.h"

#include "KeptLibrary.h"
#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "dazu/common/Modules/OCR/OcrResultStoreWrapper.h"
#include "ocrhub/OcrResults.h"
#include "qv/appkit/Appearance.h"
#include "qv/profiles/FileCodes.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <dlfcn.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>

namespace qv::dazu {

namespace {

using qv::profiles::QVOCRLagsForReceipt;
using qv::profiles::QVPDFLagValues;

constexpr char kRaisingFunction[] = "_reRecognizeDetails(with:)";
// Kinds of the framework's area analysis.
constexpr int32_t kKindCard = 1;
constexpr int32_t kKindReceipt = 2;
// The framework's global-parameters record: all zero but its device type.
constexpr size_t kGlobalParamsSize = 424;
constexpr uint8_t kHomeDeviceType = 100;

using InitFn = uint32_t (*)(void* params, int32_t mode);
using AnalyzeFn = uint32_t (*)(const char* path, int32_t pageNo, int32_t kind, int32_t itemType, RECT* area,
                               int32_t language, int32_t region, int32_t ocrLanguage,
                               _OcrPageResults** results);

// An error of this file's re-recognition, raised at the line of the use.
#define QVH_OCR_ERROR_HERE(kind)                                                                             \
    QVHOcrError(QVHOcrError::Kind(kind), QStringLiteral(__FILE__), QLatin1String(kRaisingFunction), __LINE__)
#define QVH_RAISE(kind) throw QVH_OCR_ERROR_HERE(kind)

using ResetFn = void (*)(int32_t releaseStitching);

struct Framework {
    InitFn init = nullptr;
    AnalyzeFn analyze = nullptr;
    ResetFn reset = nullptr;
};

Framework framework() {
    Framework f;
    // Cheap to repeat, since the loaded library is kept. A missing library or symbol leaves the
    // pointer null, and callers test the one they need.
    if (void* handle = loadKeptLibrary(QVHOcrController::frameworkLibraryPath())) {
        f.init = reinterpret_cast<InitFn>(::dlsym(handle, "QvSvcImgFrmwkInit"));
        f.analyze = reinterpret_cast<AnalyzeFn>(::dlsym(handle, "QcAnalyzeMetaInfoArea"));
        f.reset = reinterpret_cast<ResetFn>(::dlsym(handle, "QvSvcImgFrmwkReset"));
    }
    return f;
}

// Re-recognitions may run on the worker; the flag is shared with every thread.
std::mutex g_initMutex;
// Read and written with g_initMutex held.
bool isImgFwInitOK = false;

std::optional<RECT> areaOf(const QRectF& r) {
    // Turns position and size into left, top, right and bottom, each cut toward zero. A rectangle
    // at 10.7, 20.2 of size 30.5 by 5 gives 10, 20, 41, 25.
    const double edges[4] = {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
    std::array<int32_t, 4> out{};
    for (int i = 0; i < 4; ++i) {
        // Infinite values, NaN and values beyond int32_t are refused, as converting them to an
        // integer would be undefined.
        if (!std::isfinite(edges[i])) return std::nullopt;
        const double t = std::trunc(edges[i]);
        if (t < double(std::numeric_limits<int32_t>::min()) ||
            t > double(std::numeric_limits<int32_t>::max()))
            return std::nullopt;
        out[size_t(i)] = int32_t(t);
    }
    return RECT{out[0], out[1], out[2], out[3]};
}

// The line types one request asks the framework for.
QList<int32_t> requestedTypes(int32_t kind, int32_t itemType) {
    // One item may come back as several line types, which become the keys of the result: item 1 of
    // a card collects types 1 and 2. An item not listed here asks for the type of its own number.
    if (kind == kKindCard) {
        if (itemType == 1) return {1, 2};
        if (itemType == 4) return {4, 51, 52, 53, 54, 5, 61, 62, 63, 64};
    } else {
        if (itemType == 1) return {1, 11};
        if (itemType == 2) return {2, 3, 4};
        if (itemType == 21) return {21, 22, 23};
    }
    return {itemType};
}

bool holdsResults(const _OcrPageResults& page) {
    return page.arrayBlockResults != nullptr || page.analyzeImage != nullptr || page.extraData != nullptr;
}

// Frees what the framework gave once the call is over: the caller's record when the framework
// succeeded or left something in it, and a record of the framework's own, with its contents, when
// it handed back a new one.
class ResultsGuard {
public:
    ResultsGuard(_OcrPageResults* own, _OcrPageResults** results) : own_(own), results_(results) {}
    // Runs on the error paths too. A record the framework allocated has its contents freed first
    // and then itself. The caller's record lives on the stack, so just its contents are freed, and
    // after a failure only if some pointer in it was set.
    ~ResultsGuard() {
        OcrResultStoreWrapper wrapper;
        _OcrPageResults* given = *results_;
        if (given != nullptr && given != own_) {
            wrapper.freeOcrPageResults(given);
            std::free(given);
        }
        if ((succeeded_ && given == own_) || holdsResults(*own_)) wrapper.freeOcrPageResults(own_);
    }
    // A copy would free the same records twice.
    ResultsGuard(const ResultsGuard&) = delete;
    ResultsGuard& operator=(const ResultsGuard&) = delete;

    void succeeded() { succeeded_ = true; }

private:
    _OcrPageResults* own_;
    // Points at the caller's pointer, so the destructor sees what the framework stored there after
    // the guard was made.
    _OcrPageResults** results_;
    bool succeeded_ = false;
};

SerialQueue& worker() {
    // One serial queue for the process, so queued re-recognitions run one after another.
    static SerialQueue queue("jp.co.quelt.Quvindra.dazu.regionocr");
    return queue;
}

} // namespace

// ---- QVHOcrPageInfo ----

int32_t QVHOcrPageInfo::toLanguageForCard(std::optional<qint64> iLanguage) {
    using L = QVPDFLagValues;
    // No value counts as AUTO. AUTO has no case of its own and, like unknown values, ends at the
    // default, 0.
    switch (static_cast<L>(iLanguage.value_or(qint64(L::PDFLagOcr_AUTO)))) {
    case L::PDFLagOcr_JAPANESE:
        return 8;
    case L::PDFLagOcr_CHINESE_S:
        return 10;
    case L::PDFLagOcr_CHINESE_T:
        return 9;
    case L::PDFLagOcr_KOREAN:
        return 11;
    case L::PDFLagOcr_ENGLISH:
        return 1;
    case L::PDFLagOcr_GERMAN:
        return 3;
    case L::PDFLagOcr_FRENCH:
        return 2;
    case L::PDFLagOcr_ITALIAN:
        return 4;
    case L::PDFLagOcr_SPANISH:
        return 5;
    case L::PDFLagOcr_PORTUGUESE:
        return 6;
    case L::PDFLagOcr_RUSSIAN:
        return 7;
    case L::PDFLagOcr_TURKISH:
        return 530;
    case L::PDFLagOcr_ARABIC:
        return 100;
    case L::PDFLagOcr_INDONESIAN:
        return 310;
    case L::PDFLagOcr_THAI:
        return 320;
    case L::PDFLagOcr_VIETNAMESE:
        return 300;
    case L::PDFLagOcr_CZECH:
        return 590;
    case L::PDFLagOcr_DANISH:
        return 550;
    case L::PDFLagOcr_DUTCH:
        return 540;
    case L::PDFLagOcr_FINNISH:
        return 520;
    case L::PDFLagOcr_GREEK:
        return 560;
    case L::PDFLagOcr_HUNGARIAN:
        return 570;
    case L::PDFLagOcr_NORWEGIAN:
        return 510;
    case L::PDFLagOcr_POLISH:
        return 580;
    case L::PDFLagOcr_ROMANIAN:
        return 600;
    case L::PDFLagOcr_SWEDISH:
        return 500;
    default:
        return 0;
    }
}

std::pair<int32_t, int32_t> QVHOcrPageInfo::toLanguageAndRegionForReceipt(std::optional<qint64> iLanguage) {
    using L = QVOCRLagsForReceipt;
    // The first number is the language, in the codes toLanguageForCard also uses, and the second
    // the region. English is thus 1 throughout, with region 15 for the US and 14 for the UK; AUTO
    // and unknown values give 0 for both.
    switch (static_cast<L>(iLanguage.value_or(qint64(L::AUTO)))) {
    case L::ENGLISH_AUSTRALIA:
        return {1, 1};
    case L::ENGLISH_CANADA:
        return {1, 2};
    case L::FRENCH_CANADA:
        return {2, 2};
    case L::CHINESE_S:
        return {10, 3};
    case L::FRENCH:
        return {2, 4};
    case L::GERMAN:
        return {3, 5};
    case L::ITALIAN:
        return {4, 6};
    case L::RUSSIAN:
        return {7, 9};
    case L::ENGLISH_SINGAPORE:
        return {1, 10};
    case L::KOREAN:
        return {11, 11};
    case L::SPANISH:
        return {5, 12};
    case L::CHINESE_T:
        return {9, 13};
    case L::ENGLISH_UK:
        return {1, 14};
    case L::ENGLISH_US:
        return {1, 15};
    case L::JAPNESE:
        return {8, 7};
    case L::PORTUGUESE:
        return {6, 8};
    default:
        return {0, 0};
    }
}

int32_t QVHOcrPageInfo::toOcrLanguage(const std::optional<QString>& from) {
    // Code 1, the one of "en", is the fallback throughout this function.
    if (!from) return 1;
    struct Row {
        const char* prefix;
        int32_t code;
    };
    // The codes match those of toLanguageForCard, so a change to one table has to be made in the
    // other as well.
    static constexpr Row kRows[] = {
        {"ja", 8},   {"ko", 11},  {"en", 1},   {"de", 3},   {"fr", 2},   {"it", 4},
        {"es", 5},   {"pt", 6},   {"ru", 7},   {"sv", 500}, {"id", 310}, {"vi", 300},
        {"nb", 510}, {"fi", 520}, {"nl", 540}, {"da", 550}, {"el", 560}, {"hu", 570},
        {"pl", 580}, {"cs", 590}, {"ro", 600}, {"tr", 530}, {"ar", 100}, {"th", 320},
    };
    const QString prefix = from->left(2);
    if (prefix == QLatin1String("zh")) {
        // Language tags join their parts with hyphens, older identifiers with underscores.
        const QStringList parts = QString(*from).replace(u'_', u'-').split(u'-');
        const QString second = parts.value(1);
        // Turns away longer codes that merely begin with the same two letters.
        if (parts.value(0) != QLatin1String("zh")) return 1;
        if (second.compare(QLatin1String("Hans"), Qt::CaseInsensitive) == 0) return 10;
        if (second.compare(QLatin1String("Hant"), Qt::CaseInsensitive) == 0) return 9;
        static const QStringList kHans = {QStringLiteral("CN"), QStringLiteral("SG")};
        static const QStringList kHant = {QStringLiteral("TW"), QStringLiteral("HK"), QStringLiteral("MO")};
        if (kHans.contains(second, Qt::CaseInsensitive)) return 10;
        if (kHant.contains(second, Qt::CaseInsensitive)) return 9;
        return 1;
    }
    // Compares the first two letters, case included, so "ja-JP" gives 8 while "JA" falls through
    // to 1.
    for (const Row& row : kRows)
        if (prefix == QLatin1String(row.prefix)) return row.code;
    return 1;
}

std::optional<QString> QVHOcrPageInfo::currentSystemLanguage() {
    const QString first = qv::appkit::firstPreferredLanguage();
    // An empty answer becomes no value, which toOcrLanguage maps to 1.
    if (first.isEmpty()) return std::nullopt;
    return first;
}

// ---- QVHOcrController ----

QString QVHOcrController::frameworkLibraryPath() {
    return suiteLibraryFolder() + QLatin1String("/libQvSvcImgFrmwk.so");
}

void QVHOcrController::resetInitForTest() {
    std::lock_guard lock(g_initMutex);
    // Clears the flag without calling the framework, so the next initialization calls its init
    // function again.
    isImgFwInitOK = false;
}

void QVHOcrController::qvSvcImgFrameworkReset() {
    std::lock_guard lock(g_initMutex);
    // Nothing to reset unless an initialization succeeded. Afterwards the flag is cleared even if
    // the library has no reset function, and the next queued request initializes again.
    if (!isImgFwInitOK) return;
    if (const Framework f = framework(); f.reset != nullptr) f.reset(1);
    isImgFwInitOK = false;
}

bool QVHOcrController::qvSvcImgFrameworkInit() {
    // Held during the whole initialization, so a second thread waits and then finds the flag set
    // instead of initializing twice.
    std::lock_guard lock(g_initMutex);
    if (isImgFwInitOK) return true;
    const Framework f = framework();
    if (f.init == nullptr) {
        QVLOG_ERROR("the image framework cannot be had from %s", qPrintable(frameworkLibraryPath()));
        return false;
    }
    // Zero-filled at the full size of the record; the device type in its first byte is the one
    // value set.
    std::array<uint8_t, kGlobalParamsSize> params{};
    params[0] = kHomeDeviceType;
    const uint32_t rc = f.init(params.data(), 1);
    // Anything but 0 is a failure. The flag stays false, so the next request tries again.
    if (rc != 0) {
        std::printf("QvSvcImgFrmwkInit Error! %u\n", rc);
        std::fflush(stdout);
        QVLOG_ERROR("QvSvcImgFrmwkInit Error! %u", rc);
        return false;
    }
    isImgFwInitOK = true;
    return true;
}

RECT QVHOcrController::toOcrArea(const QRectF& from) {
    if (const auto area = areaOf(from)) return *area;
    // The rectangle that could not be converted goes into the error as its parameter.
    QVH_RAISE(QVHOcrError::ErrorKind::param{QVariant(from)});
}

QVHOcrResult QVHOcrController::_reRecognizeDetails(const QVHOcrPageInfo& info) {
    const QFileInfo file(info.path);
    // The request is checked before the framework is touched, so a bad path, item, area or page
    // number is reported as such and not as a recognition error.
    if (info.path.isEmpty() || !file.exists() || file.isDir())
        QVH_RAISE(QVHOcrError::ErrorKind::pathNotExist{info.path});
    // The system's language goes to the framework as a separate argument, besides the language
    // chosen in the request.
    const int32_t sysLanguage = QVHOcrPageInfo::toOcrLanguage(QVHOcrPageInfo::currentSystemLanguage());
    const QVariant request = QVariant::fromValue(info);
    // The region stays 0 for a business card; only the receipt branch sets it.
    int32_t kind = 0, itemType = 0, language = 0, region = 0;
    if (info.docType == qv::db::DocType::receipt) {
        const auto type = toOcrReceiptItemType(info.whichItem);
        if (!type) QVH_RAISE(QVHOcrError::ErrorKind::param{request});
        kind = kKindReceipt;
        itemType = *type;
        std::tie(language, region) = QVHOcrPageInfo::toLanguageAndRegionForReceipt(info.ocrLanguage);
    } else if (info.docType == qv::db::DocType::bussinessCard) {
        const auto type = toOcrCardItemType(info.whichItem);
        if (!type) QVH_RAISE(QVHOcrError::ErrorKind::param{request});
        kind = kKindCard;
        itemType = *type;
        language = QVHOcrPageInfo::toLanguageForCard(info.ocrLanguage);
    } else {
        QVH_RAISE(QVHOcrError::ErrorKind::param{request});
    }
    auto area = areaOf(info.recognizeRect);
    // The page number is narrowed to int32_t for the call below, so a value out of that range is
    // refused rather than wrapped.
    if (!area || info.pageNo < std::numeric_limits<int32_t>::min() ||
        info.pageNo > std::numeric_limits<int32_t>::max())
        QVH_RAISE(QVHOcrError::ErrorKind::param{request});

    const Framework f = framework();
    // No value here means that the framework could not be called; a failed analysis carries its
    // return code instead.
    if (f.analyze == nullptr) QVH_RAISE(QVHOcrError::ErrorKind::ocrError{std::nullopt});
    _OcrPageResults page{};
    // The framework may fill this record or put another one in its place, so from here on the
    // result is read through the pointer.
    _OcrPageResults* results = &page;
    QMap<int32_t, QString> texts;
    {
        // Made before the call, so that the throws below free the results too. The block ends the
        // guard as soon as the texts are out; they are copies and outlive the records.
        ResultsGuard release(&page, &results);
        const QByteArray path = QFile::encodeName(info.path);
        const uint32_t rc = f.analyze(path.constData(), int32_t(info.pageNo), kind, itemType, &*area,
                                      language, region, sysLanguage, &results);
        if (rc != 0) QVH_RAISE(QVHOcrError::ErrorKind::ocrError{qint64(rc)});
        // Set once the code is known to be 0, so the guard then frees the caller's record even if
        // its pointers look empty.
        release.succeeded();
        if (results == nullptr) QVH_RAISE(QVHOcrError::ErrorKind::noOcrResult{});
        texts = OcrResultStoreWrapper::parseOcrPageResults(results, requestedTypes(kind, itemType));
    }
    // A successful analysis without text for the requested types counts as an error, so a returned
    // result holds at least one text.
    if (texts.isEmpty()) QVH_RAISE(QVHOcrError::ErrorKind::noOcrResult{});
    return QVHOcrResult(info, std::move(texts));
}

void QVHOcrController::reRecognizeDetails(const QVHOcrPageInfo& info, QObject* context,
                                          std::function<void(const Outcome&)> done) {
    // Held weakly: if the context is destroyed before the outcome arrives, done is not called.
    // With a null context it is not called at all.
    QPointer<QObject> target(context);
    worker().async([info, target = std::move(target), done = std::move(done)]() mutable {
        std::optional<Outcome> outcome;
        // Done on the worker, so loading and starting the framework does not block the caller. If
        // it fails, recognition is not attempted.
        if (!qvSvcImgFrameworkInit()) {
            outcome.emplace(QVH_OCR_ERROR_HERE(QVHOcrError::ErrorKind::areaRecogInitError{}));
        } else {
            try {
                outcome.emplace(_reRecognizeDetails(info));
            } catch (const QVHOcrError& e) {
                outcome.emplace(e);
            } catch (const std::exception& e) {
                outcome.emplace(
                    QVH_OCR_ERROR_HERE(QVHOcrError::ErrorKind::unknown{QString::fromUtf8(e.what())}));
            }
        }
        // Each branch above has filled the outcome by now. The context is tested on the main
        // queue, right before the call, and not here on the worker.
        mainQueueAsync([target = std::move(target), done = std::move(done), outcome = std::move(*outcome)] {
            if (target) done(outcome);
        });
    });
}

} // namespace qv::dazu
