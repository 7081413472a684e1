-- The bridge (section Nimbrels_J_PuenteYEntradaTorre): the bridge over the
-- gap that the golem opens, the bridge mode and the winds, the golem's guard,
-- the tower's door, and the reset after she falls off the bridge.
--
-- The golem walks golem01..golem12 (activateWaypoint0..11 in core.lua call
-- the onWaypoint<n> defined here): reaching golem04, the island's rim, it
-- assembles puente01 over the gap; at golem08 it stands guard against the
-- side wind until she comes up behind it; reaching golem10 it has crossed.
-- She walks behind it (it keeps the head wind off her) in bridge mode: slow,
-- no jumps. At the tower's door she walks into the tower (event 15).

local J = "Nimbrels_J_PuenteYEntradaTorre"
local P = J .. "_"
local GOLEM = "Nimbrels_I_islaPinguino_golem"
local BRIDGE = P .. "puente01"
local HEAD_WIND = P .. "CorrientePuente"
local SIDE_WIND = P .. "CorrienteLateralPuente"

-- The girl's events (handlePlayerEvent kinds).
local BRIDGE_WIND = 8
local SIDE_WIND_EVENT = 11
local JUMPS = 13
local BRIDGE_MODE = 14
local WALK_INTO_TOWER = 15
local SLOW_WALK = 16
-- The golem's events (handleControllerEvent kinds).
local GOLEM_WAIT_FOR_GIRL = 0
local GOLEM_GUARD = 1

-- Where things stand on this walk over the bridge (a new walk starts when
-- the golem reaches the island's rim again, after a new game).
puenteJ = {
  golemOnBridge = false, -- between golem04 and golem10
  golemGuarding = false, -- standing guard at golem08
  golemCrossed = false,  -- golem10 reached
  sideWindStopped = false,
  girlFell = false,      -- she came back at spawn_J1: the golem waits for her
  girlAtGuard = false,   -- she stands in tPuenteGuardia
  girlAtDoor = false,    -- she stands in tEntradaTorre
  enteredTower = false,
}

local function golem()
  return lm:getBotByName(GOLEM)
end

-- The pieces stop floating and fly to their places; the span's body joins
-- the world at once.
function montarPuenteJ()
  lm:stopCinematic(lm:getIdCinematic(BRIDGE))
  lm:setEnableWorldObject(BRIDGE, true)
end

-- A wind that has never been switched on (after loading or a new game).
local function startWind(name)
  local wind = lm:getWorldObject(name)
  if wind and not wind:isEnable() then
    wind:activate()
  end
end

function stopSideWindJ()
  puenteJ.sideWindStopped = true
  lm:setEnableWorldObject(SIDE_WIND, false)
  lm:handlePlayerEvent(nil, SIDE_WIND_EVENT, false)
end

-- ---- the golem's path ----------------------------------------------------------

-- golem04, the golem island's rim: the golem opens the way over the gap.
function onWaypoint3()
  puenteJ.golemOnBridge = true
  puenteJ.golemGuarding = false
  puenteJ.golemCrossed = false
  puenteJ.sideWindStopped = false
  puenteJ.enteredTower = false
  montarPuenteJ()
end

-- golem08, where the side wind starts: the golem turns and stands guard,
-- unless she is already by it.
function onWaypoint7()
  if puenteJ.sideWindStopped then
    return
  end
  if puenteJ.girlAtGuard then
    stopSideWindJ()
    return
  end
  puenteJ.golemGuarding = true
  lm:handleControllerEvent(golem(), GOLEM_GUARD, true)
end

-- golem10, the bridge's end: the door lets her into the tower from now on.
function onWaypoint9()
  puenteJ.golemOnBridge = false
  puenteJ.golemCrossed = true
  if puenteJ.girlAtDoor then
    entrarTorreJ()
  end
end

-- ---- the girl on the bridge ----------------------------------------------------

-- The bridge's start: bridge mode (slow walk, no jumps, the bridge winds
-- on her); the winds blow from now on. Back here after a fall, the golem
-- waits for her where it walks.
defineTrigger("tPuenteInicio",
  function(father)
    startWind(HEAD_WIND)
    if not puenteJ.sideWindStopped then
      startWind(SIDE_WIND)
    end
    lm:handlePlayerEvent(nil, BRIDGE_MODE, true)
    lm:handlePlayerEvent(nil, JUMPS, false)
    lm:handlePlayerEvent(nil, SLOW_WALK, true)
    lm:handlePlayerEvent(nil, BRIDGE_WIND, true)
    lm:handlePlayerEvent(nil, SIDE_WIND_EVENT, not puenteJ.sideWindStopped)
    if puenteJ.girlFell and puenteJ.golemOnBridge and not puenteJ.golemGuarding then
      lm:handleControllerEvent(golem(), GOLEM_WAIT_FOR_GIRL, true)
    end
    puenteJ.girlFell = false
  end)

