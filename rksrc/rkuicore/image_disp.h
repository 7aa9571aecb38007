// The automation face of a draw object and its image, reached only through data binding: the
// picture, its URL, stretching, tiling, transparency, animation frames, blinking, colour substitution
// and flips. Besides IDispatch it offers a custom interface whose methods turn errors into error
// information and E_FAIL.
#pragma once

#include <memory>

#include "framework/automation/face.h"
#include "rksrc/rkuicore/image_disp_interface.h"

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
