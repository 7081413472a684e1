-- The golem island (section Nimbrels_I_islaPinguino): its triggers, the
-- altar that wakes the golem and the altar's camera. Every trigger of the
-- island has both functions; the game calls onEnter<trigger>(father) and
-- onExit<trigger>(father) with the trigger as the caller.

local I = "Nimbrels_I_islaPinguino_"
local ALTAR_CAMERA = I .. "altar01Camera"
local ALTAR_RAY = I .. "altar01Rayo"
local CANNON_CAMERA = I .. "canon02_camera"
kGolem = I .. "golem"
-- The golem wakes this long after the strike, while the altar's camera
-- still looks at it.
kGolemWakeDelayMs = 4000

-- Landing on the island's south half: she comes back here from now on.
-- The trigger is spent (handleCheckpoint disables it).
defineTrigger("tCheckpointI01",
  function(father)
    lm:handleCheckpoint(lm:getCaller(), I .. "spawn_I01", false)
    traceCheckpoint("spawn_I01")
  end)

-- The alive zone (from the flight in to the bridge), and the warning zone
-- inside it.
defineTrigger("tVivaI",
  function(father) lm:handlePlayerEvent(lm:getCaller(), 10, true) end,
  function(father) lm:handlePlayerEvent(lm:getCaller(), 10, false) end)

defineTrigger("tAvisoI",
  function(father) lm:handlePlayerEvent(lm:getCaller(), 9, true) end,
  function(father) lm:handlePlayerEvent(lm:getCaller(), 9, false) end)

-- The altar's strike zone: her airshock inside it, facing the altar,
-- raises OnAirshockAltar with the altar's name.
defineTrigger("tGolpeAltar01",
  function(father) lm:handlePlayerEvent(lm:getCaller(), 2, true) end,
  function(father) lm:handlePlayerEvent(lm:getCaller(), 2, false) end)

-- The automatic cannon's fixed view, while she is near it.
defineTrigger("tCanon02",
  function(father) lm:setActiveCamera(CANNON_CAMERA, true) end,
  function(father) lm:setActiveCamera(CANNON_CAMERA, false) end)

-- ---- the altar and the golem's awakening ------------------------------------

-- Altars already struck since the last new game, by name: a second strike
-- does not play the activation again nor wake the golem twice.
altarsStruck = {}

-- A strike on an altar's zone: the altar plays its activation under its
-- camera (the girl takes no input meanwhile), its ray lights up, and the
-- golem wakes a little later. A delayed command runs as its own chunk, so
-- it calls a global function.
function OnAirshockAltar(father)
  if altarsStruck[father] then
    return
  end
  altarsStruck[father] = true
  lm:print("altar: " .. father .. " struck")
  lm:activateWorldObjectByName(father)
  lm:setEnableWorldObject(ALTAR_RAY, true)
  lm:delayCommand("altar", "despertarGolem()", kGolemWakeDelayMs, nil)
end

-- Wakes the golem: the statue's own collision goes (it stands inside it
-- and would walk into it; a new game puts it back), its chains break and it
-- sets off along its waypoints.
function despertarGolem()
  lm:print("golem: awake")
  lm:enablePhysics(I .. "golemEstatua_colision", false)
  lm:activateWorldObjectByName(kGolem)
end

-- A new game after the altar was struck: the ray goes out, the altar's
-- active loop stops (the altar has put its stones back and plays its idle
-- again), a wake still pending is dropped, and the altar can be struck anew.
defineReset("altar01", function()
  lm:setEnableWorldObject(ALTAR_RAY, false)
  lm:stopCinematic(lm:getIdCinematic("altar01_activate"))
  lm:stopCinematic(lm:getIdCinematic("altar01_activeIdle"))
  lm:clearTrack("altar")
  altarsStruck[I .. "altar01"] = nil
end)

-- The altar's camera: when its flight ends the view and the girl come back;
-- disabled by a new game while it flies, only the cinematic flag needs
-- clearing.
defineCinematicCamera(ALTAR_CAMERA,
  function(cameraName)
    lm:setCinematicActive(false)
  end,
  function()
    lm:setActiveCamera(ALTAR_CAMERA, false)
    lm:setCinematicActive(false)
    lm:forceCameraPosition("controler_camera_orbit")
    facade("setPlayerActive", true)
    lm:print("altar: camera done")
  end)

lm:print("scripts: isla_I.lua loaded")
