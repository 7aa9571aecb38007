/*
 * Gives an object array its automation face: scripts count, fetch, walk, remove and add items by
 * IDispatch, and clients built against other interface ids reach the same methods through raw
 * vtables. Each raw method forwards to the owning face and turns exceptions into E_FAIL with error
 * info. Items leave through the wrapper function stored in the face, which makes an IDispatch out
 * of an array element. Enumerators work on a snapshot that grows as the array does, and register
 * in a process-wide list under one mutex. Through that list they hear of removed items, and of a
 * control going away, after which they only answer E_UNEXPECTED.
 */
#include "framework/automation/collection.h"

#include <algorithm>

#include "framework/automation/variant.h"
#include "framework/errors/errors.h"
#include "framework/objects/object_array.h"
#include "platform/automation/module_state.h"

RK_IMPLEMENT_MODEL(COleCollection, COleDisp, "COleCollection")
RK_IMPLEMENT_MODEL(COleCollectionAdd, COleCollection, "COleCollectionAdd")
RK_IMPLEMENT_ABSTRACT(COleEnumArray, CCmdTarget, "COleEnumArray")

using automation::Method;
using automation::ReadOnly;

// DISPID_VALUE makes Item the default member, so a script can write collection(1), and
// DISPID_NEWENUM is the id that For Each asks for. Both ids are fixed by automation, while the
// others are this interface's own.
const automation::AutomationClass kCollectionClass = automation::Interface<COleCollection>(
    "RkCollection", {.interfaceName = "_RkCollection", .help = "What every collection answers to.", .hidden = true},
    {
        ReadOnly(256, "Count", &COleCollection::Count, "", "Number of objects in the collection."),
        Method(DISPID_VALUE, "Item", &COleCollection::Item, "Index", "An item by its number, name or face."),
        Method(DISPID_NEWENUM, "_NewEnum", &COleCollection::NewEnum).Restricted().Hidden(),
        Method(257, "Remove", &COleCollection::Remove, "Index", "Removes the specified item from the collection."),
        Method(259, "RemoveAll", &COleCollection::RemoveAll, "", "Removes all objects from the collection."),
    });

// Extends the table above, passed as the last argument. Add takes 258, the number left free
// between Remove (257) and RemoveAll (259), so no id has two meanings.
const automation::AutomationClass kCollectionAddClass = automation::Interface<COleCollectionAdd>(
    "RkCollectionAdd",
    {.interfaceName = "_RkCollectionAdd", .help = "A collection that makes its own items.", .hidden = true},
    {
        Method(258, "Add", &COleCollectionAdd::Add, "", "Adds a new item at the end and returns it."),
    },
    &kCollectionClass);

