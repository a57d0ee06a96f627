// The one-page pipeline: a scanned sheet (front and optional back) through crop, colour border, uniting
// and A3 merge, grey copies, colour, direction, blank, document kind and first OCR, page configuration,
// skew, resolution, titles, final OCR and turns, then the common processing and the result files.
#include "Pipeline.h"
#include "PipelineNeighbours.h"

#include "Crop.h"
#include "CropLib.h"
#include "ImageLibs.h"
#include "Neighbours.h"
#include "PhotoLibrary.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>

namespace qvfw {

uint8_t g_bSharpness = 0;
uint8_t g_u8USMParam = 0;
int32_t nMultiCropSuccessCount = 0;

namespace {

constexpr const char* kFn = "QvSvcDoOnePageImageProcess";
// What makes a side judged blank a page of text: a word of this many letters, digits or CJK
// characters in a row, each read with at least this share of the engine's full confidence (1000 for
// our own engine, 100 for the outside one) and each drawn in real ink, this many levels darker than
// the paper. Text shining through from the other side and dust are read as letters too, but the one
// is far fainter than print and the other never makes a word.
constexpr double kConfidentShare = 0.8;
constexpr int kConfidentCharactersOfAWord = 3;
constexpr int kInkBelowPaper = 70;
// The most a line of print measures across, in inches: a line of 12-point text fed 5 degrees askew
// over a hand's width measures about half an inch.
constexpr double kLineAcrossInches = 0.75;
// A side whose reading holds fewer letters read with confidence than this is read again in the other
// script's languages, and kept in them when that reading holds a word's worth of text of its script.
constexpr int kSparseLetters = 12;
// Of two readings of a side's word or line in two turns, one that reads its word as long is taken
// over the other when its mean confidence is higher by this share of the engine's full confidence.
constexpr double kClearlyMoreConfident = 0.02;
// The orientation engine's language codes of the two scripts a sparse side may be read in.
constexpr int32_t kEnglishLanguage = 1, kJapaneseLanguage = 8, kChineseLanguage = 10;
// A side read in Japanese is Chinese when its reading holds this many CJK characters or more, and
// fewer than one kana in this many of them (running Japanese text is a third kana or more).
constexpr int kChineseFromCharacters = 20;
constexpr int kKanaOfJapanese = 50;

// The thread that reads a sheet's second side while the page's own thread reads the first: one for
// the process, started on first use and kept, so that no thread is started and ended a page (the OCR
// wrapper keeps its languages and the engine its state per thread). One side at a time.
class SideReader {
public:
    static SideReader& shared() {
        static SideReader* const reader = new SideReader; // never ended: it may serve until exit
        return *reader;
    }
    // Runs `work` on the reader's thread; `wait` returns when it has run.
    class Job {
    public:
        void wait() {
            std::unique_lock<std::mutex> l(reader_->lock_);
            reader_->changed_.wait(l, [&] { return reader_->done_; });
            reader_->busy_ = false;
            reader_->changed_.notify_all();
        }

    private:
        friend class SideReader;
        explicit Job(SideReader* reader) : reader_(reader) {}
        SideReader* reader_;
    };
    Job start(std::function<void()> work) {
        std::unique_lock<std::mutex> l(lock_);
        changed_.wait(l, [&] { return !busy_; });
        busy_ = true;
        done_ = false;
        work_ = std::move(work);
        changed_.notify_all();
        return Job(this);
    }

private:
    SideReader() {
        std::thread([this] {
            std::unique_lock<std::mutex> l(lock_);
            for (;;) {
                changed_.wait(l, [&] { return work_ != nullptr; });
                std::function<void()> work = std::move(work_);
                work_ = nullptr;
                l.unlock();
                work();
                l.lock();
                done_ = true;
                changed_.notify_all();
            }
        }).detach();
    }

    std::mutex lock_;
    std::condition_variable changed_;
    std::function<void()> work_;
    bool busy_ = false, done_ = false;
};

bool InList(int32_t v, std::initializer_list<int32_t> list) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

QcImgProcRes* NewImgProcRes() {
    auto* res = static_cast<QcImgProcRes*>(PipelineCalloc(1, sizeof(QcImgProcRes)));
    if (res == nullptr) return nullptr;
    for (wchar_t*& t : res->pTitle) {
        t = static_cast<wchar_t*>(PipelineCalloc(256, sizeof(wchar_t)));
        if (t == nullptr) {
            FreeImgProcRes(res);
            return nullptr;
        }
    }
    return res;
}

bool Empty(const _OcrPageResults& r) {
    return r.blockCount == 0 && r.arrayBlockResults == nullptr && r.analyzeImage == nullptr &&
           r.extraData == nullptr;
}

void DelResults(_OcrPageResults& r) {
    if (!Empty(r)) wrpDelResLayout(&r);
    r = _OcrPageResults{};
}

int32_t LangKindOf(int32_t kind) {
    switch (kind) {
    case 1:
        return kLangCard;
    case 2:
        return kLangReceipt;
    case 4:
        return kLangFifth;
    default:
        return kLangDocument;
    }
}

struct Side {
    QVIMG* image = nullptr;
    ImageDescriptionExHandle desc = nullptr;
    QVIMG* grey = nullptr;
    ImageDescriptionExHandle greyDesc = nullptr;
    QcImgProcRes* res = nullptr;
    QvCropRec crop{};
    uint8_t cropSuccess = 1;
    int32_t best = 32;
    int32_t direction = -1;
    int32_t finalDirection = 0;
    float skew = 0;
    int32_t resolution = 0;
    int32_t photo = 0;
    std::vector<BoundingBox> faces; // found by the photo orientation, read by red-eye correction
    int32_t judged = -1;            // the language of the script the orientation engine saw
    LangAllSettings lang{};         // the languages this side is read in, from its own script
    int32_t readIn = 0;             // the first language the final recognition read the side in (0: not read)
    // The languages of the other script the suite reads (Japanese for a Latin side, English for a CJK
    // one), tried when the side's own reading finds next to no text: the orientation engine's script
    // is a guess on a page of one word or one line.
    int32_t otherJudged = -1; // -1: no other script
    LangAllSettings other{};
    _OcrPageResults layout{}, text{};
    // The inked area (left, top, right, bottom in the image's pixels) whose reading cut out showed
    // the printed word of a side judged blank; empty when the whole side's reading showed it. The
    // final reading reads it cut out again when the whole side's reading holds no word.
    _OcrRect wordArea{};
    int32_t wordAreaWidth = 0, wordAreaHeight = 0;
    // Backup of the input for a second pass or the A3 judgement.
    QVIMG* backup = nullptr;
    ImageDescriptionExHandle backupDesc = nullptr;

    bool present() const { return image != nullptr && desc != nullptr; }
    void freeImage() {
        DisposeQVIMG(std::exchange(image, nullptr));
        DisposeHandle(std::exchange(desc, nullptr));
    }
    void freeGrey() {
        DisposeQVIMG(std::exchange(grey, nullptr));
        DisposeHandle(std::exchange(greyDesc, nullptr));
    }
    void freeBackup() {
        DisposeQVIMG(std::exchange(backup, nullptr));
        DisposeHandle(std::exchange(backupDesc, nullptr));
    }
};

class Page {
public:
    Page(QVIMG* fi, ImageDescriptionExHandle fd, QVIMG* bi, ImageDescriptionExHandle bd, uint8_t flags,
         const QvDigPos* position, QVSVC_IMAGE_PARAMS_ALL* params)
        : flags_(flags), position_(position), p_(params) {
        face_.image = fi;
        face_.desc = fd;
        back_.image = bi;
        back_.desc = bd;
    }
    ~Page() {
        TitleRelease();
        for (Side* s : {&face_, &back_}) {
            s->freeImage();
            s->freeGrey();
            s->freeBackup();
            FreeImgProcRes(std::exchange(s->res, nullptr));
            DelResults(s->layout);
            DelResults(s->text);
        }
        if (sheet_ != nullptr) {
            FreeDigPos(sheet_->pFaceDigPos);
            FreeDigPos(sheet_->pBackDigPos);
            QvSvcFreeBookModelInfo(std::exchange(sheet_->pBookModel, nullptr));
            QvSvcReleaseURL(sheet_->urlFacePreview);
            QvSvcReleaseURL(sheet_->urlBackPreview);
            std::free(sheet_);
        }
        QvSvcReleaseURL(metaUrl_);
        QvSvcReleaseURL(outputUrl_);
    }

    uint32_t run(QvImgInfoEx** faceOut, QvImgInfoEx** backOut);

private:
    // ---- logging ----
    void stageBegin(const char* title) { stageStart_ = stageOpen(title); }
    void stageEnd(const char* title, int32_t err) { stageClose(title, err, stageStart_); }
    // A stage's lines with a start of its own, for the stages a side runs beside the other's.
    uint32_t stageOpen(const char* title) const {
        WriteIMGLogToFile("=============== %s begin ===============\n", title);
        WriteIMGLogToFile("[IN]\n");
        return NowMicros();
    }
    void stageClose(const char* title, int32_t err, uint32_t from) const {
        WriteIMGLogToFile("[OUT]\n");
        WriteIMGLogToFile("theErr = %d\n", err);
        WriteIMGLogToFileTime(from - start_, NowMicros() - start_);
        WriteIMGLogToFile("=============== %s end ===============\n", title);
    }
    uint32_t fail(int32_t code, const char* message) {
        QVFW_LOG(kFn, uint32_t(code), message);
        return uint32_t(code);
    }
    void TitleRelease() {
        if (titleHeld_) TitleDelResult(&title_);
        titleHeld_ = false;
        title_ = KELVATITLERES{};
    }
    bool hasBack() const { return back_.present(); }
    // Runs `work` for each side there is: the back on the side thread while this one does the face
    // where the program lets a page take two processors, else the face and then the back.
    void forEachSide(const std::function<void(Side&, bool front)>& work) {
        if (face_.present() && hasBack() && SidesAtOnce())
            return WithSideThread([&] { work(back_, false); }, [&] { work(face_, true); });
        for (Side* s : {&face_, &back_})
            if (s->present()) work(*s, s == &face_);
    }
    uint8_t model() const { return globalParams().ucHardWareType; }
    uint8_t series() const { return state().series; }

    uint32_t pass();
    uint32_t inputChecks();
    uint32_t crop();
    uint32_t paperCrop(Side& s, bool front);
    uint32_t colourBorder();
    uint32_t unite();
    uint32_t a3();
    uint32_t greyCopies();
    uint32_t judgements();
    // Lets the OCR engine load the data of the sheet's text reading while the image stages run.
    void prepareReading(const LangAllSettings* face, const LangAllSettings* back);
    uint32_t documentKind();
    void pageConfig();
    void photoSteps();
    uint32_t finish();
    uint32_t handOver(QvImgInfoEx** faceOut, QvImgInfoEx** backOut);
    uint32_t recogniseFirst(Side& s, const QVSVC_CFG_KIND& cfg);
    // Whether the recognition reads a word of a few characters in print on a side.
    bool holdsPrintedWord(Side& s);
    // The orientation engine's turn and script are a guess on a side of one word or one line: its
    // inked area is read cut out in the four turns and in both scripts, and the side turned and read
    // in the turn and script that read the longest printed word, when that is not the engine's.
    uint32_t uprightSparse(Side& s, const KindOcrSetting kinds[5]);
    // When the final reading of a side kept for the word of its inked area holds no word, the area
    // is read cut out and its reading, moved to its place on the side, becomes the side's.
    void readWordArea(Side& s, int32_t kindIndex, int32_t request);
    // The orientation engine counts Chinese and Japanese lines as one script: a side read in Japanese
    // whose reading holds Han characters and next to no kana is read again in simplified Chinese, and
    // kept so when that reading holds at least as many characters read with confidence.
    void readChinese(Side& s, int32_t kindIndex, int32_t request);
    // What was decided for a side, kept for its decision line.
    struct Decided {
        bool present;
        int32_t turn, judged, readIn; // quarter turns; language codes
        float skew;                   // degrees
    };
    // One line to the log with a side's decisions: turn, skew, crop box, blank, script, language and
    // colour mode.
    void logDecision(const char* sideName, const Decided& d, const QvImgInfoEx* info, const QvDigPos* crop);
    QvDigPos* wholeImagePosition(QvDigPos*& slot, const Side& s);

