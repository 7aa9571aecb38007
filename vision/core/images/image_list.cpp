/*
 * Fills a control's image list with holders that make their image object only when it is first
 * asked for, and gives clients the collection that reaches those images. Until then a holder keeps
 * the skip count and border width itself; EnsureImage passes them to the new image and links the
 * two, after which the image reports its edits back to the holder. Reading an item of the
 * collection goes through GetImageOfHolder, so it makes the image too. A holder with an image owns
 * one reference through each of its three interface pointers until it is destroyed.
 */
#include "vision/core/images/image_list.h"

#include "framework/errors/errors.h"
#include "framework/persistence/persist_context.h"

using automation::Method;

RK_IMPLEMENT_MODEL(CRkTavoBufferHolder, CRkControlObject, "CRkTavoBufferHolder")
RK_IMPLEMENT_MODEL(CRkTavoBufferArray, CRkObjectArray, "CRkTavoBufferArray")
RK_IMPLEMENT_MODEL(CRkTavoBufferArrayEditor, CRkArrayEditor, "CRkTavoBufferArrayEditor")
RK_IMPLEMENT_MODEL(COleTavoBuffers, COleCollection, "COleTavoBuffers")

// ---- Holder ----

CRkTavoBufferHolder::~CRkTavoBufferHolder() {
    // The reference in m_buffer still keeps the image alive, so the SetHolder call below reaches a
    // live object.
    if (m_image) m_image->Release();
    if (m_buffer) {
        try {
            // A client may keep the image after its holder is gone; cutting the link stops later
            // edits of that image from calling into a destroyed holder.
            m_buffer->SetHolder(nullptr);
        } catch (...) {
            // A destructor never throws; the image forgets its holder either way below.
        }
        m_buffer->Release();
    }
    if (m_object) m_object->Release();
}

// Copies the two settings but not the image: a copy that has none yet makes its own from these
// values when first asked.
void CRkTavoBufferHolder::CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) {
    CRkControlObject::CopyFrom(source, reference, context);
    auto* from = static_cast<CRkTavoBufferHolder*>(source);
    m_skipCount = from->m_skipCount;
    m_borderWidth = from->m_borderWidth;
}

void CRkTavoBufferHolder::Exchange(CPropExchange* exchange, CPersistContext* context) {
    CRkControlObject::Exchange(exchange, context);
    context->PX_Long("SkipCount", m_skipCount, 0);
    context->PX_Long("BorderWidth", m_borderWidth, kDefaultBorderSize);
}

// An edit is announced to the control's root object; with no control, or a root of another class,
// nothing happens.
void CRkTavoBufferHolder::BeginModify() {
    CRkModelHost* control = GetControl();
    CRkObject* root = control ? control->GetRootObject() : nullptr;
    if (root && root->IsKindOf(RuntimeClassOf<CRkControlObject>())) static_cast<CRkControlObject*>(root)->BeginModify();
}

void CRkTavoBufferHolder::SetPendingError(long error) {
    GetBuffer(FALSE)->SetPendingError(error);
    CRkControlObject::SetPendingError(error);
}

void CRkTavoBufferHolder::ClearPendingError() {
    // No image is made just to clear it: one made later takes its code from the base class, which
    // is cleared next.
    if (m_buffer) m_buffer->ClearPendingError();
    CRkControlObject::ClearPendingError();
}

// The image object is made here, not through the registry, so that a module that is not registered
// still fills its list. A holder never goes on without its image: a failure raises.
void CRkTavoBufferHolder::EnsureImage() {
    if (m_image) return;
    auto* face = new COleTavoBuffer();
    IDispatch* image = face->GetIDispatch(false);  // the face's one reference
    IRkTavoBuffer* buffer = nullptr;
    IGetCRkTavoBuffer* object = nullptr;
    // Each successful query adds a reference to the one from GetIDispatch, so both failure paths
    // below must release all that were taken.
    HRESULT hr = image->QueryInterface(IID_IRkTavoBuffer, reinterpret_cast<void**>(&buffer));
    if (SUCCEEDED(hr)) hr = image->QueryInterface(IID_IGetCRkTavoBuffer, reinterpret_cast<void**>(&object));
    CRkTavoBuffer* model = nullptr;
    if (SUCCEEDED(hr)) hr = object->GetObject(&model);
    if (FAILED(hr)) {
        if (object) object->Release();
        if (buffer) buffer->Release();
        image->Release();
        ThrowOleExceptionIfFailed(hr);
    }
    // The border first, while the image has no holder: the stored width must not count as an edit.
    try {
        model->SetBorderSize(m_borderWidth, 0);
    } catch (...) {
        object->Release();
        buffer->Release();
        image->Release();
        throw;
    }
    // The members now own the three references. They are set before the link is made, so that a
    // call back into this holder finds the image and does not make a second one.
    m_image = image;
    m_buffer = buffer;
    m_object = object;
    model->SetHolder(this);
    model->SetSkipCount(m_skipCount);
    if (const long pending = CRkControlObject::GetPendingError()) model->SetPendingError(pending);
}

