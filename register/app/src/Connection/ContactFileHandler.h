#pragma once

// Contact files of business cards for a hand-over folder: one vCard file per card, ContactXML files
// one per card or one for all cards. Each file is named by its card's content identifier. Cards come
// from the store, or from the scan records of a scan that was not registered.

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

namespace qv::reg {

class ActionInfo_SCAN;
using ActionInfoScanPtr = std::shared_ptr<ActionInfo_SCAN>;

class ContactFileHandler {
public:
    // The contact fields of a scanned card from its recognition result and its pages' SDK images;
    // without a recognition result only "register_Date" and the images.
    static QVariantMap getContactDic(const ActionInfo_SCAN& scanInfo);

    // "<folder>/<content id>.vcf" per card, in card order; none when any card has no data or a
    // file cannot be written (files of earlier cards stay).
    static std::optional<QStringList> createvCardFiles(const QStringList& contentIDs,
                                                       const QString& saveFolder);
    static std::optional<QStringList> createvCardFiles(const std::vector<ActionInfoScanPtr>& scanInfos,
                                                       const QString& saveFolder);
    // "<folder>/<content id>.xml" per card, or with `needCombine` one file for all cards named
    // after the first; none on the same failures (a combined file is then not written at all).
    static std::optional<QStringList> createXMLFiles(const QStringList& contentIDs, bool needCombine,
                                                     const QString& saveFolder);
    static std::optional<QStringList> createXMLFiles(const std::vector<ActionInfoScanPtr>& scanInfos,
                                                     bool needCombine, const QString& saveFolder);
};

} // namespace qv::reg
