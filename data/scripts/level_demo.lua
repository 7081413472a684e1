-- The demo level's logic: its triggers, cameras, switches and strike
-- volumes. Names used here are those of the demo level data.

defineTrigger("demo_start",
  function(father)
    lm:print("entered demo_start")
  end,
  function(father)
    lm:print("left demo_start")
  end)

-- An ambient loop that re-queues itself on its own track.
function ambientTick()
  lm:delayCommand("ambient", "ambientTick()", 5000, nil)
end

lm:print("scripts: level_demo.lua loaded")