namespace {

// The list must hold no more than the eight bytes of Data4, since the copy does not check its
// length. Missing bytes would stay zero.
GUID G(unsigned long a, unsigned short b, unsigned short c, std::initializer_list<unsigned char> d) {
    GUID guid{a, b, c, {}};
    std::copy(d.begin(), d.end(), guid.Data4);
    return guid;
}

// Older interface ids under which the collection answers its own IDispatch.
const GUID kCollectionDispatchIds[] = {
    G(0x8D29B411, 0x85AB, 0x11D0, {0xA6, 0xBC, 0x00, 0xA0, 0x24, 0x54, 0x58, 0x2C}),
    G(0x8D29B410, 0x85AB, 0x11D0, {0xA6, 0xBC, 0x00, 0xA0, 0x24, 0x54, 0x58, 0x2C}),
    G(0x9B41D330, 0x36CF, 0x11D2, {0xA3, 0xA3, 0x00, 0xA0, 0x24, 0xD8, 0x32, 0x5C}),
};
// Further ids that a COleCollectionAdd answers with its IDispatch. They are tried before the base
// class's list, so such an object answers to both.
const GUID kCollectionAddDispatchIds[] = {
    G(0xCA90E9C0, 0x6D11, 0x11CF, {0xA5, 0x43, 0x00, 0x20, 0xAF, 0x1E, 0x73, 0xB9}),
    G(0x35575F41, 0xE7AD, 0x11CE, {0xAE, 0x6E, 0x00, 0x20, 0xAF, 0x31, 0xCE, 0xF9}),
    G(0x14AE3BE4, 0x1A81, 0x11CF, {0xAE, 0x6F, 0x00, 0x20, 0xAF, 0x31, 0xCE, 0xF9}),
    G(0xE93425C7, 0x2038, 0x11CF, {0xA5, 0x43, 0x00, 0x20, 0xAF, 0x1E, 0x73, 0xB9}),
    G(0x58F5B8C0, 0xEF2E, 0x11D0, {0xAB, 0xDA, 0x00, 0xA0, 0x24, 0x11, 0xEB, 0xE6}),
    G(0xE2B89D70, 0xF198, 0x11D0, {0xAB, 0xDB, 0x00, 0xA0, 0x24, 0x11, 0xEB, 0xE6}),
    G(0x175551C1, 0xF24A, 0x11D0, {0xAB, 0xDB, 0x00, 0xA0, 0x24, 0x11, 0xEB, 0xE6}),
    G(0x30731FA1, 0xDCCA, 0x11D0, {0x88, 0x3A, 0x00, 0xA0, 0x24, 0x11, 0xEC, 0x65}),
    G(0x2B58092A, 0x95F4, 0x11D3, {0x81, 0xF7, 0x00, 0xC0, 0x4F, 0x6B, 0x8C, 0xEB}),
    G(0xA4D72202, 0x1B6B, 0x11D4, {0xA8, 0xA8, 0x00, 0x50, 0x04, 0x9F, 0xD5, 0xA8}),
    G(0xFD640FD0, 0x322D, 0x11D2, {0xA3, 0xA3, 0x00, 0xA0, 0x24, 0xD8, 0x32, 0x5C}),
    G(0x6F7EA122, 0xD1A1, 0x11D2, {0xA4, 0xEE, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}),
    G(0x14385650, 0x08BE, 0x11D3, {0xA4, 0x05, 0x00, 0xA0, 0x24, 0xD8, 0x32, 0x5C}),
    G(0xC18556F1, 0xEB35, 0x479C, {0x81, 0x67, 0x0F, 0x78, 0x9A, 0xF2, 0xE2, 0x41}),
    G(0xFD641010, 0x322D, 0x11D2, {0xA3, 0xA3, 0x00, 0xA0, 0x24, 0xD8, 0x32, 0x5C}),
};
// Asking for one of these yields the vtable with separate methods for numbers and names.
const GUID kIndexedNamedIds[] = {
    G(0x2C40C371, 0xFE54, 0x11D2, {0x94, 0x26, 0x00, 0x60, 0x08, 0xCA, 0x11, 0xC5}),
    G(0x2C40C37A, 0xFE54, 0x11D2, {0x94, 0x26, 0x00, 0x60, 0x08, 0xCA, 0x11, 0xC5}),
    G(0x2C40C37C, 0xFE54, 0x11D2, {0x94, 0x26, 0x00, 0x60, 0x08, 0xCA, 0x11, 0xC5}),
    G(0x2C40C37D, 0xFE54, 0x11D2, {0x94, 0x26, 0x00, 0x60, 0x08, 0xCA, 0x11, 0xC5}),
    G(0x74C4CCD1, 0x6F84, 0x11D3, {0x94, 0x83, 0x00, 0x60, 0x08, 0xCA, 0x11, 0xC5}),
};
// Asking for one of these yields the vtable whose two methods take the index as a VARIANT pointer.
const GUID kByVariantIds[] = {
    G(0x7B45B1DA, 0x8D59, 0x43AA, {0x9B, 0x2E, 0x1A, 0x3F, 0xAC, 0x2E, 0xAD, 0x15}),
    G(0xEA34BFEA, 0x57A0, 0x4E86, {0xB9, 0x33, 0x6F, 0xDE, 0x1A, 0xD4, 0x3D, 0x56}),
    G(0x9159C638, 0x3FB8, 0x4CC7, {0xB7, 0x03, 0xFE, 0xC3, 0xA0, 0xF5, 0x7D, 0x86}),
    G(0x1714D7F6, 0x3A38, 0x420E, {0x8B, 0xB6, 0xA0, 0xC4, 0xAF, 0x22, 0x27, 0x38}),
    G(0xEF11F7FB, 0x4126, 0x4680, {0xB2, 0x68, 0xE9, 0x49, 0x34, 0x4B, 0xFD, 0x7E}),
    G(0xCBC33589, 0xD5FF, 0x4ED1, {0xA6, 0xBC, 0xAC, 0xEA, 0x32, 0x4A, 0x91, 0x9F}),
};
// The id a client asks the collection for, paired with the id under which that interface hands out
// its items. All pairs share one vtable layout and differ only in the item's interface.
struct TypedIds {
    GUID interfaceId;
    GUID itemId;
};
// The order ties this table to m_typed: the constructor builds one RawTyped per row, and
// GetInterface uses the row number to pick it.
const TypedIds kTypedIds[] = {
    {G(0x5E2332D4, 0xC762, 0x4A63, {0xAE, 0x49, 0x02, 0x14, 0x0C, 0xF4, 0xA8, 0xFF}),
     G(0xB07DB7C5, 0x6B6B, 0x40F1, {0x9E, 0x98, 0x9B, 0x96, 0x49, 0xBD, 0xEB, 0xDB})},
    {G(0xD1174CB4, 0xE617, 0x4EF1, {0x8B, 0x1D, 0xC5, 0x42, 0x10, 0x24, 0x16, 0x07}),
     G(0x9EEEE92E, 0x5861, 0x4900, {0x91, 0x59, 0xEB, 0x66, 0x81, 0xC5, 0x8E, 0x99})},
    {G(0x73C7C0B6, 0x116C, 0x41B8, {0xBD, 0xBC, 0x55, 0xF5, 0x71, 0x93, 0x36, 0xFA}),
     G(0x924D43D9, 0x89B7, 0x4137, {0x9D, 0x03, 0x45, 0x4F, 0x24, 0x32, 0xE5, 0xF2})},
    {G(0x73F599C7, 0x417B, 0x4204, {0xBD, 0xEB, 0xFB, 0x7E, 0x82, 0x45, 0xAC, 0x70}),
     G(0x668521B2, 0xCD1E, 0x4DBF, {0xA8, 0xDF, 0x39, 0x95, 0x35, 0x83, 0xE9, 0x05})},
    {G(0xD2BF8C17, 0x2E12, 0x4C5F, {0xBD, 0xD3, 0x97, 0x2B, 0xFF, 0x8F, 0x31, 0xA5}),
     G(0x0EE897B1, 0x38BC, 0x4BBF, {0xB6, 0x8A, 0xFF, 0x75, 0xF5, 0xAC, 0x9B, 0x8E})},
    {G(0x18915301, 0xAA28, 0x4B76, {0x96, 0x2C, 0xAB, 0xE5, 0x97, 0x1F, 0x72, 0x59}),
     G(0xBC6C02BD, 0x8F0C, 0x4724, {0x87, 0x56, 0xFD, 0x01, 0xD5, 0x7D, 0x80, 0xA3})},
    {G(0xE4FE33CC, 0xDFB0, 0x4C19, {0x9D, 0x90, 0x90, 0x09, 0x86, 0x53, 0xCC, 0x73}),
     G(0x02613902, 0xE39B, 0x4FF8, {0xAA, 0x0F, 0x65, 0xDA, 0x26, 0x3E, 0x28, 0x6A})},
    {G(0xA0780178, 0xD29A, 0x46D2, {0xAD, 0x3A, 0x02, 0x5D, 0xA9, 0x32, 0x69, 0x60}),
     G(0x46E1F5FB, 0xD0EA, 0x4F7E, {0x8E, 0x51, 0xB3, 0x45, 0x04, 0x3A, 0xA8, 0x85})},
};

template <size_t N>
bool Contains(const GUID (&ids)[N], REFIID iid) {
    return std::find(std::begin(ids), std::end(ids), iid) != std::end(ids);
}

// The raw interfaces' failure: E_FAIL, with the exception's text as error info.
HRESULT RawFailure() noexcept {
    // To be called only while an exception is being handled: the bare throw below raises it again
    // to sort it by type, and with none active the process would terminate. These texts remain for
    // exceptions of unknown type.
    std::wstring source = L"Unknown", description = L"Unknown Error";
    try {
        throw;
    } catch (const COleDispatchException& e) {
        source = WideFromUtf8(e.m_source.empty() ? std::string("RkTavo") : e.m_source);
        description = WideFromUtf8(e.m_description);
    } catch (const COleException& e) {
        // Only the code is known here, so it becomes the text in signed decimal: E_INVALIDARG
        // (0x80070057) reads "SCODE: -2147024809". The source stays "Unknown".
        description = WideFromUtf8(FormatText("%s%d", "SCODE: ", static_cast<int>(e.m_sc)));
    } catch (...) {
    }
    ICreateErrorInfo* create = nullptr;
    if (SUCCEEDED(CreateErrorInfo(&create))) {
        create->SetSource(source.data());
        create->SetDescription(description.data());
        IErrorInfo* info = nullptr;
        if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
            // SetErrorInfo takes its own reference for the thread, so both pointers obtained here
            // are released. If the error object can't be made, the caller still gets E_FAIL, just
            // without a text.
            SetErrorInfo(0, info);
            info->Release();
        }
        create->Release();
    }
    return E_FAIL;
}

