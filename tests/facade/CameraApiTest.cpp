// The camera methods of the script facade: by name (the active name finds
// the active controller), names that name nothing, the field of view in
// degrees, the collision flag and the random menu camera.
#include "FacadeFixture.h"

#include "gameplay/camera/CameraManager.h"
#include "gameplay/camera/FixedCameraController.h"
#include "platform/core/Log.h"

#include <memory>

namespace {

// The camera manager is a singleton and outlives each test, so it is emptied before and after.
// Every test starts with a fresh camera and no controllers.
class CameraApiTest : public FacadeTest {
protected:
    void SetUp() override
    {
        FacadeTest::SetUp();
        cameras().clear();
        cameras().setCamera(
            std::make_unique<Camera>(75.0f, 1280, 720, 0.1f, 3950.0f, Vector3(), Vector3(), Vector3(), 0.35f));
    }
    void TearDown() override
    {
        cameras().clear();
        FacadeTest::TearDown();
    }
    static CameraManager& cameras() { return CameraManager::getInstance(); }
    static FixedCameraController* add(const std::string& name, const Vector3& eye, bool random = false)
    {
        auto c = std::make_unique<FixedCameraController>(Vector3(0, 0, 0), eye, Vector3(), 10.0f);
        // The manager takes ownership, so the raw pointer is kept from before the move. It is
        // valid until the manager is cleared in TearDown.
        FixedCameraController* raw = c.get();
        if (random)
            cameras().addRandomController(name, std::move(c));
        else
            cameras().addController(name, std::move(c));
        return raw;
    }
};

TEST_F(CameraApiTest, ControllersByName)
{
    FixedCameraController* orbit = add("controler_camera_orbit", Vector3(0, 2, 8));
    cameras().setActiveController("controler_camera_orbit");
    FixedCameraController* zone = add("S_zone", Vector3(5, 5, 5));

    // One name is the active controller and the other is merely registered; both must be found.
    run("lm:setActiveCamera('controler_camera_orbit', false); lm:setActiveCamera('S_zone', false)");
    EXPECT_FALSE(orbit->isEnabled());
    EXPECT_FALSE(zone->isEnabled());

    // The controller was just disabled, yet forcing its position still moves the camera to its eye
    // point.
    run("lm:forceCameraPosition('S_zone')");
    EXPECT_EQ(cameras().getCamera()->getPosition(), Vector3(5, 5, 5));

    platform::LogCapture log;
    // The closing record call proves that three unknown names in a row neither stop the script nor
    // raise an exception.
    run("lm:setActiveCamera('S_missing', true); lm:forceCameraPosition('S_gone'); "
        "lm:resetCameraController('S_none'); record('went on')");
    EXPECT_EQ(global("ran"), "went on");
    EXPECT_TRUE(log.contains("S_missing"));
    EXPECT_TRUE(log.contains("S_gone"));
    EXPECT_TRUE(log.contains("S_none"));
    EXPECT_FALSE(log.contains("SLB Exception"));
    // The camera stays where S_zone put it.
    EXPECT_EQ(cameras().getCamera()->getPosition(), Vector3(5, 5, 5));
}

TEST_F(CameraApiTest, FieldOfViewCollisionAndMenuMode)
{
    run("lm:setCameraFov(75)");
    // Scripts pass degrees and the camera stores radians: 75 * pi / 180 = 1.3089969.
    EXPECT_FLOAT_EQ(cameras().getCamera()->getFov(), 1.3089969f);
    run("lm:setCameraCollision(true)");
    EXPECT_TRUE(cameras().getCamera()->isCollisionEnabled());
    run("lm:setCameraCollision(false)");
    EXPECT_FALSE(cameras().getCamera()->isCollisionEnabled());

    run("lm:setMenuMode(true)"); // no menu cameras: nothing
    // With a single menu camera registered, the random choice has only one possible result.
    FixedCameraController* menu = add("S_menu", Vector3(1, 2, 3), true);
    // Switched off first, so that the check below shows that menu mode enabled it.
    menu->setActive(false);
    run("lm:setMenuMode(true)");
    EXPECT_TRUE(menu->isEnabled());
    EXPECT_EQ(cameras().getCamera()->getPosition(), Vector3(1, 2, 3));
    run("lm:setMenuMode(false)");
    EXPECT_FALSE(menu->isEnabled());
}

} // namespace
