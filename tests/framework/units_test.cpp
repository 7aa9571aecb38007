// The framework's pieces on their own: conversions, errors, naming, copying and small helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "framework/automation/collection.h"
#include "framework/automation/control_state_lock.h"
#include "framework/automation/decimal_separator.h"
#include "framework/automation/variant.h"
#include "framework/errors/errors.h"
#include "framework/module/registry.h"
#include "framework/objects/gui_object.h"
#include "framework/objects/object_array.h"
#include "framework/persistence/data_buffer.h"
#include "framework/persistence/persist_context.h"
#include "platform/automation/strings.h"

namespace {

// The returned VARIANT owns the BSTR made here, so whoever calls this has to pass the result to
// VariantClear or to something that takes it over.
VARIANT Text(const char* text) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = AllocBstr(text);
    return v;
}

// The double sits inside the VARIANT itself, so unlike a result of Text this one needs no
// VariantClear.
VARIANT Real(double value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_R8;
    v.dblVal = value;
    return v;
}

// Runs the body and turns a thrown dispatch or OLE exception into its SCODE, so a test can compare
// codes instead of writing its own handlers. An exception of an unrelated type is not caught and
// fails the test.
template <class Body>
HRESULT Raised(Body&& body) {
    try {
        body();
    } catch (const COleDispatchException& e) {
        return e.m_sc;
    } catch (const COleException& e) {
        return e.m_sc;
    }
    // Reached only when nothing was thrown, so a comparison with S_OK checks that the call
    // returned quietly.
    return S_OK;
}

}  // namespace

// From -1001 to -32766 the number itself becomes the low word of the code: 1001 is 0x03E9 and
// 32766 is 0x7FFE. The neighbours just outside, -1000 and -32767, fall back to 0x7530, which is
// 30000, the number of the unexpected error. Zero and positive numbers give 0, meaning no error.
TEST(ErrorNumbers, OwnNumbersMapToScodesAndTexts) {
    const std::pair<long, SCODE> cases[] = {{-1001, 0x800A03E9},
                                            {-1000, 0x800A7530},
                                            {-32767, 0x800A7530},
                                            {-32766, 0x800A7FFE},
                                            {-30000, 0x800A7530},
                                            {0, 0},
                                            {5, 0}};
    for (auto [number, scode] : cases) EXPECT_EQ(OwnErrorToScode(number), scode) << number;
    EXPECT_EQ(LoadErrorText(30000), "An unexpected error has occurred.");
    EXPECT_EQ(LoadErrorText(30007), "Out of memory.");
    EXPECT_EQ(LoadErrorText(500), "No error text exists for this error number.");
    // Error number 0 means no error, so RaiseError has to return without throwing.
    EXPECT_EQ(Raised([] { RaiseError(0, kStrInvalidIndex); }), S_OK);
    // The code 1 has no failure bit. Had it been thrown, Raised would give 1 rather than S_OK.
    EXPECT_EQ(Raised([] { ThrowDispatchException(1, "x", 7); }), S_OK);
    try {
        // A null description has to arrive as an empty string, and a help context of -1 is
        // replaced by 500.
        ThrowDispatchException(static_cast<SCODE>(0x800A0005), nullptr, -1);
        FAIL();
    } catch (const COleDispatchException& e) {
        EXPECT_EQ(e.m_description, "");
        EXPECT_EQ(e.m_helpContext, 500);
    }
    // This failure code lies outside the 0x800A group and comes as a COleException, which is why
    // Raised has a second handler.
    EXPECT_THROW(ThrowDispatchException(static_cast<SCODE>(0x80004005), "x", 7), COleException);
}

