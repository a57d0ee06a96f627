#pragma once

namespace qv::pagegen {

// The --book mode of the generator's program.
int bookMain(int argc, char** argv);

} // namespace qv::pagegen
