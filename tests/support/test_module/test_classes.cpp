/*
 * Puts a small model graph behind automation objects and publishes them through description
 * tables. A client call comes in through a table entry, reaches a face method and works on the
 * model that Item() fetches, so the values live in the model and not in the face. Models hold one
 * another through counted pointers, and one Exchange routine serves both saving and loading.
 * Bytes, property bags and the reset to defaults share ExchangeGraph, which settles the version
 * before it walks the objects; the loading calls then swap the face's model for the new graph in
 * one step.
 */
#include "tests/support/test_module/test_classes.h"

#include "framework/errors/errors.h"
#include "framework/persistence/persist_context.h"
#include "platform/automation/fpu_guard.h"

using automation::Method;
using automation::ObjectProperty;
using automation::Property;
using automation::ReadOnly;

RK_IMPLEMENT_MODEL(CRkTestItem, CRkControlObject, "CRkTestItem")
RK_IMPLEMENT_MODEL(CRkTestItemEditor, CRkArrayEditor, "CRkTestItemEditor")
RK_IMPLEMENT_MODEL(COleRkTestItem, COleDisp, "COleRkTestItem")
RK_IMPLEMENT_MODEL(COleRkTestCollection, COleCollectionAdd, "COleRkTestCollection")
RK_IMPLEMENT_MODEL(COleRkTestBroken, COleDisp, "COleRkTestBroken")

COleRkTestBroken::COleRkTestBroken() { throw std::runtime_error("cannot be made"); }

// ---- Models ----

CRkTestItem::CRkTestItem() {}

// Gives up the references this item holds on its parts. The nulls are cast because a bare nullptr
// carries no object type for SetObjectRef to work with.
CRkTestItem::~CRkTestItem() {
    SetObjectRef(&m_child, static_cast<CRkTestItem*>(nullptr));
    SetObjectRef(&m_second, static_cast<CRkTestItem*>(nullptr));
    SetObjectRef(&m_buffer, static_cast<CDataBuffer*>(nullptr));
    SetObjectRef(&m_items, static_cast<CRkObjectArray*>(nullptr));
}

// The source must be a CRkTestItem, since the cast isn't checked. The reference may be null; the
// parts are then copied with a null reference too. m_cells is left out, so a copy doesn't take
// over the cells of its source.
void CRkTestItem::CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) {
    CRkControlObject::CopyFrom(source, reference, context);
    auto* from = static_cast<CRkTestItem*>(source);
    auto* like = static_cast<CRkTestItem*>(reference);
    m_value = from->m_value;
    m_ratio = from->m_ratio;
    m_text = from->m_text;
    m_flag = from->m_flag;
    m_color = from->m_color;
    // Parts go through CopyObjectRef with the shared context instead of a plain pointer
    // assignment, which would leave two items holding one counted reference.
    CopyObjectRef(from->m_child, &m_child, like ? like->m_child : nullptr, context);
    CopyObjectRef(from->m_second, &m_second, like ? like->m_second : nullptr, context);
    CopyObjectRef(from->m_buffer, &m_buffer, like ? like->m_buffer : nullptr, context);
    CopyObjectRef(from->m_items, &m_items, like ? like->m_items : nullptr, context);
}

// Runs in the same order for saving and loading. The defaults repeat the field initialisers in the
// class, so a property that is absent gives the same value as a new item; change both together.
void CRkTestItem::Exchange(CPropExchange* exchange, CPersistContext* context) {
    CRkControlObject::Exchange(exchange, context);
    context->PX_Long("Value", m_value, 0);
    context->PX_Double("Ratio", m_ratio, 1.5);
    context->PX_String("Text", m_text, "");
    context->PX_Bool("Flag", m_flag, FALSE);
    // Color takes part only from version 0x20000 on. Loading older data therefore leaves m_color
    // as the constructor set it. ExchangeGraph saves with 0x80060, so the color is written there.
    if (context->IsVersionAtLeast(0x20000)) context->PX_Color("Color", m_color);
    context->ExchangeObject("Child", &m_child, RuntimeClassOf<CRkTestItem>());
    context->ExchangeObject("Second", &m_second, RuntimeClassOf<CRkTestItem>());
    context->ExchangeObject("Buffer", &m_buffer, RuntimeClassOf<CDataBuffer>());
    context->ExchangeObject("Items", &m_items, RuntimeClassOf<CRkObjectArray>());
}

