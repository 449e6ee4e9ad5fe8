/*
 * Implements the MapHost interface for QGIS by turning each method into one named request on a
 * QgisChannel. Arguments are packed with qgis::toJson and results unpacked with the qgis reader
 * functions. Each call picks a wait: Short (5000 ms by default) for quick queries and single
 * edits, Long (120000 ms) for feature classes, batches and redraws, and User (1800000 ms) for the
 * catalogue dialog. Errors and timeouts come out of the channel as MapError.
 */
#include "hosts/QgisHost.h"

#include "hosts/MapError.h"
#include "hosts/QgisProtocol.h"

namespace trekora::hosts {

using qgis::toJson;
using Wait = QgisChannel::Wait;

namespace {

// Converts each array item with `read` and keeps the reply's order, so callers can pair results
// with what they sent.
template <typename T, typename Read> std::vector<T> listFrom(const QJsonValue& v, Read read) {
    std::vector<T> out;
    const QJsonArray a = qgis::arrayFrom(v);
    out.reserve(static_cast<std::size_t>(a.size()));
    for (const QJsonValue& item : a)
        out.push_back(read(item));
    return out;
}

// Zero stands for no id: any non-positive id in a reply, such as -3, becomes 0.
GraphicId idFrom(const QJsonValue& v) {
    const qint64 id = qgis::integerFrom(v);
    return id > 0 ? static_cast<GraphicId>(id) : 0;
}

// The plugin's ids, as they came (integerFrom keeps them within 2^53).
QJsonValue idJson(GraphicId id) {
    return static_cast<qint64>(id);
}

} // namespace

// The channel stays unconnected until present() or channel().open() connects it; a call before
// then throws kHostUnavailable.
QgisHost::QgisHost(QString socketName) : m_channel(std::move(socketName)) {}

bool QgisHost::present() {
    // open returns at once while the socket state says connected, so a hang-up the event loop has
    // not seen yet still reads as present. channel().stillOpen() asks the socket itself.
    return m_channel.open();
}

bool QgisHost::hasDocument() {
    return qgis::boolFrom(m_channel.call(QStringLiteral("hasDocument")));
}

// --- graphics --------------------------------------------------------------

GraphicId QgisHost::addGraphic(const QString& layer, const Graphic& graphic) {
    // A non-positive id in the reply comes back as 0.
    return idFrom(m_channel.call(QStringLiteral("addGraphic"),
                                 {{"layer", layer}, {"graphic", toJson(graphic)}}));
}

std::vector<GraphicId> QgisHost::addGraphics(const QString& layer,
                                             const std::vector<Graphic>& graphics) {
    QJsonArray list;
    for (const Graphic& g : graphics)
        list.append(toJson(g));
    // All graphics go in one Long request. The ids come back in reply order and must match the
    // input count, so an empty list needs an empty reply.
    const std::vector<GraphicId> ids =
        listFrom<GraphicId>(m_channel.call(QStringLiteral("addGraphics"),
                                           {{"layer", layer}, {"graphics", list}}, Wait::Long),
                            idFrom);
    if (ids.size() != graphics.size())
        throw MapError(map_errors::kInvalidCall, QStringLiteral("QGIS returned a wrong count"),
                       QStringLiteral("QGIS"));
    return ids;
}

Graphic QgisHost::graphic(GraphicId id) {
    return qgis::graphicFrom(m_channel.call(QStringLiteral("graphic"), {{"id", idJson(id)}}));
}

void QgisHost::updateGraphic(GraphicId id, const Graphic& graphic) {
    // Update and delete return nothing; a failure arrives only as the MapError thrown by call.
    m_channel.call(QStringLiteral("updateGraphic"),
                   {{"id", idJson(id)}, {"graphic", toJson(graphic)}});
}

void QgisHost::deleteGraphic(GraphicId id) {
    m_channel.call(QStringLiteral("deleteGraphic"), {{"id", idJson(id)}});
}

std::vector<Graphic> QgisHost::selectedGraphics() {
    return listFrom<Graphic>(m_channel.call(QStringLiteral("selectedGraphics"), {}, Wait::Long),
                             qgis::graphicFrom);
}

bool QgisHost::hasGraphicsLayer(const QString& name) {
    // The graphics-layer requests address layers by name and use the Short wait.
    return qgis::boolFrom(m_channel.call(QStringLiteral("hasGraphicsLayer"), {{"name", name}}));
}

void QgisHost::addGraphicsLayer(const QString& name) {
    m_channel.call(QStringLiteral("addGraphicsLayer"), {{"name", name}});
}

void QgisHost::setActiveGraphicsLayer(const QString& name) {
    m_channel.call(QStringLiteral("setActiveGraphicsLayer"), {{"name", name}});
}

void QgisHost::deleteGraphicsLayer(const QString& name) {
    m_channel.call(QStringLiteral("deleteGraphicsLayer"), {{"name", name}});
}

// --- geometry and spatial references ---------------------------------------------

MapGeometry QgisHost::project(const MapGeometry& geometry, const SpatialReference& from,
                              const SpatialReference& to) {
    // Both references travel with the geometry, so the plugin does the whole conversion; the reply
    // is read back as a new geometry.
    return qgis::geometryFrom(m_channel.call(
        QStringLiteral("project"),
        {{"geometry", toJson(geometry)}, {"from", toJson(from)}, {"to", toJson(to)}}));
}

MapGeometry QgisHost::generalize(const MapGeometry& geometry, double maxOffset) {
    // generalize, length and area each send the full geometry on every call.
    return qgis::geometryFrom(m_channel.call(
        QStringLiteral("generalize"), {{"geometry", toJson(geometry)}, {"maxOffset", maxOffset}}));
}

double QgisHost::length(const MapGeometry& geometry) {
    return qgis::numberFrom(
        m_channel.call(QStringLiteral("length"), {{"geometry", toJson(geometry)}}));
}

double QgisHost::area(const MapGeometry& geometry) {
    return qgis::numberFrom(
        m_channel.call(QStringLiteral("area"), {{"geometry", toJson(geometry)}}));
}

SpatialReference QgisHost::mapSpatialReference() {
    return qgis::referenceFrom(m_channel.call(QStringLiteral("mapSpatialReference")));
}

SpatialReference QgisHost::geographicWgs84() {
    return qgis::referenceFrom(m_channel.call(QStringLiteral("geographicWgs84")));
}

// --- feature classes and layers ------------------------------------------------------

FeatureClassInfo QgisHost::openFeatureClass(const FeatureClassRef& ref) {
    // Opening a feature class uses the Long wait, like every request below that writes fields,
    // indexes or features.
    return qgis::featureClassInfoFrom(
        m_channel.call(QStringLiteral("openFeatureClass"), {{"ref", toJson(ref)}}, Wait::Long));
}

void QgisHost::addField(const FeatureClassRef& ref, const FieldSpec& field) {
    m_channel.call(QStringLiteral("addField"), {{"ref", toJson(ref)}, {"field", toJson(field)}},
                   Wait::Long);
}

// All fields go in one request rather than one addField round trip per field.
void QgisHost::addFields(const FeatureClassRef& ref, const std::vector<FieldSpec>& fields) {
    QJsonArray list;
    for (const FieldSpec& f : fields)
        list.append(toJson(f));
    m_channel.call(QStringLiteral("addFields"), {{"ref", toJson(ref)}, {"fields", list}},
                   Wait::Long);
}

void QgisHost::rebuildSpatialIndex(const FeatureClassRef& ref, const QString& name) {
    m_channel.call(QStringLiteral("rebuildSpatialIndex"), {{"ref", toJson(ref)}, {"name", name}},
                   Wait::Long);
}

qint64 QgisHost::insertFeatures(const FeatureClassRef& ref,
                                const std::vector<NewFeature>& features) {
    QJsonArray list;
    for (const NewFeature& f : features)
        list.append(toJson(f));
    // Returns the integer the plugin answers, as read by integerFrom.
    return qgis::integerFrom(m_channel.call(
        QStringLiteral("insertFeatures"), {{"ref", toJson(ref)}, {"features", list}}, Wait::Long));
}

std::optional<LayerInfo> QgisHost::selectedLayer() {
    const QJsonValue v = m_channel.call(QStringLiteral("selectedLayer"));
    // A JSON null answer becomes nullopt; any other value must parse as a layer.
    if (v.isNull())
        return std::nullopt;
    return qgis::layerFrom(v);
}

std::vector<LayerInfo> QgisHost::layers() {
    // The layer list and the selection count use the Short wait, unlike features, which can read a
    // whole layer.
    return listFrom<LayerInfo>(m_channel.call(QStringLiteral("layers")), qgis::layerFrom);
}

qint64 QgisHost::selectionCount(const LayerInfo& layer) {
    return qgis::integerFrom(
        m_channel.call(QStringLiteral("selectionCount"), {{"layer", toJson(layer)}}));
}

std::vector<Feature> QgisHost::features(const LayerInfo& layer, bool selectedOnly) {
    // selectedOnly is passed through unchanged; every feature returned comes in one reply under
    // the Long wait.
    return listFrom<Feature>(
        m_channel.call(QStringLiteral("features"),
                       {{"layer", toJson(layer)}, {"selectedOnly", selectedOnly}}, Wait::Long),
        qgis::featureFrom);
}

void QgisHost::addLayer(const LayerSpec& layer) {
    m_channel.call(QStringLiteral("addLayer"), {{"layer", toJson(layer)}}, Wait::Long);
}

std::optional<CatalogueChoice> QgisHost::chooseFeatureClass(const QString& title,
                                                            const QString& buttonCaption,
                                                            GeometryType shapeType,
                                                            const QString& startPath) {
    // The User wait leaves time for the person to answer the dialog in QGIS. The shape type goes
    // as its enum's integer value, and a null answer becomes nullopt.
    const QJsonValue v = m_channel.call(QStringLiteral("chooseFeatureClass"),
                                        {{"title", title},
                                         {"buttonCaption", buttonCaption},
                                         {"shapeType", static_cast<int>(shapeType)},
                                         {"startPath", startPath}},
                                        Wait::User);
    if (v.isNull())
        return std::nullopt;
    return qgis::choiceFrom(v);
}

void QgisHost::calculateField(const FeatureClassRef& ref, const FieldCalculation& calculation) {
    // Long wait, like the other field writes.
    m_channel.call(QStringLiteral("calculateField"),
                   {{"ref", toJson(ref)}, {"calculation", toJson(calculation)}}, Wait::Long);
}

// --- the view -------------------------------------------------------------------------

MapEnvelope QgisHost::extent() {
    // The view's queries and settings use the Short wait; refresh and redrawLayer take the Long
    // one.
    return qgis::envelopeFrom(m_channel.call(QStringLiteral("extent")));
}

void QgisHost::setExtent(const MapEnvelope& extent) {
    m_channel.call(QStringLiteral("setExtent"), {{"extent", toJson(extent)}});
}

double QgisHost::rotation() {
    return qgis::numberFrom(m_channel.call(QStringLiteral("rotation")));
}

void QgisHost::setRotation(double degrees) {
    m_channel.call(QStringLiteral("setRotation"), {{"degrees", degrees}});
}

void QgisHost::refresh() {
    m_channel.call(QStringLiteral("refresh"), {}, Wait::Long);
}

void QgisHost::refreshGraphics(const std::optional<MapEnvelope>& area) {
    // Without an area, JSON null is sent in its place, so the key is always present.
    m_channel.call(QStringLiteral("refreshGraphics"),
                   {{"area", area ? toJson(*area) : QJsonValue(QJsonValue::Null)}});
}

void QgisHost::redrawLayer(const QString& name) {
    m_channel.call(QStringLiteral("redrawLayer"), {{"name", name}}, Wait::Long);
}

} // namespace trekora::hosts
