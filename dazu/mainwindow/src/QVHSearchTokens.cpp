/*
 * Keeps the content of a search field as plain data: a row of tokens, an optional placeholder, the
 * text being typed and the kind that this text belongs to. Editing methods change this state and
 * return a QVHSearchEdit that tells the caller what has to follow, such as a redraw, a search, a
 * timer, an index list check or the date sheet; a default edit asks for nothing. While
 * insertTokenFinished_ is false, a token still waits for its value and insertions ask for no
 * search. records() turns the finished tokens into the maps from which a search is built.
 */
#include "dazu/mainwindow/QVHSearchTokens.h"

#include <QMetaType>

#include <array>

namespace qv::dazu {

namespace {

struct KindEntry {
    SearchType type;
    const char* raw;
    const char* key;
};

// entryOf() indexes this table with the enum value, so the rows must stand in the order of the
// enumerators. Raw strings are compared exactly, including case, so receipt_receipt and
// receipt_Invoice must be spelled just so wherever a kind is passed as text.
constexpr std::array<KindEntry, kSearchTypeCount> kKinds{{
    {SearchType::keyword, "Keyword", "IDS_Title_SearchField_Keyword"},
    {SearchType::title, "Title", "IDS_Title_SearchField_MenuItem_Title"},
    {SearchType::date, "Date", "IDS_Title_SearchField_MenuItem_Date"},
    {SearchType::label, "Label", "IDS_Title_SearchField_MenuItem_Label"},
    {SearchType::companyName, "CompanyName", "IDS_Title_SearchField_MenuItem_CompanyName"},
    {SearchType::personName, "PersonName", "IDS_Title_SearchField_MenuItem_PersonName"},
    {SearchType::vendorName, "VendorName", "IDS_Title_SearchField_MenuItem_VendorName"},
    {SearchType::document, "Document", "IDS_Title_SearchField_MenuItem_Document"},
    {SearchType::card, "Card", "IDS_Title_SearchField_MenuItem_Card"},
    {SearchType::receipt, "Receipt", "IDS_Title_SearchField_MenuItem_ReceiptInvoice"},
    {SearchType::photo, "Photo", "IDS_Title_SearchField_MenuItem_Photo"},
    {SearchType::receipt_Receipt, "receipt_receipt", "IDS_Title_SearchField_MenuItem_Receipt"},
    {SearchType::receipt_Invoice, "receipt_Invoice", "IDS_Title_SearchField_MenuItem_Invoice"},
}};

const KindEntry& entryOf(SearchType type) {
    return kKinds[size_t(type)];
}

// The object replacement character. plainString() puts one in for each token and for the
// placeholder, which makes that string as long as length() reports.
constexpr QChar kAttachmentChar(0xFFFC);

} // namespace

QString rawValue(SearchType type) {
    return QLatin1String(entryOf(type).raw);
}

// Gives nullopt for a name outside the table; menuItemAction() and insertToken() use this to
// refuse an unknown kind before they change anything.
std::optional<SearchType> searchTypeFromRaw(const QString& raw) {
    for (const auto& entry : kKinds)
        if (raw == QLatin1String(entry.raw)) return entry.type;
    return std::nullopt;
}

QString displayKey(SearchType type) {
    return QLatin1String(entryOf(type).key);
}

bool isDocumentTypeKind(SearchType type) {
    switch (type) {
    case SearchType::document:
    case SearchType::card:
    case SearchType::receipt:
    case SearchType::photo:
    case SearchType::receipt_Receipt:
    case SearchType::receipt_Invoice:
        return true;
    default:
        return false;
    }
}

// Kinds whose value is typed text. Keyword and date belong neither here nor to the document types,
// so insertToken() tests for them by name.
bool isTextKind(SearchType type) {
    switch (type) {
    case SearchType::title:
    case SearchType::label:
    case SearchType::companyName:
    case SearchType::personName:
    case SearchType::vendorName:
        return true;
    default:
        return false;
    }
}

// Replaces the ideographic space U+3000 one for one, so lengths and positions in the text stay the
// same.
QString spaceConvertToHalfWidth(const QString& text) {
    QString out = text;
    out.replace(QChar(0x3000), QLatin1Char(' '));
    return out;
}

// The id is left out, so tokens made anew with the same content give equal records and a repeated
// search can be recognised by comparing them.
QVariantMap QVHSearchToken::record() const {
    namespace K = SingleTokenSearchInfoKey;
    return {{QLatin1String(K::SearchContent), text},
            {QLatin1String(K::SearchContentType), contentType},
            {QLatin1String(K::IsSelectSuggestion), isSelectSuggestion},
            {QLatin1String(K::SuggestionDic), suggestionDic},
            {QLatin1String(K::isSingleKeyword), isSingleKeyword}};
}

QVHSearchTokenModel::QVHSearchTokenModel(std::function<QString(const QString&)> localize)
    : localize_(std::move(localize)) {
    // Calling an empty std::function throws, so it is replaced by one that returns the key. This
    // must come before resetKindToBase(), which already localizes.
    if (!localize_) localize_ = [](const QString& key) { return key; };
    resetKindToBase();
}

// Each token and the placeholder take one position: two tokens, a placeholder and no typed text
// give 3.
int QVHSearchTokenModel::length() const {
    return int(tokens_.size()) + (placeholder_ ? 1 : 0) + int(typed_.size());
}

// A placeholder that names the base kind still counts as blank; one that names another kind does
// not.
bool QVHSearchTokenModel::isBlank() const {
    if (!tokens_.empty() || !typed_.isEmpty()) return false;
    return !placeholder_ || *placeholder_ == displayTextOf(baseContentType());
}

QString QVHSearchTokenModel::plainString() const {
    return QString(int(tokens_.size()) + (placeholder_ ? 1 : 0), kAttachmentChar) + typed_;
}

// Switches the base kind between keyword and title; tokens, typed text and placeholder stay as
// they are.
void QVHSearchTokenModel::setDataSync(bool dataSync) {
    dataSync_ = dataSync;
    resetKindToBase();
}

QString QVHSearchTokenModel::baseContentType() const {
    return rawValue(dataSync_ ? SearchType::title : SearchType::keyword);
}

QString QVHSearchTokenModel::displayTextOf(const QString& contentType) const {
    const auto type = searchTypeFromRaw(contentType);
    return localize_(displayKey(type.value_or(dataSync_ ? SearchType::title : SearchType::keyword)));
}

// Leaves placeholder_ alone; callers that want the new name shown copy searchType_ into it
// afterwards.
void QVHSearchTokenModel::resetKindToBase() {
    searchContentType_ = baseContentType();
    searchType_ = displayTextOf(searchContentType_);
}

// The id comes from a counter that clear() does not reset, so deleteToken() still finds the right
// token after others were added or removed.
QVHSearchToken QVHSearchTokenModel::makeToken(const QString& text, const QString& contentType,
                                              bool isSelectSuggestion, const QVariantMap& dic,
                                              bool isSingleKeyword) {
    return QVHSearchToken{text, contentType, isSelectSuggestion, dic, isSingleKeyword, nextId_++};
}

QVHSearchEdit QVHSearchTokenModel::menuItemAction(const QString& contentType, const QString& displayText) {
    const auto type = searchTypeFromRaw(contentType);
    if (!type) return {};
    searchContentType_ = contentType;
    searchType_ = displayText;
    // With no token waiting, the typed text becomes the value: abc typed and Title chosen gives a
    // Title token holding abc. With one waiting, an empty text is passed, so insertToken() only
    // swaps the waiting token's kind and abc stays in typed_. A date takes no typed text because
    // its value comes from the sheet.
    const QString text = (*type == SearchType::date) ? QString() : typed_;
    return insertToken(insertTokenFinished_ ? text : QString(), contentType, displayText, false, true);
}

QVHSearchEdit QVHSearchTokenModel::insertToken(const QString& text, const QString& contentType,
                                               const QString& displayText, bool isSelectSuggestion,
                                               bool isSingleKeyword) {
    const auto type = searchTypeFromRaw(contentType);
    if (!type) return {};
    QVHSearchEdit edit;
    edit.changed = true;
    QVHSearchToken token = makeToken(text, contentType, isSelectSuggestion, suggestionDic, isSingleKeyword);
    // Must be read before a branch changes tokens_ or insertTokenFinished_. It decides whether the
    // new token takes the place of the waiting one or goes behind it.
    const bool waiting = !insertTokenFinished_ && !tokens_.empty() && tokens_.back().isWaiting();
    auto replaceWaitingOrAppend = [&](QVHSearchToken t) {
        if (waiting)
            tokens_.back() = std::move(t);
        else
            tokens_.push_back(std::move(t));
    };

    if (*type == SearchType::keyword) {
        typed_.clear();
        tokens_.push_back(std::move(token));
        placeholder_ = displayText;
    } else if (isTextKind(*type) && !text.isEmpty()) {
        // In data sync mode a value typed beside a single finished token replaces that token
        // instead of adding a second one.
        const bool replaceSynced = dataSync_ && !waiting && tokens_.size() == 1 && !typed_.isEmpty();
        typed_.clear();
        if (replaceSynced)
            tokens_.front() = std::move(token);
        else
            replaceWaitingOrAppend(std::move(token));
        insertTokenFinished_ = true;
        resetKindToBase();
        placeholder_ = searchType_;
    } else if (isTextKind(*type) || *type == SearchType::date) {
        // A date that comes with text is complete, so it takes the waiting token's place and the
        // field returns to the base kind.
        if (*type == SearchType::date && !text.isEmpty()) {
            replaceWaitingOrAppend(std::move(token));
            typed_.clear();
            insertTokenFinished_ = true;
            resetKindToBase();
            placeholder_ = searchType_;
        } else if (waiting && !typed_.isEmpty() && *type != SearchType::date) {
            // The kind of the waiting token changes; what is typed stays its value.
            tokens_.back() = std::move(token);
            placeholder_.reset();
        } else {
            // There is no value yet, so the token is stored as waiting and the search is held
            // back. A date also asks for the sheet here; an accepted sheet with an empty text
            // therefore ends up in this branch and is opened again.
            typed_.clear();
            replaceWaitingOrAppend(std::move(token));
            insertTokenFinished_ = false;
            placeholder_ = displayText;
            edit.openDateSheet = *type == SearchType::date;
        }
    } else {
        // A document type or receipt status: the token shows the kind's name.
        token.text = displayText;
        // The kind alone is the criterion here, so codes left in suggestionDic by an earlier
        // lookup must not travel with this token.
        token.isSelectSuggestion = false;
        token.suggestionDic.clear();
        typed_.clear();
        replaceWaitingOrAppend(std::move(token));
        insertTokenFinished_ = true;
        resetKindToBase();
        placeholder_ = localize_(displayKey(SearchType::keyword));
    }
    edit.search = insertTokenFinished_;
    return edit;
}

// Derives the kind, the placeholder and the finished flag anew after tokens_ or typed_ was changed
// directly. If several tokens wait, the last one sets the kind; if none does, the base kind
// applies.
QVHSearchEdit QVHSearchTokenModel::rebuild() {
    insertTokenFinished_ = true;
    QString kind = baseContentType();
    for (const auto& token : tokens_) {
        if (token.isWaiting()) {
            insertTokenFinished_ = false;
            kind = token.contentType;
        }
    }
    if (typed_.isEmpty()) {
        if (!searchTypeFromRaw(kind)) return {};
        placeholder_ = displayTextOf(kind);
    } else {
        placeholder_.reset();
    }
    searchContentType_ = kind;
    searchType_ = displayTextOf(kind);
    QVHSearchEdit edit;
    edit.changed = true;
    edit.startTypingTimer = !typed_.isEmpty() && !dataSync_;
    // Before the first search, typing alone starts none. Later edits may ask for one although
    // typed text is not in records(), so the caller has to drop a repeated query.
    edit.search = insertTokenFinished_ && !isFirstSearch;
    if (!dataSync_) edit.indexListCheckAt = int(tokens_.size());
    return edit;
}

QVHSearchEdit QVHSearchTokenModel::textChanged(const QString& typed) {
    typed_ = typed;
    return rebuild();
}

QVHSearchEdit QVHSearchTokenModel::deleteBackwardAtStart() {
    if (tokens_.empty()) return {};
    tokens_.pop_back();
    return rebuild();
}

QVHSearchEdit QVHSearchTokenModel::deleteToken(int id) {
    size_t at = 0;
    while (at < tokens_.size() && tokens_[at].id != id)
        ++at;
    if (at == tokens_.size()) return {};
    // Taken before the erase, while the index still refers to the full row. Only the removal of
    // the last token resets the kind; removing an earlier one leaves kind and placeholder alone.
    const bool last = at + 1 == tokens_.size();
    if (!typed_.isEmpty()) {
        if (last && searchContentType_ != rawValue(SearchType::keyword)) {
            insertTokenFinished_ = true;
            resetKindToBase();
        }
    } else if (last && placeholder_) {
        insertTokenFinished_ = true;
        if (searchContentType_ != rawValue(SearchType::keyword)) {
            resetKindToBase();
            placeholder_ = searchType_;
        }
    }
    tokens_.erase(tokens_.begin() + qsizetype(at));
    QVHSearchEdit edit;
    edit.changed = true;
    // While the field holds an index list entry (modes 0 to 2) no search is requested; the
    // position below lets switchToIndexList() decide whether to go back to the list.
    edit.search = indexListMode == 3;
    if (!dataSync_) {
        // Computed after the erase: a lone placeholder gives 0, and an empty field gives -1, which
        // switchToIndexList() refuses.
        edit.indexListCheckAt = length() - 1;
        edit.startDeleteTimer = !typed_.isEmpty() || !tokens_.empty() || placeholder_.has_value();
    }
    return edit;
}

// Splits at spaces, full-width ones included, and skips empty parts, so text made only of spaces
// adds nothing and returns 0. A part is a single keyword only if it is the whole text: abc is one,
// while "a b" gives two parts of length 1 against a text of length 3, both marked false.
int QVHSearchTokenModel::addTokenTextWithSpace(const QString& text) {
    const QString converted = spaceConvertToHalfWidth(text);
    const QStringList parts = converted.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& part : parts)
        tokens_.push_back(
            makeToken(part, searchContentType_, false, suggestionDic, part.size() == converted.size()));
    return int(parts.size());
}