IRkTavoBuffer* CRkTavoBufferHolder::GetBuffer(BOOL addRef) {
    EnsureImage();
    if (addRef) m_buffer->AddRef();
    return m_buffer;
}

IGetCRkTavoBuffer* CRkTavoBufferHolder::GetBufferObjectInterface(BOOL addRef) {
    EnsureImage();
    if (addRef) m_object->AddRef();
    return m_object;
}

CRkTavoBuffer* CRkTavoBufferHolder::GetModel() {
    CRkTavoBuffer* model = nullptr;
    GetBufferObjectInterface(FALSE)->GetObject(&model);
    return model;
}

void CRkTavoBufferHolder::NotifyImageUnchanged() {
    if (m_buffer) m_buffer->NotifyViewers(FALSE);
}

void CRkTavoBufferHolder::SyncImageHeight(long lines) { GetModel()->SyncImageHeight(lines); }

IDispatch* CRkTavoBufferHolder::GetImageOfHolder(CRkModelHost*, CRkObject* item, CRkObject*) {
    if (!item || !item->IsKindOf(RuntimeClassOf<CRkTavoBufferHolder>())) return nullptr;
    auto* holder = static_cast<CRkTavoBufferHolder*>(item);
    holder->EnsureImage();
    holder->m_image->AddRef();
    return holder->m_image;
}

// ---- Images collection ----

IDispatch* COleTavoBuffers::FindOrCreate(CRkModelHost* control, CRkTavoBufferArray* images, CRkObject* extra) {
    return COleCollection::FindOrCreate(control, images, RuntimeClassOf<COleTavoBuffers>(),
                                        RuntimeClassOf<CRkTavoBufferArray>(), &CRkTavoBufferHolder::GetImageOfHolder,
                                        extra);
}

IDispatch* COleTavoBuffers::Add(Optional imageCount) {
    Array(TRUE);
    const long count = imageCount.GetLong(1);
    CRkModelHost* control = GetControl();
    // Casting null gives null, so a missing control and a root that cannot add images raise the
    // same error.
    auto* owner = dynamic_cast<CRkTavoImageListOwner*>(control ? control->GetRootObject() : nullptr);
    if (!owner) RaiseError(kScodeInvalidArgument, kStrAddNotSupported, -1);
    // Add(3) appends three holders and returns the image of the first; this call makes no image
    // for the other two.
    CRkObject* first = owner->AddBufferHolders(count);
    return CRkTavoBufferHolder::GetImageOfHolder(control, first, GetExtraObject());
}

void COleTavoBuffers::PrepareChange() {
    CRkModelHost* control = GetControl();
    CRkObject* root = control ? control->GetRootObject() : nullptr;
    if (root && root->IsKindOf(RuntimeClassOf<CRkControlObject>())) static_cast<CRkControlObject*>(root)->BeginModify();
}

namespace {
// {14D72A74-ED6F-11D0-B559-00A024D63828}
const IID kImagesIid = {0x14D72A74, 0xED6F, 0x11D0, {0xB5, 0x59, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};
}  // namespace

// Item has the default dispatch id, so a script's images(2) means images.Item(2). Further members
// come from kCollectionClass.
const automation::AutomationClass kImagesClass = automation::Interface<COleTavoBuffers>(
    "RkTavoImages", {.iid = kImagesIid, .help = "A collection of RkTavoImage objects."},
    {
        Method(1, "Add", &COleTavoBuffers::Add, "[ImageCount]",
               "Creates and appends RkTavoImage objects to the collection.")
            .Returns("RkTavoImage"),
        Method(DISPID_VALUE, "Item", &COleCollection::Item, "Index", "An image of the list by its number.")
            .Returns("RkTavoImage"),
    },
    &kCollectionClass);
