#include "render/menu/MenuManager.h"

#include "render/menu/MenuMode.h"

void MenuManager::pushMenu(int id)
{
    if (stack_.empty() && id != kMainMenuId && game_)
        game_->setMenuMode(true);
    stack_.push_back(id);
}

void MenuManager::popMenu()
{
    if (stack_.empty())
        return;
    stack_.pop_back();
    if (stack_.empty() && game_)
        game_->setMenuMode(false);
}
