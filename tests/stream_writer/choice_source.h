// Where the stream generator's choices come from: a seeded generator for fixed test cases, or
// the bytes of a fuzzer input.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zau_test {

class ChoiceSource {
public:
    virtual ~ChoiceSource() = default;

    // 0 .. count - 1 (0 for a count below 2).
    int32_t below(int32_t count) { return count < 2 ? 0 : static_cast<int32_t>(draw(uint32_t(count))); }
    // low .. high inclusive.
    int32_t range(int32_t low, int32_t high) { return low + below(high - low + 1); }
    // True about percent times in a hundred.
    bool chance(int32_t percent) { return below(100) < percent; }

protected:
    // A value below count (at least 2).
    virtual uint32_t draw(uint32_t count) = 0;
};

// SplitMix64: the same seed gives the same choices on every platform.
class SeededChoices : public ChoiceSource {
public:
    explicit SeededChoices(uint64_t seed) : state_(seed) {}

protected:
    uint32_t draw(uint32_t count) override;

private:
    uint64_t state_;
};

// As many input bytes per choice as its count needs (one for up to 256 outcomes). When the
// input runs out, the choices go on from a generator seeded with everything read, so that a
// short input still makes a varied stream and every byte changes what follows.
class ByteChoices : public ChoiceSource {
public:
    ByteChoices(const uint8_t* data, size_t size) : data_(data), size_(size) {}

protected:
    uint32_t draw(uint32_t count) override;

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    uint64_t digest_ = 0x2545F4914F6CDD1Dull;
    SeededChoices tail_{0};
};

}  // namespace zau_test
