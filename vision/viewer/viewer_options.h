// Two settings objects of the viewer: how a grey image of more than 8 bits is reduced for display
// (the display mapping), and what is drawn around the image (the background options). Each change is
// checked, stored and sent to the viewer's display window at once.
#pragma once

#include "framework/automation/face.h"
#include "framework/objects/control_object.h"
#include "hvvision/types.h"
#include "vision/core/parameters/parameters.h"

class CRkTavoViewer;

// The range of a display mapping: it shows the mapping's minimum and maximum and refuses to be set.
class CRkTavoDisplayMappingRange : public CRkTavoRange {
    RK_DECLARE_CLASS(CRkTavoDisplayMappingRange)
  public:
    void SetMin(float value) override;
    void SetMax(float value) override;
};

class CRkTavoDisplayMapping : public CRkControlObject {
    RK_DECLARE_CLASS(CRkTavoDisplayMapping)
  public:
    CRkTavoDisplayMapping();
    ~CRkTavoDisplayMapping() override;
    CRkTavoDisplayMappingRange* Range() const { return m_range; }
    void CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) override;
    void Exchange(CPropExchange* exchange, CPersistContext* context) override;
    const Priv_DisplayMapping& Data() const { return m_data; }
    // Checked by the library (its error raised, nothing stored), stored, then shown.
    void Apply(long policy, long minimum, long maximum, long shift);

  private:
    Priv_DisplayMapping m_data{};
    CRkTavoDisplayMappingRange* m_range;  // owned; views m_data's minimum and maximum
};

class CRkTavoViewerBackgroundOptions : public CRkControlObject {
    RK_DECLARE_CLASS(CRkTavoViewerBackgroundOptions)
  public:
    CRkTavoViewerBackgroundOptions();
    void CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) override;
    void Exchange(CPropExchange* exchange, CPersistContext* context) override;
    Priv_ViewerBackgroundOptions& Data() { return m_data; }
    // Sends the options to the viewer's display window; a refusal raises the library's error.
    void Apply();

  private:
    Priv_ViewerBackgroundOptions m_data;
};

// The viewer that owns a settings object, or null.
CRkTavoViewer* ViewerOf(CRkControlObject* object);

class COleRkTavoDisplayMapping : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoDisplayMapping)
  public:
    CRkTavoDisplayMapping& Mapping() { return *static_cast<CRkTavoDisplayMapping*>(GetObject(TRUE)); }
    long GetPolicy() { return Mapping().Data().policy; }
    IDispatch* GetRange() { return COleRkTavoRange::FindOrCreate(Mapping().GetControl(), Mapping().Range(), nullptr); }
    long GetNumberOfShifts() { return Mapping().Data().shiftCount; }
    float GetRangeMin() { return Mapping().Data().minimum; }
    float GetRangeMax() { return Mapping().Data().maximum; }
    void MapFullDynamicRange() { Mapping().Apply(0, 0, 0, 0); }
    void Map90PercentDynamicRange() { Mapping().Apply(3, 0, 0, 0); }
    void MapGivenRange(long minimum, long maximum) { Mapping().Apply(2, minimum, maximum, 0); }
    void MapGivenPercentRange(long minimum, long maximum) { Mapping().Apply(4, minimum, maximum, 0); }
    void Downshift(long shifts) { Mapping().Apply(1, 0, 0, shifts); }
};

class COleRkTavoViewerBackgroundOptions : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoViewerBackgroundOptions)
  public:
    CRkTavoViewerBackgroundOptions& Options() { return *static_cast<CRkTavoViewerBackgroundOptions*>(GetObject(TRUE)); }
    unsigned long GetFillColor() { return Options().Data().fillColor; }
    void SetFillColor(unsigned long color);
    unsigned long GetBackgroundColor() { return Options().Data().backgroundColor; }
    void SetBackgroundColor(unsigned long color);
    long GetFillStyle() { return Options().Data().fillStyle; }
    void SetFillStyle(long style);
    long GetHatchStyle() { return Options().Data().hatchStyle; }
    void SetHatchStyle(long style);
    void SolidBackground(unsigned long fill);
    void HatchBackground(unsigned long fill, unsigned long background, long hatch);
    void DefaultBackground();
};
