#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

namespace trekora::sim {

// The few inks a receiver's page is drawn with. Each screen depth shows them
// in its own colours (ScreenFormat), so one drawing serves every unit.
enum class Ink : quint8 {
    Paper,    // the map's background
    Grid,     // faint lines of the map grid
    Track,    // the track log
    Route,    // routes between their points
    Waypoint, // waypoint symbols and their names
    Position, // the unit's own position
    Bar,      // background of the status and data bars
    BarText,  // text on the bars
    Count
};

// A small drawing surface of inks, with the primitives a handheld's screen
// needs: lines, rectangles, a 5×7 pixel font and a position arrow. Drawing
// outside the surface is clipped.
class ScreenCanvas {
public:
    ScreenCanvas(int width, int height, Ink background = Ink::Paper);

    int width() const { return m_width; }
    int height() const { return m_height; }
    Ink at(int x, int y) const { return m_inks[index(x, y)]; }

    void set(int x, int y, Ink ink);
    void fill(int x, int y, int w, int h, Ink ink);
    void frame(int x, int y, int w, int h, Ink ink);
    // A line `thickness` pixels wide (Bresenham, a square pen).
    void line(int x0, int y0, int x1, int y1, Ink ink, int thickness = 1);
    // Every other pixel of a horizontal or vertical line.
    void dotted(int x0, int y0, int x1, int y1, Ink ink);
    // Upper-case letters, digits, blank and . - : / ' ° ; others show as blanks.
    // Returns the x after the text. `scale` enlarges each font pixel.
    int text(int x, int y, const QString& text, Ink ink, int scale = 1);
    static int textWidth(const QString& text, int scale = 1);
    static constexpr int kGlyphWidth = 5;
    static constexpr int kGlyphHeight = 7;
    // An arrow pointing up (north), centred on (x, y).
    void arrow(int x, int y, Ink ink);

private:
    qsizetype index(int x, int y) const { return qsizetype(y) * m_width + x; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }

    int m_width;
    int m_height;
    QVector<Ink> m_inks;
};

} // namespace trekora::sim
