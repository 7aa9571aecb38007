// A property exchange: saving or loading a control's properties by name. Three forms:
//  - reset: a load in which every property takes its default;
//  - property bag: by name, through the host's IPropertyBag (values may come back as text);
//  - archive: positional little-endian binary, written to or read from a stream.
// The archive format is written down in docs/persistence.md.
#pragma once

#include "platform/windows_headers.h"

class CPropExchange {
  public:
    virtual ~CPropExchange() = default;
    bool IsLoading() const { return m_loading; }
    DWORD GetVersion() const { return m_version; }
    void SetVersion(DWORD version) { m_version = version; }

    // Exchanges one value. `vt` is VT_I2, VT_UI2, VT_I4, VT_UI4, VT_R4, VT_R8, VT_BOOL (a BOOL) or
    // VT_BSTR (a std::string). `defaultValue` may be null: a missing value then fails the load.
    // Returns false when the value could not be saved or loaded.
    virtual bool ExchangeProp(const char* name, VARTYPE vt, void* value, const void* defaultValue) = 0;
    virtual bool ExchangeBlobProp(const char* name, std::vector<BYTE>& blob) = 0;
    // A load whose control header (version, extent, stock properties) must be there: a style file's.
    // Its header failing to load fails the load, where a stream or a bag falls back to defaults.
    virtual bool RequiresHeader() const { return false; }

  protected:
    explicit CPropExchange(bool loading) : m_loading(loading) {}
    bool m_loading;
    DWORD m_version = 0;
};

// The platform's plain exchange calls: true on success.
bool PX_Long(CPropExchange* exchange, const char* name, long& value);
bool PX_Long(CPropExchange* exchange, const char* name, long& value, long defaultValue);
bool PX_ULong(CPropExchange* exchange, const char* name, unsigned long& value, unsigned long defaultValue);
bool PX_Short(CPropExchange* exchange, const char* name, short& value, short defaultValue);
bool PX_UShort(CPropExchange* exchange, const char* name, unsigned short& value, unsigned short defaultValue);
bool PX_Float(CPropExchange* exchange, const char* name, float& value, float defaultValue);
bool PX_Double(CPropExchange* exchange, const char* name, double& value, double defaultValue);
bool PX_Bool(CPropExchange* exchange, const char* name, BOOL& value, BOOL defaultValue);
bool PX_String(CPropExchange* exchange, const char* name, std::string& value);
bool PX_String(CPropExchange* exchange, const char* name, std::string& value, const std::string& defaultValue);
// A block of bytes: on load the stored bytes replace the vector's contents.
bool PX_Blob(CPropExchange* exchange, const char* name, std::vector<BYTE>& blob);

class CResetPropExchange : public CPropExchange {
  public:
    CResetPropExchange() : CPropExchange(true) {}
    bool ExchangeProp(const char* name, VARTYPE vt, void* value, const void* defaultValue) override;
    bool ExchangeBlobProp(const char* name, std::vector<BYTE>& blob) override;
};

class CPropbagPropExchange : public CPropExchange {
  public:
    // `saveAll`: write values that equal their defaults too.
    CPropbagPropExchange(IPropertyBag* bag, IErrorLog* log, bool loading, bool saveAll = false);
    bool ExchangeProp(const char* name, VARTYPE vt, void* value, const void* defaultValue) override;
    bool ExchangeBlobProp(const char* name, std::vector<BYTE>& blob) override;

  private:
    IPropertyBag* m_bag;
    IErrorLog* m_log;
    bool m_saveAll;
};

// Where an archive's bytes go or come from.
class CArchiveMedium {
  public:
    virtual bool Read(void* data, size_t size) = 0;  // false on a short read
    virtual bool Write(const void* data, size_t size) = 0;

  protected:
    ~CArchiveMedium() = default;
};

class CMemoryArchive : public CArchiveMedium {
  public:
    CMemoryArchive() = default;
    explicit CMemoryArchive(std::vector<BYTE> bytes) : m_bytes(std::move(bytes)) {}
    bool Read(void* data, size_t size) override;
    bool Write(const void* data, size_t size) override;
    const std::vector<BYTE>& Bytes() const { return m_bytes; }
    size_t Position() const { return m_position; }

  private:
    std::vector<BYTE> m_bytes;
    size_t m_position = 0;
};

class CStreamArchive : public CArchiveMedium {
  public:
    explicit CStreamArchive(IStream* stream) : m_stream(stream) {}
    bool Read(void* data, size_t size) override;
    bool Write(const void* data, size_t size) override;

  private:
    IStream* m_stream;
};

class CArchivePropExchange : public CPropExchange {
  public:
    CArchivePropExchange(CArchiveMedium* medium, bool loading, bool requireHeader = false)
        : CPropExchange(loading), m_medium(medium), m_requireHeader(requireHeader) {}
    bool ExchangeProp(const char* name, VARTYPE vt, void* value, const void* defaultValue) override;
    bool ExchangeBlobProp(const char* name, std::vector<BYTE>& blob) override;
    bool RequiresHeader() const override { return m_requireHeader && m_loading; }
    // Stored strings and blobs longer than this fail the load.
    static constexpr uint32_t kMaxStoredLength = 64u << 20;
    static constexpr uint32_t kUtf8StoredText = 0x80000000u;  // in a stored text's length: UTF-8 follows

  private:
    bool ExchangeBytes(void* data, size_t size);
    CArchiveMedium* m_medium;
    bool m_requireHeader;
};