// The array becomes the parent of the new item. The caller's index is passed through
// ClampInsertIndex before the insertion, and OnDefaultModelCreated runs last, when the item
// already has its place in the array.
CRkObject* CRkTestItemEditor::Add(CRkObjectArray* array, long index) {
    auto* item = CRkControlObject::CreateChild<CRkTestItem>(array);
    array->InsertAt(array->ClampInsertIndex(index), item);
    item->OnDefaultModelCreated();
    return item;
}

// ---- Item face ----

COleRkTestItem::COleRkTestItem() { SetObject(CreateObject<CRkTestItem>()); }

// Static and free of face state, so that its address can serve as the wrapper callback of a
// collection: GetItems and the COleRkTestCollection constructor both pass it on.
IDispatch* COleRkTestItem::Wrap(CRkModelHost* control, CRkObject* item, CRkObject* extra) {
    return COleDisp::FindOrCreate(control, item, RuntimeClassOf<COleRkTestItem>(), RuntimeClassOf<CRkTestItem>(),
                                  extra);
}

namespace {
// Turns a client's object into the model behind it. Null is allowed and yields null, which is how
// a client empties Child or Second. An object of another kind raises an error; the cast at the end
// relies on RaiseError not returning.
CRkTestItem* ItemArgument(IDispatch* dispatch) {
    if (!dispatch) return nullptr;
    CCmdTarget* target = CCmdTarget::FromIDispatch(dispatch);
    if (!target || !target->IsKindOf(RuntimeClassOf<COleRkTestItem>()))
        RaiseError(kScodeWrongObject, kStrNotPartOfControl, -1);
    return &static_cast<COleRkTestItem*>(target)->Item();
}
}  // namespace

IDispatch* COleRkTestItem::GetChild() { return Wrap(GetControl(), Item().m_child, nullptr); }
void COleRkTestItem::SetChild(IDispatch* child) {
    // SetObjectProp works on a slot of the base type, so the address of the typed pointer is
    // reinterpreted. This holds only while CRkObject sits at the very start of CRkTestItem.
    CRkObject** slot = reinterpret_cast<CRkObject**>(&Item().m_child);
    Item().SetObjectProp(slot, ItemArgument(child));
}
IDispatch* COleRkTestItem::GetSecond() { return Wrap(GetControl(), Item().m_second, nullptr); }
void COleRkTestItem::SetSecond(IDispatch* second) {
    CRkObject** slot = reinterpret_cast<CRkObject**>(&Item().m_second);
    Item().SetObjectProp(slot, ItemArgument(second));
}

// Creates the array on first use, with this item as its parent and CRkTestItemEditor to make new
// elements. Reading Items thus changes the model: m_items is null before the first read, and
// afterwards a save or copy includes the array.
IDispatch* COleRkTestItem::GetItems() {
    CRkTestItem& item = Item();
    if (!item.m_items)
        item.m_items = CRkObjectArray::CreateObjectArrayFor(RuntimeClassOf<CRkObjectArray>(),
                                                            RuntimeClassOf<CRkTestItemEditor>(), &item);
    return COleCollectionAdd::FindOrCreate(GetControl(), item.m_items, &COleRkTestItem::Wrap, &item);
}

