// The acquisition control's image list: its elements (holders), which persist the skip count and
// border width of their image and make the image object only when it is first needed, and the
// Images collection through which clients reach those images.
#pragma once

#include "framework/automation/collection.h"
#include "framework/objects/object_array.h"
#include "vision/core/images/image_face.h"

// What the image list asks of the task that owns it.
class CRkTavoImageListOwner {
  public:
    // Appends `count` new holders (a count below 1 raises "Value must be positive.") and returns the first.
    virtual CRkObject* AddBufferHolders(long count) = 0;

  protected:
    ~CRkTavoImageListOwner() = default;
};

class CRkTavoBufferHolder : public CRkControlObject, public CRkTavoImageHolderLink {
    RK_DECLARE_CLASS(CRkTavoBufferHolder)
  public:
    CRkTavoBufferHolder() = default;
    ~CRkTavoBufferHolder() override;

    void CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) override;
    void Exchange(CPropExchange* exchange, CPersistContext* context) override;
    void BeginModify() override;
    void SetPendingError(long error) override;
    void ClearPendingError() override;

    virtual long GetSkipCount() { return m_skipCount; }
    virtual void SetSkipCount(long count) { SetLongProp(&m_skipCount, count); }
    virtual long GetBorderWidth() { return m_borderWidth; }
    virtual void SetBorderWidth(long width) { SetLongProp(&m_borderWidth, width); }

    // The image's interfaces, the image made first when needed; with `addRef` a reference for the caller.
    IRkTavoBuffer* GetBuffer(BOOL addRef);
    IGetCRkTavoBuffer* GetBufferObjectInterface(BOOL addRef);
    CRkTavoBuffer* GetModel();
    BOOL HasImage() const { return m_image != nullptr; }
    // Viewers of the image redraw; the holder is not marked changed.
    void NotifyImageUnchanged();
    void SyncImageHeight(long lines);
    // The item function of the Images collection: the holder's image object, with a reference.
    static IDispatch* GetImageOfHolder(CRkModelHost* control, CRkObject* item, CRkObject* extra);

    // CRkTavoImageHolderLink: the image tells its holder.
    void HolderBeginModify() override { BeginModify(); }
    void HolderNotifyChanged() override { NotifyChanged(TRUE); }
    void HolderSetBorderWidth(long width) override { SetBorderWidth(width); }
    void HolderSetSkipCount(long count) override { SetSkipCount(count); }

  private:
    void EnsureImage();

    long m_skipCount = 0;
    long m_borderWidth = kDefaultBorderSize;
    IDispatch* m_image = nullptr;
    IRkTavoBuffer* m_buffer = nullptr;
    IGetCRkTavoBuffer* m_object = nullptr;
};

class CRkTavoBufferArray : public CRkTypedArray<CRkTavoBufferHolder> {
    RK_DECLARE_CLASS(CRkTavoBufferArray)
};

class CRkTavoBufferArrayEditor : public CRkArrayEditor {
    RK_DECLARE_CLASS(CRkTavoBufferArrayEditor)
  public:
    const CRuntimeClass* GetArrayClass() const override { return RuntimeClassOf<CRkTavoBufferArray>(); }
};

// RkTavoImages: Count, Item, For Each, Remove, RemoveAll over the holders' images, and Add.
class COleTavoBuffers : public COleCollection {
    RK_DECLARE_CLASS(COleTavoBuffers)
  public:
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkTavoBufferArray* images, CRkObject* extra);
    IDispatch* Add(Optional imageCount);
    void PrepareChange() override;
};
