/*
 * Stands in for a map application, keeping its graphics, graphics layers, feature classes, layers
 * and view in public members that tests fill in beforehand and inspect afterwards. Every MapHost
 * override first calls record, which logs the call and, if failOn names that operation, removes
 * the entry and throws that error before any state changes. Graphics are kept by ids from a
 * counter that starts at 1. Feature classes are found by key(ref), and a missing class or graphic
 * id raises a MapError.
 */
#pragma once

#include "hosts/MapError.h"
#include "hosts/MapHost.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <set>

namespace trekora::test {

// A map host held in memory that records every call, for the bridge's tests.
// `calls` holds one line per call: the operation's name and its main
// arguments ("addGraphic TREKORA_REALTIME Marker"). `failOn` makes the named
// operation throw the given error (once per entry it is consumed). Feature
// classes are kept in `classes` by "path|name".
class FakeMapHost : public hosts::MapHost {
public:
    // `selected` holds indices into `features` and is used by selectionCount and by features()
    // when only the selection is wanted. info.featureCount is recomputed on every
    // openFeatureClass.
    struct StoredClass {
        hosts::FeatureClassInfo info;
        std::vector<hosts::Feature> features;
        std::set<std::size_t> selected; // feature indices
        QString spatialIndex;
    };
    struct StoredGraphic {
        QString layer;
        hosts::Graphic graphic;
    };

    QStringList calls;
    // Keys are operation names as passed to record. A matched entry is erased as it fires, so the
    // next call of that operation succeeds.
    std::map<QString, hosts::MapError> failOn;
    QString name = QStringLiteral("Map");
    bool document = true;
    // Size given by withDefaults to markers whose symbol size is zero.
    double defaultMarkerSize = 18;

    // Basic graphics are stored with an empty layer name.
    std::map<hosts::GraphicId, StoredGraphic> graphics;
    // selectedGraphics throws kNotFound if one of these ids is no longer in `graphics`.
    std::vector<hosts::GraphicId> selected; // of the basic graphics
    QStringList graphicsLayers;
    QString activeGraphicsLayer;

    std::map<QString, StoredClass> classes;
    std::vector<hosts::LayerInfo> mapLayers;
    std::optional<hosts::LayerInfo> selectedMapLayer;
    std::optional<hosts::CatalogueChoice> catalogueAnswer;

    hosts::SpatialReference mapReference;
    // Initial view extent, reported as "0,0,1000,1000" by envelopeText.
    hosts::MapEnvelope viewExtent{0, 0, 1000, 1000};
    double viewRotation = 0;
    // Projection WGS 84 → the map's system; unset: the identity.
    std::function<hosts::MapPoint(hosts::MapPoint)> projectPoint;

    // For example, path "gdb" and name "roads" give "gdb|roads".
    static QString key(const hosts::FeatureClassRef& ref) { return ref.path + '|' + ref.name; }

    // Adds a graphic to the basic graphics and selects it.
    hosts::GraphicId selectGraphic(const hosts::Graphic& g) {
        const hosts::GraphicId id = store(QString(), g);
        selected.push_back(id);
        return id;
    }
    // Results come in ascending id order, which is the order in which graphics were stored,
    // because `graphics` is an ordered map.
    std::vector<hosts::Graphic> graphicsOf(const QString& layer) const {
        std::vector<hosts::Graphic> out;
        for (const auto& [id, g] : graphics)
            if (g.layer == layer)
                out.push_back(g.graphic);
        return out;
    }
    // The calls whose line starts with `prefix`.
    QStringList callsStarting(const QString& prefix) const {
        QStringList out;
        for (const QString& c : calls)
            if (c.startsWith(prefix))
                out << c;
        return out;
    }

    // --- MapHost ----------------------------------------------------------
    QString hostName() const override { return name; }
    bool hasDocument() override { return document; }

