#pragma once

namespace qv::pagegen {

// The scan mode of the qvpagegen tool (argv[1] is the output folder); the program's exit status.
int scanMain(int argc, char** argv);

} // namespace qv::pagegen
