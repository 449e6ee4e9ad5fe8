/*
 * Builds two fixed demo data sets for the simulator, each from a table of named places. Every
 * place becomes a waypoint, chosen places are strung into routes, and runs of places are joined
 * into track legs whose points are interpolated between the places, wander slightly, and are timed
 * from a fixed start. SetBuilder collects the waypoints and routes into a SimData and gathers
 * every segment into one track, which take() appends at the end, so routes and segments must be
 * added before take(). demoSetFromName and demoSetName convert between text names and the DemoSet
 * values, and SimData::demo picks the builder; nothing is random, so each call gives the same
 * data.
 */
#include "sim/DemoSets.h"
#include "sim/SimData.h"

#include "gps/protocol/DataTypes.h"

#include <cmath>
#include <initializer_list>
#include <span>

namespace trekora::sim {

namespace {

// One demo place: ident and comment are Latin-1 text that becomes the waypoint's strings, and the
// symbol is stored as given.
struct DemoPoint {
    const char* ident;
    double lat;
    double lon;
    float altitude;
    std::int16_t symbol;
    const char* comment;
};

// Places in Itasca State Park around Lake Itasca and the source of the
// Mississippi, with the symbols a user would give them; idents fit the six
// characters of old units.
constexpr DemoPoint kItascaPoints[] = {
    {"DOUGLS", 47.19170, -95.16720, 458.0f, 173, "DOUGLAS LODGE"},
    {"JACOBS", 47.19460, -95.16530, 460.0f, 157, "JACOBSON CENTER"},
    {"BOATLN", 47.19350, -95.17120, 451.0f, 150, "DOUGLAS LODGE BOAT LANDING"},
    {"PINERG", 47.19210, -95.17330, 455.0f, 151, "PINE RIDGE CAMPGROUND"},
    {"BEARPW", 47.19280, -95.18870, 452.0f, 151, "BEAR PAW CAMPGROUND"},
    {"PREACH", 47.19820, -95.17750, 462.0f, 8245, "PREACHERS GROVE"},
    {"PEACEP", 47.20040, -95.17730, 465.0f, 161, "PEACE PIPE VISTA"},
    {"BISON", 47.21270, -95.18230, 455.0f, 18, "BISON KILL SITE"},
    {"BRWRVC", 47.22450, -95.19180, 455.0f, 157, "BROWER VISITOR CENTER"},
    {"SCHLCR", 47.22840, -95.20330, 450.0f, 18, "SCHOOLCRAFT ISLAND VIEW"},
    {"WEGMAN", 47.22880, -95.20640, 451.0f, 18, "WEGMANN STORE RUINS"},
    {"CEMTRY", 47.23350, -95.20440, 452.0f, 8235, "PIONEER CEMETERY"},
    {"GIBBS", 47.23840, -95.20550, 452.0f, 157, "MARY GIBBS CENTER"},
    {"HDWTRS", 47.23963, -95.20736, 450.0f, 161, "MISSISSIPPI HEADWATERS"},
    {"DEMING", 47.17350, -95.16790, 465.0f, 175, "DEMING LAKE TRAIL"},
    {"FIRETW", 47.17950, -95.20530, 520.0f, 8246, "AITON HEIGHTS FIRE TOWER"},
    {"BIGPIN", 47.18060, -95.22540, 462.0f, 8245, "BIG RED PINE"},
    {"ELKLK", 47.18800, -95.21900, 452.0f, 18, "ELK LAKE"},
};

// Landmarks of Yosemite Valley.
constexpr DemoPoint kYosemitePoints[] = {
    {"HALFDM", 37.74604, -119.53314, 2693.0f, 8246, "HALF DOME SUMMIT"},
    {"GLACPT", 37.72780, -119.57384, 2199.0f, 161, "GLACIER POINT"},
    {"ELCAP", 37.73422, -119.63778, 2307.0f, 8246, "EL CAPITAN"},
    {"YOSFLS", 37.75661, -119.59683, 1830.0f, 161, "UPPER YOSEMITE FALL"},
    {"LYOSFL", 37.74975, -119.59602, 1220.0f, 161, "LOWER YOSEMITE FALL"},
    {"VERNAL", 37.72747, -119.54330, 1524.0f, 161, "VERNAL FALL"},
    {"NEVADA", 37.72469, -119.53357, 1801.0f, 161, "NEVADA FALL"},
    {"BRIDAL", 37.71658, -119.64606, 1189.0f, 161, "BRIDALVEIL FALL"},
    {"SENTNL", 37.72351, -119.58366, 2476.0f, 8246, "SENTINEL DOME"},
    {"TAFTPT", 37.71292, -119.60482, 2355.0f, 161, "TAFT POINT"},
    {"VILLAG", 37.74876, -119.58738, 1209.0f, 172, "YOSEMITE VILLAGE"},
    {"VISCTR", 37.74882, -119.58532, 1210.0f, 157, "VISITOR CENTER"},
    {"AHWAHN", 37.74634, -119.57427, 1215.0f, 173, "AHWAHNEE HOTEL"},
    {"CURRY", 37.73865, -119.57166, 1207.0f, 173, "CURRY VILLAGE"},
    {"LODGE", 37.74259, -119.59901, 1208.0f, 173, "YOSEMITE VALLEY LODGE"},
    {"CAMP4", 37.74215, -119.60217, 1219.0f, 151, "CAMP 4"},
    {"UPPNES", 37.73543, -119.56317, 1225.0f, 151, "UPPER PINES CAMPGROUND"},
    {"LOWPNS", 37.73926, -119.56595, 1218.0f, 151, "LOWER PINES CAMPGROUND"},
    {"NORPNS", 37.74092, -119.56257, 1220.0f, 151, "NORTH PINES CAMPGROUND"},
    {"HPYISL", 37.73196, -119.55760, 1240.0f, 18, "HAPPY ISLES"},
    {"MIRLK", 37.74927, -119.55245, 1250.0f, 18, "MIRROR LAKE"},
    {"TUNVEW", 37.71570, -119.67690, 1317.0f, 18, "TUNNEL VIEW"},
    {"VALVEW", 37.71746, -119.66308, 1196.0f, 18, "VALLEY VIEW"},
    {"SWGBRG", 37.74237, -119.58767, 1207.0f, 18, "SWINGING BRIDGE"},
    {"COOKMD", 37.74470, -119.58290, 1208.0f, 18, "COOKS MEADOW"},
    {"CHAPEL", 37.74150, -119.58036, 1209.0f, 18, "YOSEMITE CHAPEL"},
    {"SENBRG", 37.74383, -119.58345, 1207.0f, 18, "SENTINEL BRIDGE"},
    {"ELCMDW", 37.72456, -119.63389, 1199.0f, 18, "EL CAPITAN MEADOW"},
    {"FOURMT", 37.73810, -119.60080, 1220.0f, 175, "FOUR MILE TRAILHEAD"},
    {"MISTTH", 37.73234, -119.55697, 1238.0f, 175, "MIST TRAIL TRAILHEAD"},
    {"CLRLK", 37.74803, -119.50900, 2470.0f, 18, "CLOUDS REST VIEW"},
    {"WASHCL", 37.74816, -119.54894, 1900.0f, 8246, "WASHINGTON COLUMN"},
};

// Receiver times of fixed mornings, so the demo data is the same every run.
constexpr std::uint32_t kYosemiteStart =
    1120474800u - gps::kGarminEpochOffset; // 2005-07-04 11:00 UTC
// Unix seconds minus the Garmin epoch offset give the receiver's time count.
constexpr std::uint32_t kItascaStart =
    1310824800u - gps::kGarminEpochOffset; // 2011-07-16 14:00 UTC, 9:00 in Minnesota

// Copies one place into a waypoint; the colour is always 255.
WaypointRecord waypointFrom(const DemoPoint& p) {
    WaypointRecord w;
    w.ident = QString::fromLatin1(p.ident);
    w.latitude = p.lat;
    w.longitude = p.lon;
    w.altitude = p.altitude;
    w.symbol = p.symbol;
    w.comment = QString::fromLatin1(p.comment);
    w.color = 255;
    return w;
}

// Builds one set from its points: every waypoint, the routes and track legs
// named by idents.
class SetBuilder {
public:
    // All places become waypoints in table order; the single track is named ACTIVE LOG and marked
    // for display.
    explicit SetBuilder(std::span<const DemoPoint> points) : m_points(points) {
        for (const DemoPoint& p : points)
            m_data.waypoints.append(waypointFrom(p));
        m_track.header.ident = QStringLiteral("ACTIVE LOG");
        m_track.header.display = true;
        m_track.header.color = 255;
    }

