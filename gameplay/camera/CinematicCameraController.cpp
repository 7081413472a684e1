/*
 * Runs a camera whose movement comes from a cinematic played on two scene nodes. Switching on
 * places both nodes, looks up the cinematic by the camera's name and plays it; each update then
 * copies the node positions into the pose the manager reads. When the cinematic is no longer
 * playing, updates turn into script calls and the pose stands still. The started flag remembers
 * that a run took place, so that a reset rewinds only then.
 */
#include "gameplay/camera/CinematicCameraController.h"

#include "gameplay/camera/Camera.h"
#include "gameplay/camera/CameraManager.h"
#include "gameplay/objects/CinematicDoor.h"
#include "gameplay/objects/Entity.h"
#include "gameplay/objects/InterfaceWorldObject.h"
#include "gameplay/objects/ScriptDoor.h"
#include "render/frame/Render.h"

namespace {

int cinematicId(const std::string& name)
{
    CinematicDoor* door = CinematicDoor::get();
    return door ? door->getCinematicId(name) : -1;
}

// Poses the cinematic at its first key and stops it.
void rewind(int id)
{
    if (CinematicDoor* door = CinematicDoor::get()) {
        door->setCinematicPosition(id, 0.0f);
        door->stopCinematic(id);
    }
}

void placeNode(Entity* node, const Vector3& position)
{
    if (!node)
        return;
    // Identity first, so that no rotation or scale from an earlier run stays in the node.
    node->setMatrix(Matrix::identity());
    node->setPosition(position);
    node->updateMatrix();
}

} // namespace

CinematicCameraController::CinematicCameraController(Entity* eyeNode, Entity* targetNode, const Vector3& eyePosition,
                                                     const Vector3& targetPosition, const std::string& name,
                                                     float fovDegrees, bool active)
    : CameraController(eyePosition, targetPosition),
      eyeNode_(eyeNode),
      targetNode_(targetNode),
      name_(name),
      eyeStart_(eyePosition),
      targetStart_(targetPosition),
      fov_(fovDegrees),
      endTestOff_(active),
      initialEndTestOff_(active),
      initialActive_(active)
{
    keep_ = 0.0f;
    take_ = 1.0f;
    // A camera active from the start has played nothing through setActive and its id is still -1,
    // so its end test starts off; otherwise the first update would call the exit function.
    enabled = active;
    place();
}

void CinematicCameraController::setCaller(InterfaceWorldObject* caller)
{
    caller_ = caller ? caller->scriptHandle() : ScriptHandle{};
}

InterfaceWorldObject* CinematicCameraController::getCaller() const
{
    return ScriptHandled<InterfaceWorldObject>::resolve(caller_);
}

void CinematicCameraController::place()
{
    placeNode(eyeNode_, eyeStart_);
    placeNode(targetNode_, targetStart_);
    position_ = eyeStart_;
    target_ = targetStart_;
}

void CinematicCameraController::setActive(bool on)
{
    if (on) {
        place();
        cinematicId_ = cinematicId(name_);
        if (CinematicDoor* door = CinematicDoor::get())
            door->playCinematic(cinematicId_, 0.0f, false, false);
        CameraManager& cameras = CameraManager::getInstance();
        if (Camera* camera = cameras.getCamera()) {
            camera->setCollisionEnabled(false);
            camera->setFov(fov_ * Camera::kDegreesToRadians);
        }
        cameras.setCinematicActive(true);
        if (Render* render = cameras.getRender())
            render->setHighQuality(true, kHighQualitySquaredDistance);
        started_ = true;
    }
    // Switching off only changes these two flags; collision, field of view, quality and the
    // cinematic mark keep what switching on set.
    enabled = on;
    endTestOff_ = false;
}

void CinematicCameraController::update(float /*dt*/)
{
    const CinematicDoor* door = CinematicDoor::get();
    if (!endTestOff_ && !(door && door->isCinematicPlaying(cinematicId_))) {
        if (ScriptDoor* scripts = ScriptDoor::get())
            scripts->callFunction("onExit" + name_, {}, getCaller());
        return;
    }
    if (eyeNode_)
        position_ = eyeNode_->position;
    if (targetNode_)
        target_ = targetNode_->position;
}

void CinematicCameraController::disable()
{
    if (ScriptDoor* scripts = ScriptDoor::get())
        scripts->callFunction("onDisable" + name_, {name_}, getCaller());
    // Looked up afresh because cinematicId_ is still -1 when the camera was never switched on. The
    // enabled flag is left as it is; reset sets it.
    if (const int id = cinematicId(name_); id != -1)
        rewind(id);
}

void CinematicCameraController::reset()
{
    if (started_) {
        cinematicId_ = cinematicId(name_);
        if (cinematicId_ != -1)
            rewind(cinematicId_);
        place();
        started_ = false;
    }
    // Outside the started test, so a camera that was switched off without ever playing gets its
    // initial state back too.
    enabled = initialActive_;
    endTestOff_ = initialEndTestOff_;
}
