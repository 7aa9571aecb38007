// The images that drawn GUI objects show: an OLE picture or a built-in image (natural size, stretched
// or tiled, with one transparent colour, as a grid of animation frames, and metafiles mirrored and
// recoloured), or a text in a font. Every setter reports its change to the image's notification target
// by the dispatch id of the matching property of the image's automation face.
#pragma once

#include <string>

#include "framework/objects/control_object.h"
#include "rksrc/rkuicore/dc_drawable.h"

class CDrawable;
class CRkFont;
class COleImage;

class CRkImage : public CRkControlObject {
    RK_DECLARE_CLASS(CRkImage)
  public:
    // Types besides the OLE picture types (-1 no picture, 0 none, 1 bitmap, 2 metafile, 3 icon,
    // 4 enhanced metafile).
    static constexpr long kTypeBuiltin = -1000;
    static constexpr long kTypeText = -1001;
    static constexpr long kTypeNoPicture = -1;

    virtual void Draw(CDrawable* drawable, const RECT& rect) = 0;
    virtual long GetType() = 0;
    virtual BOOL IsText() = 0;
    virtual BOOL IsPicture() = 0;
    virtual long GetFrameCount() = 0;
    // The image does not paint every pixel of its rectangle.
    virtual BOOL IsTransparent() = 0;
    virtual BOOL IsBuiltinImage286() = 0;
    virtual void SetForeColor(OLE_COLOR color) {}
    virtual void SetBackColor(OLE_COLOR color) {}
    virtual void SetRect(int left, int top, int right, int bottom) {}
    virtual HPALETTE GetPalette() { return nullptr; }
    virtual BOOL HitTest(POINT point, const RECT& rect) { return FALSE; }

  protected:
    // Tells the notification target: (this image, dispatch id, the new value in the scratch value, -1).
    void Report(long dispid, const VARIANT& value);
};

class CRkPictImage : public CRkImage {
    RK_DECLARE_CLASS(CRkPictImage)
  public:
    enum : unsigned long {
        kOptionStretch = 0x100,
        kOptionSaveLink = 0x200,
        kOptionBuiltin = 0x400,
        kOptionTransparent = 0x800,
        kOptionTile = 0x1000,
        kOptionFlipH = 0x2000,
        kOptionFlipV = 0x4000,
        kOptionLegacy = 0x10000,
        kOptionSubstitute = 0x20000,
    };
    // Dispatch ids of the image's automation properties, by which changes are reported.
    enum : long {
        kIdURL = 1,
        kIdPicture = 2,
        kIdSaveLink = 3,
        kIdStretch = 4,
        kIdTile = 5,
        kIdTransparent = 6,
        kIdTransparentColor = 7,
        kIdRows = 13,
        kIdColumns = 14,
        kIdSubstitute = 16,
        kIdFlipH = 17,
        kIdFlipV = 18,
        kIdTolerance = 19,
        kIdSubstituteColor = 20,
    };
    static constexpr OLE_COLOR kDefaultReplaceColor = 0x808080;
    static constexpr long kDefaultTolerance = 2;
    static constexpr long kBuiltinOwnMeaning = 286;

