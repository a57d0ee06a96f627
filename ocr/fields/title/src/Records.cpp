// The language table of the library: locales for wide-character classification, code pages, and the
// business-card size test.
#include "ExtractTitle.h"
#include "Services.h"

#include <clocale>
#include <cstring>
#include <locale.h>

namespace {

// Ids 1 to 11 pick the name in table order, 11 giving ko_KR; other ids fall back to ja_JP.
const char* localeName(int32_t languageId) {
    static const char* const kNames[] = {"en_US", "fr_FR", "de_DE", "it_IT", "es_ES", "pt_PT",
                                         "ru_RU", "ja_JP", "zh_TW", "zh_CN", "ko_KR"};
    return languageId >= 1 && languageId <= 11 ? kNames[languageId - 1] : "ja_JP";
}

// One locale object per name, kept for the life of the process.
struct ThreadLocale {
    locale_t current = static_cast<locale_t>(0);
    char name[16] = {};
};
thread_local ThreadLocale t_locale;

} // namespace

const char* languageLocaleName(int32_t languageId) {
    return localeName(languageId);
}

int __setlocale(int32_t languageId) {
    const char* name = localeName(languageId);
    if (t_locale.current != static_cast<locale_t>(0) && std::strcmp(t_locale.name, name) == 0) return 0;
    char full[32];
    std::snprintf(full, sizeof(full), "%s.UTF-8", name);
    locale_t l = newlocale(LC_CTYPE_MASK, full, static_cast<locale_t>(0));
    // Used when the system lacks the named locale; the name is still remembered, so the next call
    // for it returns at once.
    if (l == static_cast<locale_t>(0)) l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (l == static_cast<locale_t>(0)) return -1;
    // The new locale is put in use before the old one is freed, since a locale in use must not be
    // freed.
    uselocale(l);
    if (t_locale.current != static_cast<locale_t>(0)) freelocale(t_locale.current);
    t_locale.current = l;
    std::snprintf(t_locale.name, sizeof(t_locale.name), "%s", name);
    return 0;
}

// Compares the sides in millimetres, shorter first, taking 300 dpi for a missing resolution: 1075
// by 650 pixels at 300 are 91 by 55 mm, a card.
int isBusinessCardSize(const _KELVAIMG* image) {
    if (image == nullptr) return 0;
    const double xr = image->nXReso == 0 ? 300 : image->nXReso;
    const double yr = image->nYReso == 0 ? 300 : image->nYReso;
    double a = image->nWidth * 25.4 / xr, b = image->nHeight * 25.4 / yr;
    if (a > b) std::swap(a, b);
    return a > 44 && a < 59 && b > 75 && b < 105 ? 1 : 0;
}
