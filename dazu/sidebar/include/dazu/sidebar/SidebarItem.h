#pragma once
// The vocabulary of the sidebar's items: their kinds, the literal keys beside the store's attribute
// keys (QVSidebarItemKey), the identifiers of the fixed and smart items, the palette, the
// pasteboard type of dragged items and the network-volume test of folder paths.

#include "dazu/state/QVFolder.h"

#include <QColor>
#include <QString>
#include <QVariant>

#include <optional>

namespace qv::dazu {

// The kinds of sidebar item; the raw values are stored in user defaults and compared everywhere.
enum class QVSidebarItemType : int {
    folder = 1,
    userFolder = 2,
    networkFolder = 3,
    groupHeader = 4,
    reserved5 = 5,
    thisPC = 6,
    cloud = 7,
    reserved8 = 8,
    allContents = 9,
    reserved10 = 10,
    recentlyViewed = 11,
    trash = 12,
    history = 13,
    importHistory = 14,
    docTypes = 15,
    tags = 16,
    cloudDocTypes = 17,
    documents = 18,
    nameCards = 19,
    companyNames = 20,
    personNames = 21,
    receipts = 22,
    receiptsOnly = 23,
    invoices = 24,
    storeNames = 25,
    photos = 26,
    historyPeriod = 27,
    importHistoryEntry = 28,
    reserved29 = 29,
    tag = 30,
    loading = 31,
    topSpacer = 32,
    separator = 33,
    cloudSent = 34,
    cloudSendWaiting = 35,
    cloudSendFailed = 36,
    inquiry = 37,
    inquiryDazuHelp = 38,
    inquiryFAQ = 39,
    inquiryHowToUse = 40,
    dataSync = 41,
};

// The kind of a raw value; none outside 1...41.
std::optional<QVSidebarItemType> sidebarItemTypeFromRaw(qint64 raw);
// The kind stored in a value: an integer (not a text, a boolean or a real) of a kind.
std::optional<QVSidebarItemType> sidebarItemTypeOf(const QVariant& value);

// Literal keys of sidebar items, beside the store's attribute keys of QVSidebarItemKey.
namespace SidebarItemKey {
inline constexpr const char* isSelectable = FolderKey::isSelectable;
inline constexpr const char* hasIcon = FolderKey::hasIcon;
inline constexpr const char* isFetching = FolderKey::isFetching;
inline constexpr const char* isNew = FolderKey::isNew;
inline constexpr const char* isTopLevel = FolderKey::isTopLevel;
inline constexpr const char* aliasName = FolderKey::aliasName;
inline constexpr char labelColor[] = "SidebarItemLabelColor";
inline constexpr char labelBorderColor[] = "SidebarItemLabelBorderColor";
} // namespace SidebarItemKey

// Identifiers of fixed and smart items.
namespace SidebarItemID {
inline constexpr char loading[] = "LoadingItemObjID_0000000000000000";
inline constexpr char separator[] = "Split1";
inline constexpr char recentlyScan[] = "SidebarItemID_RecentlyScan";
inline constexpr char today[] = "SidebarItemID_Today";
inline constexpr char threeDays[] = "SidebarItemID_ThreeDays";
inline constexpr char thisWeek[] = "SidebarItemID_ThisWeek";
inline constexpr char thisMonth[] = "SidebarItemID_ThisMonth";
inline constexpr char threeMonthAgo[] = "SidebarItemID_ThreeMonthAgo";
inline constexpr char thisYear[] = "SidebarItemID_ThisYear";
inline constexpr char longAgo[] = "SidebarItemID_LongAgo";
// An import entry's identifier is this prefix and the text its time is searched by.
inline constexpr char importHistoryPrefix[] = "ImHistoryID_";
} // namespace SidebarItemID

// The pasteboard type of dragged sidebar items.
inline constexpr char kQVSidebarItemsPBoardType[] = "kQVSidebarItemsPBoardType";

// The sidebar's palette, each colour made once on first use.
namespace SidebarColor {
const QColor& selectedColor();
const QColor& backgroudColor();
const QColor& focusColor();
const QColor& blueLabelColor();
const QColor& blueBorderColor();
const QColor& greenLabelColor();
const QColor& greenBorderColor();
const QColor& redLabelColor();
const QColor& redBorderColor();
const QColor& yellowLabelColor();
const QColor& yellowBorderColor();
const QColor& purpleLabelColor();
const QColor& purpleBorderColor();
const QColor& orangeLabelColor();
const QColor& orangeBorderColor();
const QColor& grayLabelColor();
const QColor& grayBorderColor();
} // namespace SidebarColor

// The path lies on a network volume (the suite's one answer); false for a missing path.
bool isNetWorkPath(const QString& path);

// Typed reads of one entry of an item, each under the item's lock.
std::optional<QString> itemString(const SidebarNode& item, const char* key);
std::optional<bool> itemBool(const SidebarNode& item, const char* key);
// The same under a key text made once by the caller, for passes that read a key of every row.
std::optional<QString> itemString(const SidebarNode& item, const QString& key);
std::optional<bool> itemBool(const SidebarNode& item, const QString& key);
std::optional<qint64> itemInteger(const SidebarNode& item, const char* key);
// An integer value (not a text, a boolean or a real).
std::optional<qint64> integerValue(const QVariant& value);
std::optional<QVSidebarItemType> itemKind(const SidebarNode& item);
std::optional<SidebarNodeList> itemChildren(const SidebarNode& item);
// Whether the item holds a list of children, told without copying the list.
bool hasItemChildren(const SidebarNode& item);

} // namespace qv::dazu