-- Around golem08: coming up to the golem on guard, it stops the side
-- wind (the golem's own event switches the current off and tells her), and
-- walks on.
defineTrigger("tPuenteGuardia",
  function(father)
    puenteJ.girlAtGuard = true
    if puenteJ.golemGuarding then
      puenteJ.golemGuarding = false
      puenteJ.sideWindStopped = true
      lm:handleControllerEvent(golem(), GOLEM_GUARD, false)
    end
  end,
  function(father)
    puenteJ.girlAtGuard = false
  end)

-- The bridge's end: she walks and jumps as on the islands again.
defineTrigger("tPuenteFin",
  function(father)
    lm:handlePlayerEvent(nil, BRIDGE_MODE, false)
    lm:handlePlayerEvent(nil, JUMPS, true)
    lm:handlePlayerEvent(nil, SLOW_WALK, false)
    lm:handlePlayerEvent(nil, BRIDGE_WIND, false)
    lm:handlePlayerEvent(nil, SIDE_WIND_EVENT, false)
  end)

-- The tower's door: once the golem has crossed, she walks in (her checkpoint
-- becomes spawn_K_000).
function entrarTorreJ()
  if puenteJ.enteredTower then
    return
  end
  puenteJ.enteredTower = true
  lm:handlePlayerEvent(nil, WALK_INTO_TOWER, true)
  traceCheckpoint("spawn_K_000")
end

defineTrigger("tEntradaTorre",
  function(father)
    puenteJ.girlAtDoor = true
    if puenteJ.golemCrossed then
      entrarTorreJ()
    end
  end,
  function(father)
    puenteJ.girlAtDoor = false
  end)

-- The bridge's alive zone, overlapping the golem island's and the tower's.
defineTrigger("tVivaJ",
  function(father) lm:handlePlayerEvent(lm:getCaller(), 10, true) end,
  function(father) lm:handlePlayerEvent(lm:getCaller(), 10, false) end)

-- The bridge's warning zone, inside its alive zone: the span, the deck and
-- the landing.
defineTrigger("tAvisoJ",
  function(father) lm:handlePlayerEvent(lm:getCaller(), 9, true) end,
  function(father) lm:handlePlayerEvent(lm:getCaller(), 9, false) end)

-- ---- the reset after a fall ----------------------------------------------------

-- Three seconds after she fell off the bridge (jumps were off, so her
-- checkpoint is now spawn_J1): the section goes back to its level state,
-- except that a bridge the golem has opened stays open (its pieces fly
-- back); the golem waits for her when she steps on the bridge again.
function onResetNimbrels_J_PuenteYEntradaTorre()
  local bridge = lm:getWorldObject(BRIDGE)
  local open = bridge ~= nil and bridge:isEnable()
  lm:resetScene(J)
  -- The reset takes the span's body out at the next physics step, and a
  -- removal wins over an addition asked for in the same step: the bridge
  -- comes back a little later.
  if open then
    lm:delayCommand("puenteJ", "montarPuenteJ()", 100, nil)
  end
  puenteJ.girlFell = true
  traceCheckpoint("spawn_J1")
end

lm:print("scripts: puente_J.lua loaded")
