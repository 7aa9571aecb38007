// Every member of every class that a client can reach through the type library, called first with
// plausible arguments and then with one argument spoiled at a time: each call returns or raises, none
// crashes or hangs, and nothing is left alive or pending afterwards. Files that calls write land in a
// folder of their own.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/com.h"
#include "tests/robustness/robustness.h"

using namespace test;

namespace {

// Members that wait for a person (dialogs, the About box) are not called.
bool WaitsForAPerson(const std::string& member) {
    // Compares the whole name and no class, so a member of this name is passed over on whichever
    // class it appears.
    return member == "AboutBox" || member == "ShowOpen" || member == "ShowSave" || member == "ShowPropertyPages";
}
// Parameters that bound a wait take only small values.
bool IsTimeout(const std::string& parameter) {
    // Matches anywhere in the name and minds the case. Spoiled uses the answer to replace its
    // extremes, because a wait of the largest long would look like a hang.
    return parameter.find("Timeout") != std::string::npos || parameter.find("Time") != std::string::npos ||
           parameter.find("Wait") != std::string::npos || parameter.find("Delay") != std::string::npos;
}

// Null gives an empty string, which NameOf relies on when a name cannot be read. Characters beyond
// ASCII become question marks, so the result suits messages and comparisons of plain identifiers.
std::string Narrow(const wchar_t* text) {
    std::string out;
    for (; text && *text; ++text) out += static_cast<char>(*text < 128 ? *text : '?');
    return out;
}

// An automation object that is not the module's: the "foreign object" of the spoiled arguments.
class ForeignObject : public IDispatch {
  public:
    // Answers for the two standard interfaces alone, so code that asks this object for an
    // interface of its own is refused and has to cope with that.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IDispatch) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    // Never deletes: the object is a member of the fixture. The count only records whether the
    // references taken by calls were given back.
    ULONG STDMETHODCALLTYPE Release() override { return --m_references; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    // Lookups by name fail here and Invoke fails below, so a callee that falls back to late
    // binding meets errors as well.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return DISP_E_MEMBERNOTFOUND;
    }
    long References() const { return m_references; }