// Runs the body of a raw method. C++ exceptions must not cross a COM call, so whatever the body
// throws ends here, and a body that returns normally means S_OK.
template <class Body>
HRESULT Raw(Body&& body) noexcept {
    try {
        body();
        return S_OK;
    } catch (...) {
        return RawFailure();
    }
}

// A VT_I4 owns no memory, so callers can let the result go out of scope without VariantClear.
VARIANT LongVariant(long value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

// An MFC-compatible text argument: a pointer to an object whose only member is the text pointer.
std::string TextArgument(const char* const* text) { return text && *text ? std::string(*text) : std::string(); }

// The live enumerators, which any thread may create.
std::mutex& EnumeratorLock() {
    // A local static is built on first use, so the lock exists even for a caller that runs during
    // static initialization.
    static std::mutex lock;
    return lock;
}
std::vector<COleEnumArray*>& Enumerators() {
    // Plain pointers without a reference: the list does not keep an enumerator alive, and the
    // destructor takes it out. Read or change it only while holding EnumeratorLock.
    static std::vector<COleEnumArray*> enumerators;
    return enumerators;
}
}  // namespace

// ---- The raw interfaces ----

struct RawIndexedNamedVtbl : IUnknown {
    // The order of declaration is the binary contract. After the three slots of IUnknown,
    // ItemByIndex is slot 3 and RemoveByName slot 6; moving or inserting a method would make
    // clients call the wrong one.
    virtual HRESULT STDMETHODCALLTYPE ItemByIndex(long index, IDispatch** item) = 0;
    virtual HRESULT STDMETHODCALLTYPE ItemByName(const char* const* name, IDispatch** item) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveByIndex(long index) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveByName(const char* const* name) = 0;
};
struct RawByVariantVtbl : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Item(const VARIANT* index, IDispatch** item) = 0;
    virtual HRESULT STDMETHODCALLTYPE Remove(const VARIANT* index) = 0;
};
struct RawTypedVtbl : IUnknown {
    // Slots 3 (get_Count) to 8 (Add), in the order clients were built against.
    virtual HRESULT STDMETHODCALLTYPE get_Count(short* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE Item(VARIANT index, IUnknown** item) = 0;
    virtual HRESULT STDMETHODCALLTYPE _NewEnum(IUnknown** enumerator) = 0;
    virtual HRESULT STDMETHODCALLTYPE Remove(VARIANT index) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveAll() = 0;
    virtual HRESULT STDMETHODCALLTYPE Add(IUnknown** item) = 0;
};

struct COleCollectionAdd::RawIndexedNamed : CNestedInterface<RawIndexedNamedVtbl> {
    using CNestedInterface::CNestedInterface;
    // The downcast holds because these parts are created only in COleCollectionAdd's constructor,
    // which passes itself as the owner.
    COleCollectionAdd* Face() { return static_cast<COleCollectionAdd*>(Owner()); }
    HRESULT STDMETHODCALLTYPE ItemByIndex(long index, IDispatch** item) override {
        return Raw([&] {
            // The number is packed as a VARIANT to go through the same lookup and error reporting
            // as a script's call.
            VARIANT v = LongVariant(index);
            *item = Face()->Item(&v);
        });
    }
    // The text is copied inside Raw, so that running out of memory also becomes an HRESULT. A null
    // name, or a null text pointer in it, is looked up as an empty text.
    HRESULT STDMETHODCALLTYPE ItemByName(const char* const* name, IDispatch** item) override {
        return Raw([&] {
            CVariantHolder text(TextArgument(name));
            *item = Face()->Item(text.Get());
        });
    }
    HRESULT STDMETHODCALLTYPE RemoveByIndex(long index) override {
        return Raw([&] {
            VARIANT v = LongVariant(index);
            Face()->Remove(&v);
        });
    }
    HRESULT STDMETHODCALLTYPE RemoveByName(const char* const* name) override {
        return Raw([&] {
            CVariantHolder text(TextArgument(name));
            Face()->Remove(text.Get());
        });
    }
};

struct COleCollectionAdd::RawByVariant : CNestedInterface<RawByVariantVtbl> {
    using CNestedInterface::CNestedInterface;
    COleCollectionAdd* Face() { return static_cast<COleCollectionAdd*>(Owner()); }
    HRESULT STDMETHODCALLTYPE Item(const VARIANT* index, IDispatch** item) override {
        return Raw([&] { *item = Face()->Item(index); });
    }
    HRESULT STDMETHODCALLTYPE Remove(const VARIANT* index) override {
        return Raw([&] { Face()->Remove(index); });
    }
};

struct COleCollectionAdd::RawTyped : CNestedInterface<RawTypedVtbl> {
    RawTyped(CCmdTarget* owner, const GUID& itemId) : CNestedInterface(owner), m_itemId(itemId) {}
    COleCollectionAdd* Face() { return static_cast<COleCollectionAdd*>(Owner()); }
    // Takes over the caller's reference to dispatch and gives out one to the item's typed
    // interface instead. A null dispatch gives a null item and still success.
    void HandOut(IDispatch* dispatch, IUnknown** item) {
        *item = nullptr;
        if (!dispatch) return;
        const HRESULT hr = dispatch->QueryInterface(m_itemId, reinterpret_cast<void**>(item));
        // Released before the result is checked, since the throw below would otherwise leak it. On
        // success the item lives on through the reference QueryInterface added.
        dispatch->Release();
        ThrowOleExceptionIfFailed(hr);
    }
    HRESULT STDMETHODCALLTYPE get_Count(short* count) override {
        return Raw([&] { *count = Face()->Count(); });
    }
    HRESULT STDMETHODCALLTYPE Item(VARIANT index, IUnknown** item) override {
        // The index arrives by value but stays the client's to clear, as COM has it for input
        // arguments, so it is only read here.
        return Raw([&] { HandOut(Face()->Item(&index), item); });
    }
    HRESULT STDMETHODCALLTYPE _NewEnum(IUnknown** enumerator) override {
        return Raw([&] { *enumerator = Face()->NewEnum(); });
    }
    HRESULT STDMETHODCALLTYPE Remove(VARIANT index) override {
        return Raw([&] { Face()->Remove(&index); });
    }
    HRESULT STDMETHODCALLTYPE RemoveAll() override {
        return Raw([&] { Face()->RemoveAll(); });
    }
    HRESULT STDMETHODCALLTYPE Add(IUnknown** item) override {
        return Raw([&] { HandOut(Face()->Add(), item); });
    }
    GUID m_itemId;
};

// ---- COleCollection ----

IDispatch* COleCollection::FindOrCreate(CRkModelHost* control, CRkObjectArray* array, const CRuntimeClass* faceClass,
                                        const CRuntimeClass* objectClass, ItemWrapper wrapper, CRkObject* extra) {
    // The wrapper is set after the lookup because the base function has no parameter for it. It
    // must be in place before Item, Add or NewEnum runs, as they use it. A face found again gets
    // the wrapper of the latest call.
    IDispatch* dispatch = COleDisp::FindOrCreate(control, array, faceClass, objectClass, extra);
    CCmdTarget* target = CCmdTarget::FromIDispatch(dispatch);
    if (target && target->IsKindOf(RuntimeClassOf<COleCollection>()))
        static_cast<COleCollection*>(target)->m_wrapper = wrapper;
    return dispatch;
}

// Methods that only read pass FALSE, and those that change the array pass TRUE.
CRkObjectArray* COleCollection::Array(BOOL raisePending) { return Model<CRkObjectArray>(raisePending); }

short COleCollection::Count() { return static_cast<short>(Array(FALSE)->GetCount()); }

IDispatch* COleCollection::Item(const VARIANT* index) {
    CRkObjectArray* array = Array(FALSE);
    const long position = array->FindIndex(index);
    // FindIndex reports an unknown index as a negative number. RaiseError has to leave the method
    // by an exception, or GetAt would be called with that number.
    if (position < 0) RaiseError(kScodeInvalidArgument, kStrInvalidIndex, -1);
    return m_wrapper(GetControl(), array->GetAt(position), GetExtraObject());
}

IUnknown* COleCollection::NewEnum() {
    // The enumerator gets the same wrapper and extra object as Item uses, so For Each and indexing
    // make their items the same way.
    return CreateEnumerator(GetControl(), Array(FALSE), m_wrapper, GetExtraObject());
}

void COleCollection::Remove(const VARIANT* index) {
    CRkObjectArray* array = Array(TRUE);
    PrepareChange();
    // Looked up only after PrepareChange, so that the position refers to the array as it is at the
    // removal.
    const long position = array->FindIndex(index);
    if (position < 0) RaiseError(kScodeInvalidArgument, kStrInvalidIndex, -1);
    // The checks run from the index to the array to the item: a bad index on an array without an
    // editor is reported as a bad index, not as an unsupported removal.
    if (!array->GetEditor()) RaiseError(kScodeInvalidArgument, kStrRemoveNotSupported, -1);
    if (!array->EditorIsValidIndex(position)) RaiseError(kScodeInvalidArgument, kStrCantRemoveItem, -1);
    // An item with a pending error raises it now and stays in the array, since the removal comes
    // last.
    CRkObject* item = array->GetAt(position);
    if (item && item->IsKindOf(RuntimeClassOf<CRkControlObject>()))
        if (const long error = static_cast<CRkControlObject*>(item)->GetPendingError())
            RaiseErrorWithCodeText(error, 0, -1);
    array->EditorRemove(position);
}

void COleCollection::RemoveAll() {
    CRkObjectArray* array = Array(TRUE);
    PrepareChange();
    if (!array->GetEditor()) RaiseError(kScodeInvalidArgument, kStrRemoveAllNotSupported, -1);
    // Every item is checked before the first is removed, so a pending error in the last one still
    // leaves the collection whole.
    for (long i = 0; i < array->GetCount(); ++i) {
        CRkObject* item = array->GetAt(i);
        if (item && item->IsKindOf(RuntimeClassOf<CRkControlObject>()))
            if (const long error = static_cast<CRkControlObject*>(item)->GetPendingError())
                RaiseErrorWithCodeText(error, 0, -1);
    }
    array->EditorRemoveAll();
}

void* COleCollection::GetInterface(REFIID iid) {
    if (Contains(kCollectionDispatchIds, iid)) return GetIDispatch(false);
    return COleDisp::GetInterface(iid);
}

// ---- COleCollectionAdd ----

COleCollectionAdd::COleCollectionAdd()
    : m_indexedNamed(std::make_unique<RawIndexedNamed>(this)), m_byVariant(std::make_unique<RawByVariant>(this)) {
    // Rows are added in table order, because GetInterface indexes m_typed by the row of kTypedIds.
    for (const TypedIds& ids : kTypedIds) m_typed.push_back(std::make_unique<RawTyped>(this, ids.itemId));
}

// Defined here and not in the class because the unique_ptr members need the complete raw types,
// which only this file defines.
COleCollectionAdd::~COleCollectionAdd() = default;

IDispatch* COleCollectionAdd::FindOrCreate(CRkModelHost* control, CRkObjectArray* array, ItemWrapper wrapper,
                                           CRkObject* extra) {
    return COleCollection::FindOrCreate(control, array, RuntimeClassOf<COleCollectionAdd>(),
                                        RuntimeClassOf<CRkObjectArray>(), wrapper, extra);
}

IDispatch* COleCollectionAdd::Add() {
    CRkObjectArray* array = Array(TRUE);
    if (!array->GetEditor()) RaiseError(kScodeInvalidArgument, kStrAddNotSupported, -1);
    CRkObject* item = array->EditorAdd(-1);
    // The new item goes out through the same wrapper as in Item, so the caller can set it up at
    // once.
    return Wrapper()(GetControl(), item, GetExtraObject());
}

// The collection's own ids come first and the base class has the last word, so an id listed
// nowhere here is answered as for a plain COleCollection.
void* COleCollectionAdd::GetInterface(REFIID iid) {
    if (Contains(kCollectionAddDispatchIds, iid)) return GetIDispatch(false);
    if (Contains(kIndexedNamedIds, iid)) return m_indexedNamed.get();
    if (Contains(kByVariantIds, iid)) return m_byVariant.get();
    for (size_t i = 0; i < std::size(kTypedIds); ++i)
        if (kTypedIds[i].interfaceId == iid) return m_typed[i].get();
    return COleCollection::GetInterface(iid);
}

// ---- Enumerators ----

IUnknown* CreateEnumerator(CRkModelHost* control, CRkObjectArray* array, ItemWrapper wrapper, CRkObject* extra) {
    // A null array gives a null enumerator, not an exception.
    if (!array) return nullptr;
    auto* enumerator = new COleEnumArray(array, control, wrapper, extra);
    IUnknown* result = nullptr;
    // The object starts with one reference and this adds a second for the caller; the release
    // below drops the first. Had the query failed, that release would destroy the object and the
    // result would stay null.
    enumerator->InternalQueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&result));
    enumerator->InternalRelease();
    return result;
}

