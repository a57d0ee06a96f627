// The sub-modules linked into the library (language, binarisation, table), bound into the name
// tables of the compatibility layer so that GetProcAddress finds their functions.
#pragma once

namespace glyphread::modules {

// Binds every linked module's functions; binding again changes nothing.
void bindLinkedModules();

} // namespace glyphread::modules
