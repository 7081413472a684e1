/*
 * Takes ownership of a page's elements, dropping null ones so that loops over the lists can
 * dereference every entry.
 */
#include "render/menu/InterfaceMenu.h"

InterfaceMenu::~InterfaceMenu()
{
    // Left to the members' reverse declaration order, the labels would go before the buttons.
    images.clear();
    buttons.clear();
    labels.clear();
}

void InterfaceMenu::addButton(std::unique_ptr<Button> button)
{
    if (!button)
        return;
    buttons.push_back(std::move(button));
    if (!selected) {
        selected = buttons.back().get();
        selected->setSelected(true);
    }
}

void InterfaceMenu::addLabel(std::unique_ptr<Label> label)
{
    if (label)
        labels.push_back(std::move(label));
}

void InterfaceMenu::addImage(std::unique_ptr<Image> image)
{
    if (image)
        images.push_back(std::move(image));
}
