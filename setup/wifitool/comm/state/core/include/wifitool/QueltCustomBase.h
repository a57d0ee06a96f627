#pragma once

// What a page hands to the operation that follows it: the texts and numbers the user entered,
// filled from the page's controls before the operation starts on its worker thread, which only
// reads them. Every page's own object derives from it.

#include <QString>

#include <cstdint>

class QueltCustomBase {
public:
    virtual ~QueltCustomBase() = default;

    QString theText1, theText2, theText3, theText4, theText5, theText6, theText7, theText8, theText9;
    int64_t theNSInt1 = 0, theNSInt2 = 0, theNSInt3 = 0;
    int64_t theWorkInteger1 = 0;
};
