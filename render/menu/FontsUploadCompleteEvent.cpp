/*
 * Creates, registers and fills each menu page the renderer does not have yet, so running it again
 * leaves existing pages alone.
 */
#include "render/menu/FontsUploadCompleteEvent.h"

#include "render/frame/Render.h"
#include "render/menu/Menu.h"
#include "render/menu/MenuManager.h"
#include "render/menu/XMLImporterMenu.h"

#include <memory>

void FontsUploadCompleteEvent::execute()
{
    if (!renderer)
        return;
    struct PageFile {
        int id;
        const char* path;
    };
    static constexpr PageFile kPages[] = {
        {kPauseMenuId, ".\\data\\menu\\pauseMenu.xml"},
        {kOptionsMenuId, ".\\data\\menu\\optionsMenu.xml"},
        {kCreditsMenuId, ".\\data\\menu\\creditsMenu.xml"},
        {kMainMenuId, ".\\data\\menu\\mainMenu.xml"},
    };
    // Window and context are set once; only the target page changes per file.
    XMLImporterMenu reader;
    reader.setWindow(width, height);
    reader.setContext(context);
    for (const PageFile& file : kPages) {
        if (renderer->getMenu(file.id))
            continue; // built already
        auto page = std::make_unique<Menu>(renderer);
        // Must precede the move below, which leaves page null; the renderer then owns the page
        // being filled.
        reader.setMenu(page.get());
        renderer->addMenu(file.id, std::move(page));
        reader.parseFile(file.path);
    }
}
