// The game's entry point. Arguments are ignored: the game has no command line.
#include "platform/core/Log.h"

int main(int, char**)
{
    debugLog("nimbrels: starting");
    return 0;
}
