#include "acquisition/board_registry.h"

#include <cstdio>

namespace {
constexpr uint32_t Pci(uint32_t device) { return device << 16 | kTavoPciVendor; }

// The maker's boards that a driver may not name itself.
const Board kBoards[] = {
    {{Pci(0x5101)}, "Tavo A1"},
    {{Pci(0x5102)}, "Tavo A2"},
    {{Pci(0x5103)}, "Tavo L3 Line Scan"},
    {{Pci(0x5104)}, "Tavo L4 Line Scan"},
    {{Pci(0x5105)}, "Tavo D5 Digital"},
    {{Pci(0x5106)}, "Tavo D6 Digital"},
    {{Pci(0x5107)}, "Tavo D10 Dual-Port"},
    {{Pci(0x5108)}, "Tavo D12 Camera Link"},
    {{Pci(0x5110)}, "Tavo M8 Monochrome"},
    {{Pci(0x5111)}, "Tavo M8 Monochrome (low profile)"},
    {{Pci(0x5120)}, "Tavo C32 Colour"},
    {{Pci(0x5121)}, "Tavo C32 Colour (low profile)"},
    {{Pci(0x5130)}, "Tavo M8S SnapColour"},
    {{Pci(0x5131)}, "Tavo M8S SnapColour (low profile)"},
    {{Pci(0x5140)}, "Tavo M16 Multi-Channel"},
    {{Pci(0x5150)}, "Tavo E8 Embedded"},
};
constexpr const char kInterfaceSuffix[] = ".ifc";
}  // namespace

std::string LookupBoardName(uint32_t pciId) {
    const auto* board = static_cast<const Board*>(Registrar<BoardID>::Find(BoardID{pciId}));
    return board ? board->Name() : std::string();
}

long AddInterfaceNames(uint32_t index, std::vector<std::string>& names) {
    char buffer[256] = {};
    const int32_t status = imgInterfaceQueryNames(index, buffer);
    if (status != 0) return status;
    buffer[sizeof buffer - 1] = 0;
    std::string name = buffer;
    if (const size_t suffix = name.find(kInterfaceSuffix); suffix != std::string::npos) name.resize(suffix);
    TavoInterfaceId interfaceId = 0;
    uint32_t ports = 0;
    if (imgInterfaceOpen(name.c_str(), &interfaceId) == 0) {
        imgGetAttribute(interfaceId, kTavoAttrPortCount, &ports);
        imgClose(interfaceId, 1);
    }
    if (ports <= 1) {
        names.push_back(name);
    } else {
        for (uint32_t port = 0; port < ports; ++port) names.push_back(name + "::" + std::to_string(port));
    }
    return 0;
}

long ListInterfaceNames(std::vector<std::string>& names) {
    names.clear();
    for (uint32_t index = 0;; ++index)
        if (const long status = AddInterfaceNames(index, names)) return status;
}

bool IsBoardDevice5101(TavoInterfaceId interfaceId) {
    uint32_t serial = 0;
    imgGetAttribute(interfaceId, kTavoAttrSerialNumber, &serial);
    uint32_t pci = 0;
    if (imgGetBoardPCIID(serial, &pci) != 0) return false;
    return (pci >> 16) == kDevice5101 && (pci & 0xFFFF) == kTavoPciVendor;
}
