#pragma once

// The engine's shared small enumerations, the document-type to content-type mapping, the names of
// the export archive's content-information files and the engine's fixed paths.

#include <QString>

#include <cstdint>
#include <optional>

namespace qv::reg {

enum class QVContentType : int64_t { Doc = 1, Card = 2, recepit = 3, Photo = 4 };
enum class DazuFolderType : int64_t { Local = 0, Net = 1 };
enum class ResultFileType : int64_t { WithoutResultFile = 0, WithResultFile = 1 };
enum class ImportFileType : int64_t { Unknow = 0, pdf = 1, jpg = 2 };
enum class FolderRelationShip : int64_t { NONE = 0, ParentToChild = 1, ChildToParent = 2, Equal = 3 };
enum class FeedbackState : int64_t { Finished = 0, BusinessCardFeedback = 1, ReceiptFeedback = 2 };
enum class DrowoutState : int64_t {
    Finished = 0,
    SummaryDrowout = 1,
    BusinessCardDrowout = 2,
    ReceiptDrowout = 3
};
enum class OCRType : int64_t { normalOCR = 1, aiOCR = 2, oneClickPDF = 3 };
enum class AIType : int64_t { NONE = 0, OnlyTitle = 1, OnlyTitleBefore = 2, SearchPDF = 3 };
enum class OCRSource : int64_t {
    Unknow = 0,
    FromScan = 1,
    FromImport = 2,
    FromEdit = 3,
    FromTypeChange = 4,
    FromUserFolder = 5
};
enum class ErrorType : int64_t {
    AIFileNotExistError = 1,
    AIParameterError = 2,
    AIDBError = 3,
    AIOverDiskError = 4,
    AIUnKnownError = 5
};
enum class QVHCActionType : int64_t {
    Unknow = 0,
    CreateFolder = 1,
    LinkFolderAlias = 2,
    LinkFolder = 3,
    Organizer = 4,
    Nomiro = 5,
    ConvertFile = 6,
    Receipt = 7,
    CheckFolderAllocation = 8,
    CountFolderAllocation = 9
};

// Construction from a raw value: none outside each enumeration's range.
template <typename E> std::optional<E> engineEnumFromRaw(int64_t raw);

// The store's document types: document 1, photo 2, business card 3, receipt 4.
QVContentType convertDocTypeToContentType(int64_t docType);
int64_t convertContentTypeToDocType(QVContentType contentType);

QString getContentInfoJsonName(int16_t docType);
// The document type of a content-information file name (the last path component); 1 for any other.
int16_t getContentTypeByJsonFile(const QString& jsonFile);

// Fixed paths, built once.
const QString& DBVersion_PLIST_FILE_PATH();
const QString& QVHOME_SETTINGPLIST();
const QString& RAW_MANAGED_FOLDER_HEAD();
const QString& THUMBNAIL_MANAGED_FOLDER_HEAD();

} // namespace qv::reg
