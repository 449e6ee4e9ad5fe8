#pragma once

#include "hosts/MapGraphics.h"
#include "hosts/MapLayers.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// The JSON forms of the map values in the QGIS plugin's protocol
// (data/qgis/PROTOCOL.md). Writing is plain; reading checks every type and
// throws MapError (kInvalidCall, "Malformed answer from QGIS: ...") on
// anything unexpected, since the answers come from another process.
namespace trekora::hosts::qgis {

inline constexpr int kProtocolVersion = 1;
// The longest line either side accepts.
inline constexpr qint64 kMaxLine = 64LL * 1024 * 1024;

// "trekora-qgis-<uid>": the socket the plugin listens on for this user.
QString socketName();

QJsonValue toJson(MapPoint p);
QJsonValue toJson(const MapEnvelope& e);
QJsonValue toJson(const MapGeometry& g);
QJsonValue toJson(const Graphic& g);
QJsonValue toJson(const SpatialReference& r);
QJsonValue toJson(const FeatureClassRef& ref);
QJsonValue toJson(const FieldSpec& field);
QJsonValue toJson(const LayerInfo& layer);
QJsonValue toJson(const LayerSpec& layer);
QJsonValue toJson(const NewFeature& feature);
QJsonValue toJson(const FieldCalculation& calculation);

MapEnvelope envelopeFrom(const QJsonValue& v);
MapGeometry geometryFrom(const QJsonValue& v);
Graphic graphicFrom(const QJsonValue& v);
SpatialReference referenceFrom(const QJsonValue& v);
FeatureClassRef featureClassFrom(const QJsonValue& v);
FieldSpec fieldFrom(const QJsonValue& v);
FeatureClassInfo featureClassInfoFrom(const QJsonValue& v);
LayerInfo layerFrom(const QJsonValue& v);
Feature featureFrom(const QJsonValue& v);
CatalogueChoice choiceFrom(const QJsonValue& v);

// Checked scalars and arrays of an answer.
double numberFrom(const QJsonValue& v);
qint64 integerFrom(const QJsonValue& v);
bool boolFrom(const QJsonValue& v);
QJsonArray arrayFrom(const QJsonValue& v);

} // namespace trekora::hosts::qgis