// Without a buffer the client gets an empty variant and no error. Otherwise it gets a copy, so
// changes to the returned array don't reach the model.
VARIANT COleRkTestItem::GetBuffer() {
    CRkTestItem& item = Item();
    if (!item.m_buffer) {
        VARIANT missing;
        VariantInit(&missing);
        return missing;
    }
    return item.m_buffer->GetVariantCopy();
}

void COleRkTestItem::SetBuffer(const VARIANT* value) {
    CRkTestItem& item = Item();
    // The new buffer is filled before it replaces the old one, so a conversion that throws leaves
    // the item's buffer as it was. The local reference ends with the method; SetObjectRef gives
    // the item its own.
    CRkRef<CDataBuffer> buffer = CRkRef<CDataBuffer>::Adopt(CreateObject<CDataBuffer>());
    buffer->SetFromVariant(VT_I4, value);
    SetObjectRef(&item.m_buffer, buffer.Get());
}

long COleRkTestItem::GetCell(long row, long column) {
    // Looks the cell up with find, because operator[] would add an entry for each cell that is
    // merely read. A cell that was never set reads as 0. Row and column are plain map keys, so
    // negative numbers work as well.
    auto found = Item().m_cells.find({row, column});
    return found == Item().m_cells.end() ? 0 : found->second;
}
void COleRkTestItem::SetCell(long row, long column, long value) { Item().m_cells[{row, column}] = value; }

// Keeps an omitted argument apart from one that was passed: a call with only First = 3 gives the
// formatted 3, then "|missing".
std::string COleRkTestItem::Describe(Optional first, Optional second) {
    auto text = [](const Optional& argument) {
        return argument.IsMissing() ? std::string("missing") : FormatVariant(argument.Get());
    };
    return text(first) + "|" + text(second);
}

long COleRkTestItem::Defaults(Optional count, Optional scale, Optional enabled) {
    const BOOL on = enabled.GetBool(TRUE);
    const double factor = scale.GetDouble(2.0);
    const long n = count.GetLong(5);
    return on ? static_cast<long>(n * factor) : -1;
}

// Fills in each output the caller supplied and skips null ones. The string and the object become
// the caller's to free: the BSTR is newly allocated, and GetIDispatch(true) adds a reference for
// the caller.
void COleRkTestItem::Outputs(long* number, float* single, double* real, BSTR* text, automation::BoolOutput flag,
                             IDispatch** object) {
    if (number) *number = 17;
    if (single) *single = 2.5f;
    if (real) *real = -0.125;
    if (text) *text = AllocBstr("out text");
    if (flag) *flag.target = VARIANT_TRUE;
    if (object) *object = GetIDispatch(true);
}

long COleRkTestItem::Sum20(long a1, long a2, long a3, long a4, long a5, long a6, long a7, long a8, long a9, long a10,
                           long a11, long a12, long a13, long a14, long a15, long a16, long a17, long a18, long a19,
                           long a20) {
    // Weighted, so that a swapped pair of arguments shows.
    const long values[] = {a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20};
    long sum = 0;
    // For arguments 1, 2 and eighteen zeros the sum is 1*1 + 2*2 = 5; with the first two swapped
    // it is 1*2 + 2*1 = 4.
    for (long i = 0; i < 20; ++i) sum += (i + 1) * values[i];
    return sum;
}

long COleRkTestItem::ModeWord() { return CurrentFpuMode().x87; }

void COleRkTestItem::RaiseOwn(long number) { RaiseErrorWithCodeText(number, 0, kHelpContextVision); }

void COleRkTestItem::RaiseScode(long scode) { RaiseError(static_cast<SCODE>(scode), kStrInvalidIndex, -1); }

// A plain C++ exception, unlike the errors that RaiseOwn and RaiseScode raise through the
// framework.
void COleRkTestItem::Throw() { throw std::runtime_error("not for the client"); }

