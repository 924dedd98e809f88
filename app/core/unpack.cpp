/*
 * Unpacks a gzip body that arrives in pieces, with one zlib stream carried from feed to feed.
 * Output passes through a fixed block that the sink must use before returning, because the next
 * round overwrites it. The first fault sticks and turns later feeds into no-ops. finish belongs
 * after the last feed, as only then can a body cut short be told from one still arriving.
 */
#include "core/unpack.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace ilv::detail {

namespace {
constexpr std::size_t kOutBytes = 64 * 1024;
} // namespace

struct Unpacker::State {
    z_stream z{};
    bool ready = false;
    unsigned char out[kOutBytes];
};

Unpacker::Unpacker(long long limit) : state_(std::make_unique<State>()), limit_(limit)
{
    // 16 + window bits: a gzip member, header and trailer checked.
    state_->ready = inflateInit2(&state_->z, 16 + MAX_WBITS) == Z_OK;
    if (!state_->ready)
        fault_ = Fault::Damaged;
}

Unpacker::~Unpacker()
{
    if (state_->ready)
        inflateEnd(&state_->z);
}

void Unpacker::feed(const char *bytes, std::size_t size, const Sink &sink)
{
    z_stream &z = state_->z;
    while (fault_ == Fault::None && size > 0) {
        // avail_in is a 32-bit count, so huge input goes in steps of 1 GiB.
        const std::size_t take = std::min<std::size_t>(size, 1u << 30);
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes));
        z.avail_in = uInt(take);
        bytes += take;
        size -= take;
        // Until the input is used up and the last block came out short.
        bool full = false;
        while (fault_ == Fault::None && (z.avail_in > 0 || full)) {
            if (z.avail_in > 0)
                inMember_ = true;
            z.next_out = state_->out;
            z.avail_out = uInt(kOutBytes);
            const int rc = inflate(&z, Z_NO_FLUSH);
            const std::size_t made = kOutBytes - z.avail_out;
            // A full block may mean inflate holds more output even with the input used up, so it
            // is asked again.
            full = z.avail_out == 0;
            if (rc == Z_BUF_ERROR && made == 0)
                break; // nothing pending
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
                fault_ = Fault::Damaged;
                break;
            }
            unpacked_ += (long long)made;
            // Checked before the sink: with a limit of 100000, a first block of 65536 is
            // delivered, a second full one (131072 in total) is not.
            if (unpacked_ > limit_) {
                fault_ = Fault::TooLarge;
                break;
            }
            if (made > 0)
                sink(reinterpret_cast<const char *>(state_->out), made);
            if (rc == Z_STREAM_END) {
                // Members may follow one another.
                inMember_ = false;
                full = false;
                inflateReset(&z);
            }
        }
    }
}

void Unpacker::finish()
{
    if (fault_ == Fault::None && inMember_)
        fault_ = Fault::Damaged;
}

} // namespace ilv::detail
