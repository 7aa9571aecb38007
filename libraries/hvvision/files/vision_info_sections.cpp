// The block of vision-information sections, and the sections of the kinds the image itself holds
// (calibration, custom data).
#include "libraries/hvvision/files/vision_info_sections.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "libraries/hvvision/image/calibration.h"

namespace hv {
namespace {

// Turns a VisionInfoStore into one byte block and back, driven by a table of sections keyed by
// kind. Registration objects fill the table as they are constructed, and WriteVisionInfo and
// ReadVisionInfo both look kinds up there, so a kind has to be registered before a block is
// written or read. The block code handles headers and lengths, while the write and read functions
// of a section deal only with their own payload.
constexpr uint16_t kBlockVersion = 1;

// A function-local static is built on first use, so registrations in other source files can run
// during static initialization before this file's own.
std::map<uint32_t, VisionInfoSection>& Sections() {
    static std::map<uint32_t, VisionInfoSection> sections;
    return sections;
}

// Calibration. Payload version 2: the whole calibration (WriteCalibration); version 1: a simple
// calibration, i32 unit, f32 x distance, f32 y distance.
constexpr uint16_t kCalibrationPayload = 2;
// The cast is unchecked: the item stored under the calibration kind must really be a Calibration.
std::vector<uint8_t> WriteCalibrationSection(const VisionInfoItem& item) {
    return WriteCalibration(static_cast<const Calibration&>(item));
}
std::unique_ptr<VisionInfoItem> ReadCalibrationSection(std::span<const uint8_t> payload, uint16_t version) {
    // ReadVisionInfo drops versions above the registered one, so through it only version 2 takes
    // this branch.
    if (version >= kCalibrationPayload)
        return std::make_unique<Calibration>(ReadCalibrationBytes(payload.data(), payload.size()));
    ByteReader in(payload);
    const int32_t unit = in.I32();
    Require(unit >= 0 && unit < kCalibrationUnitCount, kTavoErrorFileCorrupt);
    const float x = in.F32(), y = in.F32();
    // Written as a positive test, so a NaN distance is refused as well as zero and negative ones.
    Require(x > 0 && y > 0, kTavoErrorFileCorrupt);
    return std::make_unique<Calibration>(Calibration::Simple(unit, x, y));
}

// Custom data: u32 count, then per entry u32 key length, key, u32 data length, data.
std::vector<uint8_t> WriteCustomData(const VisionInfoItem& item) {
    const auto& data = static_cast<const CustomData&>(item);
    ByteWriter out;
    out.U32(static_cast<uint32_t>(data.entries.size()));
    for (const auto& [key, bytes] : data.entries) {
        out.U32(static_cast<uint32_t>(key.size()));
        out.Append({reinterpret_cast<const uint8_t*>(key.data()), key.size()});
        out.U32(static_cast<uint32_t>(bytes.size()));
        out.Append(bytes);
    }
    return std::move(out.Bytes());
}
std::unique_ptr<VisionInfoItem> ReadCustomData(std::span<const uint8_t> payload, uint16_t) {
    ByteReader in(payload);
    auto data = std::make_unique<CustomData>();
    const uint32_t count = in.U32();
    // Two length fields make an entry at least 8 bytes long, which bounds the loop by the payload
    // size: 20 bytes allow at most 20 / 8 = 2 entries, so a count of 3 is refused.
    Require(count <= payload.size() / 8, kTavoErrorFileCorrupt);
    for (uint32_t k = 0; k < count; ++k) {
        const auto key = in.Take(in.U32());
        Require(!key.empty(), kTavoErrorFileCorrupt);
        const auto bytes = in.Take(in.U32());
        data->entries.emplace_back(std::string(key.begin(), key.end()),
                                   std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
    return data;
}

const VisionInfoSectionRegistration kCalibrationSection({kTavoVisionInfoCalibration, kCalibrationPayload,
                                                         WriteCalibrationSection, ReadCalibrationSection});
const VisionInfoSectionRegistration kCustomDataSection({kTavoVisionInfoCustomData, 1, WriteCustomData, ReadCustomData});

}  // namespace

VisionInfoSectionRegistration::VisionInfoSectionRegistration(const VisionInfoSection& section) {
    // A later registration of the same kind replaces the earlier one.
    Sections()[section.kind] = section;
}

std::vector<uint8_t> WriteVisionInfo(const VisionInfoStore& store) {
    ByteWriter out;
    out.Text("RKVI");
    out.U16(kBlockVersion);
    // Placeholder for the section count, at bytes 6 and 7 after the 4-byte tag and the 2-byte
    // version; it is filled in, low byte first, once the loop has counted.
    out.U16(0);
    uint16_t count = 0;
    for (const auto& [kind, section] : Sections()) {
        const VisionInfoItem* item = store.Find(kind);
        if (!item) continue;
        const std::vector<uint8_t> payload = section.write(*item);
        out.U32(kind);
        out.U16(section.version);
        out.U16(0);
        out.U32(static_cast<uint32_t>(payload.size()));
        out.Append(payload);
        ++count;
    }
    if (count == 0) return {};
    out.Bytes()[6] = static_cast<uint8_t>(count);
    out.Bytes()[7] = static_cast<uint8_t>(count >> 8);
    return std::move(out.Bytes());
}

VisionInfoStore ReadVisionInfo(std::span<const uint8_t> block) {
    VisionInfoStore store;
    if (block.empty()) return store;
    ByteReader in(block);
    const auto magic = in.Take(4);
    Require(std::memcmp(magic.data(), "RKVI", 4) == 0, kTavoErrorFileCorrupt);
    const uint16_t version = in.U16();
    Require(version >= 1, kTavoErrorFileCorrupt);
    const uint16_t count = in.U16();
    for (uint16_t s = 0; s < count; ++s) {
        const uint32_t kind = in.U32();
        const uint16_t payloadVersion = in.U16();
        in.Skip(2);
        // Taken before the kind is looked up, so that a skipped section still moves the reader on
        // to the next header.
        const auto payload = in.Take(in.U32());
        const auto found = Sections().find(kind);
        if (found == Sections().end() || payloadVersion > found->second.version || payloadVersion == 0) continue;
        store.Put(kind, found->second.read(payload, payloadVersion));
    }
    return store;
}

}  // namespace hv