  private:
    // Starts at 1 for the fixture itself, so balanced calls bring it back to 1. Atomic, so that
    // references taken or dropped on another thread are counted correctly.
    std::atomic<long> m_references{1};
};

struct Parameter {
    std::string name;
    VARTYPE type = VT_EMPTY;  // VT_DISPATCH also for a class of the library
    std::string className;    // of an object parameter, when the type library names one
    bool optional = false;
    // Set for a pointer to a plain value, which CallOne then passes as a variable; a pointer that
    // merely denotes an object does not count.
    bool byReference = false;
    bool array = false;
};

struct Member {
    std::string name;
    DISPID dispid = 0;
    // The flag for Invoke. A property that can be read and written gives two Members with the same
    // name and dispid, one for each kind.
    WORD kind = DISPATCH_METHOD;
    std::vector<Parameter> parameters;
    std::string resultClass;  // the class that a property or method hands back, if any
};

struct ClassType {
    std::string name;
    CLSID clsid{};
    bool creatable = false;
    std::vector<Member> members;
};

// The classes of the type library and the members of their default interfaces.
class Library {
  public:
    // Reads the type library out of the module's own file without registering it. If loading
    // fails, the class list stays empty, and the first test stops on that.
    Library() {
        wchar_t path[MAX_PATH];
        GetModuleFileNameW(ProductModule(), path, MAX_PATH);
        EXPECT_HRESULT_SUCCEEDED(LoadTypeLibEx(path, REGKIND_NONE, m_library.Put()));
        if (!m_library) return;
        for (UINT i = 0; i < m_library->GetTypeInfoCount(); ++i) {
            ComPtr<ITypeInfo> info;
            TYPEATTR* attributes = nullptr;
            // When the attributes cannot be had there is nothing to release, so skipping here
            // leaks nothing; past this point each path reaches ReleaseTypeAttr.
            if (FAILED(m_library->GetTypeInfo(i, info.Put())) || FAILED(info->GetTypeAttr(&attributes))) continue;
            if (attributes->typekind == TKIND_COCLASS) {
                ClassType type;
                type.name = NameOf(info.Get(), MEMBERID_NIL);
                type.clsid = attributes->guid;
                type.creatable = (attributes->wTypeFlags & TYPEFLAG_FCANCREATE) != 0;
                for (UINT k = 0; k < attributes->cImplTypes; ++k) {
                    INT flags = 0;
                    HREFTYPE reference = 0;
                    ComPtr<ITypeInfo> implemented;
                    // Keeps the default interface that clients call. A default source interface,
                    // which carries events out of the object, is passed over.
                    if (FAILED(info->GetImplTypeFlags(k, &flags)) || !(flags & IMPLTYPEFLAG_FDEFAULT) ||
                        (flags & IMPLTYPEFLAG_FSOURCE) || FAILED(info->GetRefTypeOfImplType(k, &reference)) ||
                        FAILED(info->GetRefTypeInfo(reference, implemented.Put())))
                        continue;
                    // Lets an interface name found in a parameter, or reported by an object, be
                    // turned back into the class that clients create.
                    m_classOfInterface[NameOf(implemented.Get(), MEMBERID_NIL)] = type.name;
                    Members(implemented.Get(), &type.members);
                }
                m_classes.push_back(std::move(type));
            }
            info->ReleaseTypeAttr(attributes);
        }
        // Object types name interfaces; callers think in classes.
        for (ClassType& type : m_classes)
            for (Member& member : type.members) {
                // Runs after all classes are read, since a member may name an interface whose
                // class comes later in the library. The count is tested first because operator[]
                // would add an empty entry for an unknown name.
                if (m_classOfInterface.count(member.resultClass))
                    member.resultClass = m_classOfInterface[member.resultClass];
                for (Parameter& p : member.parameters)
                    if (m_classOfInterface.count(p.className)) p.className = m_classOfInterface[p.className];
            }
    }
    const std::vector<ClassType>& Classes() const { return m_classes; }
    // The class whose default interface an object reports, or null.
    const ClassType* OfObject(IDispatch* object) const {
        // An object without type information, such as a ForeignObject, gives null here.
        ComPtr<ITypeInfo> info;
        if (FAILED(object->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.Put())) || !info) return nullptr;
        const auto found = m_classOfInterface.find(NameOf(info.Get(), MEMBERID_NIL));
        return found == m_classOfInterface.end() ? nullptr : Find(found->second);
    }
    // The pointer refers into m_classes, which does not change after the constructor, so it is
    // valid as long as the Library is.
    const ClassType* Find(const std::string& name) const {
        for (const ClassType& type : m_classes)
            if (type.name == name) return &type;
        return nullptr;
    }

