// Typed conversion of replies (cloud texts to numbers) and of request bodies (numbers to the texts
// the service expects), by function type.

#include "QCInternal.h"

#include "qv/cloud/QCConvert.h"

#include <functional>

namespace qc {

namespace {

using Map = QVariantMap;

// Booleans count as numbers here, so the readings below turn a JSON true into 1.
bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::UChar:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isText(const QVariant& v) {
    return v.typeId() == QMetaType::QString;
}

// Reads an optional sign and the digits after any leading blanks, and ignores the rest: " 12
// pages" gives 12 and "-5x" gives -5. Without digits, or with a value too large for a long long,
// the result is 0.
long long leadingInteger(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    qsizetype end = i;
    if (end < text.size() && (text[end] == QLatin1Char('-') || text[end] == QLatin1Char('+'))) ++end;
    while (end < text.size() && text[end] >= QLatin1Char('0') && text[end] <= QLatin1Char('9'))
        ++end;
    return text.mid(i, end - i).toLongLong();
}

// Total reading for values of unknown kind: lists, maps, null and missing values come out as 0, so
// callers need no check of their own.
long long intReading(const QVariant& v) {
    if (isNumber(v)) return v.toLongLong();
    if (isText(v)) return leadingInteger(v.toString());
    return 0;
}

double doubleReading(const QVariant& v) {
    if (isNumber(v)) return v.toDouble();
    if (!isText(v)) return 0;
    // Cuts one character at a time from the end until the rest parses: "12.5V" fails, then "12.5"
    // succeeds. Text with no numeric start ends at 0.
    const QString t = v.toString().trimmed();
    // The longest leading piece that reads as a number.
    for (qsizetype n = t.size(); n > 0; --n) {
        bool ok = false;
        const double d = t.left(n).toDouble(&ok);
        if (ok) return d;
    }
    return 0;
}

// Numbers are compared as doubles, so 0.5 is true and not cut to 0. Texts are left to
// QCStringBooleanValue, which sets this apart from platformBoolReading.
bool boolReading(const QVariant& v) {
    if (isNumber(v)) return v.toDouble() != 0;
    if (isText(v)) return QCStringBooleanValue(v.toString());
    return false;
}

// Decides by the first character that remains after blanks, one sign and leading zeros. "true",
// "Yes" and " +007" are true; "no", "000" and an empty text are false. Used for the result entry
// of types 58 and 60.
bool platformBoolReading(const QVariant& v) {
    if (isNumber(v)) return v.toDouble() != 0;
    if (!isText(v)) return false;
    const QString t = v.toString();
    qsizetype i = 0;
    while (i < t.size() && t[i].isSpace())
        ++i;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) ++i;
    while (i < t.size() && t[i] == QLatin1Char('0'))
        ++i;
    if (i >= t.size()) return false;
    const QChar c = t[i];
    return c == QLatin1Char('Y') || c == QLatin1Char('y') || c == QLatin1Char('T') || c == QLatin1Char('t') ||
           (c >= QLatin1Char('1') && c <= QLatin1Char('9'));
}

// Gives converters a text for numbers as well as texts; other kinds, including a missing value,
// become a null string.
QString textForm(const QVariant& v) {
    return isText(v) || isNumber(v) ? QCStringInnerValue(v) : QString();
}

// A 0/1 number (not a Boolean): it serialises as the JSON number 0 or 1. Qt's JSON has no 8-bit
// kind, so an unsigned int stands for it.
QVariant u8(bool b) {
    return QVariant(uint(b ? 1 : 0));
}

// ---- reply rules
void toInt(Map& m, const char* key) {
    // The insert is unconditional, so a missing key appears in the reply with 0. Wrap the rule in
    // ifPresent where absence has to remain visible.
    m.insert(QLatin1String(key), qlonglong(intReading(m.value(QLatin1String(key)))));
}
// Stores the number 0 or 1 through u8, not a Boolean, and adds 0 for a missing key.
void toBool(Map& m, const char* key) {
    m.insert(QLatin1String(key), u8(boolReading(m.value(QLatin1String(key)))));
}
void toDbl(Map& m, const char* key) {
    m.insert(QLatin1String(key), doubleReading(m.value(QLatin1String(key))));
}
// Hands f the value only if it is a text; a number or a missing key reaches f as an empty string.
// Use toUnsignedText where the service may send the code as a number.
void toUnsigned(Map& m, const char* key, const std::function<uint64_t(const QString&)>& f) {
    const QVariant v = m.value(QLatin1String(key));
    m.insert(QLatin1String(key), qulonglong(f(isText(v) ? v.toString() : QString())));
}
void toUnsignedText(Map& m, const char* key, const std::function<uint64_t(const QString&)>& f) {
    m.insert(QLatin1String(key), qulonglong(f(textForm(m.value(QLatin1String(key))))));
}
// Signed counterpart of the two rules above: textOf selects whether numbers are turned into text
// for f or replaced by an empty string.
void toSigned(Map& m, const char* key, const std::function<int64_t(const QString&)>& f, bool textOf = false) {
    const QVariant v = m.value(QLatin1String(key));
    m.insert(QLatin1String(key), qlonglong(f(textOf ? textForm(v) : (isText(v) ? v.toString() : QString()))));
}
// Keeps optional settings optional, since the rules themselves would create the key with a zero
// value.
void ifPresent(Map& m, const char* key, void (*rule)(Map&, const char*)) {
    if (m.contains(QLatin1String(key))) rule(m, key);
}

// Applies rules to each map in the list under listKey. Elements that are not maps stay as they
// are. With skipEmpty an empty map also stays empty; otherwise the rules would fill it with
// default values.
void walk(Map& m, const char* listKey, bool skipEmpty, const std::function<void(Map&)>& rules) {
    QVariantList list = m.value(QLatin1String(listKey)).toList();
    for (QVariant& element : list) {
        if (element.typeId() != QMetaType::QVariantMap) continue;
        Map e = element.toMap();
        if (skipEmpty && e.isEmpty()) continue;
        rules(e);
        // toMap returned a copy, so the changed map must be put back, and the list likewise below.
        // That last insert also creates an empty list when the key was missing.
        element = e;
    }
    m.insert(QLatin1String(listKey), list);
}

// Shared by the document lists of types 2 and 44 and the single document of type 3, so a change
// here affects all three.
void documentRules(Map& m) {
    toUnsigned(m, "status", [](const QString& t) { return uint64_t(GetDocumentStatusWithString(t)); });
    toUnsigned(m, "document_type", [](const QString& t) { return uint64_t(GetDocumentTypeWithString(t)); });
    for (const char* k : {"deleted", "e_document_mode", "camera_mode"})
        toBool(m, k);
    for (const char* k : {"image_count", "file_size", "searchable_mode", "processed_page_count"})
        toInt(m, k);
}

// Serves the per-document-type settings of type 6 (profile false) and cloud profiles (profile
// true). For profiles the filename numbers and the optional correction switches are left to
// cloudProfileRules, which converts them itself.
void imageProcessingEntryRules(Map& m, bool profile) {
    if (!profile)
        for (const char* k : {"auto_rotation", "blank_page", "e_document_mode", "for_business_mode"})
            toBool(m, k);
    else
        for (const char* k : {"auto_rotation", "blank_page"})
            toBool(m, k);
    toUnsigned(m, "color_mode", [](const QString& t) { return uint64_t(GetColorModeWithString(t)); });
    toUnsigned(m, "file_format", [](const QString& t) { return uint64_t(GetFileFormatWithString(t)); });
    // The language code is accepted as a number or as text, unlike the settings around it, which
    // have to arrive as text.
    toUnsignedText(m, "ocr_lang", [](const QString& t) { return uint64_t(GetOCRLaugWithStringNumber(t)); });
    toUnsigned(m, "paper_handling", [](const QString& t) { return uint64_t(GetPaperHandlingWithString(t)); });
    toUnsigned(m, "quality", [](const QString& t) { return uint64_t(GetIPSQualityWithString(t)); });
    toUnsigned(m, "resolution", [](const QString& t) { return uint64_t(GetResolutionTypeWithString(t)); });
    if (!profile) {
        for (const char* k :
             {"external_service_type", "external_service_authenticated", "filename_date_format",
              "filename_date_option", "filename_datetype", "filename_rules"})
            toInt(m, k);
    }
    m.remove(QStringLiteral("extract_date"));
    m.remove(QStringLiteral("extract_title"));
    if (profile)
        for (const char* k : {"e_document_mode", "for_business_mode"})
            toBool(m, k);
    // A missing entry means searchable, so it must not go through toBool, which would turn absence
    // into 0.
    if (m.contains(QStringLiteral("pdf_searchable")))
        toBool(m, "pdf_searchable");
    else
        m.insert(QStringLiteral("pdf_searchable"), true);
    toSigned(
        m, "pdf_search_mode", [](const QString& t) { return int64_t(GetPDFSearchModeWithString(t)); }, true);
    toUnsignedText(m, "pdf_search_lang",
                   [](const QString& t) { return uint64_t(GetOCRLaugWithStringNumber(t)); });
    // These settings are converted only when sent, so a reader can still tell "not sent" from
    // "off".
    if (!profile) {
        for (const char* k :
             {"automation_correction", "redeye_correction", "fading_correction", "reduce_bleed_through",
              "sharpness", "use_ai_ocr", "pdf_clickable", "use_ai_pdf", "use_ai_title"})
            ifPresent(m, k, toBool);
        ifPresent(m, "sharpness_level", toInt);
    }
}

// Used in both directions: type 6 converts the map under each key from the service's form and type
// 7 converts it back.
const char* const kDocumentTypeKeys[] = {"card", "document", "photo", "receipt", "unclassified"};
// Also shared by types 6 and 7. Type 7 turns each of these into text, while type 6 makes them
// numbers apart from filename_fixed, feed and front_placement. A new key that is not numeric needs
// an exception there as well.
const char* const kTopSettings[] = {"use_default",
                                    "filename_rules",
                                    "filename_date_format",
                                    "filename_date_option",
                                    "filename_fixed",
                                    "filename_datetype",
                                    "feed",
                                    "is_release_hold",
                                    "remove_streak",
                                    "manual_combine",
                                    "long_page",
                                    "force_merge",
                                    "front_placement",
                                    "ai_mode"};

// The member order is the column order of kGeometry, which is filled by position; the three flags
// are all texts, so swapping two of them would still compile.
struct Geometry {
    const char *overScan, *autoLength, *autoSize, *width, *length;
};
// The index is the paper_size. Entry 0 has all three automatic flags on and entry 7 alone has
// auto_length 0x02, the same choices toCloud makes in QCScanSetting.cpp. paperSizeOf has to
// recognise each width and length listed here.
const Geometry kGeometry[] = {
    {"0x01", "0x01", "0x01", "0x000028D0", "0x000045A4"},
    {"0x00", "0x00", "0x00", "0x000026D0", "0x000036D0"},
    {"0x00", "0x00", "0x00", "0x00001B50", "0x000026C0"},
    {"0x00", "0x00", "0x00", "0x00001360", "0x00001B50"},
    {"0x00", "0x00", "0x00", "0x000021A0", "0x00002F70"},
    {"0x00", "0x00", "0x00", "0x000017A0", "0x00002198"},
    {"0x00", "0x00", "0x00", "0x00001280", "0x00001B50"},
    {"0x00", "0x02", "0x00", "0x000028D0", "0x00001274"},
    {"0x00", "0x00", "0x00", "0x000027E0", "0x00003390"},
    {"0x00", "0x00", "0x00", "0x000027E0", "0x000041A0"},
};

// Finds the kGeometry index from the sc_ texts. The length is enough except for 0x00001B50, which
// sizes 3 and 6 share: width 0x00001360 means 3 and any other width 6. Unknown or missing lengths
// give 0, which is also the answer for entry 0.
uint64_t paperSizeOf(const Map& m) {
    const QVariant lengthValue = m.value(QStringLiteral("sc_length"));
    const QString length = isText(lengthValue) ? lengthValue.toString() : QString();
    const QString width = m.value(QStringLiteral("sc_width")).toString();
    if (length == QLatin1String("0x000036D0")) return 1;
    if (length == QLatin1String("0x000026C0")) return 2;
    if (length == QLatin1String("0x00001B50")) return width == QLatin1String("0x00001360") ? 3 : 6;
    if (length == QLatin1String("0x00002F70")) return 4;
    if (length == QLatin1String("0x00002198")) return 5;
    if (length == QLatin1String("0x00001274")) return 7;
    if (length == QLatin1String("0x00003390")) return 8;
    if (length == QLatin1String("0x000041A0")) return 9;
    return 0;
}

// Adds paper_size and mode_select_params, derived from the sc_ entries, and leaves those entries
// in place. A profile with sc_length 0x00002198 gets paper_size 5. A missing sc_mode_select_params
// gives 1, because only the exact text 0x20 means 0.
void cloudProfileRules(Map& p) {
    for (const char* k :
         {"filename_date_format", "filename_date_option", "filename_datetype", "filename_rules",
          "is_release_hold", "remove_streak", "manual_combine", "long_page", "force_merge", "ai_mode"})
        toInt(p, k);
    imageProcessingEntryRules(p, true);
    p.insert(QStringLiteral("paper_size"), qulonglong(paperSizeOf(p)));
    p.insert(QStringLiteral("mode_select_params"),
             qulonglong(p.value(QStringLiteral("sc_mode_select_params")).toString() == QLatin1String("0x20")
                            ? 0
                            : 1));
    ifPresent(p, "size_limit", toInt);
    for (const char* k :
         {"automation_correction", "redeye_correction", "fading_correction", "reduce_bleed_through",
          "sharpness", "use_ai_ocr", "pdf_clickable", "use_ai_pdf", "use_ai_title"})
        ifPresent(p, k, toBool);
    ifPresent(p, "sharpness_level", toInt);
}

// Differs from walk in two ways: a missing or empty list leaves the reply unchanged, with no key
// created, and an empty profile map still goes through the rules and receives their defaults.
void walkProfiles(Map& m, const char* key) {
    if (!m.contains(QLatin1String(key))) return;
    QVariantList list = m.value(QLatin1String(key)).toList();
    if (list.isEmpty()) return;
    for (QVariant& element : list) {
        if (element.typeId() != QMetaType::QVariantMap) continue;
        Map p = element.toMap();
        cloudProfileRules(p);
        element = p;
    }
    m.insert(QLatin1String(key), list);
}

// Changes m in place and returns true if the type has rules. False means m was not touched, and
// the caller then hands back the reply it was given.
bool applyReplyRules(Map& m, QCRestFuncType type) {
    switch (type) {
    case 2:
    case 44:
        walk(m, "documents", false, documentRules);
        return true;
    case 3:
        documentRules(m);
        return true;
    case 6:
        for (const char* k : kDocumentTypeKeys) {
            if (!m.contains(QLatin1String(k))) continue;
            Map d = m.value(QLatin1String(k)).toMap();
            // A document type that is missing or has no settings is skipped, since the rules would
            // otherwise invent a full set of defaults for it.
            if (d.isEmpty()) continue;
            imageProcessingEntryRules(d, false);
            m.insert(QLatin1String(k), d);
        }
        for (const char* k : kTopSettings) {
            if (!m.contains(QLatin1String(k))) continue;
            const QLatin1String key(k);
            // use_default becomes 0 or 1. The three names excluded below keep the form in which
            // they arrived, and the remaining keys become integers.
            if (key == QLatin1String("use_default"))
                toBool(m, k);
            else if (key != QLatin1String("filename_fixed") && key != QLatin1String("feed") &&
                     key != QLatin1String("front_placement"))
                toInt(m, k);
        }
        return true;
    case 8:
        walk(m, "external_services", true, [](Map& e) {
            toSigned(e, "type", [](const QString& t) { return int64_t(GetExDocumentTypeWithString(t)); });
            for (const char* k :
                 {"sync", "authorized", "enable_folder_select", "enable_file_rename", "for_business",
                  "e_doc_service", "file_format_changeable", "pdf_file_splittable", "searchable_pdf_service",
                  "for_admin", "allow_only_browsers", "can_extract_title"})
                toBool(e, k);
            toInt(e, "external_service_type");
            toInt(e, "pdf_split_mode");
        });
        return true;
    case 12:
        walk(m, "devices", true, [](Map& e) {
            toUnsigned(e, "scanner_type",
                       [](const QString& t) { return uint64_t(GetScannerTypeWithString(t)); });
            for (const char* k :
                 {"battery_quantity", "scanning_number", "pickroller_counter", "brakeroller_counter"})
                toInt(e, k);
            toDbl(e, "lot6_setting");
            toDbl(e, "battery_setting");
            // The final true lets a destination sent as a number reach the converter as text.
            toSigned(
                e, "destination_info", [](const QString& t) { return GetDestinationInfoWithString(t); },
                true);
        });
        return true;
    case 14:
        walk(m, "devices", true, [](Map& e) { toBool(e, "isavailable"); });
        return true;
    case 17:
        toBool(m, "setting_raven");
        toInt(m, "ocr_used_pages");
        toInt(m, "max_ocr_pages");
        return true;
    case 30:
        walk(m, "images", true, [](Map& e) {
            toUnsigned(e, "file_type",
                       [](const QString& t) { return uint64_t(GetImageFormatWithString(t)); });
            toUnsigned(e, "file_format",
                       [](const QString& t) { return uint64_t(GetFileFormatWithString(t)); });
            toInt(e, "file_size");
        });
        return true;
    case 48:
        toInt(m, "settings_for_country");
        return true;
    case 49:
        toBool(m, "use_camera");
        toBool(m, "upload_only_wifi");
        return true;
    case 57:
        toInt(m, "result");
        return true;
    case 58:
        // An answer without a result entry counts as success for this type, whereas type 60 below
        // reads a missing entry as false. Both store a real Boolean, not the 0/1 number of toBool.
        m.insert(QStringLiteral("result"), m.contains(QStringLiteral("result"))
                                               ? platformBoolReading(m.value(QStringLiteral("result")))
                                               : true);
        return true;
    case 60:
        m.insert(QStringLiteral("result"), platformBoolReading(m.value(QStringLiteral("result"))));
        return true;
    case 64:
        walk(m, "profiles", true, [](Map& e) {
            toUnsigned(e, "scanner_type",
                       [](const QString& t) { return uint64_t(GetScannerTypeWithString(t)); });
        });
        return true;
    // Types 92 and 103 carry the same profile form and differ only in the key of the list.
    case 92:
        walkProfiles(m, "profiles");
        return true;
    case 103:
        walkProfiles(m, "CloudProfiles");
        return true;
    case 94:
    case 127:
        // Copies the list to the key that type 8 also uses, so readers find one name. The original
        // entry stays, and a missing list becomes an empty one. The elements are not converted.
        m.insert(QStringLiteral("external_services"),
                 m.value(QStringLiteral("external_service_list")).toList());
        return true;
    default:
        return false;
    }
}

// ---- request rules
void asText(Map& m, const char* key) {
    const QLatin1String k(key);
    // Missing keys stay missing, so a setting the caller left out is not sent as an empty text.
    if (m.contains(k)) m.insert(k, textForm(m.value(k)));
}
// With absent given, a missing key is added with that text; without it, the key stays out of the
// body. A present value goes through boolReading first, so 1 and true produce the same text.
void asTrueFalse(Map& m, const char* key, const char* absent = nullptr) {
    const QLatin1String k(key);
    if (m.contains(k))
        m.insert(k, QCBooleanString(QVariant(boolReading(m.value(k)))));
    else if (absent)
        m.insert(k, QString::fromLatin1(absent));
}
// For switches the service takes as the JSON numbers 0 and 1 instead of texts.
void asZeroOne(Map& m, const char* key) {
    const QLatin1String k(key);
    if (m.contains(k)) m.insert(k, u8(boolReading(m.value(k))));
}
void asInt(Map& m, const char* key) {
    const QLatin1String k(key);
    if (m.contains(k)) m.insert(k, qlonglong(intReading(m.value(k))));
}
// Unlike the rules above, this one writes the key even when it was missing: the reading is then 0
// and the body carries whatever text f gives for 0.
void asConverted(Map& m, const char* key, const std::function<QString(long long)>& f) {
    m.insert(QLatin1String(key), f(intReading(m.value(QLatin1String(key)))));
}

// Counterpart of imageProcessingEntryRules for sending. The two forms differ in their switches: a
// profile gets most of them through QCBooleanString, while the per-document-type settings of type
// 7 get the plain text of the value.
void requestImageProcessingRules(Map& m, bool profile) {
    if (profile) {
        for (const char* k : {"auto_rotation", "blank_page", "e_document_mode"})
            asTrueFalse(m, k);
        // For profiles this switch alone keeps the text of its value, unlike the three before it.
        asText(m, "for_business_mode");
    } else {
        for (const char* k : {"auto_rotation", "blank_page", "external_service_type",
                              "external_service_authenticated", "e_document_mode", "for_business_mode"})
            asText(m, k);
    }
    asConverted(m, "color_mode",
                [](long long v) { return GetColorModeString(QCColorModeType(v)).value_or(QString("")); });
    asConverted(m, "file_format", [](long long v) { return GetFileFormatString(QCFileFormat(v)); });
    asConverted(m, "ocr_lang", [](long long v) { return GetOCRLangStringNumber(QCOCRLang(uint64_t(v))); });
    asConverted(m, "paper_handling", [](long long v) {
        return GetPaperHandlingString(QCPaperHandlingType(v)).value_or(QString(""));
    });
    asConverted(m, "quality", [](long long v) { return GetIPSQualityString(QCIPSQualityType(v)); });
    asConverted(m, "resolution",
                [](long long v) { return GetResolutionString(QCResolutionType(v)).value_or(QString("")); });
    asConverted(m, "pdf_search_mode",
                [](long long v) { return GetPDFSearchModeStringValue(QCPDFSearchMode(v)); });
    asConverted(m, "pdf_search_lang",
                [](long long v) { return GetOCRLangStringNumber(QCOCRLang(uint64_t(v))); });
    m.remove(QStringLiteral("extract_date"));
    m.remove(QStringLiteral("extract_title"));
    // A missing pdf_searchable is sent as "true", matching the reply side, where a missing entry
    // also counts as true.
    asTrueFalse(m, "pdf_searchable", "true");
    // From here to transfer_file_type, missing entries are filled in, so the body has the complete
    // set of filename settings even if the caller gave none of them.
    if (m.contains(QStringLiteral("filename_date_format")))
        asText(m, "filename_date_format");
    else
        m.insert(QStringLiteral("filename_date_format"), getDefaultFileNameDateFormat());
    asTrueFalse(m, "filename_date_option", "false");
    for (const char* k : {"filename_datetype", "filename_rules"}) {
        if (m.contains(QLatin1String(k)))
            asText(m, k);
        else
            m.insert(QLatin1String(k), QStringLiteral("0"));
    }
    for (const char* k : {"filename_fixed", "filename_extract_rule", "transfer_file_type"})
        if (!m.contains(QLatin1String(k))) m.insert(QLatin1String(k), QString(""));
    for (const char* k : {"automation_correction", "redeye_correction", "fading_correction"}) {
        if (profile)
            asTrueFalse(m, k);
        else
            asText(m, k);
    }
    // These switches and sharpness_level stay numbers in the body and are left out when the caller
    // did not set them.
    for (const char* k :
         {"reduce_bleed_through", "sharpness", "use_ai_ocr", "pdf_clickable", "use_ai_pdf", "use_ai_title"})
        asZeroOne(m, k);
    asInt(m, "sharpness_level");
}

// Same contract as applyReplyRules: m is changed only when true is returned.
bool applyRequestRules(Map& m, QCRestFuncType type) {
    switch (type) {
    case 7:
        for (const char* k : kTopSettings)
            asText(m, k);
        for (const char* k : kDocumentTypeKeys) {
            if (!m.contains(QLatin1String(k))) continue;
            Map d = m.value(QLatin1String(k)).toMap();
            if (d.isEmpty()) continue;
            requestImageProcessingRules(d, false);
            m.insert(QLatin1String(k), d);
        }
        return true;
    case 50:
        // Both keys are present after these two lines. The defaults differ: the camera is off, and
        // uploading is limited to Wi-Fi.
        asTrueFalse(m, "use_camera", "false");
        asTrueFalse(m, "upload_only_wifi", "true");
        return true;
    case 93: {
        // Must be read before requestImageProcessingRules, which replaces the number under
        // paper_handling with its text.
        const long long handling = intReading(m.value(QStringLiteral("paper_handling")));
        requestImageProcessingRules(m, true);
        // Only 0 and 1 set the register text; for other values an existing sc_paper_handling stays
        // as it was. A missing paper_handling reads as 0 and gives 0x03.
        if (handling == 0) m.insert(QStringLiteral("sc_paper_handling"), QStringLiteral("0x03"));
        if (handling == 1) m.insert(QStringLiteral("sc_paper_handling"), QStringLiteral("0x01"));
        // The cast turns a negative size into a very large number, so the single test against 9
        // sends both ends of the range to entry 0. Size 7 gives sc_auto_length 0x02, sc_width
        // 0x000028D0 and sc_length 0x00001274.
        const qulonglong index = qulonglong(intReading(m.value(QStringLiteral("paper_size"))));
        const Geometry& g = kGeometry[index <= 9 ? index : 0];
        m.insert(QStringLiteral("sc_over_scan"), QString::fromLatin1(g.overScan));
        m.insert(QStringLiteral("sc_auto_length"), QString::fromLatin1(g.autoLength));
        m.insert(QStringLiteral("sc_auto_size"), QString::fromLatin1(g.autoSize));
        m.insert(QStringLiteral("sc_width"), QString::fromLatin1(g.width));
        m.insert(QStringLiteral("sc_length"), QString::fromLatin1(g.length));
        // The size travels only as the sc_ entries; paperSizeOf derives it again from them when
        // the profile is read back.
        m.remove(QStringLiteral("paper_size"));
        const QVariant mode = m.value(QStringLiteral("mode_select_params"));
        // Only a value of numeric kind is read. A missing or textual one counts as 1 and gives
        // 0x30.
        const long long modeValue = isNumber(mode) ? mode.toLongLong() : 1;
        m.insert(QStringLiteral("sc_mode_select_params"),
                 modeValue == 0 ? QStringLiteral("0x20") : QStringLiteral("0x30"));
        return true;
    }
    default:
        return false;
    }
}

} // namespace

