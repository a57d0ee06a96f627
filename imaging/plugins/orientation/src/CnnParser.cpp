// The model description parser and the parameter records read from it.
#include "Cnn.h"

#include <fstream>
#include <sstream>

namespace cnn {

OptionsParser::OptionsParser() {
    Clear();
}

// Leaves one section, the global one, at position 0 of order_. Parse dereferences that map without
// a check, so it has to be recreated whenever modules_ is emptied.
void OptionsParser::Clear() {
    modules_.clear();
    order_.clear();
    modules_[kGlobal] = std::make_unique<std::map<std::string, std::string>>();
    order_.push_back(kGlobal);
}

// Puts the weight directory in front of the file's lines as an ordinary global option, where
// FilePath later finds it. Throws kCnnNoFile if the file cannot be opened.
void OptionsParser::Parse(const std::string& path, const std::string& weightDir) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw kCnnNoFile;
    std::vector<std::string> lines{"weightDir=" + weightDir};
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    Parse(lines);
}

// Adds to what the parser already holds, since it does not call Clear. Options go to the global
// section until a header such as [conv1] switches current to a new map.
void OptionsParser::Parse(const std::vector<std::string>& lines) {
    auto* current = modules_[kGlobal].get();
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string line;
        // The first line is taken as it stands, so a weight directory with spaces in its name
        // survives; later lines lose their spaces and tabs.
        if (i == 0) {
            line = lines[0];
        } else {
            for (char c : lines[i])
                if (c != ' ' && c != '\t' && c != '\n') line += c;
        }
        // Tested after the stripping, so an indented # still marks a comment. A # further along
        // stays part of the value.
        if (line.empty() || line[0] == '#') continue;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            std::string name = line.substr(1, line.size() - 2);
            auto& slot = modules_[name];
            slot = std::make_unique<std::map<std::string, std::string>>();
            // The map is owned by the unique_ptr, so adding more sections to modules_ does not
            // invalidate current.
            current = slot.get();
            order_.push_back(name);
            continue;
        }
        // The first = splits the line, so a=b=c stores b=c under a. A line without = is stored
        // under its own text, which lets IsOptionExisted find it like a bare switch.
        auto eq = line.find('=');
        if (eq == std::string::npos)
            (*current)[line] = line;
        else
            (*current)[line.substr(0, eq)] = line.substr(eq + 1);
    }
}

bool OptionsParser::IsModuleExisted(const std::string& module) const {
    return modules_.count(module) != 0;
}

bool OptionsParser::IsOptionExisted(const std::string& option) const {
    return IsOptionExisted(kGlobal, option);
}

// The map pointer needs no null test because Clear and Parse fill a slot as soon as they create
// it. An unknown module gives false, where Value would throw.
bool OptionsParser::IsOptionExisted(const std::string& module, const std::string& option) const {
    auto it = modules_.find(module);
    return it != modules_.end() && it->second->count(option) != 0;
}

bool OptionsParser::IsOptionExisted(int module, const std::string& option) const {
    if (module < 0 || module >= ModuleCount()) return false;
    return IsOptionExisted(order_[static_cast<size_t>(module)], option);
}

const std::string& OptionsParser::ModuleName(int position) const {
    if (position < 0 || position >= ModuleCount()) throw kCnnBadModel;
    return order_[static_cast<size_t>(position)];
}

// The reference points into the stored map, so it is good only until Clear or a further Parse
// replaces that section or value. A missing module or option throws kCnnBadModel.
const std::string& OptionsParser::Value(const std::string& module, const std::string& option) const {
    auto it = modules_.find(module);
    if (it == modules_.end()) throw kCnnBadModel;
    auto o = it->second->find(option);
    if (o == it->second->end()) throw kCnnBadModel;
    return o->second;
}

// Unreadable text gives 0 instead of an error, and so does a number too large for int. Trailing
// text is ignored: 12px reads as 12.
template <> int OptionsParser::Convert<int>(const std::string& value) {
    std::istringstream s(value);
    int v = 0;
    s >> v;
    return s.fail() ? 0 : v;
}

template <> float OptionsParser::Convert<float>(const std::string& value) {
    std::istringstream s(value);
    float v = 0;
    s >> v;
    return s.fail() ? 0.0f : v;
}

// Cuts at each semicolon and keeps empty pieces: a;b gives two entries, and a; gives a and an
// empty one. An empty value gives an empty list, not one empty entry.
std::vector<std::string> OptionsParser::GetVectorOption(const std::string& module,
                                                        const std::string& option) const {
    const std::string& value = Value(module, option);
    std::vector<std::string> pieces;
    if (value.empty()) return pieces;
    size_t start = 0;
    for (;;) {
        auto sep = value.find(';', start);
        if (sep == std::string::npos) {
            pieces.push_back(value.substr(start));
            break;
        }
        pieces.push_back(value.substr(start, sep - start));
        start = sep + 1;
    }
    return pieces;
}

