/*
 * Presents one SDL game controller as pad slot 0. The constructor starts the controller subsystem
 * if needed and opens the first usable device; hot-plug events then reopen or replace it through
 * openFirst and close. getState polls the open controller, converts it to PadState and advances
 * the packet number when the reading differs from the previous one. Without an open controller,
 * readings fail and vibration is ignored.
 */
#include "platform/input/SdlPad.h"

#include "platform/core/Log.h"

#include <cstring>

namespace platform {

namespace {

struct ButtonBit {
    SDL_GameControllerButton button;
    uint16_t bit;
};

constexpr ButtonBit kButtonBits[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, pad::kDpadUp},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, pad::kDpadDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, pad::kDpadLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, pad::kDpadRight},
    {SDL_CONTROLLER_BUTTON_START, pad::kStart},
    {SDL_CONTROLLER_BUTTON_BACK, pad::kBack},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, pad::kLeftThumb},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, pad::kRightThumb},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, pad::kLeftShoulder},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, pad::kRightShoulder},
    {SDL_CONTROLLER_BUTTON_A, pad::kA},
    {SDL_CONTROLLER_BUTTON_B, pad::kB},
    {SDL_CONTROLLER_BUTTON_X, pad::kX},
    {SDL_CONTROLLER_BUTTON_Y, pad::kY},
};

// Rumble is resent every step; each request lasts a little longer than a
// step so the motors stop by themselves if the game stalls.
constexpr uint32_t kRumbleRequestMs = 250;

} // namespace

SdlPad::SdlPad()
{
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            debugLog("Game controllers unavailable: %s\n", SDL_GetError());
            return;
        }
        // Remembered so that the destructor shuts down the subsystem only if this object started
        // it.
        subsystemStarted_ = true;
    }
    openFirst();
}

SdlPad::~SdlPad()
{
    // The controller must be closed while its subsystem is still running.
    close();
    if (subsystemStarted_)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlPad::openFirst()
{
    // Keeps the controller already in use when another pad is plugged in.
    if (controller_ || !SDL_WasInit(SDL_INIT_GAMECONTROLLER))
        return;
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        if (!SDL_IsGameController(i))
            continue;
        controller_ = SDL_GameControllerOpen(i);
        if (controller_) {
            // Device indices shift as pads come and go. The instance id stays with the opened
            // device and is what a removal event carries.
            instance_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_));
            debugLog("Game pad connected: %s\n",
                     SDL_GameControllerName(controller_) ? SDL_GameControllerName(controller_) : "?");
            return;
        }
    }
}

void SdlPad::close()
{
    if (controller_) {
        SDL_GameControllerClose(controller_);
        controller_ = nullptr;
        instance_ = -1;
    }
}

void SdlPad::handleEvent(const SDL_Event& event)
{
    if (event.type == SDL_CONTROLLERDEVICEADDED) {
        openFirst();
    } else if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
        // Removal of some other pad is ignored. When the open one goes, another attached
        // controller may take over the slot at once.
        if (controller_ && event.cdevice.which == instance_) {
            close();
            openFirst();
        }
    }
}

bool SdlPad::getState(uint32_t userIndex, PadState& out)
{
    // Cleared first so that the failure return below leaves a zeroed reading.
    out = PadState{};
    if (userIndex != 0 || !controller_ || !SDL_GameControllerGetAttached(controller_))
        return false;
    PadState s;
    for (const ButtonBit& entry : kButtonBits) {
        if (SDL_GameControllerGetButton(controller_, entry.button))
            s.buttons |= entry.bit;
    }
    // Triggers are scaled with truncation: 16384 * 255 / 32767 gives 127.
    s.leftTrigger = pad::triggerByte(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    s.rightTrigger = pad::triggerByte(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    s.thumbLX = SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTX);
    s.thumbLY = pad::flipAxis(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTY));
    s.thumbRX = SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_RIGHTX);
    s.thumbRY = pad::flipAxis(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_RIGHTY));
    // The old packet number is copied in so that the comparison sees only differences in the
    // controls. Comparing bytes works because the PadState fields fill 16 bytes without padding; a
    // new field must not introduce any. An unchanged reading keeps its number, a changed one takes
    // the next.
    s.packetNumber = last_.packetNumber;
    if (std::memcmp(&s, &last_, sizeof s) != 0)
        s.packetNumber = ++packet_;
    last_ = s;
    out = s;
    return true;
}

void SdlPad::setVibration(uint32_t userIndex, uint16_t left, uint16_t right)
{
    if (userIndex != 0 || !controller_)
        return;
    // Not every pad rumbles; an unsupported request is not an error.
    SDL_GameControllerRumble(controller_, left, right, (left == 0 && right == 0) ? 0 : kRumbleRequestMs);
}

} // namespace platform
