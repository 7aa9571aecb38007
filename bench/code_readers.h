// The vision control with the option and report objects of the two-dimensional code readers, as the
// code benchmarks and the code samples use them.
#pragma once

#include <string>

#include "tests/support/com.h"

namespace bench {

// Holds one control and a set of option and report objects that successive reads share. Each read
// passes the image and its options to the control, checks the returned status, then takes the text
// from the report. Options set by a caller stay in force for later reads, and COM must be
// initialised on the thread before construction.
struct CodeReaders {
    test::ComPtr<IDispatch> vision = test::Create("RkTavoControlsLib.RkTavoVision.1");
    test::ComPtr<IDispatch> matrixDescription = test::Create("RkTavoDataMatrixDescriptionOptions");
    test::ComPtr<IDispatch> matrixSize = test::Create("RkTavoDataMatrixSizeOptions");
    test::ComPtr<IDispatch> matrixSearch = test::Create("RkTavoDataMatrixSearchOptions");
    test::ComPtr<IDispatch> matrixReport = test::Create("RkTavoDataMatrixReport");
    test::ComPtr<IDispatch> qrDescription = test::Create("RkTavoQRDescriptionOptions");
    test::ComPtr<IDispatch> qrSize = test::Create("RkTavoQRSizeOptions");
    test::ComPtr<IDispatch> qrSearch = test::Create("RkTavoQRSearchOptions");
    test::ComPtr<IDispatch> qrReport = test::Create("RkTavoQRCodeReport");

    // The reads below judge failure by the returned status, so they rely on errors arriving as a
    // number.
    CodeReaders() { test::Put(vision.Get(), "ExceptionOnError", false); }

    // The text of the code read, or nothing when none was found.
    std::string ReadDataMatrix(IDispatch* image) {
        return Found(test::Call(vision.Get(), "ReadDataMatrixBarcode2",
                                {test::Variant(image), 0L, test::Variant(matrixDescription.Get()),
                                 test::Variant(matrixSize.Get()), test::Variant(matrixSearch.Get()),
                                 test::Variant(matrixReport.Get())})
                         .Long(),
                     matrixReport.Get());
    }
    // An empty result can mean a failed call, no code found or a code with empty text; the caller
    // can't tell these apart.
    std::string ReadQR(IDispatch* image) {
        return Found(
            test::Call(vision.Get(), "ReadQRCode",
                       {test::Variant(image), 0L, test::Variant(qrDescription.Get()), test::Variant(qrSize.Get()),
                        test::Variant(qrSearch.Get()), test::Variant(qrReport.Get())})
                .Long(),
            qrReport.Get());
    }

    // The text of the first PDF417 symbol found, or nothing.
    std::string ReadPDF417(IDispatch* image) {
        // Unlike the other two reads, this one asks the control for a new report each time,
        // released on return.
        test::ComPtr<IDispatch> report = test::AsObject(test::Call(vision.Get(), "CreateRkTavoBarcode2DReport"));
        if (test::Call(vision.Get(), "ReadPDF417Barcode", {test::Variant(image), test::Variant(report.Get())}).Long() !=
                0 ||
            test::Get(report.Get(), "Count").Long() == 0)
            return {};
        // Items count from 1, and any further symbols are ignored.
        return test::Get(test::AsObject(test::Call(report.Get(), "Item", {1L})).Get(), "Data").Text();
    }

  private:
    static std::string Found(long status, IDispatch* report) {
        // Status comes first: the report is reused between reads, so it is consulted only after a
        // call that returned 0.
        if (status != 0 || !test::Get(report, "Found").Bool()) return {};
        return test::Get(report, "Data").Text();
    }
};

}  // namespace bench
