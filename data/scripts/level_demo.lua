-- The demo level's logic: its triggers, cameras, switches and strike
-- volumes. Names used here are those of the demo level data.

defineTrigger("demo_start",
  function(father)
    lm:print("entered demo_start")
  end,
  function(father)
    lm:print("left demo_start")
  end)

-- The intro's fly-by camera hands the view back when its cinematic ends.
defineCinematicCamera("Nimbrels_D_asteroidesBalistas_camIntro",
  function(cameraName) end,
  function()
    facade("setActiveCamera", "Nimbrels_D_asteroidesBalistas_camIntro", false)
  end)

-- An ambient loop that re-queues itself on its own track.
function ambientTick()
  lm:delayCommand("ambient", "ambientTick()", 5000, nil)
end

lm:print("scripts: level_demo.lua loaded")