    uint8_t flags_;
    const QvDigPos* position_;
    QVSVC_IMAGE_PARAMS_ALL* p_;
    Side face_, back_;
    QvSheetRes* sheet_ = nullptr;
    QvPageConfig config_{};
    PageSwitches sw_{};
    LangAllSettings lang_{};
    KELVATITLERES title_{};
    bool titleHeld_ = false;
    QvURLRef metaUrl_ = nullptr;
    QvURLRef outputUrl_ = nullptr;
    uint32_t start_ = 0, stageStart_ = 0;
    int64_t uniteA_[2] = {}, uniteB_[2] = {};
    int64_t* unite1_ = uniteA_;
    int64_t* unite2_ = uniteB_;
    int32_t streak_ = 0;
    uint8_t dark_ = 0;
    int32_t mask_ = 15;
    bool colourBorderWanted_ = false;
    bool a3Candidate_ = false;
    bool merged_ = false;
    bool secondPass_ = false;
    bool firstOcrRan_ = false;
    int32_t firstOcrRequest_ = 0;
    int32_t firstOcrCount_ = 0;
    int32_t firstOcrList_[kLangListSize] = {};
    int32_t kindUsed_ = 0;
    bool titleDone_ = false;
    bool ocrOutput_ = false;
    int32_t savedTurn_ = 0, savedNotUnite_ = 0;
};

QvDigPos* Page::wholeImagePosition(QvDigPos*& slot, const Side& s) {
    if (slot == nullptr) slot = static_cast<QvDigPos*>(PipelineCalloc(1, sizeof(QvDigPos)));
    if (slot == nullptr) return nullptr;
    const int64_t w = s.image != nullptr ? s.image->nWidth : 0, h = s.image != nullptr ? s.image->nHeight : 0;
    slot->topLeft = {0, 0};
    slot->topRight = {w, 0};
    slot->bottomLeft = {0, h};
    slot->bottomRight = {w, h};
    return slot;
}

} // namespace

bool SidesAtOnce() {
    const char* v = std::getenv(QVSVC_SIDES_AT_ONCE_VARIABLE);
    return v != nullptr && std::strcmp(v, "2") == 0;
}

void WithSideThread(const std::function<void()>& other, const std::function<void()>& own) {
    SideReader::Job job = SideReader::shared().start(other);
    own();
    job.wait();
}

namespace {

uint32_t Page::run(QvImgInfoEx** faceOut, QvImgInfoEx** backOut) {
    g_bSharpness = 0;
    g_u8USMParam = 0;
    start_ = NowMicros();
    if (!state().initialised) return fail(kQvSvcErrParam, "Sequence Error(Not Initialized).");
    if (p_ == nullptr || faceOut == nullptr) return fail(kQvSvcErrParam, "Invalid Parameter");
    QVSVC_CFG_COMMON& c = p_->stCfgCommon;
    if (flags_ & kQvPageMultiCropFirst) nMultiCropSuccessCount = 0;
    if (c.bUniteImage == 1) {
        const int32_t comp = c.uiA3PageSizeComposit;
        uniteA_[0] = 1;
        uniteA_[1] = comp == 3 || comp == 6 || comp == 8 ? comp : 99;
        uniteB_[0] = 2;
        uniteB_[1] = c.uiA3PageSizeCrop == 100 ? 100 : 99;
        if (c.bNotUnite != 0) std::swap(unite1_, unite2_);
    }
    lang_ = LangAllSettings{};
    lang_.initial = JudgeOCRLang(c.u32LocaleLang, 1);
    streak_ = c.u32StreakMode == 2 ? 1 : c.u32StreakMode == 1 ? 2 : 0;
    dark_ = series() == 6 ? c.bDarkMode : 0;
    sw_.sRGB = model() != 100 && model() != 101 && dark_ == 0;
    if (c.n32USMMode > 0) {
        sw_.sRGB = 0;
        g_u8USMParam = 2;
    }
    mask_ = (flags_ & kQvPageBook) ? 5 : 15;
    colourBorderWanted_ = c.u32ColorBorderMode == 2 ||
                          (c.u32ColorBorderMode == 1 && InList(model(), {32, 33})) ||
                          (model() == 18 && globalParams().u8BCPDevice == 1);
    a3Candidate_ = hasBack() && c.bA3AutoMerge == 1 && c.bUniteImage == 0 && SheetjoinHandle() != nullptr;
    if (a3Candidate_) {
        if (InList(model(), {17, 19, 51}))
            a3Candidate_ = c.nSeparationMode == 1;
        else if (InList(model(), {31, 32, 33}))
            a3Candidate_ = c.nFrontPlacement != -1;
        else
            a3Candidate_ = model() == 50;
    }
    if (!face_.present()) return fail(kQvSvcErrParam, "Invalid Parameter");
    sheet_ = static_cast<QvSheetRes*>(PipelineCalloc(1, sizeof(QvSheetRes)));
    face_.res = NewImgProcRes();
    back_.res = NewImgProcRes();
    if (sheet_ == nullptr || face_.res == nullptr || back_.res == nullptr)
        return fail(kQvErrKelvaMemory, "malloc failed");
    sheet_->bUniteImage = c.bUniteImage;
    sheet_->bNotUnite = c.bNotUnite;
    if (c.bUniteImage == 1 || a3Candidate_) {
        for (Side* s : {&face_, &back_}) {
            if (!s->present()) continue;
            s->backup = CopyQVIMG(s->image);
            s->backupDesc = CopyDescHandle(s->desc);
            if (s->backup == nullptr || s->backupDesc == nullptr)
                return fail(kQvErrKelvaMemory, "malloc failed");
        }
        savedTurn_ = sheet_->nTurn;
        savedNotUnite_ = sheet_->bNotUnite;
    }
    if (DocTypeEScanCheck(p_, c.u32DocKind)) streak_ = 0;
    if (uint32_t err = pass()) return err;
    return handOver(faceOut, backOut);
}

uint32_t Page::pass() {
    if (uint32_t err = inputChecks()) return err;
    if (uint32_t err = crop()) return err;
    if (uint32_t err = colourBorder()) return err;
    if (p_->stCfgCommon.bUniteImage == 1)
        if (uint32_t err = unite()) return err;
    if (series() == 6 && !(flags_ & kQvPageBook) && (p_->stCfgCommon.u32ContentsCorrect & 1)) {
        // The book engine is not part of this build: the correction cannot be made.
        stageBegin("QvSvcImageContentsCorrect");
        const int32_t err = kQvSvcErrLoadLibrary;
        stageEnd("QvSvcImageContentsCorrect", err);
        if (err != 0) return fail(err, "QvSvcImageContentsCorrect failed");
    }
    if (a3Candidate_) {
        if (uint32_t err = a3()) return err;
    }
    if (uint32_t err = greyCopies()) return err;
    if (uint32_t err = judgements()) return err;
    if (uint32_t err = documentKind()) return err;
    pageConfig();
    photoSteps();
    // A carrier sheet whose kind asks for v-ozav processing is done again from the inputs with the
    // automatic crop size.
    if (p_->stCfgCommon.bUniteImage == 1 && sw_.escan != 0) {
        int64_t* kind2 = unite1_[0] == 1 ? unite2_ : unite1_;
        kind2[1] = 100;
        if (!secondPass_ && face_.backup != nullptr) {
            secondPass_ = true;
            for (Side* s : {&face_, &back_}) {
                s->freeImage();
                s->freeGrey();
                s->image = std::exchange(s->backup, nullptr);
                s->desc = std::exchange(s->backupDesc, nullptr);
                DelResults(s->layout);
                DelResults(s->text);
                s->cropSuccess = 1;
            }
            sheet_->nTurn = savedTurn_;
            sheet_->bNotUnite = savedNotUnite_;
            FreeDigPos(std::exchange(sheet_->pFaceDigPos, nullptr));
            FreeDigPos(std::exchange(sheet_->pBackDigPos, nullptr));
            merged_ = false;
            return pass();
        }
    }
    return finish();
}

uint32_t Page::inputChecks() {
    if ((flags_ & kQvPageBook) && series() == 6) {
        const ImageDescriptionEx& d = **face_.desc;
        if (d.hRes <= 0 || d.vRes <= 0 || double(d.width) / d.hRes < 0.5 || double(d.height) / d.vRes < 0.5)
            return fail(kQvSvcErrParam, "Invalid Parameter (Input Book Image)");
    }
    if (hasBack() && (flags_ & (kQvPageBook | kQvPagePositionCrop)))
        return fail(kQvSvcErrParam, "Invalid Parameter");
    if (model() == 50 && p_->stCfgCommon.nReadingMethod == 1) {
        if (int32_t err = ExtnXferQvImgCorrectContentsDeskew(&face_.image, face_.desc, 180))
            return fail(err, "ExtnXferQvImgCorrectContentsDeskew(Face) Failed");
        if (hasBack())
            if (int32_t err = ExtnXferQvImgCorrectContentsDeskew(&back_.image, back_.desc, 180))
                return fail(err, "ExtnXferQvImgCorrectContentsDeskew(Back) Failed");
    }
    return 0;
}

uint32_t Page::paperCrop(Side& s, bool front) {
    const QVSVC_CFG_COMMON& c = p_->stCfgCommon;
    (front ? sheet_->bFaceCropFailed : sheet_->bBackCropFailed) = 0;
    const uint32_t stageStart = stageOpen("PaperCrop");
    WriteQVIMGToFile(s.image, s.desc, "PaperCrop_Before");
    WriteIMGLogToFileImg(s.image, "pImageSingleQVIMG", s.desc, "(*hImage)");
    WriteIMGLogToFile("bFront = %d\n", front ? 1 : 0);
    WriteIMGLogToFile("iDeviceTyp = %d\n", series());
    int64_t points[8] = {};
    QVIMG* cut = nullptr;
    int32_t streakFound = 0;
    int32_t err = &PaperCrop_Dazu != nullptr
                      ? PaperCrop_Dazu(s.image, s.desc, c.bUniteImage, front ? 1 : 0, series(), points,
                                       c.dPaperSizeWidth, c.dPaperSizeLength, &cut, streak_,
                                       c.uiPaperTiltCorrectionPaper, &streakFound, c.nSeparationMode,
                                       reinterpret_cast<KELVADOCPOS*>(&s.crop.nLeading), c.nReadingMethod)
                      : 1;
    s.crop.bCropValid = err == 0 && c.dPaperSizeLength != 0 && c.dPaperSizeWidth != 0;
    s.res->nStreakDetect = streakFound;
    WriteIMGLogToFile(" nStreakDetect =    %d\n", streakFound);
    stageClose("PaperCrop", err, stageStart);
    if (err == kQvFileErrMemFull) return fail(err, "PaperCrop_Dazu fail:Memory not enought");
    if (err != 0) {
        DisposeQVIMG(cut);
        (front ? sheet_->bFaceCropFailed : sheet_->bBackCropFailed) = 1;
        s.cropSuccess = 0;
        QVFW_LOG(kFn, uint32_t(err), "PaperCrop_Dazu fail:other");
        return 0;
    }
    // The crop has disposed the page.
    s.image = cut;
    WriteQVIMGToFile(s.image, s.desc, "PaperCrop_After");
    QvDigPos*& slot = front ? sheet_->pFaceDigPos : sheet_->pBackDigPos;
    if (slot == nullptr) slot = static_cast<QvDigPos*>(PipelineCalloc(1, sizeof(QvDigPos)));
    if (slot == nullptr) return fail(kQvErrKelvaMemory, "malloc failed");
    // Crop points: lower-left, upper-right, upper-left, lower-right as x and minus the row.
    slot->bottomLeft = {points[0], -points[1]};
    slot->topRight = {points[2], -points[3]};
    slot->topLeft = {points[4], -points[5]};
    slot->bottomRight = {points[6], -points[7]};
    return 0;
}

uint32_t Page::crop() {
    const QVSVC_CFG_COMMON& c = p_->stCfgCommon;
    if (series() == 6) {
        if (flags_ & kQvPageBook) {
            if (!(flags_ & kQvPageAlreadyCut)) {
                // One page, or two: the left page first (mode 1) or the right page first (mode 2).
                const int32_t mode = c.u32BookMode;
                const bool split = mode == 1 || mode == 2;
                QVIMG* leftPage = nullptr;
                QVIMG* rightPage = nullptr;
                ImageDescriptionExHandle leftDesc = nullptr, rightDesc = nullptr;
                const bool slots = mode >= 0 && mode <= 2;
                stageBegin("CorrectBook");
                const uint32_t err = QvSvcCorrectBook(
                    &face_.image, &face_.desc, split ? 1 : 0, true, dark_ != 0,
                    (c.u32ContentsCorrect & 2) != 0, nullptr, sheet_, slots ? &leftPage : nullptr,
                    slots ? &leftDesc : nullptr, split ? &rightPage : nullptr, split ? &rightDesc : nullptr);
                if (err != 0) return fail(int32_t(err), "QvSvcCorrectBook failed");
                // The spread's model goes out with the face's results, for the page-correction editors.
                if (face_.res != nullptr) {
                    QvSvcFreeBookModelInfo(face_.res->pBookModel);
                    face_.res->pBookModel = std::exchange(sheet_->pBookModel, nullptr);
                }
                Side& first = mode == 2 ? back_ : face_;
                first.freeImage();
                first.image = leftPage;
                first.desc = leftDesc;
                if (rightPage != nullptr) {
                    Side& second = mode == 2 ? face_ : back_;
                    second.freeImage();
                    second.image = rightPage;
                    second.desc = rightDesc;
                }
            }
        } else if (flags_ & kQvPagePositionCrop) {
            QvDigPos* pos = wholeImagePosition(sheet_->pFaceDigPos, face_);
            if (pos == nullptr) return fail(kQvErrKelvaMemory, "malloc failed");
            *pos = QvDigPos{};
            pos->bValid = 1;
            wholeImagePosition(sheet_->pFaceDigPos, face_);
            if (position_ != nullptr) {
                pos->topLeft = position_->topLeft;
                pos->topRight = position_->topRight;
                pos->bottomLeft = position_->bottomLeft;
                pos->bottomRight = position_->bottomRight;
                if (!(flags_ & kQvPageAlreadyCut)) {
                    stageBegin("DigCrop");
                    KELVADIGPOS dig{{pos->topLeft.x, pos->topLeft.y},
                                    {pos->topRight.x, pos->topRight.y},
                                    {pos->bottomLeft.x, pos->bottomLeft.y},
                                    {pos->bottomRight.x, pos->bottomRight.y}};
                    QVIMG* cut = nullptr;
                    const int32_t err = &PaperDigCropFromCropInfo != nullptr
                                            ? PaperDigCropFromCropInfo(face_.image, face_.desc, &dig, &cut)
                                            : 1;
                    WriteIMGLogToFile("     theErr = %d\n", err);
                    stageEnd("DigCrop", err);
                    if (err == 0 && cut != nullptr) {
                        DisposeQVIMG(face_.image);
                        face_.image = cut;
                    } else if (err == kQvFileErrMemFull) {
                        return fail(err, "Memory not enough");
                    } else if ((flags_ & kQvPageMultiCropTolerant) && nMultiCropSuccessCount == 0) {
                        DisposeQVIMG(cut);
                        sheet_->bFaceCropFailed = 1;
                        wholeImagePosition(sheet_->pFaceDigPos, face_)->bValid = 1;
                    } else {
                        DisposeQVIMG(cut);
                        return fail(kQvSvcErrProcessStep, "PaperDigCropFromCropInfo Failed");
                    }
                    if (c.szOutputPath[0] != 0) {
                        const std::string path(c.szOutputPath,
                                               strnlen(c.szOutputPath, sizeof c.szOutputPath));
                        const size_t dot = path.rfind('.');
                        if (dot == std::string::npos || path.substr(dot + 1) != "jpg")
                            return fail(kQvErrKelvaParam, "File Extension Name isn't JPG.");
                        if (::access(path.c_str(), F_OK) == 0 && ::unlink(path.c_str()) != 0)
                            return fail(kQvErrKelvaParam, "Same Name File Delete is Failed.");
                        if (int32_t err2 = QvSvcWriteQVIMGToFile(face_.image, face_.desc, path.c_str()))
                            return fail(err2, "QvSvcWriteQVIMGToFile() Failed");
                        QvSvcReleaseURL(outputUrl_);
                        outputUrl_ = NewURL(path);
                    }
                }
            }
        } else {
            stageBegin("PaperCrop");
            WriteIMGLogToFile("QvImgGlobalParams.ucHardWareType = %d\n", model());
            QVIMG* corrected = nullptr;
            ImageDescriptionExHandle correctedDesc = nullptr;
            int32_t err =
                CreateGammaCorrectImageEx(face_.image, face_.desc, 0, dark_, &corrected, &correctedDesc);
            if (err != 0) {
                stageEnd("PaperCrop", err);
                return err == kQvSvcErrMemFull ? fail(err, "GammaCorrect Failed memfull")
                                               : fail(kQvSvcErrFailed, "GammaCorrect Failed");
            }
            WriteQVIMGToFile(corrected, correctedDesc, "PaperCrop_Before_GammaCorrect");
            KELVADIGPOS dig{};
            QVIMG* cut = nullptr;
            err = &PaperDigCrop_Dazu != nullptr
                      ? PaperDigCrop_Dazu(face_.image, corrected, face_.desc, &dig, &cut, p_)
                      : 1;
            DisposeQVIMG(corrected);
            DisposeHandle(correctedDesc);
            stageEnd("PaperCrop", err);
            if (err == kQvFileErrMemFull) return fail(err, "Memory not enought");
            if (err != 0 || cut == nullptr) {
                DisposeQVIMG(cut);
                if (wholeImagePosition(sheet_->pFaceDigPos, face_) == nullptr)
                    return fail(kQvErrKelvaMemory, "malloc failed");
                face_.cropSuccess = 0;
            } else {
                face_.image = cut;
                QvDigPos* pos = wholeImagePosition(sheet_->pFaceDigPos, face_);
                if (pos == nullptr) return fail(kQvErrKelvaMemory, "malloc failed");
                pos->topLeft = {dig.ptUL.x, dig.ptUL.y};
                pos->topRight = {dig.ptUR.x, dig.ptUR.y};
                pos->bottomLeft = {dig.ptDL.x, dig.ptDL.y};
                pos->bottomRight = {dig.ptDR.x, dig.ptDR.y};
            }
        }
        if (dark_ == 0) {
            for (Side* s : {&face_, &back_}) {
                if (!s->present()) continue;
                stageBegin("GammaCorrect");
                const int32_t err = GammaCorrect(s->image, model(), 0);
                stageEnd("GammaCorrect", err);
                if (err == kQvSvcErrMemFull) return fail(err, "GammaCorrect Failed memfull");
                if (err != 0) return fail(kQvSvcErrFailed, "GammaCorrect Failed");
            }
        }
        return 0;
    }
    if (flags_ & kQvPagePositionCrop) return 0;
    const uint32_t P = c.u32PageSizeCode;
    const bool due = ((P == 0x8001 || P == 0x8040 || P == 0x8041) && series() != 2) ||
                     (P == 0x8003 && series() != 2 && globalParams().nLongPaperCrop == 0) ||
                     InList(model(), {17, 18, 19, 50, 51, 52});
    if (!due) return 0;
    // A failure of the face is the sheet's, else one of the back.
    uint32_t err[2] = {};
    forEachSide([&](Side& s, bool front) { err[front ? 0 : 1] = paperCrop(s, front); });
    return err[0] != 0 ? err[0] : err[1];
}

uint32_t Page::colourBorder() {
    if (model() != 50 && !colourBorderWanted_) return 0;
    struct Item {
        Side* s;
        const char* title;
    };
    for (Item it :
         {Item{&face_, "ExtnXferQvImgEraseColorBorder_F"}, Item{&back_, "ExtnXferQvImgEraseColorBorder_B"}}) {
        if (!it.s->present()) continue;
        stageBegin(it.title);
        const int32_t err = ExtnXferQvImgEraseColorBorder(it.s->image, it.s->desc);
        stageEnd(it.title, err);
        if (err != 0) return fail(err, "ExtnXferQvImgEraseColorBorder failed");
    }
    return 0;
}

uint32_t Page::unite() {
    QVSVC_CFG_COMMON& c = p_->stCfgCommon;
    auto cropOnly = [&](Side& s, const char* message) -> uint32_t {
        if (!s.present()) return 0;
        KELVADOCPOS pos{};
        std::memcpy(&pos, &s.crop.nLeading, sizeof pos);
        const OSErr err = ExtnXferQvImgCropOnly(&s.image, s.desc, pos);
        return err == kQvFileErrMemFull ? fail(err, message) : 0;
    };
    if (c.nCSTypeFace != 0 && c.nCSTypeBack != 0) {
        bool united = false;
        int64_t* record = unite1_;
        // The unite's work value: any non-null address will do, the unite reads nothing through it.
        int32_t work = 0;
        auto uniteCall = [&](QVIMG** out, ImageDescriptionExHandle fd, ImageDescriptionExHandle bd,
                             int32_t pass, const int64_t* rec) {
            QvSvcUnitePaperSize size{};
            size.sizeProperty = int32_t(rec[0]);
            size.localPaperSize = int32_t(rec[1]);
            const int16_t lang = globalParams().LANG_ID == 0 ? 1033 : 0;
            return QvSvcUniteImages(out, face_.image, fd, back_.image, bd, pass, hasBack() ? 1 : 0, 1, &work,
                                    0, size, model(), lang, nullptr, nullptr);
        };
        for (int attempt = 0; attempt < 2 && !united; ++attempt) {
            ImageDescriptionExHandle fd = CopyDescHandle(face_.desc), bd = CopyDescHandle(back_.desc);
            if (fd == nullptr || bd == nullptr) {
                DisposeHandle(fd);
                DisposeHandle(bd);
                return fail(kQvErrKelvaMemory, "malloc failed");
            }
            QVIMG* out = nullptr;
            OSErr err = uniteCall(&out, fd, bd, 0, record);
            if (err != 0) {
                DisposeQVIMG(out);
                DisposeHandle(fd);
                DisposeHandle(bd);
                QVFW_LOG(kFn, uint32_t(err), "QDUniteImages");
                if (record == unite1_ && record[0] == 1 && attempt == 0) {
                    record = unite2_;
                    continue;
                }
                break;
            }
            if (record[0] == 1) {
                face_.freeImage();
                back_.freeImage();
                face_.image = out;
                face_.desc = bd;
                DisposeHandle(fd);
                merged_ = true;
                united = true;
                break;
            }
            // Kind 2: a second call gives the new back.
            ImageDescriptionExHandle fd2 = CopyDescHandle(face_.desc), bd2 = CopyDescHandle(back_.desc);
            QVIMG* out2 = nullptr;
            err = fd2 != nullptr && bd2 != nullptr ? uniteCall(&out2, fd2, bd2, 1, record)
                                                   : OSErr(kQvErrMemFull);
            if (err != 0) {
                for (QVIMG* img : {out, out2})
                    DisposeQVIMG(img);
                for (ImageDescriptionExHandle h : {fd, bd, fd2, bd2})
                    DisposeHandle(h);
                QVFW_LOG(kFn, uint32_t(err), "QDUniteImages");
                break;
            }
            face_.freeImage();
            back_.freeImage();
            face_.image = out;
            face_.desc = fd;
            back_.image = out2;
            back_.desc = bd2;
            DisposeHandle(bd);
            DisposeHandle(fd2);
            united = true;
        }
        if (!united) {
            c.bUniteImage = 0;
            if (uint32_t err = cropOnly(face_, "ExtnXferQvImgCropOnly_Face failed")) return err;
            if (uint32_t err = cropOnly(back_, "ExtnXferQvImgCropOnly_Back failed")) return err;
        }
        return 0;
    }
    if (uint32_t err = cropOnly(face_, "ExtnXferQvImgCropOnly_Face failed")) return err;
    if (c.nReadingMethod == 1 && InList(c.nCSTypeFace, {1, 2, 3}))
        c.nCSTypeFace = CheckCarrierSheetBCSSize(face_.image, face_.desc) ? 3 : 0;
    if (hasBack()) {
        if (uint32_t err = cropOnly(back_, "ExtnXferQvImgCropOnly_Back failed")) return err;
        if (c.nReadingMethod == 1 && InList(c.nCSTypeBack, {1, 2, 3}))
            c.nCSTypeBack = CheckCarrierSheetBCSSize(back_.image, back_.desc) ? 3 : 0;
    }
    auto booklet = [&](Side& s, Side& other, const char* message) -> uint32_t {
        ImageDescriptionExHandle d = CopyDescHandle(s.desc), od = CopyDescHandle(other.desc);
        if (d == nullptr || (other.desc != nullptr && od == nullptr)) {
            DisposeHandle(d);
            DisposeHandle(od);
            return fail(kQvErrKelvaMemory, "malloc failed");
        }
        QVIMG* out = nullptr;
        ImageDescriptionExHandle outDesc = nullptr;
        const OSErr err =
            &QvSvcBookletCarrierSheetImage != nullptr
                ? QvSvcBookletCarrierSheetImage(&out, s.image, d, &s == &face_ ? nullptr : other.image, od, 0,
                                                1, unite1_, &outDesc)
                : OSErr(1);
        DisposeHandle(od);
        DisposeHandle(outDesc);
        if (err != 0 || out == nullptr) {
            DisposeQVIMG(out);
            DisposeHandle(d);
            QVFW_LOG(kFn, uint32_t(err), message);
            c.bUniteImage = 0;
            return 0;
        }
        s.freeImage();
        s.image = out;
        s.desc = d;
        if (unite1_[1] == 99) ExtnXferQvImgBlackCrop(&s.image, s.desc);
        return 0;
    };
    if (c.nCSTypeFace == 3) return booklet(face_, back_, "QvSvcBookletCarrierSheetImage(Face) Failed.");
    if (back_.desc != nullptr && c.nCSTypeBack == 3)
        return booklet(back_, face_, "QvSvcBookletCarrierSheetImage(Back) Failed.");
    return 0;
}

uint32_t Page::a3() {
    QVSVC_CFG_COMMON& c = p_->stCfgCommon;
    bool judgementFailed = false;
    if (InList(model(), {17, 19, 50, 51}) && c.nFrontPlacement == -1 && !InList(c.u32DocKind, {1, 2, 3})) {
        KELVADOCPOS fp{}, bp{};
        std::memcpy(&fp, &face_.crop.nLeading, sizeof fp);
        std::memcpy(&bp, &back_.crop.nLeading, sizeof bp);
        int32_t placement = -1;
        uint8_t flip = 0;
        const int32_t err = QcJudgeMerge_Sub(face_.backup, face_.backupDesc, back_.backup, back_.backupDesc,
                                             face_.image, face_.desc, back_.image, back_.desc,
                                             c.bMultiFeedForAutoMerge, &placement, &flip, fp, bp);
        if (err == 0) {
            c.nFrontPlacement = placement;
            c.bBackFlip = flip;
        } else {
            c.nFrontPlacement = -1;
            judgementFailed = true;
        }
    }
    face_.freeBackup();
    back_.freeBackup();
    if (c.nFrontPlacement != -1 || c.uiForceA3AutoMerge != -1) {
        const int32_t type = c.nFrontPlacement != -1 ? c.nFrontPlacement : c.uiForceA3AutoMerge;
        bool turn = c.bBackFlip != 0;
        if (type == 0 || type == 1) {
            turn = true;
            c.bBackFlip = 1;
        }
        KELVAIMG fv{}, bv{}, out{};
        QVIMG2KELVAIMG(face_.image, face_.desc, &fv);
        QVIMG2KELVAIMG(back_.image, back_.desc, &bv);
        // The join of the two sides comes from the sheet-fed crop plug-in.
        using MergeFn = int (*)(KELVAIMG*, int, bool, KELVAIMG, KELVAIMG);
        const auto merge = reinterpret_cast<MergeFn>(DeskewPlugInEntry("MergeImageAPI"));
        WriteIMGLogToFile("MergeImageAPI_1 begin\n");
        int rc = merge != nullptr ? merge(&out, type, turn, fv, bv) : 1;
        WriteIMGLogToFile("MergeImageAPI_1 end\n");
        if (rc != 0) return fail(kQvSvcErrProcessStep, "MergeImageAPI failed");
        out.pData = static_cast<uint8_t*>(PipelineCalloc(size_t(std::max(out.nImageSize, 1)), 1));
        if (out.pData == nullptr) return fail(kQvErrKelvaMemory, "malloc failed");
        WriteIMGLogToFile("MergeImageAPI_2 begin\n");
        rc = merge(&out, type, turn, fv, bv);
        WriteIMGLogToFile("MergeImageAPI_2 end\n");
        if (rc != 0) {
            std::free(out.pData);
            return fail(kQvSvcErrProcessStep, "MergeImageAPI failed");
        }
        QVIMG* merged = static_cast<QVIMG*>(PipelineCalloc(1, sizeof(QVIMG)));
        if (merged == nullptr) {
            std::free(out.pData);
            return fail(kQvErrKelvaMemory, "malloc failed");
        }
        *merged = QVIMG{out.pData, out.nDepth, out.nWidth, out.nHeight, out.nLineBytes, out.nImageSize};
        DisposeQVIMG(face_.image);
        face_.image = merged;
        back_.freeImage();
        (*face_.desc)->width = merged->nWidth;
        (*face_.desc)->height = merged->nHeight;
        (*face_.desc)->dataSize = merged->nSize;
        merged_ = true;
    }
    if (!judgementFailed) c.nFrontPlacement = -99;
    return 0;
}

uint32_t Page::greyCopies() {
    for (Side* s : {&face_, &back_}) {
        if (!s->present()) continue;
        const bool front = s == &face_;
        s->greyDesc = CopyDescHandle(s->desc);
        if (s->greyDesc == nullptr)
            return fail(kQvSvcErrMemFull,
                        front ? "hFaceGrayImage NewHandle failed" : "hBackGrayImage NewHandle failed");
        OSErr err;
        if (dark_ != 0) {
            QVIMG* dark = nullptr;
            ImageDescriptionExHandle darkDesc = nullptr;
            if (int32_t e = CreateGammaCorrectImageEx(s->image, s->desc, 0, 1, &dark, &darkDesc))
                return fail(e, "CreateGammaCorrectImageEx failed");
            WriteQVIMGToFile(dark, darkDesc, "GetGrayScaleCopy_Dark_Before");
            err = GetGrayScaleCopy(dark, &s->grey, s->greyDesc);
            WriteQVIMGToFile(s->grey, s->greyDesc, "GetGrayScaleCopy_Dark_After");
            DisposeQVIMG(dark);
            DisposeHandle(darkDesc);
        } else {
            WriteQVIMGToFile(s->image, s->desc, "GetGrayScaleCopy_Before");
            err = GetGrayScaleCopy(s->image, &s->grey, s->greyDesc);
            WriteQVIMGToFile(s->grey, s->greyDesc, "GetGrayScaleCopy_After");
        }
        if (err != 0 || s->grey == nullptr)
            return fail(err != 0 ? int32_t(err) : int32_t(kQvErrParam), "GetGrayScaleCopy failed");
    }
    return 0;
}

void Page::prepareReading(const LangAllSettings* face, const LangAllSettings* back) {
    // A document's text, read whole (cards, receipts and photos read otherwise); the sides are read
    // at once when the program lets them.
    const QVSVC_CFG_COMMON& c = p_->stCfgCommon;
    const QVSVC_CFG_KIND& doc = p_->stCfgDocument;
    if (InList(int32_t(c.u32DocKind), {1, 2, 3, 4}) || c.bHybridOCR == 1 || doc.u32Searchable == 0) return;
    if (doc.bDuplex != 1 || doc.u32Searchable != 2) back = nullptr;
    const LangSetting* sides[2] = {face != nullptr ? &face->kinds[kLangDocument] : nullptr,
                                   back != nullptr ? &back->kinds[kLangDocument] : nullptr};
    const bool atOnce = sides[0] != nullptr && sides[1] != nullptr && SidesAtOnce();
    const bool same =
        atOnce && sides[0]->secondCount == sides[1]->secondCount &&
        std::equal(sides[0]->secondList, sides[0]->secondList + sides[0]->secondCount, sides[1]->secondList);
    for (int i = 0; i < (same ? 1 : 2); ++i)
        if (sides[i] != nullptr && sides[i]->secondCount > 0)
            wrpPrepareLanguage(sides[i]->secondCount, sides[i]->secondList, same ? 2 : 1);
}

uint32_t Page::judgements() {
    // Colour depth of each side.
    forEachSide([&](Side& s, bool front) {
        const uint32_t stageStart = stageOpen("QvSvcIsColorMode");
        WriteIMGLogToFileImg(s.image, front ? "pInFaceQVIMG" : "pInBackQVIMG", s.desc,
                             front ? "(*hFaceImage)" : "(*hBackImage)");
        WriteIMGLogToFile("bFront = %s\n", front ? "true" : "false");
        s.best = QvSvcIsColorMode_Dazu(s.image, s.desc, s.grey, s.greyDesc, merged_ ? 1 : 0, 0);
        WriteIMGLogToFile(front ? "nBestBPPF = %d\n" : "nBestBPPB = %d\n", s.best);
        stageClose("QvSvcIsColorMode", 0, stageStart);
    });
    // Direction and script.
    KindOcrSetting kinds[5];
    KindSettingsOf(p_, kinds);
    auto directions = [&]() -> uint32_t {
        for (Side* s : {&face_, &back_}) {
            if (!s->present()) continue;
            const bool front = s == &face_;
            const int32_t width = s->image->nWidth, height = s->image->nHeight;
            stageBegin("ExtnXferQvImgCorrectDirection");
            WriteQVIMGToFile(s->image, s->desc, "ExtnXferQvImgCorrectDirection_before");
            int32_t language = -1;
            s->direction = -1;
            const int32_t err = ExtnXferQvImgCorrectDirection(&s->image, s->desc, &s->grey, s->greyDesc,
                                                              &lang_, 0, flags_, front ? 1 : 0, mask_, width,
                                                              height, sheet_, &language, &s->direction);
            WriteIMGLogToFile("nJudgedLang = %d\n", language);
            WriteIMGLogToFile("nDetectedDir = %d\n", s->direction);
            stageEnd("ExtnXferQvImgCorrectDirection", err);
            if (err != 0) return fail(err, "ExtnXferQvImgCorrectDirection failed");
            if (front) JudgeLangAllSettings(language, &lang_, kinds, p_->stCfgCommon.stOCRPack);
            s->res->nLang = JudgeOCRLang(language, 1);
            // Each side is read in the language of its own script: a Latin back of a Japanese front is
            // never read with Japanese data.
            s->judged = language;
            s->lang = lang_;
            JudgeLangAllSettings(language, &s->lang, kinds, p_->stCfgCommon.stOCRPack);
            const bool cjk = language >= kJapaneseLanguage && language <= 11;
            s->otherJudged = cjk ? kEnglishLanguage : InList(language, {100, 320}) ? -1 : kJapaneseLanguage;
            if (s->otherJudged >= 0) {
                s->other = lang_;
                JudgeLangAllSettings(s->otherJudged, &s->other, kinds, p_->stCfgCommon.stOCRPack);
            }
        }
        return 0;
    };
    // Blank pages, both sides in one judgement. It reads the grey copies alone, which the direction
    // stage leaves as they are (it turns the sides' images), so where the program lets a page take
    // two processors it runs on the side thread while this one judges the directions.
    // The grey copies are taken before the directions start: the direction stage replaces the
    // sides' images, which tell whether there is a back.
    uint8_t blank[2] = {};
    int32_t blankErr = 0;
    const bool back = hasBack();
    const auto faceGrey = face_.grey, backGrey = back ? back_.grey : nullptr;
    const auto faceGreyDesc = face_.greyDesc, backGreyDesc = back ? back_.greyDesc : nullptr;
    auto judgeBlank = [&] {
        const uint32_t stageStart = stageOpen("QvSvcIsWhitePage");
        WriteQVIMGToFile(faceGrey, faceGreyDesc, "QvSvcIsWhitePage_Before");
        WriteIMGLogToFile("pImageParamAll->stCfgCommon.u32PageSizeCode=%x\n",
                          p_->stCfgCommon.u32PageSizeCode);
        blankErr = ExtnXferQvImgJudgeBlankPageMem(faceGrey, faceGreyDesc, backGrey, backGreyDesc,
                                                  merged_ ? 1 : 0, p_->stCfgDocument.bBleedThrough, blank);
        stageClose("QvSvcIsWhitePage", blankErr, stageStart);
    };
    uint32_t directionErr = 0;
    if (SidesAtOnce()) {
        WithSideThread(judgeBlank, [&] { directionErr = directions(); });
    } else {
        directionErr = directions();
        if (directionErr == 0) judgeBlank();
    }
    if (directionErr != 0) return directionErr;
    if (blankErr != 0) return fail(blankErr, "QvSvcIsWhitePage_Dazu failed");
    // A side judged blank that holds a printed word the recognition reads with confidence (a page of
    // one word or one line) is kept with its text.
    for (int i = 0; i < 2; ++i) {
        Side& side = i == 0 ? face_ : back_;
        if (blank[i] == 0 || !side.present() || !holdsPrintedWord(side)) continue;
        blank[i] = 0;
        QVFW_LOG(kFn, 0,
                 i == 0 ? "the front judged blank holds a printed word read with confidence: it is kept"
                        : "the back judged blank holds a printed word read with confidence: it is kept");
    }
    for (int i = 0; i < 2; ++i) {
        Side& side = i == 0 ? face_ : back_;
        if (blank[i] == 0 && side.present())
            if (uint32_t err = uprightSparse(side, kinds)) return err;
    }
    face_.res->bBlank = face_.crop.bBlank = blank[0];
    WriteIMGLogToFile("bBlankPage = %s\n", blank[0] ? "true" : "false");
    if (hasBack()) {
        back_.res->bBlank = back_.crop.bBlank = blank[1];
        WriteIMGLogToFile("bBlankPage = %s\n", blank[1] ? "true" : "false");
        if (blank[0] && !blank[1]) {
            JudgeLangAllSettings(back_.res->nLang, &lang_, kinds, p_->stCfgCommon.stOCRPack);
            face_.res->nLang = back_.res->nLang;
        } else if (blank[1]) {
            back_.res->nLang = face_.res->nLang;
        }
    }
    // The engines are made for the sides that will be read, in the languages they are read in, once
    // both are known: each engine holds its recognition data, and one made for a guess (a blank side,
    // a side the own engine reads, another script) would stay unused for the process's life.
    prepareReading(blank[0] == 0 ? (face_.lang.valid ? &face_.lang : &lang_) : nullptr,
                   hasBack() && blank[1] == 0 ? (back_.lang.valid ? &back_.lang : &lang_) : nullptr);
    return 0;
}

namespace {

// The luminance of a pixel of an 8-, 24- or 32-bit image (0 black .. 255 white); -1 outside it or for
// another depth.
int LuminanceAt(const QVIMG& image, int32_t x, int32_t y) {
    if (image.pData == nullptr || x < 0 || y < 0 || x >= image.nWidth || y >= image.nHeight) return -1;
    const uint8_t* row = image.pData + size_t(y) * size_t(image.nBPL);
    switch (image.nDepth) {
    case 8:
        return row[x];
    case 24:
    case 32: {
        const uint8_t* p = row + size_t(x) * size_t(image.nDepth / 8);
        return (p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000;
    }
    default:
        return -1;
    }
}

// The paper's level of an image: the median luminance of a sparse grid of its pixels.
int PaperLevel(const QVIMG& image) {
    uint32_t histogram[256] = {};
    uint32_t count = 0;
    const int32_t step = std::max(1, std::min(image.nWidth, image.nHeight) / 200);
    for (int32_t y = 0; y < image.nHeight; y += step)
        for (int32_t x = 0; x < image.nWidth; x += step)
            if (const int v = LuminanceAt(image, x, y); v >= 0) ++histogram[v], ++count;
    uint32_t seen = 0;
    for (int v = 0; v < 256; ++v)
        if ((seen += histogram[v]) * 2 >= count && count > 0) return v;
    return -1;
}

// What a reading holds read with confidence (at least the confident share of the engine's full
// confidence): letters, digits and CJK characters, and of those the CJK ones.
struct Confident {
    int letters = 0, cjk = 0;
};
// The CJK characters of a reading, and of them the kana, whatever their confidence.
struct HanAndKana {
    int cjk = 0, kana = 0;
};
// Calls `each` with every character of a reading, block by block and line by line.
template <class Each> void ForEachChar(const _OcrPageResults& text, Each each) {
    for (uint32_t b = 0; text.arrayBlockResults != nullptr && b < text.blockCount; ++b) {
        const _OcrBlockResults& block = text.arrayBlockResults[b];
        for (int32_t l = 0; block.arrayLineResults != nullptr && l < block.lineCount; ++l) {
            const _OcrLineResults& line = block.arrayLineResults[l];
            for (int32_t c = 0; line.arrayCharResults != nullptr && c < line.charCount; ++c)
                each(line.arrayCharResults[c]);
        }
    }
}
bool IsCjk(const _OcrCharResults& ch) {
    return (ch.code >= 0x3040 && ch.code <= 0x9FFF) || (ch.code >= 0xAC00 && ch.code <= 0xD7A3);
}
bool IsKana(const _OcrCharResults& ch) {
    return ch.code >= 0x3041 && ch.code <= 0x30FF && ch.code != 0x30FB; // not the middle dot
}
HanAndKana HanAndKanaOf(const _OcrPageResults& text) {
    HanAndKana found;
    ForEachChar(text, [&](const _OcrCharResults& ch) {
        found.cjk += IsCjk(ch);
        found.kana += IsKana(ch);
    });
    return found;
}
bool IsLetterDigitOrCjk(const _OcrCharResults& ch) {
    return IsCjk(ch) || std::iswalnum(wint_t(ch.code)) != 0;
}

Confident ConfidentLetters(const _OcrPageResults& text) {
    const double confidentAt = kConfidentShare * (text.engineKind == 1 ? 1000 : 100);
    Confident found;
    ForEachChar(text, [&](const _OcrCharResults& ch) {
        if (ch.confidence < confidentAt) return;
        found.letters += IsLetterDigitOrCjk(ch);
        found.cjk += IsCjk(ch);
    });
    return found;
}

// The box of the pixels of an 8-, 24- or 32-bit image at `ink` or darker, from every second row and
// column and leaving out a border of `edge` pixels (where a rest of the scanner's bed may show);
// false when there are none.
struct InkBox {
    int32_t left, top, right, bottom;
};
bool InkBoxOf(const QVIMG& image, int ink, int32_t edge, InkBox* box) {
    *box = InkBox{image.nWidth, image.nHeight, -1, -1};
    for (int32_t y = edge; y < image.nHeight - edge; y += 2)
        for (int32_t x = edge; x < image.nWidth - edge; x += 2)
            if (const int v = LuminanceAt(image, x, y); v >= 0 && v <= ink) {
                box->left = std::min(box->left, x);
                box->top = std::min(box->top, y);
                box->right = std::max(box->right, x + 2);
                box->bottom = std::max(box->bottom, y + 2);
            }
    return box->right > box->left && box->bottom > box->top;
}

// The border of a side, in pixels at `resolution`, where a rest of the scanner's bed may show.
int32_t BedEdge(int32_t resolution) {
    return std::max(16, resolution / 4);
}

// Whether a side shows ink darker than its paper by the ink's margin inside the border where the
// scanner's bed may show.
bool HoldsInk(const QVIMG& image, int32_t resolution, int paper) {
    InkBox box;
    return paper >= kInkBelowPaper && InkBoxOf(image, paper - kInkBelowPaper, BedEdge(resolution), &box);
}

// The darkest luminance inside a rectangle of an image (256 when none is read).
int DarkestIn(const QVIMG& image, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    int darkest = 256;
    for (int32_t y = std::max(0, top); y < std::min(bottom, image.nHeight); ++y)
        for (int32_t x = std::max(0, left); x < std::min(right, image.nWidth); ++x)
            if (const int v = LuminanceAt(image, x, y); v >= 0) darkest = std::min(darkest, v);
    return darkest;
}

// Whether a reading of a cut-out of `side` whose top left corner is (dx, dy) there (the whole side
// at (0, 0)), at `resolution`, holds a word of confident letters drawn in real ink on paper of
// luminance `paper`.
// The longest run of such letters in a line (only CJK characters with `cjkOnly`).
int PrintedRun(const _OcrPageResults& text, const QVIMG& side, int32_t resolution, int32_t dx, int32_t dy,
               int paper, bool cjkOnly) {
    // The results' rectangles are at the resolution they were read at; the image is at its own.
    const double scale = text.resolution > 0 ? double(resolution) / text.resolution : 1.0;
    const double confidentAt = kConfidentShare * (text.engineKind == 1 ? 1000 : 100);
    int longest = 0;
    for (uint32_t b = 0; text.arrayBlockResults != nullptr && b < text.blockCount; ++b) {
        const _OcrBlockResults& block = text.arrayBlockResults[b];
        for (int32_t l = 0; block.arrayLineResults != nullptr && l < block.lineCount; ++l) {
            const _OcrLineResults& line = block.arrayLineResults[l];
            int inARow = 0;
            for (int32_t c = 0; line.arrayCharResults != nullptr && c < line.charCount; ++c) {
                const _OcrCharResults& ch = line.arrayCharResults[c];
                const bool cjk = ch.code >= 0x3040 && ch.code <= 0x9FFF;
                const bool letter = cjk || (!cjkOnly && std::iswalnum(wint_t(ch.code)) != 0);
                const bool printed =
                    letter && ch.confidence >= confidentAt &&
                    DarkestIn(side, dx + int32_t(ch.rect.left * scale), dy + int32_t(ch.rect.top * scale),
                              dx + int32_t(ch.rect.right * scale) + 1,
                              dy + int32_t(ch.rect.bottom * scale) + 1) <= paper - kInkBelowPaper;
                inARow = printed ? inARow + 1 : 0;
                longest = std::max(longest, inARow);
            }
        }
    }
    return longest;
}

bool PrintedWordIn(const _OcrPageResults& text, const QVIMG& side, int32_t resolution, int32_t dx, int32_t dy,
                   int paper) {
    return PrintedRun(text, side, resolution, dx, dy, paper, false) >= kConfidentCharactersOfAWord;
}

// The box of the ink of a side with a margin, when it is a small part of the side and no more than a
// line across (a page of a word or a line, also one fed askew): false when there is no ink, it covers
// more, or it is a block of lines (a page of text smaller than the scanned area).
bool SmallInkedArea(const QVIMG& image, int32_t resolution, int paper, _OcrRect* area) {
    if (paper < kInkBelowPaper) return false;
    InkBox box;
    const int32_t margin = BedEdge(resolution);
    if (!InkBoxOf(image, paper - kInkBelowPaper, margin, &box)) return false;
    if (std::min(box.right - box.left, box.bottom - box.top) > int32_t(resolution * kLineAcrossInches))
        return false;
    *area =
        _OcrRect{std::max(0, box.left - margin), std::max(0, box.top - margin),
                 std::min(image.nWidth, box.right + margin), std::min(image.nHeight, box.bottom + margin)};
    return int64_t(area->right - area->left) * (area->bottom - area->top) * 4 <=
           int64_t(image.nWidth) * image.nHeight;
}

// The mean confidence of the letters, digits and CJK characters of a reading, as a share of the
// engine's full confidence (0 when it holds none).
double MeanConfidence(const _OcrPageResults& text) {
    const double full = text.engineKind == 1 ? 1000 : 100;
    double sum = 0;
    int count = 0;
    ForEachChar(text, [&](const _OcrCharResults& ch) {
        if (!IsLetterDigitOrCjk(ch)) return;
        sum += ch.confidence / full;
        ++count;
    });
    return count > 0 ? sum / count : 0;
}

// A copy of a rectangle of an image, with its own description; false when there is no memory.
bool CutOut(const QVIMG& image, ImageDescriptionExHandle desc, const _OcrRect& area, QVIMG** cut,
            ImageDescriptionExHandle* cutDesc) {
    *cut = nullptr;
    *cutDesc = CopyDescHandle(desc);
    QVRect rect{0, 0, area.bottom - area.top, area.right - area.left};
    if (*cutDesc == nullptr || NewQVIMG(cut, &rect, int16_t(image.nDepth)) != 0 || *cut == nullptr) {
        DisposeQVIMG(std::exchange(*cut, nullptr));
        DisposeHandle(std::exchange(*cutDesc, nullptr));
        return false;
    }
    const size_t bytes = size_t(area.right - area.left) * size_t(image.nDepth / 8);
    for (int32_t y = area.top; y < area.bottom; ++y)
        std::memcpy((*cut)->pData + size_t(y - area.top) * size_t((*cut)->nBPL),
                    image.pData + size_t(y) * size_t(image.nBPL) + size_t(area.left) * (image.nDepth / 8),
                    bytes);
    (**cutDesc)->width = (*cut)->nWidth;
    (**cutDesc)->height = (*cut)->nHeight;
    (**cutDesc)->dataSize = (*cut)->nSize;
    return true;
}

// Moves the rectangles of results read on a cut-out whose top left corner is (dx, dy) in the pixels
// of an image of `imageResolution` to the place they have on the whole image.
void MoveResults(_OcrPageResults& r, int32_t dx, int32_t dy, int32_t imageResolution) {
    const double f = r.resolution > 0 && imageResolution > 0 ? double(r.resolution) / imageResolution : 1.0;
    const int32_t x = int32_t(dx * f), y = int32_t(dy * f);
    auto move = [x, y](_OcrRect& rc) {
        rc.left += x;
        rc.right += x;
        rc.top += y;
        rc.bottom += y;
    };
    for (uint32_t b = 0; r.arrayBlockResults != nullptr && b < r.blockCount; ++b) {
        _OcrBlockResults& block = r.arrayBlockResults[b];
        move(block.rect);
        for (int32_t l = 0; block.arrayLineResults != nullptr && l < block.lineCount; ++l) {
            _OcrLineResults& line = block.arrayLineResults[l];
            move(line.rect);
            for (int32_t c = 0; line.arrayCharResults != nullptr && c < line.charCount; ++c)
                move(line.arrayCharResults[c].rect);
        }
    }
}

} // namespace

bool Page::holdsPrintedWord(Side& s) {
    const int paper = PaperLevel(*s.image);
    if (paper < kInkBelowPaper) return false; // no light paper to tell print from
    // A side without ink holds no printed word, and is not read: the engine's layout takes its paper's
    // grain for pictures and searches them for half a minute.
    if (!HoldsInk(*s.image, (*s.desc)->hRes, paper)) return false;
    // A side that shows no script of its own is read in the sheet's languages.
    auto languagesOf = [](const LangAllSettings& all, int32_t* count) {
        const LangSetting& kind = all.kinds[kLangDocument];
        *count = kind.secondCount > 0 ? kind.secondCount : kind.count;
        return kind.secondCount > 0 ? kind.secondList : kind.list;
    };
    int32_t count = 0;
    const int32_t* list = s.lang.valid ? languagesOf(s.lang, &count) : nullptr;
    const LangAllSettings& all = count > 0 ? s.lang : lang_;
    if (count <= 0) list = languagesOf(lang_, &count);
    // Whether a reading of `image` (whose place on the side is (dx, dy)) holds a printed word.
    auto holdsWord = [&](QVIMG* image, ImageDescriptionExHandle desc, int32_t dx, int32_t dy) {
        _OcrPageResults layout{}, text{};
        if (ExtnXferQvImgGetSearchableOCR(image, desc, &all, count, list, 300, 1, 0, &layout, &text, s.res,
                                          nullptr, nullptr) != 0)
            return false;
        const bool found = PrintedWordIn(text, *s.image, (*desc)->hRes, dx, dy, paper);
        DelResults(layout);
        DelResults(text);
        return found;
    };
    if (holdsWord(s.image, s.desc, 0, 0)) return true;
    // The engine's layout may pass over a lone short word on a whole page: the inked area is read
    // again cut out with a margin, when it is a small part of the side.
    _OcrRect area;
    if (!SmallInkedArea(*s.image, (*s.desc)->hRes, paper, &area)) return false;
    const int32_t left = area.left, top = area.top;
    QVIMG* cut = nullptr;
    ImageDescriptionExHandle cutDesc = nullptr;
    const bool found = CutOut(*s.image, s.desc, area, &cut, &cutDesc) && holdsWord(cut, cutDesc, left, top);
    if (found) {
        s.wordArea = area;
        s.wordAreaWidth = s.image->nWidth;
        s.wordAreaHeight = s.image->nHeight;
    }
    DisposeQVIMG(cut);
    DisposeHandle(cutDesc);
    return found;
}

uint32_t Page::uprightSparse(Side& s, const KindOcrSetting kinds[5]) {
    const int paper = PaperLevel(*s.image);
    const int32_t hRes = (*s.desc)->hRes;
    _OcrRect area;
    if (!SmallInkedArea(*s.image, hRes, paper, &area)) return 0;
    QVIMG* cut = nullptr;
    ImageDescriptionExHandle cutDesc = nullptr;
    if (!CutOut(*s.image, s.desc, area, &cut, &cutDesc)) return 0;
    const bool otherScript = s.otherJudged >= 0 && s.other.valid;
    // How well a reading of the cut-out, as it is turned now, in the side's own script or the other
    // one, reads: a Japanese reading counts only when its longest printed run of CJK characters is a
    // word and CJK characters are most of what it read with confidence (Japanese data reads Latin
    // words as Latin letters too), and then wins over any Latin reading; of two readings of one kind
    // the longer printed word wins, and of two as long the one read with clearly more confidence.
    struct Reading {
        bool japanese = false;
        int run = 0;
        double confidence = 0; // mean share of the engine's full confidence
    };
    auto better = [](const Reading& a, const Reading& b, bool enginesTurn) {
        if (a.japanese != b.japanese) return a.japanese;
        const double margin = enginesTurn ? kClearlyMoreConfident : 0;
        return a.run > b.run || (a.run == b.run && a.confidence > b.confidence + margin);
    };
    auto readingOf = [&](bool other) {
        Reading r;
        const LangAllSettings& all = other ? s.other : s.lang.valid ? s.lang : lang_;
        const LangSetting& kind = all.kinds[kLangDocument];
        const int32_t count = kind.secondCount > 0 ? kind.secondCount : kind.count;
        const int32_t* list = kind.secondCount > 0 ? kind.secondList : kind.list;
        if (count <= 0) return r;
        const int32_t judged = other ? s.otherJudged : s.judged;
        const bool japanese = judged >= kJapaneseLanguage && judged <= 11;
        _OcrPageResults layout{}, text{};
        if (ExtnXferQvImgGetSearchableOCR(cut, cutDesc, &all, count, list, 300, 1, 0, &layout, &text, s.res,
                                          nullptr, nullptr) == 0) {
            r.run = PrintedRun(text, *cut, (*cutDesc)->hRes, 0, 0, paper, japanese);
            const Confident found = ConfidentLetters(text);
            if (japanese && (r.run < kConfidentCharactersOfAWord || 2 * found.cjk < found.letters)) r.run = 0;
            r.japanese = japanese && r.run > 0;
            r.confidence = MeanConfidence(text);
        }
        DelResults(layout);
        DelResults(text);
        return r;
    };
    // The outside engine reads a word or a line standing on end as if it lay: Latin readings count
    // only where the inked area lies, and the engine's turn is held to only where it lies.
    auto lies = [&] { return cut->nWidth >= cut->nHeight; };
    const bool latinSide = !(s.judged >= kJapaneseLanguage && s.judged <= 11);
    const bool enginesTurnHeld = lies() || !latinSide;
    int bestTurn = 0;
    bool bestOther = false;
    Reading best = enginesTurnHeld ? readingOf(false) : Reading{};
    for (int turn = 0; turn < 4; ++turn) {
        // Each step turns the cut-out a quarter further, as the side's turn code one more would.
        if (turn > 0 && TurnPage(&cut, cutDesc, 1, kFn) != 0) break;
        for (const bool other : {false, true}) {
            if ((turn == 0 && !other) || (other && !otherScript)) continue;
            const int32_t judged = other ? s.otherJudged : s.judged;
            if (!lies() && !(judged >= kJapaneseLanguage && judged <= 11)) continue;
            const bool enginesBest = bestTurn == 0 && !bestOther && enginesTurnHeld;
            if (const Reading r = readingOf(other); better(r, best, enginesBest))
                bestTurn = turn, best = r, bestOther = other;
        }
    }
    DisposeQVIMG(cut);
    DisposeHandle(cutDesc);
    if ((bestTurn == 0 && !bestOther) || best.run < kConfidentCharactersOfAWord) return 0;
    if (bestTurn != 0) {
        if (int32_t err = TurnPage(&s.image, s.desc, bestTurn, kFn)) return fail(err, "QDRotate failed");
        if (s.grey != nullptr && s.greyDesc != nullptr)
            if (int32_t err = TurnPage(&s.grey, s.greyDesc, bestTurn, kFn))
                return fail(err, "QDRotate failed");
        s.direction = (std::max(s.direction, 0) + bestTurn) % 4;
        if (s.wordAreaWidth > 0 && SmallInkedArea(*s.image, hRes, paper, &s.wordArea)) {
            s.wordAreaWidth = s.image->nWidth;
            s.wordAreaHeight = s.image->nHeight;
        }
    }
    if (bestOther) {
        std::swap(s.lang, s.other);
        std::swap(s.judged, s.otherJudged);
        s.res->nLang = JudgeOCRLang(s.judged, 1);
        if (&s == &face_) JudgeLangAllSettings(s.judged, &lang_, kinds, p_->stCfgCommon.stOCRPack);
    }
    QVFW_LOG(kFn, 0,
             &s == &face_
                 ? "the front's word or line reads best turned or in the other script: it is read so"
                 : "the back's word or line reads best turned or in the other script: it is read so");
    return 0;
}

void Page::readChinese(Side& s, int32_t kindIndex, int32_t request) {
    const HanAndKana read = HanAndKanaOf(s.text);
    if (read.cjk < kChineseFromCharacters || read.kana * kKanaOfJapanese >= read.cjk) return;
    KindOcrSetting kinds[5];
    KindSettingsOf(p_, kinds);
    LangAllSettings chinese = s.lang.valid ? s.lang : lang_;
    JudgeLangAllSettings(kChineseLanguage, &chinese, kinds, p_->stCfgCommon.stOCRPack);
    const LangSetting& own = chinese.kinds[kindIndex];
    if (own.secondCount <= 0 || own.secondList[0] != kChineseLanguage) return;
    _OcrPageResults layout{}, text{};
    if (ExtnXferQvImgGetSearchableOCR(s.image, s.desc, &chinese, own.secondCount, own.secondList, 300, 0,
                                      request, &layout, &text, s.res, nullptr, nullptr) == 0 &&
        ConfidentLetters(text).cjk >= ConfidentLetters(s.text).cjk) {
        std::swap(s.layout, layout);
        std::swap(s.text, text);
        s.lang = chinese;
        s.judged = kChineseLanguage;
        s.readIn = own.secondList[0];
        s.res->nLang = JudgeOCRLang(kChineseLanguage, 1);
        QVFW_LOG(kFn, 0,
                 &s == &face_ ? "the front reads as Chinese text: it is read in simplified Chinese"
                              : "the back reads as Chinese text: it is read in simplified Chinese");
    }
    DelResults(layout);
    DelResults(text);
}

void Page::readWordArea(Side& s, int32_t kindIndex, int32_t request) {
    if (s.wordArea.right <= s.wordArea.left || s.wordArea.bottom <= s.wordArea.top || !s.present() ||
        s.wordAreaWidth <= 0 || s.wordAreaHeight <= 0)
        return;
    // The area is in the pixels of the side as it was judged; the side may have been brought to its
    // output resolution since.
    const double fx = double(s.image->nWidth) / s.wordAreaWidth,
                 fy = double(s.image->nHeight) / s.wordAreaHeight;
    const _OcrRect area{std::clamp(int32_t(s.wordArea.left * fx), 0, s.image->nWidth),
                        std::clamp(int32_t(s.wordArea.top * fy), 0, s.image->nHeight),
                        std::clamp(int32_t(s.wordArea.right * fx), 0, s.image->nWidth),
                        std::clamp(int32_t(s.wordArea.bottom * fy), 0, s.image->nHeight)};
    if (area.right <= area.left || area.bottom <= area.top) return;
    const int paper = PaperLevel(*s.image);
    const int32_t hRes = (*s.desc)->hRes;
    if (PrintedWordIn(s.text, *s.image, hRes, 0, 0, paper)) return;
    const LangAllSettings& all = s.lang.valid ? s.lang : lang_;
    const LangSetting& own = all.kinds[kindIndex];
    if (own.secondCount <= 0) return;
    QVIMG* cut = nullptr;
    ImageDescriptionExHandle cutDesc = nullptr;
    if (!CutOut(*s.image, s.desc, area, &cut, &cutDesc)) return;
    _OcrPageResults layout{}, text{};
    if (ExtnXferQvImgGetSearchableOCR(cut, cutDesc, &all, own.secondCount, own.secondList, 300, 0, request,
                                      &layout, &text, s.res, nullptr, nullptr) == 0 &&
        PrintedWordIn(text, *s.image, hRes, area.left, area.top, paper)) {
        // The readings take the whole side's rectangle and the image the whole side's layout was
        // analysed on (none when it found nothing), in place of the cut-out's.
        for (auto [cutOut, whole] : {std::pair{&text, &s.text}, std::pair{&layout, &s.layout}}) {
            MoveResults(*cutOut, area.left, area.top, hRes);
            const double f = cutOut->resolution > 0 && hRes > 0 ? double(cutOut->resolution) / hRes : 1.0;
            cutOut->rect = _OcrRect{0, 0, int32_t(s.image->nWidth * f), int32_t(s.image->nHeight * f)};
            std::swap(cutOut->analyzeImage, whole->analyzeImage);
        }
        std::swap(s.text, text);
        std::swap(s.layout, layout);
        QVFW_LOG(kFn, 0,
                 &s == &face_ ? "the front's word is read from its inked area cut out"
                              : "the back's word is read from its inked area cut out");
    }
    DelResults(layout);
    DelResults(text);
    DisposeQVIMG(cut);
    DisposeHandle(cutDesc);
}

uint32_t Page::recogniseFirst(Side& s, const QVSVC_CFG_KIND& cfg) {
    const LangSetting& kind = lang_.kinds[kLangDocument];
    WriteIMGLogToFile("ExtnXferQvImgGetSearchableOCR begin\n");
    const int32_t err =
        ExtnXferQvImgGetSearchableOCR(s.image, s.desc, &lang_, kind.count, kind.list, 300, 1,
                                      cfg.u32Searchable, &s.layout, &s.text, s.res, nullptr, nullptr);
    WriteIMGLogToFile("ExtnXferQvImgGetSearchableOCR end\n");
    if (err != 0) return fail(err, "ExtnXferQvImgGetSearchableOCR failed");
    firstOcrRan_ = true;
    firstOcrRequest_ = cfg.u32Searchable;
    firstOcrCount_ = kind.count;
    std::copy(kind.list, kind.list + kLangListSize, firstOcrList_);
    return 0;
}

uint32_t Page::documentKind() {
    const QVSVC_CFG_COMMON& c = p_->stCfgCommon;
    const int32_t K = c.u32DocKind, M = c.u32MetaMode;
    bool pass = false, second = false;
    auto judge = [&](uint8_t setLanguage) -> uint32_t {
        int32_t judged = 0;
        const int32_t err = ExtnXferQvImgJudgeDocumentTypeEx(
            face_.image, face_.desc, hasBack() ? back_.image : nullptr, hasBack() ? back_.desc : nullptr, K,
            face_.best, back_.best, &lang_, &face_.layout, &back_.layout, &judged, back_.res, setLanguage);
        if (err != 0) return fail(err, "ExtnXferQvImgJudgeDocumentTypeEx failed");
        face_.res->nKind = judged;
        if (judged == 2) face_.res->nReceiptType = 1;
        return 0;
    };
    if (K >= 4 || K < 0) {
        if (uint32_t err = judge(0)) return err;
        const int32_t J = face_.res->nKind;
        if (M != 1 && M != 2) {
            pass = second = true;
        } else if (J == 1) {
            pass = M == 1 || p_->stCfgCard.bGetMeta != 0;
            second = M == 1;
        } else {
            pass = QvSvcKindConfig(*p_, J).bGetMeta != 0;
        }
    } else {
        face_.res->nKind = K;
        if (K == 2)
            face_.res->nReceiptType = CheckReceiptType(face_.image, face_.desc, face_.best, back_.best,
                                                       &lang_, p_->stCfgReceipt.u32ReceiptMode);
        pass = K == 3 ? p_->stCfgPhoto.bGetMeta == 1 : QvSvcKindConfig(*p_, K).bGetMeta != 0;
    }
    if (secondPass_ && firstOcrRan_) pass = true;
    if (pass) {
        const QVSVC_CFG_KIND& cfg = QvSvcKindConfig(*p_, K == 4 ? 4 : face_.res->nKind);
        if (uint32_t err = recogniseFirst(face_, cfg)) return err;
        if (face_.res->bBlank && hasBack() && !back_.res->bBlank)
            if (uint32_t err = recogniseFirst(back_, cfg)) return err;
    }
    if (second)
        if (uint32_t err = judge(1)) return err;
    kindUsed_ = K == 4 ? 4 : face_.res->nKind;
    return 0;
}

void Page::pageConfig() {
    CheckEachConfig(p_, face_.res, back_.res, &config_, &sw_, face_.best, back_.best, merged_ ? 1 : 0);
    g_bSharpness = sw_.emphasis;
    if (model() == 40 && hasBack()) config_.bDuplex = 1;
    back_.res->nKind = face_.res->nKind;
    back_.res->nReceiptType = face_.res->nReceiptType;
    State& s = state();
    if (kindUsed_ == 3 && model() == 32 && s.cubeTable2 != nullptr) s.currentCube = s.cubeTable2;
}

void Page::photoSteps() {
    if (kindUsed_ != 3) return;
    if (p_->stCfgPhoto.u8FileFormat == 1) {
        WriteIMGLogToFile("wrpSetLanguage_JP begin\n");
        const int32_t jp = 8;
        if (wrpSetLanguage(1, &jp, 0) != 0)
            QVFW_LOG(kFn, 0, "Initialization failure before date recognition. (wrpSetLanguage()JP Failed.");
        WriteIMGLogToFile("wrpSetLanguage_JP end\n");
        // No date is read yet: the photo library has no date analyser, and v-ozav pages have none.
        if (sw_.escan == 0 && !PhotoDateAnalyserPresent()) {
            static std::once_flag told;
            std::call_once(told, [] {
                QVFW_LOG(
                    kFn, 0,
                    "The photo library has no date analyser, so the dates printed on photos are not read.");
            });
        }
        for (QcImgProcRes* r : {face_.res, back_.res})
            r->nYear = r->nMonth = r->nDay = -1;
    }
    face_.photo = back_.photo = 0;
    const bool automatic = config_.bMukihosei == 1 && config_.u8MukihoseiMode == 0;
    if (!automatic && config_.bRedEyeCorrection == 0) return;
    // The faces of one side, and the turn that sets them upright: with the automatic rotation setting
    // it becomes the side's direction, otherwise the photo orientation the correction is given.
    auto detect = [&](Side& s, const char* begin, const char* end, const char* failed) {
        WriteIMGLogToFile("%s\n", begin);
        KELVAIMG view{};
        QVIMG2KELVAIMG(s.image, s.desc, &view);
        int32_t orientation = -1, code = 0;
        s.faces.clear();
        const bool searched = PhotoDetectOrientation(&view, &orientation, s.faces, &code);
        WriteIMGLogToFile("%s\n", end);
        if (!searched) {
            QVFW_LOG(kFn, uint32_t(-1), failed);
            return false;
        }
        if (code != kPhotoOk) QVFW_LOG(kFn, uint32_t(code), "The face search of the photo failed.");
        if (orientation >= -1 && orientation <= 3) {
            // The detector's quarter turns counted the other way round.
            const int32_t turn = orientation == 1 ? 3 : orientation == 3 ? 1 : orientation;
            (automatic ? s.direction : s.photo) = turn;
        }
        return true;
    };
    if (!face_.res->bBlank && face_.present()) {
        if (!detect(face_, "ExecuteDetection_F begin", "ExecuteDetection_F end",
                    "ExecuteDetection_F() Failed."))
            return;
    }
    if (hasBack() && !back_.res->bBlank)
        detect(back_, "ExecuteDetection_B begin", "ExecuteDetection_B end", "ExecuteDetection_B() Failed.");
}

uint32_t Page::finish() {
    const QVSVC_CFG_COMMON& c = p_->stCfgCommon;
    // Blank flags and skew.
    if (config_.bBlankSkip == 0) face_.res->bBlank = back_.res->bBlank = 0;
    for (Side* s : {&face_, &back_}) {
        s->skew = 0;
        if (sw_.straighten != 0 && s->grey != nullptr && s->greyDesc != nullptr && !s->res->bBlank) {
            if (int32_t err = ExtnXferQvImgGetContentsSkewAngle(s->grey, s->greyDesc, &s->skew))
                return fail(err, "ExtnXferQvImgGetContentsSkewAngle failed");
        }
        s->freeGrey();
    }
    // Firmware-replacement sharpening.
    if (model() != 50) {
        QVFW_LOG(kFn, 0, "=====Device don't ExtnXferQvImgUSMFirm.");
    } else if (sw_.escan == 0 && c.uiDeviceSmoothON == 1 && (*face_.desc)->vRes == 600) {
        QVFW_LOG(kFn, 0, "=====PLOVER do ExtnXferQvImgUSMFirm.");
        if (int32_t err = ExtnXferQvImgUSMFirm(face_.image, face_.desc))
            return fail(err, "ExtnXferQvImgUSMFirm_F() Failed.");
        if (hasBack())
            if (int32_t err = ExtnXferQvImgUSMFirm(back_.image, back_.desc))
                return fail(err, "ExtnXferQvImgUSMFirm_B() Failed.");
    } else {
        QVFW_LOG(kFn, 0, "=====PLOVER don't ExtnXferQvImgUSMFirm.");
    }
    // Decided resolution.
    const int32_t wanted = ConvertResoIDtoVALUE(config_.uiResoMode);
    for (Side* s : {&face_, &back_}) {
        if (!s->present()) continue;
        s->resolution = JudgeDecidedResolution(wanted, s->desc);
        if (InList(model(), {51, 52}) && face_.resolution <= 200)
            if (int32_t err =
                    QvSvcResoResize_Dazu_EX(&s->image, s->desc, s == &face_ ? 1 : 0, s->resolution, p_))
                return fail(err, "QvSvcResoResize_Dazu_EX() Failed.");
    }
    // Titles and fields.
    face_.res->bHybridSkip = back_.res->bHybridSkip = 0;
    titleDone_ = false;
    if (sw_.title != 0) {
        if (c.bHybridOCR == 1 && face_.res->nKind == 0 &&
            lang_.kinds[LangKindOf(kindUsed_)].effective == 100) {
            face_.res->bHybridSkip = !face_.res->bBlank;
            back_.res->bHybridSkip = hasBack() && !back_.res->bBlank;
        } else {
            Side* s = nullptr;
            const char* path = nullptr;
            if (!face_.res->bBlank) {
                s = &face_;
                path = c.szFaceMetaInfoFile;
            } else if (hasBack() && !back_.res->bBlank && c.szBackMetaInfoFile[0] != 0) {
                s = &back_;
                path = c.szBackMetaInfoFile;
            }
            titleDone_ = true;
            if (s != nullptr) {
                const int32_t kind = s->res->nKind;
                if (kind == 1 || kind == 2) {
                    const std::string file = CardFilePath(path);
                    const int32_t err =
                        kind == 1 ? ExtnXferQvImgGetTitleForCard(s->image, s->desc, &lang_, s->res, path)
                                  : ExtnXferQvImgGetTitleForReceipt(s->image, s->desc, &lang_, s->res, path);
                    if (err != 0)
                        return fail(err, kind == 1 ? "ExtnXferQvImgGetTitleForCard failed"
                                                   : "ExtnXferQvImgGetTitleForReceipt failed");
                    if (path[0] != 0) {
                        QvSvcReleaseURL(metaUrl_);
                        metaUrl_ = NewURL(path);
                    }
                } else if (kind != 3) {
                    titleHeld_ = true;
                    if (int32_t err =
                            ExtnXferQvImgGetTitle(s->image, s->desc, s->res, &s->layout, &title_, &lang_))
                        return fail(err, "ExtnXferQvImgGetTitle failed");
                }
            }
        }
    }
    // Final OCR pass.
    const LangSetting& wantedLang =
        lang_.kinds[InList(kindUsed_, {1, 2, 4}) ? LangKindOf(kindUsed_) : kLangDocument];
    const bool again =
        !firstOcrRan_ || firstOcrRequest_ == 0 || firstOcrCount_ != wantedLang.secondCount ||
        !std::equal(wantedLang.secondList, wantedLang.secondList + wantedLang.secondCount, firstOcrList_);
    ocrOutput_ = false;
    if (config_.u32Searchable != 0) {
        if (c.bHybridOCR == 1 && face_.res->nKind == 0 && lang_.kinds[kLangDocument].effectiveSecond == 100) {
            face_.res->bHybridSkip = !face_.res->bBlank;
            back_.res->bHybridSkip = hasBack() && !back_.res->bBlank;
        } else {
            const bool readFace = again && !face_.res->bBlank;
            const bool readBack =
                hasBack() && config_.bDuplex == 1 && config_.u32Searchable == 2 && !back_.res->bBlank;
            const int32_t kindIndex = InList(kindUsed_, {1, 2, 4}) ? LangKindOf(kindUsed_) : kLangDocument;
            auto read = [&](Side& s, int32_t request) {
                DelResults(s.layout);
                DelResults(s.text);
                const LangAllSettings& all = s.lang.valid ? s.lang : lang_;
                const LangSetting& own = all.kinds[kindIndex];
                s.readIn = own.secondCount > 0 ? own.secondList[0] : 0;
                const int32_t err =
                    ExtnXferQvImgGetSearchableOCR(s.image, s.desc, &all, own.secondCount, own.secondList, 300,
                                                  0, request, &s.layout, &s.text, s.res, nullptr, nullptr);
                if (err == 0 && s.judged == kJapaneseLanguage) readChinese(s, kindIndex, request);
                if (err != 0 || s.otherJudged < 0 || !s.other.valid) return err;
                const Confident found = ConfidentLetters(s.text);
                if (found.letters >= kSparseLetters) return err;
                // Next to no text in the side's own script: read it in the other one. Latin data reads
                // anything as Latin letters, but Japanese data reads a Latin word as Latin letters
                // too, so the script of what the Japanese reading holds tells the two apart.
                const LangSetting& other = s.other.kinds[kindIndex];
                if (other.secondCount <= 0) return err;
                _OcrPageResults layout{}, text{};
                const bool toJapanese = s.otherJudged == kJapaneseLanguage;
                if (ExtnXferQvImgGetSearchableOCR(s.image, s.desc, &s.other, other.secondCount,
                                                  other.secondList, 300, 0, request, &layout, &text, s.res,
                                                  nullptr, nullptr) == 0 &&
                    [&] {
                        const Confident read = ConfidentLetters(text);
                        return toJapanese
                                   ? read.cjk >= kConfidentCharactersOfAWord && 2 * read.cjk >= read.letters
                                   : found.cjk < kConfidentCharactersOfAWord &&
                                         read.letters >= std::max(found.letters, kConfidentCharactersOfAWord);
                    }()) {
                    std::swap(s.layout, layout);
                    std::swap(s.text, text);
                    s.lang = s.other;
                    s.readIn = other.secondList[0];
                    s.res->nLang = JudgeOCRLang(s.otherJudged, 1);
                    QVFW_LOG(kFn, 0,
                             &s == &face_ ? "the front reads as text in the other script: it is read in that"
                                          : "the back reads as text in the other script: it is read in that");
                }
                DelResults(layout);
                DelResults(text);
                return err;
            };
            int32_t faceErr = 0, backErr = 0;
            if (readFace && readBack && SidesAtOnce()) {
                // The back on the side reader's thread while this one reads the face; the two share
                // only what they read.
                SideReader::Job back = SideReader::shared().start([&] { backErr = read(back_, 2); });
                faceErr = read(face_, config_.u32Searchable);
                back.wait();
            } else {
                if (readFace) faceErr = read(face_, config_.u32Searchable);
                if (faceErr == 0 && readBack) backErr = read(back_, 2);
            }
            if (faceErr != 0) return fail(faceErr, "ExtnXferQvImgGetSearchableOCR failed");
            // A side kept for the word of its inked area, whichever reading it keeps (this one's or
            // the first).
            if (!face_.res->bBlank)
                readWordArea(face_, kindIndex, readFace ? config_.u32Searchable : firstOcrRequest_);
            ocrOutput_ = true;
            if (backErr != 0) return fail(backErr, "ExtnXferQvImgGetSearchableOCR failed");
            if (readBack) readWordArea(back_, kindIndex, 2);
        }
    }
    // Turns and rotation reports.
    const uint8_t on = config_.bMukihosei, m = config_.u8MukihoseiMode;
    auto swap13 = [](int32_t d) { return d == 1 ? 3 : d == 3 ? 1 : d; };
    for (Side* s : {&face_, &back_}) {
        if (!s->present()) continue;
        const bool front = s == &face_;
        const uint32_t T = CalcNeedRotateAngle(on, m, s->direction, kindUsed_, front ? 1 : 0);
        if (T >= 1 && T <= 3) {
            if (front && sheet_->pFaceDigPos != nullptr && !(flags_ & kQvPageBook) && series() == 6)
                RelabelCorners(sheet_->pFaceDigPos, T == 3 ? 4 : T == 2 ? 3 : 2);
            if (int32_t err = TurnPage(&s->image, s->desc, int32_t(T), kFn))
                return fail(err, "QDRotate failed");
            DelResults(s->text);
        }
        s->finalDirection = kindUsed_ == 3 ? swap13(s->direction) : s->direction;
        int32_t report;
        if (m == 0)
            report = on != 1 ? 0 : swap13(s->finalDirection);
        else if (front)
            report = m == 1 || m == 4 ? 1 : m == 2 || m == 5 ? 2 : m == 3 || m == 6 ? 3 : 0;
        else
            report = m == 1 || m == 6 ? 1 : m == 2 ? 2 : m == 3 || m == 4 ? 3 : 0;
        s->res->nRotation = std::max(report, 0);
    }
    // Photo orientations handed to the photo correction.
    if (config_.bRedEyeCorrection != 0 && !(on == 1 && m == 0) && on != 0 && m >= 1 && m <= 6) {
        static constexpr int kShift[7][2] = {{0, 0}, {-1, -1}, {2, 2}, {1, 1}, {-1, 1}, {2, 0}, {1, -1}};
        face_.photo = ((face_.photo + kShift[m][0]) % 4 + 4) % 4;
        back_.photo = ((back_.photo + kShift[m][1]) % 4 + 4) % 4;
    } else {
        face_.photo = back_.photo = 0;
    }
    return 0;
}

uint32_t Page::handOver(QvImgInfoEx** faceOut, QvImgInfoEx** backOut) {
    QVSVC_CFG_COMMON& c = p_->stCfgCommon;
    const int32_t toneType = InList(model(), {51, 52}) ? QvSvcKindConfig(*p_, kindUsed_).u8MojiKukiri : 0;
    const int32_t faceRecognition = face_.layout.resolution, backRecognition = back_.layout.resolution;
    const int32_t faceKind = face_.res->nKind, backKind = back_.res->nKind;
    const bool faceBlank = face_.res->bBlank != 0;
    const bool backGiven = hasBack();
    const Decided decided[2] = {
        {face_.present(), face_.finalDirection, face_.judged, face_.readIn, face_.skew},
        {back_.present(), back_.finalDirection, back_.judged, back_.readIn, back_.skew}};
    CommonArgs a{};
    auto move = [](Side& s, CommonSide& cs) {
        cs = CommonSide{std::exchange(s.image, nullptr),
                        std::exchange(s.desc, nullptr),
                        s.skew,
                        std::exchange(s.res, nullptr),
                        s.cropSuccess,
                        s.resolution,
                        s.best,
                        &s.crop,
                        s.finalDirection,
                        s.photo,
                        &s.faces};
    };
    move(face_, a.face);
    move(back_, a.back);
    a.faceOut = faceOut;
    a.backOut = backOut;
    a.sRGB = sw_.sRGB;
    a.emphasis = g_bSharpness;
    a.cardGamma = sw_.cardGamma;
    a.darkMode = dark_;
    a.straighten = sw_.straighten;
    a.sharpenMode = g_u8USMParam;
    a.escan = sw_.escan;
    a.showThrough = sw_.showThrough;
    a.params = p_;
    a.config = &config_;
    a.sheet = sheet_;
    a.startTime = start_;
    a.redEye = p_->stCfgPhoto.bRedEyeCorrection;
    a.fading = p_->stCfgPhoto.bFadingCorrection;
    a.automatic = p_->stCfgPhoto.bAutomationCorrection;
    a.kind = c.u32DocKind == 4 ? 4 : kindUsed_;
    a.toneType = toneType;
    const int32_t err = GetQvCommonImgProcEx(a);
    if (err != 0) {
        *faceOut = nullptr;
        if (backOut != nullptr) *backOut = nullptr;
        return fail(err, "GetQvCommonImgProcEx failed");
    }
    QvImgInfoEx* face = *faceOut;
    QvImgInfoEx* back = backOut != nullptr ? *backOut : nullptr;
    if (face != nullptr && face->pImgProcRes != nullptr) face->pImgProcRes->bMerged = merged_ ? 1 : 0;
    if (face != nullptr) face->urlOutputFile = std::exchange(outputUrl_, nullptr);
    if (c.nFrontPlacement == -99 && !merged_ &&
        ((face != nullptr && face->urlPreview == nullptr) ||
         (back != nullptr && back->urlPreview == nullptr)))
        c.nFrontPlacement = -1;
    // Any failure below leaves the results with the caller's slots cleared and freed.
    auto failResults = [&](int32_t code, const char* message) {
        QvSvcFreeImgInfoEx(face);
        QvSvcFreeImgInfoEx(back);
        *faceOut = nullptr;
        if (backOut != nullptr) *backOut = nullptr;
        return fail(code, message);
    };
    auto saveOcr = [&](QvImgInfoEx* info, _OcrPageResults& r, const char* path, QvURLRef& url) -> bool {
        if (info == nullptr || info->hImage == nullptr || Empty(r) || path == nullptr || path[0] == 0)
            return true;
        ResizeOCRResultSrcToDst((*info->hImage)->hRes, r.resolution, &r);
        WriteIMGLogToFile("SaveOCRResultFile begin\n");
        const int32_t rc = SaveOCRResultFile(&r, path);
        WriteIMGLogToFile("SaveOCRResultFile end\n");
        if (rc != 0) return false;
        QvSvcReleaseURL(url);
        url = NewURL(path);
        return true;
    };
    if (ocrOutput_) {
        bool ok = true;
        if (face != nullptr && !face->pImgProcRes->bBlank) {
            ok = saveOcr(face, face_.text, c.szFaceOcrRetFile, face->urlOcrResult) &&
                 saveOcr(face, face_.layout, c.szFaceLayoutRetFile, face->urlLayoutResult);
        }
        if (ok && back != nullptr && config_.u32Searchable == 2) {
            ok = saveOcr(back, back_.text, c.szBackOcrRetFile, back->urlOcrResult) &&
                 saveOcr(back, back_.layout, c.szBackLayoutRetFile, back->urlLayoutResult);
        }
        if (!ok) return failResults(kQvErrResultFile, "SaveOCRResultFile() failed");
    }
    if (titleDone_) {
        QvImgInfoEx* info = nullptr;
        const char* path = nullptr;
        int32_t kind = 0, recognition = 0;
        if (face != nullptr && !faceBlank && c.szFaceMetaInfoFile[0] != 0) {
            info = face, path = c.szFaceMetaInfoFile, kind = faceKind, recognition = faceRecognition;
        } else if (back != nullptr && back->pImgProcRes != nullptr && !back->pImgProcRes->bBlank &&
                   c.szBackMetaInfoFile[0] != 0) {
            info = back, path = c.szBackMetaInfoFile, kind = backKind, recognition = backRecognition;
        }
        if (info != nullptr && info->hImage != nullptr) {
            const ImageDescriptionEx& d = **info->hImage;
            const QcImgProcRes* r = info->pImgProcRes;
            if (kind == 1 || kind == 2) {
                const std::string file = CardFilePath(path);
                WriteIMGLogToFile(kind == 1 ? "SaveCardMetaInfo begin\n" : "SaveReceiptMetaInfo begin\n");
                const int32_t rc =
                    kind == 1 ? SaveCardMetaInfo(d.width, d.height, d.hRes, r->nLang, r, file.c_str())
                              : SaveReceiptMetaInfo(d.width, d.height, d.hRes, r->nLang, r, file.c_str());
                WriteIMGLogToFile(kind == 1 ? "SaveCardMetaInfo end\n" : "SaveReceiptMetaInfo end\n");
                if (rc != 0)
                    return failResults(kQvErrResultFile, kind == 1 ? "SaveCardMetaInfo() failed"
                                                                   : "SaveReceiptMetaInfo() failed");
            } else if (kind != 3) {
                WriteIMGLogToFile("SaveDocumentTitleInfo begin\n");
                const int32_t rc =
                    SaveDocumentTitleInfo(d.width, d.height, d.hRes, r->nLang, recognition, &title_, path);
                WriteIMGLogToFile("SaveDocumentTitleInfo end\n");
                if (rc != 0) return failResults(kQvErrResultFile, "SaveDocumentTitleInfo() failed");
                QvSvcReleaseURL(metaUrl_);
                metaUrl_ = NewURL(path);
            }
        }
    }
    if (titleHeld_) {
        titleHeld_ = false;
        if (TitleDelResult(&title_) != 0) return failResults(kQvErrTitle, "ExtnXferQvImgGetTitle() failed");
    }
    if (metaUrl_ != nullptr) {
        if (face != nullptr && face->pImgProcRes != nullptr && !face->pImgProcRes->bBlank)
            face->urlMetaInfo = std::exchange(metaUrl_, nullptr);
        else if (back != nullptr && back->pImgProcRes != nullptr && !back->pImgProcRes->bBlank)
            back->urlMetaInfo = std::exchange(metaUrl_, nullptr);
    }
    const uint32_t end = NowMicros();
    WriteIMGLogToFile("=============== QvSvcDoSingleFaceImageProcess Process Time ===============\n");
    WriteIMGLogToFile("[TIME]\n");
    WriteIMGLogToFile("nQvSvcDoSingleFaceImageProcessStartTime = %u\n", 0u);
    WriteIMGLogToFile("nQvSvcDoSingleFaceImageProcessEndTime = %u\n", end - start_);
    WriteIMGLogToFile("nQvSvcDoSingleFaceImageProcessProcessTime = %u\n", end - start_);
    WriteIMGLogToFile("=============== QvSvcDoSingleFaceImageProcess Process Time ===============\n");
    if (flags_ & kQvPageMultiCropFirst) ++nMultiCropSuccessCount;
    if (sheet_->pFaceDigPos != nullptr && face != nullptr && face->pImgProcRes != nullptr) {
        QvDigPos* pos = sheet_->pFaceDigPos;
        QcImgProcRes* r = face->pImgProcRes;
        r->corners[0] = pos->topLeft;
        r->corners[1] = pos->topRight;
        r->corners[2] = pos->bottomLeft;
        r->corners[3] = pos->bottomRight;
        std::memcpy(r->cropData, pos->cropData, sizeof r->cropData);
        r->detection = pos->detection;
        for (void*& b : pos->detection.pBuffersA)
            b = nullptr;
        for (void*& b : pos->detection.pBuffersB)
            b = nullptr;
        r->pageData = pos->pageData;
    }
    (void)backGiven;
    logDecision("front", decided[0], face, sheet_->pFaceDigPos);
    logDecision("back", decided[1], back, sheet_->pBackDigPos);
    return 0;
}

void Page::logDecision(const char* sideName, const Decided& d, const QvImgInfoEx* info,
                       const QvDigPos* crop) {
    if (!d.present || info == nullptr || info->pImgProcRes == nullptr) return;
    const QcImgProcRes& r = *info->pImgProcRes;
    char box[160] = "the whole image";
    if (crop != nullptr)
        std::snprintf(box, sizeof box, "(%lld,%lld) (%lld,%lld) (%lld,%lld) (%lld,%lld)",
                      static_cast<long long>(crop->topLeft.x), static_cast<long long>(crop->topLeft.y),
                      static_cast<long long>(crop->topRight.x), static_cast<long long>(crop->topRight.y),
                      static_cast<long long>(crop->bottomLeft.x), static_cast<long long>(crop->bottomLeft.y),
                      static_cast<long long>(crop->bottomRight.x),
                      static_cast<long long>(crop->bottomRight.y));
    // The skew: the contents' angle when the page is straightened by it, else the paper's tilt by an
    // edge of its crop box (whose corners some crops give as minus the row, and name in the paper's
    // turn): the edge's angle to the nearest axis. A corner of a sheet fed askew may lie above the
    // scanned area, its row negative where the others' are not: minus rows are told by most corners.
    double skew = d.skew;
    if (skew == 0 && crop != nullptr) {
        double rows = double(crop->topRight.y - crop->topLeft.y);
        int negative = 0;
        for (const QvPoint64& corner : {crop->topLeft, crop->topRight, crop->bottomLeft, crop->bottomRight})
            negative += corner.y < 0;
        if (negative >= 2) rows = -rows;
        skew = std::atan2(rows, double(crop->topRight.x - crop->topLeft.x)) * 180.0 / M_PI;
        while (skew > 45)
            skew -= 90;
        while (skew <= -45)
            skew += 90;
    }
    const char* colour = r.nColorMode == 2 ? "black and white" : r.nColorMode == 3 ? "grey" : "colour";
    char line[400];
    std::snprintf(line, sizeof line,
                  "page decisions, %s: turn %d, skew %.2f, crop box %s, blank %s, script %d, language %d, "
                  "colour mode %s",
                  sideName, std::max(d.turn, 0) * 90, skew, box, r.bBlank ? "yes" : "no", d.judged, d.readIn,
                  colour);
    QVFW_LOG(kFn, 0, line);
}

} // namespace
} // namespace qvfw

extern "C" {

uint32_t QvSvcDoOnePageImageProcess(QVIMG* pFaceImage, ImageDescriptionExHandle hFaceImage, QVIMG* pBackImage,
                                    ImageDescriptionExHandle hBackImage, QvImgInfoEx** ppFaceInfo,
                                    QvImgInfoEx** ppBackInfo, uint8_t flags, const QvDigPos* pPosition,
                                    QVSVC_IMAGE_PARAMS_ALL* pImageParamAll) {
    qvfw::Page page(pFaceImage, hFaceImage, pBackImage, hBackImage, flags, pPosition, pImageParamAll);
    return page.run(ppFaceInfo, ppBackInfo);
}

uint32_t QvSvcImageCorrection(QVIMG* pFaceImage, ImageDescriptionExHandle hFaceImage,
                              QvImgInfoEx** ppFaceInfo, uint8_t flags, const QvDigPos* pPosition,
                              const QVSVC_IMAGE_PARAMS_ALL* caller) {
    using namespace qvfw;
    // One rule for every entry: the images handed in belong to the call from its start.
    if (!state().initialised || caller == nullptr) {
        QVFW_LOG("QvSvcImageCorrection", kQvSvcErrParam,
                 !state().initialised ? "Sequence Error(Not Initialized)." : "Invalid Parameter");
        DisposeQVIMG(pFaceImage);
        DisposeHandle(hFaceImage);
        return kQvSvcErrParam;
    }
    QVSVC_IMAGE_PARAMS_ALL p{};
    QVSVC_CFG_COMMON& c = p.stCfgCommon;
    const QVSVC_CFG_COMMON& from = caller->stCfgCommon;
    c.u32DocKind = 0;
    c.u32MetaMode = 2;
    c.u32LocaleLang = 8;
    c.nFrontPlacement = -1;
    c.stOCRPack.flags[0] = 1;
    c.bDarkMode = from.bDarkMode;
    c.u32ContentsCorrect = from.u32ContentsCorrect;
    c.ulPaperLength = from.ulPaperLength;
    c.urlPreviewFolder = from.urlPreviewFolder;
    c.n32USMMode = from.n32USMMode;
    std::memcpy(c.szOutputPath, from.szOutputPath, sizeof c.szOutputPath);
    std::memcpy(c.szFaceOcrRetFile, from.szFaceOcrRetFile, sizeof c.szFaceOcrRetFile);
    std::memcpy(c.szBackOcrRetFile, from.szBackOcrRetFile, sizeof c.szBackOcrRetFile);
    std::memcpy(c.szFaceMetaInfoFile, from.szFaceMetaInfoFile, sizeof c.szFaceMetaInfoFile);
    std::memcpy(c.szBackMetaInfoFile, from.szBackMetaInfoFile, sizeof c.szBackMetaInfoFile);
    const QVSVC_CFG_KIND& src =
        QvSvcKindConfig(*caller, from.u32DocKind >= 1 && from.u32DocKind <= 3 ? from.u32DocKind : 0);
    QVSVC_CFG_KIND k{};
    k.uiResoMode = src.uiResoMode;
    k.ucColorMode = src.ucColorMode;
    k.ucCompressQTbl = src.ucCompressQTbl;
    k.u8FileFormat = src.u8FileFormat;
    k.bBleedThrough = src.bBleedThrough;
    k.bEscan = src.bEscan;
    k.ucMonoLevel = src.ucMonoLevel;
    k.u8MojiKukiri = src.u8MojiKukiri;
    k.bKatamuki = src.bKatamuki;
    p.stCfgDocument = p.stCfgPhoto = p.stCfgReceipt = p.stCfgCard = k;
    return QvSvcDoOnePageImageProcess(pFaceImage, hFaceImage, nullptr, nullptr, ppFaceInfo, nullptr, flags,
                                      pPosition, &p);
}

} // extern "C"