QVHSearchEdit QVHSearchTokenModel::selectSuggestion(const QString& content, const QString& contentType,
                                                    bool isSelectSuggestion, bool isSingleKeyword) {
    if (isSingleKeyword) return insertToken(content, contentType, searchType_, isSelectSuggestion, true);
    // Several words become one token each in the current kind; contentType matters only on the
    // path above.
    typed_.clear();
    addTokenTextWithSpace(content);
    placeholder_ = searchType_;
    QVHSearchEdit edit;
    edit.changed = true;
    edit.search = true;
    return edit;
}

int QVHSearchTokenModel::enterKeywords(const QString& text) {
    typed_.clear();
    const int made = addTokenTextWithSpace(text);
    placeholder_ = searchType_;
    return made;
}

QVHSearchEdit QVHSearchTokenModel::dateSheetAccepted(const QString& tokenText, const QDateTime& start,
                                                     const QDateTime& end, int dateType) {
    // Has to be set before insertToken(), which copies suggestionDic into the new token. tokenText
    // is only the shown form; the exact range travels in this map.
    suggestionDic = {{QLatin1String(SearchDateKey::startDate), start},
                     {QLatin1String(SearchDateKey::endDate), end},
                     {QLatin1String(SearchDateKey::dateType), dateType}};
    return insertToken(tokenText, rawValue(SearchType::date), localize_(displayKey(SearchType::date)), false,
                       true);
}

