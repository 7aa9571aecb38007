// The automation face of a draw object and its image, reached only through data binding: the
// picture, its URL, stretching, tiling, transparency, animation frames, blinking, colour substitution
// and flips. Besides IDispatch it offers a custom interface whose methods turn errors into error
// information and E_FAIL.
#pragma once

#include <memory>

#include "framework/automation/face.h"

class CRkDrawObj;
class CRkPictImage;

class COleImageDisp : public COleDisp {
    RK_DECLARE_CLASS(COleImageDisp)
  public:
    COleImageDisp();
    ~COleImageDisp() override;
    // The face of the draw object for the control, found or made, with tag -1; one reference.
    static IDispatch* FindOrCreate(CRkModelHost* control, CRkDrawObj* object, CRkObject* extra);

    std::string GetURL();
    void SetURL(const std::string& url);
    IDispatch* GetPicture();
    void SetPicture(IDispatch* picture);
    BOOL GetSaveLink() { return GetPictureOption(kSaveLink); }
    void SetSaveLink(BOOL on) { SetPictureOption(kSaveLink, on); }
    BOOL GetStretch() { return GetPictureOption(kStretch); }
    void SetStretch(BOOL on) { SetPictureOption(kStretch, on); }
    BOOL GetTile() { return GetPictureOption(kTile); }
    void SetTile(BOOL on) { SetPictureOption(kTile, on); }
    BOOL GetTransparent() { return GetPictureOption(kTransparent); }
    void SetTransparent(BOOL on) { SetPictureOption(kTransparent, on); }
    unsigned long GetTransparentColor();
    void SetTransparentColor(unsigned long color);
    void Reload();
    BOOL GetVisible();
    void SetVisible(BOOL on);
    long GetBlinkInterval();
    void SetBlinkInterval(long interval);
    long GetAnimateInterval();
    void SetAnimateInterval(long interval);
    BOOL GetReverseAnimation();
    void SetReverseAnimation(BOOL on);
    long GetAnimateRows();
    void SetAnimateRows(long rows);
    long GetAnimateColumns();
    void SetAnimateColumns(long columns);
    unsigned long GetColor();
    void SetColor(unsigned long color);
    BOOL GetSubstitute() { return GetPictureOption(kSubstitute); }
    void SetSubstitute(BOOL on) { SetPictureOption(kSubstitute, on); }
    BOOL GetFlipH() { return GetPictureOption(kFlipH); }
    void SetFlipH(BOOL on) { SetPictureOption(kFlipH, on); }
    BOOL GetFlipV() { return GetPictureOption(kFlipV); }
    void SetFlipV(BOOL on) { SetPictureOption(kFlipV, on); }
    long GetTolerance();
    void SetTolerance(long tolerance);
    unsigned long GetSubstituteColor();
    void SetSubstituteColor(unsigned long color);

  protected:
    void* GetInterface(REFIID iid) override;

  private:
    enum PictureOption : unsigned long {
        kStretch = 0x100,
        kSaveLink = 0x200,
        kTransparent = 0x800,
        kTile = 0x1000,
        kFlipH = 0x2000,
        kFlipV = 0x4000,
        kSubstitute = 0x20000,
    };
    CRkDrawObj& DrawObject();
    // The image as a picture; raises "This property or method does not apply to this image object."
    // for any other image.
    CRkPictImage& Picture();
    BOOL GetPictureOption(unsigned long option);
    void SetPictureOption(unsigned long option, BOOL on);
    struct XImage;
    std::unique_ptr<XImage> m_xImage;
};

extern const IID IID_IRkImageDisp;

// The custom interface: gets and puts in the order of the dispatch ids (without Reload), then Reload.
struct IRkImageDisp : IUnknown {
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