COleEnumArray::COleEnumArray(CRkObjectArray* array, CRkModelHost* control, ItemWrapper wrapper, CRkObject* extra)
    : m_array(array), m_control(control), m_wrapper(wrapper), m_extra(extra) {
    // Keeps the module loaded while a client holds the enumerator; the destructor undoes it. The
    // array and the extra object are referenced, but the control is not, which is why
    // NotifyEnumeratorsControlGone must announce its end.
    AfxOleLockApp();
    m_array->AddRef();
    if (m_extra) m_extra->AddRef();
    std::lock_guard<std::mutex> lock(EnumeratorLock());
    Enumerators().push_back(this);
}

COleEnumArray::~COleEnumArray() {
    {
        // Leaves the list first, so that no notification reaches an object being torn down. The
        // inner block frees the mutex before CutLoose: it is not recursive, and releasing the
        // array may run code that notifies enumerators.
        std::lock_guard<std::mutex> lock(EnumeratorLock());
        auto& list = Enumerators();
        auto found = std::find(list.begin(), list.end(), this);
        if (found != list.end()) list.erase(found);
    }
    CutLoose();
    AfxOleUnlockApp();
}

// Drops all ties to the array and the control. Each member is nulled before its Release, so a
// nested or second call finds nothing left to release; the destructor relies on this after a
// control has gone. A null m_array is the mark that makes Next, Skip, Reset and Clone fail.
void COleEnumArray::CutLoose() {
    if (m_extra) std::exchange(m_extra, nullptr)->Release();
    if (m_array) std::exchange(m_array, nullptr)->Release();
    m_control = nullptr;
    m_snapshot.clear();
}

