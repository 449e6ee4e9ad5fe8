#pragma once

#include <functional>

namespace trekora {

// Lets events run in a nested event loop until `done` holds or `timeoutMs`
// has passed; true when `done` held. The condition is looked at after every
// turn of the loop and on a short timer, never in a busy loop.
//
// Kept for two waits whose result is needed before the caller goes on:
// connecting lets the lines already received run before it decides whether
// the unit speaks NMEA, and a quiet task waits for its transfer's outcome to
// set the exit status. Waits for the link use ReceiverSession and the
// link's own bounded waits; everything else follows signals.
bool waitLettingEventsRun(const std::function<bool()>& done, int timeoutMs);

} // namespace trekora
