// The emitters' view of the game's objects: a world object's frame is its
// entity's, and named objects are found through the open world lookup.

#include "gameplay/objects/WorldEmitterFrames.h"
#include "gameplay/objects/WorldLookup.h"
#include "gameplay/objects/WorldObject.h"

#include <gtest/gtest.h>

namespace {

class OneObjectLookup : public WorldLookup {
public:
    InterfaceWorldObject* findWorldObject(const std::string& name) override
    {
        return name == "meshes_sol" ? object : nullptr;
    }
    InterfaceWorldObject* object = nullptr;
};

} // namespace

TEST(WorldEmitterFrames, AWorldObjectLendsItsEntityAndNamedObjectsAreFound)
{
    WorldObject sun;
    sun.setPosition({3, 40, -2});
    sun.setRotation(quaternionRotationYawPitchRoll(kPi / 2.0f, 0, 0));
    WorldEmitterFrames frames;
    EmitterOwnerFrame frame;
    ASSERT_TRUE(frames.getOwnerFrame(sun, frame));
    EXPECT_EQ(frame.position, Vector3(3, 40, -2));
    EXPECT_NEAR(frame.front.x, 1.0f, 1e-5f); // a quarter turn of yaw looks along +x
    EXPECT_NEAR(frame.right.z, -1.0f, 1e-5f);
    EXPECT_NEAR(frame.up.y, 1.0f, 1e-5f);

    Vector3 where;
    EXPECT_FALSE(frames.findObjectPosition("meshes_sol", where)); // no lookup open
    OneObjectLookup lookup;
    lookup.object = &sun;
    WorldLookup* previous = WorldLookup::get();
    WorldLookup::set(&lookup);
    EXPECT_TRUE(frames.findObjectPosition("meshes_sol", where));
    EXPECT_EQ(where, Vector3(3, 40, -2));
    EXPECT_FALSE(frames.findObjectPosition("luna", where));
    WorldLookup::set(previous);
}