  private:
    static std::string NameOf(ITypeInfo* info, MEMBERID id) {
        BSTR name = nullptr;
        // MEMBERID_NIL asks for the name of the type itself, another id for that member's name. On
        // failure the name stays null and the result is empty.
        info->GetDocumentation(id, &name, nullptr, nullptr, nullptr);
        std::string text = Narrow(name);
        SysFreeString(name);
        return text;
    }
    // The type named by a description: its automation type and, for an interface, its name.
    static void Describe(ITypeInfo* info, const TYPEDESC& description, Parameter* p) {
        const TYPEDESC* t = &description;
        // Takes off up to two pointers, so that an object (pointer to interface) and an object
        // variable (pointer to pointer to interface) both come down to the interface.
        if (t->vt == VT_PTR) t = t->lptdesc;
        if (t->vt == VT_PTR) t = t->lptdesc;
        // From here the description is that of the elements, so an array keeps its element type
        // beside the array flag.
        if (t->vt == VT_SAFEARRAY) p->array = true, t = t->lptdesc;
        if (t->vt == VT_USERDEFINED) {
            ComPtr<ITypeInfo> named;
            TYPEATTR* attributes = nullptr;
            if (SUCCEEDED(info->GetRefTypeInfo(t->hreftype, named.Put())) &&
                SUCCEEDED(named->GetTypeAttr(&attributes))) {
                // Enumerations and aliases are passed as a long. The other named types count as
                // objects, and their name is kept to find the class by.
                if (attributes->typekind == TKIND_ENUM || attributes->typekind == TKIND_ALIAS) {
                    p->type = VT_I4;
                } else {
                    p->type = VT_DISPATCH;
                    p->className = NameOf(named.Get(), MEMBERID_NIL);
                }
                named->ReleaseTypeAttr(attributes);
            }
            // If the reference could not be resolved, the type stays VT_EMPTY, for which Plausible
            // falls back to the long 1.
            return;
        }
        p->type = t->vt;
    }
    static void Members(ITypeInfo* info, std::vector<Member>* members) {
        TYPEATTR* attributes = nullptr;
        if (FAILED(info->GetTypeAttr(&attributes))) return;
        for (UINT f = 0; f < attributes->cFuncs; ++f) {
            FUNCDESC* function = nullptr;
            if (FAILED(info->GetFuncDesc(f, &function))) continue;
            Member member;
            member.dispid = function->memid;
            member.name = NameOf(info, function->memid);
            member.kind = function->invkind == INVOKE_FUNC             ? DISPATCH_METHOD
                          : function->invkind == INVOKE_PROPERTYGET    ? DISPATCH_PROPERTYGET
                          : function->invkind == INVOKE_PROPERTYPUTREF ? DISPATCH_PROPERTYPUTREF
                                                                       : DISPATCH_PROPERTYPUT;
            // GetNames puts the member's own name first, so parameter k is found at k + 1 and one
            // slot more than the parameters is needed. The value of a property put has no name;
            // count then ends before it and it is called "Value".
            std::vector<BSTR> names(static_cast<size_t>(function->cParams) + 1, nullptr);
            UINT count = 0;
            info->GetNames(function->memid, names.data(), static_cast<UINT>(names.size()), &count);
            for (SHORT k = 0; k < function->cParams; ++k) {
                Parameter p;
                p.name = static_cast<UINT>(k + 1) < count ? Narrow(names[static_cast<size_t>(k + 1)]) : "Value";
                const ELEMDESC& element = function->lprgelemdescParam[k];
                p.optional = (element.paramdesc.wParamFlags & PARAMFLAG_FOPT) != 0;
                // A pointer to a long or to a VARIANT is by reference. A pointer to a named type
                // or to IDispatch is not, as that pointer is how the object itself is passed; a
                // pointer to such a pointer is by reference again.
                p.byReference = element.tdesc.vt == VT_PTR && element.tdesc.lptdesc->vt != VT_USERDEFINED &&
                                element.tdesc.lptdesc->vt != VT_DISPATCH;
                Describe(info, element.tdesc, &p);
                member.parameters.push_back(p);
            }
            for (BSTR name : names) SysFreeString(name);
            Parameter result;
            Describe(info, function->elemdescFunc.tdesc, &result);
            member.resultClass = result.className;
            // Leaves out members with negative ids, among them the enumerator, and keeps the
            // default member, whose id is 0.
            if (member.dispid != DISPID_NEWENUM && (member.dispid >= 0 || member.dispid == DISPID_VALUE) &&
                member.name != "QueryInterface")
                members->push_back(std::move(member));
            info->ReleaseFuncDesc(function);
        }
        info->ReleaseTypeAttr(attributes);
    }

    ComPtr<ITypeLib> m_library;
    std::vector<ClassType> m_classes;
    std::map<std::string, std::string> m_classOfInterface;
};