// A default stands in only for an argument that was left out. One that is present but unusable
// raises, and the code tells text that is no number from a number that is too large.
TEST(Variants, ArgumentsConvertOrRaiseTheirOwnCode) {
    VARIANT twelve = Text("12"), abc = Text("abc"), noon = Text("12:00:00"), noonAndAHalf = Text("12:00:00.5");
    VARIANT huge = Real(1e20), missing;
    // VT_ERROR with DISP_E_PARAMNOTFOUND is how automation passes an omitted optional argument.
    missing.vt = VT_ERROR;
    missing.scode = DISP_E_PARAMNOTFOUND;
    EXPECT_EQ(Optional(&missing).GetLong(5), 5);
    EXPECT_EQ(Optional(&twelve).GetLong(5), 12);
    EXPECT_EQ(Raised([&] { Optional(&abc).GetLong(5); }), DISP_E_TYPEMISMATCH);
    // 1e20 is a valid number that does not fit a 32-bit long, hence overflow and not type
    // mismatch.
    EXPECT_EQ(Raised([&] { Optional(&huge).GetLong(5); }), DISP_E_OVERFLOW);
    // With TRUE as second argument, text that does not parse gives the default instead of raising.
    EXPECT_EQ(Optional(&abc).GetDouble(0, TRUE), 0);
    // Time text converts to a fraction of a day: 12 of 24 hours is 0.5, and the half second in the
    // next case adds 0.5 / 86400.
    EXPECT_DOUBLE_EQ(Optional(&noon).GetDouble(0), 0.5);
    EXPECT_DOUBLE_EQ(Optional(&noonAndAHalf).GetDouble(0), 0.5 + 0.5 / 86400);
    VARIANT yes = Text("True");
    // True comes back as -1, the value of VARIANT_TRUE, although the default is given as FALSE.
    // Code that compares the result with 1 would miss it.
    EXPECT_EQ(Optional(&yes).GetBool(FALSE), -1);
    // Only the values made by Text own a string; huge and missing hold nothing to free.
    for (VARIANT* v : {&twelve, &abc, &noon, &noonAndAHalf, &yes}) VariantClear(v);

    CVariantHolder real(Real(3.0));
    std::string name;
    long index;
    // The return value says which output was filled: false for a number, which goes to index, and
    // true for text, which goes to name.
    EXPECT_FALSE(real.GetNameOrIndex(&name, &index));
    EXPECT_EQ(index, 3);
    CVariantHolder region(std::string("Region 1"));
    EXPECT_TRUE(region.GetNameOrIndex(&name, &index));
    EXPECT_EQ(name, "Region 1");
}

TEST(Variants, DisplayTextFollowsTheUsersSeparator) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BOOL;
    value.boolVal = VARIANT_TRUE;
    EXPECT_EQ(FormatVariant(&value), "True");
    value.vt = VT_UI1;
    value.bVal = 200;
    EXPECT_EQ(FormatVariant(&value), "200");
    // Currency is a 64-bit integer counting ten-thousandths, so 123456 shows as 12.3456. All four
    // decimals stay even when they are zero, as 70000 shows.
    value.vt = VT_CY;
    value.cyVal.int64 = 123456;
    EXPECT_EQ(FormatVariant(&value), "12.3456");
    value.cyVal.int64 = 70000;
    EXPECT_EQ(FormatVariant(&value), "7.0000");
    // The whole part of -5000 / 10000 is 0 and carries no sign, so the minus has to come from the
    // full value.
    value.cyVal.int64 = -5000;
    EXPECT_EQ(FormatVariant(&value), "-0.5000");
    // The override holds for the thread and not just for this test, so the point has to be put
    // back at the end.
    CDecimalSeparator::OverrideForThread(",");
    VARIANT half = Real(2.5);
    EXPECT_EQ(FormatVariant(&half), "2,5");
    std::string text = "1.5.2";
    // Only the first point is taken as the decimal separator; the second one stays.
    CDecimalSeparator::ForThread().LocalizeDecimal(text);
    EXPECT_EQ(text, "1,5.2");
    CDecimalSeparator::OverrideForThread(".");
}

