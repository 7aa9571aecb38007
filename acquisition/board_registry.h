// The board registry (board models by PCI id, for boards whose driver gives no name), the listing of
// the driver's interface names with one entry per port, and the test for the old board model that
// lacks trigger filters, encoder and isolated lines.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "acquisition/acquisition_types.h"

// A PCI identifier as the driver reports it: device id in the upper 16 bits, vendor id in the lower.
struct BoardID {
    uint32_t value;
    bool operator<(const BoardID& other) const { return value < other.value; }
};

// Self-registering static objects keyed by a value; the first registration of a key wins.
template <class Key>
class Registrar {
  public:
    explicit Registrar(Key key) : m_key(key) {
        if (!s_map) s_map = new std::map<Key, Registrar*>();
        s_map->emplace(key, this);
    }
    virtual ~Registrar() {
        if (!s_map) return;
        auto found = s_map->find(m_key);
        if (found != s_map->end() && found->second == this) s_map->erase(found);
        if (s_map->empty()) {
            delete s_map;
            s_map = nullptr;
        }
    }
    Registrar(const Registrar&) = delete;
    Registrar& operator=(const Registrar&) = delete;
    static Registrar* Find(Key key) {
        if (!s_map) return nullptr;
        auto found = s_map->find(key);
        return found == s_map->end() ? nullptr : found->second;
    }

  private:
    Key m_key;
    static inline std::map<Key, Registrar*>* s_map = nullptr;
};

class Board : public Registrar<BoardID> {
  public:
    Board(BoardID id, const char* name) : Registrar(id), m_name(name) {}
    const std::string& Name() const { return m_name; }

  private:
    std::string m_name;
};

constexpr uint32_t kDevice5101 = 0x5101;

// The model name registered for the PCI id, or empty.
std::string LookupBoardName(uint32_t pciId);
// One step of the listing: the interface at `index`, one entry per port; nonzero when there is none.
long AddInterfaceNames(uint32_t index, std::vector<std::string>& names);
long ListInterfaceNames(std::vector<std::string>& names);
// Whether the board behind the interface is the maker's old model (PCI device 0x5101).
bool IsBoardDevice5101(TavoInterfaceId interfaceId);
