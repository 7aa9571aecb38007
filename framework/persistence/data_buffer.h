// A typed one- or two-dimensional array in a SAFEARRAY: the array arguments and results of images,
// regions, reports and acquisition. Clients' VARIANTs are converted element by element into the
// buffer's type; library code reads and writes the elements in place; the array goes back to the
// client as a VARIANT.
#pragma once

#include "framework/objects/rk_object.h"

class CDataBuffer : public CRkObject {
    RK_DECLARE_CLASS(CDataBuffer)
  public:
    CDataBuffer();
    CDataBuffer(VARTYPE type, long count);
    ~CDataBuffer() override;

    void CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) override;
    void Exchange(CPropExchange* exchange, CPersistContext* context) override;

    HRESULT Reset();
    // n elements, or n x m when m is given (0 or more); no elements is an empty array.
    void Create(VARTYPE type, long n, long m = -1);
    void SetFromVariant(VARTYPE type, const VARIANT* value);  // raises on failure
    void AllocLikeVariant(VARTYPE type, const VARIANT* value);
    HRESULT AssignVariant(const VARIANT* value);
    HRESULT AssignSafeArray(VARTYPE sourceType, SAFEARRAY* source);
    HRESULT CopyElements(VARTYPE sourceType, const void* source, long stride, long count);
    HRESULT SetCount(long count, long growth = -1);
    void* AccessData();
    HRESULT UnaccessData();
    void* GetElementPtr(VARTYPE type, long index);  // takes an access in every case
    void GetElement(VARTYPE type, long index, void* out);
    BOOL GetDims(long* first, long* second) const;
    VARIANT Detach();
    VARIANT GetVariantCopy() const;

    long GetCount() const { return m_count; }
    long GetAllocated() const { return m_allocated; }
    long GetDimensions() const { return m_dims; }
    VARTYPE GetType() const { return m_type; }
    long GetElementSize() const { return m_elementSize; }
    unsigned long GetChangeCount() const { return m_changes; }
    SAFEARRAY* GetArray() const { return m_array; }

    static long ElementSize(VARTYPE type);

  private:
    HRESULT ConvertElements(VARTYPE sourceType, const BYTE* source, long stride, long count);
    // A new array of the buffer's type with the dimensions of `source`, of any number; its lower
    // bounds are kept or 0.
    HRESULT CreateShapedLike(const SAFEARRAY* source, bool keepLowerBounds);

    SAFEARRAY* m_array = nullptr;
    long m_count = 0;
    long m_dims = 0;
    long m_allocated = 0;
    long m_growth = 0;
    unsigned long m_accesses = 0;
    VARTYPE m_type = VT_EMPTY;
    long m_elementSize = 0;
    void* m_data = nullptr;
    unsigned long m_changes = 0;
    bool m_ownsArray = false;
};

// The buffer that vision and acquisition objects embed; it stores itself as a CDataBuffer.
class RkTavoDataBuffer : public CDataBuffer {
  public:
    using CDataBuffer::CDataBuffer;
    ~RkTavoDataBuffer() override;
};