TEST(DataBuffers, ElementsConvertByTheTable) {
    CRkRef<CDataBuffer> buffer = CRkRef<CDataBuffer>::Adopt(CreateObject<CDataBuffer>());
    // Reals lose their fraction toward zero, so 2.7 gives 2 and -2.7 gives -2. Values too large
    // for a short wrap to their low 16 bits: 70000 - 65536 is 4464.
    const double reals[] = {2.7, -2.7, 70000.0};
    // The buffer starts with no elements; CopyElements itself makes room for the three it is
    // given.
    buffer->Create(VT_I2, 0);
    ASSERT_EQ(buffer->CopyElements(VT_R8, reals, sizeof(double), 3), S_OK);
    auto* shorts = static_cast<short*>(buffer->AccessData());
    EXPECT_EQ(shorts[0], 2);
    EXPECT_EQ(shorts[1], -2);
    EXPECT_EQ(shorts[2], 4464);
    buffer->UnaccessData();

    // Narrowing keeps the low eight bits, so -1 becomes 255 rather than an error.
    const long minusOne = -1;
    buffer->Create(VT_UI1, 0);
    ASSERT_EQ(buffer->CopyElements(VT_I4, &minusOne, 4, 1), S_OK);
    EXPECT_EQ(*static_cast<BYTE*>(buffer->GetElementPtr(VT_UI1, 0)), 255);
    buffer->UnaccessData();

    // Unsigned destinations convert too; a text that does not parse leaves its element, and the rest convert.
    const BYTE small = 200;
    // 200 has its top bit set as a byte. It must widen as an unsigned value and not turn into a
    // huge number through its sign.
    buffer->Create(VT_UI4, 0);
    ASSERT_EQ(buffer->CopyElements(VT_UI1, &small, 1, 1), S_OK);
    EXPECT_EQ(*static_cast<unsigned long*>(buffer->GetElementPtr(VT_UI4, 0)), 200u);
    buffer->UnaccessData();
    BSTR texts[] = {SysAllocString(L"12"), SysAllocString(L"abc")};
    // The second element is preset to 99 so that an element left alone can be told from one
    // overwritten with 0.
    buffer->Create(VT_I4, 2);
    *static_cast<long*>(buffer->GetElementPtr(VT_I4, 1)) = 99;
    buffer->UnaccessData();
    // Any success code will do here, because one of the two texts does not parse.
    EXPECT_HRESULT_SUCCEEDED(buffer->CopyElements(VT_BSTR, texts, sizeof(BSTR), 2));
    EXPECT_EQ(*static_cast<long*>(buffer->GetElementPtr(VT_I4, 0)), 12);
    EXPECT_EQ(*static_cast<long*>(buffer->GetElementPtr(VT_I4, 1)), 99);
    // Each GetElementPtr call counts as an access of its own, so the two reads above need two
    // UnaccessData calls before the next Create.
    buffer->UnaccessData();
    buffer->UnaccessData();
    buffer->Create(VT_UI2, 1);
    EXPECT_EQ(buffer->CopyElements(VT_BSTR, texts, sizeof(BSTR), 1), S_OK);
    EXPECT_EQ(*static_cast<unsigned short*>(buffer->GetElementPtr(VT_UI2, 0)), 12);
    buffer->UnaccessData();
    // CopyElements only reads the strings; they still belong to the test.
    for (BSTR t : texts) SysFreeString(t);

    // From the first VARIANT that fails to convert on, elements are 0 and the failure is returned.
    VARIANT variants[3] = {Real(1), Text("x"), Real(3)};
    buffer->Create(VT_R4, 3);
    // VARIANT sources stop at the first failure, unlike the BSTR sources above: the 3 at the end
    // would convert, yet its element is 0.
    EXPECT_EQ(buffer->CopyElements(VT_VARIANT, variants, sizeof(VARIANT), 3), DISP_E_TYPEMISMATCH);
    auto* floats = static_cast<float*>(buffer->AccessData());
    EXPECT_EQ(floats[0], 1.0f);
    EXPECT_EQ(floats[1], 0.0f);
    EXPECT_EQ(floats[2], 0.0f);
    buffer->UnaccessData();
    VariantClear(&variants[1]);
    const long long currency = 1;
    // A currency source is refused for this VT_R4 buffer, whatever its value.
    EXPECT_EQ(buffer->CopyElements(VT_CY, &currency, 8, 1), DISP_E_TYPEMISMATCH);
}

// The allocation can run ahead of the count, so the two are checked apart: shrinking keeps the
// room, a count of 0 gives it up, and growing past it adds at least one step.
TEST(DataBuffers, CountsGrowByTheirStepAndEmptyBuffersDetachAsMissing) {
    CDataBuffer buffer(VT_I4, 0);
    EXPECT_EQ(buffer.GetAllocated(), 0);  // no elements is an empty array
    EXPECT_EQ(buffer.GetCount(), 0);
    buffer.Create(VT_I4, 100);
    buffer.SetCount(50);
    EXPECT_EQ(buffer.GetAllocated(), 100);
    buffer.SetCount(0);
    EXPECT_EQ(buffer.GetAllocated(), 0);
    buffer.Create(VT_I4, 100);
    // One element more than the 100 allocated adds a whole step: 100 + 64 is 164.
    buffer.SetCount(101, 64);
    EXPECT_EQ(buffer.GetAllocated(), 164);
    buffer.Create(VT_I4, 100);
    // One step would reach only 164, so the allocation goes straight to the 300 asked for.
    buffer.SetCount(300, 64);
    EXPECT_EQ(buffer.GetAllocated(), 300);
    // What is handed out holds the count, not what was allocated ahead of it.
    for (long count : {0L, 7L}) {
        buffer.SetCount(count);
        // Detach hands the array over to the VARIANT, which has to be cleared. The buffer needs a
        // new Create before it is used again.
        VARIANT handed = buffer.Detach();
        ASSERT_EQ(handed.vt, VT_ARRAY | VT_I4);
        EXPECT_EQ(static_cast<long>(handed.parray->rgsabound[0].cElements), count);
        VariantClear(&handed);
        buffer.Create(VT_I4, 100);
    }
    // A buffer that was never created has no array to hand out. It detaches as the
    // omitted-argument marker, whereas a created buffer with a count of 0 gives a real, empty
    // array.
    CDataBuffer empty;
    const VARIANT detached = empty.Detach();
    EXPECT_EQ(detached.vt, VT_ERROR);
    EXPECT_EQ(detached.scode, DISP_E_PARAMNOTFOUND);
}

