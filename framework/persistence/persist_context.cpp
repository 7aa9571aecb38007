/*
 * Writes and reads a graph of objects as flat, named properties. ExchangeRootObject starts the
 * walk; ExchangeObject stores a reference as a number and, for an object met for the first time,
 * goes on to SaveNewObject or LoadNewObject, whose call to the object's Exchange leads back here
 * for nested objects. m_current supplies the number put into property names, m_count the last
 * number given out, and m_table the objects already met. Numbers follow the order of the walk, so
 * an object must exchange its references in the same order on loading as on saving.
 */
#include "framework/persistence/persist_context.h"

#include <utility>

#include <cstdio>
#include <cstring>

#include "framework/errors/errors.h"
#include "platform/automation/exceptions.h"

// The exchange is borrowed, not owned: it must be non-null and outlive the context.
CPersistContext::CPersistContext(CPropExchange* exchange)
    : m_exchange(exchange), m_version(static_cast<long>(exchange->GetVersion())) {}

CPersistContext::~CPersistContext() { ClearTable(); }

// Loading needs the mode used for saving, since it decides the names looked up: Width of object 3
// is "Width:3" in mode 1 and "Width_3" in any other.
void CPersistContext::SetNamingMode(long mode) {
    m_mode = mode;
    m_format = mode == 1 ? "%s:%ld" : "%s_%ld";
}

// The result points into m_name, so the next FormatName or FormatElementName overwrites it; text
// beyond 63 characters is cut off.
const char* CPersistContext::FormatName(const char* name) {
    std::snprintf(m_name, sizeof m_name, m_format, name, m_current);
    return m_name;
}

// Meant to be passed on as the name of a PX_ call, which appends the object number: element 2 of
// "Items" in object 3 becomes "Items[2]_3" in mode 0.
const char* CPersistContext::FormatElementName(const char* base, long index) {
    std::snprintf(m_name, sizeof m_name, "%s[%ld]", base, index);
    return m_name;
}

// The pointer is borrowed and gets no AddRef; it is null for 0 and for numbers outside the table.
CRkObject* CPersistContext::GetTableObject(long number) const {
    return number >= 0 && static_cast<size_t>(number) < m_table.size() ? m_table[number] : nullptr;
}

void CPersistContext::Check(bool ok) const {
    if (!ok) ThrowArchiveException(CArchiveException::generic);
}

// Element names arrive formatted in the shared buffer: copy before formatting again.
#define RK_FORMATTED(name) \
    char base[64];         \
    std::snprintf(base, sizeof base, "%s", name);

void CPersistContext::PX_Long(const char* name, long& value, long defaultValue) {
    RK_FORMATTED(name)
    Check(::PX_Long(m_exchange, FormatName(base), value, defaultValue));
}
void CPersistContext::PX_Short(const char* name, short& value, short defaultValue) {
    RK_FORMATTED(name)
    Check(::PX_Short(m_exchange, FormatName(base), value, defaultValue));
}
void CPersistContext::PX_ULong(const char* name, unsigned long& value, unsigned long defaultValue) {
    RK_FORMATTED(name)
    Check(::PX_ULong(m_exchange, FormatName(base), value, defaultValue));
}
void CPersistContext::PX_UShort(const char* name, unsigned short& value, unsigned short defaultValue) {
    RK_FORMATTED(name)
    Check(::PX_UShort(m_exchange, FormatName(base), value, defaultValue));
}
void CPersistContext::PX_Float(const char* name, float& value, float defaultValue) {
    RK_FORMATTED(name)
    Check(::PX_Float(m_exchange, FormatName(base), value, defaultValue));
}
void CPersistContext::PX_Double(const char* name, double& value, double defaultValue) {
    RK_FORMATTED(name)
    Check(::PX_Double(m_exchange, FormatName(base), value, defaultValue));
}
void CPersistContext::PX_Bool(const char* name, BOOL& value, BOOL defaultValue) {
    RK_FORMATTED(name)
    Check(::PX_Bool(m_exchange, FormatName(base), value, defaultValue));
}
void CPersistContext::PX_String(const char* name, std::string& value, const std::string& defaultValue) {
    RK_FORMATTED(name)
    Check(::PX_String(m_exchange, FormatName(base), value, defaultValue));
}

