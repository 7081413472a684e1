#pragma once
// Reader of the emitter template files: each "particleEmitter" element
// builds one template of the kind its "particleType" names and registers it
// by name with ParticleManager; the "color", "size" and "initColor" elements
// after it give the last point-kind template its gradients. One reader reads
// the thirteen files in turn at load, so the template a gradient lands in
// carries from one file to the next: a gradient after a ribbon, trail or
// vegetation template fills the point template read before it. Main thread.

#include "engine/xml/XMLImporter.h"
#include "particles/ControlPoint.h"
#include "particles/GradientOwner.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

class ParticleManager;

class XMLImporterParticlesEmitter : public XMLImporter {
public:
    // The template files the load sequence reads, in this order.
    static constexpr std::array<const char*, 13> kEmitterFiles = {
        ".\\data\\particles\\particleEmitter.xml", ".\\data\\particles\\particleTypesEmitter.xml",
        ".\\data\\particles\\emitter_luz1.xml",    ".\\data\\particles\\emitter_luz2.xml",
        ".\\data\\particles\\emitter_luz3.xml",    ".\\data\\particles\\emitter_luz4.xml",
        ".\\data\\particles\\emitter_luz5.xml",    ".\\data\\particles\\emitter_luz6.xml",
        ".\\data\\particles\\emitter_luz7.xml",    ".\\data\\particles\\emitter_luz8.xml",
        ".\\data\\particles\\emitter_fFly.xml",    ".\\data\\particles\\emitter_butterFly.xml",
        ".\\data\\particles\\emitter_cannon.xml",
    };

    explicit XMLImporterParticlesEmitter(ParticleManager& particleManager);

    // Reads every file of kEmitterFiles in order.
    void readAll();
    // Reads one template file; false when it did not read (lastError says why).
    bool readFile(std::string_view path);

    void particleEmitterStart(std::string_view element, const XMLAttributes& attributes);
    void gradientStart(std::string_view element, const XMLAttributes& attributes);
    void gradientEnd(std::string_view element);
    void pointStart(std::string_view element, const XMLAttributes& attributes);

private:
    ParticleManager& particleManager_;
    std::vector<ControlPoint> points_;
    GradientOwner* current_ = nullptr; // the point-kind template gradients land in; owned by the manager
    std::string currentName_;
    std::string file_; // the file being read, for the trace
    bool saidBreeze_ = false;
};