TEST(PersistContexts, NamesCarryTheObjectNumberInEitherMode) {
    CResetPropExchange exchange;
    CPersistContext context(&exchange);
    // The number after the separator is that of the object, 0 for the first one. The naming mode
    // only picks the separator, and keys written in one mode do not match those of the other.
    EXPECT_STREQ(context.FormatName("Name"), "Name_0");
    context.SetNamingMode(1);
    EXPECT_STREQ(context.FormatName("Name"), "Name:0");
    // An element name holds only the index, without an object number. Keys such as C[1]_0 in the
    // GuiObjects tests carry both.
    EXPECT_STREQ(context.FormatElementName("Array", 2), "Array[2]");
    std::string longName(80, 'x');
    // The 80 characters and the suffix would make 82; the result is cut to 63.
    EXPECT_EQ(std::strlen(context.FormatName(longName.c_str())), 63u);
    // The reset form gives every property its default.
    long value = 5;
    // Both values start out different from what the reset should give, so a call that does nothing
    // would show.
    RECT rect = {1, 2, 3, 4};
    context.PX_Long("Value", value, 9);
    context.PX_Rect("Bounds", rect);
    EXPECT_EQ(value, 9);
    EXPECT_EQ(rect.right, 0);
    unsigned long color = 0x123;
    context.PX_Color("Color", color);
    EXPECT_EQ(color, 0x123u);  // the short form leaves a colour that has no stored value
}

TEST(ModelObjects, DeepCopiesKeepSharingAndFailCleanly) {
    // Two arrays that hold one item: their copies hold one copy of it.
    CRkRef<CRkObjectArray> root = CRkRef<CRkObjectArray>::Adopt(CreateObject<CRkObjectArray>());
    CRkObjectArray* a = CreateObject<CRkObjectArray>();
    CRkObjectArray* b = CreateObject<CRkObjectArray>();
    CRkObjectArray* shared = CreateObject<CRkObjectArray>();
    // InsertAt takes over the caller's reference instead of adding one. CreateObject gave one
    // reference, and two arrays need two.
    shared->AddRef();
    a->InsertAt(-1, shared);
    b->InsertAt(-1, shared);
    root->InsertAt(-1, a);
    root->InsertAt(-1, b);
    // The array is about to hold itself, and that reference also has to be paid for before
    // InsertAt takes it.
    root->AddRef();
    root->InsertAt(-1, root.Get());  // a cycle
    CRkObject* copy = nullptr;
    {
        // The context remembers which object has which copy. That keeps a shared item shared and
        // stops the copying from running round the cycle for ever.
        CCopyContext context;
        CopyObjectRef<CRkObject>(root.Get(), &copy, root.Get(), &context);
        // Copying leaves marks in the originals; Reset has to return their persist index to 0, or
        // a later copy or save would find stale numbers.
        context.Reset();
        EXPECT_EQ(root->GetPersistIndex(), 0);
    }
    auto* copied = static_cast<CRkObjectArray*>(copy);
    auto* copyA = static_cast<CRkObjectArray*>(copied->GetAt(0));
    auto* copyB = static_cast<CRkObjectArray*>(copied->GetAt(1));
    EXPECT_NE(copyA->GetAt(0), shared);
    EXPECT_EQ(copyA->GetAt(0), copyB->GetAt(0));
    // One reference for each of the two copied arrays; the context keeps none once it is gone.
    EXPECT_EQ(copyA->GetAt(0)->GetRefCount(), 2u);
    // The cycle is rebuilt within the copy: the third element points to the copied root and not to
    // the original.
    EXPECT_EQ(copied->GetAt(2), copied);
    copied->SetAt(2, nullptr);  // break the cycles before letting go
    copied->Release();
    root->SetAt(2, nullptr);

    // The root and its first array use up the two entries, so the third object met makes the copy
    // fail.
    CCopyContext::s_maxEntries = 2;
    CRkObject* partial = nullptr;
    {
        CCopyContext context;
        CopyObjectRef<CRkObject>(root.Get(), &partial, root.Get(), &context);
        EXPECT_TRUE(context.IsFailed());
        context.Reset();
    }
    // The limit is static and would carry over into later tests if it stayed at 2.
    CCopyContext::s_maxEntries = 0;
    // A failed copy still returns the part that was built, and the caller has to release it.
    ASSERT_TRUE(partial);
    auto* partialRoot = static_cast<CRkObjectArray*>(partial);
    EXPECT_TRUE(partialRoot->GetAt(0));
    EXPECT_FALSE(partialRoot->GetAt(1));  // references after the failure are null
    partial->Release();
}

