/*
 * Turns the elements of a template file into emitters as the parser reports them.
 * particleEmitterStart chooses a kind from the type name, builds the emitter, registers it and,
 * for a point kind, keeps a plain pointer to it in current_. gradientStart empties points_,
 * pointStart appends to it and gradientEnd passes the list to current_. The result therefore hangs
 * on element order, and current_ is usable only as long as the manager keeps that template alive.
 */
#include "particles/XMLImporterParticlesEmitter.h"

#include "engine/xml/XMLAttributes.h"
#include "particles/BasicParticleEmitter.h"
#include "particles/BirdsParticleEmitter.h"
#include "particles/BreezeParticleEmitter.h"
#include "particles/ButterFlyParticleEmitter.h"
#include "particles/CloudsParticleEmitter.h"
#include "particles/FFlyParticleEmitter.h"
#include "particles/HelicalParticleEmitter.h"
#include "particles/HelixParticleEmitter.h"
#include "particles/ParticleManager.h"
#include "particles/ThreadParticleEmitter.h"
#include "particles/VegetationParticleEmitter.h"
#include "particles/ValueErrorReaders.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace {

// The parameters a template file can give a point kind; an attribute a
// kind does not use changes nothing of it.
PointEmitterSettings readSettings(const XMLAttributes& a)
{
    PointEmitterSettings s;
    readValueErrorVec3("force", s.force, a);
    s.billBoard = getAttributeString(a, "billBoard", "false") == "true";
    s.direction = getAttributeVec3(a, "direction", Vector3(0, 1, 0));
    s.emissionRate = getAttributeFloat(a, "emissionRate", 0.1f);
    readValueErrorFloat("inicialSpin", s.inicialSpin, a);
    readValueErrorFloat("liveParticle", s.liveParticle, a);
    s.live = getAttributeFloat(a, "live", 999.0f);
    // Not read from the file: a template sits at the origin.
    s.position = Vector3();
    readValueErrorFloat("speed", s.speed, a);
    readValueErrorFloat("size", s.size, a);
    s.typeEmitter = getAttributeInt(a, "typeEmitter", 0);
    readValueErrorFloat("velSpin", s.velSpin, a);
    s.nparticles = getAttributeInt(a, "nparticles", 1);
    readValueErrorFloat("radiusCircleEmitter", s.radiusCircleEmitter, a);
    s.followEmitter = getAttributeBool(a, "followEmitter", false);
    s.ortientationDirection = getAttributeBool(a, "ortientationDirection", false);
    s.variatonColor = getAttributeBool(a, "variatonColor", false);
    readValueErrorFloat("radiusCone", s.radiusCone, a);
    readValueErrorFloat("speedRotation", s.speedRotation, a);
    s.forceRelative = getAttributeBool(a, "forceRelative", false);
    return s;
}

// A template of a point kind: its type named by particleType, configured.
template <class Kind>
std::unique_ptr<Kind> pointTemplate(unsigned count, const std::string& type, const XMLAttributes& a)
{
    // Returned as the concrete kind, not as the interface, because the caller still needs its
    // gradient side.
    auto e = std::make_unique<Kind>(count, type);
    e->configure(readSettings(a));
    return e;
}

// A ribbon, trail or vegetation template: its type named like the template,
// nothing else read.
template <class Kind>
std::unique_ptr<InterfaceParticleEmitter> lineTemplate(unsigned count, const std::string& name,
                                                       InterfaceParticleType*& type)
{
    auto e = std::make_unique<Kind>(count, name);
    // The type is taken while the concrete kind is known, and is null when the emitter found none
    // under that name; the caller reports that.
    type = e->getParticleType();
    return e;
}

// compare cuts the range at the end of s, so a name shorter than the prefix is simply unequal and
// an empty one matches no prefix used here.
bool startsWith(const std::string& s, std::string_view prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// How a template names a type of the kind, so that the name chooses it.
const char* namingRule(const std::string& kind)
{
    // These texts mirror the tests in particleEmitterStart; a change to how a name chooses its
    // kind there has to be made here too.
    if (kind == "basic")
        return "a basic type's name starts with \"basic\"";
    if (kind == "helical")
        return "a helical type's name starts with \"helical\"";
    if (kind == "birds")
        return "a birds type's name starts with \"birds\"";
    if (kind == "fFly" || kind == "butterFly" || kind == "clouds")
        return "a type of that kind is named exactly like the kind";
    return "a template of that kind names the kind, and its type is named like the template";
}

// "color" is a signed 32-bit decimal; read wide so that the unsigned
// spelling of the same colour works too, and keep the low 32 bits.
uint32_t readColour(const XMLAttributes& a)
{
    // "-1" gives v = 1, then 0 - 1 in 64 bits, whose low half is 0xFFFFFFFF, the same as for
    // "4294967295". Reading stops at the first character that is no digit, and text without digits
    // gives 0.
    const std::string text = getAttributeString(a, "color", "0");
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    uint64_t v = 0;
    // Too many digits wrap around, which is well defined for an unsigned type and leaves the low
    // 32 bits correct.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        v = v * 10 + uint64_t(text[i] - '0');
    return static_cast<uint32_t>(negative ? uint64_t(0) - v : v);
}

} // namespace

