#pragma once

// Contact files of business cards for a hand-over folder: one vCard file per card, ContactXML files
// one per card or one for all cards. Each file is named by its card's content identifier.

#include <QString>
#include <QStringList>

#include <optional>

namespace qv::reg {

class ContactFileHandler {
public:
    // "<folder>/<content id>.vcf" per card, in card order; none when any card has no data or a
    // file cannot be written (files of earlier cards stay).
    static std::optional<QStringList> createvCardFiles(const QStringList& contentIDs,
                                                       const QString& saveFolder);
    // "<folder>/<content id>.xml" per card, or with `needCombine` one file for all cards named
    // after the first; none on the same failures (a combined file is then not written at all).
    static std::optional<QStringList> createXMLFiles(const QStringList& contentIDs, bool needCombine,
                                                     const QString& saveFolder);
};

} // namespace qv::reg