TEST(ModelObjects, RegisteredClassesAreFoundByExactName) {
    EXPECT_TRUE(FindRegisteredClass("CDataBuffer"));
    EXPECT_FALSE(FindRegisteredClass("cdatabuffer"));
    // The class exists, but it is no CRkControlObject, so the name read from a stream is refused
    // before an object of the wrong kind gets out.
    EXPECT_THROW(CreateRegisteredObject("CDataBuffer", RuntimeClassOf<CRkControlObject>()), CArchiveException);
    // The second argument is a base class that the named class must derive from, so an exact match
    // is not needed.
    CRkObject* made = CreateRegisteredObject("CRkObjectArray", RuntimeClassOf<CRkControlObject>());
    EXPECT_TRUE(made->IsKindOf(RuntimeClassOf<CRkObjectArray>()));
    made->Release();
}

TEST(ModelObjects, RangeSettersRaiseAndLeaveTheValue) {
    CRkRef<CRkObjectArray> object = CRkRef<CRkObjectArray>::Adopt(CreateObject<CRkObjectArray>());
    long member = 0;
    // Both ends of the range are allowed, and the return value says that the member changed.
    EXPECT_TRUE(object->SetLongInRange(&member, 5, 0, 5));
    EXPECT_EQ(member, 5);
    // A refused value must raise before the member is written, so it still holds 5 afterwards.
    EXPECT_EQ(Raised([&] { object->SetLongInRange(&member, 6, 0, 5); }), static_cast<HRESULT>(0x800A0005));
    EXPECT_EQ(member, 5);
    double real = 1;
    // The value is in range but equal to the present one, so nothing changes and the setter says
    // FALSE.
    EXPECT_FALSE(object->SetDoubleInRange(&real, 1, 0, 2));
    // NaN compares false with both limits, so a check for below minimum or above maximum would let
    // it through. It needs a test of its own.
    EXPECT_EQ(Raised([&] { object->SetDoubleInRange(&real, NAN, 0, 2); }), static_cast<HRESULT>(0x800A0005));
    object->SetName("named");
    // Option bit 1 follows the name: set while there is one, cleared by an empty one.
    EXPECT_TRUE(object->GetOptions() & 1);
    object->SetName("");
    EXPECT_FALSE(object->GetOptions() & 1);
    EXPECT_EQ(object->MakeUniqueName("Binding-", 1), "Binding-1");
}

TEST(SmallHelpers, RoundingRectanglesPathsAndFolders) {
    // Halves go to the even neighbour, so 2.5 gives 2 where rounding away from zero would give 3,
    // and -3.5 gives -4.
    const std::pair<double, long> rounding[] = {{0.5, 0},   {1.5, 2},   {2.5, 2}, {-0.5, 0}, {-1.5, -2},
                                                {-2.5, -2}, {-3.5, -4}, {2.4, 2}, {2.6, 3}};
    for (auto [value, expected] : rounding) EXPECT_EQ(RoundHalfEven(value), expected) << value;
    RECT rect = {0, 0, 10, 10};
    // The margin is (25 - 10) / 2, cut from 7.5 to 7. The size stays 10, which puts the bottom at
    // 17.
    CenterRect(&rect, 0, 0, 25, 25);
    EXPECT_EQ(rect.left, 7);
    EXPECT_EQ(rect.bottom, 17);
    CPath path;
    for (long i = 0; i < 25; ++i) path.AddPoint(i, i);
    EXPECT_EQ(path.Capacity(), 30);
    // The trailing backslash is kept, so a file name can be appended directly; a path without a
    // folder gives an empty string.
    EXPECT_EQ(FolderOfPath("C:\\styles\\a.rkx"), "C:\\styles\\");
    EXPECT_EQ(FolderOfPath("a.rkx"), "");
    std::string missing = "untouched";
    // A failed read also empties the output, so the caller cannot mistake an old value for the
    // stored one.
    EXPECT_FALSE(RegReadString("Software\\NoSuchKeyAnywhere", &missing, "Value", HKEY_CURRENT_USER));
    EXPECT_EQ(missing, "");
}

namespace {
// A control reduced to what its objects and faces ask of it.
class FakeControl : public CRkModelHost {
  public:
    // Calls are counted and the flag is ignored, so a test sees how often the control was told but
    // not with what argument.
    void OnPersistentModelChange(BOOL) override { ++persistentChanges; }
    void OnRuntimeModelChange(BOOL) override { ++runtimeChanges; }
    void OnObjectReleased(CRkControlObject*) override {}
    CRkObject* GetRootObject() override { return nullptr; }
    CRkObject* GetRuntimeRootObject() override { return nullptr; }
    BOOL EnableEvents(BOOL) override { return TRUE; }
    BOOL CanFireEvents() override { return TRUE; }
    void BoundPropertyChanged(DISPID) override {}
    // The faces made for this control's objects are listed here, which lets a test count them and
    // cut them off.
    CFaceList& Faces() override { return faces; }
    CFaceList faces;
    int persistentChanges = 0, runtimeChanges = 0;
};
}  // namespace

