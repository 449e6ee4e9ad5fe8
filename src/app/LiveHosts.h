#pragma once

#include "realtime/RealTimeHosts.h"

#include <functional>

namespace trekora {

// The hosts a live position goes to: the present map host's live display and
// the desktop partners. Both are asked anew for every position, since hosts
// come and go while tracking runs; an unset or empty answer means none.
class LiveHosts : public realtime::RealTimeHosts {
public:
    std::function<realtime::LiveMapDisplay*()> map;
    std::function<realtime::DesktopPartners*()> desktop;

    realtime::LiveMapDisplay* mapDisplay() override { return map ? map() : nullptr; }
    realtime::DesktopPartners* partners() override { return desktop ? desktop() : nullptr; }
};

} // namespace trekora