void CPersistContext::PX_Color(const char* name, unsigned long& color, const unsigned long* defaultValue) {
    RK_FORMATTED(name)
    unsigned long temporary = color;
    if (defaultValue) {
        Check(::PX_ULong(m_exchange, FormatName(base), temporary, *defaultValue));
    } else if (!IsLoading()) {
        // No default to compare with: a bag that drops defaults must still get the value.
        Check(m_exchange->ExchangeProp(FormatName(base), VT_UI4, &temporary, nullptr));
    } else {
        // No default: a property that is missing on load leaves the colour as it is.
        Check(::PX_ULong(m_exchange, FormatName(base), temporary, color));
    }
    if (IsLoading()) color = temporary;
}

// The suffix follows the object number, as in "Extent_3.cx".
void CPersistContext::PX_Size(const char* name, SIZE& size) {
    RK_FORMATTED(name)
    std::string formatted = FormatName(base);
    long cx = size.cx, cy = size.cy;
    Check(::PX_Long(m_exchange, (formatted + ".cx").c_str(), cx));
    Check(::PX_Long(m_exchange, (formatted + ".cy").c_str(), cy));
    size.cx = cx, size.cy = cy;
}

// The rectangle is assigned only after all four edges have been exchanged, so a throw halfway
// leaves it unchanged.
void CPersistContext::PX_Rect(const char* name, RECT& rect) {
    RK_FORMATTED(name)
    std::string formatted = FormatName(base);
    long parts[4] = {rect.left, rect.top, rect.right, rect.bottom};
    const char* suffixes[4] = {".l", ".t", ".r", ".b"};
    for (int i = 0; i < 4; ++i) Check(::PX_Long(m_exchange, (formatted + suffixes[i]).c_str(), parts[i], 0));
    rect = {parts[0], parts[1], parts[2], parts[3]};
}

void CPersistContext::ExchangeObject(const char* name, CRkObject** slot, const CRuntimeClass* required,
                                     const char* classNameToSave, const char* classNameToLoad) {
    RK_FORMATTED(name)
    const std::string formatted = FormatName(base);
    if (!IsLoading()) {
        CRkObject* object = *slot;
        long index = 0;
        // A persist index other than 0 marks an object already written in this exchange; only its
        // number is stored again.
        if (object) index = object->GetPersistIndex();
        const bool isNew = object && index == 0;
        if (isNew) index = ++m_count;
        // A cut save must not pass for a whole one.
        Check(::PX_Long(m_exchange, formatted.c_str(), index, -1));
        if (isNew) SaveNewObject(object, index, classNameToSave);
        return;
    }
    if (CRkObject* previous = *slot) {
        *slot = nullptr;
        previous->Release();
    }
    // -1 is also the default, so a missing number fails the range check below instead of passing
    // for a null reference.
    long index = -1;
    ::PX_Long(m_exchange, formatted.c_str(), index, -1);
    // The next new object must be numbered exactly m_count + 1. With two objects loaded, 0 to 2
    // are null or earlier objects, 3 is new and 4 is rejected.
    if (index < 0 || index > m_count + 1) ThrowArchiveException(CArchiveException::badIndex);
    if (index == 0) return;
    if (index == m_count + 1) {
        ++m_count;
        LoadNewObject(slot, index, required, classNameToLoad);
        return;
    }
    CRkObject* shared = m_table[index];
    // The slot may really be a T** cast by the template, so an object of another class must not
    // get into it.
    if (!shared || !shared->IsKindOf(required)) ThrowArchiveException(CArchiveException::badClass);
    shared->AddRef();
    *slot = shared;
}

void CPersistContext::SaveNewObject(CRkObject* object, long number, const char* className) {
    const long previous = m_current;
    m_current = number;
    std::string name = className ? className : object->GetClassName();
    Check(::PX_String(m_exchange, FormatName("ClassName"), name));
    // Entered and numbered before its own Exchange runs, so a reference back to it from below
    // stores just the number and a cycle ends.
    Enter(number, object);
    object->SetPersistIndex(number);
    // Each level is a recursive call; 512 nested objects pass and the 513th throws.
    if (++m_depth > kMaxNesting) ThrowArchiveException(CArchiveException::generic);
    object->Exchange(m_exchange, this);
    --m_depth;
    m_current = previous;
}