    hosts::GraphicId addGraphic(const QString& layer, const hosts::Graphic& g) override {
        // The call is logged before storing, so a failOn error leaves nothing stored and uses up
        // no id.
        record(QStringLiteral("addGraphic"), {layer, kindName(g.kind)});
        return store(layer, g);
    }
    std::vector<hosts::GraphicId> addGraphics(const QString& layer,
                                              const std::vector<hosts::Graphic>& gs) override {
        // A batch is logged once, with its count.
        record(QStringLiteral("addGraphics"), {layer, QString::number(gs.size())});
        std::vector<hosts::GraphicId> ids;
        for (const auto& g : gs)
            ids.push_back(store(layer, g));
        return ids;
    }
    hosts::Graphic graphic(hosts::GraphicId id) override {
        record(QStringLiteral("graphic"), {QString::number(id)});
        return stored(id).graphic;
    }
    void updateGraphic(hosts::GraphicId id, const hosts::Graphic& g) override {
        record(QStringLiteral("updateGraphic"), {QString::number(id)});
        // Keeps the graphic's layer; the new graphic gets marker defaults as on insertion.
        stored(id).graphic = withDefaults(g);
    }
    void deleteGraphic(hosts::GraphicId id) override {
        record(QStringLiteral("deleteGraphic"), {QString::number(id)});
        // Called for its throw: deleting an unknown id raises kNotFound instead of doing nothing.
        stored(id);
        graphics.erase(id);
    }
    std::vector<hosts::Graphic> selectedGraphics() override {
        record(QStringLiteral("selectedGraphics"), {});
        std::vector<hosts::Graphic> out;
        for (hosts::GraphicId id : selected)
            out.push_back(stored(id).graphic);
        return out;
    }
    bool hasGraphicsLayer(const QString& layer) override {
        record(QStringLiteral("hasGraphicsLayer"), {layer});
        return graphicsLayers.contains(layer);
    }
    void addGraphicsLayer(const QString& layer) override {
        record(QStringLiteral("addGraphicsLayer"), {layer});
        graphicsLayers << layer;
    }
    void setActiveGraphicsLayer(const QString& layer) override {
        record(QStringLiteral("setActiveGraphicsLayer"), {layer});
        activeGraphicsLayer = layer;
    }
    void deleteGraphicsLayer(const QString& layer) override {
        record(QStringLiteral("deleteGraphicsLayer"), {layer});
        graphicsLayers.removeAll(layer);
        // Also removes every graphic on that layer. activeGraphicsLayer and `selected` are left as
        // they are.
        std::erase_if(graphics, [&](const auto& e) { return e.second.layer == layer; });
    }

    hosts::MapGeometry project(const hosts::MapGeometry& g, const hosts::SpatialReference& from,
                               const hosts::SpatialReference& to) override {
        record(QStringLiteral("project"), {from.name, to.name});
        // The reference systems are only logged. Without projectPoint the geometry comes back
        // unchanged.
        hosts::MapGeometry out = g;
        if (projectPoint)
            for (auto& part : out.parts)
                for (auto& p : part)
                    p = projectPoint(p);
        return out;
    }
    hosts::MapGeometry generalize(const hosts::MapGeometry& g, double maxOffset) override {
        // 17 significant digits let tests match the exact offset passed in.
        record(QStringLiteral("generalize"), {QString::number(maxOffset, 'g', 17)});
        return hosts::generalized(g, maxOffset);
    }
    double length(const hosts::MapGeometry& g) override {
        record(QStringLiteral("length"), {});
        return hosts::planarLength(g);
    }
    double area(const hosts::MapGeometry& g) override {
        record(QStringLiteral("area"), {});
        return hosts::planarArea(g);
    }

    hosts::SpatialReference mapSpatialReference() override {
        record(QStringLiteral("mapSpatialReference"), {});
        return mapReference;
    }
    hosts::SpatialReference geographicWgs84() override {
        record(QStringLiteral("geographicWgs84"), {});
        // A fixed WGS 1984 reference with code 4326.
        return {hosts::SpatialReferenceKind::Geographic, QStringLiteral("WGS 1984"), 4326,
                QStringLiteral("EPSG:4326"), std::nullopt};
    }

