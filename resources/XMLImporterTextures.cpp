/*
 * Requests each listed picture from the cache as a texture or a cube map and passes the result to
 * the upload list, if there is one. The end of "extra" sets closed_, which nothing here resets, so
 * one reader serves one list.
 */
#include "resources/XMLImporterTextures.h"

#include "resources/LoadManager.h"
#include "resources/PendingTextureList.h"
#include "render/device/CubeMap.h"
#include "render/device/Texture.h"

XMLImporterTextures::XMLImporterTextures(LoadManager& cache, LoaderCounter* owner, PendingTextureList* uploads)
    : cache_(cache), owner_(owner), uploads_(uploads)
{
    registerElement<XMLImporterTextures>("extra", nullptr, &XMLImporterTextures::onExtraEnd);
    registerElement("texture", &XMLImporterTextures::onTexture);
    // Both elements share onTexture, which tells them apart by the element name.
    registerElement("cube", &XMLImporterTextures::onTexture);
}

void XMLImporterTextures::onExtraEnd(std::string_view) { closed_ = true; }

void XMLImporterTextures::onTexture(std::string_view element, const XMLAttributes& attributes)
{
    if (closed_)
        return;
    const std::string path = baseDirectory() + getAttributeString(attributes, "name", "ERROR");
    InterfaceTexture* texture = nullptr;
    if (element == "cube")
        texture = cache_.getCubeMap(owner_, path);
    else
        texture = cache_.getTexture(owner_, path);
    if (uploads_)
        uploads_->addTexture(texture);
}
