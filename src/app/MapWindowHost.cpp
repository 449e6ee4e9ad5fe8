/*
 * Serves the map-host calls on the program's own Map window. Graphics, layer, view and geometry
 * requests become work on the window's model and canvas, while feature-class files go through
 * m_store. Each graphic gets an id in m_graphics, which remembers its layer name, element number
 * and the graphic with defaults filled. where() checks an id against the model before every
 * id-based use. Failures are thrown as MapError with a map_errors code.
 */
#include "app/MapWindowHost.h"

#include "app/frmMap.h"
#include "app/map/GraphicConversion.h"
#include "app/map/MapLayerReader.h"
#include "app/map/MapSystemReference.h"
#include "core/UserInteraction.h"
#include "hosts/GdalFeatureStore.h"
#include "hosts/MapError.h"

#include <QDir>
#include <QFileInfo>

namespace trekora {

using hosts::MapError;
namespace errors = hosts::map_errors;

namespace {

// Any value not listed maps to Null.
hosts::GeometryType geometryTypeOf(map::LayerGeometry geometry) {
    switch (geometry) {
    case map::LayerGeometry::Point:
        return hosts::GeometryType::Point;
    case map::LayerGeometry::Line:
        return hosts::GeometryType::Polyline;
    case map::LayerGeometry::Polygon:
        return hosts::GeometryType::Polygon;
    }
    return hosts::GeometryType::Null;
}

// A GeoPackage layer is addressed by file and table. Any other disk layer is addressed by folder
// and file name: "/data/roads.shp" gives folder "/data" and name "roads.shp".
hosts::FeatureClassRef refOf(const map::MapLayer& layer) {
    if (layer.source == map::LayerSource::GeoPackage)
        return {hosts::WorkspaceKind::GeoPackage, layer.path, layer.tableName};
    const QFileInfo file(layer.path);
    return {hosts::WorkspaceKind::ShapefileFolder, file.absolutePath(), file.fileName()};
}

// Reads back what refOf addresses. A shapefile name gets ".shp" added only when missing, so
// "roads" and "roads.shp" read the same file, and "ROADS.SHP" is kept as it is.
map::LayerRead readClass(const hosts::FeatureClassRef& ref) {
    if (ref.workspace == hosts::WorkspaceKind::GeoPackage)
        return map::readGeoPackageLayer(ref.path, ref.name);
    QString name = ref.name;
    if (!name.endsWith(QLatin1String(".shp"), Qt::CaseInsensitive))
        name += QStringLiteral(".shp");
    return map::readShapefileLayer(QDir(ref.path).filePath(name));
}

// normalized() swaps reversed bounds, so an envelope with xMin greater than xMax still yields a
// rectangle of positive width.
QRectF rectOf(const hosts::MapEnvelope& e) {
    return QRectF(QPointF(e.xMin, e.yMin), QPointF(e.xMax, e.yMax)).normalized();
}

} // namespace

// --- graphics ------------------------------------------------------------

MapWindowHost::Where& MapWindowHost::where(hosts::GraphicId id) {
    const auto it = m_graphics.find(id);
    // An id holds only while its entry exists, its graphics layer is still in the model and that
    // layer still has the element. In any other case it throws kNotFound, for example after the
    // layer was removed through the model.
    if (it == m_graphics.end() || !m_window.model().findGraphicsLayer(it->second.layer) ||
        !m_window.model().findGraphicsLayer(it->second.layer)->find(it->second.element))
        throw MapError(errors::kNotFound, QStringLiteral("The graphic element does not exist"));
    return it->second;
}

hosts::GraphicId MapWindowHost::addGraphic(const QString& layer, const hosts::Graphic& graphic) {
    map::GraphicsLayer* target = m_window.model().findGraphicsLayer(layer);
    if (!target)
        throw MapError(errors::kNotFound, QStringLiteral("Graphics layer not found: ") + layer);
    // Defaults fill the graphic's unset values. The filled copy is both drawn and stored, and it
    // is what graphic() returns later.
    const hosts::Graphic filled = map::withDefaults(graphic, kDefaultMarkerSize);
    const int element = target->add(map::elementOf(filled));
    m_window.canvas().noteGraphic(*static_cast<const map::GraphicsLayer*>(target)->find(element));
    // Ids count up from m_nextId and are never handed out twice, even after deletions.
    m_graphics[m_nextId] = {layer, element, filled};
    return m_nextId++;
}

std::vector<hosts::GraphicId>
MapWindowHost::addGraphics(const QString& layer, const std::vector<hosts::Graphic>& graphics) {
    std::vector<hosts::GraphicId> ids;
    ids.reserve(graphics.size());
    // Graphics are added one at a time through addGraphic, so a failure part way throws and leaves
    // the graphics already added in place.
    for (const hosts::Graphic& g : graphics)
        ids.push_back(addGraphic(layer, g));
    return ids;
}

hosts::Graphic MapWindowHost::graphic(hosts::GraphicId id) {
    return where(id).graphic;
}

void MapWindowHost::updateGraphic(hosts::GraphicId id, const hosts::Graphic& graphic) {
    Where& w = where(id);
    w.graphic = map::withDefaults(graphic, kDefaultMarkerSize);
    map::GraphicElement* e = m_window.model().findGraphicsLayer(w.layer)->find(w.element);
    map::GraphicElement replacement = map::elementOf(w.graphic);
    // The replacement takes the old element's id, so the element number stored for this graphic
    // still finds it.
    replacement.id = e->id;
    // The canvas is told of the element both before and after the swap, so the old shape and the
    // new shape are both noted.
    m_window.canvas().noteGraphic(*e);
    *e = std::move(replacement);
    m_window.canvas().noteGraphic(*e);
}

void MapWindowHost::deleteGraphic(hosts::GraphicId id) {
    const Where& w = where(id);
    map::GraphicsLayer* layer = m_window.model().findGraphicsLayer(w.layer);
    // The element is noted while it still exists; removal comes after.
    m_window.canvas().noteGraphic(*static_cast<const map::GraphicsLayer*>(layer)->find(w.element));
    layer->remove(w.element);
    m_graphics.erase(id);
}

std::vector<hosts::Graphic> MapWindowHost::selectedGraphics() {
    std::vector<hosts::Graphic> out;
    const map::GraphicsLayer& basic = m_window.model().graphics();
    // Only the model's basic graphics layer is read. A selected element that matches an id-table
    // entry with an empty layer name returns the graphic as stored; any other element is converted
    // from what the layer holds.
    for (int element : basic.selection()) {
        const auto it = std::find_if(m_graphics.begin(), m_graphics.end(), [&](const auto& g) {
            return g.second.layer.isEmpty() && g.second.element == element;
        });
        if (it != m_graphics.end())
            out.push_back(it->second.graphic);
        else if (const map::GraphicElement* e = basic.find(element))
            out.push_back(map::graphicOf(*e));
    }
    return out;
}

bool MapWindowHost::hasGraphicsLayer(const QString& name) {
    return m_window.model().findGraphicsLayer(name) != nullptr;
}

void MapWindowHost::addGraphicsLayer(const QString& name) {
    m_window.model().graphicsLayer(name);
}

void MapWindowHost::setActiveGraphicsLayer(const QString& name) {
    if (!hasGraphicsLayer(name))
        throw MapError(errors::kNotFound, QStringLiteral("Graphics layer not found: ") + name);
    m_activeLayer = name;
}

void MapWindowHost::deleteGraphicsLayer(const QString& name) {
    // An empty name is always refused. Otherwise, the model's removal decides whether the layer
    // existed.
    if (name.isEmpty() || !m_window.model().removeGraphicsLayer(name))
        throw MapError(errors::kNotFound, QStringLiteral("Graphics layer not found: ") + name);
    // Ids of graphics in the removed layer are dropped, so they throw kNotFound from then on; an
    // active layer of that name is cleared.
    std::erase_if(m_graphics, [&](const auto& g) { return g.second.layer == name; });
    if (m_activeLayer == name)
        m_activeLayer.clear();
}

// --- geometry and spatial reference --------------------------------------

hosts::MapGeometry MapWindowHost::project(const hosts::MapGeometry& geometry,
                                          const hosts::SpatialReference& from,
                                          const hosts::SpatialReference& to) {
    // Works on a copy, one part at a time. Any failing part throws, so no partly projected
    // geometry is returned.
    hosts::MapGeometry out = geometry;
    const map::MapSystem source = map::systemOf(from), target = map::systemOf(to);
    for (auto& part : out.parts) {
        std::vector<QPointF> points;
        for (const auto& p : part)
            points.emplace_back(p.x, p.y);
        QString error;
        if (!map::reproject(points, source, target, &error))
            throw MapError(errors::kProjection, error);
        for (std::size_t i = 0; i < part.size(); ++i) {
            // A point that comes back infinite or NaN also throws, naming the target system, even
            // when reproject reported success.
            if (!std::isfinite(points[i].x()) || !std::isfinite(points[i].y()))
                throw MapError(errors::kProjection,
                               QStringLiteral("A point cannot be projected into ") + to.name);
            part[i] = {points[i].x(), points[i].y()};
        }
    }
    return out;
}

hosts::MapGeometry MapWindowHost::generalize(const hosts::MapGeometry& geometry, double maxOffset) {
    return hosts::generalized(geometry, maxOffset);
}

double MapWindowHost::length(const hosts::MapGeometry& geometry) {
    return hosts::planarLength(geometry);
}

double MapWindowHost::area(const hosts::MapGeometry& geometry) {
    return hosts::planarArea(geometry);
}

hosts::SpatialReference MapWindowHost::mapSpatialReference() {
    return map::spatialReferenceOf(m_window.model().system());
}

hosts::SpatialReference MapWindowHost::geographicWgs84() {
    return map::spatialReferenceOf(map::MapSystem::wgs84());
}

// --- layers and feature classes -------------------------------------------

hosts::FeatureClassInfo MapWindowHost::openFeatureClass(const hosts::FeatureClassRef& ref) {
    return m_store.open(ref);
}

void MapWindowHost::addField(const hosts::FeatureClassRef& ref, const hosts::FieldSpec& field) {
    m_store.addField(ref, field);
}

void MapWindowHost::addFields(const hosts::FeatureClassRef& ref,
                              const std::vector<hosts::FieldSpec>& fields) {
    m_store.addFields(ref, fields);
}

// The second argument is not used.
void MapWindowHost::rebuildSpatialIndex(const hosts::FeatureClassRef& ref, const QString&) {
    m_store.rebuildSpatialIndex(ref);
}

qint64 MapWindowHost::insertFeatures(const hosts::FeatureClassRef& ref,
                                     const std::vector<hosts::NewFeature>& features) {
    return m_store.insert(ref, features);
}

std::optional<hosts::LayerInfo> MapWindowHost::selectedLayer() {
    // layers() lists the model's layers in the model's order, so the model's selected index picks
    // the matching entry. A negative index means nothing is selected.
    const int index = m_window.model().selectedLayer();
    if (index < 0)
        return std::nullopt;
    return layers()[static_cast<std::size_t>(index)];
}

std::vector<hosts::LayerInfo> MapWindowHost::layers() {
    std::vector<hosts::LayerInfo> out;
    for (const map::MapLayer& layer : m_window.model().layers()) {
        // Memory layers get an empty reference. A layer without a hotlink field gets an empty
        // field name.
        const bool onDisk = layer.source != map::LayerSource::Memory;
        out.push_back({layer.name, onDisk, onDisk ? refOf(layer) : hosts::FeatureClassRef{},
                       layer.hotlinkField() >= 0 ? layer.fields[layer.hotlinkField()] : QString()});
    }
    return out;
}

int MapWindowHost::modelLayer(const hosts::LayerInfo& layer) const {
    // Layers are looked up by name, so the model's findLayer decides which layer answers when two
    // share a name.
    const int index = m_window.model().findLayer(layer.name);
    if (index < 0)
        throw MapError(errors::kNotFound, QStringLiteral("Layer not found: ") + layer.name);
    return index;
}

qint64 MapWindowHost::selectionCount(const hosts::LayerInfo& layer) {
    return static_cast<qint64>(
        m_window.model().layers()[static_cast<std::size_t>(modelLayer(layer))].selection().size());
}

std::vector<hosts::Feature> MapWindowHost::features(const hosts::LayerInfo& info,
                                                    bool selectedOnly) {
    const map::MapLayer& layer =
        m_window.model().layers()[static_cast<std::size_t>(modelLayer(info))];
    // only stays empty to mean every feature. With selectedOnly it holds the selected indices, for
    // example {0, 3}.
    std::optional<std::vector<qint64>> only;
    if (selectedOnly)
        only = std::vector<qint64>(layer.selection().begin(), layer.selection().end());
    // As the feature class holds them: its own coordinates, its field order.
    if (layer.source != map::LayerSource::Memory)
        return m_store.features(refOf(layer), only);
    // Memory layers are converted here in index order; when only is set, indices not in the
    // selection are skipped.
    const hosts::GeometryType type = geometryTypeOf(layer.geometry);
    std::vector<hosts::Feature> out;
    for (std::size_t i = 0; i < layer.features().size(); ++i) {
        if (only && !layer.selection().count(static_cast<int>(i)))
            continue;
        const map::MapFeature& f = layer.features()[i];
        hosts::Feature feature;
        feature.shape.type = type;
        for (const map::Ring& ring : f.parts) {
            std::vector<hosts::MapPoint> part;
            for (const QPointF& p : ring)
                part.push_back({p.x(), p.y()});
            feature.shape.parts.push_back(std::move(part));
        }
        // The null value takes the shape field's position, so the attribute values follow from
        // index 1.
        feature.values.push_back(QVariant()); // the shape field
        for (const QString& v : f.values)
            feature.values.push_back(v);
        out.push_back(std::move(feature));
    }
    return out;
}

void MapWindowHost::addLayer(const hosts::LayerSpec& spec) {
    // A failed read throws kWorkspace with the reader's message. The name and hotlink come from
    // spec, not from the file.
    map::LayerRead read = readClass(spec.featureClass);
    if (!read.layer)
        throw MapError(errors::kWorkspace, read.error);
    read.layer->name = spec.name;
    read.layer->hotlink = spec.hotlinkField;
    QString error;
    // A negative result means the model could not add the layer; it is thrown as kProjection with
    // the model's message.
    if (m_window.model().addLayer(std::move(*read.layer), &error) < 0)
        throw MapError(errors::kProjection, error);
}

// --- catalogue and field calculator ---------------------------------------

std::optional<hosts::CatalogueChoice>
MapWindowHost::chooseFeatureClass(const QString& title, const QString& buttonCaption,
                                  hosts::GeometryType shapeType, const QString& startPath) {
    UserInteraction& ui = userInteraction();
    FileRequest request;
    request.title = title;
    // Only GeoPackage files are offered, in the "description|pattern" form this filter uses.
    request.filter = QStringLiteral("GeoPackage (*.gpkg)|*.gpkg");
    request.directory = startPath;
    const FileChoice file = ui.openFile(request);
    // An empty path, as from a cancelled dialog, ends the choice with nothing.
    if (file.path.isEmpty())
        return std::nullopt;
    QStringList names;
    QString error;
    try {
        // Store errors are caught and shown in the warning below instead of propagating. A
        // Multipoint request that finds no class retries as Point.
        names = m_store.featureClasses(file.path, shapeType);
        if (names.isEmpty() && shapeType == hosts::GeometryType::Multipoint)
            names = m_store.featureClasses(file.path, hosts::GeometryType::Point);
    } catch (const MapError& e) {
        error = e.description();
    }
    if (names.isEmpty()) {
        ui.message(error.isEmpty() ? QStringLiteral("No feature class of that type in ") + file.path
                                   : error,
                   title, Buttons::Ok, Icon::Warning);
        return std::nullopt;
    }
    QString name = names.front();
    // With several names the user types one. For example, caption "Save" with names wells and
    // springs gives the prompt "Save (wells, springs):", prefilled with "wells". An answer that,
    // once trimmed, is not in the list returns nothing.
    if (names.size() > 1) {
        const auto answer = ui.input(
            QStringLiteral("%1 (%2):").arg(buttonCaption, names.join(QStringLiteral(", "))), title,
            name);
        if (!answer || !names.contains(answer->trimmed()))
            return std::nullopt;
        name = answer->trimmed();
    }
    return hosts::CatalogueChoice{file.path, name};
}

void MapWindowHost::calculateField(const hosts::FeatureClassRef& ref,
                                   const hosts::FieldCalculation& calculation) {
    // The map's current spatial reference is passed along with the calculation.
    m_store.calculate(ref, calculation, mapSpatialReference());
}

// --- view --------------------------------------------------------------------

hosts::MapEnvelope MapWindowHost::extent() {
    const QRectF e = m_window.model().view().extent();
    // A QRectF's top is its smaller y, so the second value is yMin, matching the order rectOf
    // reads.
    return {e.left(), e.top(), e.right(), e.bottom()};
}

void MapWindowHost::setExtent(const hosts::MapEnvelope& extent) {
    // Written as a negated test, so a NaN width or height, which compares false, also throws. A
    // zero size passes.
    if (!(extent.width() >= 0 && extent.height() >= 0))
        throw MapError(errors::kInvalidCall, QStringLiteral("The extent is empty"));
    m_window.model().setExtent(rectOf(extent));
}

double MapWindowHost::rotation() {
    return m_window.model().view().rotation();
}

void MapWindowHost::setRotation(double degrees) {
    m_window.model().setRotation(degrees);
}

void MapWindowHost::refresh() {
    // A full refresh shows what was written into the layers' files since
    // they were read (the real-time log appends to a loaded shapefile).
    QStringList changed;
    // Disk layers whose file stamp differs from the one recorded at read time are read again.
    // Names are collected first, so redrawLayer, which replaces layers, does not run while this
    // loop walks the layer list.
    for (const map::MapLayer& layer : m_window.model().layers())
        if (layer.source != map::LayerSource::Memory &&
            map::fileStampOf(layer.path) != layer.fileStamp)
            changed << layer.name;
    for (const QString& name : changed)
        redrawLayer(name);
    m_window.canvas().modelChanged(map::MapChange::View);
}

void MapWindowHost::refreshGraphics(const std::optional<hosts::MapEnvelope>& area) {
    // With no area, nullopt is passed on to the canvas. An area is converted through rectOf first.
    m_window.canvas().refreshGraphics(area ? std::optional<QRectF>(rectOf(*area)) : std::nullopt);
}

void MapWindowHost::redrawLayer(const QString& name) {
    map::MapModel& model = m_window.model();
    const int index = model.findLayer(name);
    if (index < 0)
        throw MapError(errors::kNotFound, QStringLiteral("Layer not found: ") + name);
    map::MapLayer& layer = *model.layer(index);
    // Memory layers have no file, so they return unchanged.
    if (layer.source == map::LayerSource::Memory)
        return;
    // The file was written to: read it again, keeping the layer's place.
    map::LayerRead read = readClass(refOf(layer));
    if (!read.layer)
        throw MapError(errors::kWorkspace, read.error);
    // The reread layer keeps the old name, hotlink and visibility. It also keeps its place in the
    // list, because it is assigned into the same slot.
    read.layer->name = layer.name;
    read.layer->hotlink = layer.hotlink;
    read.layer->visible = layer.visible;
    QString error;
    // A file whose system is known is brought into the map's system first; a file with an unknown
    // system is taken as it is.
    if (read.layer->system.known() && !read.layer->setMapSystem(model.system(), &error))
        throw MapError(errors::kProjection, error);
    layer = std::move(*read.layer);
    // The model is told only after the replacement is in place.
    model.layersChanged();
}

} // namespace trekora
