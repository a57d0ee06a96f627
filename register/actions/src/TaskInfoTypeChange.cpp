/*
 * Turns type-change messages into request records, each carrying one action record in a
 * QVariantList. Both change constructors run init() for the shared fields, read their own keys,
 * then let makeAction() copy the shared fields into a new record and add their own to it; that
 * order matters, since makeAction() copies whatever the members hold at that moment. The undo
 * constructor takes the finished contents from its caller and reads just the working path from the
 * message.
 */
#include "TaskInfoTypeChange.h"

#include "FileAttributes.h"
#include "MessageValues.h"

#include "qv/plist/QtPlist.h"

#include <QLocale>
#include <QUuid>

namespace qv::reg {

namespace {

// Accepts a real Bool alone: a number 1 or a string gives nullopt, which the callers here turn
// into false.
std::optional<bool> boolOf(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    if (v.typeId() != QMetaType::Bool) return std::nullopt;
    return v.toBool();
}

// `f` builds one entry per element, in order. An engaged but empty list gives an empty vector,
// kept apart from nullopt for no list.
template <typename T, typename F>
std::optional<std::vector<T>> readList(const QVariantMap& m, const char* key, F f) {
    const auto list = dictionaryListOf(m, key);
    if (!list) return std::nullopt;
    std::vector<T> out;
    for (const QVariant& v : *list)
        out.push_back(f(v.toMap()));
    return out;
}

// The four companion lists are optional on their own, so a page entry without crops, say, still
// keeps its raw data.
ContentData readContentData(const QVariantMap& e) {
    ContentData c;
    readIntegerValue(e, "TotalPage", c.totalPages);
    readStringValue(e, "ImgPath", c.imgPath);
    c.rawDataArray = readList<TypeChangeRawData>(e, "RawDataArray", [](const QVariantMap& r) {
        TypeChangeRawData d;
        readStringValue(r, "RawImgPathFront", d.rawImgPathFront);
        readStringValue(r, "RawImgPathBack", d.rawImgPathBack);
        readIntegerValue(r, "PageNumFront", d.pageNumFront);
        readIntegerValue(r, "PageNumBack", d.pageNumBack);
        readIntegerValue(r, "RawSheetNum", d.rawSheetNum);
        return d;
    });
    c.thumbnailArray = readList<TypeChangeThumbnailData>(e, "ThumbnailArray", [](const QVariantMap& r) {
        TypeChangeThumbnailData d;
        readStringValue(r, "ThumbnailImgPathFront", d.thumbnailImgPathFront);
        readStringValue(r, "ThumbnailImgPathBack", d.thumbnailImgPathBack);
        readIntegerValue(r, "PageNumFront", d.pageNumFront);
        readIntegerValue(r, "PageNumBack", d.pageNumBack);
        return d;
    });
    c.cropDataArray = readList<TypeChangeCropData>(e, "CropDataArray", [](const QVariantMap& r) {
        TypeChangeCropData d;
        readStringValue(r, "CropPath", d.cropPath);
        return d;
    });
    c.bookDataArray = readList<TypeChangeBookData>(e, "BookDataArray", [](const QVariantMap& r) {
        TypeChangeBookData d;
        readStringValue(r, "BookPath", d.bookPath);
        return d;
    });
    return c;
}

} // namespace

// The id is drawn here, so it is new for every record and independent of the message's ContentID,
// which ends in _oldContentID.
ActionInfo_TYPECHANGE::ActionInfo_TYPECHANGE()
    : _contentID(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()) {}

void TaskInfoFromTypeChange::init(const QVariantMap& data) {
    readIntegerValue(data, "ContentType", _contentType);
    readIntegerValue(data, "ScanFormat", _scanFormat);
    _workingPath = convertStringWithUTF8(stringValueOf(data, "WorkingPath"));
    _sessionID = stringValueOf(data, "SESSIONID");
    _oldContentID = stringValueOf(data, "ContentID");
    readIntegerValue(data, "OcrLanguage", _ocrLanguage);
    _saveFolderPath = convertStringWithUTF8(stringValueOf(data, "SaveFolderPath"));
    // The flag is taken from the message and not from the subclass that reads it, so whoever
    // builds the request has to choose the class that fits.
    _hasRawData = boolOf(data, "HasRawFile").value_or(false);
    _isSupportAI = boolOf(data, "isShowAIControl").value_or(false);
}

// _contentID comes from the record's own constructor, and the fields of the two forms keep their
// defaults until the calling constructor sets them.
ActionInfoTypeChangePtr TaskInfoFromTypeChange::makeAction() const {
    auto a = std::make_shared<ActionInfo_TYPECHANGE>();
    a->_contentType = _contentType;
    a->_scanFormat = _scanFormat;
    a->_saveFolderPath = _saveFolderPath;
    a->_workingPath = _workingPath;
    a->_sessionID = _sessionID;
    a->_oldContentID = _oldContentID;
    a->_ocrLanguage = _ocrLanguage;
    a->_hasRawData = _hasRawData;
    a->_isSupportAI = _isSupportAI;
    return a;
}

TaskInfoFromTypeChange_WithRaw::TaskInfoFromTypeChange_WithRaw(const QVariantMap& data) {
    init(data);
    _profileSetting = convertStringWithUTF8(stringValueOf(data, "ProfileSetting"));
    _contentFilePath = convertStringWithUTF8(stringValueOf(data, "ContentFilePath"));
    _removeStreakError = boolOf(data, "RemoveStreakError").value_or(false);
    _labelArray = stringListOf(data.value(QStringLiteral("LabelArray")));
    if (const auto d = stringValueOf(data, "DocumentDate")) _documentDate = yyyyMMddDateOf(*d);
    _contentDataArray = readList<ContentData>(data, "ScanDataArray", readContentData);
    // A message without the list still yields an engaged, empty one, so _contentData is set in the
    // with-raw form whatever the message holds.
    if (!_contentDataArray) _contentDataArray.emplace();
    auto a = makeAction();
    a->_profileSetting = _profileSetting;
    a->_contentFilePath = _contentFilePath;
    a->_contentData = _contentDataArray;
    a->_removeStreakError = _removeStreakError;
    a->_labelData = _labelArray;
    a->_titleFilePath = stringValueOf(data, "TitleFilePath");
    a->_documentDate = _documentDate;
    if (const QVariant sn = data.value(QStringLiteral("TyPeChangeSN")); sn.typeId() == QMetaType::QVariantMap)
        a->_typeChangeSN = sn.toMap();
    // The QVariant holds a shared pointer, so code that takes the record out of the list works on
    // this same object, not on a copy.
    _actionInfoList.append(QVariant::fromValue(a));
}

TaskInfoFromTypeChange_WithoutRaw::TaskInfoFromTypeChange_WithoutRaw(const QVariantMap& data) {
    init(data);
    _ocrResultTitleFile = stringValueOf(data, "OCRResultTitleFile");
    _ocrResultTextFile = stringValueOf(data, "OCRResultTextFile");
    _ocrResultMetaFile = stringValueOf(data, "OCRResultMetaFile");
    _ocrResultType = integerValueOf(data, "OCRResultType");
    auto a = makeAction();
    a->_ocrResultTitleFile = _ocrResultTitleFile;
    a->_ocrResultTextFile = _ocrResultTextFile;
    a->_ocrResultMetaFile = _ocrResultMetaFile;
    a->_ocrResultType = _ocrResultType;
    _actionInfoList.append(QVariant::fromValue(a));
}

TaskInfo_TYPE_CHANGE_UNDO::TaskInfo_TYPE_CHANGE_UNDO(const QVariantList& finishContentList,
                                                     const QVariantMap& request) {
    _contentInfoList = finishContentList;
    auto a = std::make_shared<ActionInfo_TYPE_CHANGE_UNDO>();
    a->_inContentInfo = finishContentList;
    a->_inWorkingPath = stringValueOf(request, "WorkingPath");
    _actionInfoList.append(QVariant::fromValue(a));
}

} // namespace qv::reg
