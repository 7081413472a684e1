/*
 * Wraps one SDL window whose handle doubles as the open flag: creation replaces any earlier
 * window, and destruction clears the handle so it can be repeated.
 */
#include "platform/window/Window.h"

#include "platform/window/Video.h"

#include <SDL.h>

namespace platform {

Window::~Window() { destroy(); }

bool Window::create(const std::string& title, int width, int height, bool fullscreen, std::string* error)
{
    // The old window goes first, so a failed create leaves none open.
    destroy();
    if (!initVideo(error))
        return false;
    // SDL reads these attributes when the window is created, so they must precede it.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS;
    if (fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN;
    SDL_Window* w = SDL_CreateWindow(title.c_str(), 0, 0, width, height, flags);
    // The retry clears just the full screen bit, keeping the window hidden, borderless and OpenGL
    // capable.
    if (!w && fullscreen) // some window systems refuse a mode change; borderless at the size will do
        w = SDL_CreateWindow(title.c_str(), 0, 0, width, height, flags & ~Uint32(SDL_WINDOW_FULLSCREEN));
    if (!w) {
        if (error)
            *error = SDL_GetError();
        return false;
    }
    handle_ = w;
    // These are the requested sizes, not ones read back from SDL, and they keep their values after
    // destroy().
    width_ = width;
    height_ = height;
    return true;
}

void Window::show()
{
    if (handle_) {
        SDL_ShowWindow(static_cast<SDL_Window*>(handle_));
        SDL_RaiseWindow(static_cast<SDL_Window*>(handle_));
    }
}

void Window::destroy()
{
    if (handle_) {
        SDL_DestroyWindow(static_cast<SDL_Window*>(handle_));
        handle_ = nullptr;
    }
}

} // namespace platform
