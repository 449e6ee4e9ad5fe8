/*
 * Routes the fake map host's feature-class calls to a GDAL-backed feature store, so tests run
 * against real storage. Each call still goes to record with its name and key arguments before it
 * is forwarded. The one store member holds all feature data. What insertFeatures, addField and
 * calculateField write is therefore what a later features call reads back. selectionCount is the
 * exception: it neither records nor forwards.
 */
#pragma once

#include "hosts/GdalFeatureStore.h"
#include "support/FakeMapHost.h"

namespace trekora::test {

// The fake map with its feature classes kept by GDAL, as the real hosts
// keep them.
class GdalMapHost : public FakeMapHost {
public:
    hosts::FeatureClassInfo openFeatureClass(const hosts::FeatureClassRef& ref) override {
        record(QStringLiteral("openFeatureClass"), {ref.path, ref.name});
        return store.open(ref);
    }
    void addField(const hosts::FeatureClassRef& ref, const hosts::FieldSpec& field) override {
        record(QStringLiteral("addField"), {ref.name, field.name});
        store.addField(ref, field);
    }
    void addFields(const hosts::FeatureClassRef& ref,
                   const std::vector<hosts::FieldSpec>& fields) override {
        record(QStringLiteral("addFields"), {ref.name, QString::number(fields.size())});
        store.addFields(ref, fields);
    }
    void rebuildSpatialIndex(const hosts::FeatureClassRef& ref, const QString& name) override {
        record(QStringLiteral("rebuildSpatialIndex"), {ref.name, name});
        // The index name is only recorded; the store rebuilds by reference alone.
        store.rebuildSpatialIndex(ref);
    }
    qint64 insertFeatures(const hosts::FeatureClassRef& ref,
                          const std::vector<hosts::NewFeature>& features) override {
        record(QStringLiteral("insertFeatures"), {ref.name, QString::number(features.size())});
        return store.insert(ref, features);
    }
    void calculateField(const hosts::FeatureClassRef& ref,
                        const hosts::FieldCalculation& calc) override {
        record(QStringLiteral("calculateField"), {ref.name, calc.targetField});
        store.calculate(ref, calc, mapReference);
    }
    // Always zero, unrecorded, and the store is never asked.
    qint64 selectionCount(const hosts::LayerInfo&) override { return 0; }
    // The bool argument is ignored; the features always come from the layer's whole feature class.
    std::vector<hosts::Feature> features(const hosts::LayerInfo& layer, bool) override {
        record(QStringLiteral("features"), {layer.name});
        return store.features(layer.featureClass);
    }

    hosts::GdalFeatureStore store;
};

} // namespace trekora::test
