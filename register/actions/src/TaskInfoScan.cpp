/*
 * Reads a scan message into a request with its action record, and builds the matching undo work.
 * The TaskInfo_SCAN constructor parses the message into its own members, with readScanData turning
 * each page entry into a page record, then copies them into a single ActionInfo_SCAN. That record
 * shares its pages with the request; deepCopy gives a record with pages of its own. To undo
 * finished scans, TaskInfo_ScanUndo gathers their image files or content information, and its
 * convertToReturnDictionary wraps the outcome as change messages.
 */
#include "TaskInfoScan.h"

#include "FileAttributes.h"
#include "FileNames.h"
#include "MessageValues.h"

#include "qv/plist/QtPlist.h"

#include <QLocale>
#include <QUuid>

namespace qv::reg {

namespace {

// The cut flag says whether the title is also trimmed as a content title; where getTitle gives
// none, the result is none either way.
std::optional<QString> cleanedTitle(const std::optional<QString>& title, bool cut) {
    auto t = Common::getTitle(title);
    if (t && cut) t = Common::trimContentTitle(*t);
    return t;
}

std::shared_ptr<ScanData> readScanData(const QVariantMap& e) {
    auto s = std::make_shared<ScanData>();
    // Both paths start out the same but are separate fields, so one can later change without the
    // other. Without ImgPath both keep their defaults.
    if (const auto p = stringValueOf(e, "ImgPath")) s->imgPath = s->imgPathForOCROffice = *p;
    readIntegerValue(e, "TotalPage", s->totalPages);
    // Companion lists of another kind than a list of dictionaries are treated as absent.
    for (const QVariant& v : dictionaryListOf(e, "RawDataArray").value_or(QVariantList())) {
        const QVariantMap r = v.toMap();
        auto raw = std::make_shared<RawData>();
        readIntegerValue(r, "RawSheetNum", raw->rawSheetNum);
        readIntegerValue(r, "PageNumBack", raw->pageNumBack);
        readIntegerValue(r, "PageNumFront", raw->pageNumFront);
        readStringValue(r, "RawImgPathBack", raw->rawImgPathBack);
        readStringValue(r, "RawImgPathFront", raw->rawImgPathFront);
        readIntegerValue(r, "CropInfoIndex", raw->cropInfoIndex);
        readStringValue(r, "CropInfoPath", raw->cropInfoPath);
        readStringValue(r, "LayoutResFilePathFront", raw->layoutResFilePathFront);
        readStringValue(r, "LayoutResFilePathBack", raw->layoutResFilePathBack);
        readStringValue(r, "AllTextResFilePathFront", raw->allTextResFilePathFront);
        readStringValue(r, "AllTextResFilePathBack", raw->allTextResFilePathBack);
        s->rawDataArray.push_back(raw);
    }
    for (const QVariant& v : dictionaryListOf(e, "ThumbnailArray").value_or(QVariantList())) {
        const QVariantMap r = v.toMap();
        auto t = std::make_shared<ThumbnailData>();
        readIntegerValue(r, "PageNumBack", t->pageNumBack);
        readIntegerValue(r, "PageNumFront", t->pageNumFront);
        readStringValue(r, "ThumbnailImgPathBack", t->thumbnailImgPathBack);
        readStringValue(r, "ThumbnailImgPathFront", t->thumbnailImgPathFront);
        s->thumbnailArray.push_back(t);
    }
    for (const QVariant& v : dictionaryListOf(e, "CropDataArray").value_or(QVariantList())) {
        auto c = std::make_shared<CropData>();
        readStringValue(v.toMap(), "CropPath", c->cropPath);
        s->cropDataArray.push_back(c);
    }
    for (const QVariant& v : dictionaryListOf(e, "BookDataArray").value_or(QVariantList())) {
        auto b = std::make_shared<BookData>();
        readStringValue(v.toMap(), "BookPath", b->bookPath);
        s->bookDataArray.push_back(b);
    }
    return s;
}

} // namespace

// Gives the record a fresh upper-case identifier without braces, which stands unless the message
// or deepCopy replaces it.
ActionInfo_SCAN::ActionInfo_SCAN()
    : _contentID(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()) {}

QStringList ActionInfo_SCAN::imagePaths() const {
    QStringList out;
    // Pages without an image path are left out, so a position in the result need not be the page's
    // position in _scanData.
    for (const auto& s : _scanData.value_or(ScanDataList()))
        if (!s->imgPath.isEmpty()) out << s->imgPath;
    return out;
}

// Allocates new page and companion records, so a change to the copy's pages does not reach the
// original's. An original with no page list gives a copy with an empty one. _outContent is not
// carried over.
std::shared_ptr<ActionInfo_SCAN> ActionInfo_SCAN::deepCopy() const {
    auto c = std::make_shared<ActionInfo_SCAN>();
    ScanDataList pages;
    for (const auto& s : _scanData.value_or(ScanDataList())) {
        // ScanData is copied field by field, so a field added to it must be added here too,
        // whereas the companion records below use their copy constructors.
        auto n = std::make_shared<ScanData>();
        n->totalPages = s->totalPages;
        n->imgPath = s->imgPath;
        n->imgSDKPath = s->imgSDKPath;
        n->imgPathForOCROffice = s->imgPathForOCROffice;
        for (const auto& r : s->rawDataArray)
            n->rawDataArray.push_back(std::make_shared<RawData>(*r));
        for (const auto& t : s->thumbnailArray)
            n->thumbnailArray.push_back(std::make_shared<ThumbnailData>(*t));
        for (const auto& x : s->cropDataArray)
            n->cropDataArray.push_back(std::make_shared<CropData>(*x));
        for (const auto& b : s->bookDataArray)
            n->bookDataArray.push_back(std::make_shared<BookData>(*b));
        pages.push_back(n);
    }
    // Replaces the identifier the constructor just made, so that the copy still stands for the
    // same content.
    c->_contentID = _contentID;
    c->_contentType = _contentType;
    c->_isInVoice = _isInVoice;
    c->_isAEDevice = _isAEDevice;
    c->_scanFormat = _scanFormat;
    c->_title = _title;
    c->_title1 = _title1;
    c->_title2 = _title2;
    c->_title3 = _title3;
    c->_saveFolderPath = _saveFolderPath;
    c->_workingPath = _workingPath;
    c->_scanID = _scanID;
    c->_isLastContent = _isLastContent;
    c->_profileSetting = _profileSetting;
    c->_labelData = _labelData;
    c->_storeValues = _storeValues;
    c->_isFromManager = _isFromManager;
    c->_scanData = std::move(pages);
    c->_ocrLanguage = _ocrLanguage;
    c->_removeStreakError = _removeStreakError;
    c->_contentFilePath = _contentFilePath;
    c->_documentDate = _documentDate;
    c->_extAppPath = _extAppPath;
    c->_needRawData = _needRawData;
    c->_ospreyMode = _ospreyMode;
    c->_customFigure = _customFigure;
    c->_isDataSync = _isDataSync;
    c->_scanMode = _scanMode;
    c->_withoutLaunch = _withoutLaunch;
    c->_notRegisterToDazu = _notRegisterToDazu;
    c->_sdkSaveFolderPath = _sdkSaveFolderPath;
    c->_extAppName = _extAppName;
    c->_photoDate = _photoDate;
    c->_extractResult = _extractResult;
    // Extraction results of cards and receipts are not read by this engine; the others keep their
    // recognition result file.
    if (_contentType != kContentCard && _contentType != kContentReceipt) c->_titleFilePath = _titleFilePath;
    return c;
}

// Fills the request first and its action record second, so a later change to a plain field of the
// request does not reach the record. A new message key that the action needs must be read here,
// copied to the record below and copied again in deepCopy.
TaskInfo_SCAN::TaskInfo_SCAN(const QVariantMap& data) {
    readIntegerValue(data, "ContentType", _contentType);
    readIntegerValue(data, "ScanFormat", _scanFormat);
    readIntegerValue(data, "ReceiptType", _isInVoice);
    readIntegerValue(data, "AEDevice", _isAEDevice);
    const auto title = stringValueOf(data, "Title");
    // Must be read before the title is cleaned, because a non-zero value leaves _title untrimmed.
    // The three further titles are trimmed regardless.
    readIntegerValue(data, "NotRegisterToDazu", _notRegisterToDazu);
    _title = cleanedTitle(title, _notRegisterToDazu == 0);
    _title1 = cleanedTitle(stringValueOf(data, "Title1"), true);
    _title2 = cleanedTitle(stringValueOf(data, "Title2"), true);
    _title3 = cleanedTitle(stringValueOf(data, "Title3"), true);
    _saveFolderPath = convertStringWithUTF8(stringValueOf(data, "SaveFolderPath"));
    _profileSetting = convertStringWithUTF8(stringValueOf(data, "ProfileSetting"));
    _workingPath = convertStringWithUTF8(stringValueOf(data, "WorkingPath"));
    _contentFilePath = convertStringWithUTF8(stringValueOf(data, "ContentFilePath"));
    _scanID = stringValueOf(data, "ScanID");
    // Stays none when the message does not give it, which keeps a missing value apart from 0.
    _isLastContent = integerValueOf(data, "LastContent");
    _labelArray = stringListOf(data.value(QStringLiteral("LabelArray")));
    readIntegerValue(data, "OcrLanguage", _ocrLanguage);
    // Takes a real boolean and nothing else; a number 1 or the text "true" leaves the default in
    // place.
    if (const auto v = data.value(QStringLiteral("RemoveStreakError")); v.typeId() == QMetaType::Bool)
        _removeStreakError = v.toBool();
    if (const auto d = stringValueOf(data, "DocumentDate")) _documentDate = yyyyMMddDateOf(*d);
    _photoDate = stringValueOf(data, "PhotoDate");
    const auto extAppPath = stringValueOf(data, "ExtAppPath");
    // An empty path is kept in the action picker mode and counts as no path in other modes. The
    // mode is taken from the message here because _scanMode is not filled until later.
    if (extAppPath && (integerValueOf(data, "ScanMode") == kScanModeActionPicker || !extAppPath->isEmpty()))
        _extAppPath = extAppPath;
    readIntegerValue(data, "NeedRawData", _needRawData);
    _sdkSaveFolderPath = stringValueOf(data, "SDKSaveFolder");
    _extAppName = stringValueOf(data, "ExtAppName");
    _ospreyMode = integerValueOf(data, "OspreyMode");
    readIntegerValue(data, "CustomFigure", _customFigure);
    readIntegerValue(data, "ScanMode", _scanMode);
    readIntegerValue(data, "WithoutLaunch", _withoutLaunch);
    readStringValue(data, "ContentID", _contentID);
    readIntegerValue(data, "IsDataSync", _isDataSync);
    for (const QVariant& e : dictionaryListOf(data, "ScanDataArray").value_or(QVariantList()))
        _scanDataArray.push_back(readScanData(e.toMap()));

    auto a = std::make_shared<ActionInfo_SCAN>();
    a->_contentType = _contentType;
    a->_isInVoice = _isInVoice;
    a->_isAEDevice = _isAEDevice;
    a->_scanFormat = _scanFormat;
    a->_title = _title;
    a->_title1 = _title1;
    a->_title2 = _title2;
    a->_title3 = _title3;
    a->_saveFolderPath = _saveFolderPath;
    a->_workingPath = _workingPath;
    a->_scanID = _scanID;
    a->_isLastContent = _isLastContent;
    a->_profileSetting = _profileSetting;
    a->_labelData = _labelArray;
    // Copies pointers, not pages, so an edit to a page through the record also shows in the
    // request.
    a->_scanData = _scanDataArray;
    a->_ocrLanguage = _ocrLanguage;
    a->_removeStreakError = _removeStreakError;
    a->_contentFilePath = _contentFilePath;
    a->_documentDate = _documentDate;
    a->_extAppPath = _extAppPath;
    a->_needRawData = _needRawData;
    a->_ospreyMode = _ospreyMode;
    a->_customFigure = _customFigure;
    a->_scanMode = _scanMode;
    a->_withoutLaunch = _withoutLaunch;
    a->_notRegisterToDazu = _notRegisterToDazu;
    a->_sdkSaveFolderPath = _sdkSaveFolderPath;
    a->_extAppName = _extAppName;
    a->_photoDate = _photoDate;
    // The message's identifier wins; without one the record keeps what its constructor generated.
    if (!_contentID.isEmpty()) a->_contentID = _contentID;
    a->_isDataSync = _isDataSync;
    // A card's or receipt's recognition result file holds extracted fields, which are read by the
    // recognition pipeline; documents and photos keep the path for their title.
    if (const auto t = stringValueOf(data, "TitleFilePath"); t && !t->isEmpty())
        if (_contentType != kContentCard && _contentType != kContentReceipt) a->_titleFilePath = *t;
    _actionInfoList.push_back(a);
}

// The first finished record decides for the whole group, and only the value 1 counts as not
// registered. With no finished records the flag keeps its default and the list that gets filled is
// empty.
TaskInfo_ScanUndo::TaskInfo_ScanUndo(ActionInfo_ScanUndo::Kind kind,
                                     const std::vector<ActionInfoScanPtr>& finishedDataInfo,
                                     const QVariantMap& message) {
    auto a = std::make_shared<ActionInfo_ScanUndo>(kind);
    if (!finishedDataInfo.empty())
        a->_inIsNotRegisterToDazu = finishedDataInfo.front()->_notRegisterToDazu == 1;
    // Unregistered scans are undone from their page image paths, the others from the _outContent
    // of the finished records, so just one of the two lists is filled.
    if (a->_inIsNotRegisterToDazu) {
        QStringList files;
        for (const auto& f : finishedDataInfo)
            for (const auto& s : f->_scanData.value_or(ScanDataList()))
                files << s->imgPath;
        a->_inImageFiles = files;
    } else {
        QVariantList infos;
        for (const auto& f : finishedDataInfo)
            infos << f->_outContent;
        _contentInfoList = infos;
        a->_inContentInfo = infos;
    }
    if (const auto w = stringValueOf(message, "WorkingPath")) a->_inWorkingPath = *w;
    _actionInfoList.push_back(a);
}

// Gives one change message per content: two entries in _outContentInfo make two messages, in the
// same order. A null record, or one without _outContentInfo, gives an empty list.
QVariantList TaskInfo_ScanUndo::convertToReturnDictionary(const ActionInfoScanUndoPtr& actionInfo) {
    QVariantList out;
    if (!actionInfo || !actionInfo->_outContentInfo) return out;
    for (const QVariant& info : *actionInfo->_outContentInfo)
        out << QVariantMap{
            {"ACTION", QStringLiteral("ACTION_CONTENT_INFO_CHANGE")}, {"FROMSCAN", 0}, {"INFO", info}};
    return out;
}

} // namespace qv::reg
