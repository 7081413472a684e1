// The camera's matrices against hand-computed right-handed look-at,
// perspective and orthographic results (row vectors, clip depth 0..1), the
// derived basis and angles, and the position path with and without a
// collision sphere.

#include "engine/physics/KinematicObject.h"
#include "engine/physics/PhysicsManager.h"
#include "gameplay/camera/Camera.h"
#include "render/frame/CameraView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr float kPiF = std::numbers::pi_v<float>;

// Compares entry by entry with an absolute tolerance, since the matrices come from float
// trigonometry. The message names the row and column that differ.
void expectMatrix(const Matrix& got, const Matrix& want, const char* what)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(got.m[r][c], want.m[r][c], 1e-5f) << what << " [" << r << "][" << c << "]";
}

void expectVector(const Vector3& got, const Vector3& want, const char* what)
{
    EXPECT_NEAR(got.x, want.x, 1e-6f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-6f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-6f) << what;
}

// Clip coordinates of a world point through the camera, divided by w.
Vector4 project(const CameraView& camera, const Vector3& p)
{
    // The point is a row vector on the left of the matrix. The returned w is the one before the
    // division, and it must not be zero, so with a perspective camera the point may not lie in the
    // plane of the eye.
    Vector4 c = vec4Transform(Vector4(p.x, p.y, p.z, 1.0f), camera.getViewProjection());
    return Vector4(c.x / c.w, c.y / c.w, c.z / c.w, c.w);
}

} // namespace

TEST(CameraTest, ThePerspectiveFormMatchesTheHandComputedMatrices)
{
    // 75 degrees over 1280 x 720, eye on +z looking at the origin.
    CameraView camera(75.0f, 1280, 720, 0.1f, 3950.0f, {0, 0, 5}, {0, 0, 0}, {0, 1, 0});
    EXPECT_FLOAT_EQ(camera.getAspect(), 1.7777778f);
    EXPECT_FLOAT_EQ(camera.getFov(), 75.0f * kPiF / 180.0f);
    // The vertical scale is one over the tangent of half the field of view. The horizontal one is
    // that divided by the aspect: 1.3032 / 1.7778 = 0.7331.
    const float ys = 1.0f / std::tan(37.5f * kPiF / 180.0f); // 1.3032254
    const float xs = ys / (1280.0f / 720.0f);
    const float zn = 0.1f, zf = 3950.0f;
    // With these planes the depth terms are about -1.0000253 and -0.1000025. The -1 in the third
    // row makes w the distance in front of the eye, since the view looks along -z.
    expectMatrix(camera.getProjection(),
                 Matrix(xs, 0, 0, 0, 0, ys, 0, 0, 0, 0, zf / (zn - zf), -1, 0, 0, zn * zf / (zn - zf), 0),
                 "projection");
    // z = (0,0,1), x = (1,0,0), y = (0,1,0); translation (0, 0, -5).
    expectMatrix(camera.getView(), Matrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1), "view");
    expectVector(camera.getFront(), {0, 0, -1}, "front");
    // This vector is the opposite of the view matrix's x axis, which is (1, 0, 0) here. Code that
    // moves the camera sideways has to take the sign into account.
    expectVector(camera.getRight(), {-1, 0, 0}, "right = up x front");
    expectVector(camera.getViewUp(), {0, 1, 0}, "viewUp = front x right");
    // Yaw is counted from +z, so looking along -z is half a turn.
    EXPECT_NEAR(camera.getYaw(), kPiF, 1e-6f);
    EXPECT_NEAR(camera.getPitch(), 0.0f, 1e-6f);

    // The product maps the near plane to depth 0, the far plane to 1 and
    // the top of the field of view to y = 1.
    EXPECT_NEAR(project(camera, {0, 0, 5 - zn}).z, 0.0f, 1e-5f);
    EXPECT_NEAR(project(camera, {0, 0, 5 - zf}).z, 1.0f, 1e-5f);
    // The point is 4 in front of the eye and 4 * tan(37.5 degrees) = 3.07 up, which is the upper
    // edge of the view at that distance.
    EXPECT_NEAR(project(camera, {0, 4 * std::tan(37.5f * kPiF / 180.0f), 1}).y, 1.0f, 1e-5f);
}