QVHSearchEdit QVHSearchTokenModel::dateSheetCancelled() {
    // The waiting date token goes, so no kind without a value stays behind. No search is
    // requested, because waiting tokens are not part of one.
    if (placeholder_ && !tokens_.empty() && tokens_.back().isWaiting()) tokens_.pop_back();
    typed_.clear();
    searchContentType_ = rawValue(SearchType::keyword);
    searchType_ = localize_(displayKey(SearchType::keyword));
    placeholder_ = searchType_;
    insertTokenFinished_ = true;
    QVHSearchEdit edit;
    edit.changed = true;
    return edit;
}

void QVHSearchTokenModel::indexListAddSearchToken(const QString& kind, const QString& content) {
    QString text = content;
    if (text.isEmpty())
        text = QStringLiteral("(") + localize_(QStringLiteral("IDS_IndexData_NoName_Title")) +
               QStringLiteral(")");
    // Remembered so that switchToIndexList() can tell whether this token is still in the field.
    indexListModeSearchContent = text;
    tokens_.clear();
    QVariantMap dic;
    // The entry without a name is searched as the empty name, not as its shown text.
    if (content.isEmpty()) dic.insert(QStringLiteral("noName"), true);
    tokens_.push_back(makeToken(text, kind, false, dic, true));
    typed_.clear();
    placeholder_ = localize_(displayKey(SearchType::keyword));
    // The mode names the list the entry came from; another kind leaves it unchanged.
    if (kind == rawValue(SearchType::companyName)) indexListMode = 0;
    if (kind == rawValue(SearchType::personName)) indexListMode = 1;
    if (kind == rawValue(SearchType::vendorName)) indexListMode = 2;
}

