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

-- Three seconds after the girl falls: she is back at her checkpoint (event
-- 3), the fade to black is lifted and she takes input again.
function afterDeath()
  lm:handlePlayerEvent(nil, 3, true)
  lm:removeFade()
  lm:setPlayerActive(true)
end

-- Queued 300 ms after afterDeath with "controler_camera_orbit": that view
-- comes on and starts behind her, not where it was when she fell.
function activeCamera(name)
  lm:setActiveCamera(name, true)
  lm:forceCameraPosition(name)
end

-- ---- the intro ---------------------------------------------------------------

kIntroCamera = "Nimbrels_D_asteroidesBalistas_camIntro"
kOrbitCamera = "controler_camera_orbit"
-- The sections that load with their physics off (from the map's third on).
kLateSections = {"Nimbrels_J_PuenteYEntradaTorre", "Nimbrels_K_torre"}
-- The level's air currents: the start island's, the bridge's two, the tower's.
kCurrents = {
  "Nimbrels_D_asteroidesBalistas_corriente01",
  "Nimbrels_J_PuenteYEntradaTorre_CorrientePuente",
  "Nimbrels_J_PuenteYEntradaTorre_CorrienteLateralPuente",
  "Nimbrels_K_torre_corrienteTorre",
}
-- The start island's zone views, off after a new game until the intro ends.
kZoneCameras = {"Nimbrels_D_asteroidesBalistas_camZona01", "Nimbrels_D_asteroidesBalistas_camZonaObjetivo01"}

-- One second after a new game: the whole level wakes (the far sections'
-- physics, the 3D sounds, the currents), and the intro's fly-by starts with
-- the opening monologue and the girl's own intro animation. The menu's
-- random view goes off so that the fly-by has the screen. The camera's onExit
-- hands the view and the girl back when the fly-by ends.
function showIntro()
  lm:print("showIntro")
  lm:setMenuMode(false)
  for _, section in ipairs(kLateSections) do
    lm:enableScenePhysics(section, true)
  end
  lm:activateSound3D()
  for _, current in ipairs(kCurrents) do
    lm:activateWorldObjectByName(current)
  end
  lm:setPlayerActive(false)
  lm:setCinematicActive(true)
  lm:setActiveCamera(kIntroCamera, true)
  lm:showPlot("monologoIntro")
  lm:executePlayerAnimation("chicaIntro", false, false)
end

-- The fly-by is over: its camera goes (which raises its onDisable), the
-- cinematic is over (Escape opens the pause menu again), the orbit view
-- starts behind the girl, the menu view stays off, the island's zone views
-- come back and she takes input: the first checkpoint of the route. A
-- second new game disables the camera while it flies: then only the
-- cinematic flag needs clearing.
defineCinematicCamera(kIntroCamera,
  function(cameraName)
    lm:setCinematicActive(false)
  end,
  function()
    lm:setActiveCamera(kIntroCamera, false)
    lm:setCinematicActive(false)
    lm:forceCameraPosition(kOrbitCamera)
    lm:setMenuMode(false)
    for _, zone in ipairs(kZoneCameras) do
      lm:setActiveCamera(zone, true)
    end
    lm:setPlayerActive(true)
    lm:print("intro: done")
    traceCheckpoint("chica")
  end)

-- A lesson shows until she has done what it teaches: the glide's (shown by
-- the trigger before the cannon, or else by the glide itself) ends a few
-- seconds into her first glide, and later glides do not show it again.
-- Nothing else ends a tutorial: one left pushed stays on the screen.
kTutorialEndMs = 4000
tutorialsShowing = {}
tutorialsLearnt = {}

function showTutorial(name)
  if not tutorialsShowing[name] and not tutorialsLearnt[name] then
    tutorialsShowing[name] = true
    facade("pushTutorial", name)
  end
end

function endTutorial(name)
  if tutorialsShowing[name] then
    tutorialsShowing[name] = nil
    lm:popTutorial()
  end
end

-- The girl starts gliding while tutorials are enabled.
function handleTutorial(name)
  if tutorialsLearnt[name] then
    return
  end
  showTutorial(name)
  tutorialsLearnt[name] = true
  lm:delayCommand("tutorial", "endTutorial('" .. name .. "')", kTutorialEndMs, nil)
end

-- The golem: stops travelling, reaches waypoints golem0..golemN.
function deActivateTravel()
  lm:print("deActivateTravel")
  -- The waypoint commands still queued belong to the walk that ended.
  lm:clearTrack("golem")
  -- What the walk changed in a section is that section's to restore.
  if onDeActivateTravel then
    onDeActivateTravel()
  end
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

lm:print("scripts: core.lua loaded")
