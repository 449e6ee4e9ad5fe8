#pragma once

#include "shapes/CPoint.h"
#include "shapes/CPolyLine.h"
#include "shapes/CShapeFile.h"
#include "shapes/DBase.h"

#include <QStringList>
#include <utility>
#include <vector>

namespace trekora::test {

// The shapes of a logged layer as (x, y) lists, one per record: a point is
// a list of one, a null record an empty list.
inline std::vector<std::vector<std::pair<double, double>>> layerShapes(const QString& shp) {
    std::vector<std::vector<std::pair<double, double>>> out;
    CShapeFile file;
    file.SetFileSpec(CFileName(shp), 0);
    for (std::int32_t i = 1; i <= file.Count(); ++i) {
        std::vector<std::pair<double, double>> coords;
        const IShapePtr shape = file.Item(i);
        if (auto* point = dynamic_cast<CPoint*>(shape.get())) {
            if (!point->IsNull())
                coords.emplace_back(point->X(), point->Y());
        } else if (auto* parts = dynamic_cast<ShapeList<CPart>*>(shape.get())) {
            for (const CPartPtr& part : *parts)
                for (const CPointPtr& p : *part)
                    coords.emplace_back(p->X(), p->Y());
        }
        out.push_back(coords);
    }
    return out;
}

// The values of one field of every record of a layer's table, trimmed.
inline QStringList layerField(const QString& shp, const QString& field) {
    QString dbf = shp;
    dbf.replace(dbf.size() - 3, 3, QStringLiteral("dbf"));
    const DBase::Handle h = DBase::OpenDBF(dbf);
    QStringList values;
    const QStringList fields = DBase::GetFields(h);
    qsizetype index = -1;
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (fields[i].section(',', 0, 0).compare(field, Qt::CaseInsensitive) == 0)
            index = i;
    if (index >= 0)
        for (const QStringList& record : DBase::ReadRecords(h, 0))
            values << record.value(index).trimmed();
    DBase::CloseDBF(h);
    return values;
}

} // namespace trekora::test
