// Writes the reference of a module's classes, members and constants from its type library, as Markdown:
//   write_reference MODULE FOLDER           writes FOLDER/README.md, controls.md, classes.md and constants.md
//   write_reference --check MODULE FOLDER   fails if a member has no help text or FOLDER is not what would be written
#include <windows.h>
#include <oleauto.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Narrow(const wchar_t* text) {
    if (!text || !*text) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string result(size - 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
    return result;
}

std::wstring Wide(const char* text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring result(size - 1, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, result.data(), size);
    return result;
}

// A BSTR that frees itself.
class Text {
  public:
    Text() = default;
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    ~Text() { SysFreeString(m_text); }
    BSTR* operator&() { return &m_text; }
    std::string str() const { return Narrow(m_text); }

  private:
    BSTR m_text = nullptr;
};

// Table cells hold no line breaks or bars.
std::string Cell(std::string text) {
    std::string result;
    for (char c : text) {
        if (c == '|')
            result += "\\|";
        else if (c == '\r' || c == '\n')
            result += ' ';
        else
            result += c;
    }
    return result;
}

std::string Anchor(const std::string& name) {
    std::string result;
    for (char c : name) result += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

std::string TypeName(ITypeInfo* owner, const TYPEDESC& type) {
    switch (type.vt) {
        case VT_I1:
            return "Char";
        case VT_UI1:
            return "Byte";
        case VT_I2:
            return "Integer";
        case VT_UI2:
            return "Unsigned Integer";
        case VT_I4:
        case VT_INT:
            return "Long";
        case VT_UI4:
        case VT_UINT:
            return "Unsigned Long";
        case VT_R4:
            return "Single";
        case VT_R8:
            return "Double";
        case VT_CY:
            return "Currency";
        case VT_DATE:
            return "Date";
        case VT_BSTR:
            return "String";
        case VT_BOOL:
            return "Boolean";
        case VT_VARIANT:
            return "Variant";
        case VT_DISPATCH:
            return "Object";
        case VT_UNKNOWN:
            return "Unknown";
        case VT_ERROR:
            return "Error";
        case VT_PTR:
            return TypeName(owner, *type.lptdesc);
        case VT_SAFEARRAY:
            return TypeName(owner, *type.lptdesc) + "()";
        case VT_USERDEFINED: {
            ITypeInfo* referred = nullptr;
            Text name;
            if (SUCCEEDED(owner->GetRefTypeInfo(type.hreftype, &referred))) {
                referred->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr);
                referred->Release();
            }
            return name.str();
        }
        default:
            return "";
    }
}

std::string Quoted(const VARIANT& value) {
    VARIANT text;
    VariantInit(&text);
    std::string result;
    if (SUCCEEDED(VariantChangeType(&text, const_cast<VARIANT*>(&value), VARIANT_ALPHABOOL, VT_BSTR)))
        result = Narrow(text.bstrVal);
    VariantClear(&text);
    return value.vt == VT_BSTR ? "\"" + result + "\"" : result;
}

struct Row {
    std::string name, kind, signature, help;
    long dispid = 0;
};

struct Described {
    std::string name, help, kind;
    std::vector<Row> rows;
};

class Reader {
  public:
    explicit Reader(ITypeLib* library) : m_library(library) {}

    void Read() {
        for (UINT i = 0; i < m_library->GetTypeInfoCount(); ++i) {
            ITypeInfo* type = nullptr;
            if (FAILED(m_library->GetTypeInfo(i, &type))) continue;
            TYPEATTR* attributes = nullptr;
            type->GetTypeAttr(&attributes);
            Text name, help;
            type->GetDocumentation(MEMBERID_NIL, &name, &help, nullptr, nullptr);
            if (attributes->typekind == TKIND_COCLASS) ReadClass(type, attributes, name.str(), help.str());
            if (attributes->typekind == TKIND_ENUM) ReadEnumeration(type, attributes, name.str(), help.str());
            const bool dispatch = attributes->typekind == TKIND_DISPATCH;
            type->ReleaseTypeAttr(attributes);
            if (dispatch)
                m_interfaces.push_back({name.str(), help.str(), type});
            else
                type->Release();
        }
        // Interfaces of no class: the objects that are reached only through others.
        for (const Interface& each : m_interfaces) {
            if (!m_implemented.count(each.name)) {
                Described described{each.name, each.help, "reached through other objects", {}};
                ReadMembers(each.type, false, described.rows);
                m_classes.push_back(std::move(described));
            }
            each.type->Release();
        }
        auto byName = [](const Described& a, const Described& b) { return a.name < b.name; };
        std::sort(m_controls.begin(), m_controls.end(), byName);
        std::sort(m_classes.begin(), m_classes.end(), byName);
        std::sort(m_enumerations.begin(), m_enumerations.end(), byName);
    }

