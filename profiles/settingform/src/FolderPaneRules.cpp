/*
 * Decides what the folder pane shows and accepts: save-path text, local and network folder checks,
 * tags, and whether the application's settings button is enabled. The functions keep no state and
 * show nothing; file access is passed in as callbacks, and results come back as values or enum
 * cases. The tag functions build on each other: localTags removes what is already a token, and
 * popoverTags and tagCompletions add the labels of a cloud reply if replyLabels finds it usable.
 * An unusable reply leaves the local tags alone.
 */
#include "qv/profiles/settingform/FolderPaneRules.h"
#include "qv/profiles/settingform/SettingFormRules.h"

#include "qv/SuiteIdentifiers.h"

#include <QCollator>
#include <QLocale>
#include <QRegularExpression>

#include <unistd.h>

#include <algorithm>

namespace qv::profiles::settingform {

namespace {

QString suite(const char* name) {
    return QLatin1String(qv::kSuitePrefix) + u'.' + QLatin1String(name);
}

// A null control reads as 0, so callers cannot tell it from a stored 0.
qint64 val(const ControlPtr& c) {
    return c ? c->value : 0;
}

// The reply's labels when it is usable: "ERROR_CODE" an integer 0 and "LABELS" a list of maps.
std::optional<QVariantList> replyLabels(const std::optional<QVariantMap>& reply) {
    if (!reply) return std::nullopt;
    const QVariant code = reply->value(QStringLiteral("ERROR_CODE"));
    const auto t = code.typeId();
    // The type is tested before the value because a missing or non-numeric code would also convert
    // to 0 and pass for success.
    if (t != QMetaType::Int && t != QMetaType::LongLong && t != QMetaType::UInt && t != QMetaType::ULongLong)
        return std::nullopt;
    if (code.toLongLong() != 0) return std::nullopt;
    const QVariant labels = reply->value(QStringLiteral("LABELS"));
    if (labels.typeId() != QMetaType::QVariantList) return std::nullopt;
    const QVariantList list = labels.toList();
    // A single entry that is not a map rejects the whole reply. An empty list passes and is
    // returned as an empty list, which differs from none.
    for (const QVariant& v : list)
        if (v.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return list;
}

} // namespace

bool isSettingsResetBundle(const QString& bundle) {
    return bundle == QLatin1String(bundles::kOcrSuite) || bundle == QLatin1String(bundles::kSearchablePDF);
}

bool isOfficeConversion(const QString& bundle, qint64 command) {
    // A command from 207 to 299 is enough on its own, whatever the bundle. Otherwise the bundle
    // must match one of three names, each tried under the OCR suite's identifier and directly
    // under the suite prefix.
    if (command >= 207 && command <= 299) return true;
    const QString ocr = QLatin1String(bundles::kOcrSuite);
    for (const char* b : {"WordBridge", "ExcelBridge", "PowerPointBridge"})
        if (bundle == ocr + u'.' + QLatin1String(b) || bundle == suite(b)) return true;
    return false;
}

QString savePathText(const std::optional<QString>& path, bool notRegister, const QString& unselected) {
    if (!path) return {};
    // A non-empty path is shown even when notRegister is set; the flag matters only for an empty
    // path, where it suppresses the "unselected" text.
    if (!path->isEmpty()) return *path;
    return notRegister ? QString() : unselected;
}

bool isOfficeFormatProfile(const QVDisplayObject& d) {
    const qint64 type = val(d.DocType);
    if (type == 0) return false;
    for (const auto& detail : d.DocDetails) {
        // The first detail of the current type settles the answer and later ones are not looked
        // at. Type 1 with format 8 gives true; type 2 with format 8 gives false.
        if (!detail || val(detail->DocType) != type) continue;
        const qint64 format = val(detail->FileFormat);
        return type == 1 && format >= 7 && format <= 9;
    }
    return false;
}

AppRowOrigins appRowOrigins(bool dataSyncHidden) {
    // Each of the four origins is 20 greater when the data-sync row is hidden, for example 59
    // against 39, so the rows shift together. A change to one value needs the same change in its
    // counterpart.
    return dataSyncHidden ? AppRowOrigins{59, 39, 32, 33} : AppRowOrigins{39, 19, 12, 13};
}

bool tagMayBeAdded(const QString& token, const QStringList& current) {
    // Only the new token is trimmed for the comparison; the current tags are compared as they
    // stand.
    if (current.contains(token.trimmed())) return false;
    // Strictly below the limit, so that the added tag brings the count to kMaxTags at most.
    return current.size() < kMaxTags;
}

std::optional<QString> tagInput(const QString& input, const QString& current, qsizetype tokenCount) {
    if (tokenCount >= kMaxTags) return std::nullopt;
    // Each finished token counts as one unit of the field's text, and the rest is the tag being
    // typed. With 7 units and 2 tokens, 5 are typed, which leaves kMaxTagLength - 5 for the input.
    const qsizetype plain = current.size() - tokenCount;
    if (plain + input.size() <= kMaxTagLength) return input;
    const qsizetype room = kMaxTagLength - plain;
    // An empty string means the tag has no room left, while none, returned above, means the number
    // of tags is used up.
    return room > 0 ? input.left(room) : QString();
}

LocalFolder checkLocalFolder(const QString& path, const QString& savePath,
                             const std::function<bool(const QString&, int)>& access) {
    // Comes first, so an unchanged folder is reported as Same even if it is too long or no longer
    // accessible.
    if (path == savePath) return LocalFolder::Same;
    // 180 UTF-16 units still pass; 181 are refused.
    if (path.size() > kSaveFolderMaxLength) return LocalFolder::TooLong;
    for (int mode : {W_OK, R_OK, F_OK})
        if (!access(path, mode)) return LocalFolder::NoAccess;
    return LocalFolder::Accept;
}

NetworkFolder checkNetworkFolder(const QString& path, const QString& converted, const QString& current,
                                 const std::function<bool(const QString&)>& readable) {
    if (!converted.isEmpty()) {
        // A folder that stays a local path lies on a network volume without an SMB address.
        if (converted.startsWith(u'/'))
            return readable(converted) ? NetworkFolder::LocalFail : NetworkFolder::AccessFail;
        static const QRegularExpression kSmb(QStringLiteral("^smb://.*$"),
                                             QRegularExpression::DotMatchesEverythingOption);
        if (!kSmb.match(converted).hasMatch()) return NetworkFolder::NetworkFail;
    } else if (path.startsWith(u'/')) {
        return NetworkFolder::LocalFail;
    }
    // Reached with an smb address, or with an empty conversion of a path that does not start with
    // a slash. In the second case it is the empty text that is compared with the current folder.
    if (converted == current) return NetworkFolder::Same;
    return NetworkFolder::Accept;
}

bool aeReceiptHoldsBack(const AEReceiptFacts& f) {
    constexpr qint64 kReceipt = 3;
    bool mergeDecides = false;
    if (f.merge) {
        const QVariant data = f.merge->value(QStringLiteral("ProfileData"));
        const QVariant used = f.merge->value(QStringLiteral("UsedKeys"));
        // A merge without both maps, an integer DocType and a string list naming "DocType" is
        // treated as if there were none, and the stored type then decides.
        if (data.typeId() == QMetaType::QVariantMap && used.typeId() == QMetaType::QVariantMap) {
            const QVariant d = data.toMap().value(QStringLiteral("DocType"));
            const QVariant keys = used.toMap().value(QStringLiteral("CommonKeys"));
            const bool intType = d.typeId() == QMetaType::Int || d.typeId() == QMetaType::LongLong;
            const bool stringList =
                keys.typeId() == QMetaType::QStringList ||
                (keys.typeId() == QMetaType::QVariantList &&
                 std::all_of(keys.toList().cbegin(), keys.toList().cend(),
                             [](const QVariant& k) { return k.typeId() == QMetaType::QString; }));
            if (intType && stringList && keys.toStringList().contains(QStringLiteral("DocType"))) {
                // A merge that sets the receipt type itself never holds back; this is tested
                // before the office conversion, which would otherwise return true.
                if (d.toLongLong() == kReceipt) return false;
                if (f.docType == kReceipt && f.officeConversion) return true;
                mergeDecides = true; // on to the display object's own rule
            }
        }
    }
    // The stored type counts only when no merge decides. With stored type 3, current type 3 and
    // docTypeCanSave false, the answer is false; if a merge sets DocType 1 without office
    // conversion, the stored type is skipped and the answer is true.
    if (!mergeDecides && f.storedDocType && *f.storedDocType == kReceipt) return false;
    return f.docType == kReceipt && !f.docTypeCanSave;
}

bool appSettingEnabled(const QVDisplayAppObject* cur, const std::optional<QVariantMap>& settings,
                       const std::function<bool(const QString&)>& fileExists) {
    if (!cur || cur->AppSetting == 0) return false;
    // These two commands enable the button without consulting the settings or the file system.
    if (cur->ApplicationCommand == 9999 || cur->ApplicationCommand == 10000) return true;
    // Absent settings become an empty map, so the lookups below yield empty strings and the result
    // is false.
    const QVariantMap s = settings.value_or(QVariantMap{});
    const QVariantMap launch = s.value(QStringLiteral("Launch")).toMap();
    const QString bundle = launch.value(QStringLiteral("Bundle")).toString();
    const QString bundleSetting = launch.value(QStringLiteral("BundleSetting")).toString();
    const QString exe =
        s.value(QStringLiteral("Application")).toMap().value(QStringLiteral("SettingExe")).toString();
    // Either route is enough: an existing launch bundle with a non-empty BundleSetting, or an
    // existing SettingExe. BundleSetting itself is not looked up on disk.
    return (!bundle.isEmpty() && fileExists(bundle) && !bundleSetting.isEmpty()) ||
           (!exe.isEmpty() && fileExists(exe));
}

QStringList localTags(const QStringList& profileLabels, const QStringList& tokens) {
    QStringList out;
    for (const QString& l : profileLabels)
        if (!tokens.contains(l) && !out.contains(l)) out << l;
    // Plain QString order, by code unit and not by locale, so upper-case ASCII letters come before
    // lower-case ones.
    std::sort(out.begin(), out.end());
    return out;
}

QStringList popoverTags(const std::optional<QVariantMap>& reply, const QStringList& local,
                        const QStringList& tokens) {
    const QStringList plain = localTags(local, tokens);
    const auto labels = replyLabels(reply);
    // Without a usable reply there are no counts, so the tags keep the order localTags gave them
    // and the collation below is not applied.
    if (!labels) return plain;
    struct Row {
        QString value;
        qint64 count;
    };
    QList<Row> rows;
    QStringList seen;
    for (const QVariant& v : *labels) {
        const QVariantMap m = v.toMap();
        const QString value = m.value(QStringLiteral("value")).toString();
        // When the reply repeats a value, the first entry's count is kept.
        if (tokens.contains(value) || seen.contains(value)) continue;
        seen << value;
        rows.append({value, m.value(QStringLiteral("referenceCount")).toLongLong()});
    }
    for (const QString& name : plain)
        if (!seen.contains(name)) rows.append({name, 0});
    // The file browser's order: the user's locale (English under the C locale), digits by value.
    QCollator collator(QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale());
    collator.setNumericMode(true);
    // Higher counts come first, then the collated name. Reply labels b (2), a10 (1), a2 (1) and a
    // local z give b, a2, a10, z. Being stable, the sort leaves names the collator finds equal in
    // the order they were appended.
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        if (a.count != b.count) return a.count > b.count;
        return collator.compare(a.value, b.value) < 0;
    });
    QStringList out;
    for (const Row& r : rows)
        out << r.value;
    return out;
}

QStringList tagCompletions(const std::optional<QVariantMap>& reply, const QStringList& local,
                           const QStringList& tokens, const QString& stem) {
    QStringList out;
    for (const QString& l : localTags(local, tokens))
        if (l.contains(stem)) out << l;
    const auto labels = replyLabels(reply);
    if (!labels) return out;
    for (const QVariant& v : *labels) {
        const QVariant value = v.toMap().value(QStringLiteral("value"));
        // Unlike popoverTags, which converts the value to text, this passes over a label whose
        // value is not a string.
        if (value.typeId() != QMetaType::QString) continue;
        const QString s = value.toString();
        // Reply labels are checked against the list built so far, so a tag that is both local and
        // in the reply appears once.
        if (s.contains(stem) && !tokens.contains(s) && !out.contains(s)) out << s;
    }
    std::sort(out.begin(), out.end());
    return out;
}

double popoverListHeight(qsizetype rows, double rowHeight) {
    // Rows beyond kPopoverVisibleRows add no height. Below that cap, 3 rows of 20 give 64, and an
    // empty list still gives 4.
    return double(std::min<qsizetype>(rows, kPopoverVisibleRows)) * rowHeight + 4;
}

} // namespace qv::profiles::settingform