// Holds what the calls share. Members are destroyed in reverse order, so instances lets go of its
// objects while foreign, which they may refer to, still exists.
class EveryMember : public ModuleTest {
  protected:
    Library library;
    ForeignObject foreign;
    std::vector<ComPtr<IDispatch>> instances;  // the plausible objects of the call being made
    long calls = 0;

    // A new object of a creatable class of the library (null for another).
    ComPtr<IDispatch> New(const std::string& className) {
        ComPtr<IDispatch> object;
        const ClassType* type = library.Find(className);
        // An unknown class, one that cannot be created and a failed creation all end in a null
        // pointer, which callers test for or pass on as Nothing.
        if (type && type->creatable)
            CoCreateInstance(type->clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                             reinterpret_cast<void**>(object.Put()));
        return object;
    }

    // A plausible object of a class, kept until the next call's arguments are made.
    ComPtr<IDispatch> Fresh(const std::string& className) {
        ComPtr<IDispatch> object = New(className);
        if (object && className == "RkTavoImage") {
            // A plausible image: 16 x 16 bytes of a gradient.
            SAFEARRAYBOUND bounds[2] = {{16, 0}, {16, 0}};
            SAFEARRAY* pixels = SafeArrayCreate(VT_UI1, 2, bounds);
            unsigned char* data = nullptr;
            SafeArrayAccessData(pixels, reinterpret_cast<void**>(&data));
            // The 256 values fill the 16 x 16 array exactly. The first index varies fastest in a
            // SAFEARRAY, so element (3, 2) is at 3 + 2 * 16 and holds 35.
            for (int i = 0; i < 256; ++i) data[i] = static_cast<unsigned char>(i);
            SafeArrayUnaccessData(pixels);
            VARIANT array;
            VariantInit(&array);
            array.vt = VT_ARRAY | VT_UI1;
            array.parray = pixels;
            Invoke(object.Get(), "ArrayToImage", DISPATCH_METHOD, {Variant(array)});
            VariantClear(&array);
        }
        // Also keeps the object alive through the call, even if the callee drops its own
        // reference.
        instances.push_back(object);
        return object;
    }

    // A plausible value of a parameter.
    Variant Plausible(const Parameter& p) {
        // An array parameter gets the doubles 1, 2, 3 and 4, whatever element type was described
        // for it.
        if (p.array) {
            SAFEARRAYBOUND bound = {4, 0};
            SAFEARRAY* values = SafeArrayCreate(VT_R8, 1, &bound);
            for (LONG i = 0; i < 4; ++i) {
                double v = i + 1;
                SafeArrayPutElement(values, &i, &v);
            }
            VARIANT array;
            VariantInit(&array);
            array.vt = VT_ARRAY | VT_R8;
            array.parray = values;
            Variant result(array);
            // Destroys the array through the local VARIANT, so the result has to be made before
            // this.
            VariantClear(&array);
            return result;
        }
        switch (p.type) {
            case VT_DISPATCH:
            case VT_UNKNOWN:
                // Without a class name there is nothing to create, so Nothing is passed. The same
                // happens when Fresh cannot make the class.
                return p.className.empty() ? Variant(static_cast<IDispatch*>(nullptr))
                                           : Variant(Fresh(p.className).Get());
            case VT_BSTR:
                return Variant("a");
            case VT_BOOL:
                return Variant(true);
            case VT_R4:
            case VT_R8:
                return Variant(1.0);
            case VT_I2:
                return Variant(static_cast<short>(1));
            case VT_VARIANT:
                // An optional VARIANT is left out, so the plausible call runs with the member's
                // default for it.
                return p.optional ? Variant::Missing() : Variant(1L);
            default:
                // Covers longs and enumerations, and also types that Describe could not resolve.
                return Variant(1L);
        }
    }