    const std::vector<Described>& Controls() const { return m_controls; }
    const std::vector<Described>& Classes() const { return m_classes; }
    const std::vector<Described>& Enumerations() const { return m_enumerations; }

  private:
    void ReadClass(ITypeInfo* type, TYPEATTR* attributes, const std::string& name, const std::string& help) {
        Described described{
            name, help, attributes->wTypeFlags & TYPEFLAG_FCANCREATE ? "creatable" : "not creatable", {}};
        bool control = (attributes->wTypeFlags & TYPEFLAG_FCONTROL) != 0;
        for (int i = 0; i < attributes->cImplTypes; ++i) {
            HREFTYPE reference;
            ITypeInfo* implemented = nullptr;
            int flags = 0;
            type->GetImplTypeFlags(i, &flags);
            if (FAILED(type->GetRefTypeOfImplType(i, &reference)) ||
                FAILED(type->GetRefTypeInfo(reference, &implemented)))
                continue;
            Text implementedName;
            implemented->GetDocumentation(MEMBERID_NIL, &implementedName, nullptr, nullptr, nullptr);
            m_implemented.insert(implementedName.str());
            const bool events = (flags & IMPLTYPEFLAG_FSOURCE) != 0;
            if (events) control = true;
            ReadMembers(implemented, events, described.rows);
            implemented->Release();
        }
        if (control) described.kind = "control";
        (control ? m_controls : m_classes).push_back(std::move(described));
    }

    static void ReadMembers(ITypeInfo* type, bool events, std::vector<Row>& rows) {
        TYPEATTR* attributes = nullptr;
        type->GetTypeAttr(&attributes);
        std::map<long, size_t> properties;  // dispid -> row of a property read so far
        for (int i = 0; i < attributes->cFuncs; ++i) {
            FUNCDESC* function = nullptr;
            if (FAILED(type->GetFuncDesc(i, &function))) continue;
            if (!(function->wFuncFlags & FUNCFLAG_FRESTRICTED)) ReadFunction(type, function, events, rows, properties);
            type->ReleaseFuncDesc(function);
        }
        for (int i = 0; i < attributes->cVars; ++i) {
            VARDESC* variable = nullptr;
            if (FAILED(type->GetVarDesc(i, &variable))) continue;
            Text name, help;
            type->GetDocumentation(variable->memid, &name, &help, nullptr, nullptr);
            rows.push_back({name.str(), "property", TypeName(type, variable->elemdescVar.tdesc), help.str(),
                            static_cast<long>(variable->memid)});
            type->ReleaseVarDesc(variable);
        }
        type->ReleaseTypeAttr(attributes);
    }

