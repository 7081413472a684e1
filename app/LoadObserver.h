#pragma once
// A watcher of the load sequence: told each data file a reader of the
// sequence is given, and each step as it is done, in the sequence's order.
// The game has none unless one is set; the order test records through it.
// Main thread only.

#include <string_view>

enum class LoadStep {
    Shaders = 1,
    Renderer,
    World,
    Fonts,
    Menus,
    ExtraTextures,
    Scripts,
    Cursor,
    Texts,
    Sounds,
    Splines,
    Materials,
    Map,
    DebugPlayer,
    CurrentWorld,
    ScreenEffects,
    // Inside the screen effects: after the god rays, before the anti-aliasing pass.
    RendererInit,
    ParticleTypes,
    EmitterTemplates,
    Tutorials,
    RenderNodes,
    KeyboardSize,
    DebugRenderer,
    OrbitCamera,
    MainLoop,
};

constexpr int kLoadStepCount = static_cast<int>(LoadStep::MainLoop);

class LoadObserver {
public:
    virtual ~LoadObserver() = default;
    // A reader of `step` is about to read `path` (as the sequence passes it).
    virtual void fileGiven(LoadStep step, std::string_view path) = 0;
    virtual void stepDone(LoadStep step) = 0;
};