    // Idents that are not found are skipped, so a misspelt ident shortens the route instead of
    // failing; the route's comment repeats its name.
    void route(std::int16_t number, const QString& name, std::initializer_list<const char*> ids) {
        SimRoute r;
        r.header.route_number = number;
        r.header.route_ident = name;
        r.header.route_comment = name;
        for (const char* id : ids)
            if (const DemoPoint* p = find(id))
                r.points.append(waypointFrom(*p));
        m_data.routes.append(r);
    }

    // A segment of the track log starting at `start`: legs from one place
    // to the next, `count` points each (the last point of a leg is the
    // first of the next), `step` seconds apart, wandering a little.
    void segment(std::uint32_t start, std::uint32_t step,
                 std::initializer_list<std::pair<const char*, int>> legs) {
        // Only the counts from the second entry on are used: the first entry names the start, and
        // each later pair forms a leg. Every leg after the first drops its first point, the end of
        // the previous leg. The Itasca morning gives 31 + 10 + 49 + 39 + 44 + 7 = 180 points and
        // the afternoon 61 + 59 = 120, which makes 300.
        std::uint32_t time = start;
        bool first = true;
        // The wander counter restarts for each segment, so each segment's wiggle starts from the
        // same phase.
        m_segmentPoints = 0;
        const char* from = nullptr;
        for (const auto& [to, count] : legs) {
            if (from)
                leg(*find(from), *find(to), count, time, step, first);
            from = to;
        }
    }

