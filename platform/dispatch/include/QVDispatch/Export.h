#pragma once

// What the dispatch library exports; everything else in it is hidden.
#define QV_DISPATCH_EXPORT __attribute__((visibility("default")))