TEST(Faces, OneFaceAnObjectAndNoneAfterTheControlIsGone) {
    FakeControl control;
    CRkObjectArray* array = nullptr;
    {
        // An object created while this scope lives is tied to the control. The FALSE makes it a
        // design-time object, whose changes arrive as persistent ones.
        CCreatingControlScope scope(&control, FALSE);
        array = CreateObject<CRkObjectArray>();
    }
    IDispatch* first = COleDisp::FindOrCreate(&control, array, RuntimeClassOf<COleCollection>(),
                                              RuntimeClassOf<CRkObjectArray>(), nullptr);
    // The same object and control must give the face that already exists, with one more reference
    // for this caller to release.
    IDispatch* second = COleDisp::FindOrCreate(&control, array, RuntimeClassOf<COleCollection>(),
                                               RuntimeClassOf<CRkObjectArray>(), nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(control.faces.Size(), 1u);
    second->Release();
    array->SetName("changed");  // a design-time object tells its control: the name, then its option bit
    EXPECT_EQ(control.persistentChanges, 2);
    EXPECT_EQ(control.runtimeChanges, 0);
    // FromIDispatch adds no reference, so the face lives only as long as first is held.
    auto* face = static_cast<COleDisp*>(CCmdTarget::FromIDispatch(first));
    { CRedrawNowLock lock(face); }
    // The control goes: its faces refuse every use from now on.
    for (COleDisp* each : control.faces.Snapshot()) each->ClearControl();
    // ClearControl also takes the face out of the list, which is why the loop above runs over a
    // snapshot.
    EXPECT_EQ(control.faces.Size(), 0u);
    // The face itself is still alive through first; only its link to the control is gone, so each
    // use has to raise instead of reaching the old control.
    EXPECT_THROW({ CRedrawNowLock lock(face); }, COleDispatchException);
    EXPECT_THROW(face->GetObject(FALSE), COleDispatchException);
    first->Release();
    array->SetControl(nullptr);
    array->Release();
}

namespace {

// Keeps every value as a 32-bit number by name; saves defaults too, so the keys show what is written.
class MapExchange : public CPropExchange {
  public:
    // The map is borrowed and must outlive the exchange; the same map can then serve a save and
    // the load after it.
    MapExchange(std::map<std::string, long>* values, bool loading, DWORD version)
        : CPropExchange(loading), m_values(values) {
        SetVersion(version);
    }
    bool ExchangeProp(const char* name, VARTYPE vt, void* value, const void* defaultValue) override {
        // Other types are reported as not handled, so an object that exchanges one of them leaves
        // no key here.
        if (vt != VT_I4 && vt != VT_UI4) return false;
        if (!IsLoading()) {
            (*m_values)[name] = *static_cast<long*>(value);
            return true;
        }
        const auto found = m_values->find(name);
        if (found == m_values->end()) {
            // Without a default a missing key leaves the value alone and reports false; with one,
            // the default is written and the load counts as done.
            if (!defaultValue) return false;
            *static_cast<long*>(value) = *static_cast<const long*>(defaultValue);
        } else {
            *static_cast<long*>(value) = found->second;
        }
        return true;
    }
    bool ExchangeBlobProp(const char*, std::vector<BYTE>&) override { return false; }

  private:
    std::map<std::string, long>* m_values;
};

// The fresh context numbers the object 0, so its keys end in _0. Load does the same, and the keys
// match only because of that.
void Save(CRkGuiObject* object, std::map<std::string, long>* values, DWORD version = 0x10001) {
    MapExchange exchange(values, false, version);
    CPersistContext context(&exchange);
    object->Exchange(&exchange, &context);
}

void Load(CRkGuiObject* object, std::map<std::string, long>* values, DWORD version = 0x10001) {
    MapExchange exchange(values, true, version);
    CPersistContext context(&exchange);
    object->Exchange(&exchange, &context);
}

// Three colours, of which streams before version 0x10001 hold two.
class ThreeColors : public CRkGuiObject {
  public:
    // The object has three colours in any version; the 2 only limits how many an older stream is
    // taken to hold.
    ThreeColors() : CRkGuiObject(3) { SetSavedColorCount(2); }
};

unsigned long ColorOf(CRkGuiObject* object, int index) {
    unsigned long color = 0;
    object->GetColor(&color, index);
    return color;
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

TEST(GuiObjects, ScaleRectPlacesTheScaleRectangleInTheNewControlRectangle) {
    struct Case {
        RECT reference, scale, target, expected;
    };
    // An edge moves to the target's start plus its distance from the reference's start, times
    // target size over reference size. In the first case left is 10 * 200 / 100 = 20 and top is 10
    // * 150 / 100 = 15. With no reference width the ratio does not exist, and the scale rectangle
    // comes back unchanged.
    const Case cases[] = {
        {{0, 0, 100, 100}, {10, 10, 30, 30}, {0, 0, 200, 150}, {20, 15, 60, 45}},
        {{5, 5, 105, 85}, {10, 10, 30, 30}, {5, 5, 105, 85}, {10, 10, 30, 30}},  // the reference itself
        {{0, 0, 4, 4}, {3, 1, 4, 4}, {10, 0, 12, 2}, {12, 0, 12, 2}},            // 1.5 to 2, 0.5 to 0
        {{0, 0, 0, 10}, {1, 2, 3, 4}, {0, 0, 50, 50}, {1, 2, 3, 4}},             // no reference width
    };
    for (const Case& c : cases) {
        CRkGuiObject object;
        object.SetScaleRefRect(c.reference.left, c.reference.top, c.reference.right, c.reference.bottom);
        object.SetScaleRect(c.scale.left, c.scale.top, c.scale.right, c.scale.bottom);
        RECT out;
        object.ScaleRect(&out, c.target.left, c.target.top, c.target.right, c.target.bottom);
        EXPECT_TRUE(SameRect(out, c.expected)) << out.left << "," << out.top << "," << out.right << "," << out.bottom;
    }
    // SetScaling with apply lays the object out in the reference rectangle and marks scaling as set.
    CRkGuiObject object;
    EXPECT_TRUE(object.GetOptions() & CRkGuiObject::kOptionScalingNotSet);
    object.SetScaling(10, 10, 30, 30, 0, 0, 100, 100, TRUE);
    RECT rect;
    object.GetRect(&rect);
    EXPECT_TRUE(SameRect(rect, {10, 10, 30, 30}));
    EXPECT_FALSE(object.GetOptions() & CRkGuiObject::kOptionScalingNotSet);
    // The result comes from the stored scale and reference rectangles and not from the present
    // position, so repeated resizing does not add up rounding errors.
    object.ApplyScaling(0, 0, 200, 150);
    object.GetRect(&rect);
    EXPECT_TRUE(SameRect(rect, {20, 15, 60, 45}));
}

TEST(GuiObjects, ExchangeWritesTheScalingRectanglesOnlyOnceSet) {
    for (const bool scaling : {false, true}) {
        SCOPED_TRACE(scaling);
        ThreeColors from;
        // The final FALSE stores the rectangles without moving the object.
        if (scaling) from.SetScaling(1, 2, 3, 4, 0, 0, 10, 20, FALSE);
        from.SetColor(1, 0x123456);
        std::map<std::string, long> values;
        Save(&from, &values);
        // MapExchange saves defaults as well, so a missing key proves that the object never wrote
        // it. The left and bottom edges stand for the whole rectangle.
        for (const char* key : {"SclRef_0.l", "SclRef_0.b", "Scl_0.l", "Scl_0.b"})
            EXPECT_EQ(values.count(key), scaling ? 1u : 0u) << key;
        EXPECT_EQ(values.at("C[1]_0"), 0x123456);
        EXPECT_EQ(values.count("C[2]_0"), 1u);

        ThreeColors to;
        Load(&to, &values);
        RECT scale, reference;
        to.GetScaleRect(&scale);
        to.GetScaleRefRect(&reference);
        EXPECT_TRUE(SameRect(scale, scaling ? RECT{1, 2, 3, 4} : RECT{}));
        EXPECT_TRUE(SameRect(reference, scaling ? RECT{0, 0, 10, 20} : RECT{}));
        EXPECT_EQ(ColorOf(&to, 0), CRkGuiObject::kDefaultColor);
        EXPECT_EQ(ColorOf(&to, 1), 0x123456u);
        // The options carry the bit for scaling not set, so the loaded object also knows whether
        // it has scaling rectangles.
        EXPECT_EQ(to.GetOptions(), from.GetOptions());
    }
}

TEST(GuiObjects, ColoursBeyondAnOldStreamKeepTheirDefaults) {
    // There is no key for the second colour, and there is one for the third even though an old
    // stream would have none. It shows that the version decides, not the key's presence.
    const std::map<std::string, long> stored = {{"opts_0", 0x10000}, {"C[0]_0", 0x11}, {"C[2]_0", 0x33}};
    struct Case {
        DWORD version;
        unsigned long expected2;
    };
    for (const Case& c : {Case{0x10000, CRkGuiObject::kDefaultColor}, Case{0x10001, 0x33}}) {
        SCOPED_TRACE(c.version);
        ThreeColors object;
        object.SetColor(1, 0x22);  // a missing key takes the default
        // Neither version may keep 0x44: the old one resets the colour to its default, and the new
        // one reads 0x33.
        object.SetColor(2, 0x44);
        std::map<std::string, long> values = stored;
        Load(&object, &values, c.version);
        EXPECT_EQ(ColorOf(&object, 0), 0x11u);
        EXPECT_EQ(ColorOf(&object, 1), CRkGuiObject::kDefaultColor);
        EXPECT_EQ(ColorOf(&object, 2), c.expected2);
        // The older form of the options becomes option 0x20.
        EXPECT_EQ(object.GetOptions(), 0x20u);
    }
    // Saving in the old version writes no key for the extra colour.
    ThreeColors object;
    std::map<std::string, long> values;
    Save(&object, &values, 0x10000);
    EXPECT_EQ(values.count("C[1]_0"), 1u);
    EXPECT_EQ(values.count("C[2]_0"), 0u);
}

TEST(GuiObjects, OnlyAChangedColourTellsTheControl) {
    FakeControl control;
    {
        CCreatingControlScope scope(&control, FALSE);
        CRkGuiObject object(2);
        // The object already has the default colour, so this call tells the control nothing. The
        // first 0xFF counts once, its repeat does not, and the total is 1.
        object.SetColor(0, CRkGuiObject::kDefaultColor);
        object.SetColor(1, 0xFF);
        object.SetColor(1, 0xFF);
        EXPECT_EQ(control.persistentChanges, 1);
        // Resetting sends a single further notification.
        object.ResetColors();
        EXPECT_EQ(control.persistentChanges, 2);
        EXPECT_EQ(ColorOf(&object, 1), CRkGuiObject::kDefaultColor);
        // The object is tied to the control by the scope and has to be detached before it goes.
        object.SetControl(nullptr);
    }
}

TEST(GuiObjects, CopyFromTakesTheRectanglesAndColoursButNotTheShownFlag) {
    CRkGuiObject from(2), to(2);
    from.SetRect(1, 2, 3, 4);
    from.SetScaling(5, 6, 7, 8, 0, 0, 9, 9, FALSE);
    from.SetColor(0, 0xAA);
    from.SetColor(1, 0xBB);
    // The source is hidden while the target keeps its initial shown state, so a copied flag would
    // make the last check fail.
    from.SetShown(FALSE, nullptr);
    to.CopyFrom(&from, nullptr, nullptr);
    RECT rect, scale, reference;
    to.GetRect(&rect);
    to.GetScaleRect(&scale);
    to.GetScaleRefRect(&reference);
    EXPECT_TRUE(SameRect(rect, {1, 2, 3, 4}));
    EXPECT_TRUE(SameRect(scale, {5, 6, 7, 8}));
    EXPECT_TRUE(SameRect(reference, {0, 0, 9, 9}));
    EXPECT_EQ(ColorOf(&to, 0), 0xAAu);
    EXPECT_EQ(ColorOf(&to, 1), 0xBBu);
    EXPECT_TRUE(to.IsShown());
}

TEST(GuiObjects, HitTestsNeedVisibilityOrForce) {
    struct Case {
        BOOL visible, force, byPoint;
        int x, y;
        RECT area;
        BOOL expected;
    };
    // The object covers 10 to 20 both ways. An area starting at 18 overlaps it, while one starting
    // at 20 only touches the edge and does not count. Force replaces visibility but not the
    // position test.
    const Case cases[] = {
        {FALSE, FALSE, TRUE, 15, 15, {}, FALSE},  // inside, but neither visible nor forced
        {FALSE, TRUE, TRUE, 15, 15, {}, TRUE},
        {TRUE, FALSE, TRUE, 15, 15, {}, TRUE},
        {TRUE, FALSE, TRUE, 25, 15, {}, FALSE},
        {TRUE, FALSE, FALSE, 0, 0, {18, 18, 40, 40}, TRUE},
        {TRUE, FALSE, FALSE, 15, 15, {20, 20, 40, 40}, FALSE},  // the point plays no part
        {FALSE, FALSE, FALSE, 0, 0, {18, 18, 40, 40}, FALSE},
    };
    for (const Case& c : cases) {
        CRkGuiObject object;
        object.SetRect(10, 10, 20, 20);
        object.SetOption(CRkGuiObject::kOptionVisible, c.visible);
        EXPECT_EQ(object.HitTest(c.area.left, c.area.top, c.area.right, c.area.bottom, c.x, c.y, 0, c.byPoint, c.force),
                  c.expected)
            << c.visible << c.force << c.byPoint << " " << c.x << "," << c.y;
    }
}