    SimData take() {
        // The gathered track is added as the set's one track.
        m_data.tracks.append(m_track);
        return m_data;
    }

private:
    // Linear search for an exact ident match; nullptr when no place has it.
    const DemoPoint* find(const char* ident) const {
        for (const DemoPoint& p : m_points)
            if (qstrcmp(p.ident, ident) == 0)
                return &p;
        return nullptr;
    }

    void leg(const DemoPoint& a, const DemoPoint& b, int count, std::uint32_t& time,
             std::uint32_t step, bool& first) {
        // `first` is true only for a segment's opening point, so later legs start at 1 and do not
        // repeat the shared endpoint. f runs from 0 to 1, e.g. with count 60 it is i/59, so the
        // last point lands exactly on b.
        for (int i = first ? 0 : 1; i < count; ++i) {
            const double f = static_cast<double>(i) / (count - 1);
            const int n = m_segmentPoints++;
            TrackRecord t;
            // Adds up to 0.0002 degrees of sine and cosine wander driven by the point's index
            // within the segment.
            t.latitude = a.lat + (b.lat - a.lat) * f + 0.0002 * std::sin(n * 0.7);
            t.longitude = a.lon + (b.lon - a.lon) * f + 0.0002 * std::cos(n * 0.5);
            // Altitude is interpolated with no wander.
            t.altitude = static_cast<float>(a.altitude + (b.altitude - a.altitude) * f);
            // Time is the receiver count as decimal text; it advances by `step` seconds and
            // carries across legs through the reference.
            t.time = QString::number(time);
            // Only the segment's first point starts a new segment in the track.
            t.new_segment = first;
            first = false;
            time += step;
            m_track.points.append(t);
        }
    }

    // A view over the constant place tables, which outlive the builder.
    std::span<const DemoPoint> m_points;
    SimData m_data;
    SimTrack m_track;
    int m_segmentPoints = 0;
};

// Along the east arm of Lake Itasca to the headwaters in the morning, up to
// the fire tower and the big pine in the afternoon: 300 track points.
SimData itasca() {
    SetBuilder set(kItascaPoints);
    set.route(1, QStringLiteral("HEADWATERS"),
              {"DOUGLS", "PREACH", "PEACEP", "BISON", "BRWRVC", "HDWTRS"});
    set.route(2, QStringLiteral("FIRE TOWER"), {"PINERG", "DEMING", "FIRETW", "BIGPIN"});
    set.segment(kItascaStart, 20,
                {{"DOUGLS", 0},
                 {"PREACH", 31},
                 {"PEACEP", 11},
                 {"BISON", 50},
                 {"BRWRVC", 40},
                 {"GIBBS", 45},
                 {"HDWTRS", 8}});
    // The afternoon segment starts five hours after the morning one.
    set.segment(kItascaStart + 5 * 3600, 20, {{"DEMING", 0}, {"FIRETW", 61}, {"BIGPIN", 60}});
    return set.take();
}

// A walk from the lodge up the valley, a break, then the Mist Trail.
SimData yosemite() {
    SetBuilder set(kYosemitePoints);
    set.route(1, QStringLiteral("VALLEY LOOP"),
              {"LODGE", "SWGBRG", "CHAPEL", "CURRY", "AHWAHN", "VILLAG"});
    set.route(2, QStringLiteral("MIST TRAIL"), {"HPYISL", "MISTTH", "VERNAL", "NEVADA"});
    // Two one-leg segments of 60 points, 30 seconds apart, the second starting three hours after
    // the first.
    set.segment(kYosemiteStart, 30, {{"LODGE", 0}, {"CURRY", 60}});
    set.segment(kYosemiteStart + 3 * 3600, 30, {{"HPYISL", 0}, {"NEVADA", 60}});
    return set.take();
}

} // namespace

std::optional<DemoSet> demoSetFromName(const QString& name) {
    // Surrounding spaces and case are ignored, so " Yosemite " selects Yosemite; any other text
    // gives nullopt.
    const QString key = name.trimmed().toLower();
    if (key == QLatin1String("itasca"))
        return DemoSet::Itasca;
    if (key == QLatin1String("yosemite"))
        return DemoSet::Yosemite;
    return std::nullopt;
}

QString demoSetName(DemoSet set) {
    // Any value other than Yosemite is named itasca.
    return set == DemoSet::Yosemite ? QStringLiteral("yosemite") : QStringLiteral("itasca");
}

QStringList demoSetNames() {
    return {demoSetName(DemoSet::Itasca), demoSetName(DemoSet::Yosemite)};
}

SimData SimData::demo(DemoSet set) {
    // The set is rebuilt on every call.
    return set == DemoSet::Yosemite ? yosemite() : itasca();
}

} // namespace trekora::sim
