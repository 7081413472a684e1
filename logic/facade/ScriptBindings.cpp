#include "logic/scripting/ScriptingManager.h"

// The published script API. Each family of methods registers here, one line
// per method; a class registered again keeps its methods.
void registerScriptClasses(ScriptBinder& /*binder*/)
{
}
