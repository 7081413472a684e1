/*
 * Turns the font list into font loads: the constructor registers handlers for the two elements,
 * and open_ carries the state between them, so that a font is requested only while its list is
 * open.
 */
#include "render/effects/XMLImporterFonts.h"

#include "render/frame/Render.h"
#include "resources/LoadManager.h"

XMLImporterFonts::XMLImporterFonts(LoadManager& cache, LoaderCounter* owner, Render* render)
    : cache_(cache), owner_(owner), render_(render)
{
    registerElement("fonts", &XMLImporterFonts::onFonts, &XMLImporterFonts::onFontsEnd);
    registerElement("font", &XMLImporterFonts::onFont);
}

void XMLImporterFonts::onFonts(std::string_view, const XMLAttributes&) { open_ = true; }

void XMLImporterFonts::onFontsEnd(std::string_view) { open_ = false; }

void XMLImporterFonts::onFont(std::string_view, const XMLAttributes& attributes)
{
    if (!open_)
        return;
    FontTTF* font = cache_.getFont(owner_, kFontFolder + getAttributeString(attributes, "file", "ERROR"));
    // Counts without a renderer too, and a repeated file counts again.
    ++count_;
    if (render_)
        render_->addFont(font);
}
