#include "TaskInfoTypeChange.h"

#include "FileAttributes.h"
#include "MessageValues.h"

#include "qv/plist/QtPlist.h"

#include <QLocale>
#include <QUuid>

namespace qv::reg {

namespace {

std::optional<int64_t> integerOf(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    if (!qv::plist::variantIsPlainNumber(v)) return std::nullopt;
    return qv::plist::variantAsInteger(v);
}
std::optional<QString> textOf(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}
std::optional<bool> boolOf(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    if (v.typeId() != QMetaType::Bool) return std::nullopt;
    return v.toBool();
}
template <typename T> void readInteger(const QVariantMap& m, const char* key, T& field) {
    if (const auto v = integerOf(m, key)) field = *v;
}
void readText(const QVariantMap& m, const char* key, QString& field) {
    if (const auto v = textOf(m, key)) field = *v;
}
std::optional<QVariantList> dictionariesOf(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    if (v.typeId() != QMetaType::QVariantList) return std::nullopt;
    const QVariantList list = v.toList();
    for (const QVariant& e : list)
        if (e.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return list;
}

template <typename T, typename F>
std::optional<std::vector<T>> readList(const QVariantMap& m, const char* key, F f) {
    const auto list = dictionariesOf(m, key);
    if (!list) return std::nullopt;
    std::vector<T> out;
    for (const QVariant& v : *list)
        out.push_back(f(v.toMap()));
    return out;
}

ContentData readContentData(const QVariantMap& e) {
    ContentData c;
    readInteger(e, "TotalPage", c.totalPages);
    readText(e, "ImgPath", c.imgPath);
    c.rawDataArray = readList<TypeChangeRawData>(e, "RawDataArray", [](const QVariantMap& r) {
        TypeChangeRawData d;
        readText(r, "RawImgPathFront", d.rawImgPathFront);
        readText(r, "RawImgPathBack", d.rawImgPathBack);
        readInteger(r, "PageNumFront", d.pageNumFront);
        readInteger(r, "PageNumBack", d.pageNumBack);
        readInteger(r, "RawSheetNum", d.rawSheetNum);
        return d;
    });
    c.thumbnailArray = readList<TypeChangeThumbnailData>(e, "ThumbnailArray", [](const QVariantMap& r) {
        TypeChangeThumbnailData d;
        readText(r, "ThumbnailImgPathFront", d.thumbnailImgPathFront);
        readText(r, "ThumbnailImgPathBack", d.thumbnailImgPathBack);
        readInteger(r, "PageNumFront", d.pageNumFront);
        readInteger(r, "PageNumBack", d.pageNumBack);
        return d;
    });
    c.cropDataArray = readList<TypeChangeCropData>(e, "CropDataArray", [](const QVariantMap& r) {
        TypeChangeCropData d;
        readText(r, "CropPath", d.cropPath);
        return d;
    });
    c.bookDataArray = readList<TypeChangeBookData>(e, "BookDataArray", [](const QVariantMap& r) {
        TypeChangeBookData d;
        readText(r, "BookPath", d.bookPath);
        return d;
    });
    return c;
}

std::optional<QDateTime> documentDateOf(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    const QDate d = QLocale::c().toDate(text, QStringLiteral("yyyyMMdd"));
    if (!d.isValid()) return std::nullopt;
    return d.startOfDay();
}

} // namespace

ActionInfo_TYPECHANGE::ActionInfo_TYPECHANGE()
    : _contentID(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()) {}

void TaskInfoFromTypeChange::init(const QVariantMap& data) {
    readInteger(data, "ContentType", _contentType);
    readInteger(data, "ScanFormat", _scanFormat);
    _workingPath = convertStringWithUTF8(textOf(data, "WorkingPath"));
    _sessionID = textOf(data, "SESSIONID");
    _oldContentID = textOf(data, "ContentID");
    readInteger(data, "OcrLanguage", _ocrLanguage);
    _saveFolderPath = convertStringWithUTF8(textOf(data, "SaveFolderPath"));
    _hasRawData = boolOf(data, "HasRawFile").value_or(false);
    _isSupportAI = boolOf(data, "isShowAIControl").value_or(false);
}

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
    _profileSetting = convertStringWithUTF8(textOf(data, "ProfileSetting"));
    _contentFilePath = convertStringWithUTF8(textOf(data, "ContentFilePath"));
    _removeStreakError = boolOf(data, "RemoveStreakError").value_or(false);
    _labelArray = stringListOf(data.value(QStringLiteral("LabelArray")));
    if (const auto d = textOf(data, "DocumentDate")) _documentDate = documentDateOf(*d);
    _contentDataArray = readList<ContentData>(data, "ScanDataArray", readContentData);
    if (!_contentDataArray) _contentDataArray.emplace();
    auto a = makeAction();
    a->_profileSetting = _profileSetting;
    a->_contentFilePath = _contentFilePath;
    a->_contentData = _contentDataArray;
    a->_removeStreakError = _removeStreakError;
    a->_labelData = _labelArray;
    a->_titleFilePath = textOf(data, "TitleFilePath");
    a->_documentDate = _documentDate;
    if (const QVariant sn = data.value(QStringLiteral("TyPeChangeSN")); sn.typeId() == QMetaType::QVariantMap)
        a->_typeChangeSN = sn.toMap();
    _actionInfoList.append(QVariant::fromValue(a));
}

TaskInfoFromTypeChange_WithoutRaw::TaskInfoFromTypeChange_WithoutRaw(const QVariantMap& data) {
    init(data);
    _ocrResultTitleFile = textOf(data, "OCRResultTitleFile");
    _ocrResultTextFile = textOf(data, "OCRResultTextFile");
    _ocrResultMetaFile = textOf(data, "OCRResultMetaFile");
    _ocrResultType = integerOf(data, "OCRResultType");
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
    a->_inWorkingPath = textOf(request, "WorkingPath");
    _actionInfoList.append(QVariant::fromValue(a));
}

} // namespace qv::reg
