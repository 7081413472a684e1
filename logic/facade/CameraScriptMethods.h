#pragma once
// The camera methods of the script class "LogicManager": switch, reset and
// force camera controllers by name (the active controller's name finds the
// active one), the render camera's field of view (degrees) and collision
// flag, and the random menu camera. A name that names no controller
// changes nothing and leaves a trace line naming it; no call raises a
// script error. Registered by registerScriptClasses; main thread only.

class ScriptBinder;

void registerCameraScriptMethods(ScriptBinder& binder);
