#pragma once

#include "io/XmlTokenizer.h"

#include <QIODevice>
#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trekora {

// What a GPX file holds: waypoints (wpt), routes of route points (rte/rtept)
// and tracks of segments of track points (trk/trkseg/trkpt).
enum class GpxKind { Waypoint, Route, Track };

// One wpt, rtept or trkpt with the values the table can take. Lengths are in
// metres, the time in milliseconds since 1970-01-01 UTC.
struct GpxPoint {
    double lat = 0;
    double lon = 0;
    std::optional<double> ele;
    std::optional<double> depth;
    std::optional<double> proximity;
    std::optional<qint64> time;
    QString name, comment, description, symbol, displayMode;
    QString street, city, state, country;
};

// The head of a route or a track: what comes before its points.
struct GpxPath {
    QString name, comment, description, number, displayColor;
};

// Receives what a GpxReader reads, in file order.
class GpxSink {
public:
    enum class Flow { Go, Pause };
    virtual ~GpxSink() = default;
    // A route or track whose first point (or segment) follows.
    virtual void pathStart(GpxKind, const GpxPath&) {}
    // A point; `startsSegment` for the first point of a route or of a track
    // segment. Pause leaves the point with the reader: the next read()
    // delivers it again first.
    virtual Flow point(GpxKind kind, const GpxPoint& point, bool startsSegment) = 0;
    // A point that cannot be placed: `number` counts every point of the file
    // from 1, `field` and `value` name what is wrong.
    virtual void refused(qint64, const QString&, const QString&, const QString&) {}
};

// Streams a GPX 1.1 or 1.0 file from a device: only the element being read is
// held, whatever the file's size. Bad input ends the read with an error that
// names the line; an element or text of unreasonable size, or nesting deeper
// than any GPX file needs, is bad input too.
class GpxReader {
public:
    static constexpr int kMaxDepth = 256;
    static constexpr qsizetype kMaxText = 1 << 16;      // characters of one value
    static constexpr qint64 kMaxPendingBytes = 4 << 20; // bytes of one unfinished token

    enum class Status { Done, Paused, Failed };

    explicit GpxReader(QIODevice& device);

    // Points of other kinds are read but not delivered.
    void setKinds(std::vector<GpxKind> kinds) { m_kinds = std::move(kinds); }
    // Reads on until the end, an error, or a sink that pauses.
    Status read(GpxSink& sink);
    // "Line 12: ..." after Failed.
    const QString& error() const { return m_error; }
    // The gpx element's creator attribute.
    const QString& creator() const { return m_creator; }
    // Points read so far, delivered or not.
    qint64 pointsRead() const { return m_points; }

private:
    enum class Role {
        Root,
        Ignore,
        Point,
        Route,
        Track,
        Segment,
        PointExtension,
        PathExtension,
        Field
    };
    enum class Field {
        None,
        Ele,
        Time,
        Name,
        Cmt,
        Desc,
        Sym,
        Number,
        Depth,
        Proximity,
        DisplayMode,
        DisplayColor,
        Street,
        City,
        State,
        Country
    };

    Status fail(const QString& text);
    Status xmlFailure();
    bool onStart();
    bool onEnd(GpxSink& sink, bool& paused);
    bool onText();
    QString fieldText() const;
    // The GPX elements the reader knows; Foreign for another namespace's.
    enum class Tag {
        Other,
        Foreign,
        Wpt,
        Rte,
        Trk,
        Rtept,
        Trkseg,
        Trkpt,
        Ele,
        Time,
        Name,
        Cmt,
        Desc,
        Sym,
        Number,
        Extensions
    };
    static Tag tagOf(std::string_view name);
    static QString fieldName(Field field);
    Role pathChild(Tag tag, std::string_view name);
    Role pointChild(Tag tag, std::string_view name);
    Role extensionChild(std::string_view name, Role area);
    void startPoint(GpxKind kind);
    Role startField(Field field);
    void finishField();
    bool wanted(GpxKind kind) const;
    GpxSink::Flow deliver(GpxSink& sink);
    void startPath(GpxSink& sink);

    XmlTokenizer m_xml;
    bool m_sawRoot = false;
    std::string m_namespace;
    QString m_creator;
    QString m_error;
    std::vector<GpxKind> m_kinds{GpxKind::Waypoint, GpxKind::Route, GpxKind::Track};
    std::vector<Role> m_stack;

    GpxKind m_pathKind = GpxKind::Route;
    GpxPath m_path;
    bool m_pathStarted = false;
    bool m_segmentStart = false;

    GpxKind m_pointKind = GpxKind::Waypoint;
    GpxPoint m_point;
    QString m_badField, m_badValue, m_badReason;
    bool m_pending = false;
    bool m_pendingStart = false;
    qint64 m_points = 0;

    Field m_field = Field::None;
    std::string m_text; // UTF-8
};

} // namespace trekora
