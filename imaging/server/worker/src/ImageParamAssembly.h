#pragma once

// The parameter record the worker hands the framework's one-page pipeline for one page, and the value
// tables it is built with: language codes between the home application and the framework, receipt
// regions and paper sizes.

#include "qvh/OCRLanguagePack.h"
#include "qvh/PageObjects.h"
#include "qvh/ScanSettings.h"

#include <QvSvcImgFrmwk/QvSvcImgFrmwk.h>

#include <QString>

#include <cstdint>

namespace qvh {

int32_t langFromDazuToFramework(int32_t code);
// 99 for a framework code the table does not know.
int32_t langFromFrameworkToDazu(int32_t code);
// As langFromFrameworkToDazu for the framework codes 1 to 11, 99 for every other code.
int32_t langFromFrameworkToDazuForCard(int32_t code);
// The receipt language and country of a region code 1001 .. 1016; 0 and 0 for any other code.
void langForReceipt(int32_t regionCode, int32_t* outLang, int32_t* outCountry);
// The paper's size in millimetres for a page-size code; both 0 for an unknown code.
void paperSizeWidth(double* outWidth, double* outLength, uint32_t pageSizeCode, int deviceType);

// Everything the record needs besides the settings and the page.
struct ParamContext {
    QString workingFolder;
    QString indexText;                // "<file>_<image>" or "<file>_<image>[<crop>]"
    QString startKind;                // the worker's start kind
    qvh::QC_OCRPACK_INFO ocrPack;     // the installed language packs
    QvURLRef previewFolder = nullptr; // owned by the caller
};

// The filled record. False when one of the result-file paths would be longer than the framework's
// 259 characters: such a path is refused, never cut.
bool getpImageParamAll(const ScanSettingPlist& settings, const QvhImagePageObject& page,
                       const ParamContext& context, QVSVC_IMAGE_PARAMS_ALL* out);

} // namespace qvh
