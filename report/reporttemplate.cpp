/*
 * Works out where a template's page, band and objects lie and checks the template against its
 * limits. Millimetres of paper and margin become report units here; an object's position is
 * relative to the band and the band's to the margin corner, so a change of the left or top margin
 * moves both on the page. The checks return a message for the user, or an empty string when they
 * find nothing, and problem() runs them from the paper down to the objects because the later ones
 * measure against the page.
 */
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

QRectF Template::pageInBand() const
{
    // With margins of 10 mm and a band at (0, 0) the band starts 37.8 units into the page, so the
    // page begins at -37.8 in the band's coordinates: an object may have a negative position and
    // still be on the paper.
    return QRectF(-bandOnPage().topLeft(), pageSizeUnits());
}

// The first match wins. The pointer goes into the list itself and holds only until the list
// changes.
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
    // The sizes were compared above, so the index is valid in both lists. The order of the
    // variables counts.
    for (int i = 0; i < variables.size(); ++i)
        if (variables.at(i).name != o.variables.at(i).name ||
            variables.at(i).expression != o.variables.at(i).expression)
            return false;
    return true;
}

Template newTemplate()
{
    Template t;
    // A4 less the margins of 10 mm on each side: 210 - 20 = 190 and 297 - 20 = 277.
    t.band.rect = QRectF(0, 0, 190 * kUnitsPerMm, 277 * kUnitsPerMm);
    return t;
}

namespace {
// Positions are kept to five decimals: an edge placed on the paper's edge may
// lie past it by that rounding.
constexpr double kEdgeSlack = 1e-3;

// Written so that NaN is never within.
bool within(double v, double low, double high)
{
    return v >= low && v <= high;
}

QString figure(double v)
{
    return QString::number(v, 'g', 10);
}
} // namespace

QString paperProblem(const Template &t)
{
    const QSizeF paper = t.paperMm;
    if (!within(paper.width(), kMinPaperMm, kMaxPaperMm) || !within(paper.height(), kMinPaperMm, kMaxPaperMm))
        return QStringLiteral("纸张大小应在 %1 到 %2 mm 之间：%3 × %4 mm")
            .arg(figure(kMinPaperMm), figure(kMaxPaperMm), figure(paper.width()), figure(paper.height()));
    const QSizeF page = t.landscape ? paper.transposed() : paper;
    // Asked as "not all at least 0" so that a NaN margin is refused too. The test of the sums
    // below has the same form; there 105 + 105 on 210 mm is refused, because no room would be
    // left.
    if (!(t.marginLeftMm >= 0 && t.marginTopMm >= 0 && t.marginRightMm >= 0 && t.marginBottomMm >= 0))
        return QStringLiteral("页边距不能为负数");
    if (!(t.marginLeftMm + t.marginRightMm < page.width() &&
          t.marginTopMm + t.marginBottomMm < page.height()))
        return QStringLiteral("页边距超出纸张");
    return QString();
}

QString bandProblem(const Template &t)
{
    const QRectF page(QPointF(0, 0), t.pageSizeUnits());
    const QRectF band = t.bandOnPage();
    if (!within(band.left(), 0, page.width()) || !within(band.top(), 0, page.height()))
        return QStringLiteral("报表区的起点不在纸张上");
    // Only its corner places the objects; the shipped band runs past the
    // paper's foot, so its size is held to the largest paper alone.
    const double largest = kMaxPaperMm * kUnitsPerMm;
    if (!within(band.width(), 0, largest) || !within(band.height(), 0, largest))
        return QStringLiteral("报表区大于最大的纸张");
    return QString();
}

QString objectProblem(const Template &t, const Object &o)
{
    const QRectF r = o.rect;
    // Zero is allowed, so a line may have no height; NaN fails both comparisons and is refused.
    if (!(r.width() >= 0 && r.height() >= 0))
        return QStringLiteral("对象 %1 的宽度和高度不能为负数").arg(o.name);
    const QRectF page = t.pageInBand();
    if (!within(r.left(), page.left() - kEdgeSlack, page.right() + kEdgeSlack) ||
        !within(r.top(), page.top() - kEdgeSlack, page.bottom() + kEdgeSlack) ||
        !within(r.right(), page.left() - kEdgeSlack, page.right() + kEdgeSlack) ||
        !within(r.bottom(), page.top() - kEdgeSlack, page.bottom() + kEdgeSlack))
        return QStringLiteral("对象 %1 超出纸张").arg(o.name);
    return QString();
}

QString fontProblem(const Font &f)
{
    if (!within(f.pixelSize, kMinFontSize, kMaxFontSize))
        return QStringLiteral("字号应在 %1 到 %2 之间：%3")
            .arg(figure(kMinFontSize), figure(kMaxFontSize), figure(f.pixelSize));
    return QString();
}

QString frameProblem(const Frame &f)
{
    if (!within(f.width, 0, kMaxFrameWidth))
        return QStringLiteral("边框宽度应在 0 到 %1 之间：%2").arg(figure(kMaxFrameWidth), figure(f.width));
    return QString();
}

QString problem(const Template &t)
{
    QString why = paperProblem(t);
    if (why.isEmpty())
        why = bandProblem(t);
    if (why.isEmpty())
        why = fontProblem(t.defaultFont);
    for (const Object &o : t.band.objects) {
        if (!why.isEmpty())
            break;
        why = objectProblem(t, o);
        // The font is checked for texts alone, the frame for every kind.
        if (why.isEmpty() && o.kind == ObjectKind::Text)
            why = fontProblem(o.font);
        if (why.isEmpty())
            why = frameProblem(o.frame);
    }
    return why;
}

} // namespace Report