XMLImporterParticlesEmitter::XMLImporterParticlesEmitter(ParticleManager& particleManager)
    : particleManager_(particleManager)
{
    setTextWanted(false);
    registerElement("particleEmitter", &XMLImporterParticlesEmitter::particleEmitterStart);
    // The three gradient elements share their handlers; gradientEnd tells them apart by the
    // element name it is given.
    registerElement("color", &XMLImporterParticlesEmitter::gradientStart, &XMLImporterParticlesEmitter::gradientEnd);
    registerElement("size", &XMLImporterParticlesEmitter::gradientStart, &XMLImporterParticlesEmitter::gradientEnd);
    registerElement("initColor", &XMLImporterParticlesEmitter::gradientStart,
                    &XMLImporterParticlesEmitter::gradientEnd);
    registerElement("point", &XMLImporterParticlesEmitter::pointStart);
}

void XMLImporterParticlesEmitter::readAll()
{
    // The result is not looked at, so a file that fails to read does not keep the later ones from
    // being read.
    for (const char* file : kEmitterFiles)
        readFile(file);
}

bool XMLImporterParticlesEmitter::readFile(std::string_view path)
{
    // Set before parsing, because the handlers that run during the parse name the file in their
    // messages.
    file_ = path;
    return parseFile(path);
}