// Entry point for replies. An empty reply is returned at once, so the rules do not fill it with
// default entries, and a type without rules gets its reply back unchanged. The caller's map is not
// modified; the rules work on a copy.
QVariantMap getNumberEntriesDictionaryForFuncType(const QVariantMap& reply, QCRestFuncType type) {
    if (reply.isEmpty()) return reply;
    QVariantMap copy = reply;
    if (!applyReplyRules(copy, type)) return reply;
    SDKLog(__func__,
           QStringLiteral("getNumberEntriesDictionaryForFuncType end with QCRestFuncType = %1, data = %2")
               .arg(::getFuncName(type), describeForLog(copy)));
    return copy;
}

// Entry point for request bodies, with the same early returns. An empty body therefore stays
// empty, and the defaults of types 7, 50 and 93 are added only when the caller supplied at least
// one entry.
QVariantMap getStringEntriesDictionaryForFuncType(const QVariantMap& body, QCRestFuncType type) {
    if (body.isEmpty()) return body;
    QVariantMap copy = body;
    if (!applyRequestRules(copy, type)) return body;
    SDKLog(__func__,
           QStringLiteral("getStringEntriesDictionaryForFuncType end with QCRestFuncType = %1, data = %2")
               .arg(::getFuncName(type), describeForLog(copy)));
    return copy;
}

} // namespace qc
