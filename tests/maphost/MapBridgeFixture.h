#pragma once

#include "hosts/CArcMap.h"
#include "hosts/HostsTestSupport.h"
#include "support/FakeMapHost.h"

namespace trekora::test {

// The application side with a receiver whose product description the test
// sets.
class MapAppHost : public RecordingHost {
public:
    QString productDescription() override { return description; }
    void letEventsRun() override { ++eventRuns; }
    QString description;
    int eventRuns = 0;
};

// The bridge over a recording map host and a recording application.
class MapBridgeFixture : public TestEnvironment {
protected:
    void SetUp() override {
        TestEnvironment::SetUp();
        bridge = std::make_unique<hosts::CArcMap>(map, app);
    }

    // A feature layer "name" of `shapes` with the fields NAME (text) and
    // ELEV (double), selected in the map.
    hosts::LayerInfo addLayer(const QString& name, hosts::GeometryType type,
                              const std::vector<hosts::MapGeometry>& shapes) {
        const hosts::FeatureClassRef ref{hosts::WorkspaceKind::ShapefileFolder,
                                         QStringLiteral("/data"), name + QStringLiteral(".shp")};
        FakeMapHost::StoredClass c;
        c.info.ref = ref;
        c.info.aliasName = name;
        c.info.shapeType = type;
        c.info.shapeField = QStringLiteral("Shape");
        c.info.fields = {{QStringLiteral("Shape"), hosts::FieldType::Geometry},
                         {QStringLiteral("NAME"), hosts::FieldType::String},
                         {QStringLiteral("ELEV"), hosts::FieldType::Double}};
        int k = 0;
        for (const auto& shape : shapes) {
            ++k;
            c.features.push_back(
                {shape, {QVariant(), QStringLiteral("F%1").arg(k), QVariant(k * 1.5)}});
        }
        map.classes[FakeMapHost::key(ref)] = c;
        const hosts::LayerInfo layer{name, true, ref, QString()};
        map.mapLayers.push_back(layer);
        map.selectedMapLayer = layer;
        return layer;
    }
    // The table's cell texts of column `field`, rows 1 .. n.
    QStringList column(const QString& field) const {
        QStringList out;
        const int c = app.table.FindColumn(field);
        for (int r = 1; r < app.table.grid().rows() && c >= 0; ++r)
            out << app.table.grid().text(r, c);
        return out;
    }
    int rows() const { return app.table.hasRecords() ? app.table.recordCount() : 0; }

    FakeMapHost map;
    MapAppHost app;
    std::unique_ptr<hosts::CArcMap> bridge;
};

} // namespace trekora::test
