// The correction parameters' defaults and the record files of models, parameters, points and corners.
#include "Frame.h"

#include "qv/Paths.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace dewarp {

namespace {

template <class T> void put(std::string& out, const T& v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// Writes bytes to the work folder's file "libdewarp_" + function + suffix + ".log", replacing it.
void writeRecord(const char* function, const char* suffix, const std::string& bytes) {
    std::string dir = state().workDir;
    if (!dir.empty() && dir.back() == '/') dir.pop_back();
    if (!qv::paths::ensureDir(dir, 0700)) DEWARP_THROW(kParameterError, "invalid parameter");
    const std::string path = state().workDir + "libdewarp_" + function + suffix + ".log";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) DEWARP_THROW(kParameterError, "invalid parameter");
    const size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), bytes.size(), 1, f);
    const bool closed = std::fclose(f) == 0;
    if ((!bytes.empty() && written != 1) || !closed) DEWARP_THROW(kParameterError, "invalid parameter");
}

} // namespace

std::string bookModelBytes(const tagBOOK_MODEL& m) {
    std::string out;
    for (int32_t v : m.iPointX)
        put(out, v);
    for (int32_t v : m.iPointY)
        put(out, v);
    for (int32_t v : m.iCurveLen)
        put(out, v);
    for (int k = 0; k < 4; ++k) {
        const int n = m.iCurveLen[k];
        if (n <= 0) continue;
        if (m.pCurveX[k] == nullptr || m.pCurveY[k] == nullptr)
            DEWARP_THROW(kParameterError, "invalid parameter");
        out.append(reinterpret_cast<const char*>(m.pCurveX[k]), size_t(n) * sizeof(double));
        out.append(reinterpret_cast<const char*>(m.pCurveY[k]), size_t(n) * sizeof(double));
    }
    for (bool f : m.bCurveFlag)
        put(out, uint8_t(f ? 1 : 0));
    return out;
}

std::string correctionParameterBytes(const tagBOK_CRR_PRM& p) {
    std::string out;
    put(out, p.iAtMaxWHCorner);
    put(out, p.iAtMaxWHPath);
    put(out, p.fAtBoundMaskWidthAuto);
    put(out, p.fAtBoundMaskWidthManual);
    put(out, uint8_t(p.bAtHistBase));
    put(out, uint8_t(p.bAtReserved));
    put(out, p.dSpLineRange);
    for (int32_t v :
         {p.iSpImgDownSize, p.iSpBottomStart, p.iSpTopSkewAngle, p.iSpDsXMax, p.iSpDsYDif, p.iSpDsYRange,
          p.iSpOgXMax, p.iSpOgYMax, p.iCrvFitOrder, p.iCrvConWeightCP, p.iCrvLinePageWMin, p.iCrvLineDark})
        put(out, v);
    put(out, p.dCrvLineAngle);
    put(out, p.dCrvLinePercent);
    put(out, p.iCrvPointDistMax);
    put(out, p.iCrvPointDistMin);
    for (double v : {p.dCrvPointCenter, p.dCrvPointSlope, p.dCrvRegHexMin, p.dCrvRegHexMax})
        put(out, v);
    put(out, p.iCrvTracePenalty);
    for (double v : {p.dCrvTraceCenter, p.dCrvTraceStepMax, p.dDwpLenCoef, p.dDwpEqualAspect})
        put(out, v);
    put(out, p.iDwpLineRmvMin);
    put(out, p.iDwpLineRmvMax);
    put(out, p.dDwpLineExp);
    put(out, uint8_t(p.bAsCornerAssistLD));
    put(out, p.fAsCornerAssistScale);
    put(out, p.iPageMode);
    return out;
}

std::string inputPointsBytes(const tagINPUT_POINTS& p) {
    std::string out;
    for (int32_t v : p.iPointX)
        put(out, v);
    for (int32_t v : p.iPointY)
        put(out, v);
    put(out, p.iEditIndex);
    const int32_t n = p.iAddNum > 0 ? p.iAddNum : 0;
    put(out, n);
    put(out, uint8_t(p.bAddLast));
    for (const int32_t* a : {p.pAddX, p.pAddY, p.pAddCurve}) {
        if (n == 0) break;
        if (a == nullptr) DEWARP_THROW(kParameterError, "invalid parameter");
        out.append(reinterpret_cast<const char*>(a), size_t(n) * sizeof(int32_t));
    }
    return out;
}

void saveBookModel(const char* function, const tagBOOK_MODEL* model) {
    if (!traceOn("LOG_BOK_MDL")) return;
    if (model == nullptr) DEWARP_THROW(kParameterError, "invalid parameter");
    writeRecord(function, "_model", bookModelBytes(*model));
}

