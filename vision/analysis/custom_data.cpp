// Custom data in an image's vision information: strings and custom-data objects under text keys.
#include <memory>
#include <string>

#include "platform/automation/strings.h"
#include "vision/analysis/record_faces.h"

using automation::Method;

namespace {

// A key or a text as the library takes it: the bytes of the multibyte string, zero-terminated.
std::string Bytes(const std::string& text) { return std::string(text.c_str()); }

// A library block freed at the end of its scope.
struct LibraryBlock {
    void* block;
    ~LibraryBlock() { tavoDispose(block); }
};

long WriteCustomStringData(CTavoVisionCtrl& vision, IDispatch* destImage, const std::string& key,
                           const std::string& data) {
    RkTavoDestBufferPtr dest(destImage);
    TavoImage* image = dest.OpenForWriting();
    const std::string keyBytes = Bytes(key), dataBytes = Bytes(data);
    return vision.Finish(
        tavoWriteCustomData(image, keyBytes.c_str(), dataBytes.data(), static_cast<uint32_t>(dataBytes.size())));
}

long WriteCustomData(CTavoVisionCtrl& vision, IDispatch* destImage, const std::string& key, IDispatch* data) {
    RkTavoDestBufferPtr dest(destImage);
    TavoImage* image = dest.OpenForWriting();
    CRkTavoData& model = FaceArgument<COleRkTavoData>(data, "RkTavoData").Data();
    const std::string keyBytes = Bytes(key);
    uint32_t size = 0;
    std::unique_ptr<unsigned char[]> block(model.Flatten(&size));
    return vision.Finish(tavoWriteCustomData(image, keyBytes.c_str(), block.get(), size));
}

long ReadCustomStringData(CTavoVisionCtrl& vision, IDispatch* sourceImage, const std::string& key, BSTR* data) {
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* image = source.OpenForReading();
    const std::string keyBytes = Bytes(key);
    uint32_t size = 0;
    LibraryBlock found{tavoReadCustomData(image, keyBytes.c_str(), &size)};
    if (!found.block && tavoGetLastError() != 0) {
        if (data) {
            SysFreeString(*data);
            *data = nullptr;
        }
        RaiseVisionError(GetLastVisionError());
    }
    const std::string text(static_cast<const char*>(found.block), found.block ? size : 0);
    if (data) {
        SysFreeString(*data);
        *data = AllocBstr(text);
    }
    return 0;
}

long ReadCustomData(CTavoVisionCtrl& vision, IDispatch* sourceImage, const std::string& key, IDispatch* data) {
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* image = source.OpenForReading();
    CRkTavoData& model = FaceArgument<COleRkTavoData>(data, "RkTavoData").Data();
    const std::string keyBytes = Bytes(key);
    uint32_t size = 0;
    LibraryBlock found{tavoReadCustomData(image, keyBytes.c_str(), &size)};
    if (!found.block) {
        model.Clear();
        return vision.HandleError(GetLastVisionError());
    }
    const int32_t status = model.Unflatten(static_cast<const unsigned char*>(found.block), size);
    if (status) RaiseVisionError(status);
    return 0;
}

long RemoveCustomData(CTavoVisionCtrl& vision, IDispatch* destImage, const std::string& key) {
    RkTavoDestBufferPtr dest(destImage);
    TavoImage* image = dest.OpenForWriting();
    const std::string keyBytes = Bytes(key);
    if (!tavoRemoveCustomData(image, keyBytes.c_str())) RaiseVisionError(GetLastVisionError());
    return 0;
}

long EnumerateCustomKeys(CTavoVisionCtrl& vision, IDispatch* sourceImage, VARIANT* keys) {
    RkTavoBufferPtr source(sourceImage);
    const TavoImage* image = source.OpenForReading();
    if (!keys) RaiseIllegal();
    ResetVariantType(keys, VT_NULL);
    int32_t count = 0;
    char** found = tavoEnumerateCustomKeys(image, &count);
    if (!found) RaiseVisionError(GetLastVisionError());
    LibraryBlock block{found};
    if (count == 0) return vision.HandleError(GetLastVisionError());
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(count));
    if (!array) ThrowMemoryException();
    for (LONG i = 0; i < count; ++i) {
        BSTR text = AllocBstr(found[i]);
        SafeArrayPutElement(array, &i, text);
        SysFreeString(text);
    }
    VariantClear(keys);
    keys->vt = VT_ARRAY | VT_BSTR;
    keys->parray = array;
    return 0;
}

const automation::MemberContribution kCustomDataMethods(
    kVisionControlName,
    {
        Method(320, "WriteCustomStringData", &WriteCustomStringData, "DestImage As RkTavoImage, Key, Data",
               "Associates a string with a keyname in an image."),
        Method(321, "ReadCustomStringData", &ReadCustomStringData, "SourceImage As RkTavoImage, Key, Data",
               "Reads a string from a keyname in an image."),
        Method(332, "WriteCustomData", &WriteCustomData, "DestImage As RkTavoImage, Key, Data As RkTavoData",
               "Associates user data with a keyname in an image."),
        Method(333, "ReadCustomData", &ReadCustomData, "SourceImage As RkTavoImage, Key, Data As RkTavoData",
               "Reads user data from a keyname in an image."),
        Method(334, "RemoveCustomData", &RemoveCustomData, "DestImage As RkTavoImage, Key",
               "Removes all data associated with a keyname from an image."),
        Method(335, "EnumerateCustomKeys", &EnumerateCustomKeys, "SourceImage As RkTavoImage, Keys",
               "Retrieves all keynames from an image."),
    });

}  // namespace
