#include "vision/core/shapes/contour.h"

#include "vision/core/binding/vision_library.h"

RK_IMPLEMENT_ABSTRACT_MODEL(CRkTavoContour, CRkObject, "CRkTavoContour")
RK_IMPLEMENT_MODEL(CRkTavoEmptyContour, CRkTavoContour, "CRkTavoEmptyContour")

namespace {
struct KindShape {
    long kind, shape;
};
constexpr KindShape kKindShapes[] = {
    {kTavoContourPoint, kRegionPoint},       {kTavoContourLine, kRegionLine},
    {kTavoContourRect, kRegionRect},         {kTavoContourOval, kRegionOval},
    {kTavoContourPolygon, kRegionPolygon},   {kTavoContourFreeRegion, kRegionFreeregion},
    {kTavoContourAnnulus, kRegionAnnulus},   {kTavoContourBrokenLine, kRegionBrokenline},
    {kTavoContourFreeLine, kRegionFreeline}, {kTavoContourRotatedRect, kRegionRotatedRect},
};
}  // namespace

long ContourKindToRegionShape(long kind) {
    for (const KindShape& k : kKindShapes)
        if (k.kind == kind) return k.shape;
    return kRegionNone;
}

long RegionShapeToContourKind(long shape) {
    for (const KindShape& k : kKindShapes)
        if (k.shape == shape) return k.kind;
    return kTavoContourEmpty;
}

CRkTavoContour::CRkTavoContour() { tavoPrivGetDefaultRegionColor(&m_penColor); }

void CRkTavoEmptyContour::CopyTo(CRkTavoContour* target) {
    if (target == this) return;
    auto* empty = static_cast<CRkTavoEmptyContour*>(target);
    empty->SetPenColor(GetPenColor());
    for (auto [from, to] : {std::pair{&m_x, &empty->m_x}, std::pair{&m_y, &empty->m_y}}) {
        if (from->GetCount() == 0) {
            to->Reset();
        } else {
            VARIANT copy = from->GetVariantCopy();
            to->SetFromVariant(VT_I4, &copy);
            VariantClear(&copy);
        }
    }
}

void CRkTavoEmptyContour::LoadFromROI(TavoContour* contour) { tavoPrivContourInfoFree(contour); }

TavoContour* CRkTavoEmptyContour::CreateROIContour() { return tavoPrivCreateContour(); }
