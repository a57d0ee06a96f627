#pragma once

// Morphological analysis of Japanese text: a shared manager hands out tokenizers by OCR language code,
// each of which cuts a UTF-8 text into tokens with their surface text and the dictionary's feature
// fields in the MeCab IPADIC order (0 part of speech, 1 to 3 sub-classes, 4 conjugation type,
// 5 conjugation form, 6 base form, then the readings). Behind it: libmecab with the UTF-8 IPADIC and
// the suite's user dictionary, which adds the categories 書類 (document words) and 不明 (unknown) in
// field 2 and files the ASCII separators of file names ("_", "-", "(" ...) as symbols. Qt-free.
//
// The system dictionary is read from $QV_MECAB_DICDIR when set, else /var/lib/mecab/dic/ipadic-utf8;
// the user dictionary from the suite's resources (tokenizer/user.dic) when it is there.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#define QV_TOKENIZER_EXPORT __attribute__((visibility("default")))

namespace qv::tokenizer {

struct Token {
    std::string surface;               // UTF-8
    std::vector<std::string> features; // the dictionary's fields, "*" where it has none
};

class TokenizerModel;

class QV_TOKENIZER_EXPORT Tokenizer {
public:
    explicit Tokenizer(std::shared_ptr<TokenizerModel> model) : m_model(std::move(model)) {}
    // The tokens of the text in order; absent with a message when the analysis fails. An empty
    // text has no tokens.
    std::optional<std::vector<Token>> tokenize(const std::string& utf8, std::string* error = nullptr) const;

private:
    std::shared_ptr<TokenizerModel> m_model;
};

class QV_TOKENIZER_EXPORT TokenizerManager {
public:
    static TokenizerManager& shared();
    // A tokenizer for the OCR language code (8, Japanese, is the one there is); absent with a message
    // for any other code or when the dictionaries cannot be loaded. The dictionaries are loaded once
    // and shared by every tokenizer; tokenizers may be used on several threads at once.
    std::optional<Tokenizer> tokenizer(int64_t lang, std::string* error = nullptr);

    static std::string systemDictionaryDir();
    static std::string userDictionaryPath();
};

} // namespace qv::tokenizer
