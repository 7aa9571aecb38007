// Parameter and value objects that many methods take: the coordinate system, the text options, ranges
// and range collections, custom data and the curve options.
#pragma once

#include "framework/automation/face.h"
#include "framework/automation/variant.h"
#include "vision/core/records/record_array.h"
#include "vision/core/records/record_collection_face.h"
#include "vision/core/shapes/shape_faces.h"

// Pairs model objects, which hold a library record or handles, with automation faces, whose
// properties reach the model through GetObject(TRUE) and cast it to its real type. The text
// options have no model: their face keeps the record itself. Faces that call SetObject in their
// constructor start with a new model, while FindOrCreate takes the model it is to present. The
// specialization of LayoutOf is declared ahead of the curve options classes because C++ requires
// it before the first use that would instantiate the general template.
template <>
const RecordLayout& LayoutOf<Priv_CurveOptions>();

// ---- Coordinate system ----

class CRkTavoCoordinateSystem : public CRkTavoObject<TavoCoordinateSystem, CRkControlObject> {
    RK_DECLARE_CLASS(CRkTavoCoordinateSystem)
  public:
    CRkTavoCoordinateSystem();
    ~CRkTavoCoordinateSystem() override;
    // Hands the origin object the address of the field inside this object's record, so the point
    // refers to the coordinate system's own origin.
    void AttachSubObjects() override { m_origin->AttachData(&Data().origin); }
    // Undoes AttachSubObjects. The address handed out there is good only while this object's
    // record stays in place, so the link has to end before the record goes.
    void DetachSubObjects() override { m_origin->Detach(); }
    void SetAxisOrientation(short orientation);
    CRkTavoPoint* Origin() const { return m_origin; }

  private:
    CRkTavoPoint* m_origin;
};

class COleRkTavoCoordinateSystem : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoCoordinateSystem)
  public:
    COleRkTavoCoordinateSystem() { SetObject(CreateObject<CRkTavoCoordinateSystem>()); }
    // The cast is unchecked, so this face must hold no other kind of object than a
    // CRkTavoCoordinateSystem.
    CRkTavoCoordinateSystem& System() { return *static_cast<CRkTavoCoordinateSystem*>(GetObject(TRUE)); }
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkObject* model, CRkObject* extra);
    // Passes the model's own point object, not a copy of it, to the point face.
    IDispatch* GetOrigin() { return COleRkTavoPoint::FindOrCreate(nullptr, System().Origin(), nullptr); }
    float GetAngle() { return System().Data().angle; }
    void SetAngle(float angle);
    short GetAxisOrientation() { return static_cast<short>(System().Data().axisOrientation); }
    void SetAxisOrientation(short orientation) { System().SetAxisOrientation(orientation); }
};

// ---- Text options: the data live in the face, in the library's layout ----

class COleRkTavoTextOptions : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoTextOptions)
  public:
    COleRkTavoTextOptions();
    // Refers to the face's own member, so the reference must not outlive the face.
    const TavoTextOptions& Options() const { return m_options; }
    std::string GetFontName() { return m_options.fontName; }
    void SetFontName(const std::string& name);
    long GetSize() { return m_options.size; }
    void SetSize(long size) { m_options.size = size; }
    short GetStyle() { return m_style; }
    void SetStyle(short style);
    short GetHorizontalAlignment() { return static_cast<short>(m_options.horizontalAlignment); }
    void SetHorizontalAlignment(short alignment);
    short GetVerticalAlignment() { return static_cast<short>(m_options.verticalAlignment); }
    void SetVerticalAlignment(short alignment);
    float GetAngle() { return static_cast<float>(m_options.angle); }
    void SetAngle(float angle) { m_options.angle = angle; }
    long GetForeColor();
    void SetForeColor(long color);
    long GetBackColor();
    void SetBackColor(long color);

  private:
    TavoTextOptions m_options;
    // GetStyle answers from this field and not from m_options, so code that changes the record
    // directly does not change the style reported.
    short m_style = 0;
};

// ---- Ranges ----

class CRkTavoRange : public CRkTavoObject<TavoRange, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoRange)
  public:
    // Virtual, and the face sets its values through it, so a derived range that overrides it also
    // sees the changes made by automation clients.
    virtual void SetMin(float value);
    virtual void SetMax(float value);
};