    // The largest value of a numeric type, or nothing for another type.
    static Variant Largest(VARTYPE type) {
        switch (type) {
            case VT_I2:
                return Variant(std::numeric_limits<short>::max());
            case VT_I4:
            case VT_INT:
                return Variant(std::numeric_limits<long>::max());
            case VT_R4:
                // About 3.4e38, handed over as a double that still fits when it is converted back
                // to a float.
                return Variant(static_cast<double>(std::numeric_limits<float>::max()));
            case VT_R8:
                return Variant(1e300);
            default:
                // An empty Variant tells CallEveryMember to pass over this property.
                return Variant();
        }
    }

    // The spoiled values that a parameter is also given, named in this order.
    static constexpr const char* kSpoilings[] = {"missing",
                                                 "Nothing",
                                                 "a foreign object",
                                                 "an object of another class",
                                                 "0",
                                                 "-1",
                                                 "an empty string",
                                                 "NaN",
                                                 "the largest long",
                                                 "the smallest long",
                                                 "1e300",
                                                 "-1e300",
                                                 "an empty image",
                                                 "an I16 image",
                                                 "an SGL image",
                                                 "a complex image",
                                                 "an RGB image",
                                                 "an HSL image",
                                                 "an RGB U64 image",
                                                 "a U16 image",
                                                 "an empty array",
                                                 "an array of three dimensions"};
    // The order must match kSpoilings, since the caller uses one index for both: 8 fixed values, 4
    // extremes, 1 empty image, 7 typed images and 2 arrays make the 22 names. A value added in one
    // place needs its name at the same position in the other.
    std::vector<Variant> Spoiled(const Parameter& p) {
        std::vector<Variant> values = {Variant::Missing(),
                                       Variant(static_cast<IDispatch*>(nullptr)),
                                       Variant(static_cast<IDispatch*>(&foreign)),
                                       Variant(Fresh("RkTavoPoint").Get()),
                                       Variant(0L),
                                       Variant(-1L),
                                       Variant(""),
                                       Variant(std::nan(""))};
        const bool small = IsTimeout(p.name);  // a wait is given a small value in place of the extremes
        // For a timeout the names stay as they are, so a report of "the largest long" then means 2
        // and "the smallest long" means 3.
        values.push_back(small ? Variant(2L) : Variant(std::numeric_limits<long>::max()));
        values.push_back(small ? Variant(3L) : Variant(std::numeric_limits<long>::min()));
        values.push_back(small ? Variant(2.5) : Variant(1e300));
        values.push_back(small ? Variant(0.5) : Variant(-1e300));
        // An empty image and one of each type.
        ComPtr<IDispatch> empty = New("RkTavoImage");
        // Unlike the image from Fresh, this one is given no pixels.
        values.push_back(Variant(empty.Get()));
        // Types 1 to 7 correspond in order to the names from "an I16 image" to "a U16 image".
        for (short type = 1; type <= 7; ++type) {
            ComPtr<IDispatch> typed = New("RkTavoImage");
            if (!typed) break;
            Invoke(typed.Get(), "Type", DISPATCH_PROPERTYPUT, {Variant(type)});
            // Width and height differ, so code that mixes up the two meets an image that is not
            // square.
            Invoke(typed.Get(), "Width", DISPATCH_PROPERTYPUT, {Variant(5L)});
            Invoke(typed.Get(), "Height", DISPATCH_PROPERTYPUT, {Variant(3L)});
            values.push_back(Variant(typed.Get()));
        }
        // Arrays: empty, and of three dimensions.
        SAFEARRAYBOUND none = {0, 0};
        SAFEARRAYBOUND cube[3] = {{2, 0}, {2, 0}, {2, 0}};
        for (SAFEARRAY* array : {SafeArrayCreate(VT_VARIANT, 1, &none), SafeArrayCreate(VT_R8, 3, cube)}) {
            VARIANT v;
            VariantInit(&v);
            // The type tag has to agree with how the array was created: VARIANT elements for the
            // one of a single dimension, doubles for the cube.
            v.vt = VT_ARRAY | (SafeArrayGetDim(array) == 1 ? VT_VARIANT : VT_R8);
            v.parray = array;
            values.push_back(Variant(v));
            VariantClear(&v);
        }
        return values;
    }

