#pragma once
// The renderer that the game owns and the world holds: it draws the
// deferred frame from the camera the camera manager placed.
// Still to come: this holds only what the game shell calls.
// Main thread only.

class InterfaceRender {
public:
    virtual ~InterfaceRender() = default;
    virtual void update(float dt) = 0;
    virtual void render() = 0;
};

class Render : public InterfaceRender {
public:
    void update(float dt) override { (void)dt; }
    void render() override {}
};

class RenderNimbrel : public Render {};
