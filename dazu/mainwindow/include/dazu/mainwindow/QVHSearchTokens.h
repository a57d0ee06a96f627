#pragma once

// The token search's vocabulary and its field model. The search field holds a row of tokens, each of
// one search kind, then either the grey placeholder naming the kind that typed text will get or the
// typed text itself; never text between tokens. The model keeps that shape headless: positions are
// UTF-16 units with one unit per token and one for the placeholder, as the field shows them.
//
// Every edit answers what the controller has to do next (search, open the date sheet, start the
// suggestion timer); the model itself runs nothing.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

namespace qv::dazu {

// The kinds of a token, by their stored raw values.
enum class SearchType {
    keyword,
    title,
    date,
    label,
    companyName,
    personName,
    vendorName,
    document,
    card,
    receipt,
    photo,
    receipt_Receipt,
    receipt_Invoice,
};
inline constexpr int kSearchTypeCount = 13;

QString rawValue(SearchType type);
// Exact, case-sensitive; anything else is no kind.
std::optional<SearchType> searchTypeFromRaw(const QString& raw);
// The key of the kind's display text in the string table.
QString displayKey(SearchType type);
// The six kinds that restrict the document type or the receipt status and carry no typed value.
bool isDocumentTypeKind(SearchType type);
// The five kinds whose value is typed text (besides the keyword).
bool isTextKind(SearchType type);

// The kinds the history is kept under.
inline constexpr const char* kSearchHistoryTypes[] = {"Keyword",     "Title",      "Date",      "Label",
                                                      "CompanyName", "PersonName", "VendorName"};

// The keys of a token's record, handed to the query and compared with the previous search's.
namespace SingleTokenSearchInfoKey {
inline constexpr char SearchContent[] = "SearchContent";
inline constexpr char SearchContentType[] = "SearchContentType";
inline constexpr char IsSelectSuggestion[] = "IsSelectSuggestion";
inline constexpr char SuggestionDic[] = "SuggestionDic";
inline constexpr char isSingleKeyword[] = "isSingleKeyword";
} // namespace SingleTokenSearchInfoKey

// The keys of a date token's dictionary.
namespace SearchDateKey {
inline constexpr char startDate[] = "startDate";
inline constexpr char endDate[] = "endDate";
inline constexpr char dateType[] = "dateType";
} // namespace SearchDateKey

// Every ideographic space becomes one ASCII space; nothing else changes.
QString spaceConvertToHalfWidth(const QString& text);

// One token of the field. A token with empty text waits for its value.
struct QVHSearchToken {
    QString text;
    QString contentType;
    bool isSelectSuggestion = false;
    QVariantMap suggestionDic;
    bool isSingleKeyword = true;
    // Identity of the token in its field (the delete mark names the token by it).
    int id = 0;

    bool isWaiting() const { return text.isEmpty(); }
    // The record the query reads.
    QVariantMap record() const;
};

// What the controller does after an edit.
struct QVHSearchEdit {
    bool changed = false;
    bool search = false;
    bool openDateSheet = false;
    // Start the suggestion timer for the typed text (typing) or for a fresh fill (token deleted).
    bool startTypingTimer = false;
    bool startDeleteTimer = false;
    // The location handed to the index-list check; none when no check is due.
    std::optional<int> indexListCheckAt;
};

class QVHSearchTokenModel {
public:
    // `localize` turns a display key into its text; the key itself by default.
    explicit QVHSearchTokenModel(std::function<QString(const QString&)> localize = {});

    // ---- the field ----
    const std::vector<QVHSearchToken>& tokens() const { return tokens_; }
    bool hasPlaceholder() const { return placeholder_.has_value(); }
    QString placeholderText() const { return placeholder_.value_or(QString()); }
    QString typedText() const { return typed_; }
    // UTF-16 length: one unit per token and placeholder, then the typed characters.
    int length() const;
    int placeholderLocation() const { return placeholder_ ? int(tokens_.size()) : -1; }
    // Where the typed text starts; -1 when there is none.
    int typedLocation() const { return typed_.isEmpty() ? -1 : int(tokens_.size()); }
    // Only the keyword (title in the data-sync view) placeholder, or nothing at all.
    bool isBlank() const;
    // The plain text the field shows: a U+FFFC per token and placeholder, then the typed text.
    QString plainString() const;

