// Writes the type library of a module from its class descriptions: linked with the module's objects,
// run at build time, and embedded by the module as its TYPELIB resource.
//   write_typelib OUTPUT.tlb
#include <cstdio>
#include <deque>
#include <map>
#include <set>

#include "platform/automation/dispatch.h"
#include "platform/automation/strings.h"
#include "platform/automation/type_library.h"

using automation::AutomationClass;
using automation::Enumeration;
using automation::Invoker;
using automation::Member;
using automation::ParamSpec;

namespace {

// Shared by Check, Writer and main. One entry is enough to keep the library from being saved and
// to make the program return 1.
std::vector<std::string> g_errors;

// Records a failure and goes on, so that one run can report several. A CreateTypeLib2 that returns
// E_ACCESSDENIED adds "CreateTypeLib2 failed (0x80070005)". Success codes other than S_OK, such as
// S_FALSE, add nothing.
void Check(HRESULT hr, const std::string& what) {
    if (FAILED(hr)) g_errors.push_back(FormatText("%s failed (0x%08lX)", what.c_str(), static_cast<unsigned long>(hr)));
}

// Fills a library that the caller owns: it neither saves nor releases it. Types are created first,
// then filled, then laid out, and the maps between these steps turn a name or a class description
// into its type. Meant for one call of Write, which releases the created types at its end while
// the maps still hold their pointers.
class Writer {
  public:
    explicit Writer(ICreateTypeLib2* library) : m_library(library) {}

    void Write() {
        const automation::TypeLibraryInfo& info = automation::ThisTypeLibrary();
        // The setters take non-const LPOLESTR, so the texts need named, writable wide strings
        // rather than c_str() of a temporary.
        std::wstring name = WideFromUtf8(info.name), help = WideFromUtf8(info.help),
                     helpFile = WideFromUtf8(info.helpFile);
        Check(m_library->SetGuid(info.libid), "SetGuid");
        Check(m_library->SetName(name.data()), "SetName");
        Check(m_library->SetVersion(info.major, info.minor), "SetVersion");
        Check(m_library->SetLcid(0), "SetLcid");
        if (!help.empty()) Check(m_library->SetDocString(help.data()), "SetDocString");
        if (!helpFile.empty()) Check(m_library->SetHelpFileName(helpFile.data()), "SetHelpFileName");

        ITypeLib* stdole = nullptr;
        // Version 2.0 of the registered stdole library supplies the IDispatch description that
        // FillInterface makes the base of each dispatch interface.
        Check(LoadRegTypeLib(IID_StdOle, 2, 0, 0, &stdole), "loading stdole2");
        if (stdole) Check(stdole->GetTypeInfoOfGuid(IID_IDispatch, &m_dispatchInfo), "IDispatch's type info");

        // Every type first, so that members can refer to any of them. A name describes one type.
        std::vector<const AutomationClass*> described;
        for (const AutomationClass* c : AutomationClass::All())
            if (c->Options().inTypeLib) described.push_back(c);
        // Enumerations and interfaces share one set of names, since m_types is keyed by name and a
        // second type of the same name would replace the first there.
        std::set<std::string> names;
        for (const Enumeration* e : Enumeration::All())
            if (!names.insert(e->Name()).second) g_errors.push_back(e->Name() + ": described twice");
        for (const AutomationClass* c : described)
            if (!names.insert(c->InterfaceName()).second) g_errors.push_back(c->InterfaceName() + ": described twice");
        // Stops on any error so far, also one from the library's attributes or from stdole. The
        // steps below can therefore count on m_dispatchInfo being set.
        if (!g_errors.empty()) return;
        for (const Enumeration* e : Enumeration::All())
            m_types[e->Name()] = Create(e->Name(), TKIND_ENUM, GUID_NULL, 0);
        for (const AutomationClass* c : described) {
            const auto& options = c->Options();
            m_interfaces[c] = Create(c->InterfaceName(), TKIND_DISPATCH, c->Iid(),
                                     TYPEFLAG_FDISPATCHABLE | (options.hidden ? TYPEFLAG_FHIDDEN : 0));
            // Registered under both the class name and the interface name, so a member's parameter
            // or result can refer to the type by either. Both entries lead to the same dispatch
            // interface, not to the coclass.
            m_types[c->Name()] = m_interfaces[c];
            m_types[c->InterfaceName()] = m_interfaces[c];
        }
        for (const Enumeration* e : Enumeration::All()) FillEnumeration(*e);
        for (const AutomationClass* c : described) FillInterface(*c);
        // Comes after the interfaces exist, because a coclass refers to them through m_interfaces.
        // A class with no clsid gets its interface and no coclass.
        for (const AutomationClass* c : described)
            if (c->Options().coclass != automation::Coclass::None && c->Options().clsid != GUID_NULL) WriteCoclass(*c);
        // Layout waits until the members and references are in place. The Release gives back the
        // one reference that Create obtained for each type; m_types and m_interfaces hold the same
        // pointers without a reference of their own.
        for (auto& [name, type] : m_created) {
            Check(type->LayOut(), "laying out " + name);
            type->Release();
        }
        if (stdole) stdole->Release();
        if (m_dispatchInfo) m_dispatchInfo->Release();
    }

