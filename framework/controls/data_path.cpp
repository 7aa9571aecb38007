#include "framework/controls/data_path.h"

#include <urlmon.h>

#include <cstring>

#include "framework/controls/model_control.h"
#include "framework/objects/rk_object.h"
#include "platform/automation/com_object.h"
#include "platform/automation/module_state.h"
#include "platform/automation/strings.h"

namespace {
constexpr DWORD kReadChunk = 4096;
}

// What the moniker reports to. It keeps the module loaded while the system holds it, and forgets its
// path when the path goes first.
class CRkDataPath::Callback : public CComObjectOf<IBindStatusCallback, &IID_IBindStatusCallback> {
  public:
    explicit Callback(CRkDataPath* path) : m_path(path) {}
    void Forget() {
        m_path = nullptr;
        if (m_binding) m_binding->Abort();
    }

    STDMETHODIMP OnStartBinding(DWORD, IBinding* binding) override {
        if (m_binding) m_binding->Release();
        m_binding = binding;
        if (m_binding) m_binding->AddRef();
        if (!m_path) m_binding->Abort();
        return S_OK;
    }
    STDMETHODIMP GetPriority(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP OnLowResource(DWORD) override { return S_OK; }
    STDMETHODIMP OnProgress(ULONG, ULONG, ULONG, LPCWSTR) override { return S_OK; }
    STDMETHODIMP OnStopBinding(HRESULT result, LPCWSTR) override {
        if (m_binding) std::exchange(m_binding, nullptr)->Release();
        AddRef();  // the path may release the last other reference
        if (CRkDataPath* path = std::exchange(m_path, nullptr)) {
            try {
                path->OnStop(result);
            } catch (...) {
                // Nothing leaves a callback of the system.
            }
        }
        Release();
        return S_OK;
    }
    STDMETHODIMP GetBindInfo(DWORD* flags, BINDINFO* info) override {
        if (!flags || !info) return E_INVALIDARG;
        *flags = BINDF_ASYNCHRONOUS | BINDF_ASYNCSTORAGE | BINDF_PULLDATA | BINDF_GETNEWESTVERSION;
        const ULONG size = info->cbSize;
        ZeroMemory(info, size);
        info->cbSize = size;
        info->dwBindVerb = BINDVERB_GET;
        return S_OK;
    }
    STDMETHODIMP OnDataAvailable(DWORD flags, DWORD, FORMATETC*, STGMEDIUM* medium) override {
        if (!m_path || !medium || medium->tymed != TYMED_ISTREAM || !medium->pstm) return S_OK;
        AddRef();
        try {
            m_path->OnData(medium->pstm, flags);
        } catch (...) {
        }
        Release();
        return S_OK;
    }
    STDMETHODIMP OnObjectAvailable(REFIID, IUnknown*) override { return S_OK; }

  private:
    CRkDataPath* m_path;
    IBinding* m_binding = nullptr;
};

CRkDataPath::CRkDataPath() = default;

CRkDataPath::~CRkDataPath() {
    ResetData();
    DetachTarget();
}

void CRkDataPath::SetTarget(CRkObject* target) {
    CRkObject* previous = std::exchange(m_target, target);
    if (previous) previous->Release();
}

void CRkDataPath::DetachTarget() {
    if (m_target) std::exchange(m_target, nullptr)->Release();
}

BOOL CRkDataPath::Open() {
    m_opening = TRUE;
    m_stopped = FALSE;
    m_complete = FALSE;
    ResetData();
    IMoniker* moniker = nullptr;
    IBindCtx* context = nullptr;
    IStream* stream = nullptr;
    m_callback = new Callback(this);
    HRESULT hr = CreateURLMonikerEx(nullptr, WideFromUtf8(m_path).c_str(), &moniker, URL_MK_UNIFORM);
    if (SUCCEEDED(hr)) hr = CreateAsyncBindCtx(0, m_callback, nullptr, &context);
    if (SUCCEEDED(hr)) hr = moniker->BindToStorage(context, nullptr, IID_IStream, reinterpret_cast<void**>(&stream));
    if (stream) stream->Release();
    if (context) context->Release();
    if (moniker) moniker->Release();
    m_opening = FALSE;
    if (FAILED(hr)) {
        ResetData();
        m_stopped = TRUE;
    }
    return SUCCEEDED(hr);
}

void CRkDataPath::ResetData() {
    if (Callback* callback = std::exchange(m_callback, nullptr)) {
        callback->Forget();
        callback->Release();
    }
    m_data.clear();
    m_complete = FALSE;
}

void CRkDataPath::OnData(IStream* stream, DWORD flags) {
    BYTE chunk[kReadChunk];
    for (;;) {
        ULONG read = 0;
        const HRESULT hr = stream->Read(chunk, sizeof chunk, &read);
        if (read) m_data.insert(m_data.end(), chunk, chunk + read);
        if (hr != S_OK || read == 0) break;
    }
    if ((flags & BSCF_LASTDATANOTIFICATION) && !m_complete) {
        m_complete = TRUE;
        if (m_control) m_control->OnDataPathComplete(this, m_target, m_userValue);
    }
}

void CRkDataPath::OnStop(HRESULT result) {
    // The callback holds itself for the time of this call.
    if (Callback* callback = std::exchange(m_callback, nullptr)) callback->Release();
    if (SUCCEEDED(result) && !m_complete && !m_data.empty()) {
        m_complete = TRUE;
        if (m_control) m_control->OnDataPathComplete(this, m_target, m_userValue);
    }
    m_stopped = TRUE;
    if (m_control) m_control->OnDataPathStopped(this);
}

IStream* CRkDataPath::GetStream() const {
    if (m_data.empty()) return nullptr;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, m_data.size());
    if (!memory) return nullptr;
    if (void* bytes = GlobalLock(memory)) {
        std::memcpy(bytes, m_data.data(), m_data.size());
        GlobalUnlock(memory);
    }
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(memory, TRUE, &stream))) {
        GlobalFree(memory);
        return nullptr;
    }
    return stream;
}