class COleRkTavoRange : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoRange)
  public:
    CRkTavoRange& Range() { return *static_cast<CRkTavoRange*>(GetObject(TRUE)); }
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkObject* model, CRkObject* extra);
    float GetMin() { return Range().Data().minimum; }
    void SetMin(float value) { Range().SetMin(value); }
    float GetMax() { return Range().Data().maximum; }
    void SetMax(float value) { Range().SetMax(value); }
    void Initialize(float minimum, float maximum);
};

class CRkTavoRanges : public CRkTavoObjects<CRkTavoRange> {
    RK_DECLARE_CLASS(CRkTavoRanges)
  public:
    void Initialize(const VARIANT* minimums, const VARIANT* maximums);
};

class COleRkTavoRanges : public COleRkTavoObjects {
    RK_DECLARE_CLASS(COleRkTavoRanges)
  public:
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkObjectArray* array, CRkObject* extra);
    // The cast gives access to CRkTavoRanges::Initialize, which takes both arrays in one call
    // instead of one range at a time.
    void Initialize(const VARIANT* minimums, const VARIANT* maximums) {
        static_cast<CRkTavoRanges*>(GetObject(TRUE))->Initialize(minimums, maximums);
    }
};

// ---- Custom data: a text, single-precision numbers and bytes, and their flat block ----

class CRkTavoData : public CRkObject {
    RK_DECLARE_CLASS(CRkTavoData)
  public:
    static constexpr uint32_t kBlockTag = 0x00070100;
    CRkTavoData();
    ~CRkTavoData() override;

    // A new block (the caller frees it with delete[]), or null when `size` is null.
    unsigned char* Flatten(uint32_t* size);
    // 0, or the library status of a block too short for its lengths or newer than this format.
    int32_t Unflatten(const unsigned char* block, uint32_t size);
    void Clear();
    bool HasTextOnly() const;
    void SetTextBytes(const char* bytes, uint32_t length);

    std::string GetText() const;
    void SetText(const std::string& text);
    // A VARIANT has no destructor, so whoever receives the result must release what it holds with
    // VariantClear. The same goes for GetByte.
    VARIANT GetNumeric() const;
    void SetNumeric(const VARIANT* value);
    VARIANT GetByte() const;
    void SetByte(const VARIANT* value);

  private:
    static int32_t Count(const TavoHandle& handle);
    static void* Elements(const TavoHandle& handle);
    // The element size is an argument because the same handle type serves the text, the numbers
    // and the bytes: ten single-precision numbers take size 4 and count 10, ten bytes take size 1
    // and count 10.
    static void Resize(TavoHandle& handle, int32_t elementSize, int32_t count);
    TavoHandle m_text, m_numeric, m_bytes;
};

class COleRkTavoData : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoData)
  public:
    COleRkTavoData() { SetObject(CreateObject<CRkTavoData>()); }
    CRkTavoData& Data() { return *static_cast<CRkTavoData*>(GetObject(TRUE)); }
    std::string GetText() { return Data().GetText(); }
    void SetText(const std::string& text) { Data().SetText(text); }
    VARIANT GetNumeric() { return Data().GetNumeric(); }
    void SetNumeric(const VARIANT* value) { Data().SetNumeric(value); }
    VARIANT GetByte() { return Data().GetByte(); }
    void SetByte(const VARIANT* value) { Data().SetByte(value); }
};

// ---- Curve options ----

class CRkTavoCurveOptions : public CRkTavoObject<Priv_CurveOptions, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoCurveOptions)
};

class COleRkTavoCurveOptions : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoCurveOptions)
  public:
    using Record = Priv_CurveOptions;
    COleRkTavoCurveOptions() { SetObject(CreateObject<CRkTavoCurveOptions>()); }
    CRkTavoCurveOptions& Options() { return *static_cast<CRkTavoCurveOptions*>(GetObject(TRUE)); }
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkObject* model, CRkObject* extra);
    // The pointer to member selects the field, so this one method reads whichever int32_t field
    // the caller names. A field of another type does not compile.
    long Get(int32_t Priv_CurveOptions::*field) { return Options().Data().*field; }
    // Stores a field in one write access; `high` >= 0 checks an enumeration 0..high.
    void Set(int32_t Priv_CurveOptions::*field, long value, long high = -1);
};
