/*
 * Takes down the data readers in a fixed order, and reads a single data file in such a way that a
 * failure is told to the user and answered with false.
 */
#include "app/LoadReaders.h"

#include "logic/story/XMLImporterPlots.h"
#include "logic/story/XMLImporterTutorials.h"
#include "particles/XMLImporterParticlesEmitter.h"
#include "particles/XMLImporterParticlesType.h"
#include "platform/core/Log.h"
#include "render/effects/XMLImporterFonts.h"
#include "resources/XMLImporterShaders.h"
#include "resources/XMLImporterSounds.h"
#include "resources/XMLImporterTextures.h"
#include "scene/animation/XMLImporterSplines.h"
#include "scene/import/XMLImporterMap.h"

#include <string>

// Defined here because destroying a unique_ptr needs the complete importer types, which the header
// just names.
LoadReaders::LoadReaders() = default;

LoadReaders::~LoadReaders()
{
    tutorials.reset();
    particleEmitters.reset();
    particleTypes.reset();
    map.reset();
    splines.reset();
    sounds.reset();
    texts.reset();
    textures.reset();
    fonts.reset();
    shaders.reset();
}

bool readDataFile(CXMLParser& reader, std::string_view path)
{
    if (reader.parseFile(path))
        return true;
    reportUnreadFile(reader, path);
    return false;
}

void reportUnreadFile(const CXMLParser& reader, std::string_view path)
{
    const std::string& reason = reader.lastError();
    // When the parser gives no reason, the colon is left out too.
    platform::tellUser("Data file " + std::string(path) + " was not read" + (reason.empty() ? "" : ": " + reason));
}
