// Classes that exist only in the test module: they exercise every way a description can describe a
// member, collections, errors, the floating-point guard and persistence of object graphs.
#pragma once

#include <map>
#include <stdexcept>

#include "framework/automation/collection.h"
#include "framework/automation/variant.h"
#include "framework/objects/object_array.h"
#include "framework/persistence/data_buffer.h"

// A model whose parts can be models of the same class, so items form graphs. The pointers are
// counted references: change them through SetObjectRef or SetObjectProp, since the destructor
// gives up one reference for each.
class CRkTestItem : public CRkControlObject {
    RK_DECLARE_CLASS(CRkTestItem)
  public:
    CRkTestItem();
    ~CRkTestItem() override;
    void CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) override;
    void Exchange(CPropExchange* exchange, CPersistContext* context) override;

    long m_value = 0;
    // Exchange repeats 1.5 as the default for Ratio.
    double m_ratio = 1.5;
    std::string m_text;
    BOOL m_flag = FALSE;
    // Stays in force when data from before version 0x20000 is loaded.
    unsigned long m_color = 0x80000005;
    CRkTestItem* m_child = nullptr;
    // Takes the same kind of object as m_child, so one item can be in both slots and be reached by
    // two paths when the graph is copied or stored.
    CRkTestItem* m_second = nullptr;
    CDataBuffer* m_buffer = nullptr;
    // Null until COleRkTestItem::GetItems is first called.
    CRkObjectArray* m_items = nullptr;
    std::map<std::pair<long, long>, long> m_cells;  // not stored
};

// Supplies the element type for arrays of test items; an array created with this editor gets its
// new elements from Add.
class CRkTestItemEditor : public CRkArrayEditor {
    RK_DECLARE_CLASS(CRkTestItemEditor)
  public:
    CRkObject* Add(CRkObjectArray* array, long index) override;
};

// The automation face of a CRkTestItem. Its methods fetch the model anew in each call, which lets
// the loading methods replace the model under a living face.
class COleRkTestItem : public COleDisp {
    RK_DECLARE_CLASS(COleRkTestItem)
  public:
    COleRkTestItem();
    // Don't keep the reference across LoadBytes, LoadBag or ResetDefaults: they give the face
    // another model.
    CRkTestItem& Item() { return ModelOf<CRkTestItem>(*this); }
    static IDispatch* Wrap(CRkModelHost* control, CRkObject* item, CRkObject* extra);

    long GetValue() { return Item().m_value; }
    void SetValue(long value) { Item().SetLongProp(&Item().m_value, value); }
    double GetRatio() { return Item().m_ratio; }
    // The limits 0 and 10 apply to this setter; Exchange reads Ratio without them.
    void SetRatio(double value) { Item().SetDoubleInRange(&Item().m_ratio, value, 0.0, 10.0); }
    std::string GetText() { return Item().m_text; }
    void SetText(const std::string& text) { Item().SetStringProp(&Item().m_text, text); }
    int GetFlag() { return Item().m_flag; }
    void SetFlag(int flag) { Item().m_flag = flag; }
    unsigned long GetColor() { return Item().m_color; }
    void SetColor(unsigned long color) { Item().m_color = color; }
    std::string GetName() { return Item().GetName(); }
    void SetName(const std::string& name) { Item().SetName(name); }
    IDispatch* GetChild();
    void SetChild(IDispatch* child);
    IDispatch* GetSecond();
    void SetSecond(IDispatch* second);
    IDispatch* GetItems();
    VARIANT GetBuffer();
    void SetBuffer(const VARIANT* value);
    long GetCell(long row, long column);
    void SetCell(long row, long column, long value);
    long GetSecret() { return 42; }

    // Writes the same field as Value, but with limits. These are the lowest and highest of
    // RkTestLevels and not a list of its members, so 4 lies within them although no level has that
    // number.
    void SetLevel(long level) { Item().SetLongInRange(&Item().m_value, level, 0, 5); }
    std::string Describe(Optional first, Optional second);
    long Defaults(Optional count, Optional scale, Optional enabled);
    void Outputs(long* number, float* single, double* real, BSTR* text, automation::BoolOutput flag,
                 IDispatch** object);
    long Sum20(long a1, long a2, long a3, long a4, long a5, long a6, long a7, long a8, long a9, long a10, long a11,
               long a12, long a13, long a14, long a15, long a16, long a17, long a18, long a19, long a20);
    // B = 0 isn't tested. The outcome then depends on the floating-point mode in force: infinity
    // or NaN while the exceptions are masked.
    double Divide(double a, double b) { return a / b; }
    long ModeWord();
    void RaiseOwn(long number);
    void RaiseScode(long scode);
    void SetPending(long error) { Item().SetPendingError(error); }
    void ClearPending() { Model<CRkTestItem>(FALSE)->ClearPendingError(); }
    void Throw();
    long HiddenThing() { return 7; }
    long Internal() { return 279; }
    IDispatch* Clone();
    VARIANT SaveBytes();
    int LoadBytes(const VARIANT* bytes);
    int SaveBag(IUnknown* bag);
    int LoadBag(IUnknown* bag);
    int ResetDefaults();
};

// Begins with an empty array of its own, made in the constructor, so Fill works on a newly created
// object.
class COleRkTestCollection : public COleCollectionAdd {
    RK_DECLARE_CLASS(COleRkTestCollection)
  public:
    COleRkTestCollection();
    void Fill(long count);
    short Live();
};

// A class whose construction fails, as one may when memory or a library is missing.
class COleRkTestBroken : public COleDisp {
    RK_DECLARE_CLASS(COleRkTestBroken)
  public:
    COleRkTestBroken();
};
