#include "report/reporttemplate.h"

namespace Report {

QSizeF Template::pageSizeUnits() const
{
    const QSizeF mm = landscape ? paperMm.transposed() : paperMm;
    return mm * kUnitsPerMm;
}

QRectF Template::bandOnPage() const
{
    return band.rect.translated(marginLeftMm * kUnitsPerMm, marginTopMm * kUnitsPerMm);
}

Object *Template::object(const QString &name)
{
    for (Object &o : band.objects)
        if (o.name.compare(name, Qt::CaseInsensitive) == 0)
            return &o;
    return nullptr;
}

const Object *Template::object(const QString &name) const
{
    return const_cast<Template *>(this)->object(name);
}

Variable *Template::variable(const QString &name)
{
    for (Variable &v : variables)
        if (v.name.compare(name, Qt::CaseInsensitive) == 0)
            return &v;
    return nullptr;
}

bool Template::operator==(const Template &o) const
{
    if (paperMm != o.paperMm || landscape != o.landscape || marginLeftMm != o.marginLeftMm ||
        marginTopMm != o.marginTopMm || marginRightMm != o.marginRightMm ||
        marginBottomMm != o.marginBottomMm || !(defaultFont == o.defaultFont) || band.name != o.band.name ||
        band.rect != o.band.rect || !(band.objects == o.band.objects) ||
        variableCategory != o.variableCategory || variables.size() != o.variables.size())
        return false;
    for (int i = 0; i < variables.size(); ++i)
        if (variables.at(i).name != o.variables.at(i).name ||
            variables.at(i).expression != o.variables.at(i).expression)
            return false;
    return true;
}

Template newTemplate()
{
    Template t;
    t.band.rect = QRectF(0, 0, 190 * kUnitsPerMm, 277 * kUnitsPerMm);
    return t;
}

} // namespace Report