    static void ReadFunction(ITypeInfo* type, FUNCDESC* function, bool events, std::vector<Row>& rows,
                             std::map<long, size_t>& properties) {
        std::vector<BSTR> names(function->cParams + 1, nullptr);
        UINT count = 0;
        type->GetNames(function->memid, names.data(), static_cast<UINT>(names.size()), &count);
        Text help;
        type->GetDocumentation(function->memid, nullptr, &help, nullptr, nullptr);
        const bool put = function->invkind & (INVOKE_PROPERTYPUT | INVOKE_PROPERTYPUTREF);
        const bool get = function->invkind == INVOKE_PROPERTYGET;
        // A property's put takes its value as its last parameter, which is no index.
        const int shown = put ? function->cParams - 1 : function->cParams;
        std::string parameters;
        for (int p = 0; p < shown; ++p) {
            const ELEMDESC& element = function->lprgelemdescParam[p];
            const USHORT flags = element.paramdesc.wParamFlags;
            if (flags & PARAMFLAG_FRETVAL) continue;
            std::string one = (p + 1 < static_cast<int>(count) ? Narrow(names[p + 1]) : "arg" + std::to_string(p));
            const std::string typeName = TypeName(type, element.tdesc);
            if (!typeName.empty()) one += " As " + typeName;
            if ((flags & PARAMFLAG_FHASDEFAULT) && element.paramdesc.pparamdescex)
                one += " = " + Quoted(element.paramdesc.pparamdescex->varDefaultValue);
            if (flags & PARAMFLAG_FOPT) one = "[" + one + "]";
            parameters += (parameters.empty() ? "" : ", ") + one;
        }
        std::string result;
        if (get) result = TypeName(type, function->elemdescFunc.tdesc);
        for (int p = 0; p < function->cParams; ++p)
            if (function->lprgelemdescParam[p].paramdesc.wParamFlags & PARAMFLAG_FRETVAL)
                result = TypeName(type, function->lprgelemdescParam[p].tdesc);
        if (put && function->cParams > 0)
            result = TypeName(type, function->lprgelemdescParam[function->cParams - 1].tdesc);
        const std::string name = Narrow(names[0]);
        for (BSTR each : names) SysFreeString(each);

        const long dispid = static_cast<long>(function->memid);
        if (get || put) {
            auto found = properties.find(dispid);
            if (found != properties.end()) {
                Row& row = rows[found->second];
                if (put && row.kind == "read-only property") row.kind = "property";
                if (get && row.kind == "write-only property") row.kind = "property";
                if (row.help.empty()) row.help = help.str();
                return;
            }
            std::string signature = name + (parameters.empty() ? "" : "(" + parameters + ")");
            if (!result.empty()) signature += " As " + result;
            properties[dispid] = rows.size();
            rows.push_back({name, get ? "read-only property" : "write-only property", signature, help.str(), dispid});
            return;
        }
        std::string signature = name + "(" + parameters + ")";
        if (!result.empty()) signature += " As " + result;
        rows.push_back({name, events ? "event" : "method", signature, help.str(), dispid});
    }

    void ReadEnumeration(ITypeInfo* type, TYPEATTR* attributes, const std::string& name, const std::string& help) {
        Described described{name, help, "enumeration", {}};
        for (int i = 0; i < attributes->cVars; ++i) {
            VARDESC* variable = nullptr;
            if (FAILED(type->GetVarDesc(i, &variable))) continue;
            Text valueName, valueHelp;
            type->GetDocumentation(variable->memid, &valueName, &valueHelp, nullptr, nullptr);
            const VARIANT* value = variable->varkind == VAR_CONST ? variable->lpvarValue : nullptr;
            described.rows.push_back({valueName.str(), "constant", value ? Quoted(*value) : "", valueHelp.str(), 0});
            type->ReleaseVarDesc(variable);
        }
        m_enumerations.push_back(std::move(described));
    }

    struct Interface {
        std::string name, help;
        ITypeInfo* type;
    };

    ITypeLib* m_library;
    std::vector<Described> m_controls, m_classes, m_enumerations;
    std::vector<Interface> m_interfaces;
    std::set<std::string> m_implemented;
};

std::string LibraryTitle(ITypeLib* library) {
    Text name, help;
    library->GetDocumentation(-1, &name, &help, nullptr, nullptr);
    return help.str().empty() ? name.str() : help.str();
}

void WriteTypes(std::ostringstream& out, const std::vector<Described>& types) {
    for (const Described& type : types) {
        out << "\n## " << type.name << "\n\n";
        if (!type.help.empty()) out << type.help << "\n\n";
        out << "*" << type.kind << "*\n\n";
        if (type.rows.empty()) continue;
        out << "| Member | Kind | Dispid | Description |\n|---|---|---:|---|\n";
        std::vector<Row> rows = type.rows;
        std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.name < b.name; });
        for (const Row& row : rows)
            out << "| `" << Cell(row.signature) << "` | " << row.kind << " | " << row.dispid << " | " << Cell(row.help)
                << " |\n";
    }
}

