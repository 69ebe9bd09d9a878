#pragma once

class RZPDFImprint;
class UserDefaults;

// The style a tool's new object starts with: the dash, width, line ends and colours the user
// chose for that tool with nothing selected, kept per palette state in the user defaults (and
// the registered defaults where nothing was chosen). Only what the object has is set, and
// only what the tool keeps: a colour the tool never had leaves the object's own.
class NewObjectStyle
{
public:
    static void apply(RZPDFImprint &imprint, int paletteState, UserDefaults &defaults);
};