  private:
    // Makes an empty type and enters it in m_created, which owns it until Write lays it out.
    // Returns null, with the error recorded, if the library refuses the type. GUID_NULL and zero
    // flags mean that the attribute is left unset, as for enumerations.
    ICreateTypeInfo2* Create(const std::string& name, TYPEKIND kind, const GUID& guid, UINT flags) {
        ICreateTypeInfo* created = nullptr;
        std::wstring wide = WideFromUtf8(name);
        Check(m_library->CreateTypeInfo(wide.data(), kind, &created), "creating " + name);
        if (!created) return nullptr;
        ICreateTypeInfo2* type = nullptr;
        created->QueryInterface(IID_ICreateTypeInfo2, reinterpret_cast<void**>(&type));
        created->Release();
        if (guid != GUID_NULL) Check(type->SetGuid(guid), "SetGuid of " + name);
        if (flags) Check(type->SetTypeFlags(flags), "SetTypeFlags of " + name);
        m_created.emplace_back(name, type);
        return type;
    }

    // Returns the handle by which one type names another. The handle has a meaning only inside the
    // type that issued it, so it is asked for again for each owner and must not be passed on to
    // another.
    HREFTYPE Reference(ICreateTypeInfo2* from, ICreateTypeInfo2* to) {
        ITypeInfo* info = nullptr;
        to->QueryInterface(IID_ITypeInfo, reinterpret_cast<void**>(&info));
        HREFTYPE reference = 0;
        Check(from->AddRefTypeInfo(info, &reference), "AddRefTypeInfo");
        info->Release();
        return reference;
    }

    // The type of a parameter or result, built in storage that lives until the writer ends.
    TYPEDESC Describe(ICreateTypeInfo2* owner, const ParamSpec& spec, const std::string& where) {
        // Worked cases: VT_I4 stays as it is; VT_I4 with an enumeration's name becomes
        // VT_USERDEFINED; VT_DISPATCH with a class name becomes VT_PTR to VT_USERDEFINED. Adding
        // VT_BYREF puts one more VT_PTR outside, so a by-reference object is a pointer to a
        // pointer to its interface.
        TYPEDESC desc{};
        const bool byRef = (spec.vt & VT_BYREF) != 0;
        VARTYPE base = spec.vt & ~VT_BYREF;
        TYPEDESC inner{};
        inner.vt = base;
        if (!spec.typeName.empty()) {
            auto found = m_types.find(spec.typeName);
            if (found == m_types.end()) {
                // The description falls back to the plain base type here so that the remaining
                // members are still examined. The recorded error prevents the save.
                g_errors.push_back(where + ": unknown type " + spec.typeName);
            } else if (base == VT_DISPATCH || base == VT_UNKNOWN) {
                TYPEDESC& user = m_storage.emplace_back();
                user.vt = VT_USERDEFINED;
                user.hreftype = Reference(owner, found->second);
                inner.vt = VT_PTR;
                inner.lptdesc = &user;
            } else {
                inner.vt = VT_USERDEFINED;
                inner.hreftype = Reference(owner, found->second);
            }
        }
        if (!byRef) return inner;
        // The copy goes into m_storage because the returned descriptor points at it; the local
        // inner ends with this call.
        TYPEDESC& pointee = m_storage.emplace_back(inner);
        desc.vt = VT_PTR;
        desc.lptdesc = &pointee;
        return desc;
    }

