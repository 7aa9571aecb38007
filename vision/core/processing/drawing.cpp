// Burning lines, rectangles, ovals and text into the pixels of an image.
#include "framework/errors/errors.h"
#include "vision/core/binding/vision_library.h"
#include "vision/core/control/method_frame.h"
#include "vision/core/errors/vision_errors.h"
#include "vision/core/parameters/parameters.h"
#include "vision/core/shapes/shape_faces.h"

namespace {

// Checks and converts the arguments of the control's drawing methods, opens the two images and
// passes them to the library, whose result goes back through vision.Finish. Lines meet in
// DrawLineCommon, rectangles and ovals in DrawShapeCommon, and both check the mode before they
// touch an image. The older forms take plain coordinates and first refuse colour images; the newer
// ones take shape objects and leave image types to the library. The text methods call the library
// themselves. Throughout, the source is opened for reading before the destination is opened for
// writing. The tables at the end declare the enumerations and tie the functions to their public
// names.
constexpr int32_t kShapeRectangle = 1;
// Both shape constants go unchanged to tavoDrawShapeOnImage, so their numbers belong to the
// library's interface and cannot be renumbered here alone.
constexpr int32_t kShapeOval = 2;

// The static_cast checks nothing at run time: it relies on ShapeFromDispatchArg being given the
// runtime class of the same Face. The result is a reference, so the argument object has to stay
// alive while a caller such as DrawLine2 still reads from it.
template <class Face>
const auto& ShapeData(IDispatch* argument, const char* progId) {
    auto* face = static_cast<Face*>(ShapeFromDispatchArg(argument, RuntimeClassOf<Face>(), progId));
    return face->Shape().Data();
}

// TavoRect is filled in the order top, left, height, width. Each value is rounded by itself, so
// the far edge can differ from the rounded true edge: left 10.4 and width 5.4 become 10 and 5,
// which end at 15, although 15.8 would round to 16.
TavoRect RectOf(const TavoRectangle& r) {
    return TavoRect{static_cast<int32_t>(RoundFloatToLong(r.top)), static_cast<int32_t>(RoundFloatToLong(r.left)),
                    static_cast<int32_t>(RoundFloatToLong(r.height)), static_cast<int32_t>(RoundFloatToLong(r.width))};
}

// Each coordinate is rounded on its own, so 3.7, 8.2 becomes 4, 8. DrawLine2 uses this for both
// ends of a line and DrawText2 for the origin of the text.
TavoIntegerPoint PointOf(const TavoPoint& p) {
    return {static_cast<int32_t>(RoundFloatToLong(p.x)), static_cast<int32_t>(RoundFloatToLong(p.y))};
}

// The older forms refuse colour images themselves; FALSE after the refusal or a failed query.
BOOL IsGreySource(const TavoImage* source) {
    int32_t type = 0;
    // No error is set here when the query fails, so the callers then report whatever the library
    // recorded. For a refused type the error is set below, before returning, because the callers
    // fetch it with GetLastVisionError.
    if (!tavoGetImageType(source, &type)) return FALSE;
    // Just these two types are refused. Any other, kTavoImageRGBU64 included, passes and is left
    // to the library to accept or reject.
    if (type == kTavoImageRGB32 || type == kTavoImageHSL32) {
        tavoSetError(kLibraryTypeNotHandled, nullptr);
        return FALSE;
    }
    return TRUE;
}

BOOL DrawLineCommon(IDispatch* sourceImage, IDispatch* destImage, TavoIntegerPoint start, TavoIntegerPoint end,
                    long mode, Optional grayLevel) {
    // The limits are the first and last values of kDrawModes, so -1 and 4 raise an error. The test
    // runs before the images are opened, and a new mode needs the limit raised both here and in
    // DrawShapeCommon.
    if (mode < 0 || mode > 3) RaiseError(kScodeWrongObject, kStrValueNotInEnumeration);
    // The raw pointers below are obtained from these two wrappers, which therefore stay in scope
    // until the library call has returned.
    RkTavoBufferPtr source(sourceImage);
    RkTavoDestBufferPtr dest(destImage);
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    // A grey level left out counts as 0. It is passed on in every mode, although kDrawModes
    // describes a given value for modes 0 and 1 only.
    const float value = grayLevel.GetFloat(0.0f);
    // The library takes the destination first and the source second, the reverse of this
    // function's own parameters.
    return tavoDrawLineOnImage(to, from, mode, start, end, value);
}

// An oval is described by a rectangle as well, so `shape` is all that separates the two kinds of
// call.
BOOL DrawShapeCommon(IDispatch* sourceImage, IDispatch* destImage, TavoRect rectangle, long mode, int32_t shape,
                     Optional grayLevel) {
    if (mode < 0 || mode > 3) RaiseError(kScodeWrongObject, kStrValueNotInEnumeration);
    RkTavoBufferPtr source(sourceImage);
    RkTavoDestBufferPtr dest(destImage);
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    const float value = grayLevel.GetFloat(0.0f);
    return tavoDrawShapeOnImage(to, from, rectangle, mode, shape, value);
}

long DrawLine(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, long x1, long y1, long x2, long y2,
              short mode, Optional grayLevel) {
    RkTavoBufferPtr source(sourceImage);
    // The source is opened here for the type test alone; DrawLineCommon opens it again through its
    // own wrapper. As the mode is checked there, a colour image with mode 7 gets the refusal of
    // its type and not the error about the mode.
    if (!IsGreySource(source.OpenForReading())) return vision.HandleError(GetLastVisionError());
    return vision.Finish(
        DrawLineCommon(sourceImage, destImage, tavoMakePoint(x1, y1), tavoMakePoint(x2, y2), mode, grayLevel));
}

long DrawLine2(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, IDispatch* line, long mode,
               Optional grayLevel) {
    // The line object is resolved before the mode is checked and before either image is opened, so
    // a wrong shape argument is reported first.
    const TavoLine& data = ShapeData<COleRkTavoLine>(line, "RkTavoLine");
    return vision.Finish(
        DrawLineCommon(sourceImage, destImage, PointOf(data.start), PointOf(data.end), mode, grayLevel));
}

// Worker of DrawRect and DrawOval, which differ only in the constant they pass as `shape`.
long DrawBox(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, long left, long top, long width,
             long height, short mode, Optional grayLevel, int32_t shape) {
    RkTavoBufferPtr source(sourceImage);
    if (!IsGreySource(source.OpenForReading())) return vision.HandleError(GetLastVisionError());
    // The order changes here: the arguments come as left, top, width, height, but TavoRect wants
    // top, left, height, width. Left 10, top 20, width 30, height 40 becomes {20, 10, 40, 30}.
    const TavoRect rectangle{static_cast<int32_t>(top), static_cast<int32_t>(left), static_cast<int32_t>(height),
                             static_cast<int32_t>(width)};
    return vision.Finish(DrawShapeCommon(sourceImage, destImage, rectangle, mode, shape, grayLevel));
}

long DrawRect(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, long left, long top, long width,
              long height, short mode, Optional grayLevel) {
    return DrawBox(vision, sourceImage, destImage, left, top, width, height, mode, grayLevel, kShapeRectangle);
}

long DrawOval(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, long left, long top, long width,
              long height, short mode, Optional grayLevel) {
    return DrawBox(vision, sourceImage, destImage, left, top, width, height, mode, grayLevel, kShapeOval);
}

long DrawRect2(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, IDispatch* rectangle, long mode,
               Optional grayLevel) {
    // RectOf returns integers by value, so nothing refers to the shape object any more once the
    // drawing starts.
    const TavoRect r = RectOf(ShapeData<COleRkTavoRectangle>(rectangle, "RkTavoRectangle"));
    return vision.Finish(DrawShapeCommon(sourceImage, destImage, r, mode, kShapeRectangle, grayLevel));
}

long DrawOval2(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, IDispatch* oval, long mode,
               Optional grayLevel) {
    // RectOf accepts this too, so the data of an oval has to be, or convert to, a TavoRectangle:
    // the frame that the oval fills.
    const TavoRect r = RectOf(ShapeData<COleRkTavoOval>(oval, "RkTavoOval"));
    return vision.Finish(DrawShapeCommon(sourceImage, destImage, r, mode, kShapeOval, grayLevel));
}

long DrawText(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, long x, long y, short fillMode,
              const std::string& font, long size, short style, short alignment, const std::string& text, long* width) {
    // The limits for the fill mode and the alignment are the last values of kTextFillModes and
    // kTextAlignments and have to grow with them. All three checks run before an image is opened.
    CheckEnumeration(fillMode, 0, 4);
    CheckEnumeration(style, 0, 15);
    CheckEnumeration(alignment, 0, 2);
    // The width is written through this pointer after the drawing, so null is refused before the
    // destination can change.
    if (!width) RaiseIllegal();
    RkTavoBufferPtr source(sourceImage);
    RkTavoDestBufferPtr dest(destImage);
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    int32_t measured = 0;
    // The library wants the alignment before the fill mode, while this method takes the fill mode
    // first; all of them are integers, so the compiler would not notice a swap.
    const int32_t result =
        tavoPrivDrawText(to, from, text.c_str(), x, y, font.c_str(), size, style, alignment, fillMode, &measured, 0);
    // The library measures into an int32_t of its own because the caller's variable is a long.
    // After a failure the caller's width keeps its old value.
    if (result) *width = measured;
    return vision.Finish(result);
}

long DrawText2(CTavoVisionCtrl& vision, IDispatch* sourceImage, IDispatch* destImage, IDispatch* origin,
               IDispatch* textOptions, const std::string& text, long* width, Optional invert) {
    if (!width) RaiseIllegal();
    RkTavoBufferPtr source(sourceImage);
    RkTavoDestBufferPtr dest(destImage);
    const TavoImage* from = source.OpenForReading();
    TavoImage* to = dest.OpenForWriting();
    // The origin and the text options are resolved once both images are open, unlike the line in
    // DrawLine2, so a bad image is reported before a bad origin.
    const TavoPoint& at = ShapeData<COleRkTavoPoint>(origin, "RkTavoPoint");
    auto* options = static_cast<COleRkTavoTextOptions*>(
        ObjectFromDispatchArg(textOptions, RuntimeClassOf<COleRkTavoTextOptions>(), "RkTavoTextOptions", TRUE));
    // Any true value becomes exactly 1, and a missing Invert becomes 0.
    const int32_t inverted = invert.GetBool(FALSE) ? 1 : 0;
    const TavoIntegerPoint p = PointOf(at);
    int32_t measured = 0;
    // Here the source comes first and the destination second, opposite to tavoPrivDrawText. The
    // options go by address, so their object has to live through the call; font, size and style
    // have no arguments of their own in this form.
    const int32_t result =
        tavoPrivDrawText2(from, to, text.c_str(), p.x, p.y, &options->Options(), inverted, &measured);
    if (result) *width = measured;
    return vision.Finish(result);
}

// These numbers reach the library unchanged as the mode, so they are part of its interface as well
// as of the control's.
const automation::Enumeration kDrawModes("RkTavoDrawModes",
                                         {{"rktavoDrawModeFrame", 0, "The outline in the given value."},
                                          {"rktavoDrawModePaint", 1, "Outline and interior in the given value."},
                                          {"rktavoDrawModeInvFrame", 2, "The outline with the inverse of the pixels."},
                                          {"rktavoDrawModeInvPaint", 3, "Outline and interior inverted."}},
                                         "How the drawing methods draw.");

const automation::Enumeration kTextFillModes("RkTavoTextFillModes",
                                             {{"rktavoFillModeWhite", 0, "White text."},
                                              {"rktavoFillModeBlack", 1, "Black text."},
                                              {"rktavoFillModeInverted", 2, "The pixels under the text inverted."},
                                              {"rktavoFillModeBlackOnWhite", 3, "Black text on a white box."},
                                              {"rktavoFillModeWhiteOnBlack", 4, "White text on a black box."}},
                                             "How DrawText fills the text.");
const automation::Enumeration kTextAlignments("RkTavoTextAlignments",
                                              {{"rktavoTextAlignmentLeft", 0, "The point is the text's left end."},
                                               {"rktavoTextAlignmentCenter", 1, "The point is the text's centre."},
                                               {"rktavoTextAlignmentRight", 2, "The point is the text's right end."}},
                                              "Alignments of DrawText.");

// The parameter text of each entry follows the function's own parameters in order, without the
// leading `vision`; brackets mark the Optional ones. A change to a signature has to be repeated in
// its text.
const automation::MemberContribution kDrawingMethods(
    kVisionControlName,
    {
        automation::Method(54, "DrawLine", &DrawLine,
                           "SourceImage As RkTavoImage, DestImage As RkTavoImage, X1, Y1, X2, Y2, "
                           "DrawMode As RkTavoDrawModes, [GrayLevel]",
                           "Obsolete - Use DrawLine2 instead.Draws a line into an image."),
        automation::Method(55, "DrawRect", &DrawRect,
                           "SourceImage As RkTavoImage, DestImage As RkTavoImage, Left, Top, Width, Height, "
                           "DrawMode As RkTavoDrawModes, [GrayLevel]",
                           "Obsolete - Use DrawRect2 instead.Draws a rectangle into an image."),
        automation::Method(56, "DrawOval", &DrawOval,
                           "SourceImage As RkTavoImage, DestImage As RkTavoImage, Left, Top, Width, Height, "
                           "DrawMode As RkTavoDrawModes, [GrayLevel]",
                           "Obsolete - Use DrawOval2 instead.Draws an oval into an image."),
        automation::Method(
            98, "DrawText", &DrawText,
            "SourceImage As RkTavoImage, DestImage As RkTavoImage, X, Y, FillMode As RkTavoTextFillModes, "
            "Font, Size, Style As RkTavoTextStyles, Alignment As RkTavoTextAlignments, Text, Width",
            "Obsolete - Use DrawText2 instead.Draws text into an image."),
        automation::Method(245, "DrawLine2", &DrawLine2,
                           "SourceImage As RkTavoImage, DestImage As RkTavoImage, Line As RkTavoLine, "
                           "DrawMode As RkTavoDrawModes, [GrayLevel]",
                           "Draws a line into an image."),
        automation::Method(246, "DrawRect2", &DrawRect2,
                           "SourceImage As RkTavoImage, DestImage As RkTavoImage, Rectangle As RkTavoRectangle, "
                           "DrawMode As RkTavoDrawModes, [GrayLevel]",
                           "Draws a rectangle into an image."),
        automation::Method(247, "DrawOval2", &DrawOval2,
                           "SourceImage As RkTavoImage, DestImage As RkTavoImage, Oval As RkTavoOval, "
                           "DrawMode As RkTavoDrawModes, [GrayLevel]",
                           "Draws an oval into an image."),
        automation::Method(255, "DrawText2", &DrawText2,
                           "SourceImage As RkTavoImage, DestImage As RkTavoImage, Origin As RkTavoPoint, "
                           "TextOptions As RkTavoTextOptions, Text, Width, [Invert]",
                           "Draws text into an image."),
    });

}  // namespace
