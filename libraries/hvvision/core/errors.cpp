// The last error of each thread, and the text of every code the library sets or callers set through it,
// the acquisition driver's among them.
#include <windows.h>

#include <cstring>
#include <exception>

#include <opencv2/core.hpp>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/core/library.h"

namespace hv {
namespace {

// The slot is allocated when the library is loaded (dll_main.cpp). The code is stored in the slot
// itself, so a thread owns no memory that would have to be freed when it ends.
DWORD g_lastErrorSlot = TLS_OUT_OF_INDEXES;

// The text points to a string literal, so FindErrorText can hand out the pointer without a copy
// and nobody frees it.
struct ErrorText {
    // Codes are held as signed 32-bit values, which is why the table casts its hexadecimal
    // constants: 0xBFF60401 is stored as -1074396159.
    int32_t code;
    const char* text;
};

// Each TV_STATUS line of the included header expands to one initializer here, with its name
// argument dropped. The entries need no sorting because the lookup is a linear scan, but order
// matters for a repeated code: the first entry wins, so a driver status takes precedence over a
// vision text with the same value.
constexpr ErrorText kErrorTexts[] = {
// The acquisition driver's statuses, which reach callers through this library too.
#define TV_STATUS(name, code, text) {static_cast<int32_t>(code), text},
#include "tavo/errors.h"
#undef TV_STATUS
    // The short texts of the first vision codes.
    {static_cast<int32_t>(0xBFF60401), "System error"},
    {static_cast<int32_t>(0xBFF60402), "Memory full"},
    {static_cast<int32_t>(0xBFF60403), "Memory error"},
    {static_cast<int32_t>(0xBFF60404), "Bad image reference"},
    {static_cast<int32_t>(0xBFF60405), "Image reference not specified"},
    {static_cast<int32_t>(0xBFF60406), "Bad image type"},
    {static_cast<int32_t>(0xBFF60407), "Image(s) type incompatible"},
    {static_cast<int32_t>(0xBFF60408), "Image(s) size incompatible"},
    {static_cast<int32_t>(0xBFF60409), "Bad border size"},
    {static_cast<int32_t>(0xBFF6040A), "Image type not supported"},
    {static_cast<int32_t>(0xBFF6040B), "Image types must be the same"},
    {static_cast<int32_t>(0xBFF6040C), "Unable to open driver"},
    {static_cast<int32_t>(0xBFF6040D), "IO error"},
    {static_cast<int32_t>(0xBFF6040E), "Board not found"},
    {static_cast<int32_t>(0xBFF6040F), "IO timeout"},
    {static_cast<int32_t>(0xBFF60410), "String cannot be NULL"},
    {static_cast<int32_t>(0xBFF60411), "Bad file header"},
    {static_cast<int32_t>(0xBFF60412), "Bad file type"},
    {static_cast<int32_t>(0xBFF60413), "Color table error"},
    {static_cast<int32_t>(0xBFF60414), "Invalid parameter"},
    {static_cast<int32_t>(0xBFF60415), "File already open for writing"},
    {static_cast<int32_t>(0xBFF60416), "File not found"},
    {static_cast<int32_t>(0xBFF60417), "Too many files open"},
    {static_cast<int32_t>(0xBFF60418), "Unspecified I/O error"},
    {static_cast<int32_t>(0xBFF60419), "Access denied"},
    {static_cast<int32_t>(0xBFF6041A), "File type not supported"},
    {static_cast<int32_t>(0xBFF6041B), "Unable to get info"},
    {static_cast<int32_t>(0xBFF6041C), "Unable to read data"},
    {static_cast<int32_t>(0xBFF6041D), "Unable to write data"},
    {static_cast<int32_t>(0xBFF6041E), "End of file occurred"},
    {static_cast<int32_t>(0xBFF6041F), "Bad file format"},
    {static_cast<int32_t>(0xBFF60420), "Bad file operation (info, read, write)"},
    {static_cast<int32_t>(0xBFF60421), "File data type not supported"},
    {static_cast<int32_t>(0xBFF60422), "GUI initialization error"},
    {static_cast<int32_t>(0xBFF60423), "GUI unable to create window"},
    {static_cast<int32_t>(0xBFF60424), "GUI bad window id"},
    {static_cast<int32_t>(0xBFF60425), "Image window doesn't exist"},
    {static_cast<int32_t>(0xBFF60426), "Bad window attribute"},
    {static_cast<int32_t>(0xBFF60427), "Bad number of classes"},
    {static_cast<int32_t>(0xBFF60428), "Bad particle"},
    {static_cast<int32_t>(0xBFF60429), "Bad number of measure"},
    {static_cast<int32_t>(0xBFF6042A), "Kernel internal error"},
    {static_cast<int32_t>(0xBFF6042B), "DLL not found"},
    {static_cast<int32_t>(0xBFF6042C), "DLL access error"},
    {static_cast<int32_t>(0xBFF6042D), "Bad ROI descriptor"},
    {static_cast<int32_t>(0xBFF6042E), "Bad ROI global rectangle"},
    {static_cast<int32_t>(0xBFF6042F), "8 bit image expected"},
    {static_cast<int32_t>(0xBFF60430), "16 bit image expected"},
    {static_cast<int32_t>(0xBFF60431), "Float image expected"},
    {static_cast<int32_t>(0xBFF60432), "Complex image expected"},
    {static_cast<int32_t>(0xBFF60433), "RGB image expected"},
    {static_cast<int32_t>(0xBFF60434), "Bad complex plane"},
    {static_cast<int32_t>(0xBFF60450), "The image type is not supported by this function"},
    {static_cast<int32_t>(0xBFF60453), "The image types are not compatible with this function"},
    {static_cast<int32_t>(0xBFF60465), "The file describes an image too large to read"},
    {static_cast<int32_t>(0xBFF60466), "The file format does not support this option"},
    {static_cast<int32_t>(0xBFF60468), "The flattened data is damaged"},
    {static_cast<int32_t>(0xBFF60469), "The overlay cannot be merged into this image type"},
    {static_cast<int32_t>(0xBFF604B8), "The colour table must hold 256 entries"},
    {static_cast<int32_t>(0xBFF604C9), "The display window could not be created"},
    {static_cast<int32_t>(0xBFF604CB), "The lookup table does not have the required length"},
    {static_cast<int32_t>(0xBFF6056C), "The classifier has not been trained"},
    {static_cast<int32_t>(0xBFF6056D), "The classifier has no samples"},
    {static_cast<int32_t>(0xBFF6056E), "The feature vector's length differs from the classifier's"},
    {static_cast<int32_t>(0xBFF6056F), "The operation does not apply to this kind of classifier"},
    {static_cast<int32_t>(0xBFF60570), "The classifier has no engine options"},
    {static_cast<int32_t>(0xBFF60571), "No particle was found"},
    {static_cast<int32_t>(0xBFF60572), "No sample has this index"},
    {static_cast<int32_t>(0xBFF6057F), "The file holds another kind of classifier"},
    {static_cast<int32_t>(0xBFF60580), "The meter's needle positions do not describe an arc"},
    {static_cast<int32_t>(0xBFF60581), "No needle was found on the meter"},
    {static_cast<int32_t>(0xBFF60582), "No digits were found on the display"},
    {static_cast<int32_t>(0xBFF60583), "The template image holds no learned golden template"},
    {static_cast<int32_t>(0xBFF60593), "The vision library could not be loaded"},
    {static_cast<int32_t>(0xBFF60594), "The function was not found in the vision library"},
    {static_cast<int32_t>(0xBFF605B3), "The data was written in a newer format"},
    {static_cast<int32_t>(0xBFF605B8), "The regions are not valid for this operation"},
    {static_cast<int32_t>(0xBFF605B9), "No data is stored under this key"},
    {static_cast<int32_t>(0xBFF605BA), "The pointer is not a block of the vision library"},
    {static_cast<int32_t>(0xBFF605C6), "An AVI session is already open"},
    {static_cast<int32_t>(0xBFF605C7), "The data is corrupt"},
    {static_cast<int32_t>(0xBFF605C8), "No AVI session is open under this handle"},
    {static_cast<int32_t>(0xBFF605C9), "The AVI frame does not exist or cannot be read"},
    {static_cast<int32_t>(0xBFF605CA), "The compression filter is not available"},
    {static_cast<int32_t>(0xBFF605CB), "The data is larger than the AVI allows"},
    {static_cast<int32_t>(0xBFF605CC), "The clipboard could not be used"},
    {static_cast<int32_t>(0xBFF605CD), "The file dialog could not be shown"},
    {static_cast<int32_t>(0xBFF605D0), "This kind of code cannot be read"},
    {static_cast<int32_t>(0xBFF605D1), "No code was read with grading in this image"},
    {static_cast<int32_t>(0xBFF60600), "The multiple geometric template holds no learned template"},
    {static_cast<int32_t>(0xBFF60601), "The image holds no learned geometric template"},
    {static_cast<int32_t>(0xBFF60602), "No template has this label"},
    {static_cast<int32_t>(0xBFF606FB), "The source image must be a complex image"},
    {static_cast<int32_t>(0xBFF60747), "The image is not calibrated"},
    {static_cast<int32_t>(0xBFF60748), "No calibration grid was found in the image"},
    {static_cast<int32_t>(0xBFF60749), "The reference points do not span the plane"},
    {static_cast<int32_t>(0xBFF6074A), "At least two reference points are required"},
    {static_cast<int32_t>(0xBFF6074B), "A perspective calibration needs at least four reference points"},
    {static_cast<int32_t>(0xBFF6074C), "A nonlinear calibration needs at least fourteen reference points"},
};

}  // namespace

// Has to run before any thread stores or reads an error; DllMain does this at process attach.
// TlsAlloc sets the new slot to zero for every thread, so a thread that has not failed yet reads
// 0, meaning no error. If no slot is available, TlsAlloc returns TLS_OUT_OF_INDEXES, the same
// value the variable starts with.
void InitializeLastErrorSlot() { g_lastErrorSlot = TlsAlloc(); }
void FreeLastErrorSlot() {
    // The index is still TLS_OUT_OF_INDEXES when allocation failed or never ran, and there is then
    // no slot to give back.
    if (g_lastErrorSlot != TLS_OUT_OF_INDEXES) TlsFree(g_lastErrorSlot);
    // Resetting the index makes a repeated call do nothing, instead of freeing an index that may
    // since belong to other code in the process.
    g_lastErrorSlot = TLS_OUT_OF_INDEXES;
}

// The code itself is stored as the pointer value, so the result must never be dereferenced. Going
// through intptr_t extends the sign to pointer width: in a 64-bit process 0xBFF60401 becomes
// 0xFFFFFFFFBFF60401. Only the calling thread's value changes.
void SetLastError(int32_t code) { TlsSetValue(g_lastErrorSlot, reinterpret_cast<void*>(static_cast<intptr_t>(code))); }

// Inside this namespace the name hides the Windows function, so the system calls below need their
// leading colons; without them this function would call itself.
int32_t GetLastError() {
    // TlsGetValue clears the thread's system error on success; callers of the library do not expect that.
    const DWORD systemError = ::GetLastError();
    // Reverses the conversion in SetLastError: narrowing keeps the low 32 bits, so
    // 0xFFFFFFFFBFF60401 gives 0xBFF60401 again.
    const auto code = static_cast<int32_t>(reinterpret_cast<intptr_t>(TlsGetValue(g_lastErrorSlot)));
    ::SetLastError(systemError);
    return code;
}

// Neither sets the last error nor allocates; turning the text into a block that a caller may free
// is left to tavoGetErrorText.
const char* FindErrorText(int32_t code) {
    for (const ErrorText& entry : kErrorTexts) {
        if (entry.code == code) return entry.text;
    }
    return nullptr;
}

// Call this only from within a catch handler, as Guarded and GuardedVoid do, because a rethrow
// with no exception in flight ends the process through std::terminate. It maps the exception to
// one code in the calling thread's slot, and the guard then returns its failure value.
void SetErrorFromCurrentException() noexcept {
    try {
        // Rethrowing recovers the exception's type, so the mapping is written once here and not in
        // each instantiation of the guard templates.
        throw;
    } catch (const Failure& failure) {
        // Failures from Raise and Require already carry a library code, which is passed on
        // unchanged.
        SetLastError(failure.code);
    } catch (const std::bad_alloc&) {
        // Covers a failed new as well as the bad_alloc that AllocateMemoryBlock throws when calloc
        // returns null.
        SetLastError(kTavoErrorMemoryFull);
    } catch (const cv::Exception& exception) {
        // OpenCV reports its own failed allocations as cv::Exception and not as std::bad_alloc, so
        // the code has to be examined to tell exhausted memory from other errors.
        SetLastError(exception.code == cv::Error::StsNoMem ? kTavoErrorMemoryFull : kTavoErrorInternal);
    } catch (...) {
        // The last handler also takes other standard exceptions, such as std::length_error, so
        // that nothing propagates through the C interface.
        SetLastError(kTavoErrorInternal);
    }
}

}  // namespace hv

