#pragma once
// A table from state name to a member function of the derived class that
// takes the step's time, and one current state. changeState only records the
// name; its handler runs from the next update; a name without a handler
// makes the state step do nothing. Actors derive from it first and from
// Controller or WorldObject second; one init and one update in the actor
// serve both bases, and the actor's update runs runState (or this class's
// update) where it wants the state stepped. Main thread only.

#include <map>
#include <string>

template <class Derived> class FiniteStateMachine {
public:
    using Handler = void (Derived::*)(float dt);

    virtual ~FiniteStateMachine() = default;

    virtual void changeState(const std::string& name)
    {
        currentState = name;
        resolved = false;
    }
    virtual void init() { }
    virtual void update(float dt) { runState(dt); }

    // Adds or replaces the handler of a state.
    void addState(const std::string& name, Handler handler)
    {
        states[name] = handler;
        resolved = false;
    }

    // Runs the current state's handler, if it has one. The handler is looked
    // up once per state change, not every step.
    void runState(float dt)
    {
        if (!resolved) {
            auto it = states.find(currentState);
            currentHandler = it == states.end() ? nullptr : it->second;
            resolved = true;
        }
        if (currentHandler)
            (static_cast<Derived*>(this)->*currentHandler)(dt);
    }

    const std::string& getCurrentState() const { return currentState; }
    bool hasState(const std::string& name) const { return states.count(name) != 0; }

protected:
    std::map<std::string, Handler> states;
    std::string currentState;

private:
    Handler currentHandler = nullptr;
    bool resolved = false;
};