    // Writes the values as constants in the order of the description. index ties the three calls
    // for one value together: the name and help go to the variable that AddVarDesc has just added
    // at that position.
    void FillEnumeration(const Enumeration& e) {
        ICreateTypeInfo2* type = m_types[e.Name()];
        // An empty doc string makes the library unsavable: only texts are set.
        std::wstring help = WideFromUtf8(e.Help());
        if (!help.empty()) Check(type->SetDocString(help.data()), "SetDocString");
        UINT index = 0;
        for (const automation::EnumValue& value : e.Values()) {
            VARIANT constant;
            VariantInit(&constant);
            constant.vt = VT_I4;
            constant.lVal = value.value;
            VARDESC desc{};
            // Each constant needs a member ID that is distinct within its enumeration: the first
            // gets 0x40000000, the third 0x40000002. The ID follows the position, not the value.
            desc.memid = static_cast<MEMBERID>(0x40000000 + index);
            desc.lpvarValue = &constant;
            desc.elemdescVar.tdesc.vt = VT_I4;
            desc.varkind = VAR_CONST;
            Check(type->AddVarDesc(index, &desc), e.Name() + "." + value.name);
            std::wstring name = WideFromUtf8(value.name), valueHelp = WideFromUtf8(value.help);
            Check(type->SetVarName(index, name.data()), "SetVarName");
            if (*value.help) Check(type->SetVarDocString(index, valueHelp.data()), "SetVarDocString");
            ++index;
        }
    }