std::string OptionsParser::FilePath(int module, const std::string& option) const {
    const std::string& file = GetOption<std::string>(module, option);
    if (IsOptionExisted("weightDir")) return GetOption<std::string>("weightDir") + "/" + file;
    return file;
}

// The name is set first because GetVectorOption looks the section up by name, not by position.
// Absent inputs or outputs leave those lists as they were.
void LayerParams::SetParams(const OptionsParser& parser, int module) {
    name = parser.ModuleName(module);
    type = parser.GetOption<std::string>(module, "type");
    if (parser.IsOptionExisted(module, "inputs")) inputs = parser.GetVectorOption(name, "inputs");
    if (parser.IsOptionExisted(module, "outputs")) outputs = parser.GetVectorOption(name, "outputs");
}

void WeightParams::SetParams(const OptionsParser& parser, int module) {
    weights = parser.FilePath(module, "weights");
    if (parser.IsOptionExisted(module, "biases")) biases = parser.FilePath(module, "biases");
}

// Separate height and width win over the single square value. Only the height key is tested, so it
// is taken to come with its width. With neither form the fields keep their earlier values.
void WindowParams::SetParams(const OptionsParser& parser, int module) {
    if (parser.IsOptionExisted(module, "windowHeight")) {
        windowHeight = parser.GetOption<int>(module, "windowHeight");
        windowWidth = parser.GetOption<int>(module, "windowWidth");
    } else if (parser.IsOptionExisted(module, "windowSize")) {
        windowHeight = windowWidth = parser.GetOption<int>(module, "windowSize");
    }
    if (parser.IsOptionExisted(module, "heightStride")) {
        heightStride = parser.GetOption<int>(module, "heightStride");
        widthStride = parser.GetOption<int>(module, "widthStride");
    } else if (parser.IsOptionExisted(module, "windowStride")) {
        heightStride = widthStride = parser.GetOption<int>(module, "windowStride");
    }
}

// The most detailed form wins: four sides, then start and end, then one value for all. Start 0
// with end 1 pads just the right and the bottom.
void PaddingParams::SetParams(const OptionsParser& parser, int module) {
    if (parser.IsOptionExisted(module, "paddingLeft")) {
        paddingLeft = parser.GetOption<int>(module, "paddingLeft");
        paddingRight = parser.GetOption<int>(module, "paddingRight");
        paddingTop = parser.GetOption<int>(module, "paddingTop");
        paddingBottom = parser.GetOption<int>(module, "paddingBottom");
    } else if (parser.IsOptionExisted(module, "paddingStart")) {
        paddingLeft = paddingTop = parser.GetOption<int>(module, "paddingStart");
        paddingRight = paddingBottom = parser.GetOption<int>(module, "paddingEnd");
    } else if (parser.IsOptionExisted(module, "padding")) {
        paddingLeft = paddingRight = paddingTop = paddingBottom = parser.GetOption<int>(module, "padding");
    }
}

void DataLayerParams::SetParams(const OptionsParser& parser, int module) {
    LayerParams::SetParams(parser, module);
    channels = parser.GetOption<int>(module, "channels");
    height = parser.GetOption<int>(module, "height");
    width = parser.GetOption<int>(module, "width");
}

void ConvLayerParams::SetParams(const OptionsParser& parser, int module) {
    LayerParams::SetParams(parser, module);
    WeightParams::SetParams(parser, module);
    WindowParams::SetParams(parser, module);
    PaddingParams::SetParams(parser, module);
    filters = parser.GetOption<int>(module, "filters");
}

void PoolLayerParams::SetParams(const OptionsParser& parser, int module) {
    LayerParams::SetParams(parser, module);
    WindowParams::SetParams(parser, module);
    PaddingParams::SetParams(parser, module);
    poolType = parser.GetOption<std::string>(module, "poolType");
}

void FullConnLayerParams::SetParams(const OptionsParser& parser, int module) {
    LayerParams::SetParams(parser, module);
    WeightParams::SetParams(parser, module);
    filters = parser.GetOption<int>(module, "filters");
}

void NeuronLayerParams::SetParams(const OptionsParser& parser, int module) {
    LayerParams::SetParams(parser, module);
    neuronType = parser.GetOption<std::string>(module, "neuronType");
}

// Of the batch normalisation keys, means is read without a test; the others keep their earlier
// values when absent.
void BatchNormLayerParams::SetParams(const OptionsParser& parser, int module) {
    LayerParams::SetParams(parser, module);
    means = parser.FilePath(module, "means");
    if (parser.IsOptionExisted(module, "variances")) variances = parser.FilePath(module, "variances");
    if (parser.IsOptionExisted(module, "nums")) nums = parser.FilePath(module, "nums");
    if (parser.IsOptionExisted(module, "epsilon")) epsilon = parser.GetOption<float>(module, "epsilon");
}

} // namespace cnn
