// The trigger and camera elements: names, prefixes, the cinematic camera's
// two objects and the controllers each camera type makes.

#include "ImportTestSupport.h"

#include "gameplay/camera/AirshockCameraController.h"
#include "gameplay/camera/CinematicCameraController.h"
#include "gameplay/camera/FixedCameraController.h"
#include "gameplay/camera/TowerCameraController.h"
#include "gameplay/objects/Entity.h"
#include "scene/import/CameraTriggerObjects.h"

#include <cfloat>

using namespace importtest;

namespace {

// Feeds small scene texts to the importer and checks what the trigger and camera elements
// register, most of it in the global trigger and camera managers. Each read passes a section
// offset of 0 0 100, which is added to positions, and the section prefix S_ is put before object
// and camera names but not before trigger names. This helper finds a controller by its full name
// and returns null both when the name is missing and when the controller has another type, so one
// check covers both. Cinematic cameras also leave two objects in the section, while zone cameras
// and triggers leave none in its object list.
template <class T> T* camera(const std::string& name)
{
    return dynamic_cast<T*>(CameraManager::getInstance().getController(name));
}

} // namespace

TEST_F(ImportTest, TriggersKeepTheirPlainNameAndPrefixTheirFatherAndTarget)
{
    // The last three numbers of mtx are the position: 4 0 0 plus the section offset 0 0 100 gives
    // (4, 0, 100).
    readSection(scene("<obj objType=\"trigger\" name=\"tResorte01\" father=\"resorte01\" aabb=\"1 2 1 -1 0 -1\""
                      " mtx=\"1 0 0 0 1 0 0 0 1 4 0 0\"/>"
                      "<obj objType=\"trigger\" name=\"tOff\" target=\"luz01\" enabled=\"0\" aabb=\"0 0 0 1 1 1\"/>"
                      "<obj objType=\"trigger\" name=\"tSinCaja\"/>"
                      "<obj objType=\"trigger\" name=\"tResorte01\" father=\"otro\" aabb=\"0 0 0 1 1 1\"/>"),
                "0 0 100");
    TriggerManager& triggers = TriggerManager::getInstance();
    EXPECT_EQ(triggers.size(), 2u); // no box: no trigger; a taken name keeps the first
    Trigger* spring = triggers.getTrigger("tResorte01");
    ASSERT_NE(spring, nullptr);
    // The father is the first element's; the later element of the same name, with father "otro",
    // did not overwrite it.
    EXPECT_EQ(spring->getFatherName(), "S_resorte01");
    // A missing target becomes the word ERROR with the section prefix, not an empty string, so a
    // test for emptiness would not detect it.
    EXPECT_EQ(spring->getTargetName(), "S_ERROR");
    // This box lists its larger corner first, 1 2 1 and then -1 0 -1, which min and max must
    // reflect.
    EXPECT_EQ(spring->getMin(), Vector3(-1, 0, -1));
    EXPECT_EQ(spring->getMax(), Vector3(1, 2, 1));
    EXPECT_EQ(spring->getPosition(), Vector3(4, 0, 100));
    // Without an enabled attribute a trigger starts enabled; tOff needs its explicit 0.
    EXPECT_TRUE(spring->isEnable());
    Trigger* off = triggers.getTrigger("tOff");
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(off->getTargetName(), "S_luz01");
    EXPECT_FALSE(off->isEnable());
    EXPECT_TRUE(section()->getObjects().empty());
}

TEST_F(ImportTest, ACinematicCameraMakesItsEyeAndTargetObjectsAndStartsOff)
{
    readSection(scene("<obj name=\"roca\" nameMesh=\"a.mesh\"/>"
                      "<obj objType=\"camera\" name=\"camIntro\" fov=\"60\" mtx=\"1 0 0 0 1 0 0 0 1 0 5 -10\""
                      " targetMtx=\"1 0 0 0 1 0 0 0 1 0 0 0\" collisionGroup=\"camera\"/>"
                      "<obj name=\"roca2\" nameMesh=\"a.mesh\"/>"
                      "<obj objType=\"camera\" name=\"camOn\" active=\"1\"/>"),
                "0 0 100");
    auto* intro = camera<CinematicCameraController>("S_camIntro");
    ASSERT_NE(intro, nullptr);
    // Without an active attribute a cinematic camera starts off, whereas the fixed camera in the
    // next test starts on.
    EXPECT_FALSE(intro->isEnabled());
    EXPECT_FLOAT_EQ(intro->getFov(), 60.0f);
    EXPECT_EQ(intro->getName(), "S_camIntro");
    // The file's 0 5 -10 moved by 0 0 100 gives (0, 5, 90). The target's matrix is moved by the
    // same offset.
    EXPECT_EQ(intro->getPosition(), Vector3(0, 5, 90));
    EXPECT_EQ(intro->getTarget(), Vector3(0, 0, 100));
    WorldObject* eye = object("S_camIntro");
    WorldObject* target = object("S_camIntroTarget");
    ASSERT_NE(eye, nullptr);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(eye->getType(), "camera");
    // The first rock takes number 1, so the eye gets 2 and the target 3, and the next rock
    // continues at 4.
    EXPECT_EQ(eye->number, 2);
    EXPECT_EQ(target->number, 3);
    EXPECT_EQ(object("S_roca2")->number, 4); // each cinematic camera takes two numbers
    // The controller uses the entities of the two section objects themselves, not copies of their
    // positions.
    EXPECT_EQ(intro->getEyeNode(), eye->getEntity());
    EXPECT_EQ(intro->getTargetNode(), target->getEntity());
    EXPECT_EQ(target->getPosition(), Vector3(0, 0, 100));
    std::vector<std::string> order; // registered at the back, in file order
    for (const auto& listed : section()->getStaticObjects())
        order.push_back(listed->getName());
    EXPECT_EQ(order, (std::vector<std::string>{"S_roca", "S_camIntro", "S_camIntroTarget", "S_roca2", "S_camOn",
                                               "S_camOnTarget"}));
    // Bodies are built when loading finishes, so the missing body means something only after this
    // call.
    loadAll();
    EXPECT_EQ(eye->getPhysicObject(), nullptr); // a camera element builds no body

    auto* on = camera<CinematicCameraController>("S_camOn");
    ASSERT_NE(on, nullptr);
    EXPECT_TRUE(on->isEnabled());
    // 75 is the field of view used when the element gives none.
    EXPECT_FLOAT_EQ(on->getFov(), 75.0f);
}