IDispatch* COleRkTestItem::Clone() {
    CRkTestItem* root = &Item();
    CRkObject* copy = nullptr;
    CCopyContext context;
    // The item is both the source and the reference of the copy.
    CopyObjectRef(root, &copy, root, &context);
    context.Reset();
    // The new face's constructor makes a model of its own, which SetObject replaces with the copy.
    // GetIDispatch(false) adds no reference, so the one from construction passes to the caller.
    auto* face = new COleRkTestItem();
    face->SetObject(copy);
    return face->GetIDispatch(false);
}

namespace {
constexpr long kTestVersion = 0x80060;

// Shared by saving and loading; the direction lies in the exchange. Saving writes kTestVersion.
// Loading overwrites the local version with the stored one, or keeps kTestVersion if none is
// stored.
bool ExchangeGraph(CPropExchange& exchange, CRkObject** root) {
    long version = kTestVersion;
    if (!PX_Long(&exchange, "Version", version, kTestVersion)) return false;
    // Must come before the objects are exchanged, because CRkTestItem::Exchange asks for the
    // version to decide whether Color is present.
    exchange.SetVersion(static_cast<DWORD>(version));
    CPersistContext context(&exchange);
    return context.ExchangeRootObject("Root", root, RuntimeClassOf<CRkTestItem>());
}

// Loading replaces the face's model with the loaded graph; a failed load keeps the old one.
int LoadInto(COleRkTestItem& face, CPropExchange& exchange) {
    CRkObject* loaded = nullptr;
    if (!ExchangeGraph(exchange, &loaded)) return FALSE;
    face.SetObject(loaded);
    return TRUE;
}
}  // namespace

VARIANT COleRkTestItem::SaveBytes() {
    CMemoryArchive archive;
    CArchivePropExchange exchange(&archive, false);
    CRkObject* root = &Item();
    // Holds the model for the length of the exchange, which works through a pointer to a pointer.
    // The reference is dropped before the result is tested, so the error path doesn't leak it.
    root->AddRef();
    const bool ok = ExchangeGraph(exchange, &root);
    root->Release();
    if (!ok) RaiseError(kScodeUnexpected, kStrNoErrorText, -1);
    CDataBuffer bytes(VT_UI1, static_cast<long>(archive.Bytes().size()));
    bytes.CopyElements(VT_UI1, archive.Bytes().data(), 1, static_cast<long>(archive.Bytes().size()));
    // Detach passes the array on to the caller, so the local buffer no longer frees it.
    return bytes.Detach();
}

int COleRkTestItem::LoadBytes(const VARIANT* value) {
    CDataBuffer bytes;
    bytes.SetFromVariant(VT_UI1, value);
    const BYTE* data = static_cast<const BYTE*>(bytes.AccessData());
    // The archive gets its own copy of the bytes, which is why the array can be unlocked before
    // loading starts.
    CMemoryArchive archive(std::vector<BYTE>(data, data + bytes.GetCount()));
    bytes.UnaccessData();
    CArchivePropExchange exchange(&archive, true);
    return LoadInto(*this, exchange);
}

namespace {
// Returns the bag with the reference that QueryInterface added; SaveBag and LoadBag release it
// when the exchange is done. Null and objects without IPropertyBag raise an error.
IPropertyBag* BagOf(IUnknown* unknown) {
    IPropertyBag* bag = nullptr;
    if (!unknown || FAILED(unknown->QueryInterface(IID_IPropertyBag, reinterpret_cast<void**>(&bag))))
        RaiseError(kScodeWrongObject, kStrNotPartOfControl, -1);
    return bag;
}
}  // namespace

// Reports a failed exchange by its return value, where SaveBytes raises an error.
int COleRkTestItem::SaveBag(IUnknown* unknown) {
    IPropertyBag* bag = BagOf(unknown);
    CPropbagPropExchange exchange(bag, nullptr, false);
    CRkObject* root = &Item();
    root->AddRef();
    const bool ok = ExchangeGraph(exchange, &root);
    root->Release();
    bag->Release();
    return ok;
}