// Returns the list to go back to, or nullopt to stay. With text typed behind the entry's token,
// location is 1, the token is found at index 0 and the field stays. Once that token is deleted and
// only the placeholder is left, location is 0 and the mode is returned.
std::optional<int> QVHSearchTokenModel::switchToIndexList(int location) {
    if (location < 0) return std::nullopt;
    if (location > 0 && !indexListModeSearchContent.isEmpty()) {
        for (int i = 0; i < int(tokens_.size()) && i < location; ++i)
            if (tokens_[size_t(i)].text == indexListModeSearchContent) return std::nullopt;
    }
    // Copied first, since setVariablesValue() sets indexListMode back to 3.
    const int mode = indexListMode;
    if (mode < 0 || mode > 2) return std::nullopt;
    setVariablesValue();
    clear();
    return mode;
}

// Resets the modes but not the content, while clear() empties the content but not the modes; a
// full reset needs both.
void QVHSearchTokenModel::setVariablesValue() {
    insertTokenFinished_ = true;
    searchContentType_ = baseContentType();
    isFirstSearch = true;
    indexListModeSearchContent.clear();
    indexListMode = 3;
}

void QVHSearchTokenModel::clear() {
    tokens_.clear();
    placeholder_.reset();
    typed_.clear();
}

void QVHSearchTokenModel::showKindPlaceholder() {
    if (!tokens_.empty() || !typed_.isEmpty()) return;
    searchType_ = displayTextOf(baseContentType());
    placeholder_ = searchType_;
}

void QVHSearchTokenModel::dropPlaceholderBesideText() {
    if (!typed_.isEmpty()) placeholder_.reset();
}

// Waiting tokens are skipped, so a kind without a value does not narrow the search.
QVariantList QVHSearchTokenModel::records() const {
    QVariantList out;
    for (const auto& token : tokens_)
        if (!token.isWaiting()) out.append(token.record());
    return out;
}

} // namespace qv::dazu