    void CallOne(IDispatch* object, const std::string& what, const Member& member, std::vector<Variant> arguments,
                 std::vector<Variant>* results) {
        if (member.kind == DISPATCH_PROPERTYPUT || member.kind == DISPATCH_PROPERTYPUTREF) {
            // A put names its value as an argument below, so without an argument there is no call
            // to make.
            if (arguments.empty()) return;
        }
        // By-reference parameters are passed as variables, as scripts pass them.
        std::vector<Variant> storage(arguments.size());
        std::vector<VARIANT> passed(arguments.size());
        for (size_t k = 0; k < arguments.size(); ++k) {
            const Parameter& p = member.parameters[k];
            // A missing argument is recognised by its VT_ERROR type. It is passed as it is,
            // because wrapped in a reference it would look like a variable that was given. The
            // storage vector was sized beforehand and does not grow, so the pointers into it stay
            // valid.
            if (p.byReference && arguments[k].Type() != VT_ERROR) {
                storage[k] = arguments[k];
                VariantInit(&passed[k]);
                passed[k].vt = VT_BYREF | VT_VARIANT;
                passed[k].pvarVal = storage[k].Get();
            } else {
                // A bitwise copy that only borrows: the arguments vector keeps ownership, so the
                // entries of passed must not be cleared.
                passed[k] = *arguments[k].Get();
            }
        }
        // Invoke expects the arguments last first, so f(a, b) is passed as b, a. For a put this
        // also brings the value to the front, where the named argument has to be.
        std::reverse(passed.begin(), passed.end());
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS parameters{passed.data(), nullptr, static_cast<UINT>(passed.size()), 0};
        if (member.kind == DISPATCH_PROPERTYPUT || member.kind == DISPATCH_PROPERTYPUTREF)
            parameters.rgdispidNamedArgs = &named, parameters.cNamedArgs = 1;
        VARIANT result;
        VariantInit(&result);
        EXCEPINFO exception{};
        UINT argumentError = 0;
        // Enter and Leave enclose the Invoke alone, so time spent building arguments is not
        // charged to the call, and the watchdog has the name of the one under way.
        watchdog.Enter(what);
        // The HRESULT is ignored on purpose: an error is as good an outcome as success, as long as
        // the call comes back. Puts get no result pointer, as they return nothing.
        object->Invoke(member.dispid, IID_NULL, LOCALE_USER_DEFAULT, member.kind, &parameters,
                       member.kind & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF) ? nullptr : &result, &exception,
                       &argumentError);
        watchdog.Leave();
        ++calls;
        // The caller owns these strings when a call raises. They were zeroed at the start, and
        // SysFreeString accepts null.
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
        // Has to take the object before VariantClear drops the result's reference to it.
        if (results && result.vt == VT_DISPATCH && result.pdispVal) results->push_back(Variant(result));
        VariantClear(&result);
    }

    // Every member of one object: plausible arguments, then each argument spoiled in turn.
    void CallEveryMember(IDispatch* object, const ClassType& type, std::vector<Variant>* reached) {
        // A member with two parameters is called once plainly and then up to 22 times for each
        // parameter, 45 calls in all, before the rounds for object properties and for one object
        // given twice.
        for (const Member& member : type.members) {
            if (WaitsForAPerson(member.name)) continue;
            const std::string what = type.name + "." + member.name;
            // RK_EVERY_MEMBER=Class.Member calls that member alone, to look into what it does.
            if (const char* only = std::getenv("RK_EVERY_MEMBER"); only && what != only) continue;
            // Every call is given plausible objects of its own, so that what one call leaves in an
            // object (an image it grew, say) does not carry over to the next.
            auto plausible = [&] {
                // Lets go of the objects of the previous call before new ones are made, so they do
                // not pile up over thousands of calls.
                instances.clear();
                std::vector<Variant> arguments;
                for (const Parameter& p : member.parameters) arguments.push_back(Plausible(p));
                return arguments;
            };
            // Objects are collected from property reads with plausible arguments alone; the
            // spoiled calls below pass null and their results are dropped.
            CallOne(object, what, member, plausible(), member.kind == DISPATCH_PROPERTYGET ? reached : nullptr);
            for (size_t k = 0; k < member.parameters.size(); ++k) {
                const std::vector<Variant> spoiled = Spoiled(member.parameters[k]);
                for (size_t v = 0; v < spoiled.size(); ++v) {
                    // Only argument k differs from a plausible call, so a failure points at that
                    // argument and the value named in the report.
                    std::vector<Variant> changed = plausible();
                    changed[k] = spoiled[v];
                    CallOne(object, what + " argument " + std::to_string(k + 1) + " spoiled as " + kSpoilings[v],
                            member, changed, nullptr);
                }
            }
            // An object argument (options, say) with one of its numbers at the largest value that its
            // property takes, for each such property in turn.
            for (size_t k = 0; k < member.parameters.size(); ++k) {
                // A parameter that is not an object has an empty class name, for which Find
                // returns null.
                const ClassType* argumentType = library.Find(member.parameters[k].className);
                if (!argumentType || !argumentType->creatable) continue;
                for (const Member& property : argumentType->members) {
                    // Takes plain writable properties; one with an index as well has more than one
                    // parameter and is passed over.
                    if (property.kind != DISPATCH_PROPERTYPUT || property.parameters.size() != 1) continue;
                    const Variant largest = Largest(property.parameters[0].type);
                    if (largest.Type() == VT_EMPTY) continue;
                    std::vector<Variant> changed = plausible();
                    // Sets the property on the object already sitting in the argument list, so the
                    // call below sees it. Since the arguments are made anew for each property, one
                    // large value does not add to the next.
                    if (!changed[k].Object() ||
                        FAILED(Invoke(changed[k].Object(), property.name.c_str(), DISPATCH_PROPERTYPUT, {largest}).hr))
                        continue;  // refused by the property itself
                    CallOne(object,
                            what + " argument " + std::to_string(k + 1) + " with " + property.name + " at its largest",
                            member, changed, nullptr);
                }
            }
            // One object as both input and output: the first object argument given for every other one
            // of its class.
            const std::vector<Variant> arguments = plausible();
            // The size stands for "no object found yet". With (image, point, image) the first is
            // 0, the point is passed over for its other class, and the call is made with the image
            // of position 0 at position 2 too.
            size_t first = arguments.size();
            for (size_t k = 0; k < arguments.size(); ++k)
                if (arguments[k].Object()) {
                    if (first == arguments.size()) {
                        first = k;
                    } else if (member.parameters[k].className == member.parameters[first].className) {
                        std::vector<Variant> same = arguments;
                        same[k] = arguments[first];
                        CallOne(object, what + " (one object twice)", member, same, nullptr);
                    }
                }
        }
    }

    Watchdog watchdog;
};

}  // namespace

