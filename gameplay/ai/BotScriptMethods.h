#pragma once
// The bot methods of the script class "LogicManager": bots by id and by
// name, switched on and off, shown and hidden, and queued for deletion.
// Ids and groups arrive as script numbers and are truncated toward zero;
// one that designates no bot does nothing. Registered by
// registerScriptClasses; main thread only.

class ScriptBinder;

void registerBotScriptMethods(ScriptBinder& binder);