TEST(CameraTest, LookingStraightDownGivesYawZeroAndPitchMinusHalfPi)
{
    // The up vector is +z because +y would be parallel to the view direction and their cross
    // product would vanish.
    CameraView camera(60.0f, 512, 512, 0.1f, 25.0f, {0, 10, 0}, {0, 0, 0}, {0, 0, 1});
    // z = (0,1,0), x = up x z = (-1,0,0), y = z x x = (0,0,1).
    expectMatrix(camera.getView(), Matrix(-1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, -10, 1), "view");
    expectVector(camera.getFront(), {0, -1, 0}, "front");
    // The front vector has no horizontal part to take an angle from. Yaw must then come out as
    // exactly zero.
    EXPECT_EQ(camera.getYaw(), 0.0f);
    EXPECT_NEAR(camera.getPitch(), -kPiF / 2, 1e-6f);
}

TEST(CameraTest, AnEyeOnItsTargetGivesAZeroBasisWithoutNaN)
{
    // The render camera as the map reader makes it: everything zero.
    CameraView camera(75.0f, 1280, 720, 0.1f, 3950.0f, {}, {}, {});
    // Eye and target coincide, so the view direction has length zero. Normalising it by plain
    // division would give NaN, and the basis has to stay zero instead.
    for (const Vector3* v : {&camera.getFront(), &camera.getRight(), &camera.getViewUp()})
        expectVector(*v, {0, 0, 0}, "basis");
    EXPECT_EQ(camera.getYaw(), 0.0f);
    EXPECT_EQ(camera.getPitch(), 0.0f);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            EXPECT_FALSE(std::isnan(camera.getView().m[r][c]));
            EXPECT_FALSE(std::isnan(camera.getViewProjection().m[r][c]));
        }
}

TEST(CameraTest, TheOrthographicFormKeepsNoLensAndSetOrthographicLeavesItAlone)
{
    // The scales are 2 / 100 and 2 / 50. Both depth terms are -0.1, from 1 / (1 - 11) for the
    // planes 1 and 11.
    CameraView camera(100, 50, 1.0f, 11.0f, {0, 0, 5}, {0, 0, 0}, {0, 1, 0});
    EXPECT_EQ(camera.getFov(), 0.0f);
    EXPECT_EQ(camera.getAspect(), 0.0f);
    expectMatrix(camera.getProjection(), Matrix(0.02f, 0, 0, 0, 0, 0.04f, 0, 0, 0, 0, -0.1f, 0, 0, 0, -0.1f, 1),
                 "ortho");
    // The box is 100 by 50, so its corner is at (50, 25). At z = 4 the point lies on the near
    // plane, one unit from the eye.
    EXPECT_NEAR(project(camera, {50, 25, 4}).x, 1.0f, 1e-6f) << "the box edge is the clip edge";
    EXPECT_NEAR(project(camera, {50, 25, 4}).y, 1.0f, 1e-6f);

    CameraView lens(40.0f, 512, 512, 0.1f, 25.0f, {0, 0, 5}, {0, 0, 0}, {0, 1, 0});
    // The camera was built with a perspective lens. The call replaces the near and far planes but
    // leaves the field of view and the aspect as the constructor set them.
    lens.setOrthographic(10, 10, 2, 30);
    EXPECT_FLOAT_EQ(lens.getFov(), 40.0f * kPiF / 180.0f);
    EXPECT_FLOAT_EQ(lens.getAspect(), 1.0f);
    EXPECT_FLOAT_EQ(lens.getNearPlane(), 2.0f);
    EXPECT_FLOAT_EQ(lens.getFarPlane(), 30.0f);
}