TEST_F(ImportTest, ZoneCamerasByTypeWithTheirCentresRadiiAndFlags)
{
    // The capture must exist before the section is read, because the warnings checked at the end
    // are logged during the read.
    platform::LogCapture log;
    readSection(scene("<obj objType=\"camera\" cameraType=\"fixed\" name=\"camFija\" mtx=\"1 0 0 0 1 0 0 0 1 0 2 0\""
                      " targetMtx=\"1 0 0 0 1 0 0 0 1 5 0 0\"/>"
                      "<obj objType=\"camera\" cameraType=\"fixed\" name=\"camFija15\" radius=\"15\" active=\"0\"/>"
                      "<obj objType=\"camera\" cameraType=\"fixedTarget\" name=\"camZona\""
                      " targetMtx=\"1 0 0 0 1 0 0 0 1 5 0 0\" radiusTarget=\"1 0 0 0 1 0 0 0 1 9 0 0\"/>"
                      "<obj objType=\"camera\" cameraType=\"menu\" name=\"camMenu01\" active=\"0\"/>"
                      "<obj objType=\"camera\" cameraType=\"tower\" name=\"CameraTower\" active=\"0\""
                      " targetMtx=\"1 0 0 0 1 0 0 0 1 0 40 0\"/>"
                      "<obj objType=\"camera\" cameraType=\"playerCamera\" name=\"Player_Camera\" radius=\"90\"/>"
                      "<obj objType=\"camera\" cameraType=\"orbit\" name=\"nada\"/>"),
                "0 0 100");
    auto* fixed = camera<FixedCameraController>("S_camFija");
    ASSERT_NE(fixed, nullptr);
    EXPECT_TRUE(fixed->isEnabled());
    // A missing radius becomes the largest float, which in practice leaves the camera's zone
    // without a limit.
    EXPECT_EQ(fixed->getRadius(), FLT_MAX);
    EXPECT_EQ(fixed->getPosition(), Vector3(0, 2, 100));
    EXPECT_EQ(fixed->getTarget(), Vector3(5, 0, 100));
    // With no radiusTarget the zone is centred on the point the camera looks at.
    EXPECT_EQ(fixed->getCentre(), Vector3(5, 0, 100));
    auto* fixed15 = camera<FixedCameraController>("S_camFija15");
    EXPECT_FALSE(fixed15->isEnabled());
    EXPECT_FLOAT_EQ(fixed15->getRadius(), 15.0f);
    auto* zone = camera<FixedCameraController>("S_camZona");
    EXPECT_EQ(zone->getTarget(), Vector3(5, 0, 100));
    EXPECT_EQ(zone->getCentre(), Vector3(9, 0, 100)); // weighs the distance to radiusTarget

    auto* menu = camera<FixedCameraController>("S_camMenu01");
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->isEnabled());
    // A menu camera is a fixed camera that is also entered in the list of random controllers; the
    // other fixed ones here are not.
    EXPECT_EQ(CameraManager::getInstance().getRandomControllers(), (std::vector<CameraController*>{menu}));

    auto* tower = camera<TowerCameraController>("S_CameraTower");
    ASSERT_NE(tower, nullptr);
    EXPECT_FALSE(tower->isEnabled());
    // The file's 0 40 0 plus the offset gives (0, 40, 100); the controller's target then lies 1.1
    // further along x and z.
    EXPECT_EQ(tower->getTarget(), Vector3(1.1f, 40, 101.1f));

    auto* strike = camera<AirshockCameraController>("S_Player_Camera");
    ASSERT_NE(strike, nullptr);
    EXPECT_FLOAT_EQ(strike->getRadius(), 90.0f);
    // The element has no active attribute, yet this type starts off.
    EXPECT_FALSE(strike->isEnabled());

    // An unknown camera type, here orbit, creates no controller.
    EXPECT_EQ(CameraManager::getInstance().getController("S_nada"), nullptr);
    // Two map cameras and the six zone cameras.
    EXPECT_EQ(CameraManager::getInstance().getControllers().size(), 7u);
    EXPECT_TRUE(section()->getObjects().empty());
    // The active ones without a radius take the whole view for good: said.
    EXPECT_TRUE(log.contains("camera S_camFija is active and has no radius"));
    EXPECT_TRUE(log.contains("camera S_camZona is active and has no radius"));
    // Just two qualify: camFija15 and the player camera have a radius, and the menu and tower
    // cameras, which have none, are inactive.
    EXPECT_EQ(log.count("has no radius"), 2u);
}
