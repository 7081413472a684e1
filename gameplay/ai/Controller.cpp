/*
 * Drains the message queue, including messages that handlers post during the same update.
 */
#include "gameplay/ai/Controller.h"

void Controller::update(float /*dt*/)
{
    while (!messages.empty()) {
        std::unique_ptr<ControllerMessage> message = std::move(messages.front());
        messages.pop_front();
        handleMessage(*message);
    }
}
