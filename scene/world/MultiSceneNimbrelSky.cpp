// The game world's sky: the skybox and the two cloud domes it makes, the
// three cloud planes, the sun and the moon of the level's sky section. Every
// piece follows the camera; all but the sun and the moon turn slowly about
// the vertical. The level pieces are found by name each time (a piece the
// level lacks is skipped).

#include "gameplay/objects/WorldObject.h"
#include "render/frame/RenderNimbrel.h"
#include "render/frame/RenderObject.h"
#include "scene/world/MultiSceneNimbrel.h"
#include "scene/world/SkyObjects.h"

namespace {

constexpr const char* kPlane1 = "meshes_planoMarDeNubes1";
constexpr const char* kPlane2 = "meshes_planoMarDeNubes2";
constexpr const char* kPlane3 = "meshes_planoMarDeNubes3";
constexpr const char* kSun = "meshes_sol";
constexpr const char* kMoon = "meshes_luna";

constexpr const char* kSkyShader = "skybox"; // shader and technique of every dome
constexpr const char* kSkyboxMaterial = "skybox";
constexpr const char* kCloudDome1Material = "skyboxNubes1_cubemap";
constexpr const char* kCloudDome2Material = "skyboxNubes2_cubemap";
constexpr float kSkyboxScale = 1.5f;
constexpr float kCloudDomeScale = 1.1f;
constexpr float kCloudDomeAlpha = 1.0f;
constexpr float kSunDistance = 1000.0f; // of the sun and the moon from the camera

// Turning rates in radians per second, in the order the pieces turn.
constexpr float kSkyboxRate = 0.002f;
constexpr float kCloudDome1Rate = 0.009f;
constexpr float kCloudDome2Rate = -0.009f;
constexpr float kPlane1Rate = 0.0011f;
constexpr float kPlane2Rate = 0.012f;
constexpr float kPlane3Rate = -0.013f;

void queue(RenderNimbrel* renderer, WorldObject* piece, bool godRays = false)
{
    RenderObject* record = piece ? piece->getRenderInstance() : nullptr;
    if (!renderer || !record)
        return;
    if (godRays)
        record->setGodRays();
    renderer->addRenderObject(record);
}

void turn(WorldObject* piece, float rate, float dt)
{
    if (piece)
        piece->rotate(rate * dt, 0.0f, 0.0f);
}

} // namespace

void MultiSceneNimbrel::init()
{
    LoadManager& cache = parts_->getCache();
    skybox_ = makeSkybox(cache, kSkyboxMaterial, this, kSkyShader, kSkyboxScale);
    cloudDome1_ = makeSkyCloudObject(cache, this, kCloudDome1Material, kSkyShader, kSkyShader, kCloudDomeScale);
    cloudDome1_->getRenderInstance()->setAlpha(kCloudDomeAlpha);
    cloudDome2_ = makeSkyCloudObject(cache, this, kCloudDome2Material, kSkyShader, kSkyShader, kCloudDomeScale);
    cloudDome2_->getRenderInstance()->setAlpha(kCloudDomeAlpha);
    RenderNimbrel* renderer = nimbrelRenderer_;
    if (renderer)
        renderer->setUploadDoneNotice(&uploadsDone_);
    for (const char* plane : {kPlane1, kPlane2, kPlane3})
        queue(renderer, findSkyPiece(plane));
    queue(renderer, findSkyPiece(kSun), true);
    queue(renderer, findSkyPiece(kMoon));
    queue(renderer, cloudDome1_.get());
    queue(renderer, cloudDome2_.get());
    queue(renderer, skybox_.get());
    // The player slot, and her record to the girl's queue and the edge pass.
    if (renderer)
        renderer->setPlayer(player_);
}

WorldObject* MultiSceneNimbrel::findSkyPiece(const char* name) const
{
    return dynamic_cast<WorldObject*>(findObject(name));
}

void MultiSceneNimbrel::turnSky(float dt)
{
    turn(skybox_.get(), kSkyboxRate, dt);
    turn(cloudDome1_.get(), kCloudDome1Rate, dt);
    turn(cloudDome2_.get(), kCloudDome2Rate, dt);
    turn(findSkyPiece(kPlane1), kPlane1Rate, dt);
    turn(findSkyPiece(kPlane2), kPlane2Rate, dt);
    turn(findSkyPiece(kPlane3), kPlane3Rate, dt);
}

void MultiSceneNimbrel::followCamera()
{
    const Vector3 p = getCameraPosition();
    for (WorldObject* dome : {skybox_.get(), cloudDome1_.get(), cloudDome2_.get()}) {
        if (dome)
            dome->setPosition(p);
    }
    // Every plane stands at the first plane's height.
    WorldObject* plane1 = findSkyPiece(kPlane1);
    for (const char* name : {kPlane1, kPlane2, kPlane3}) {
        if (WorldObject* plane = findSkyPiece(name)) {
            const float h = (plane1 ? plane1 : plane)->getPosition().y;
            plane->setPosition(Vector3(p.x, h, p.z));
        }
    }
    if (WorldObject* sun = findSkyPiece(kSun))
        sun->setPosition(p - sunDirection_ * kSunDistance);
    if (WorldObject* moon = findSkyPiece(kMoon))
        moon->setPosition(p - moonDirection_ * kSunDistance);
}

void MultiSceneNimbrel::setLightDirections()
{
    // From the level positions: the sky has not followed the camera yet. The
    // renderer keeps the negation, the direction towards the light.
    if (WorldObject* moon = findSkyPiece(kMoon)) {
        moonDirection_ = vec3Normalize(-moon->getPosition());
        if (nimbrelRenderer_)
            nimbrelRenderer_->setMoonDirection(moonDirection_);
    }
    if (WorldObject* sun = findSkyPiece(kSun)) {
        sunDirection_ = vec3Normalize(-sun->getPosition());
        if (nimbrelRenderer_)
            nimbrelRenderer_->setSunDirection(sunDirection_);
    }
}
