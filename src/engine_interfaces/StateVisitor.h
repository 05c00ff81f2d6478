#pragma once
// One pass over the fields of a piece of game state. The battle's state hash is such a pass: a
// replay compares it with the recording's to find the fixed step at which two runs part.
//
// Each class that holds battle state walks its own fields in a `Walk(StateVisitor&) const`
// member declared next to them, so a field added later is walked where it is declared. A class
// walks what decides how the battle goes on (hit points, timers, targets, queues, clocks); what
// only shows it (widgets, effects, sounds) is left out.
//
// Values reach the visitor as 64-bit words, in the order they are walked: integers, flags and
// enumerations as their values, floating-point numbers as their bit patterns (two runs must
// agree bit for bit, so -0 and 0 differ), links to table records as the record's ID (-1 for
// none). Links to objects are walked as what they are in the game (a unit's battle number),
// never as addresses or object ids, which differ between two runs of one battle.

#include "engine_interfaces/Math.h"

#include <bit>
#include <concepts>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class StateVisitor {
public:
    virtual ~StateVisitor() = default;

    /// One value.
    virtual void Word(uint64_t word) = 0;

    template <std::integral T>
    void Field(T value) {
        Word(static_cast<uint64_t>(value));
    }
    template <class T>
    requires std::is_enum_v<T>
    void Field(T value) { Field(static_cast<std::underlying_type_t<T>>(value)); }
    void Field(float value) { Word(std::bit_cast<uint32_t>(value)); }
    void Field(double value) { Word(std::bit_cast<uint64_t>(value)); }
    void Field(const Vector2& value) {
        Field(value.x);
        Field(value.y);
    }
    void Field(const Vector3& value) {
        Field(value.x);
        Field(value.y);
        Field(value.z);
    }
    void Field(const Quaternion& value) {
        Field(value.w);
        Field(value.x);
        Field(value.y);
        Field(value.z);
    }
    /// The length, then each element.
    template <class T>
    void Field(const std::vector<T>& values) {
        Field(values.size());
        for (const T& value : values) {
            Field(value);
        }
    }
    /// A link to a table record (anything with an `ID`): its ID, -1 for none.
    template <class Record>
    void RecordLink(const Record* record) {
        Field(record != nullptr ? record->ID : -1);
    }
};

/// Folds the walked words into one 64-bit value; the order of the words counts. Each word goes
/// through a multiply and a shift, a few cycles: a battle of a thousand units hashes in well
/// under a millisecond.
class StateHash final : public StateVisitor {
public:
    void Word(uint64_t word) override {
        _hash = (_hash ^ word) * kMultiplier;
        _hash ^= _hash >> 32;
    }
    uint64_t Value() const { return _hash; }

private:
    static constexpr uint64_t kMultiplier = 0x9e3779b97f4a7c15ull;  ///< odd: each step is reversible
    uint64_t _hash = 0xcbf29ce484222325ull;
};

/// FNV-1a (64 bits) of `bytes`, going on from `hash`: a hash of text, such as a whole file, where
/// one changed byte must show.
inline constexpr uint64_t kBytesHashStart = 0xcbf29ce484222325ull;
inline uint64_t HashBytes(std::string_view bytes, uint64_t hash = kBytesHashStart) {
    for (const char byte : bytes) {
        hash = (hash ^ static_cast<unsigned char>(byte)) * 0x100000001b3ull;
    }
    return hash;
}

}  // namespace engine
