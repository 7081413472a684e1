/*
 * Opens a graphics device on the window it takes over, and at the end stops the worker threads,
 * empties the resource cache and releases the device before the window it was opened on.
 */
#include "app/App.h"

#include "app/Window.h"
#include "engine/input/InputManager.h"
#include "resources/LoadManager.h"
#include "engine/loading/ThreadsManager.h"
#include "render/device/ContextRender.h"
#include "render/device/ScreenTargets.h"

App::App() = default;

bool App::init(std::unique_ptr<Window> window, std::string* error)
{
    window_ = std::move(window);
    context_ = std::make_unique<ContextRender>();
    gpu::DeviceWindow target;
    target.nativeWindow = window_->native().nativeHandle();
    target.width = window_->getWidth();
    target.height = window_->getHeight();
    target.fullScreen = window_->isFullScreen();
    // A failed device returns here with window_ and context_ still set and the input manager not
    // given this window; the destructor deals with both members.
    if (!context_->createDevice(target, gpu::Backend::GL, error))
        return false;
    InputManager::getInstance().setWindow(&window_->native());
    return true;
}

App::~App()
{
    releaseScreenTargets();
    // No task runs after this; then the caches it filled can go.
    ThreadsManager::getInstance().deleteThreads();
    LoadManager::getInstance().clear();
    if (context_)
        context_->release();
    context_.reset();
    window_.reset();
    InputManager::getInstance().release();
}