void* COleEnumArray::GetInterface(REFIID iid) {
    if (iid == IID_IEnumVARIANT) return &m_xEnumVariant;
    return nullptr;
}

// Appends what the snapshot lacks and never reorders it. With a snapshot of A, B and an array now
// holding C, A, B it becomes A, B, C, so C is still visited, though last. An item that stands
// twice in the array is visited once. Each item is searched for in the whole snapshot, so the cost
// grows with the square of the count.
void COleEnumArray::Fill() {
    for (long i = 0; i < m_array->GetCount(); ++i) {
        CRkObject* item = m_array->GetAt(i);
        if (std::find(m_snapshot.begin(), m_snapshot.end(), item) == m_snapshot.end()) m_snapshot.push_back(item);
    }
}

void COleEnumArray::OnItemRemoved(CRkObject* item) {
    auto found = std::find(m_snapshot.begin(), m_snapshot.end(), item);
    if (found == m_snapshot.end()) return;
    // Keeps the walk on the same next item. With A, B, C and position 2, removing A gives B, C and
    // position 1, so C still comes next; removing C itself leaves the position alone.
    if (found - m_snapshot.begin() < m_position) --m_position;
    m_snapshot.erase(found);
}

void NotifyEnumeratorsItemRemoved(CRkObjectArray* array, CRkObject* item) {
    // Held during the whole loop, so the handler must not create or destroy an enumerator: both
    // take this same mutex.
    std::lock_guard<std::mutex> lock(EnumeratorLock());
    for (COleEnumArray* enumerator : Enumerators()) enumerator->OnItemRemovedFrom(array, item);
}

