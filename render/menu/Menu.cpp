/*
 * Draws a page's elements and turns one frame's key presses into selection moves and a
 * confirmation. The selected pointer and the buttons' own flags are changed together in
 * moveSelection, so drawing and input agree on the selection.
 */
#include "render/menu/Menu.h"

#include "engine/input/InputManager.h"
#include "engine/sound/SoundManager.h"
#include "platform/input/VirtualKeys.h"

#include <cstddef>

namespace {
constexpr uint32_t kKeyW = 0x57;
constexpr uint32_t kKeyS = 0x53;
constexpr uint32_t kKeyA = 0x41;
constexpr uint32_t kKeyD = 0x44;
} // namespace

void Menu::draw(ContextRender* context)
{
    (void)context; // the elements draw with the current context
    for (const auto& image : images)
        image->draw();
    for (const auto& button : buttons)
        button->draw();
    for (const auto& label : labels)
        label->draw();
}

// Needs a non-empty list and a selected button, which handleInput checks first. With three
// buttons, up from 0 wraps to 2 and down from 2 gives 3 % 3 = 0.
void Menu::moveSelection(int step)
{
    SoundManager::getInstance().playStream(kSelectionSound);
    const size_t count = buttons.size();
    size_t at = 0;
    while (at < count && buttons[at].get() != selected)
        ++at;
    // Cleared before the new one is set: with a single button both are the same, and it must end
    // up selected.
    selected->setSelected(false);
    at = step < 0 ? (at == 0 ? count - 1 : at - 1) : (at + 1) % count;
    selected = buttons[at].get();
    selected->setSelected(true);
}

void Menu::handleInput()
{
    if (buttons.empty() || !selected)
        return;
    InputManager& input = InputManager::getInstance();

    // Runs before any move, so it acts on the button selected when the frame began.
    if (Action* action = selected->getAction(); action && action->isContinuous())
        action->execute();

    if (input.isKeyPressed(kKeyW) || input.isKeyPressed(platform::vk::kUp))
        moveSelection(-1);
    if (input.isKeyPressed(kKeyS) || input.isKeyPressed(platform::vk::kDown))
        moveSelection(1);

    // Read after the moves, so Down and Space in one frame confirm the newly selected button.
    bool confirm = input.isKeyPressed(platform::vk::kSpace) || input.isKeyPressed(platform::vk::kReturn);
    if (!confirm && selected->getKind() == kButtonKindCheckBox)
        confirm = input.isKeyPressed(kKeyA) || input.isKeyPressed(platform::vk::kLeft) || input.isKeyPressed(kKeyD) ||
                  input.isKeyPressed(platform::vk::kRight);
    if (confirm) {
        SoundManager::getInstance().playStream(kConfirmSound);
        selected->execute();
    }
}
