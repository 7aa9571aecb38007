// The vision information an image carries, as it travels in files (the PNG private chunk, our own
// format) and in flattened data: one block of versioned, length-checked sections, one section a kind.
//
//   block    "RKVI", u16 block version (1), u16 section count, then the sections
//   section  u32 kind (the vision-information bit), u16 payload version, u16 0, u32 payload length,
//            payload
//
// All numbers little-endian. Each kind registers its writer and reader from the file of its subject
// (VisionInfoSectionRegistration); a reader meets kinds it does not know, or payload versions newer
// than it reads, and skips them.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "libraries/hvvision/files/codec.h"

namespace hv {

struct VisionInfoSection {
    uint32_t kind;
    uint16_t version;  // the payload layout written now; readers take this version and older ones
    std::vector<uint8_t> (*write)(const VisionInfoItem& item);
    // Raises kTavoErrorFileCorrupt for a payload that does not hold what it says.
    std::unique_ptr<VisionInfoItem> (*read)(std::span<const uint8_t> payload, uint16_t version);
};

struct VisionInfoSectionRegistration {
    explicit VisionInfoSectionRegistration(const VisionInfoSection& section);
};

// The block of the kinds of the store that have a section (empty when there are none).
std::vector<uint8_t> WriteVisionInfo(const VisionInfoStore& store);
// The store read from a block (an empty block gives an empty store).
VisionInfoStore ReadVisionInfo(std::span<const uint8_t> block);

}  // namespace hv
