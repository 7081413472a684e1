#pragma once
// The bot methods of the script class "LogicManager": bots by id and by
// name, switched on and off, shown and hidden, queued for deletion, and
// their heads (or the girl's, id -1) turned towards a point.
// Ids and groups arrive as script numbers and are truncated toward zero;
// one that designates no bot does nothing. Registered by
// registerScriptClasses; main thread only.

class ScriptBinder;

void registerBotScriptMethods(ScriptBinder& binder);
