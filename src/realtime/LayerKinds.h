#pragma once

#include <QString>
#include <array>
#include <optional>

// The output data types of real-time logging and the states each can be in.

namespace trekora::realtime {

// The three output layers, in the order of the window's option buttons.
enum class DataType { Point = 0, Line = 1, Polygon = 2 };
inline constexpr std::array<DataType, 3> kDataTypes = {DataType::Point, DataType::Line,
                                                       DataType::Polygon};

// What a loaded layer does with accepted positions; the codes are the ones
// the window's buttons carry.
enum class LayerState { Recording = 1, Paused = 2, Stopped = 3 };

// The four command buttons, by index.
enum class LogCommand { SinglePoint = 0, Start = 1, Pause = 2, Stop = 3 };

// "Point", "Line", "Polygon".
QString dataTypeCaption(DataType type);
// The data type a text names ("line", "polygon", any case); anything else is
// a point.
DataType dataTypeNamed(const QString& text);
// Shape type number of a layer: 1 point, 3 polyline, 5 polygon.
int shapeTypeOf(DataType type);

} // namespace trekora::realtime