    CRkPictImage();
    ~CRkPictImage() override;
    void CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) override;
    void Exchange(CPropExchange* exchange, CPersistContext* context) override;
    std::string GetName() override { return "Picture"; }
    BOOL SetOption(unsigned long mask, BOOL on) override;
    void OnDataArrived(CRkDataPath* path, long userValue, BOOL fromStream) override;

    void Draw(CDrawable* drawable, const RECT& rect) override;
    long GetType() override;
    BOOL IsText() override { return FALSE; }
    BOOL IsPicture() override { return TRUE; }
    long GetFrameCount() override;
    BOOL IsTransparent() override;
    BOOL IsBuiltinImage286() override { return IsBuiltin() && m_builtinId == kBuiltinOwnMeaning; }
    void SetForeColor(OLE_COLOR color) override;
    void SetBackColor(OLE_COLOR color) override;
    HPALETTE GetPalette() override;
    BOOL HitTest(POINT point, const RECT& rect) override;

    virtual void SetPictureDispatch(IPictureDisp* picture);
    // The natural size in logical units of the drawable; -1 x -1 for built-in images and metafiles.
    virtual SIZE GetSize(CDrawable* drawable);

    BOOL SetBuiltin(long id);
    IPictureDisp* GetPictureDispatch();  // with a reference, or null
    BOOL IsBuiltin() const { return (GetOptions() & kOptionBuiltin) != 0; }
    long GetBuiltinId() const { return m_builtinId; }
    COleImage* GetBuiltinPicture() const;  // the built-in picture object, or null
    void SetURL(const std::string& url);
    std::string GetURL() const { return m_url; }
    void SetTransparentColor(OLE_COLOR color);
    OLE_COLOR GetTransparentColor() const { return m_transparentColor; }
    void SetRows(long rows);
    void SetCols(long columns);
    long GetRows() const { return m_rows; }
    long GetCols() const { return m_cols; }
    void SetTolerance(long tolerance);
    long GetTolerance() const { return m_tolerance; }
    void SetReplaceColor(OLE_COLOR color);
    OLE_COLOR GetReplaceColor() const { return m_replaceColor; }
    OLE_COLOR GetReplaceWithColor() const { return m_replaceWithColor; }
    long GetCurrentFrame() const { return m_frame; }
    void NextFrame(BOOL reverse);
    void Reload();

    BOOL LoadFromStream(IStream* stream);
    BOOL LoadFromStorage(IStorage* storage);
    BOOL LoadFromFile(const std::string& path);

    // The colour a metafile record's colour becomes while recolouring (Substitute).
    COLORREF ReplaceColor(COLORREF color) const;

  private:
    void SetPicture(IPictureDisp* picture);  // takes a reference of its own
    // Sets the built-in option again while the picture shown is still a built-in one: a reload
    // clears it before the new picture is there, and a download that fails or has not ended yet
    // leaves the built-in picture in place.
    void KeepBuiltinOption();
    void SetImageColor(OLE_COLOR color, bool fore);
    void PlayMetafile(CDCDrawable* drawable, const RECT& device);
    void ExchangePicture(CPropExchange* exchange, CPersistContext* context);
    void ReportBool(long dispid, BOOL on);
    void ReportLong(long dispid, long value);

    IPictureDisp* m_picture = nullptr;  // owned reference
    long m_builtinId = 0;
    std::string m_url;
    OLE_COLOR m_transparentColor = 0x000000;
    long m_frame = 0;
    long m_rows = 1;
    long m_cols = 1;
    OLE_COLOR m_replaceWithColor = kDefaultReplaceColor;
    OLE_COLOR m_replaceColor = kDefaultReplaceColor;
    long m_tolerance = kDefaultTolerance;
    COLORREF m_resolvedReplace = 0;
    COLORREF m_resolvedReplaceWith = 0;
};

class CRkTextImage : public CRkImage {
    RK_DECLARE_CLASS(CRkTextImage)
  public:
    CRkTextImage() = default;
    ~CRkTextImage() override;
    void CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) override;
    void Exchange(CPropExchange* exchange, CPersistContext* context) override;
    std::string GetName() override { return "\"" + m_text + "\""; }

    void Draw(CDrawable* drawable, const RECT& rect) override;
    long GetType() override { return kTypeText; }
    BOOL IsText() override { return TRUE; }
    BOOL IsPicture() override { return FALSE; }
    long GetFrameCount() override { return 0; }
    BOOL IsTransparent() override { return TRUE; }
    BOOL IsBuiltinImage286() override { return FALSE; }

    // Takes over the caller's reference.
    void SetFont(CRkFont* font);
    CRkFont* GetFont() const { return m_font; }
    void SetText(const std::string& text);
    const std::string& GetText() const { return m_text; }

  private:
    CRkFont* m_font = nullptr;  // owned
    std::string m_text;
    long m_style = 0;
    CRotatedTextCache m_cache;
};

// The byte offset of the pen or brush colour that recolouring replaces in a metafile record; 0 for
// other records and for one too short to hold its colour.
size_t RecolouredColorOffset(const METARECORD& record);

// Owns one Windows metafile handle.
class CRkMetafileObject : public CRkObject {
    RK_DECLARE_CLASS(CRkMetafileObject)
  public:
    CRkMetafileObject() = default;
    ~CRkMetafileObject() override;
    HMETAFILE m_metafile = nullptr;
};
