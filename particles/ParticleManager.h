#pragma once
// The registry of particle types, emitter templates and live emitters.
// Objects never build emitters themselves: they ask for a clone of a named
// template, keep the pointer, and give it back here. Once per step outside
// the menus it updates the active live emitters. Created on first use and
// cleared at exit, emitters before types; main thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

class InterfaceParticleEmitter;
class InterfaceParticleType;

class ParticleManager {
public:
    static ParticleManager* getInstance();
    ParticleManager();
    ~ParticleManager();

    // Keeps the first type of a name and queues it for its draw batch; a
    // later one of a taken name is traced and deleted.
    void addType(std::unique_ptr<InterfaceParticleType> type, const std::string& name);
    InterfaceParticleType* findType(const std::string& name) const;
    // Keeps the first template of a name; a later one is deleted.
    void addEmitterTemplate(InterfaceParticleEmitter* emitter, const std::string& name);
    bool hasEmitterTemplate(const std::string& name) const { return templates.count(name) != 0; }
    // The template of that name, still owned here; null without one.
    InterfaceParticleEmitter* findEmitterTemplate(const std::string& name) const
    {
        auto it = templates.find(name);
        return it == templates.end() ? nullptr : it->second.get();
    }
    // A clone of the named template, live and owned here; null without one.
    InterfaceParticleEmitter* createEmitter(const std::string& name, unsigned count, bool allocate);
    // Both only compare the pointer; an emitter that is not live is ignored.
    void stopEmitter(InterfaceParticleEmitter* emitter);
    void removeEmitter(InterfaceParticleEmitter* emitter);
    // Updates every active live emitter, in creation order.
    void update(float dt);
    // Templates, then live emitters, then types: an emitter gives its pool
    // block back to its type as it goes. Pointers users still hold dangle;
    // stopEmitter and removeEmitter find nothing for them.
    void clear();

    size_t liveCount() const { return liveEmitters.size(); }
    size_t typeCount() const { return types.size(); }
    size_t templateCount() const { return templates.size(); }
    bool isLive(const InterfaceParticleEmitter* emitter) const;

private:
    std::map<std::string, std::unique_ptr<InterfaceParticleType>> types;
    std::map<std::string, std::unique_ptr<InterfaceParticleEmitter>> templates;
    std::vector<std::unique_ptr<InterfaceParticleEmitter>> liveEmitters;
};
