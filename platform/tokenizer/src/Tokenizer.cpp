/*
 * Runs MeCab over a system dictionary and, where present, a user dictionary to cut text into
 * tokens. TokenizerManager::tokenizer loads the model on the first successful request and keeps it
 * in a function-local static; every Tokenizer it returns shares that model. Tokenizer::tokenize
 * creates a tagger and a lattice per call, so concurrent calls share no analysis state. It then
 * walks the lattice's nodes in text order and splits each node's feature text into fields.
 */
#include "qv/tokenizer/Tokenizer.h"

#include "qv/Paths.h"

#include <mecab.h>

#include <sys/stat.h>

#include <cstdlib>
#include <mutex>

namespace qv::tokenizer {

namespace {

constexpr int64_t kJapanese = 8;

bool isFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The fields of one feature text: comma-separated, a field in double quotes may hold commas.
std::vector<std::string> splitFeatures(const char* feature) {
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (const char* p = feature; p && *p; ++p) {
        if (*p == '"') {
            // A doubled quote inside a quoted field stands for one quote: the text "a""b",c gives
            // the two fields a"b and c.
            if (quoted && p[1] == '"') {
                field += '"';
                ++p;
            } else {
                quoted = !quoted;
            }
        } else if (*p == ',' && !quoted) {
            fields.push_back(field);
            field.clear();
        } else {
            field += *p;
        }
    }
    // No comma follows the last field, so it is added here. An empty or null feature text
    // therefore gives one empty field, not an empty list.
    fields.push_back(field);
    return fields;
}

} // namespace

// The loaded dictionaries; MeCab's model may hand out taggers and lattices on any thread.
class TokenizerModel {
public:
    // Takes ownership of the model, which is deleted with this object.
    explicit TokenizerModel(MeCab::Model* model) : model(model) {}
    ~TokenizerModel() { delete model; }
    MeCab::Model* model;
};

std::string TokenizerManager::systemDictionaryDir() {
    // An empty variable counts as unset.
    if (const char* dir = std::getenv("QV_MECAB_DICDIR"); dir && *dir) return dir;
    return "/var/lib/mecab/dic/ipadic-utf8";
}

std::string TokenizerManager::userDictionaryPath() {
    return qv::paths::resourceDir("tokenizer") + "/user.dic";
}

TokenizerManager& TokenizerManager::shared() {
    static TokenizerManager manager;
    return manager;
}

std::optional<Tokenizer> TokenizerManager::tokenizer(int64_t lang, std::string* error) {
    if (lang != kJapanese) {
        if (error) *error = "No tokenizer for the language " + std::to_string(lang);
        return std::nullopt;
    }
    // The lock covers the whole load, so simultaneous first callers wait for one load. A failed
    // load leaves the pointer empty and the next call tries again.
    static std::mutex lock;
    static std::shared_ptr<TokenizerModel> loaded;
    std::lock_guard<std::mutex> guard(lock);
    if (!loaded) {
        // The first entry takes the place of a program name. Reading /dev/null as the resource
        // file keeps the machine's own MeCab settings out.
        std::vector<std::string> args = {"qvtokenizer", "-d", systemDictionaryDir(), "-r", "/dev/null"};
        if (const std::string user = userDictionaryPath(); isFile(user)) {
            args.push_back("-u");
            args.push_back(user);
        }
        std::vector<char*> argv;
        // The pointers lead into the strings of args, which must stay unchanged until createModel
        // returns.
        for (std::string& a : args)
            argv.push_back(a.data());
        MeCab::Model* model = MeCab::createModel(int(argv.size()), argv.data());
        if (!model) {
            if (error) *error = std::string("Cannot load the dictionaries: ") + MeCab::getLastError();
            return std::nullopt;
        }
        loaded = std::make_shared<TokenizerModel>(model);
    }
    return Tokenizer(loaded);
}

std::optional<std::vector<Token>> Tokenizer::tokenize(const std::string& utf8, std::string* error) const {
    std::vector<Token> tokens;
    if (utf8.empty()) return tokens;
    std::unique_ptr<MeCab::Tagger> tagger(m_model->model->createTagger());
    std::unique_ptr<MeCab::Lattice> lattice(m_model->model->createLattice());
    if (!tagger || !lattice) {
        if (error) *error = std::string("Cannot create a tagger: ") + MeCab::getLastError();
        return std::nullopt;
    }
    // Node surfaces point into the sentence, so the text must outlive the walk below.
    lattice->set_sentence(utf8.c_str());
    if (!tagger->parse(lattice.get())) {
        if (error) *error = lattice->what() ? lattice->what() : "The analysis failed";
        return std::nullopt;
    }
    for (const MeCab::Node* node = lattice->bos_node(); node; node = node->next) {
        if (node->stat == MECAB_BOS_NODE || node->stat == MECAB_EOS_NODE) continue;
        // A surface is not null-terminated; its length is in bytes and leaves out white space
        // before the word.
        tokens.push_back({std::string(node->surface, node->length), splitFeatures(node->feature)});
    }
    return tokens;
}

} // namespace qv::tokenizer
