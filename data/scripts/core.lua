-- Shared helpers of the level scripts.
lm = SLB.LogicManager and SLB.LogicManager.getInstance and SLB.LogicManager.getInstance() or nil
