#pragma once

#include <array>
#include <string_view>

namespace trekora::manual {

// One picture of the manual: the file under data/manual/images/ (without
// ".png"), the window's title (empty for menus and the start-up window,
// which have none), and what it shows. trekora-screenshots takes every one
// of them and checks the title; the manual test checks that each has its
// file and that the manual names the window.
struct Shot {
    std::string_view file;
    std::string_view title;
    std::string_view shows;
};

inline constexpr std::array kShots = {
    Shot{"main-window", "Orvane - Garmin",
         "the main window after a waypoint download, table shown"},
    Shot{"main-window-empty", "Orvane - Garmin", "the main window at start, table hidden"},
    Shot{"menu-file", "", "the File menu"},
    Shot{"menu-edit", "", "the Edit menu"},
    Shot{"menu-gps", "", "the GPS menu"},
    Shot{"menu-waypoint", "", "the Waypoint menu"},
    Shot{"menu-track", "", "the Track menu"},
    Shot{"menu-route", "", "the Route menu"},
    Shot{"menu-realtime", "", "the Real Time menu"},
    Shot{"menu-help", "", "the Help menu"},
    Shot{"splash", "", "the start-up window"},
    Shot{"properties-projection", "Trekora Properties", "Properties, Projection tab"},
    Shot{"properties-fields", "Trekora Properties", "Properties, Waypoint tab"},
    Shot{"identify-fields", "Identify Fields", "the Identify Fields dialog"},
    Shot{"output-shape", "Output Shape", "the Output Shape dialog"},
    Shot{"symbol-picker", "Select a Waypoint Symbol", "the waypoint symbol picker"},
    Shot{"garmin-info", "Garmin Info", "GPS → Garmin Info"},
    Shot{"about", "About Trekora", "Help → About"},
    Shot{"help-window", "Trekora Help", "the program's own help window"},
    Shot{"cep", "Calculate Circular Error of Probability", "Edit → Calculate CEP with a result"},
    Shot{"hotlink", "Hotlink Form", "Edit → Add Image Hotlinks"},
    Shot{"time-calibrate", "Hotlink Match Properties", "the Hotlink Match Properties dialog"},
    Shot{"map-window", "Map", "the Map window with the downloaded waypoints"},
    Shot{"data-frame-units", "Unknown Data Frame Units", "the Unknown Data Frame Units dialog"},
    Shot{"landview-layers", "Landview Layer Selection", "the Landview Layer Selection dialog"},
    Shot{"screen-shot", "GPS Display", "GPS → Garmin Screen Shot"},
    Shot{"nmea-viewer", "NMEA Viewer", "Real Time → View NMEA Strings"},
    Shot{"realtime-window", "Real Time Window", "the Real Time Window while tracking"},
    Shot{"realtime-map", "Map", "the Map window while tracking"},
    Shot{"quiet-status", "Trekora Status Window", "the status window of a quiet task"},
};

} // namespace trekora::manual
