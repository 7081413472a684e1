#pragma once
// One subtitle of a plot line: its text, when it begins and how long it
// lasts (seconds from the start of the line), where it stands and its
// colour. A positive duration ends it at begin + duration; a negative one
// holds the whole line at it once it has faded in, until the line is
// stopped; 0 keeps it on screen and the line never finishes by itself.
// Owned by its Plotline.

#include <string>

struct Subtitle {
    enum State { kWaiting = 0, kShown = 1, kDone = 2 };

    std::string text;      // may hold line breaks
    float begin = 0.0f;    // seconds
    float duration = 0.0f; // seconds
    int state = kWaiting;
    float colour[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // alpha, red, green, blue, 0 to 255; the fades drive the alpha
};
