// Raising errors to automation clients. Every failure an automation entry reports is a dispatch
// exception (DISP_E_EXCEPTION with description, help file and help context) or, for other
// facilities, a bare HRESULT. The module's own error numbers are negative; own number n in
// -32766..-1001 is the SCODE 0x800A0000 | -n, and its text is the numbered text resource -n.
#pragma once

#include "platform/automation/exceptions.h"

// SCODEs in use across the module.
constexpr SCODE kScodeInvalidArgument = static_cast<SCODE>(0x800A0005);
constexpr SCODE kScodeWrongObject = static_cast<SCODE>(0x800A017C);
constexpr SCODE kScodeLoadError = static_cast<SCODE>(0x800A0141);
constexpr SCODE kScodeNoDefaultModel = static_cast<SCODE>(0x800A0007);
constexpr SCODE kScodeUnexpected = static_cast<SCODE>(0x800A7530);  // own error -30000

// Help contexts that stand for something else.
constexpr long kHelpContextFromString = -1;  // RaiseError: use the string id
constexpr long kHelpContextDefault = 500;
constexpr long kHelpContextVision = 501;

constexpr const char* kHelpFile = "rktavo.chm";

// Own error numbers of the general texts.
constexpr long kErrorUnexpected = -30000;
constexpr long kErrorInvalidParameter = -30002;
constexpr long kErrorInvalidVariantType = -30003;
constexpr long kErrorDivideByZero = -30004;
constexpr long kErrorImaginary = -30005;
constexpr long kErrorOverflow = -30006;
constexpr long kErrorOutOfMemory = -30007;

// The framework's own messages (string-table ids).
enum FrameworkString : unsigned {
    kStrValueOutOfRange = 8004,
    kStrValueNotInEnumeration = 8005,
    kStrNotPartOfControl = 8006,
    kStrNewerVersionNeeded = 8017,
    kStrErrorsLoadingControl = 8018,
    kStrErrorCreatingDefault = 8019,
    kStrInvalidIndex = 8020,
    kStrCantAccessItem = 8028,
    kStrCantRemoveItem = 8029,
    kStrRemoveNotSupported = 8030,
    kStrRemoveAllNotSupported = 8031,
    kStrAddNotSupported = 8032,
    kStrRegistryKey = 8033,
    kStrAboutPageName = 8036,
    kStrValueMustBePositive = 8048,
    kStrValueMustBeNonNegative = 8049,
    kStrNoErrorText = 8051,
    kStrThreadingModel = 8054,
    kStrClsid = 8055,
    kStrInprocServer32 = 8056,
    kStrApartment = 8058,
    kStrNotThisImage = 8060,
    kStrPathStyle = 8067,
    kStrWindowless = 8069,
    kStrExportStyleVerb = 8072,
    kStrImportStyleVerb = 8073,
    kStrIllegalThread = 8074,
    kStrHelpVerb = 8075,
    kStrExportStyleTitle = 8077,
    kStrImportStyleTitle = 8079,
    kStrStyleExtension = 8080,
    kStrStyleFilter = 8081,
    kStrNotBindable = 8083,
    kStrPropertyNotBindable = 8084,
    kStrNoBindingResource = 8085,
    kStrBadAccessMode = 8086,
    kStrBindingPrefix = 8087,
    kStrBindingUnsafe = 40502,
};

// Raises `sc` with the text of string `stringId`; does nothing for a success code.
void RaiseError(SCODE sc, UINT stringId, long helpContext = kHelpContextFromString);
// Raises `sc` with a text; other facilities than FACILITY_CONTROL and FACILITY_ITF give a bare HRESULT.
void ThrowDispatchException(SCODE sc, const char* description, long helpContext);
SCODE OwnErrorToScode(long number);
// The numbered text whose id is |number| (taken as a signed 16-bit number), or string 8051.
std::string LoadErrorText(long number);
// Raises own error `number` (negative) with the operation text, a blank line and the error's text.
void RaiseErrorWithCodeText(long number, UINT operationStringId, long helpContext);
void ThrowOleExceptionIfFailed(HRESULT hr);
[[noreturn]] void ThrowArchiveException(int cause);

std::string LoadResString(UINT id);
