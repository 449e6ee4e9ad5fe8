#pragma once

#include <array>
#include <string_view>

namespace trekora::manual {

// One picture of the manual: the file under data/manual/images/ (without
// ".png") and what it shows. trekora-screenshots takes every one of them;
// the manual test checks that each has its file.
struct Shot {
    std::string_view file;
    std::string_view shows;
};

inline constexpr std::array kShots = {
    Shot{"main-window", "the main window after a waypoint download, table shown"},
    Shot{"main-window-empty", "the main window at start, table hidden"},
    Shot{"menu-file", "the File menu"},
    Shot{"menu-edit", "the Edit menu"},
    Shot{"menu-gps", "the GPS menu"},
    Shot{"menu-waypoint", "the Waypoint menu"},
    Shot{"menu-track", "the Track menu"},
    Shot{"menu-route", "the Route menu"},
    Shot{"menu-realtime", "the Real Time menu"},
    Shot{"menu-help", "the Help menu"},
    Shot{"splash", "the start-up window"},
    Shot{"properties-projection", "Properties, Projection tab"},
    Shot{"properties-fields", "Properties, Waypoint tab"},
    Shot{"identify-fields", "the Identify Fields dialog"},
    Shot{"output-shape", "the Output Shape dialog"},
    Shot{"symbol-picker", "the waypoint symbol picker"},
    Shot{"garmin-info", "GPS → Garmin Info"},
    Shot{"about", "Help → About"},
    Shot{"help-window", "the program's own help window"},
    Shot{"cep", "Edit → Calculate CEP with a result"},
    Shot{"hotlink", "Edit → Add Image Hotlinks"},
    Shot{"time-calibrate", "the Hotlink Match Properties dialog"},
    Shot{"map-window", "the Map window with the downloaded waypoints"},
    Shot{"data-frame-units", "the Unknown Data Frame Units dialog"},
    Shot{"landview-layers", "the Landview Layer Selection dialog"},
    Shot{"screen-shot", "GPS → Garmin Screen Shot"},
    Shot{"nmea-viewer", "Real Time → View NMEA Strings"},
    Shot{"realtime-window", "the Real Time Window while tracking"},
    Shot{"realtime-map", "the Map window while tracking"},
    Shot{"quiet-status", "the status window of a quiet task"},
};

} // namespace trekora::manual
