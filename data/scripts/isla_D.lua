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
    traceCheckpoint("spawn_D01")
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

-- The alive zone around the island and the cannon's flight, and the
-- warning zone inside it: leaving the last alive zone kills her, leaving
-- every warning zone shows the warning.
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

-- A new game stops the barrel and its mill.
defineReset(D .. "molino01")

defineTrigger("tGolpeMolinillo01",
  function(father) lm:handlePlayerEvent(lm:getCaller(), 2, true) end,
  function(father) lm:handlePlayerEvent(lm:getCaller(), 2, false) end)

-- A strike in the mini mill's zone: its sails stop (the game stops its
-- "_idle" cinematic), a chime sounds, and the node by the house lifts and
-- turns (its cinematic).
defineAirshock("tGolpeMolinillo01",
  function(father)
    lm:playStream(".\\data\\sounds\\emblema.wav")
    lm:activateWorldObjectByName(D .. "nodo01")
    lm:playCinematic(lm:getIdCinematic(D .. "nodo01"), 0, false)
  end)

-- The zone view by the cannon comes back on with the island's others
-- whenever the intro hands the girl back (a new game switches zone views
-- off).
if kZoneCameras then
  table.insert(kZoneCameras, D .. "camFija01")
end

-- The glide tutorial, once; it ends a few seconds into her first glide.
defineTrigger("tTutoPlaneo",
  function(father)
    showTutorial("glide")
    lm:deleteCaller(lm:getCaller())
  end)

-- The API tour, off the play-through route behind the crates: one visit
-- calls each of the remaining script families once, then the volume is
-- spent. The follow-ups run on the "tour" track. The credits page comes
-- last, once the flash, the title card and the story line have played: a
-- page puts the game in menu mode, where story lines stand still, so one
-- opened with them would hide the line for good and cover the card.
-- Escape or the page's back button closes it, and the track goes on then.
local PLATFORM = D .. "plataforma01"
local SOUNDS = ".\\data\\sounds\\"

function tourEnd()
  lm:removeTexture("titulo.dds")
  lm:setHighQualityRender(false, 0)
  lm:disactiveModeRenderByScene("Nimbrels_D_asteroidesBalistas", 8)
  lm:stopLookAt(-1)
  lm:playCinematic(lm:getIdCinematic(PLATFORM), 0, true)
  lm:print("tour: done")
end

defineTrigger("tTourAPI",
  function(father)
    lm:deleteCaller(lm:getCaller())

    -- cinematics: the platform's loop, paused, run backward, posed, restarted
    local platform = lm:getIdCinematic(PLATFORM)
    lm:print("tour: the platform's loop lasts " .. lm:getCinematicDuration(PLATFORM) .. " ms")
    lm:pauseCinematic(platform)
    lm:resumeCinematic(platform)
    lm:stopCinematic(platform)
    lm:playInverseCinematic(platform)
    lm:resetCinematic(0, platform)
    lm:setAnimationPosition(platform, 0.5)

    -- sound: the glide bed faded in, the wind chained after it
    lm:fadeSound(".\\data\\sounds\\ambientPlaneo.ogg", 0.5, 2000)
    lm:setNextSong(SOUNDS .. "ambientPlaneo.ogg", SOUNDS .. "ambientViento.ogg", 0.5, 2000)

    -- delayed commands: one track run at once, one dropped, one paused and resumed
    lm:delayCommand("tourNow", "lm:print('tour: a track run at once')", 60000, nil)
    lm:executeTrack("tourNow")
    lm:delayCommand("tourDropped", "lm:print('tour: never')", 1000, nil)
    lm:clearTrack("tourDropped")
    lm:delayCommand("tour", "lm:pushMenu(4)", 3200, nil)
    lm:delayCommand("tour", "tourEnd()", 4000, nil)
    lm:pauseTrack("tour")
    lm:resumeTrack("tour")

    -- the screen: a white flash, the title card, a story line timed by its length
    lm:activeFadeToColor(1, 1, 1, 3, 1, 1)
    lm:uploadTexture(".\\data\\materials\\additional textures\\titulo.dds")
    lm:showTexture("titulo.dds", 3, 1, 1)
    lm:showPlot("tourTexto")
    lm:print("tour: the text lasts " .. lm:getTotalTimeOfPlotLine("tourTexto") .. " ms")

    -- render quality and the section's modes
    lm:setHighQualityRender(true, 750)
    lm:activeModeRenderByScene("Nimbrels_D_asteroidesBalistas", 8)
    lm:setInLowQualityScene("Nimbrels_D_asteroidesBalistas", false)

    -- the girl, the bots, the pad and the camera
    lm:lookAt(-1, -19, 2, -20)
    lm:controlVibrate(30000, 30000, 0)
    lm:setVisibleBot(0, true)
    facade("setCameraFov", 60)
    facade("setCameraCollision", true)

    -- guides and triggers
    lm:showNextInterestPoint(0)
    lm:hideInterestPoint(D .. "punto02")
    lm:disableTrigger("demo_start")
    lm:enableTrigger("demo_start")

    -- an object: its kind, an emitter, data, and then it goes
    local crate = lm:getWorldObject(D .. "caja03")
    if crate then
      lm:print("tour: " .. crate:getWorldObjectType() .. (crate:canActivate() and " can" or " can not") .. " activate")
      local sparkle = crate:newParticleEmitter("superSalto", 1, true)
      lm:particleEnable(crate, sparkle, false)
      crate:setData(SLB.Value())
      crate:destroy()
    end

  end)

lm:print("scripts: isla_D.lua loaded")
