// The check of every home message before any work: the keys its kind needs, their value kinds and,
// for a few kinds, their values, the file system and the store.

#include "TaskInfoFromDazu.h"

#include "MessageValues.h"
#include "RequestKeys.h"

#include "qv/plist/QtPlist.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <cmath>

namespace qv::reg {

namespace {

using TE = TaskError;
// The limit covers the whole path, not its last part, and 180 itself still passes.
constexpr qsizetype kMaxFolderPathLength = 180; // UTF-16 code units

// 1.0 counts as integral and 0.5 does not; the infinities must be stopped by isfinite(), since
// floor(infinity) equals infinity and would pass the comparison.
bool isIntegral(const QVariant& v) {
    if (!qv::plist::variantIsNumber(v)) return false;
    if (v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float) return true;
    const double d = v.toDouble();
    return std::isfinite(d) && std::floor(d) == d;
}
// The number's integer value.
int64_t intValue(const QVariant& v) {
    // Floating values are cut toward zero, so 3.9 becomes 3 and -0.5 becomes 0; the range checks
    // built on this see the cut value.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const double d = v.toDouble();
        if (!std::isfinite(d)) return d > 0 ? INT64_MAX : INT64_MIN;
        // Casting a double beyond the int64_t range is undefined; 9.2e18 lies just below 2^63
        // (about 9.223e18), so the cast further down stays in range.
        if (d >= 9.2e18) return INT64_MAX;
        if (d <= -9.2e18) return INT64_MIN;
        return int64_t(d);
    }
    return v.toLongLong();
}

// A message and the reads of the table's terms.
struct Msg {
    // Held by reference: a Msg must not outlive the message it was made from.
    const QVariantMap& m;
    bool has(const char* k) const { return m.contains(QLatin1String(k)); }
    // A missing key gives an invalid QVariant, whose type matches none of the kinds tested below,
    // so those tests also cover absence.
    QVariant get(const char* k) const { return m.value(QLatin1String(k)); }
    std::optional<QString> str(const char* k) const { return stringValueOf(m, k); }
    bool nonEmptyStr(const char* k) const {
        const auto s = str(k);
        return s && !s->isEmpty();
    }
    // A list of strings (anything else in it fails the whole list).
    std::optional<QStringList> stringList(const char* k) const { return stringListOf(get(k)); }
    std::optional<QStringList> idList(const char* k) const {
        auto l = stringList(k);
        if (!l || l->isEmpty()) return std::nullopt;
        for (const QString& s : *l)
            if (s.isEmpty()) return std::nullopt;
        return l;
    }
    // Counts the entries without looking at their text, so unlike idList() it accepts an empty
    // string as an entry.
    bool stringListMin(const char* k, qsizetype min) const {
        const auto l = stringList(k);
        return l && l->size() >= min;
    }
    bool number(const char* k) const { return qv::plist::variantIsNumber(get(k)); }
    // Both ends are included, after the cut to an integer: for 1 to 2, the value 2.9 passes as 2
    // and 0.9 fails as 0.
    bool numberIn(const char* k, int64_t lo, int64_t hi) const {
        const QVariant v = get(k);
        if (!qv::plist::variantIsNumber(v)) return false;
        const int64_t i = intValue(v);
        return i >= lo && i <= hi;
    }
    bool integer(const char* k) const { return isIntegral(get(k)); }
    // Takes a real Bool or a number equal to 0 or 1, so a flag may arrive in either form; 2 and
    // 0.5 fail.
    bool boolean(const char* k) const {
        const QVariant v = get(k);
        if (v.typeId() == QMetaType::Bool) return true;
        return qv::plist::variantIsNumber(v) && (v.toDouble() == 0 || v.toDouble() == 1);
    }
    bool dict(const char* k) const { return get(k).typeId() == QMetaType::QVariantMap; }
    // A list of numbers, at least one, each with an integer value 0 to 3; `count` when given.
    bool optionList(const char* k, std::optional<qsizetype> count) const {
        const QVariant v = get(k);
        if (v.typeId() != QMetaType::QVariantList) return false;
        const QVariantList l = v.toList();
        // For two ids, [0, 3] passes; [0] fails on the count and [0, 4] on the range.
        if (l.isEmpty() || (count && l.size() != *count)) return false;
        for (const QVariant& e : l) {
            if (!qv::plist::variantIsNumber(e)) return false;
            const int64_t i = intValue(e);
            if (i < 0 || i > 3) return false;
        }
        return true;
    }
    // An empty list passes, as there is no entry to reject.
    bool listOfDicts(const char* k) const {
        const QVariant v = get(k);
        if (v.typeId() != QMetaType::QVariantList) return false;
        for (const QVariant& e : v.toList())
            if (e.typeId() != QMetaType::QVariantMap) return false;
        return true;
    }
};

constexpr TE OK = TE::TskErr_OK;
constexpr TE Bad = TE::TskErr_InvalidParam;
TE ok(bool b) {
    return b ? OK : Bad;
}

// FILES / FILEIDS / FOLDERIDS with DST_FOLDER_ID and a matching REPLACE_OPTION.
TE listWithDestination(const Msg& m, const char* listKey, bool destinationNonEmpty) {
    const auto ids = m.idList(listKey);
    const auto dst = m.str("DST_FOLDER_ID");
    if (!ids || !dst || (destinationNonEmpty && dst->isEmpty())) return Bad;
    return ok(m.optionList("REPLACE_OPTION", ids->size()));
}

TE trashSelection(const Msg& m) {
    // A missing or malformed list counts as empty, so files alone or folders alone will do; the
    // request fails when neither list has an entry.
    const QStringList folders = m.stringList("FOLDERIDS").value_or(QStringList());
    const QStringList files = m.stringList("FILEIDS").value_or(QStringList());
    if (folders.isEmpty() && files.isEmpty()) return Bad;
    for (const QStringList* l : {&files, &folders})
        for (const QString& s : *l)
            if (s.isEmpty()) return Bad;
    return OK;
}

// "/a/b//" loses its trailing slashes and gives "b"; a path without a slash comes back whole,
// because lastIndexOf() gives -1 and the cut starts at 0.
QString lastComponent(QString path) {
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// The order decides which error is reported when several apply: presence, length, name, then the
// caller's lookup.
TE dazuFolderPath(const QString& path, const ValidationLookups& l) {
    // isDir() is false for a missing path and for a plain file, so both report NotFound;
    // userFolderPath() tells the two apart.
    if (!QFileInfo(path).isDir()) return TE::TskErr_DazuFolder_NotFound;
    if (path.size() > kMaxFolderPathLength) return TE::TskErr_OverMaxLength;
    if (!checkFolderNameValid(lastComponent(path))) return TE::TskErr_DazuFolder_Invalid;
    // With no lookup set the folder is accepted at this point; otherwise the lookup's own error
    // code is passed on.
    return l.isInvalidDazuFolder ? l.isInvalidDazuFolder(path) : OK;
}

TE userFolderPath(const QString& path, const ValidationLookups& l) {
    const QFileInfo info(path);
    if (!info.exists()) return TE::TskErr_UserFolder_NotFound;
    if (!info.isDir()) return TE::TskErr_UserFolder_Invalid;
    if (path.size() > kMaxFolderPathLength) return TE::TskErr_OverMaxLength;
    if (!checkFolderNameValid(lastComponent(path))) return TE::TskErr_UserFolder_Invalid;
    // Both lookups are optional, and an unset one skips its test. Unsuitability is asked before
    // duplication, so a folder that is both reports Invalid.
    if (l.isInvalidUserFolder && l.isInvalidUserFolder(path)) return TE::TskErr_UserFolder_Invalid;
    if (l.isUserFolderAdded && l.isUserFolderAdded(path)) return TE::TskErr_UserFolder_Exist;
    return OK;
}

using Check = TE (*)(const Msg&, const ValidationLookups&);

// For kinds that need nothing beyond ACTION and SESSIONID, which checkKeyValue() has tested before
// it calls a check.
TE onlyBase(const Msg&, const ValidationLookups&) {
    return OK;
}

// Maps an action name to its check. A name that is not in the table is refused by checkKeyValue(),
// so a new kind has to be added here even when it needs no keys of its own; onlyBase serves for
// that.
const QHash<QString, Check>& kinds() {
    using namespace action;
    // Built on the first call, with initialisation guarded by the language against concurrent
    // callers; afterwards the table is const and just read.
    static const QHash<QString, Check> table = [] {
        QHash<QString, Check> t;
        // Check is a plain function pointer, so the lambdas passed in must not capture; what they
        // need arrives through their two parameters. insert() replaces an existing entry, so of
        // two registrations of one name the later one counts.
        auto add = [&t](std::initializer_list<const char*> names, Check c) {
            for (const char* n : names)
                t.insert(QString::fromLatin1(n), c);
        };
        add({ACTION_FILE_IMPORT},
            [](const Msg& m, const ValidationLookups&) { return listWithDestination(m, "FILES", true); });
        add({ACTION_FILE_MOVE},
            [](const Msg& m, const ValidationLookups&) { return listWithDestination(m, "FILEIDS", true); });
        // Beyond the terms of a move, each id must pass the isContentObjID lookup. The option
        // values are checked last, so an unknown content is reported before a bad option.
        add({ACTION_FILE_COPY}, [](const Msg& m, const ValidationLookups& l) {
            const auto ids = m.stringList("FILEIDS");
            const auto dst = m.str("DST_FOLDER_ID");
            if (!ids || ids->isEmpty() || !dst || dst->isEmpty()) return Bad;
            const QVariant options = m.get("REPLACE_OPTION");
            if (options.typeId() != QMetaType::QVariantList || options.toList().size() != ids->size())
                return Bad;
            for (const QString& id : *ids) {
                if (id.isEmpty()) return Bad;
                // An unset lookup refuses the id, the opposite of the folder checks, where an
                // unset lookup lets the path through.
                if (!l.isContentObjID || !l.isContentObjID(id)) return TE::TskErr_InvalidContent;
            }
            return ok(m.optionList("REPLACE_OPTION", ids->size()));
        });
        // The destination id may be empty here, in contrast to a file move.
        add({ACTION_FOLDER_MOVE}, [](const Msg& m, const ValidationLookups&) {
            return listWithDestination(m, "FOLDERIDS", false);
        });
        // A missing key or an option outside 0 to 3 gives InvalidParam; a name that is present but
        // unusable gives InvalidFileName.
        add({ACTION_FILE_RENAME}, [](const Msg& m, const ValidationLookups&) {
            const auto name = m.str("NAME");
            if (!m.str("FILEID") || !name || !m.numberIn("REPLACE_OPTION", 0, 3)) return Bad;
            return checkFileNameValid(*name) ? OK : TE::TskErr_InvalidFileName;
        });
        add({ACTION_FOLDER_ADD}, [](const Msg& m, const ValidationLookups&) {
            const auto name = m.str("FOLDER_NAME");
            if (!name || !m.str("DST_FOLDER_ID") || !m.numberIn("OPTION", 0, 1)) return Bad;
            return checkFolderNameValid(*name) ? OK : TE::TskErr_InvalidFileName;
        });
        add({ACTION_FOLDER_RENAME}, [](const Msg& m, const ValidationLookups&) {
            const auto name = m.str("FOLDER_NAME");
            if (!name || !m.str("FOLDERID")) return Bad;
            return checkFolderNameValid(*name) ? OK : TE::TskErr_InvalidFileName;
        });
        add({ACTION_FILE_REMOVE, ACTION_FILE_RESETAISTATUS, ACTION_FILE_EDIT_FROM_PREVIEW},
            [](const Msg& m, const ValidationLookups&) { return ok(m.idList("FILEIDS").has_value()); });
        add({ACTION_FOLDER_REMOVE, ACTION_FOLDER_ORDER, ACTION_USERFOLDER_ORDER},
            [](const Msg& m, const ValidationLookups&) { return ok(m.idList("FOLDERIDS").has_value()); });
        add({ACTION_LABEL_ORDER},
            [](const Msg& m, const ValidationLookups&) { return ok(m.idList("LABEL_IDS").has_value()); });
        // FAVORITE has to be present, but its value and type are not looked at; ISINVOICE below is
        // treated alike.
        add({ACTION_FILE_FAVORITE}, [](const Msg& m, const ValidationLookups&) {
            return ok(m.has("FAVORITE") && m.idList("FILEIDS").has_value());
        });
        add({ACTION_FILE_INVOICE}, [](const Msg& m, const ValidationLookups&) {
            return ok(m.has("ISINVOICE") && m.idList("FILEIDS").has_value());
        });
        add({ACTION_FILE_SEARCH}, [](const Msg& m, const ValidationLookups&) { return ok(m.has("SEARCH")); });
        add({ACTION_FOLDER_SEARCH, ACTION_USERFOLDER_REMOVE},
            [](const Msg& m, const ValidationLookups&) { return ok(m.nonEmptyStr("OBJECTID")); });
        add({ACTION_FOLDER_UNWRAP}, [](const Msg& m, const ValidationLookups&) {
            return ok(m.nonEmptyStr("OBJECTID") && m.has("UNWRAP_STATE"));
        });
        add({ACTION_LABEL_ADD},
            [](const Msg& m, const ValidationLookups&) { return ok(m.nonEmptyStr("LABEL_NAME")); });
        add({ACTION_LABEL_REMOVE},
            [](const Msg& m, const ValidationLookups&) { return ok(m.nonEmptyStr("LABEL_ID")); });
        add({ACTION_LABEL_RENAME}, [](const Msg& m, const ValidationLookups&) {
            return ok(m.nonEmptyStr("LABEL_NAME") && m.nonEmptyStr("LABEL_ID"));
        });
        add({ACTION_FILE_LABEL_ADD}, [](const Msg& m, const ValidationLookups&) {
            return ok(m.nonEmptyStr("LABEL_ID") && m.idList("FILEIDS") && m.nonEmptyStr("NEW_LABEL_NAME"));
        });
        add({ACTION_FILE_LABEL_REMOVE}, [](const Msg& m, const ValidationLookups&) {
            return ok(m.nonEmptyStr("LABEL_ID") && m.idList("FILEIDS"));
        });
        add({ACTION_FILE_METADATA_INIT},
            [](const Msg& m, const ValidationLookups&) { return ok(m.stringListMin("METAOPTIONTYPE", 1)); });
        add({ACTION_FILE_METADATA_EDIT}, [](const Msg& m, const ValidationLookups&) {
            if (!m.idList("METAIDS") || !m.dict("METAINFOKIND")) return Bad;
            // The source is optional: absent or not a number, it is passed over, and only as a
            // number must it be 0 or 1.
            const QVariant source = m.get("METAINFO_RESULT_SOURCE");
            if (qv::plist::variantIsNumber(source) && !m.numberIn("METAINFO_RESULT_SOURCE", 0, 1)) return Bad;
            // The title is checked as a file name when "Base" is a dictionary and "title" a
            // string; an edit that leaves either out passes.
            const QVariant base = m.get("METAINFOKIND").toMap().value("Base");
            if (base.typeId() == QMetaType::QVariantMap) {
                const QVariant title = base.toMap().value("title");
                if (title.typeId() == QMetaType::QString && !checkFileNameValid(title.toString()))
                    return TE::TskErr_InvalidFileName;
            }
            return OK;
        });
        // In this kind METAIDS is a dictionary, whereas the edit above takes a list of ids under
        // the same key.
        add({ACTION_FILE_METADATA_DELETE}, [](const Msg& m, const ValidationLookups&) {
            return ok(m.dict("METAIDS") && !m.get("METAIDS").toMap().isEmpty());
        });
        add({ACTION_FILE_METADATA_ADD}, [](const Msg& m, const ValidationLookups&) {
            return ok(m.nonEmptyStr("METAOPTIONTYPE") && m.nonEmptyStr("METANAME"));
        });
        add({ACTION_FILE_METADATA_SEARCH_CANDIDATES}, [](const Msg& m, const ValidationLookups&) {
            return ok(m.str("KEY_WORD") && m.number("LIMIT_COUNT") && m.number("ISKEYWORDSEARCH") &&
                      m.idList("METAOPTIONTYPE"));
        });
        add({ACTION_FILE_LIST_MANAGER},
            [](const Msg& m, const ValidationLookups&) { return ok(m.dict("LIST_INFO")); });
        // Options are required even when everything is returned, and their number is not compared
        // with the selection.
        add({ACTION_TRASH_RETURN}, [](const Msg& m, const ValidationLookups&) {
            if (!m.number("ALL_ITEM") || !m.optionList("REPLACE_OPTION", std::nullopt)) return Bad;
            // With ALL_ITEM 0 the message must name its items; with another value FILEIDS and
            // FOLDERIDS are not read.
            if (intValue(m.get("ALL_ITEM")) == 0) return trashSelection(m);
            return OK;
        });
        add({ACTION_TRASH_REMOVE}, [](const Msg& m, const ValidationLookups&) {
            if (!m.number("ALL_ITEM")) return Bad;
            return m.get("ALL_ITEM").toDouble() != 0 ? OK : trashSelection(m);
        });
        add({ACTION_ROOT_CHANGE}, [](const Msg& m, const ValidationLookups& l) {
            if (!m.nonEmptyStr("PATH") || !m.number("MOVEDATA")) return Bad;
            return dazuFolderPath(*m.str("PATH"), l);
        });
        add({ACTION_USERFOLDER_ADD, ACTION_USERFOLDER_ROOT_ADD},
            [](const Msg& m, const ValidationLookups& l) {
                if (!m.nonEmptyStr("PATH")) return Bad;
                return userFolderPath(*m.str("PATH"), l);
            });
        add({ACTION_ROOT_CHANGE_CHECK},
            [](const Msg& m, const ValidationLookups&) { return ok(m.nonEmptyStr("PATH")); });
        add({ACTION_CONFIRM_EXECUTE},
            [](const Msg& m, const ValidationLookups&) { return ok(m.number("CONFIRM_EXECUTE")); });
        add({ACTION_CONFIRM_CANCEL},
            [](const Msg& m, const ValidationLookups&) { return ok(m.number("CONFIRM_CANCEL")); });
        add({ACTION_EXTER_EXPORT}, [](const Msg& m, const ValidationLookups&) {
            return ok(m.numberIn("EXPORT_OPTION", 1, 2) && m.str("EXPORT_APP_PATH") &&
                      m.stringListMin("FILEIDS", 1) && m.numberIn("EXPORT_FORMAT", 0, 5));
        });
        add({ACTION_RE_RECOGNISE}, [](const Msg& m, const ValidationLookups& l) {
            if (!m.stringListMin("OBJECTIDS", 1) || !m.number("RECOGNISE_TYPE") ||
                !m.number("RECOGNISE_LANG") || !m.number("NEED_SEARCHABLEPDF"))
                return Bad;
            const int64_t type = intValue(m.get("RECOGNISE_TYPE"));
            // The type is settled first because it selects the language lookup below: 4 uses the
            // receipt one, 1 and 3 the general one.
            if (type != 1 && type != 3 && type != 4) return Bad; // document, business card, receipt
            const int64_t lang = intValue(m.get("RECOGNISE_LANG"));
            const auto& isLanguage = type == 4 ? l.isReceiptOCRLanguage : l.isOCRLanguage;
            // Without the matching lookup no language can be confirmed, so the request is refused.
            return ok(isLanguage && isLanguage(lang));
        });
        // Exactly one of the two destinations must be given: comparing the two has_value() results
        // with != rejects both none and both.
        add({ACTION_IMP_CHECKMERGE}, [](const Msg& m, const ValidationLookups&) {
            return ok(m.str("DST_FOLDER_ID").has_value() != m.str("DST_FOLDER_PATH").has_value());
        });
        add({ACTION_FILE_DELETE},
            [](const Msg& m, const ValidationLookups&) { return ok(m.stringListMin("FILEIDS", 1)); });
        add({ACTION_NEWOS_CHECKFOLDERACCESS}, [](const Msg& m, const ValidationLookups&) {
            return ok(m.str("PATH") && m.integer("ISDIR") && m.integer("ISNETWORK"));
        });
        // No minimum is put on FILEIDS here, while DATASYNC must read as a flag.
        add({ACTION_FILE_DATASYNC}, [](const Msg& m, const ValidationLookups&) {
            return ok(m.stringList("FILEIDS") && m.boolean("DATASYNC"));
        });
        add({ACTION_FILE_GETSYNCFILES}, [](const Msg& m, const ValidationLookups&) {
            return ok(m.dict("SEARCHINFO") && m.boolean("DOMERGE"));
        });
        add({ACTION_INFO_GETSYNCUSER, ACTION_UNSET_SYNCSERVICE},
            [](const Msg& m, const ValidationLookups&) { return ok(m.number("SERVICETYPE")); });
        add({ACTION_DELETE_SYNCDATA},
            [](const Msg& m, const ValidationLookups&) { return ok(m.listOfDicts("FILES")); });
        add({ACTION_SAVE_SYNCFILES}, [](const Msg& m, const ValidationLookups&) {
            return ok(m.listOfDicts("FILES") && m.str("SAVEFOLDER"));
        });
        add({ACTION_SAVE_SYNCFILES_PREVIEW}, [](const Msg& m, const ValidationLookups&) {
            return ok(m.dict("FILES") && m.str("SAVEFOLDER"));
        });
        add({ACTION_MERGE_SYNCDATAS},
            [](const Msg& m, const ValidationLookups&) { return ok(m.boolean("MERGESYNCERROR")); });
        add({ACTION_FOLDER_GETSYNCFILES},
            [](const Msg& m, const ValidationLookups&) { return ok(m.str("FOLDERID").has_value()); });
        // Listing a kind here makes it known; its own keys are left unchecked by this table, so
        // code that handles it cannot take them as tested.
        add({ACTION_FILE_GETDATASINAIOCR,
             ACTION_FOLDER_INIT,
             ACTION_LABEL_INIT,
             ACTION_FOLDER_UPDATE,
             TYPE_CHANGE,
             TYPE_CHANGE_CANCEL,
             TYPE_CHANGE_REGISTER_ERROR_RE,
             ACTION_RAWDATA_DELETE,
             A3_MERGE,
             ACTION_EDIT_JPEG_COLLECTION,
             ACTION_BOOK_HOSEI,
             ACTION_BOOK_RAWDATA_DELETE,
             ACTION_CONTENT_EXPORT,
             ACTION_CONTENT_IMPORT,
             ACTION_EXP_CHECKCONTINUE,
             ACTION_IMP_CHECKCONTINUE,
             ACTION_EXP_CALCULATE_SIZE,
             ACTION_CONFIRM_PAUSE,
             ACTION_FOLDER_UPDATE_DEL,
             ACTION_EDITBYSCANTO_GETCONTENTS,
             ACTION_SET_SYNCSERVICE,
             ACTION_RELEASE_SYNCMANAGER,
             ACTION_UPLOAD_PROGRESS,
             ACTION_PAGENOTICE_CHANGE},
            onlyBase);
        return t;
    }();
    return table;
}

QMutex gLookupsMutex;
ValidationLookups gLookups;

} // namespace

// Replaces the whole set, so a lookup left out of `lookups` becomes unset. Checks already running
// keep the copy they took.
void TaskInfoFromDazu::setDefaultLookups(ValidationLookups lookups) {
    QMutexLocker lock(&gLookupsMutex);
    gLookups = std::move(lookups);
}

TaskError TaskInfoFromDazu::checkKeyValue(const QVariantMap& taskInfo) {
    ValidationLookups lookups;
    {
        // The lock covers the copy alone. The lookups then run unlocked, so a slow one does not
        // hold up other threads and one that calls setDefaultLookups() does not deadlock on this
        // non-recursive mutex.
        QMutexLocker lock(&gLookupsMutex);
        lookups = gLookups;
    }
    return checkKeyValue(taskInfo, lookups);
}

TaskError TaskInfoFromDazu::checkKeyValue(const QVariantMap& taskInfo, const ValidationLookups& lookups) {
    const Msg m{taskInfo};
    const auto actionName = m.str("ACTION");
    // A missing ACTION or SESSIONID and an unknown kind all answer InvalidParam, so the code alone
    // does not tell them apart.
    if (!actionName || actionName->isEmpty() || !m.nonEmptyStr("SESSIONID")) return Bad;
    const auto it = kinds().constFind(*actionName);
    if (it == kinds().constEnd()) return Bad;
    return (*it)(m, lookups);
}

} // namespace qv::reg
