/*
 * Maps the real-time data types to captions and shape type numbers, and parses type names. Any
 * name it does not recognise falls back to Point.
 */
#include "realtime/LayerKinds.h"

namespace trekora::realtime {

QString dataTypeCaption(DataType type) {
    switch (type) {
    case DataType::Line:
        return QStringLiteral("Line");
    case DataType::Polygon:
        return QStringLiteral("Polygon");
    case DataType::Point:
        // Point breaks out of the switch, so the return after it also serves any enum value
        // outside the listed three.
        break;
    }
    return QStringLiteral("Point");
}

DataType dataTypeNamed(const QString& text) {
    if (text.compare(QLatin1String("line"), Qt::CaseInsensitive) == 0)
        return DataType::Line;
    if (text.compare(QLatin1String("polygon"), Qt::CaseInsensitive) == 0)
        return DataType::Polygon;
    return DataType::Point;
}

int shapeTypeOf(DataType type) {
    switch (type) {
    case DataType::Line:
        return 3;
    case DataType::Polygon:
        return 5;
    case DataType::Point:
        break;
    }
    return 1;
}

} // namespace trekora::realtime
