#pragma once
// A screen effect: a timed full-screen pass over the finished frame,
// registered with the renderer under a name and switched on and off by
// name. The renderer owns every registered effect. Main thread only.
//
// Still to come: the timing, the serial id and the drawing; this keeps the
// start time the renderer's activation stamps.

class Effect {
public:
    virtual ~Effect() = default;

    // Seconds on the renderer's clock when the effect was last activated.
    float getStart() const { return start; }
    void setStart(float seconds) { start = seconds; }

protected:
    float start = 0.0f;
};
