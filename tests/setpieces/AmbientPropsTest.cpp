// Ambient props: the asteroid's spin and the animated scenery's speed, both
// drawn from the shared generator in their order.
#include "gameplay/objects/AnimatedScenarioObject.h"
#include "gameplay/objects/Asteroid.h"
#include "gameplay/objects/BlackClouds.h"
#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(AmbientProps, AnAsteroidSpinsAtItsDrawnSpeedAboutItsDrawnAxis)
{
    engineSeed(1);
    float draws[4];
    for (float& d : draws)
        d = float(engineRand()) / 32767.0f;
    engineSeed(1);
    Asteroid rock;
    const Vector3 axis = vec3Normalize(Vector3(draws[0] * 2 - 1, draws[1] * 2 - 1, draws[2] * 2 - 1));
    EXPECT_NEAR(vec3Length(rock.getAxis() - axis), 0.0f, 1e-5f);
    EXPECT_NEAR(rock.getAngularSpeed(), draws[3] * 30.0f * 0.017453292f, 1e-6f);
    EXPECT_LE(rock.getAngularSpeed(), 30.0f * 0.017453292f + 1e-6f);

    for (int i = 0; i < 60; ++i)
        rock.update(1.0f / 60.0f);
    // One second: a turn of the angular speed about the axis, which stays put.
    const Quaternion q = rock.getRotation();
    EXPECT_NEAR(2.0f * std::acos(std::fmin(1.0f, std::fabs(q.w))), rock.getAngularSpeed(), 1e-3f);
    const Vector3 turned = quaternionRotate(q, rock.getAxis());
    EXPECT_NEAR(vec3Length(turned - rock.getAxis()), 0.0f, 1e-4f);
}

TEST(AmbientProps, AnimatedSceneryRunsAtItsOwnSpeedAndNeedsNoInstance)
{
    for (int i = 0; i < 20; ++i) {
        AnimatedScenarioObject flag("bandera");
        EXPECT_GE(flag.getSpeedFactor(), 0.5f);
        EXPECT_LE(flag.getSpeedFactor(), 1.0f);
        flag.init(); // no skeletal instance: only the base's
        flag.update(1.0f / 60.0f);
    }
}

TEST(AmbientProps, StormCloudsWithoutTheirTemplatesHaveNoEmittersToSwitch)
{
    BlackClouds clouds;
    clouds.init();
    EXPECT_TRUE(clouds.getEmitters().empty());
    clouds.setEnable(false);
    EXPECT_FALSE(clouds.isEnable());
    clouds.setEnable(true);
    EXPECT_TRUE(clouds.isEnable());
}

} // namespace
