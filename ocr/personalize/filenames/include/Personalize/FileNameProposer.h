#pragma once

// The entry class of the file-name personalisation framework. The registration engine creates one for
// a destination folder per call: it learns from a document the user renamed how names are made in that
// folder, proposes names for new documents of the folder, best first, and merges or removes the
// learned rules of folders.
//
// The operations share the rule store's one journal, so each runs under one process-wide lock from
// its first read to its commit or roll-back; they may be called from any thread.

#include "Personalize/PersonalizeRecords.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace Personalize {

class FileUtil;

class PERSONALIZE_EXPORT FileNameProposer {
public:
    static constexpr int64_t positionDiff = Personalize::positionDiff;
    static constexpr int64_t baseDpi = Personalize::baseDpi;

    FileNameProposer() = default;
    explicit FileNameProposer(QString folderId) : m_folderId(std::move(folderId)) {}

    const QString& folderId() const { return m_folderId; }
    void setFolderId(const QString& folderId) { m_folderId = folderId; }

    // Learns from the document's title; answers the number of rules the folder holds afterwards.
    Outcome<int64_t> analyzeFileName(const DocumentInfo& document);
    // Learning without the clean-up of unused rules.
    Outcome<int64_t> analyze(const DocumentInfo& docInfo);
    // Proposed names without extension, best first, no two equal; possibly empty.
    Outcome<QStringList> getProposedFileNames(const DocumentInfo& docInfo);

    struct FolderPair {
        QString fromFolderId;
        QString to;
    };
    static Status mergeFolders(const QList<FolderPair>& folderIds);
    static Status removeFolders(const QStringList& folderIds);

    // A failure as one line of text, for the caller's log.
    static QString describe(const PersonalizeError& error);

private:
    QString m_folderId;
};

} // namespace Personalize
