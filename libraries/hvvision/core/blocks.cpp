// The registry of library blocks, and the functions that free them.
#include <cstdlib>
#include <limits>
#include <mutex>
#include <unordered_map>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/core/library.h"

namespace hv {
namespace {

// The destroy function is stored with the kind, so FreeBlock can free a block without knowing its
// type.
struct BlockEntry {
    BlockKind kind;
    DestroyBlock destroy;
};

// Blocks are made and freed from any thread.
std::mutex& RegistryLock() {
    static std::mutex lock;
    return lock;
}
// The map has no locking of its own, so hold RegistryLock for as long as the reference or an
// iterator from it is in use.
std::unordered_map<const void*, BlockEntry>& Registry() {
    static auto* registry = new std::unordered_map<const void*, BlockEntry>();  // lives as long as the process
    return *registry;
}

// Kinds that belong to another block and are freed with it.
bool IsFreeableKind(BlockKind kind) { return kind != BlockKind::HandleData && kind != BlockKind::OwnedContour; }

}  // namespace

// Registering an address again replaces its kind and destroy function.
void RegisterBlock(void* block, BlockKind kind, DestroyBlock destroy) {
    const std::lock_guard guard(RegistryLock());
    Registry().insert_or_assign(block, BlockEntry{kind, destroy});
}

// The destroy function stays as registered, and an unregistered pointer is ignored without an
// error.
void ChangeBlockKind(void* block, BlockKind kind) {
    const std::lock_guard guard(RegistryLock());
    const auto found = Registry().find(block);
    if (found != Registry().end()) found->second.kind = kind;
}

bool UnregisterBlock(void* block) {
    const std::lock_guard guard(RegistryLock());
    return Registry().erase(block) != 0;
}

// Only the address is looked up and the block is never read, so a pointer of unknown origin can be
// tested.
bool IsBlockOfKind(const void* block, BlockKind kind) {
    const std::lock_guard guard(RegistryLock());
    const auto found = Registry().find(block);
    return found != Registry().end() && found->second.kind == kind;
}

void FreeBlock(void* block) {
    if (block == nullptr) return;
    DestroyBlock destroy = nullptr;
    {
        const std::lock_guard guard(RegistryLock());
        const auto found = Registry().find(block);
        Require(found != Registry().end() && IsFreeableKind(found->second.kind), kTavoErrorNotLibraryBlock);
        destroy = found->second.destroy;
        // Erasing under the same lock as the lookup lets only one of two competing calls destroy
        // the block; the other raises.
        Registry().erase(found);
    }
    // Runs after the lock is released, because std::mutex is not recursive and a destroy function
    // that enters the registry again would deadlock.
    destroy(block);
}

int32_t CountLiveBlocks() {
    const std::lock_guard guard(RegistryLock());
    return static_cast<int32_t>(Registry().size());
}

void* AllocateMemoryBlock(std::size_t bytes) {
    // calloc may return null for zero bytes, which would look like exhausted memory. The block
    // starts zeroed.
    void* block = std::calloc(bytes == 0 ? 1 : bytes, 1);
    if (block == nullptr) throw std::bad_alloc();
    try {
        // Registration can throw when the map grows, and the block would then leak.
        RegisterBlock(block, BlockKind::Memory, std::free);
    } catch (...) {
        std::free(block);
        throw;
    }
    return block;
}

std::size_t CheckedSize(int64_t a, int64_t b, int64_t c) {
    Require(a >= 0 && b >= 0 && c >= 0, kTavoErrorInvalidParameter);
    // Half the address space at most, so that sums of such sizes cannot overflow either.
    const auto limit = static_cast<uint64_t>(std::numeric_limits<std::ptrdiff_t>::max() / 2);
    const auto ua = static_cast<uint64_t>(a), ub = static_cast<uint64_t>(b), uc = static_cast<uint64_t>(c);
    // Dividing the limit avoids a product that wraps. With 64-bit sizes the limit is 2^62 - 1, so
    // a = 2^40 and b = 2^30 raise, since limit / b is 2^32 - 1.
    Require(ub == 0 || ua <= limit / ub, kTavoErrorInvalidParameter);
    const uint64_t ab = ua * ub;
    Require(uc == 0 || ab <= limit / uc, kTavoErrorInvalidParameter);
    return static_cast<std::size_t>(ab * uc);
}

}  // namespace hv

extern "C" {

void HV_CALL tavoPrivFreeObject(void* block) {
    hv::GuardedVoid([&] { hv::FreeBlock(block); });
}

// Null counts as success and gives 1; a pointer that FreeBlock refuses gives 0 and sets the last
// error.
int32_t HV_CALL tavoDispose(void* block) {
    return hv::Guarded(0, [&] {
        hv::FreeBlock(block);
        return 1;
    });
}

int32_t HV_CALL tavoPrivGetLiveBlockCount(void) { return hv::CountLiveBlocks(); }

}  // extern "C"
