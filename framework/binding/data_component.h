// What the binding layer expects of the outside data-transfer component: the ProgID of its data
// object, the class id of its connection object, the event interface of that connection, and the
// numbers of the members it uses (docs/binding.md lists them for whoever supplies the component).
#pragma once

#include "platform/automation/dispatch.h"

namespace data_component {

constexpr const char* kDataProgId = "RkWvLib.RkData.1";
// {7B44A8FB-56C2-47FA-8D9B-038F0D76839E}
constexpr CLSID kConnectionClsid = automation::Guid(0x7B44A8FB, 0x56C2, 0x47FA, 0x8D9B038F0D76839Eull);
// {975DD099-2475-4397-909E-F9F13B56BC3B}
constexpr IID kConnectionEventsIid = automation::Guid(0x975DD099, 0x2475, 0x4397, 0x909EF9F13B56BC3Bull);

// The connection object.
enum ConnectionMember : DISPID {
    kUrl = 1,            // BSTR, read and written
    kActualUrl = 2,      // BSTR
    kStatus = 3,         // long
    kData = 4,           // IDispatch: the connection's data object
    kLastError = 6,      // long
    kStatusUpdated = 7,  // BOOL
    kAccessMode = 8,     // long, written
    kLastMessage = 10,   // BSTR
    kConnect = 12,       // method
    kDisconnect = 14,    // method
    kUpdate = 15,        // method
    kSelectUrl = 16,     // method of four VARIANTs, returns BOOL
};
// A data object.
enum DataMember : DISPID {
    kValue = 1,      // VARIANT, read and written
    kTakeValue = 6,  // method of one IDispatch: takes that data object's value
};
// The events of the connection, received by the binding.
enum ConnectionEvent : DISPID {
    kOnDataUpdated = 1,    // (IDispatch data)
    kOnStatusUpdated = 2,  // (long status, long error, BSTR message)
};

// Access modes: bit 2 receives data from the location, bit 4 sends the property's value to it.
constexpr long kAccessReceive = 2;
constexpr long kAccessSend = 4;
constexpr long kAccessBits = kAccessReceive | kAccessSend;

}  // namespace data_component