void CPersistContext::LoadNewObject(CRkObject** slot, long number, const CRuntimeClass* required,
                                    const char* className) {
    const long previous = m_current;
    m_current = number;
    std::string stored;
    ::PX_String(m_exchange, FormatName("ClassName"), stored, std::string());
    // A class name given by the caller wins over the stored one.
    if (className) stored = className;
    CRkObject* object = CreateRegisteredObject(stored.c_str(), required);
    if (!object) ThrowArchiveException(CArchiveException::badClass);
    *slot = object;
    // The slot keeps the reference from creation and the table adds its own. Entering comes before
    // Exchange so that nested objects can refer back to this one.
    Enter(number, object);
    if (++m_depth > kMaxNesting) ThrowArchiveException(CArchiveException::generic);
    object->Exchange(m_exchange, this);
    --m_depth;
    m_current = previous;
}

// Turns archive and memory exceptions into a false result. On loading, the old object is given up
// even if the load then fails.
bool CPersistContext::ExchangeRootObject(const char* name, CRkObject** slot, const CRuntimeClass* required) {
    if (IsLoading() && *slot) {
        CRkObject* previous = *slot;
        *slot = nullptr;
        previous->Release();
    }
    bool failed = false;
    try {
        ExchangeObject(name, slot, required);
    } catch (const CException&) {
        failed = true;
    } catch (const std::bad_alloc&) {
        failed = true;
    }
    // A load that throws can leave a partly filled root in the slot; the table still holds its own
    // reference until ClearTable.
    if (IsLoading() && failed && *slot) {
        CRkObject* root = *slot;
        *slot = nullptr;
        root->Release();
    }
    // A throw skips the decrements of m_depth, hence the reset. m_count stays, so the objects of a
    // further root get new numbers and their names don't collide with earlier ones.
    ClearTable();
    m_depth = 0;
    return !failed;
}

void CPersistContext::Enter(long number, CRkObject* object) {
    // Number 3 entered into a fresh table grows it to four entries, with the gaps null.
    if (m_table.size() <= static_cast<size_t>(number)) m_table.resize(number + 1, nullptr);
    if (m_table[number]) m_table[number]->Release();
    object->AddRef();
    m_table[number] = object;
}

// Sets the persist indexes back to 0; otherwise the next save would take these objects for already
// written ones and store only old numbers.
void CPersistContext::ClearTable() {
    for (size_t i = 1; i < m_table.size(); ++i)
        if (CRkObject* object = std::exchange(m_table[i], nullptr)) {
            // Must come before Release, which may destroy the object.
            object->SetPersistIndex(0);
            object->Release();
        }
    m_table.assign(1, nullptr);
}

// The TryPX_ functions hand the result back instead of throwing through Check, so the caller has
// to test it.
bool TryPX_Long(CPropExchange* exchange, CPersistContext*, const std::string& name, long& value, long def) {
    return PX_Long(exchange, name.c_str(), value, def);
}
bool TryPX_ULong(CPropExchange* exchange, CPersistContext*, const std::string& name, unsigned long& value,
                 unsigned long def) {
    return PX_ULong(exchange, name.c_str(), value, def);
}
bool TryPX_Bool(CPropExchange* exchange, CPersistContext*, const std::string& name, BOOL& value, BOOL def) {
    return PX_Bool(exchange, name.c_str(), value, def);
}
bool TryPX_String(CPropExchange* exchange, CPersistContext*, const std::string& name, std::string& value,
                  const std::string& def) {
    return PX_String(exchange, name.c_str(), value, def);
}

// Stores the bytes as they lie in memory, so it suits only plain data without pointers. On a
// failed load `data` is untouched: 12 stored bytes for a size of 16 return false before the copy.
bool PX_Blob(CPropExchange* exchange, const char* name, void* data, unsigned long size) {
    std::vector<BYTE> blob;
    if (!exchange->IsLoading()) blob.assign(static_cast<BYTE*>(data), static_cast<BYTE*>(data) + size);
    if (!exchange->ExchangeBlobProp(name, blob)) return false;
    if (!exchange->IsLoading()) return true;
    // A stored block must be exactly as long as the data it fills: a shorter one is never read past.
    if (blob.size() != size) return false;
    // With size 0 both pointers may be null, which memcpy doesn't allow.
    if (size) std::memcpy(data, blob.data(), size);
    return true;
}
