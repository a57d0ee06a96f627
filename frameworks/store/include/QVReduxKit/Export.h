#pragma once

// Symbols of the state-store library that other binaries may use. Class templates carry it too, so
// that their type information is shared between the library and its users (dynamic_cast of actions
// and listeners across the library boundary).
#define QVREDUX_EXPORT __attribute__((visibility("default")))
