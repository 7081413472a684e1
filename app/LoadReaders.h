#pragma once
// The data readers of the load sequence, kept from the sequence until the
// main loop has ended and the window is gone: Game::run holds them and they
// go in the reverse order of their making. Each is made when its step
// comes. Main thread only.

#include <memory>
#include <string_view>

class CXMLParser;
class XMLImporterFonts;
class XMLImporterMap;
class XMLImporterParticlesEmitter;
class XMLImporterParticlesType;
class XMLImporterPlots;
class XMLImporterShaders;
class XMLImporterSounds;
class XMLImporterSplines;
class XMLImporterTextures;
class XMLImporterTutorials;

struct LoadReaders {
    LoadReaders();
    // Reverse order of the members: the reverse of their making.
    ~LoadReaders();
    LoadReaders(const LoadReaders&) = delete;
    LoadReaders& operator=(const LoadReaders&) = delete;

    std::unique_ptr<XMLImporterShaders> shaders;
    std::unique_ptr<XMLImporterFonts> fonts;
    std::unique_ptr<XMLImporterTextures> textures;
    std::unique_ptr<XMLImporterPlots> texts;
    std::unique_ptr<XMLImporterSounds> sounds;
    std::unique_ptr<XMLImporterSplines> splines;
    std::unique_ptr<XMLImporterMap> map;
    std::unique_ptr<XMLImporterParticlesType> particleTypes;
    std::unique_ptr<XMLImporterParticlesEmitter> particleEmitters;
    std::unique_ptr<XMLImporterTutorials> tutorials;
};

// Reads one data file of the sequence; a file that does not read (missing,
// unreadable or malformed) is said once on stderr with its path and the
// reason, and the sequence goes on. False then.
bool readDataFile(CXMLParser& reader, std::string_view path);
// Says on stderr that the reader did not read the file, with its reason.
void reportUnreadFile(const CXMLParser& reader, std::string_view path);
