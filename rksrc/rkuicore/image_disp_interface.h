// The custom interface of the image automation face, for callers that do not use IDispatch.
#pragma once

#include "platform/windows_headers.h"

// Declares a COM interface through which native callers read and change an image's picture, link,
// animation and recolouring without going through dispatch ids. Its methods come in get and put
// pairs: a get returns its value through the pointer it is given, a put takes it by value, and the
// HRESULT carries the outcome.
extern const IID IID_IRkImageDisp;  // {36E7F165-992A-4711-8E23-4FCC40038AC5}

// The custom interface: gets and puts in the order of the dispatch ids (without Reload), then Reload.
struct IRkImageDisp : IUnknown {
    // The order of declaration is the binary contract. After the three slots of IUnknown, counted
    // from 0, get_URL is slot 3 and put_URL slot 4, and Reload ends the table at slot 41. A method
    // inserted or moved shifts the later slots under callers already built.
    STDMETHOD(get_URL)(BSTR* url) = 0;
    STDMETHOD(put_URL)(BSTR url) = 0;
    STDMETHOD(get_Picture)(IDispatch** picture) = 0;
    STDMETHOD(put_Picture)(IDispatch* picture) = 0;
    STDMETHOD(get_SaveLink)(BOOL* on) = 0;
    STDMETHOD(put_SaveLink)(BOOL on) = 0;
    STDMETHOD(get_Stretch)(BOOL* on) = 0;
    STDMETHOD(put_Stretch)(BOOL on) = 0;
    STDMETHOD(get_Tile)(BOOL* on) = 0;
    STDMETHOD(put_Tile)(BOOL on) = 0;
    STDMETHOD(get_Transparent)(BOOL* on) = 0;
    STDMETHOD(put_Transparent)(BOOL on) = 0;
    STDMETHOD(get_TransparentColor)(OLE_COLOR* color) = 0;
    STDMETHOD(put_TransparentColor)(OLE_COLOR color) = 0;
    STDMETHOD(get_Visible)(BOOL* on) = 0;
    STDMETHOD(put_Visible)(BOOL on) = 0;
    STDMETHOD(get_BlinkInterval)(long* interval) = 0;
    STDMETHOD(put_BlinkInterval)(long interval) = 0;
    STDMETHOD(get_AnimateInterval)(long* interval) = 0;
    STDMETHOD(put_AnimateInterval)(long interval) = 0;
    STDMETHOD(get_ReverseAnimation)(BOOL* on) = 0;
    STDMETHOD(put_ReverseAnimation)(BOOL on) = 0;
    STDMETHOD(get_AnimateRows)(long* rows) = 0;
    STDMETHOD(put_AnimateRows)(long rows) = 0;
    STDMETHOD(get_AnimateColumns)(long* columns) = 0;
    STDMETHOD(put_AnimateColumns)(long columns) = 0;
    STDMETHOD(get_Color)(OLE_COLOR* color) = 0;
    STDMETHOD(put_Color)(OLE_COLOR color) = 0;
    STDMETHOD(get_Substitute)(BOOL* on) = 0;
    STDMETHOD(put_Substitute)(BOOL on) = 0;
    STDMETHOD(get_FlipH)(BOOL* on) = 0;
    STDMETHOD(put_FlipH)(BOOL on) = 0;
    STDMETHOD(get_FlipV)(BOOL* on) = 0;
    STDMETHOD(put_FlipV)(BOOL on) = 0;
    STDMETHOD(get_Tolerance)(long* tolerance) = 0;
    STDMETHOD(put_Tolerance)(long tolerance) = 0;
    STDMETHOD(get_SubstituteColor)(OLE_COLOR* color) = 0;
    STDMETHOD(put_SubstituteColor)(OLE_COLOR color) = 0;
    STDMETHOD(Reload)() = 0;
};
