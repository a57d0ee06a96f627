#pragma once

// Reading compiled message catalogues (*.mo), shared by the page generator's text sources.

#include <filesystem>
#include <string>
#include <vector>

namespace qv::pagegen {

// The catalogues (*.mo) in a folder, in the order of their names.
std::vector<std::filesystem::path> catalogueFiles(const std::string& folder);

// The translations of one catalogue, or with `originals` the texts they translate; every plural form
// a text of its own. Empty when the file is not a catalogue.
std::vector<std::string> catalogueTexts(const std::filesystem::path& file, bool originals);

} // namespace qv::pagegen