TEST_F(EveryMember, NoCallCrashesHangsOrLeavesAnythingBehind) {
    ASSERT_FALSE(library.Classes().empty());
    WorkFolder folder;  // files written by calls land here
    std::set<std::string> visited;
    // Taken before the first object is made; each class is then measured against the count left by
    // the one before it.
    long blocksBefore = LiveLibraryBlocks();
    for (const ClassType& type : library.Classes()) {
        if (!type.creatable) continue;
        ComPtr<IDispatch> object;
        ASSERT_HRESULT_SUCCEEDED(CoCreateInstance(type.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                                  reinterpret_cast<void**>(object.Put())))
            << type.name;
        // Marked before its properties are followed, so a property that hands out an object of the
        // same class does not start another round.
        visited.insert(type.name);
        std::vector<Variant> reached;
        CallEveryMember(object.Get(), type, &reached);
        // Objects that its properties hand out, of classes that cannot be created.
        for (const Variant& child : reached) {
            const ClassType* childType = library.OfObject(child.Object());
            if (!childType || visited.count(childType->name)) continue;
            visited.insert(childType->name);
            // Null ends the search here: objects handed out by a child are not collected or
            // followed further.
            CallEveryMember(child.Object(), *childType, nullptr);
        }
        // The objects reached, the object itself and the last arguments must all be released
        // before the count, or they would be taken for blocks left behind.
        reached.clear();
        object.Reset();
        instances.clear();
        const long blocks = LiveLibraryBlocks();
        EXPECT_EQ(blocks, blocksBefore) << "library blocks left alive by the members of " << type.name;
        // Moves the baseline, so blocks left by one class are reported once and not again for each
        // class after it.
        blocksBefore = blocks;
    }
    std::printf("%ld calls on %zu classes\n", calls, visited.size());
    instances.clear();
    // Checked after the last arguments are gone; the 1 left is the fixture's own reference.
    EXPECT_EQ(foreign.References(), 1) << "a foreign object is still held";
}