void WriteEnumerations(std::ostringstream& out, const std::vector<Described>& types) {
    for (const Described& type : types) {
        out << "\n## " << type.name << "\n\n";
        if (!type.help.empty()) out << type.help << "\n\n";
        out << "| Constant | Value | Description |\n|---|---:|---|\n";
        for (const Row& row : type.rows)
            out << "| `" << row.name << "` | " << Cell(row.signature) << " | " << Cell(row.help) << " |\n";
    }
}

std::map<std::string, std::string> Pages(ITypeLib* library, const Reader& reader) {
    std::map<std::string, std::string> pages;
    const std::string title = LibraryTitle(library);
    const char* note = "Generated from the module's type library by `./dev reference`; do not edit by hand.\n";

    std::ostringstream index;
    index << "# " << title << ": reference\n\n" << note << "\n";
    auto list = [&](const char* heading, const char* page, const std::vector<Described>& types) {
        index << "## " << heading << "\n\n";
        for (const Described& type : types)
            index << "- [" << type.name << "](" << page << "#" << Anchor(type.name) << ")"
                  << (type.help.empty() ? "" : ": " + type.help) << "\n";
        index << "\n";
    };
    list("Controls", "controls.md", reader.Controls());
    list("Classes", "classes.md", reader.Classes());
    list("Enumerations", "constants.md", reader.Enumerations());
    pages["README.md"] = index.str();

    std::ostringstream controls, classes, constants;
    controls << "# Controls\n\n" << note;
    WriteTypes(controls, reader.Controls());
    classes << "# Classes\n\n" << note;
    WriteTypes(classes, reader.Classes());
    constants << "# Enumerations and constants\n\n" << note;
    WriteEnumerations(constants, reader.Enumerations());
    pages["controls.md"] = controls.str();
    pages["classes.md"] = classes.str();
    pages["constants.md"] = constants.str();
    return pages;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(Wide(path.c_str()).c_str(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

int wmain(int count, wchar_t** arguments) {
    const bool check = count == 4 && std::wstring(arguments[1]) == L"--check";
    if (count != 3 && !check) {
        std::fprintf(stderr, "usage: write_reference [--check] MODULE FOLDER\n");
        return 2;
    }
    const wchar_t* module = arguments[check ? 2 : 1];
    const std::string folder = Narrow(arguments[check ? 3 : 2]);
    ITypeLib* library = nullptr;
    if (FAILED(LoadTypeLibEx(module, REGKIND_NONE, &library))) {
        std::fprintf(stderr, "write_reference: no type library in %s\n", Narrow(module).c_str());
        return 1;
    }
    Reader reader(library);
    reader.Read();

    int failures = 0;
    auto requireHelp = [&](const std::vector<Described>& types) {
        for (const Described& type : types) {
            if (type.help.empty()) {
                std::printf("no help text: %s\n", type.name.c_str());
                ++failures;
            }
            for (const Row& row : type.rows)
                if (row.help.empty()) {
                    std::printf("no help text: %s.%s\n", type.name.c_str(), row.name.c_str());
                    ++failures;
                }
        }
    };
    requireHelp(reader.Controls());
    requireHelp(reader.Classes());
    requireHelp(reader.Enumerations());

    const std::map<std::string, std::string> pages = Pages(library, reader);
    library->Release();
    for (const auto& [name, text] : pages) {
        const std::string path = folder + "\\" + name;
        if (check) {
            if (ReadFile(path) != text) {
                std::printf("out of date: %s (run ./dev reference)\n", path.c_str());
                ++failures;
            }
            continue;
        }
        std::ofstream out(Wide(path.c_str()).c_str(), std::ios::binary);
        out << text;
        if (!out) {
            std::fprintf(stderr, "write_reference: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    if (failures) std::printf("%d problems\n", failures);
    return check && failures ? 1 : 0;
}