extern "C" {

// Reading does not clear the error: the same code comes back until this thread sets another one or
// clears it.
int32_t HV_CALL tavoGetLastError(void) { return hv::GetLastError(); }

// Successful guarded calls leave the last error alone, so an old code can outlast them. A caller
// that judges a call by the last error alone must clear it first.
int32_t HV_CALL tavoClearError(void) {
    hv::SetLastError(0);
    return 1;
}

// The result is a registered memory block that the caller owns and frees with tavoDispose or
// tavoPrivFreeObject. Null has two meanings: for an unknown code the last error stays as it was,
// while a failed allocation sets it to kTavoErrorMemoryFull.
char* HV_CALL tavoGetErrorText(int32_t code) {
    return hv::Guarded<char*>(nullptr, [&]() -> char* {
        const char* text = hv::FindErrorText(code);
        if (text == nullptr) return nullptr;  // an unknown code has no text; that is no failure
        const std::size_t length = std::strlen(text);
        // One byte more than strlen counts, for the terminator: "IO error" has 8 characters and
        // takes 9 bytes.
        auto* copy = static_cast<char*>(hv::AllocateMemoryBlock(length + 1));
        std::memcpy(copy, text, length + 1);
        return copy;
    });
}

// Stores the code without checking it against the table, so a caller can record values that have
// no text here; 0 clears the error. Returning the same code lets the caller set and return an
// error in one statement.
int32_t HV_CALL tavoSetError(int32_t code, const char* context) {
    hv::SetLastError(code);
    return code;
}

}  // extern "C"
