-- The start island (section Nimbrels_D_asteroidesBalistas): its triggers.
-- Every trigger of the island has both functions; the game calls
-- onEnter<trigger>(father) and onExit<trigger>(father) with the trigger as
-- the caller.

local D = "Nimbrels_D_asteroidesBalistas_"

-- The checkpoint by the cannon: the girl comes back here from now on, and
-- the wall behind her rises. The trigger is spent (handleCheckpoint
-- disables it).
defineTrigger("tCheckpointD01",
  function(father)
    lm:handleCheckpoint(lm:getCaller(), D .. "spawn_D01", false)
    lm:setEnableWorldObject(D .. "muro01", true)
    lm:enablePhysics(D .. "muro01", true)
  end)

-- The guides: punto01 shows at the start; reaching it shows punto02 in its
-- place, and reaching punto02 puts the last guide out. Both are one-shot.
defineTrigger("tPunto01",
  function(father)
    lm:showNextInterestPoint(1)
    lm:deleteCaller(lm:getCaller())
  end)

defineTrigger("tPunto02",
  function(father)
    lm:hideInterestPoint(D .. "punto02")
    lm:deleteCaller(lm:getCaller())
  end)

-- The alive zone around the island, and the warning zone inside it.
defineTrigger("tVivaD",
  function(father) lm:handlePlayerEvent(lm:getCaller(), 10, true) end,
  function(father) lm:handlePlayerEvent(lm:getCaller(), 10, false) end)

defineTrigger("tAvisoD",
  function(father) lm:handlePlayerEvent(lm:getCaller(), 9, true) end,
  function(father) lm:handlePlayerEvent(lm:getCaller(), 9, false) end)

-- The spring throws the girl up; the barrel drives the mill while she runs
-- on it; the mini mill's strike zone.
defineTrigger("tResorte01",
  function(father) lm:handlePlayerEvent(lm:getCallerFather(), 1, true) end,
  function(father) lm:handlePlayerEvent(lm:getCallerFather(), 1, false) end)

defineTrigger("tBarril01",
  function(father) lm:handlePlayerEvent(lm:getCallerFather(), 0, true) end,
  function(father) lm:handlePlayerEvent(lm:getCallerFather(), 0, false) end)

defineTrigger("tGolpeMolinillo01",
  function(father) lm:handlePlayerEvent(lm:getCaller(), 2, true) end,
  function(father) lm:handlePlayerEvent(lm:getCaller(), 2, false) end)

-- The glide tutorial, once.
defineTrigger("tTutoPlaneo",
  function(father)
    facade("pushTutorial", "glide")
    lm:deleteCaller(lm:getCaller())
  end)

lm:print("scripts: isla_D.lua loaded")