int COleRkTestItem::LoadBag(IUnknown* unknown) {
    IPropertyBag* bag = BagOf(unknown);
    CPropbagPropExchange exchange(bag, nullptr, true);
    const int ok = LoadInto(*this, exchange);
    bag->Release();
    return ok;
}

// Takes the loading path with an exchange that has no stored data behind it, so the face ends up
// with a new model and not with an edited old one.
int COleRkTestItem::ResetDefaults() {
    CResetPropExchange exchange;
    return LoadInto(*this, exchange);
}

// ---- Collection face ----

COleRkTestCollection::COleRkTestCollection() {
    // A collection created on its own has no parent item, unlike the array behind
    // COleRkTestItem::Items. The editor class makes the elements CRkTestItem objects, which the
    // cast in Fill depends on.
    SetObject(CRkObjectArray::CreateObjectArray(RuntimeClassOf<CRkObjectArray>(), RuntimeClassOf<CRkTestItemEditor>(),
                                                nullptr, nullptr));
    SetWrapper(&COleRkTestItem::Wrap);
}

// Numbers from 1 in each call: Fill(3) sets the values 1, 2 and 3, and a second Fill(3) starts at
// 1 again, while MakeUniqueName sees to the names. A count of zero or less adds nothing.
void COleRkTestCollection::Fill(long count) {
    CRkObjectArray* array = Array(TRUE);
    for (long i = 0; i < count; ++i) {
        auto* item = static_cast<CRkTestItem*>(array->EditorAdd(-1));
        item->m_value = i + 1;
        item->SetName(array->MakeUniqueName("Item", i + 1));
    }
}

short COleRkTestCollection::Live() { return static_cast<short>(CRkObject::LiveCount()); }

// ---- Descriptions ----

namespace {
// {5A1B6C70-0E1D-4C2A-9B3E-7D40A1C2E301}, {5A1B6C70-0E1D-4C2A-9B3E-7D40A1C2E302}
const CLSID kTestItemClsid = {0x5A1B6C70, 0x0E1D, 0x4C2A, {0x9B, 0x3E, 0x7D, 0x40, 0xA1, 0xC2, 0xE3, 0x01}};
const CLSID kTestCollectionClsid = {0x5A1B6C70, 0x0E1D, 0x4C2A, {0x9B, 0x3E, 0x7D, 0x40, 0xA1, 0xC2, 0xE3, 0x02}};
const CLSID kTestBrokenClsid = {0x5A1B6C70, 0x0E1D, 0x4C2A, {0x9B, 0x3E, 0x7D, 0x40, 0xA1, 0xC2, 0xE3, 0x03}};
}  // namespace

const automation::Enumeration kTestLevels("RkTestLevels", {
                                                              {"rkTestLow", 0, "The lowest level."},
                                                              {"rkTestMiddle", 3},
                                                              {"rkTestHigh", 5, "The highest level."},
                                                          });