    // Adds one function for one way of invoking a member. The caller's index counts functions, not
    // members: a property with a get and a put takes two successive positions, with the same
    // dispid and name and a different invoke kind.
    void AddFunction(ICreateTypeInfo2* type, UINT& index, const AutomationClass& c, const Member& member,
                     const Invoker& invoker, INVOKEKIND kind) {
        const std::string where = c.Name() + "." + member.name;
        // desc points into this vector, so it keeps its full size from the start and lives until
        // AddFuncDesc has returned.
        std::vector<ELEMDESC> params(invoker.params.size());
        short optional = 0;
        for (size_t i = 0; i < params.size(); ++i) {
            const ParamSpec& spec = invoker.params[i];
            params[i].tdesc = Describe(type, spec, where);
            // Flags by case: a by-value parameter is in; VT_I4 by reference is out for a method,
            // but in and out for an event; a by-reference VARIANT is in and out. An optional
            // by-reference VARIANT thus ends with 1 | 2 | 16 = 19.
            USHORT flags = PARAMFLAG_FIN;
            // An event's by-reference parameters carry a value to the sink and its answer back.
            if (spec.vt & VT_BYREF)
                flags = (spec.vt == (VT_VARIANT | VT_BYREF) || member.isEvent) ? PARAMFLAG_FIN | PARAMFLAG_FOUT
                                                                               : PARAMFLAG_FOUT;
            if (spec.optional) {
                flags |= PARAMFLAG_FOPT;
                ++optional;
            }
            params[i].paramdesc.wParamFlags = flags;
        }
        FUNCDESC desc{};
        desc.memid = member.dispid;
        desc.funckind = FUNC_DISPATCH;
        desc.invkind = kind;
        desc.callconv = CC_STDCALL;
        desc.cParams = static_cast<short>(params.size());
        desc.cParamsOpt = 0;
        desc.lprgelemdescParam = params.empty() ? nullptr : params.data();
        desc.elemdescFunc.tdesc = Describe(type, invoker.result, where);
        // A member without a result is described with VT_EMPTY, which has to be written as VT_VOID
        // in a function's return type.
        if (invoker.result.vt == VT_EMPTY) desc.elemdescFunc.tdesc.vt = VT_VOID;
        WORD flags = 0;
        if (member.flags & automation::kHidden) flags |= FUNCFLAG_FHIDDEN;
        if (member.flags & automation::kRestricted) flags |= FUNCFLAG_FRESTRICTED;
        if (member.flags & automation::kBindable) flags |= FUNCFLAG_FBINDABLE;
        if (member.flags & automation::kDefaultBind) flags |= FUNCFLAG_FDEFAULTBIND;
        desc.wFuncFlags = flags;
        Check(type->AddFuncDesc(index, &desc), "AddFuncDesc " + where);
        std::vector<std::wstring> names{WideFromUtf8(member.name)};
        // A put's value parameter has no name of its own.
        const size_t named = kind == INVOKE_FUNC || kind == INVOKE_PROPERTYGET ? params.size() : params.size() - 1;
        // The member's name comes first, then the parameters in order. A put described with Index
        // and a value gives two names, the member and Index. The count is unsigned, so a put must
        // have at least its value parameter.
        for (size_t i = 0; i < named; ++i) names.push_back(WideFromUtf8(invoker.params[i].name));
        // Pointers are taken once names is complete: growing that vector moves the strings, and
        // short strings carry their characters inside themselves.
        std::vector<LPOLESTR> pointers;
        for (auto& n : names) pointers.push_back(n.data());
        Check(type->SetFuncAndParamNames(index, pointers.data(), static_cast<UINT>(pointers.size())),
              "SetFuncAndParamNames " + where);
        if (!member.help.empty()) {
            std::wstring help = WideFromUtf8(member.help);
            Check(type->SetFuncDocString(index, help.data()), "SetFuncDocString " + where);
        }
        ++index;
    }

    // Writes the members of one class, inherited ones included as AllMembers supplies them, into
    // the interface made for it earlier.
    void FillInterface(const AutomationClass& c) {
        ICreateTypeInfo2* type = m_interfaces[&c];
        HREFTYPE dispatch = 0;
        Check(type->AddRefTypeInfo(m_dispatchInfo, &dispatch), "IDispatch reference");
        Check(type->AddImplType(0, dispatch), "AddImplType");
        const char* help = c.Options().help;
        std::wstring wideHelp = WideFromUtf8(help ? help : "");
        if (!wideHelp.empty()) Check(type->SetDocString(wideHelp.data()), "SetDocString");
        UINT index = 0;
        for (const Member* member : c.AllMembers()) {
            // Skipped before index moves, so the functions stay numbered without gaps.
            if (member->flags & automation::kNotInTypeLib) continue;
            // An event is described by its method invoker even where that invoker tests false,
            // hence the second condition. A property may pass more than one of the tests that
            // follow.
            if (member->method || member->isEvent) AddFunction(type, index, c, *member, member->method, INVOKE_FUNC);
            if (member->get) AddFunction(type, index, c, *member, member->get, INVOKE_PROPERTYGET);
            if (member->put) AddFunction(type, index, c, *member, member->put, INVOKE_PROPERTYPUT);
            if (member->putRef) AddFunction(type, index, c, *member, member->putRef, INVOKE_PROPERTYPUTREF);
        }
    }