void NotifyEnumeratorsControlGone(CRkModelHost* control) {
    // Collected under the lock but cut loose after it, because CutLoose releases objects, and
    // their destruction may come back to functions that take the lock.
    std::vector<COleEnumArray*> gone;
    {
        std::lock_guard<std::mutex> lock(EnumeratorLock());
        for (COleEnumArray* enumerator : Enumerators())
            if (enumerator->Control() == control) gone.push_back(enumerator);
    }
    for (COleEnumArray* enumerator : gone) enumerator->CutLoose();
}

// Counts enumerators that were cut loose too, as they stay listed until destroyed.
size_t LiveEnumeratorCount() {
    std::lock_guard<std::mutex> lock(EnumeratorLock());
    return Enumerators().size();
}

STDMETHODIMP COleEnumArray::XEnumVariant::Next(ULONG count, VARIANT* items, ULONG* fetched) {
    COleEnumArray* e = Enumerator();
    if (!e->m_array) return E_UNEXPECTED;
    // A client may leave out fetched only when asking for at most one item, since it could not
    // tell otherwise how many slots were filled.
    if (!fetched && count >= 2) return E_INVALIDARG;
    if (!items && count) return E_POINTER;
    if (fetched) *fetched = 0;
    // Every slot becomes VT_EMPTY first, so the client can clear the whole array even when fewer
    // items arrive.
    for (ULONG i = 0; i < count; ++i) VariantInit(&items[i]);
    return CatchAtComBoundary([&]() -> HRESULT {
        ULONG done = 0;
        // True on the first call, when the snapshot is still empty, and after the end was reached,
        // so that items added since then are found.
        if (static_cast<size_t>(e->m_position) >= e->m_snapshot.size()) e->Fill();
        while (done < count && static_cast<size_t>(e->m_position) < e->m_snapshot.size()) {
            // The position moves on before the wrapper runs, so if that throws, the next call
            // continues with the following item.
            CRkObject* item = e->m_snapshot[e->m_position++];
            if (!item || !item->IsKindOf(RuntimeClassOf<CRkObject>())) return E_UNEXPECTED;
            items[done].vt = VT_DISPATCH;
            items[done].pdispVal = e->m_wrapper(e->m_control, item, e->m_extra);
            ++done;
            if (fetched) ++*fetched;
            // Refilling at the end lets the same batch run on into items added meanwhile. With
            // three items and a count of 5, the refill after the third finds nothing, and the call
            // returns S_FALSE with fetched at 3.
            if (static_cast<size_t>(e->m_position) >= e->m_snapshot.size()) e->Fill();
        }
        return done == count ? S_OK : S_FALSE;
    });
}

