#pragma once

// The OCR language lists the cloud-profile settings offer: every language for documents, the first
// twelve for business cards, and the receipt languages (without "no OCR").

#include "qv/profiles/Vocabulary.h"

#include <QList>

namespace qv::profiles {

class QVCloudProfileManage {
public:
    QVCloudProfileManage();

    QList<UIInfo> allOCRLanguages;
    QList<UIInfo> cardOCRLanguages;
    QList<UIInfo> receiptOCRLanguages;
};

} // namespace qv::profiles
