#pragma once
// The base of the three cannons that fire the girl from one island to the
// next: its full name (for its cinematics and camera) and its force. Owned
// by its section. Main thread only.
//
// Still to come: loading, aiming and firing.

#include "gameplay/objects/WorldObject.h"

#include <string>

class Cannon : public WorldObject {
public:
    Cannon(const std::string& type, const std::string& prefixedName) : WorldObject(type), fullName_(prefixedName) { }
    const std::string& getFullName() const { return fullName_; }

private:
    std::string fullName_;
};