STDMETHODIMP COleEnumArray::XEnumVariant::Skip(ULONG count) {
    COleEnumArray* e = Enumerator();
    if (!e->m_array) return E_UNEXPECTED;
    // Brings the snapshot up to date first, so that newly added items count. With three items and
    // position 1, Skip(2) gives position 3 and S_OK, while Skip(3) stops at 3 with S_FALSE.
    e->Fill();
    if (e->m_position + static_cast<size_t>(count) <= e->m_snapshot.size()) {
        e->m_position += static_cast<long>(count);
        return S_OK;
    }
    e->m_position = static_cast<long>(e->m_snapshot.size());
    return S_FALSE;
}

STDMETHODIMP COleEnumArray::XEnumVariant::Reset() {
    COleEnumArray* e = Enumerator();
    if (!e->m_array) return E_UNEXPECTED;
    // The snapshot is kept, so a second walk repeats the order of the first, with later additions
    // at the end.
    e->m_position = 0;
    return S_OK;
}

STDMETHODIMP COleEnumArray::XEnumVariant::Clone(IEnumVARIANT** copy) {
    COleEnumArray* e = Enumerator();
    if (!copy) return E_POINTER;
    *copy = nullptr;
    if (!e->m_array) return E_UNEXPECTED;
    try {
        auto* clone = new COleEnumArray(e->m_array, e->m_control, e->m_wrapper, e->m_extra);
        // The copy starts at the same place and with the same order, then moves independently. Its
        // constructor has already taken its own references and listed it for notifications.
        clone->m_position = e->m_position;
        clone->m_snapshot = e->m_snapshot;
        *copy = &clone->m_xEnumVariant;  // carries the creation reference
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}