TEST(CameraTest, SetFovChangesTheProjectionAndTheProductButNotTheView)
{
    CameraView camera(75.0f, 1280, 720, 0.1f, 3950.0f, {3, 4, 5}, {0, 1, 0}, {0, 1, 0});
    // Both are copies, because setFov rewrites the camera's matrices and a reference would follow
    // the change.
    const Matrix view = camera.getView();
    const Matrix before = camera.getViewProjection();
    // setFov takes radians, whereas the constructor takes degrees.
    camera.setFov(30.0f * kPiF / 180.0f);
    expectMatrix(camera.getView(), view, "view kept");
    EXPECT_FLOAT_EQ(camera.getAspect(), 1280.0f / 720.0f);
    EXPECT_FLOAT_EQ(camera.getNearPlane(), 0.1f);
    EXPECT_FLOAT_EQ(camera.getFarPlane(), 3950.0f);
    // One over the tangent of 15 degrees, about 3.732.
    EXPECT_NEAR(camera.getProjection().m[1][1], 1.0f / std::tan(15.0f * kPiF / 180.0f), 1e-5f);
    expectMatrix(camera.getViewProjection(), camera.getView() * camera.getProjection(), "product rebuilt");
    EXPECT_NE(camera.getViewProjection().m[1][1], before.m[1][1]);
}

class CameraCollisionTest : public ::testing::Test {
protected:
    // The physics manager is shared by the whole process, so its state is dropped before the next
    // test can see it.
    void TearDown() override { PhysicsManager::getInstance().reset(); }
};

TEST_F(CameraCollisionTest, WithoutABodyThePositionIsExactlyWhatWasGivenWhateverTheFlag)
{
    Camera camera(75.0f, 1280, 720, 0.1f, 3950.0f, {}, {}, {}, 0.35f);
    EXPECT_FALSE(camera.isCollisionEnabled());
    EXPECT_EQ(camera.getCollisionRadius(), 0.35f);
    // Enabling collision without having created a body must not hold the position back. The
    // comparison is exact, as the given position is to be stored without any arithmetic.
    for (bool flag : {false, true}) {
        camera.setCollisionEnabled(flag);
        camera.setPosition({1.25f, -7.5f, 3.0f});
        EXPECT_EQ(camera.getPosition(), Vector3(1.25f, -7.5f, 3.0f));
        EXPECT_EQ(camera.getEyePosition(), Vector3(1.25f, -7.5f, 3.0f));
        camera.lookAt({2, 2, 2}, {0, 0, 0}, {0, 1, 0});
        EXPECT_EQ(camera.getPosition(), Vector3(2, 2, 2));
    }
    camera.placeCollision({9, 9, 9}); // no body: nothing
    EXPECT_EQ(camera.getPosition(), Vector3(2, 2, 2));
    EXPECT_EQ(camera.getCollisionBody(), nullptr);
}

TEST_F(CameraCollisionTest, WithABodyTheEyeWaitsForThePhysicsStep)
{
    PhysicsManager::getInstance().reset();
    // The camera is held by pointer so that it can be destroyed in the middle of the test, before
    // the physics step at the end.
    auto camera = std::make_unique<Camera>(75.0f, 1280, 720, 0.1f, 3950.0f, Vector3(0, 5, 0), Vector3(0, 0, 0),
                                           Vector3(0, 0, 1), 0.35f);
    camera->createCollision();
    KinematicObject* body = camera->getCollisionBody();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->getGroup(), Camera::kCollisionGroup);
    EXPECT_EQ(body->getMask(), 0);
    camera->setCollisionEnabled(true);
    // With a body and collision enabled, lookAt asks for the new eye but the position stays at y =
    // 5 until physics moves the body. placeCollision below skips that wait and takes effect at
    // once.
    camera->lookAt({0, 8, 0}, {0, 0, 0}, {0, 0, 1});
    expectVector(camera->getPosition(), {0, 5, 0}, "the body has not walked yet");
    camera->placeCollision({1, 5, 0});
    expectVector(camera->getPosition(), {1, 5, 0}, "placed");
    camera.reset(); // hands the body back
    // Stepping physics after the camera is gone shows that its body is no longer registered. A
    // body left behind would be touched here after its owner's end.
    PhysicsManager::getInstance().update(1.0f / 60.0f);
}
