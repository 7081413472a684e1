#pragma once
// The golem's chains: eight part objects of its section that fade and
// vanish when the golem wakes. Owned by its section. Main thread only.
//
// Still to come: finding the parts and breaking; this keeps their names.

#include "gameplay/objects/WorldObject.h"

#include <array>
#include <string>

class Handcuff : public WorldObject {
public:
    static constexpr int kPartCount = 8;

    // The bare part names "handcuffPartName1" to "handcuffPartName8".
    Handcuff(const std::string& type, const std::array<std::string, kPartCount>& partNames)
        : WorldObject(type), partNames_(partNames)
    {
    }
    const std::array<std::string, kPartCount>& getPartNames() const { return partNames_; }

private:
    std::array<std::string, kPartCount> partNames_;
};