    // ---- the state ----
    bool insertTokenFinished() const { return insertTokenFinished_; }
    QString searchContentType() const { return searchContentType_; }
    QString searchType() const { return searchType_; }
    void setDataSync(bool dataSync);
    bool dataSync() const { return dataSync_; }
    bool isFirstSearch = true;
    int indexListMode = 3;
    QString indexListModeSearchContent;
    // The dictionary the next token receives (candidate codes, or a date range).
    QVariantMap suggestionDic;

    // ---- edits ----
    // The menu's choice of a kind while some text may be typed.
    QVHSearchEdit menuItemAction(const QString& contentType, const QString& displayText);
    QVHSearchEdit insertToken(const QString& text, const QString& contentType, const QString& displayText,
                              bool isSelectSuggestion, bool isSingleKeyword);
    // The typed text with an inline completion after it; the field's shape is unchanged.
    void showCompletion(const QString& typedWithCompletion) { typed_ = typedWithCompletion; }
    // The typed text after the last token changed to `typed`.
    QVHSearchEdit textChanged(const QString& typed);
    // Backward delete with the caret right after the last token: that token goes.
    QVHSearchEdit deleteBackwardAtStart();
    // The delete mark of the token with this id was clicked.
    QVHSearchEdit deleteToken(int id);
    // One keyword token per word of `text` (ideographic spaces split too, empty words dropped);
    // `isSingleKeyword` only when the text held no space. Answers the number of tokens added.
    int addTokenTextWithSpace(const QString& text);
    // A pick from the suggestion list.
    QVHSearchEdit selectSuggestion(const QString& content, const QString& contentType,
                                   bool isSelectSuggestion, bool isSingleKeyword);
    // Return with typed text `text` (an inline completion included) and kind keyword: one token per
    // word, then the kind placeholder. Answers the number of tokens made.
    int enterKeywords(const QString& text);
    // The date sheet's answers.
    QVHSearchEdit dateSheetAccepted(const QString& tokenText, const QDateTime& start, const QDateTime& end,
                                    int dateType);
    QVHSearchEdit dateSheetCancelled();
    // An index list's pick: the field becomes that one token and the keyword placeholder.
    void indexListAddSearchToken(const QString& kind, const QString& content);
    // The index token is gone from the field: the index list's mode (0 to 2) when that list is to
    // come back (the state then is reset and the field emptied), else none.
    std::optional<int> switchToIndexList(int location);
    // The search's variables back to their initial values (the field itself is left).
    void setVariablesValue();
    // The field emptied: no token, no placeholder, no text.
    void clear();
    // The kind placeholder for an empty field that gains focus.
    void showKindPlaceholder();
    // The typed text and a placeholder together cannot stand: the placeholder goes (focus gained).
    void dropPlaceholderBesideText();

    // The records of the tokens with text, in field order.
    QVariantList records() const;
    // The display text of a kind's raw value, or of the keyword ("Title" in the data-sync view).
    QString displayTextOf(const QString& contentType) const;
    QString baseContentType() const;

private:
    QVHSearchToken makeToken(const QString& text, const QString& contentType, bool isSelectSuggestion,
                             const QVariantMap& dic, bool isSingleKeyword);
    void resetKindToBase();
    // Rebuilds the state from the tokens and the typed text (the field's change handling).
    QVHSearchEdit rebuild();

    std::function<QString(const QString&)> localize_;
    std::vector<QVHSearchToken> tokens_;
    std::optional<QString> placeholder_;
    QString typed_;
    bool insertTokenFinished_ = true;
    QString searchContentType_;
    QString searchType_;
    bool dataSync_ = false;
    int nextId_ = 1;
};

} // namespace qv::dazu
