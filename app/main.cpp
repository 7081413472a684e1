// The game's entry point. Arguments are ignored: the game has no command line.
#include "app/Startup.h"
#include "platform/core/Log.h"

#include "platform/window/Events.h"
#include "platform/window/Video.h"

int main(int, char**)
{
    platform::ignoreBrokenPipes();
    platform::SystemEventSource::installSignalHandlers();
    constructStaticManagers();
    int status = runGame();
    platform::shutdownVideo();
    return status;
}