    hosts::FeatureClassInfo openFeatureClass(const hosts::FeatureClassRef& ref) override {
        record(QStringLiteral("openFeatureClass"), {ref.path, ref.name});
        StoredClass& c = storedClass(ref);
        c.info.featureCount = static_cast<qint64>(c.features.size());
        return c.info;
    }
    void addField(const hosts::FeatureClassRef& ref, const hosts::FieldSpec& field) override {
        record(QStringLiteral("addField"),
               {ref.name, field.name, QString::number(static_cast<int>(field.type))});
        StoredClass& c = storedClass(ref);
        // Existing features get one more empty QVariant, so their value lists stay as long as the
        // field list.
        c.info.fields.push_back(field);
        for (auto& f : c.features)
            f.values.resize(c.info.fields.size());
    }
    void rebuildSpatialIndex(const hosts::FeatureClassRef& ref, const QString& index) override {
        record(QStringLiteral("rebuildSpatialIndex"), {ref.name, index});
        storedClass(ref).spatialIndex = index;
    }
    qint64 insertFeatures(const hosts::FeatureClassRef& ref,
                          const std::vector<hosts::NewFeature>& features) override {
        record(QStringLiteral("insertFeatures"), {ref.name, QString::number(features.size())});
        StoredClass& c = storedClass(ref);
        for (const auto& nf : features) {
            // Each new feature's values are sized to the current fields. Entries whose index is
            // out of range are dropped. The return value is the number of features requested.
            hosts::Feature f{nf.shape, std::vector<QVariant>(c.info.fields.size())};
            for (const auto& [index, text] : nf.values)
                if (index >= 0 && static_cast<std::size_t>(index) < f.values.size())
                    f.values[static_cast<std::size_t>(index)] = text;
            c.features.push_back(std::move(f));
        }
        return static_cast<qint64>(features.size());
    }
    std::optional<hosts::LayerInfo> selectedLayer() override {
        record(QStringLiteral("selectedLayer"), {});
        return selectedMapLayer;
    }
    std::vector<hosts::LayerInfo> layers() override {
        record(QStringLiteral("layers"), {});
        return mapLayers;
    }
    qint64 selectionCount(const hosts::LayerInfo& layer) override {
        record(QStringLiteral("selectionCount"), {layer.name});
        return static_cast<qint64>(storedClass(layer.featureClass).selected.size());
    }
    std::vector<hosts::Feature> features(const hosts::LayerInfo& layer,
                                         bool selectedOnly) override {
        record(QStringLiteral("features"),
               {layer.name, selectedOnly ? QStringLiteral("selected") : QStringLiteral("all")});
        const StoredClass& c = storedClass(layer.featureClass);
        if (!selectedOnly)
            return c.features;
        std::vector<hosts::Feature> out;
        for (std::size_t i : c.selected)
            out.push_back(c.features.at(i));
        return out;
    }
    void addLayer(const hosts::LayerSpec& layer) override {
        record(QStringLiteral("addLayer"), {layer.name, layer.hotlinkField});
        // Appends the new layer to mapLayers, so a later layers() call returns it.
        mapLayers.push_back({layer.name, true, layer.featureClass, layer.hotlinkField});
    }

    std::optional<hosts::CatalogueChoice> chooseFeatureClass(const QString& title,
                                                             const QString& caption,
                                                             hosts::GeometryType type,
                                                             const QString& start) override {
        record(QStringLiteral("chooseFeatureClass"),
               {title, caption, QString::number(static_cast<int>(type)), start});
        // Returns whatever the test put in catalogueAnswer, possibly nothing.
        return catalogueAnswer;
    }

    void calculateField(const hosts::FeatureClassRef& ref,
                        const hosts::FieldCalculation& calc) override {
        record(QStringLiteral("calculateField"),
               {ref.name, calc.targetField, QString::number(calc.multiplier, 'g', 17),
                QString::number(calc.divisor, 'g', 17),
                calc.projectToMap ? QStringLiteral("map") : QStringLiteral("own")});
        StoredClass& c = storedClass(ref);
        // The call is logged before the lookup, so a missing target field still appears in `calls`
        // before kNotFound is thrown. A missing source field leaves the base at 0 unless area or
        // length is used.
        const int target = c.info.findField(calc.targetField);
        const int source = c.info.findField(calc.sourceField);
        if (target < 0)
            throw hosts::MapError(hosts::map_errors::kNotFound,
                                  QStringLiteral("Field not found: ") + calc.targetField);
        for (auto& f : c.features) {
            double base = 0;
            // A feature with an empty shape gets -1 when projecting to the map and 0 otherwise.
            const double missing = calc.projectToMap ? -1 : 0;
            if (calc.base == hosts::CalculationBase::Area)
                base = f.shape.isEmpty() ? missing : hosts::planarArea(f.shape);
            else if (calc.base == hosts::CalculationBase::Length)
                base = f.shape.isEmpty() ? missing : hosts::planarLength(f.shape);
            else if (source >= 0)
                base = f.values[static_cast<std::size_t>(source)].toDouble();
            // For example, an area of 50 with divisor 10 and multiplier 2 stores 10.
            f.values[static_cast<std::size_t>(target)] = (base / calc.divisor) * calc.multiplier;
        }
    }

