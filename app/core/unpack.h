#pragma once
// A gzip body unpacked as its pieces arrive, with a limit on what it unpacks
// to. Used by one thread at a time.

#include <cstddef>
#include <functional>
#include <memory>

namespace ilv::detail {

class Unpacker {
public:
    enum class Fault { None, Damaged, TooLarge };
    using Sink = std::function<void(const char *bytes, std::size_t size)>;

    explicit Unpacker(long long limit);
    ~Unpacker();
    Unpacker(const Unpacker &) = delete;
    Unpacker &operator=(const Unpacker &) = delete;

    // Unpacks the next packed bytes, handing what they unpack to to `sink`
    // in blocks; after a fault it does nothing more.
    void feed(const char *bytes, std::size_t size, const Sink &sink);
    // The body has ended: one that stopped inside a member is damaged.
    void finish();

    Fault fault() const { return fault_; }
    long long unpacked() const { return unpacked_; }

private:
    struct State;
    std::unique_ptr<State> state_;
    long long limit_;
    long long unpacked_ = 0;
    bool inMember_ = false;
    Fault fault_ = Fault::None;
};

} // namespace ilv::detail
