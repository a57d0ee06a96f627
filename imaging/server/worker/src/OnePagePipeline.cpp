#include "OnePagePipeline.h"

#include "qvh/ImgServerEvents.h"

#include "QvSvcPDFMaker/QvSvcPDFMaker.h"
#include "qv/TestSwitches.h"

#include <QFile>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace qvh {
namespace {

class FixedCostPipeline final : public OnePagePipeline {
public:
    explicit FixedCostPipeline(int costMs) : costMs_(costMs) {}
    int init(const ScanSettingPlist& settings) override {
        documentMode_ = int(settings.u32DocumentMode);
        return 0;
    }
    // The mark is made before the sleep, so a test sees it while the page is still being worked
    // on. The back is left untouched for a one-sided sheet, and only the face gets an OCR result
    // path.
    int process(const PipelineRequest& request, PipelineSide* face, PipelineSide* back) override {
        markPageInWork();
        if (costMs_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(costMs_));
        if (!readSide(request.faceRawPath, request.resolution, face)) return kErrPageGivenUp;
        face->ocrResultPath = fixedOCRResultFile();
        if (!request.backRawPath.isEmpty() && !readSide(request.backRawPath, request.resolution, back))
            return kErrPageGivenUp;
        return 0;
    }
    uint32_t analyzeMetaInfo(QVIMG* image, ImageDescriptionExHandle desc, const MetaAnalysisRequest& r,
                             QcImgProcRes*) override {
        markPageInWork();
        // Both handles are disposed of before anything can fail, because the caller gives them up
        // whatever the result.
        QvSvcDisposeQVIMG(image);
        QvSvcDisposeHandle(desc);
        if (costMs_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(costMs_));
        const QString prepared = fixedOCRResultFile();
        if (r.searchable != 0 && !r.ocrPath.isEmpty() && !prepared.isEmpty()) {
            // QFile::copy() refuses to overwrite, so a result left from an earlier analysis has to
            // go first.
            QFile::remove(QFile::decodeName(r.ocrPath));
            if (!QFile::copy(prepared, QFile::decodeName(r.ocrPath))) return kErrPageGivenUp;
        }
        return 0;
    }
    void reset() override {}

private:
    // The type is set after the read, which resets the whole side. Mode 4 gives type 3, while
    // modes 0 and 7 both fall back to type 0.
    bool readSide(const QString& path, int resolution, PipelineSide* side) const {
        if (!readSideAsScanned(path, resolution, side)) return false;
        // The scan's document kind (1 document .. 4 photo) as the judged type (0 .. 3).
        side->docType = documentMode_ >= 1 && documentMode_ <= 4 ? documentMode_ - 1 : 0;
        return true;
    }
    int costMs_;
    int documentMode_ = 1;
};

// Guards the choice and the replacement of g_pipeline, not the work done through the reference
// that boundPipeline() returns.
std::mutex g_bindMutex;
std::unique_ptr<OnePagePipeline> g_pipeline;

} // namespace

bool readSideAsScanned(const QString& path, int resolution, PipelineSide* side) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray jpeg = f.readAll();
    // The image is decoded only to prove that the data is a JPEG and to learn its size; the side
    // keeps the original bytes. Until this succeeds *side is not written, so a false return leaves
    // it as it was.
    QvImageRef image = QvImageCreateWithJPEGData(jpeg.constData(), size_t(jpeg.size()));
    if (image == nullptr) return false;
    *side = PipelineSide();
    side->jpeg = jpeg;
    side->width = QvImageGetWidth(image);
    side->height = QvImageGetHeight(image);
    QvImageRelease(image);
    side->present = true;
    side->hRes = side->vRes = side->outResolution = resolution > 0 ? resolution : 300;
    // The side goes on as it was scanned, so it is its own preview image: the scan's preview counts it.
    side->previewPath = path;
    return true;
}

// Whether tests asked for the stand-in pipeline in place of the image framework.
static bool fixedPipeline() {
    return qv::testswitches::testSwitch(qv::testswitches::kPipeline) == "fixed";
}

QString fixedOCRResultFile() {
    if (!fixedPipeline()) return {};
    const std::optional<std::string> ocr = qv::testswitches::testSwitch(qv::testswitches::kPipelineOcrResult);
    return ocr ? QString::fromLocal8Bit(ocr->c_str()) : QString();
}

void markPageInWork() {
    // Tests learn that a page is in work from a file named by this worker's pid.
    if (const std::string dir = qv::testswitches::testSwitchOr(qv::testswitches::kPipelineMarkDir);
        !dir.empty()) {
        // Opening for writing creates the file, so later pages of the same worker reuse one name:
        // folder /m and pid 4711 give /m/4711.
        QFile mark(QString::fromLocal8Bit(dir.c_str()) + u'/' + QString::number(::getpid()));
        mark.open(QIODevice::WriteOnly);
    }
}

bool fixedPipelineDiesOnPage() {
    return fixedPipeline() && qv::testswitches::testSwitch(qv::testswitches::kPipelineDieOnPage) == "1";
}

std::unique_ptr<OnePagePipeline> makeFixedCostPipeline(int costMs) {
    return std::make_unique<FixedCostPipeline>(costMs);
}

OnePagePipeline& boundPipeline() {
    std::lock_guard lock(g_bindMutex);
    if (!g_pipeline) {
        if (fixedPipeline()) {
            // atoi() turns text that is not a number into 0, which means no delay.
            const std::optional<std::string> cost =
                qv::testswitches::testSwitch(qv::testswitches::kPipelineCostMs);
            g_pipeline = makeFixedCostPipeline(cost ? std::atoi(cost->c_str()) : 0);
        } else {
            g_pipeline = makeFrameworkPipeline();
        }
    }
    return *g_pipeline;
}

// Replacing the pipeline destroys the former one, which ends references obtained earlier. Binding
// null makes the next boundPipeline() choose afresh.
void bindPipeline(std::unique_ptr<OnePagePipeline> pipeline) {
    std::lock_guard lock(g_bindMutex);
    g_pipeline = std::move(pipeline);
}

} // namespace qvh