    hosts::MapEnvelope extent() override {
        record(QStringLiteral("extent"), {});
        return viewExtent;
    }
    void setExtent(const hosts::MapEnvelope& e) override {
        record(QStringLiteral("setExtent"), {envelopeText(e)});
        viewExtent = e;
    }
    double rotation() override {
        record(QStringLiteral("rotation"), {});
        return viewRotation;
    }
    void setRotation(double degrees) override {
        record(QStringLiteral("setRotation"), {QString::number(degrees)});
        viewRotation = degrees;
    }
    void refresh() override { record(QStringLiteral("refresh"), {}); }
    void refreshGraphics(const std::optional<hosts::MapEnvelope>& area) override {
        record(QStringLiteral("refreshGraphics"),
               {area ? envelopeText(*area) : QStringLiteral("all")});
    }
    void redrawLayer(const QString& layer) override {
        record(QStringLiteral("redrawLayer"), {layer});
    }

    static QString envelopeText(const hosts::MapEnvelope& e) {
        return QStringLiteral("%1,%2,%3,%4").arg(e.xMin).arg(e.yMin).arg(e.xMax).arg(e.yMax);
    }
    static QString kindName(hosts::GraphicKind kind) {
        switch (kind) {
        case hosts::GraphicKind::Marker:
            return QStringLiteral("Marker");
        case hosts::GraphicKind::Line:
            return QStringLiteral("Line");
        case hosts::GraphicKind::Polygon:
            return QStringLiteral("Polygon");
        case hosts::GraphicKind::Rectangle:
            return QStringLiteral("Rectangle");
        case hosts::GraphicKind::Circle:
            return QStringLiteral("Circle");
        }
        // Reached only for values outside the listed kinds.
        return QString();
    }

protected:
    void record(const QString& op, const QStringList& args) {
        // A call line is the operation name, followed by its arguments separated by spaces when
        // there are any.
        calls << (args.isEmpty() ? op : op + ' ' + args.join(' '));
        if (auto it = failOn.find(op); it != failOn.end()) {
            // The error is copied before erase invalidates the iterator.
            const hosts::MapError error = it->second;
            failOn.erase(it);
            throw error;
        }
    }

private:
    hosts::Graphic withDefaults(hosts::Graphic g) const {
        if (g.kind == hosts::GraphicKind::Marker && !g.symbol.size)
            g.symbol.size = defaultMarkerSize;
        return g;
    }
    hosts::GraphicId store(const QString& layer, const hosts::Graphic& g) {
        // The pre-increment makes the first id 1, and ids are never reused after a deletion.
        graphics[++m_nextId] = {layer, withDefaults(g)};
        return m_nextId;
    }
    StoredGraphic& stored(hosts::GraphicId id) {
        auto it = graphics.find(id);
        if (it == graphics.end())
            throw hosts::MapError(hosts::map_errors::kNotFound,
                                  QStringLiteral("The element does not exist"));
        return it->second;
    }
    StoredClass& storedClass(const hosts::FeatureClassRef& ref) {
        auto it = classes.find(key(ref));
        if (it == classes.end())
            throw hosts::MapError(hosts::map_errors::kWorkspace,
                                  QStringLiteral("Cannot open feature class ") + ref.name);
        return it->second;
    }

    hosts::GraphicId m_nextId = 0;
};

} // namespace trekora::test
