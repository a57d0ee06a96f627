/*
 * Builds the language lists offered for text recognition of documents, cards and receipts, as
 * UIInfo entries in a fixed order.
 */
#include "qv/profiles/QVCloudProfileManage.h"

namespace qv::profiles {

namespace {

// Cards take the first twelve document languages, OCR_Auto through OCR_KR; OCR_AR is the first
// left out. Inserting or moving an entry among those twelve changes the card list too.
constexpr qsizetype kCardLanguageCount = 12;

QList<UIInfo> documentLanguages() {
    using L = QVOCRLagValues;
    QList<UIInfo> list;
    for (L language : {L::OCR_Auto, L::OCR_EN, L::OCR_FR, L::OCR_DE, L::OCR_IT, L::OCR_PT, L::OCR_RU,
                       L::OCR_ES,   L::OCR_CS, L::OCR_CT, L::OCR_JP, L::OCR_KR, L::OCR_AR, L::OCR_ID,
                       L::OCR_TH,   L::OCR_VN, L::OCR_CZ, L::OCR_DK, L::OCR_NL, L::OCR_FI, L::OCR_GR,
                       L::OCR_HU,   L::OCR_NO, L::OCR_PL, L::OCR_RO, L::OCR_SE, L::OCR_TR})
        list.append(toUIInfo(language));
    return list;
}

QList<UIInfo> receiptLanguages() {
    using L = QVOCRLagsForReceipt;
    QList<UIInfo> list;
    for (L language :
         {L::AUTO, L::ENGLISH_AUSTRALIA, L::ENGLISH_CANADA, L::FRENCH_CANADA, L::CHINESE_S, L::FRENCH,
          L::GERMAN, L::ITALIAN, L::JAPNESE, L::PORTUGUESE, L::RUSSIAN, L::ENGLISH_SINGAPORE, L::KOREAN,
          L::SPANISH, L::CHINESE_T, L::ENGLISH_UK, L::ENGLISH_US})
        list.append(toUIInfo(language));
    return list;
}

} // namespace

// cardOCRLanguages is cut from allOCRLanguages, so the class must declare allOCRLanguages first:
// members are initialised in declaration order, whatever order is written here.
QVCloudProfileManage::QVCloudProfileManage()
    : allOCRLanguages(documentLanguages()), cardOCRLanguages(allOCRLanguages.first(kCardLanguageCount)),
      receiptOCRLanguages(receiptLanguages()) {}

} // namespace qv::profiles