void saveCorrectionParameter(const char* function, const tagBOK_CRR_PRM* prm) {
    if (!traceOn("LOG_BOK_CRR_PRM")) return;
    if (prm == nullptr) DEWARP_THROW(kParameterError, "invalid parameter");
    writeRecord(function, "_correction_parameters", correctionParameterBytes(*prm));
}

void saveInputPoints(const char* function, const tagINPUT_POINTS* points) {
    if (!traceOn("LOG_BOK_IN_POI")) return;
    if (points == nullptr) DEWARP_THROW(kParameterError, "invalid parameter");
    writeRecord(function, "_input_points", inputPointsBytes(*points));
}

void saveOutputCorners(const char* function, const tagOUTPUT_CORNERS* corners) {
    if (!traceOn("LOG_BOK_OUT_COR")) return;
    if (corners == nullptr) DEWARP_THROW(kParameterError, "invalid parameter");
    std::string out;
    for (int32_t v : corners->iPointX)
        put(out, v);
    for (int32_t v : corners->iPointY)
        put(out, v);
    writeRecord(function, "_output_corners", out);
}

bool loadBookModel(const std::string& path, tagBOOK_MODEL* model, int capacity) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    std::string bytes;
    char buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        bytes.append(buffer, n);
        if (bytes.size() > 64 + 4 + 4 * 2 * size_t(LIBDEWARP_MAX_SAMPLES) * 8) break;
    }
    std::fclose(f);
    if (bytes.size() < 68) return false;
    int32_t head[16];
    std::memcpy(head, bytes.data(), sizeof head);
    int64_t expected = 68;
    for (int k = 0; k < 4; ++k) {
        const int32_t len = head[12 + k];
        if (len < 0 || len > capacity || len > LIBDEWARP_MAX_SAMPLES) return false;
        if (len > 0 && (model->pCurveX[k] == nullptr || model->pCurveY[k] == nullptr)) return false;
        expected += int64_t(len) * 16;
    }
    if (int64_t(bytes.size()) != expected) return false;
    std::memcpy(model->iPointX, head, 24);
    std::memcpy(model->iPointY, head + 6, 24);
    std::memcpy(model->iCurveLen, head + 12, 16);
    const char* p = bytes.data() + 64;
    for (int k = 0; k < 4; ++k) {
        const size_t len = size_t(model->iCurveLen[k]) * sizeof(double);
        if (len == 0) continue;
        std::memcpy(model->pCurveX[k], p, len);
        p += len;
        std::memcpy(model->pCurveY[k], p, len);
        p += len;
    }
    for (int k = 0; k < 4; ++k)
        model->bCurveFlag[k] = p[k] != 0;
    return true;
}

} // namespace dewarp

extern "C" int32_t LoadBookParameter(tagBOK_CRR_PRM* p) {
    if (p == nullptr) return LIBDEWARP_BAD_PARAMETER;
    *p = tagBOK_CRR_PRM{};
    p->iAtMaxWHCorner = 480;
    p->iAtMaxWHPath = 1024;
    p->fAtBoundMaskWidthAuto = 7.0f;
    p->fAtBoundMaskWidthManual = 7.0f;
    p->bAtHistBase = true;
    p->bAtReserved = true;
    p->dSpLineRange = 0.25;
    p->iSpImgDownSize = 1000;
    p->iSpBottomStart = 10;
    p->iSpTopSkewAngle = 5;
    p->iSpDsXMax = 30;
    p->iSpDsYDif = 5;
    p->iSpDsYRange = 15;
    p->iSpOgXMax = 25;
    p->iSpOgYMax = 40;
    p->iCrvFitOrder = 9;
    p->iCrvConWeightCP = 32;
    p->iCrvLinePageWMin = 1000;
    p->iCrvLineDark = 245;
    p->dCrvLineAngle = 8.0;
    p->dCrvLinePercent = 0.95;
    p->iCrvPointDistMax = 300;
    p->iCrvPointDistMin = 50;
    p->dCrvPointCenter = 0.2;
    p->dCrvPointSlope = 0.1;
    p->dCrvRegHexMin = 0.01;
    p->dCrvRegHexMax = 0.1;
    p->iCrvTracePenalty = 64;
    p->dCrvTraceCenter = 0.2;
    p->dCrvTraceStepMax = 0.3;
    p->dDwpLenCoef = 0.35;
    p->dDwpEqualAspect = 0.1;
    p->iDwpLineRmvMin = 2;
    p->iDwpLineRmvMax = 5;
    p->dDwpLineExp = 3.0;
    p->bAsCornerAssistLD = true;
    p->fAsCornerAssistScale = 2.0f;
    p->iPageMode = 0;
    p->bInnerBoundaryOk = false;
    p->bOuterBoundaryOk = false;
    p->iContentMode = 0;
    return 0;
}
