-- Shared helpers and the functions the game itself raises by name.
-- Runs first (files run in name order), so the level scripts can use it.

lm = SLB.LogicManager.getInstance()

-- Calls a facade method when this build publishes it; quietly nothing else.
function facade(method, ...)
  local f = lm[method]
  if f then
    return f(lm, ...)
  end
  return nil
end

-- A level script defines a trigger's pair of functions with this:
--   defineTrigger("gate", function(father) ... end, function(father) ... end)
-- The game calls onEnter<name>("<father>") and onExit<name>("<father>").
function defineTrigger(name, onEnter, onExit)
  _G["onEnter" .. name] = onEnter or function(father) end
  _G["onExit" .. name] = onExit or function(father) end
end

-- A cinematic camera's pair: onDisable<name>("<name>") and onExit<name>().
function defineCinematicCamera(name, onDisable, onExit)
  _G["onDisable" .. name] = onDisable or function(cameraName) end
  _G["onExit" .. name] = onExit or function() end
end

-- Barrel switches and altars call deActivate_<name>() when they reset.
function defineReset(name, fn)
  _G["deActivate_" .. name] = fn or function() end
end

-- Strike volumes call OnAirshock_<volume>("<father>").
function defineAirshock(volume, fn)
  _G["OnAirshock_" .. volume] = fn or function(father) end
end

-- ---- raised by the game ----------------------------------------------------

-- Queued as "handlePlayerEvent(NULL,4,false)" after an airshock strike
-- (NULL is an undefined global, so nil): switches the girl's air current off.
function handlePlayerEvent(object, kind, flag)
  facade("handlePlayerEvent", object, kind, flag)
end

-- Three seconds after the girl falls: bring her back at the checkpoint.
function afterDeath()
  facade("handlePlayerEvent", nil, 3, false)
  facade("setPlayerActive", true)
end

-- Queued after a respawn with "controler_camera_orbit".
function activeCamera(name)
  facade("setActiveCamera", name, true)
end

-- One second after a new game: the intro's fly-by starts (its camera's
-- onExit hands the view and the girl back when it ends).
function showIntro()
  lm:print("showIntro")
  facade("setPlayerActive", false)
  lm:enableScenePhysics("Nimbrels_K_torre", true)
  lm:activateWorldObjectByName("Nimbrels_K_torre_corrienteTorre")
  lm:setActiveCamera(kIntroCamera, true)
end

-- The girl starts gliding while tutorials are enabled.
function handleTutorial(name)
  facade("pushTutorial", name)
end

-- Strikes on an altar's volume.
function OnAirshockAltar(father)
  facade("activateWorldObjectByName", father)
end

-- The golem: stops travelling, reaches waypoints golem0..golemN.
function deActivateTravel()
end

-- Progress marks in the trace, read by the play-through test and by anyone
-- watching a replay: "checkpoint <spawn>" each time the girl's checkpoint
-- moves (the bare spawn name, "chica" at the start), and
-- "activateWaypoint<n>" each time the golem reaches waypoint n.
function traceCheckpoint(spawn)
  lm:print("checkpoint " .. spawn)
end

-- A level script that needs a waypoint to do something defines
-- onWaypoint<n>(); the mark is printed either way.
kGolemWaypoints = 16
for i = 0, kGolemWaypoints - 1 do
  _G["activateWaypoint" .. i] = function()
    lm:print("activateWaypoint" .. i)
    local f = _G["onWaypoint" .. i]
    if f then
      f()
    end
  end
end

-- The bridge section's reset after a respawn.
function onResetNimbrels_J_PuenteYEntradaTorre()
  facade("resetScene", "Nimbrels_J_PuenteYEntradaTorre")
end

lm:print("scripts: core.lua loaded")
