// The reading key of a character: characters that no shape tells apart map to one key, as the
// engine's later checks separate them (the two widths of one character by the cell width, small and
// large kana by the rectangle against the line, the hiragana and katakana forms and the marks that
// fonts draw alike by the neighbouring characters and the place in the cell). The dictionary
// generator counts its accuracy by it, and so do its tests and the recognition benchmark.
#pragma once

#include <map>
#include <string>

namespace qv::recogdic {

// u is the character; mark is the half-width voicing mark drawn after a half-width kana in the same
// cell (0 for none): a voiced half-width kana reads as its full-width voiced form.
inline char32_t readingKey(char32_t u, char32_t mark = 0) {
    // Vertical presentation forms of punctuation, and other spellings of a few marks.
    static const std::map<char32_t, char32_t> forms = {
        {0xFE10, U'，'}, {0xFE11, U'、'}, {0xFE12, U'。'}, {0xFE13, U'：'}, {0xFE14, U'；'}, {0xFE15, U'！'},
        {0xFE16, U'？'}, {0xFE17, U'〖'}, {0xFE18, U'〗'}, {0xFE19, U'…'},  {0xFE30, U'‥'},  {0xFE31, U'―'},
        {0xFE32, U'―'},  {0xFE35, U'（'}, {0xFE36, U'）'}, {0xFE37, U'｛'}, {0xFE38, U'｝'}, {0xFE39, U'〔'},
        {0xFE3A, U'〕'}, {0xFE3B, U'【'}, {0xFE3C, U'】'}, {0xFE3D, U'《'}, {0xFE3E, U'》'}, {0xFE3F, U'〈'},
        {0xFE40, U'〉'}, {0xFE41, U'「'}, {0xFE42, U'」'}, {0xFE43, U'『'}, {0xFE44, U'』'}, {0x2212, U'－'},
        {0x301C, U'～'}, {0x2014, U'―'},  {0x2016, U'∥'},  {0x00A2, U'￠'}, {0x00A3, U'￡'}, {0x00AC, U'￢'},
    };
    if (auto it = forms.find(u); it != forms.end()) u = it->second;
    static const std::u32string halfKana = U"｡｢｣､･ｦｧｨｩｪｫｬｭｮｯｰｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝ";
    static const std::u32string fullKana = U"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタ"
                                           U"チツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン";
    static const std::u32string small = U"ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ";
    static const std::u32string large = U"あいうえおつやゆよわアイウエオツヤユヨワカケ";
    // Katakana that kanji or symbols look like (the katakana-context check), letters whose two cases
    // differ only in size (the case judgement), and marks of one shape told apart by their place in
    // the cell: dashes, rules and bars, commas and apostrophes (the vertical forms of the bars are all
    // rules).
    static const std::u32string kata = U"ヘベペニカエロタトハ+-一‐・cosvwxz_|’‘";
    static const std::u32string hira = U"へべぺ二力工口夕卜八十ーーー.COSVWXZーー,,";
    if (u >= 0xFF01 && u <= 0xFF5E) u -= 0xFEE0;
    if (auto i = halfKana.find(u); i != std::u32string::npos) u = fullKana[i];
    if (mark == U'\uFF9E') u = u == U'ウ' ? U'ヴ' : u + 1;
    if (mark == U'\uFF9F') u += 2;
    if (auto i = small.find(u); i != std::u32string::npos) u = large[i];
    if (u >= 0xFF01 && u <= 0xFF5E) u -= 0xFEE0;
    if (auto i = kata.find(u); i != std::u32string::npos) u = hira[i];
    return u;
}

} // namespace qv::recogdic