// Clients bind by the numbers, so a member has to keep its own. The names in the parameter strings
// follow the order of the C++ parameters; brackets go with Optional ones, and "As" names a
// described type.
const automation::AutomationClass kTestItemClass = automation::Creatable<COleRkTestItem>(
    "RkTestItem", {.clsid = kTestItemClsid, .progId = "RkTest.Item", .help = "An item for tests."},
    {
        Property(1, "Value", &COleRkTestItem::GetValue, &COleRkTestItem::SetValue, "", "A whole number."),
        Property(2, "Ratio", &COleRkTestItem::GetRatio, &COleRkTestItem::SetRatio, "", "A real from 0 to 10."),
        Property(3, "Text", &COleRkTestItem::GetText, &COleRkTestItem::SetText),
        Property(4, "Flag", &COleRkTestItem::GetFlag, &COleRkTestItem::SetFlag),
        Property(5, "Color", &COleRkTestItem::GetColor, &COleRkTestItem::SetColor).Alias("Colour"),
        Property(6, "Name", &COleRkTestItem::GetName, &COleRkTestItem::SetName),
        ObjectProperty(7, "Child", &COleRkTestItem::GetChild, &COleRkTestItem::SetChild).Returns("RkTestItem"),
        ObjectProperty(8, "Second", &COleRkTestItem::GetSecond, &COleRkTestItem::SetSecond).Returns("RkTestItem"),
        ReadOnly(9, "Items", &COleRkTestItem::GetItems).Returns("RkTestCollection"),
        Property(10, "Buffer", &COleRkTestItem::GetBuffer, &COleRkTestItem::SetBuffer),
        Property(11, "Cell", &COleRkTestItem::GetCell, &COleRkTestItem::SetCell, "Row, Column"),
        ReadOnly(12, "Secret", &COleRkTestItem::GetSecret).Hidden(),
        Method(13, "SetLevel", &COleRkTestItem::SetLevel, "Level As RkTestLevels"),
        Method(14, "Describe", &COleRkTestItem::Describe, "[First], [Second]"),
        Method(15, "Defaults", &COleRkTestItem::Defaults, "[Count], [Scale], [Enabled]"),
        Method(16, "Outputs", &COleRkTestItem::Outputs, "Number, Single, Real, Text, Flag, Object As RkTestItem"),
        Method(17, "Sum20", &COleRkTestItem::Sum20,
               "A1, A2, A3, A4, A5, A6, A7, A8, A9, A10, A11, A12, A13, A14, A15, A16, A17, A18, A19, A20"),
        Method(18, "Divide", &COleRkTestItem::Divide, "A, B"),
        Method(19, "ModeWord", &COleRkTestItem::ModeWord),
        Method(20, "RaiseOwn", &COleRkTestItem::RaiseOwn, "Number"),
        Method(21, "RaiseScode", &COleRkTestItem::RaiseScode, "Scode"),
        Method(22, "SetPending", &COleRkTestItem::SetPending, "Error"),
        Method(23, "ClearPending", &COleRkTestItem::ClearPending),
        Method(24, "Throw", &COleRkTestItem::Throw),
        Method(25, "HiddenThing", &COleRkTestItem::HiddenThing).Hidden(),
        Method(279, "Internal", &COleRkTestItem::Internal).NotInTypeLib(),
        Method(26, "Clone", &COleRkTestItem::Clone).Returns("RkTestItem"),
        Method(27, "SaveBytes", &COleRkTestItem::SaveBytes),
        Method(28, "LoadBytes", &COleRkTestItem::LoadBytes, "Bytes"),
        Method(29, "SaveBag", &COleRkTestItem::SaveBag, "Bag"),
        Method(30, "LoadBag", &COleRkTestItem::LoadBag, "Bag"),
        Method(31, "ResetDefaults", &COleRkTestItem::ResetDefaults),
    });

// Adds to the members of kCollectionAddClass. Item is described again under DISPID_VALUE, the
// default member, to give its result the type RkTestItem.
const automation::AutomationClass kTestCollectionClass = automation::Creatable<COleRkTestCollection>(
    "RkTestCollection", {.clsid = kTestCollectionClsid, .progId = "RkTest.Collection"},
    {
        Method(300, "Fill", &COleRkTestCollection::Fill, "Count", "Adds Count numbered items."),
        ReadOnly(301, "Live", &COleRkTestCollection::Live, "", "Model objects alive in the process."),
        // Item's result is an item of this collection.
        Method(DISPID_VALUE, "Item", &COleCollection::Item, "Index").Returns("RkTestItem"),
    },
    &kCollectionAddClass);

// The member list is empty because the constructor throws, so no object ever exists to receive a
// call.
const automation::AutomationClass kTestBrokenClass =
    automation::Creatable<COleRkTestBroken>("RkTestBroken", {.clsid = kTestBrokenClsid, .progId = "RkTest.Broken"}, {});