    // Ties a class's clsid to its interface as implementation 0 and, if it has events, to the
    // event interface as implementation 1.
    void WriteCoclass(const AutomationClass& c) {
        const auto& options = c.Options();
        UINT flags = options.coclass == automation::Coclass::Creatable ? TYPEFLAG_FCANCREATE : 0;
        if (options.isControl) flags |= TYPEFLAG_FCONTROL;
        ICreateTypeInfo2* coclass = Create(c.Name(), TKIND_COCLASS, options.clsid, flags);
        if (!coclass) return;
        const char* help = options.help;
        std::wstring wideHelp = WideFromUtf8(help ? help : "");
        if (!wideHelp.empty()) Check(coclass->SetDocString(wideHelp.data()), "SetDocString");
        Check(coclass->AddImplType(0, Reference(coclass, m_interfaces[&c])), "AddImplType " + c.Name());
        Check(coclass->SetImplTypeFlags(0, IMPLTYPEFLAG_FDEFAULT), "SetImplTypeFlags");
        if (options.eventsIid != GUID_NULL) {
            const AutomationClass* events = nullptr;
            for (const AutomationClass* other : AutomationClass::All())
                if (other->Iid() == options.eventsIid) events = other;
            // The event interface is looked up by IID among the class descriptions, so the events
            // need a description of their own. Returning early leaves the coclass incomplete,
            // which does no harm to the output because the error stops the save.
            if (!events) {
                g_errors.push_back(c.Name() + ": its event interface is not described");
                return;
            }
            Check(coclass->AddImplType(1, Reference(coclass, m_interfaces[events])), "events of " + c.Name());
            // FSOURCE marks an interface that the object calls and the client implements; FDEFAULT
            // makes it the one that clients connect to by default.
            Check(coclass->SetImplTypeFlags(1, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE), "SetImplTypeFlags");
        }
    }

    ICreateTypeLib2* m_library;
    ITypeInfo* m_dispatchInfo = nullptr;
    std::map<std::string, ICreateTypeInfo2*> m_types;
    std::map<const AutomationClass*, ICreateTypeInfo2*> m_interfaces;
    std::vector<std::pair<std::string, ICreateTypeInfo2*>> m_created;
    // A deque, because descriptors keep pointers to its elements: adding at its end leaves the
    // existing elements where they are, while a vector could move them.
    std::deque<TYPEDESC> m_storage;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_typelib OUTPUT.tlb\n");
        return 2;
    }
    // A path from the build system is a Unix path: Wine reaches it through drive Z.
    std::string path = argv[1];
    // "/build/vision.tlb" becomes "Z:/build/vision.tlb". A path that starts otherwise, such as
    // "out.tlb" or "C:\out.tlb", is used as given.
    if (!path.empty() && path[0] == '/') path = "Z:" + path;
    CoInitialize(nullptr);
    ICreateTypeLib2* library = nullptr;
    const std::wstring widePath = WideFromUtf8(path);
    // The library takes the bitness of this program, so a 32-bit and a 64-bit module each need
    // their own build of the tool.
    const SYSKIND kind = sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32;
    Check(CreateTypeLib2(kind, widePath.c_str(), &library), "CreateTypeLib2");
    if (library) {
        Writer(library).Write();
        // Descriptions are checked as they are first used: the writer has used them all now.
        for (const std::string& error : automation::DescriptionErrors()) g_errors.push_back(error);
        if (g_errors.empty()) Check(library->SaveAllChanges(), "SaveAllChanges");
        library->Release();
    }
    for (const std::string& error : g_errors) std::fprintf(stderr, "write_typelib: %s\n", error.c_str());
    // Removes the output on failure, also one left by an earlier run, so that the build cannot
    // embed an outdated library. It comes after the library's Release.
    if (!g_errors.empty()) DeleteFileW(widePath.c_str());
    CoUninitialize();
    return g_errors.empty() ? 0 : 1;
}
