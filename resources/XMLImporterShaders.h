#pragma once
// Reader of the effect list ".\data\shaders\shaders.xml": each "shader"
// element asks LoadManager for the Shader of its name (loading the file
// "file" from the list's own folder on a miss), each "useMap" after it adds
// a define name the effect understands. Used by the load sequence on the
// main thread; the shaders it asks for load on the loader thread.

#include "engine/xml/XMLImporter.h"

#include <string_view>

class LoadManager;
class LoaderCounter;
class Shader;

class XMLImporterShaders : public XMLImporter {
public:
    XMLImporterShaders(LoadManager& loadManager, LoaderCounter* owner);

private:
    void onShaders(std::string_view element, const XMLAttributes& attributes);
    void onShader(std::string_view element, const XMLAttributes& attributes);
    void onUseMap(std::string_view element, const XMLAttributes& attributes);

    LoadManager& loadManager_;
    LoaderCounter* owner_;
    Shader* current_ = nullptr;
};
