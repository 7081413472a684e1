-- The demo level's logic: its triggers, cameras, switches and strike
-- volumes. Names used here are those of the demo level data.

defineTrigger("demo_start",
  function(father)
    lm:print("entered demo_start")
  end,
  function(father)
    lm:print("left demo_start")
  end)

-- The intro's fly-by camera hands the view back when its cinematic ends:
-- the cinematic is over (Escape opens the pause menu again), the girl takes
-- input, the menu background goes off and the island's zone views come on
-- (a new game switches every zone camera off). A second new game disables
-- the camera while it flies: then only the cinematic flag needs clearing.
kIntroCamera = "Nimbrels_D_asteroidesBalistas_camIntro"
kZoneCameras = {"Nimbrels_D_asteroidesBalistas_camZona01", "Nimbrels_D_asteroidesBalistas_camZonaObjetivo01"}

defineCinematicCamera(kIntroCamera,
  function(cameraName)
    lm:setCinematicActive(false)
  end,
  function()
    lm:setActiveCamera(kIntroCamera, false)
    lm:setCinematicActive(false)
    lm:setMenuMode(false)
    for _, zone in ipairs(kZoneCameras) do
      lm:setActiveCamera(zone, true)
    end
    facade("setPlayerActive", true)
    lm:print("intro: done")
  end)

-- An ambient loop that re-queues itself on its own track.
function ambientTick()
  lm:delayCommand("ambient", "ambientTick()", 5000, nil)
end

lm:print("scripts: level_demo.lua loaded")
