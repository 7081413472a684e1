#pragma once
// Reads the tutorial file into TutorialManager: "tutorial" (the frame
// duration and the fades), "sequence" (made at its start tag, stored at its
// end tag; a later one of an id replaces the earlier), its "anim"s and their
// "animTrack"s, each joining the most recent of its owner kind. An anim before
// any sequence, or a track before any anim, is ignored. Sprite sheets are
// only looked up in the texture cache. A local of the load sequence; main
// thread.

#include "engine/xml/XMLImporter.h"

#include <memory>

class TutorialManager;
class TutorialSequence;

class XMLImporterTutorials : public XMLImporter {
public:
    static constexpr const char* kTutorialFile = ".\\data\\tutorials\\tutorial.xml";

    // `manager` null: the game's.
    explicit XMLImporterTutorials(TutorialManager* manager = nullptr);
    ~XMLImporterTutorials() override;

private:
    void onTutorial(std::string_view element, const XMLAttributes& attributes);
    void onSequence(std::string_view element, const XMLAttributes& attributes);
    void onSequenceEnd(std::string_view element);
    void onAnim(std::string_view element, const XMLAttributes& attributes);
    void onAnimTrack(std::string_view element, const XMLAttributes& attributes);

    TutorialManager* manager_;
    std::unique_ptr<TutorialSequence> current_; // until its end tag
    TutorialSequence* last_ = nullptr;          // the most recent sequence, read or stored
};
