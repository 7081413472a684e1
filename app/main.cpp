// The game's entry point. Arguments are ignored: the game has no command line.
#include "app/Services.h"
#include "app/Startup.h"
#include "platform/core/Log.h"

#include "platform/window/Events.h"
#include "platform/window/Video.h"

int main(int, char**)
{
    platform::ignoreBrokenPipes();
    platform::SystemEventSource::installSignalHandlers();
    int status = 0;
    {
        // The process-wide services, built in their order and taken down in
        // its reverse after the game's own tear-down.
        Services services;
        status = runGame();
        platform::shutdownVideo();
    }
    return status;
}
