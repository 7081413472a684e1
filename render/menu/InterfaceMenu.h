#pragma once
// A menu page: its buttons in file order with the one selected, its labels
// and its pictures, all owned. Menu is the one concrete page. Owned by the
// renderer, registered under the page's id. Main thread only.

#include "render/frame/MenuPage.h"
#include "render/menu/Button.h"
#include "render/menu/Image.h"
#include "render/menu/Label.h"

#include <memory>
#include <vector>

class Render;

class InterfaceMenu : public MenuPage {
public:
    explicit InterfaceMenu(Render* render) : render(render) { }
    // Deletes the pictures, then the buttons, then the labels.
    ~InterfaceMenu() override;
    InterfaceMenu(const InterfaceMenu&) = delete;
    InterfaceMenu& operator=(const InterfaceMenu&) = delete;

    // The first button added becomes the selected one.
    void addButton(std::unique_ptr<Button> button);
    void addLabel(std::unique_ptr<Label> label);
    void addImage(std::unique_ptr<Image> image);

    const std::vector<std::unique_ptr<Button>>& getButtons() const { return buttons; }
    const std::vector<std::unique_ptr<Label>>& getLabels() const { return labels; }
    const std::vector<std::unique_ptr<Image>>& getImages() const { return images; }
    Button* getSelected() const { return selected; }
    Render* getRender() const { return render; }

protected:
    Render* render; // not owned
    std::vector<std::unique_ptr<Button>> buttons;
    std::vector<std::unique_ptr<Label>> labels;
    std::vector<std::unique_ptr<Image>> images;
    Button* selected = nullptr; // one of `buttons`; none while the page has no button
};
