#pragma once
// The menu page the game uses: draws its pictures, buttons and labels, and
// moves the selection and confirms with the keyboard or the pad (W/S or the
// arrows, Space or Enter; a check box also takes the side keys). The pad
// answers the same key codes (its left stick W, A, S, D, its A button Space).
// Main thread only.

#include "render/menu/InterfaceMenu.h"

class Menu : public InterfaceMenu {
public:
    static constexpr const char* kSelectionSound = ".\\data\\sounds\\menuSelection.wav";
    static constexpr const char* kConfirmSound = ".\\data\\sounds\\menuOk.wav";

    explicit Menu(Render* render) : InterfaceMenu(render) { }

    // Pictures, then buttons, then labels, each in list order.
    void draw(ContextRender* context) override;
    // Once per frame while the page is current: the selected button's
    // continuous action, then Up, Down and Confirm, tested in that order.
    void handleInput() override;

private:
    void moveSelection(int step);
};
