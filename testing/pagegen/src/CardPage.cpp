// Business cards with known fields. Every person, company, street and domain here is invented.
#include "qv/pagegen/CardPage.h"

#include <cmath>

namespace qv::pagegen {

namespace {

// Both products wrap modulo 2^32 and the remainder keeps the index below N, so a seed and salt
// always give the same entry. Tables of equal length picked with the same salt give the same
// index, which is how a name and its romanised spelling stay paired. Seed 0 with salt 1 over ten
// entries gives 40503 % 10 = 3.
template <size_t N> const char* Pick(const char* const (&table)[N], uint32_t seed, uint32_t salt) {
    return table[(seed * 2654435761u + salt * 40503u) % N];
}

// Seed and salt set the start of a linear congruential sequence, so the digits are repeatable and
// each salt has its own run. Each digit comes from the top byte, because the low bits of such a
// sequence modulo 2^32 repeat after short periods. Leading zeros are kept since the result is
// text, and a count of zero gives an empty string.
std::string Digits(uint32_t seed, uint32_t salt, int count) {
    std::string out;
    uint32_t x = seed * 747796405u + salt * 2891336453u + 1;
    for (int i = 0; i < count; ++i) {
        x = x * 1664525u + 1013904223u;
        out += char('0' + (x >> 24) % 10);
    }
    return out;
}

// Fields that must agree share an index: the family name and mail user both use salt 1, and the
// company and mail domain both use c. Seed 0 gives 高橋 大輔 of 株式会社若葉商事 with the mail
// takahashi@wakaba-corp.co.jp.
CardTruth Japanese(uint32_t s) {
    static const char* const kFamily[] = {"山田", "佐藤", "鈴木", "高橋", "田中",
                                          "伊藤", "渡辺", "中村", "小林", "加藤"};
    static const char* const kGiven[] = {"太郎", "花子", "一郎", "美咲", "健太",
                                         "直子", "大輔", "由美", "翔太", "陽子"};
    static const char* const kCompany[] = {"青葉", "若葉", "朝日野", "星川", "緑丘", "白浜", "東雲", "桜台"};
    static const char* const kTrade[] = {"商事", "工業", "物産", "電機", "印刷", "精機"};
    static const char* const kDepartment[] = {"営業部", "総務部", "開発部", "経理部", "企画部"};
    static const char* const kTitle[] = {"部長", "課長", "主任", "係長"};
    static const char* const kPlace[] = {"東京都千代田区丸の内", "大阪府大阪市北区梅田",
                                         "神奈川県横浜市西区高島", "愛知県名古屋市中区栄",
                                         "福岡県福岡市博多区博多駅前"};
    // Must keep the length and order of kFamily, or the mail address names somebody other than the
    // card does.
    static const char* const kRomanFamily[] = {"yamada", "sato",     "suzuki",   "takahashi", "tanaka",
                                               "ito",    "watanabe", "nakamura", "kobayashi", "kato"};
    static const char* const kRoman[] = {"aoba",      "wakaba",    "asahino",   "hoshikawa",
                                         "midorioka", "shirahama", "shinonome", "sakuradai"};
    // The same formula as Pick with salt 7, worked out here because the index serves two tables.
    // The 8 has to follow the length of both kCompany and kRoman; for seed 0 it gives 283521 % 8 =
    // 1.
    const uint32_t c = (s * 2654435761u + 7 * 40503u) % 8;
    CardTruth t;
    // Even seeds put 株式会社 before the company name and odd seeds put it after, so both common forms
    // occur.
    t.company = std::string(s % 2 == 0 ? "株式会社" : "") + kCompany[c] + Pick(kTrade, s, 8) +
                (s % 2 == 0 ? "" : "株式会社");
    t.department = Pick(kDepartment, s, 3);
    t.title = Pick(kTitle, s, 4);
    t.name = std::string(Pick(kFamily, s, 1)) + " " + Pick(kGiven, s, 2);
    t.postalCode = Digits(s, 5, 3) + "-" + Digits(s, 6, 4);
    // The numbers run over 1 to 5, 2 to 8 and 1 to 9. Seed 12 gives 3-7-4.
    t.address = std::string(Pick(kPlace, s, 9)) + std::to_string(1 + s % 5) + "-" +
                std::to_string(2 + s % 7) + "-" + std::to_string(1 + s % 9);
    // Salts 10 to 13 are used for nothing else on this card, so telephone and fax digits come from
    // separate runs.
    t.telephone = "03-" + Digits(s, 10, 4) + "-" + Digits(s, 11, 4);
    t.fax = "03-" + Digits(s, 12, 4) + "-" + Digits(s, 13, 4);
    t.mail = std::string(Pick(kRomanFamily, s, 1)) + "@" + kRoman[c] + "-corp.co.jp";
    return t;
}

// Department, postal code, fax and web are not set here, and cardLines leaves out a line whose
// text is empty.
CardTruth Chinese(uint32_t s) {
    static const char* const kFamily[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄"};
    static const char* const kGiven[] = {"伟", "芳", "娜", "敏", "静", "磊", "洋", "勇"};
    static const char* const kCompany[] = {"星河科技有限公司", "远山贸易有限公司", "青云电子有限公司",
                                           "明湖印刷有限公司"};
    static const char* const kPlace[] = {"北京市朝阳区建国路", "上海市浦东新区世纪大道",
                                         "广州市天河区体育西路"};
    CardTruth t;
    t.company = Pick(kCompany, s, 7);
    t.title = "经理";
    t.name = std::string(Pick(kFamily, s, 1)) + Pick(kGiven, s, 2);
    t.address = std::string(Pick(kPlace, s, 9)) + std::to_string(10 + s % 80) + "号";
    t.telephone = "010-" + Digits(s, 10, 4) + "-" + Digits(s, 11, 4);
    // Runs parallel to kFamily: both are picked with salt 1, so a family name added to one table
    // needs its spelling at the same place in the other.
    static const char* const kRomanFamily[] = {"wang", "li", "zhang", "liu", "chen", "yang", "zhao", "huang"};
    t.mail = std::string(Pick(kRomanFamily, s, 1)) + "@xinghe-tech.cn";
    return t;
}

// French and German have their own layouts, and any other language that reaches this function gets
// the English one. Only that default branch sets a department and a fax number.
CardTruth Western(CardLanguage language, uint32_t s) {
    static const char* const kGiven[] = {"Anna",   "Peter", "Laura", "Marc", "Julia",
                                         "Thomas", "Clara", "David", "Emma", "Lukas"};
    static const char* const kFamily[] = {"Brenner", "Hollis",  "Marlow", "Fenwick", "Dorsey",
                                          "Kessler", "Lambert", "Moreau", "Vogel",   "Whitlock"};
    static const char* const kCompany[] = {"Kelmora",    "Vantrel", "Ostrava Pine",
                                           "Brightwell", "Northam", "Calloway"};
    static const char* const kDomain[] = {"kelmora",    "vantrel", "ostravapine",
                                          "brightwell", "northam", "calloway"};
    const uint32_t c = (s * 2654435761u + 7 * 40503u) % 6;
    const std::string given = Pick(kGiven, s, 1), family = Pick(kFamily, s, 2);
    CardTruth t;
    t.name = given + " " + family;
    std::string lowerGiven = given, lowerFamily = family;
    // The cast matters because std::tolower is undefined for negative values other than EOF, which
    // a plain char can hold.
    for (char& ch : lowerGiven)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    for (char& ch : lowerFamily)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    const std::string number = std::to_string(10 + s % 80);
    switch (language) {
    case CardLanguage::French:
        t.company = std::string(kCompany[c]) + " SARL";
        t.title = "Directeur commercial";
        t.address = number + " rue des Lilas, 69002 Lyon";
        // Repeats the code already inside the address, so the two literals have to change
        // together. cardLines prints this field on Japanese cards only.
        t.postalCode = "69002";
        t.telephone = "+33 4 " + Digits(s, 10, 2) + " " + Digits(s, 11, 2) + " " + Digits(s, 12, 2) + " " +
                      Digits(s, 13, 2);
        t.mail = lowerGiven + "." + lowerFamily + "@" + kDomain[c] + ".fr";
        t.web = std::string("www.") + kDomain[c] + ".fr";
        break;
    case CardLanguage::German:
        t.company = std::string(kCompany[c]) + " GmbH";
        t.title = "Leiter Vertrieb";
        t.address = "Lindenstraße " + number + ", 10115 Berlin";
        t.postalCode = "10115";
        t.telephone = "+49 30 " + Digits(s, 10, 4) + " " + Digits(s, 11, 4);
        t.mail = lowerGiven + "." + lowerFamily + "@" + kDomain[c] + ".de";
        t.web = std::string("www.") + kDomain[c] + ".de";
        break;
    default:
        t.company = std::string(kCompany[c]) + (s % 2 == 0 ? " Ltd" : " Inc.");
        t.department = "Sales Department";
        t.title = "Account Manager";
        t.address = number + " Harbour Street, Springfield";
        t.telephone = "+1 555 " + Digits(s, 10, 3) + " " + Digits(s, 11, 4);
        t.fax = "+1 555 " + Digits(s, 12, 3) + " " + Digits(s, 13, 4);
        t.mail = lowerGiven + "." + lowerFamily + "@" + kDomain[c] + ".com";
        t.web = std::string("www.") + kDomain[c] + ".com";
        break;
    }
    return t;
}

} // namespace

// The result depends on nothing but the two arguments, so a card can be rebuilt from its language
// and seed.
CardTruth cardTruth(CardLanguage language, uint32_t seed) {
    switch (language) {
    case CardLanguage::Japanese:
        return Japanese(seed);
    case CardLanguage::Chinese:
        return Chinese(seed);
    default:
        return Western(language, seed);
    }
}

// The order of the calls is the order of the lines on the card. Pass the language the card was
// made with, since it decides the labels and whether the postal code gets a line.
std::vector<std::string> cardLines(const CardTruth& card, CardLanguage language) {
    const bool japanese = language == CardLanguage::Japanese;
    const bool cjk = japanese || language == CardLanguage::Chinese;
    std::vector<std::string> lines;
    // Testing the text and not the joined string keeps a bare label such as "TEL " off the card
    // when the field is empty.
    auto add = [&](const std::string& label, const std::string& text) {
        if (!text.empty()) lines.push_back(label + text);
    };
    add("", card.company);
    add("", card.department);
    add("", card.title);
    add("", card.name);
    if (japanese) add("〒", card.postalCode);
    add("", card.address);
    add(cjk ? "TEL " : "Tel ", card.telephone);
    add(cjk ? "FAX " : "Fax ", card.fax);
    add(cjk ? "" : "", card.mail);
    add("", card.web);
    return lines;
}

std::optional<Page> renderCard(const CardTruth& card, CardLanguage language, int dpi, std::string* error) {
    PageLayout layout;
    layout.dpi = dpi;
    // Millimetres become inches by 25.4 and then pixels, rounded to the nearest. A side of 91 mm
    // at 300 dpi would be 1074.8, hence 1075 pixels.
    layout.widthPx = int(std::lround(kCard.widthMm / 25.4 * dpi));
    layout.heightPx = int(std::lround(kCard.heightMm / 25.4 * dpi));
    layout.script =
        language == CardLanguage::Japanese || language == CardLanguage::Chinese ? Script::Cjk : Script::Latin;
    layout.givenLines = cardLines(card, language);
    layout.fontPt = 9.0;
    layout.lineSpacing = 1.35;
    layout.marginInch = 0.15;
    return render(layout, error);
}

namespace {

// Yen are whole units with a comma before the last three digits, padded with zeros: 4005 gives
// "4,005". Other currencies are counted in hundredths, so 1205 gives "12.05". A single comma is
// enough here, as the largest yen total from receiptTruth is 4299 + 429 = 4728.
std::string Amount(int cents, bool yen) {
    if (yen) {
        const int v = cents;
        return v >= 1000
                   ? std::to_string(v / 1000) + "," + std::string(3 - std::to_string(v % 1000).size(), '0') +
                         std::to_string(v % 1000)
                   : std::to_string(v);
    }
    const std::string c = std::to_string(cents % 100);
    return std::to_string(cents / 100) + "." + (c.size() < 2 ? "0" : "") + c;
}

} // namespace

ReceiptTruth receiptTruth(ReceiptCountry country, uint32_t s) {
    static const char* const kJapanese[] = {"青葉マート", "若葉書店", "星川ベーカリー",
                                            "緑丘ストア", "白浜食堂", "東雲薬局"};
    static const char* const kWestern[] = {"Harbour Grocer",   "Corner Bakery",    "Maple Books",
                                           "Riverside Market", "Oakwood Pharmacy", "Lantern Cafe"};
    ReceiptTruth t;
    const bool japan = country == ReceiptCountry::Japan;
    t.vendor = japan ? Pick(kJapanese, s, 1) : Pick(kWestern, s, 1);
    t.year = 2020 + int(s % 7);
    t.month = 1 + int(s * 7 % 12);
    // Stops at 28 so that the day exists in every month, February included.
    t.day = 1 + int(s * 11 % 28);
    const auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Whole yen for Japan, hundredths of the currency unit elsewhere. The tax is 10 or 8 percent
    // with the fraction dropped: seed 1 gives 437 and 43 yen, or 1629 and 130 cents.
    const int net = japan ? 300 + int(s * 137 % 4000) : 250 + int(s * 1379 % 9000);
    const int tax = japan ? net / 10 : net * 8 / 100;
    switch (country) {
    // Era years count from 2019 as year 1, hence the 2018. Seed 3 gives 令和5年10月6日, while seed 1
    // keeps the western year with 2021年8月12日.
    case ReceiptCountry::Japan:
        // Every third receipt gives its year in the era.
        t.date =
            (s % 3 == 0 && t.year >= 2020 ? "令和" + std::to_string(t.year - 2018) : std::to_string(t.year)) +
            "年" + std::to_string(t.month) + "月" + std::to_string(t.day) + "日";
        t.phone = "03-" + Digits(s, 10, 4) + "-" + Digits(s, 11, 4);
        t.currency = "JPY";
        break;
    case ReceiptCountry::UnitedStates:
        // Month first here, day first in the British and French branches: seed 1 reads 08/12/2021
        // in the one and 12/08/2021 in the others.
        t.date = two(t.month) + "/" + two(t.day) + "/" + std::to_string(t.year);
        t.phone = "(555) " + Digits(s, 10, 3) + "-" + Digits(s, 11, 4);
        t.currency = "USD";
        break;
    case ReceiptCountry::UnitedKingdom:
        t.date = two(t.day) + "/" + two(t.month) + "/" + std::to_string(t.year);
        t.phone = "020 " + Digits(s, 10, 4) + " " + Digits(s, 11, 4);
        t.currency = "GBP";
        break;
    case ReceiptCountry::Germany:
        t.date = two(t.day) + "." + two(t.month) + "." + std::to_string(t.year);
        t.phone = "030 " + Digits(s, 10, 4) + " " + Digits(s, 11, 4);
        t.currency = "EUR";
        break;
    case ReceiptCountry::France:
        t.date = two(t.day) + "/" + two(t.month) + "/" + std::to_string(t.year);
        t.phone = "01 " + Digits(s, 10, 2) + " " + Digits(s, 11, 2) + " " + Digits(s, 12, 2) + " " +
                  Digits(s, 13, 2);
        t.currency = "EUR";
        break;
    case ReceiptCountry::Australia:
        // Months count from 1 and the table from 0. The day is not padded in this form.
        t.date = std::to_string(t.day) + " " + kMonths[t.month - 1] + " " + std::to_string(t.year);
        t.phone = "(02) " + Digits(s, 10, 4) + " " + Digits(s, 11, 4);
        t.currency = "AUD";
        break;
    }
    // The total is summed as integers before formatting, so no rounding can part it from net plus
    // tax.
    t.tax = Amount(tax, japan);
    t.total = Amount(net + tax, japan);
    t.cash = s % 2 == 0;
    return t;
}

// The country must be the one given to receiptTruth: the currency sign and tax word are chosen
// from it, not from the receipt's own currency field. The time of day and the two goods are
// literals that do not vary with the seed.
std::vector<std::string> receiptLines(const ReceiptTruth& r, ReceiptCountry country) {
    const bool japan = country == ReceiptCountry::Japan;
    const std::string sign = japan                                                                     ? "¥"
                             : country == ReceiptCountry::UnitedKingdom                                ? "£"
                             : country == ReceiptCountry::Germany || country == ReceiptCountry::France ? "€"
                                                                                                       : "$";
    std::vector<std::string> lines{r.vendor, (japan ? "TEL " : "Tel ") + r.phone, r.date + " 10:42"};
    if (japan) {
        lines.insert(lines.end(), {"パン " + sign + "300", "牛乳 " + sign + "200", "消費税 " + sign + r.tax,
                                   "合計 " + sign + r.total, r.cash ? "現金" : "クレジット"});
    } else {
        const char* taxWord =
            country == ReceiptCountry::Germany                                                 ? "MwSt"
            : country == ReceiptCountry::France                                                ? "TVA"
            : country == ReceiptCountry::UnitedKingdom || country == ReceiptCountry::Australia ? "VAT"
                                                                                               : "Tax";
        lines.insert(lines.end(), {"Bread " + sign + "2.50", "Milk " + sign + "1.20",
                                   std::string(taxWord) + " " + sign + r.tax, "TOTAL " + sign + r.total,
                                   r.cash ? "CASH" : "CARD"});
    }
    return lines;
}

// Width is fixed by kReceipt but the height grows with the text, so the lines, font size, spacing
// and margin have to be set before the height is worked out.
std::optional<Page> renderReceipt(const ReceiptTruth& receipt, ReceiptCountry country, int dpi,
                                  std::string* error) {
    PageLayout layout;
    layout.dpi = dpi;
    layout.givenLines = receiptLines(receipt, country);
    layout.fontPt = 9.0;
    layout.lineSpacing = 1.6;
    layout.marginInch = 0.2;
    layout.widthPx = int(std::lround(kReceipt.widthMm / 25.4 * dpi));
    // Two margins plus one line more than is printed, with points turned into inches by 72. Eight
    // lines need 0.4 + 9 * 9 * 1.6 / 72 = 2.2 inches, or 440 pixels at 200 dpi.
    layout.heightPx =
        int(std::lround((2 * layout.marginInch +
                         double(layout.givenLines.size() + 1) * layout.fontPt * layout.lineSpacing / 72.0) *
                        dpi));
    layout.script = country == ReceiptCountry::Japan ? Script::Cjk : Script::Latin;
    return render(layout, error);
}

} // namespace qv::pagegen
