#pragma once
// A reply's body turned into JSON: an accepted one parsed on the decoders as
// its pieces arrive (BodyStream, on parse memory kept from reply to reply),
// or pieces read whole parsed here (decodeBody).

#include "core/json.h"
#include "core/list_parser.h"
#include "core/unpack.h"

#include <QByteArray>
#include <QList>
#include <QThreadPool>

#include <boost/json/monotonic_resource.hpp>

#include <any>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ilv::detail {

extern const char *const kDamaged;
extern const char *const kUnknownCoding;

// A body's JSON: an accepted reply's in its arena (`arena` when given, which
// must outlive the value, else one of its own; a DecodeError when it is not
// JSON), a refusal's if it is any, else null. Constructed, never assigned, so
// that the value keeps its arena.
json::value decodeBody(int status, const QList<QByteArray> &pieces, json::monotonic_resource *arena = nullptr);

// Counts what an arena takes beyond its first block, so that the next
// reply's first block can hold it all.
class CountingResource : public json::memory_resource {
public:
    size_t taken = 0;

private:
    void *do_allocate(size_t n, size_t align) override;
    void do_deallocate(void *p, size_t, size_t align) override;
    bool do_is_equal(const json::memory_resource &other) const noexcept override { return this == &other; }
};

// Parse memory kept from reply to reply, on the decoders: a fresh block per
// reply would be fresh pages, each faulted in again.
struct ArenaPool {
    struct Block {
        std::unique_ptr<unsigned char[]> bytes;
        size_t size = 0;
    };
    std::mutex lock;
    std::vector<Block> free; // at most as many as replies decode at once
    size_t wanted = 0;       // the most a reply's parse took lately

    // A block of at least `want` bytes (0: as large as lately needed).
    Block take(size_t want);
    // `used`: what the reply's parse took in all.
    void give(Block b, size_t used);
    // The kept blocks go back to the system; the next reply's is as large.
    void drop();
    size_t kept();

    // Blocks for the runs of a list handed out, each given back once its
    // run's records are made.
    std::vector<Block> runs;
    Block takeRun();
    void giveRun(Block b);
};

// An accepted body written into a stream parser as its pieces arrive, one
// decoder task at a time, so that the parse runs beside the network and is
// done soon after the last byte. What the parse makes lives in an arena on
// kept memory.
struct BodyStream : std::enable_shared_from_this<BodyStream> {
    BodyStream(std::shared_ptr<ArenaPool> pool, QThreadPool *workers) : pool_(std::move(pool)), workers_(workers) {}
    ~BodyStream() { recycle(); }

    // This thread: the next piece of the body.
    void feed(QByteArray piece) { push(in_, std::move(piece), {}); }
    // This thread: once every piece is parsed, `last` runs on a decoder.
    void finish(std::function<void()> last) { push(in_, {}, std::move(last)); }
    // This thread: nothing more is parsed.
    void drop() { dropped_ = true; }
    void expect(qint64 length) { expected_ = size_t(std::max<qint64>(length, 0)); }
    // This thread, before the first piece: the body is gzip, unpacked on the
    // decoder to at most `limit` bytes.
    void unpack(qint64 limit) { packedLimit_ = limit; }
    // Any thread: the unpacked body went past its limit.
    bool tooLarge() const { return tooLarge_; }
    // This thread, before the first piece: when the body is an object whose
    // member `key` is an array, its elements go out in runs as they arrive,
    // each run parsed and handed to `run` on one of `runWorkers` beside the
    // parse of the rest.
    void splitList(std::string key, std::function<std::any(const json::value &)> run, QThreadPool *runWorkers);

    // In `last`: the body's JSON, null when it was blank; DecodeError when
    // it is not JSON. Valid until recycle().
    json::value take();
    // In `last`, after take(): what `run` made of each run, in order, once
    // all are made (this thread makes those no worker has begun); null when
    // the list was not handed out (the value then holds it). Throws what a
    // run threw.
    std::optional<std::vector<std::any>> takeRuns();
    // In `last`, after the value is gone: the memory goes back to the pool
    // (once no worker reads a run any more).
    void recycle();

private:
    // Pieces taken in order by one decoder task at a time.
    struct Lane {
        std::mutex lock;
        std::deque<QByteArray> queue;
        std::function<void()> last;
        bool running = false;
    };
    void push(Lane &lane, QByteArray piece, std::function<void()> last);
    void drain(Lane &lane);
    void write(const QByteArray &piece);
    void noteFault();
    void parse(const char *at, qsizetype n);
    void queueRun(std::string run);
    // One queued run made; false when none was left.
    bool makeRun();
    void waitForRuns();

    std::shared_ptr<ArenaPool> pool_;
    QThreadPool *workers_;
    std::atomic<bool> dropped_ = false;
    size_t expected_ = 0;
    qint64 packedLimit_ = -1; // below 0: not packed
    std::atomic<bool> tooLarge_ = false;
    bool damaged_ = false;

    // The body's pieces as they came; a packed body's are unpacked there and
    // parsed in `unpacked_`, beside the unpacking.
    Lane in_;
    Lane unpacked_;
    std::atomic<bool> parseFailed_ = false;

    // The decoder task's own.
    std::optional<Unpacker> unpacker_;
    QByteArray unpackedPiece_; // unpacked, not yet handed to the parse
    bool content_ = false;
    json::error_code ec_;
    ArenaPool::Block block_;
    CountingResource upstream_;
    std::optional<json::monotonic_resource> arena_;
    std::optional<ListParser> parser_;

    // The list handed out in runs.
    std::string listKey_;
    std::function<std::any(const json::value &)> makeRun_;
    QThreadPool *runWorkers_ = nullptr;
    std::mutex runsLock_;
    std::condition_variable runsDone_;
    std::deque<std::pair<size_t, std::string>> runs_; // not yet begun
    std::vector<std::any> made_;
    size_t making_ = 0; // begun, not yet made
    std::exception_ptr runFailed_;
    size_t runFailedAt_ = 0;
};

} // namespace ilv::detail