void XMLImporterParticlesEmitter::particleEmitterStart(std::string_view, const XMLAttributes& a)
{
    const std::string type = getAttributeString(a, "particleType", "");
    const std::string name = getAttributeString(a, "name", "");
    // Clamped before the cast: a count of -1 would otherwise become 4294967295.
    const unsigned count = static_cast<unsigned>(std::max(getAttributeInt(a, "numParticules", 0), 0));

    std::unique_ptr<InterfaceParticleEmitter> made;
    GradientOwner* gradients = nullptr;
    InterfaceParticleType* particleType = nullptr;
    std::string typeName = type;
    const char* kind = nullptr; // the kind keyword of the type the template needs
    // A point kind: its type named by particleType, configured from the
    // element, the template gradients land in.
    auto point = [&](auto e) {
        // Both pointers are taken before the move, which leaves e empty. gradients then points
        // into the object that made owns.
        gradients = e.get();
        particleType = e->getParticleType();
        made = std::move(e);
    };
    // The first match wins. "basic", "helical" and "birds" are prefixes, so "basicSmoke" makes a
    // basic emitter whose type is "basicSmoke"; the other keywords must match whole. For the
    // ribbon, trail and vegetation kinds the keyword says only the kind, and the template's own
    // name finds the type.
    if (startsWith(type, "basic")) {
        kind = "basic";
        if (getAttributeBool(a, "lifeInfinity", false))
            point(pointTemplate<BasicParticleEmitterInfinity>(count, type, a));
        else
            point(pointTemplate<BasicParticleEmitter>(count, type, a));
    } else if (type == "threadParticles") {
        kind = "threadParticles";
        made = lineTemplate<ThreadParticleEmitter>(count, name, particleType);
        typeName = name;
    } else if (type == "vegetation") {
        kind = "vegetation";
        made = lineTemplate<VegetationParticleEmitter>(count, name, particleType);
        typeName = name;
    } else if (type == "breeze") {
        kind = "breeze";
        made = lineTemplate<BreezeParticleEmitter>(count, name, particleType);
        typeName = name;
        // Said once in the life of this reader, not once per file.
        if (!saidBreeze_)
            debugLog("Emitter template \"%s\" (%s): breeze ribbons never run; it shows nothing\n", name.c_str(),
                     file_.c_str());
        saidBreeze_ = true;
    } else if (type == "helix") {
        kind = "helix";
        made = lineTemplate<HelixParticleEmitter>(count, name, particleType);
        typeName = name;
    } else if (startsWith(type, "helical")) {
        kind = "helical";
        // Read again because this kind defaults to 100, and count has already turned a missing
        // attribute into 0.
        const unsigned helicalCount = static_cast<unsigned>(std::max(getAttributeInt(a, "numParticules", 100), 0));
        point(pointTemplate<HelicalParticleEmitter>(helicalCount, type, a));
    } else if (type == "fFly") {
        kind = "fFly";
        point(pointTemplate<FFlyParticleEmitter>(count, type, a));
    } else if (type == "butterFly") {
        kind = "butterFly";
        point(pointTemplate<ButterFlyParticleEmitter>(count, type, a));
    } else if (startsWith(type, "birds")) {
        kind = "birds";
        point(pointTemplate<BirdsParticleEmitter>(count, type, a));
    } else if (type == "clouds") {
        kind = "clouds";
        point(pointTemplate<CloudsParticleEmitter>(count, type, a));
    } else {
        // Leaving here keeps current_ as it was, so gradients that follow still go to the point
        // template before this one.
        debugLog("NO LOAD PARTICLE EMITTER name=%s type=%s\n", name.c_str(), type.c_str());
        // The type exists, but its name chooses no kind for the template.
        if (const InterfaceParticleType* named = particleManager_.findType(type); named && !named->getKind().empty())
            debugLog("Emitter template \"%s\" (%s): particle type \"%s\" is a %s type, yet its name chooses no "
                     "kind (%s); the template is left out\n",
                     name.c_str(), filePath().c_str(), type.c_str(), named->getKind().c_str(),
                     namingRule(named->getKind()));
        return;
    }

    // A missing type is only reported; the template is registered all the same, so its name is
    // taken. The two messages separate a type that exists under another kind from one that is not
    // there. kind is set by now, since the one branch that leaves it null has returned.
    if (!particleType) {
        const InterfaceParticleType* named = particleManager_.findType(typeName);
        if (named && !named->getKind().empty() && named->getKind() != kind)
            debugLog("Emitter template \"%s\" (%s): particle type \"%s\" is a %s type, not of the %s kind its name "
                     "chooses; it shows nothing\n",
                     name.c_str(), filePath().c_str(), typeName.c_str(), named->getKind().c_str(), kind);
        else
            debugLog("Emitter template \"%s\" (%s): no particle type \"%s\" of its kind; it shows nothing\n",
                     name.c_str(), file_.c_str(), typeName.c_str());
    }
    if (particleManager_.hasEmitterTemplate(name)) {
        // The first template keeps the name and this one goes, so no
        // gradient may land in it.
        debugLog("Emitter template \"%s\" (%s) is defined again; the first definition stays\n", name.c_str(),
                 file_.c_str());
        // made is destroyed on return, so gradients must not outlive this call. With current_
        // null, gradientEnd drops the points of the elements that follow.
        if (gradients)
            current_ = nullptr;
        return;
    }
    // release hands the emitter over without destroying it, so gradients still points to a live
    // object when it is stored below.
    particleManager_.addEmitterTemplate(made.release(), name);
    if (gradients) {
        current_ = gradients;
        currentName_ = name;
    }
}

void XMLImporterParticlesEmitter::gradientStart(std::string_view, const XMLAttributes&) { points_.clear(); }

void XMLImporterParticlesEmitter::gradientEnd(std::string_view element)
{
    if (current_) {
        // A short gradient is reported but still passed on, even with no points at all.
        if (points_.size() < 2)
            debugLog("Emitter template \"%s\" (%s): the %.*s gradient has %d point(s); it needs two\n",
                     currentName_.c_str(), file_.c_str(), int(element.size()), element.data(), int(points_.size()));
        // Only three elements are registered with this handler, so whatever is neither "size" nor
        // "initColor" is "color".
        const GradientKind kind = element == "size"        ? GradientKind::Size
                                  : element == "initColor" ? GradientKind::InitColor
                                                           : GradientKind::Color;
        current_->setGradient(kind, points_);
    }
    points_.clear();
}

void XMLImporterParticlesEmitter::pointStart(std::string_view, const XMLAttributes& a)
{
    ControlPoint p;
    p.colour = readColour(a);
    p.aplha = getAttributeFloat(a, "aplha", 0.0f);
    p.percent = getAttributeFloat(a, "percent", 0.0f);
    // Points keep their file order; they are not sorted by percent here.
    points_.push_back(p);
}