// The whole surface is there: every creatable class is made by its ProgID, the vision control answers
// to every number from 1 to 418, and each of its Create methods makes an object of the class it names.
TEST_F(EveryMember, EveryClassIsMadeByItsProgIdAndEveryCreateMethodMakesItsClass) {
    long creatable = 0;
    for (const ClassType& type : library.Classes()) {
        if (!type.creatable) continue;
        ++creatable;
        LPOLESTR progId = nullptr;
        // Goes from the class id to the ProgID and back, so a ProgID that leads to another class
        // is noticed before the object is created from it.
        ASSERT_HRESULT_SUCCEEDED(ProgIDFromCLSID(type.clsid, &progId)) << type.name;
        CLSID back{};
        EXPECT_HRESULT_SUCCEEDED(CLSIDFromProgID(progId, &back)) << type.name;
        EXPECT_TRUE(IsEqualCLSID(back, type.clsid)) << type.name;
        ComPtr<IDispatch> object;
        EXPECT_HRESULT_SUCCEEDED(CoCreateInstance(back, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                                  reinterpret_cast<void**>(object.Put())))
            << type.name;
        // The string was allocated by COM and belongs to the caller.
        CoTaskMemFree(progId);
    }
    // A lower bound, so that a library that lost many classes does not pass just because the loop
    // had little to check.
    EXPECT_GE(creatable, 130);

    const ClassType* vision = library.Find("RkTavoVision");
    ASSERT_NE(vision, nullptr);
    std::set<DISPID> dispids;
    // A set, because reading and writing one property are two members with the same dispid.
    for (const Member& member : vision->members) dispids.insert(member.dispid);
    for (DISPID dispid = 1; dispid <= 418; ++dispid) EXPECT_EQ(dispids.count(dispid), 1u) << "dispid " << dispid;

    ComPtr<IDispatch> control = New("RkTavoVision");
    long made = 0;
    for (const Member& member : vision->members) {
        // rfind from position 0 is a test for the prefix. Create methods that take parameters are
        // passed over, as they are called here without arguments.
        if (member.name.rfind("Create", 0) != 0 || !member.parameters.empty()) continue;
        // The prefix has six letters, so what follows it is the class name that the method
        // promises.
        const std::string className = member.name.substr(6);
        const CallResult result = Try(control.Get(), member.name.c_str());
        ComPtr<IDispatch> object = AsObject(result.value);
        ASSERT_TRUE(object) << member.name;
        const ClassType* type = library.OfObject(object.Get());
        // Compares with the class found from the object's own type information, not with what the
        // method is declared to return.
        EXPECT_TRUE(type && type->name == className) << member.name << " made " << (type ? type->name : "nothing");
        ++made;
    }
    // Guards the loop above in the same way: if few names matched the prefix, its checks would
    // pass without having tested much.
    EXPECT_GE(made, 120);
    std::printf("%ld classes made by ProgID, %ld Create methods\n", creatable, made);
}
