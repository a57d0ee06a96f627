#pragma once

namespace qv::pagegen {

// The --halves mode of the generator's program.
int halvesMain(int argc, char** argv);

} // namespace qv::pagegen
