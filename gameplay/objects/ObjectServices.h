#pragma once
// Internal to the object model: process-wide registries that keep world
// objects and controllers (the default object, the bot and prototype
// registries) call this before their own static is made, so that every
// service an object's destructor reaches (entity registry, physics world,
// particle registry, script handle tables) is destroyed after them at exit.

void keepObjectServicesAlive();
