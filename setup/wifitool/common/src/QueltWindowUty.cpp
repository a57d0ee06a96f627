#include "wifitool/QueltWindowUty.h"

#include "wifitool/QueltAppContext.h"
#include "wifitool/QueltGlobal.h"
#include "wifitool/QueltUSBLists.h"

QString QueltWindowUty::transSec(const QString& sec, const QString& enc) {
    if (!QueltFuncVersion::isSupportFuncVersionReal(3)) return sec;
    QString result = sec;
    const bool aes = enc == QueltUSBEncTypeAES;
    if (sec == QueltUSBSeqTypeWPA2)
        result = aes ? QueltUSBSeqTypeWPA2 : QueltUSBSeqTypeMIX;
    else if (sec == QueltUSBSeqTypeWPA)
        result = QueltUSBSeqTypeMIX;
    else if (sec == QueltUSBSeqTypeWPA_E)
        result = QueltUSBSeqTypeMIX_E;
    else if (sec == QueltUSBSeqTypeWPA2_E)
        result = aes ? QueltUSBSeqTypeWPA2_E : QueltUSBSeqTypeMIX_E;
    if (result == QueltUSBSeqTypeMIX && QueltAppContext::wizardScannerIsTamarack())
        result = QueltUSBSeqTypeWPA2MIX;
    return result;
}

QString QueltWindowUty::transEnc(const QString& sec, const QString& enc) {
    if (!QueltFuncVersion::isSupportFuncVersionReal(3)) return enc;
    for (const QString* wpa :
         {&QueltUSBSeqTypeWPA2, &QueltUSBSeqTypeWPA, &QueltUSBSeqTypeMIX, &QueltUSBSeqTypeWPA2_E,
          &QueltUSBSeqTypeWPA_E, &QueltUSBSeqTypeMIX_E, &QueltUSBSeqTypeWPA2MIX, &QueltUSBSeqTypeWPA3MIX_E})
        if (sec == *wpa) return enc == QueltUSBEncTypeAES ? QueltUSBEncTypeAES : QueltUSBEncTypeAUTO;
    if (sec == QueltUSBSeqTypeWPA3_E_192Bit && enc == QueltUSBEncTypeAES) return QueltUSBEncTypeGCMP;
    return enc;
}
