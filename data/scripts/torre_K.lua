-- The tower (section Nimbrels_K_torre): the way in, the climb up the shaft,
-- the top and the way out. Every trigger of the tower has both functions;
-- the game calls onEnter<trigger>(father) and onExit<trigger>(father) with
-- the trigger as the caller.
--
-- The girl's controller forces the tower's checkpoints itself: event 7 true
-- puts her at spawn_K_003 in the shaft (and she flies), event 17 at the top
-- (spawn_K_002, hidden, input off), event 7 false outside the doorway
-- (spawn_K_001). The scripts mark each in the trace.

local K = "Nimbrels_K_torre_"
local TOWER_CAMERA = K .. "CameraTower"
local TOP_CAMERA = K .. "camCimaTorre"
local WAY_OUT = "tSalidaTorre"
local GOLEM = "Nimbrels_I_islaPinguino_golem"

-- The alive zone of the tower, its floor and the air above its top.
defineTrigger("tVivaK",
  function(father) lm:handlePlayerEvent(lm:getCaller(), 10, true) end,
  function(father) lm:handlePlayerEvent(lm:getCaller(), 10, false) end)

-- The tower's warning zone, inside its alive zone: the apron, the floor,
-- the shaft and the top.
defineTrigger("tAvisoK",
  function(father) lm:handlePlayerEvent(lm:getCaller(), 9, true) end,
  function(father) lm:handlePlayerEvent(lm:getCaller(), 9, false) end)

-- In through the doorway: she flies in the shaft's current from spawn_K_003
-- under the view that follows her up, and the doorway now takes her out.
-- The trigger stays: sinking back to the floor starts the climb again.
defineTrigger("tTorreBase",
  function(father)
    lm:handlePlayerEvent(nil, 7, true)
    lm:setActiveCamera(TOWER_CAMERA, true)
    lm:enableTrigger(WAY_OUT)
    traceCheckpoint("spawn_K_003")
  end)

-- The top of the shaft: she is carried out onto the rim (spawn_K_002). The
-- view that follows her from below would look straight up her own axis
-- there, so the top's own view takes over, and the doorway is watched no
-- more.
defineTrigger("tTorreCima",
  function(father)
    lm:handlePlayerEvent(nil, 17, true)
    traceCheckpoint("spawn_K_002")
    lm:setActiveCamera(TOWER_CAMERA, false)
    lm:setActiveCamera(TOP_CAMERA, true)
    lm:disableTrigger(WAY_OUT)
  end)

-- Out through the doorway while flying: she stands again outside it
-- (spawn_K_001) and the tower's view goes off.
defineTrigger(WAY_OUT,
  function(father)
    lm:handlePlayerEvent(nil, 7, false)
    traceCheckpoint("spawn_K_001")
    lm:disableTrigger(WAY_OUT)
  end)

-- The golem's last waypoint (golem12, beside the doorway): it stands and
-- waits there.
function onWaypoint11()
  lm:handleControllerEvent(lm:getBotByName(GOLEM), 2, true)
end

lm:print("scripts: torre_K.lua loaded")
