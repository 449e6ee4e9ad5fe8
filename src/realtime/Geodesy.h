#pragma once

#include <QString>

// Distances and directions between latitude/longitude positions, shared by
// the real-time window and the CEP calculator.
//
// Distances are on the sphere on which one degree of arc is 60 × 1.1515
// statute miles, so results agree with the classic spherical law of cosines
// wherever that is accurate. They are computed in the haversine form, which
// stays exact for positions centimetres apart, where the law of cosines
// rounds to steps of about 10 cm (an arc cosine of a value next to 1).

namespace trekora::realtime {

// Degrees and radians with the classic 15-digit value of pi.
double deg2rad(double degrees);
double rad2deg(double radians);

// Great-circle distance between (lon1, lat1) and (lon2, lat2), degrees.
// unit "K" (any case): kilometres; "N": nautical miles; anything else:
// statute miles.
double Calculate_Distance(double lon1, double lat1, double lon2, double lat2, const QString& unit);

// The same with latitude first.
double Distance(double lat1, double lon1, double lat2, double lon2, const QString& unit);

// Direction of the move from (a1, b1) to (a2, b2), rounded to whole degrees
// (halves to even), 1 .. 360; no movement gives 360. With (east, north)
// arguments it is the compass bearing; called with (latitude, longitude)
// pairs it is the direction of travel counter-clockwise from east, the
// rotation of the live map's arrow.
double Calculate_Azimuth(double a1, double b1, double a2, double b2);

} // namespace trekora::realtime
