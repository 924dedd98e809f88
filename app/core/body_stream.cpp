/*
 * Turns the pieces of a reply's body into a JSON value, either at once (decodeBody) or while they
 * arrive (BodyStream). Pieces of a stream queue in a lane that one pool task drains. Plain ones
 * are parsed in that lane, while packed ones are unpacked there and the result goes through a
 * second lane to the parser. The parser can hand out runs of list elements, which other workers
 * turn into records in numbered slots. The closing callback travels the same lanes behind the
 * data, so take(), takeRuns() and recycle(), called from it in that order, see a finished parse.
 */
#include "core/body_stream.h"

#include "core/api_options.h"

#include <algorithm>
#include <new>
#include <utility>

namespace ilv::detail {

const char *const kDamaged = "The reply could not be read: its compressed body is damaged.";
const char *const kUnknownCoding = "The reply could not be read: it came in an encoding that was not asked for.";

namespace {

// Nothing but white space: read without copying the bytes.
bool isBlank(const QList<QByteArray> &pieces)
{
    // An empty list of pieces counts as blank too, since all_of over nothing is true.
    return std::all_of(pieces.begin(), pieces.end(), [](const QByteArray &bytes) {
        return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
    });
}

qint64 totalSize(const QList<QByteArray> &pieces)
{
    qint64 n = 0;
    for (const QByteArray &p : pieces)
        n += p.size();
    return n;
}

// Pieces parsed as one text, without joining them first.
json::value parsePieces(const QList<QByteArray> &pieces, json::storage_ptr storage)
{
    // The constructor's storage is only the parser's scratch; the value is
    // made in the one given to reset().
    json::stream_parser parser;
    parser.reset(std::move(storage));
    json::error_code ec;
    for (const QByteArray &p : pieces) {
        parser.write(p.constData(), size_t(p.size()), ec);
        if (ec)
            break;
    }
    // finish() is what reports a text that stops midway; write() accepts any valid beginning.
    if (!ec)
        parser.finish(ec);
    if (ec)
        throw DecodeError("the body is not JSON: " + ec.message());
    return parser.release();
}

// Unpacked bytes handed to the parse at a time: in pages of their own (see
// core/memory.h), so that those queued while the parse catches up go back
// to the system once parsed.
constexpr qsizetype kUnpackedPieceBytes = 512 * 1024;
// Elements of a list handed out at a time, and the memory each run is made
// in first (about twice what 128 staff members take).
constexpr size_t kRunSize = 128;
constexpr size_t kRunBytes = 1024 * 1024;
// Run blocks kept for the next runs: as many as are made at once.
constexpr size_t kKeptRunBlocks = 4;

// A run's own memory: a kept block, given back once the run is gone.
struct RunArena {
    // The block is taken through the member pool, so pool must stay declared before block.
    explicit RunArena(std::shared_ptr<ArenaPool> from) : pool(std::move(from)), block(pool->takeRun())
    {
        memory.emplace(block.bytes.get(), block.size);
    }
    ~RunArena()
    {
        // The resource goes first: once the block is back in the pool another thread may take it.
        memory.reset();
        pool->giveRun(std::move(block));
    }
    RunArena(const RunArena &) = delete;
    RunArena &operator=(const RunArena &) = delete;

    std::shared_ptr<ArenaPool> pool;
    ArenaPool::Block block;
    std::optional<json::monotonic_resource> memory;
};
// Arena blocks beyond this go back to the system after their reply.
constexpr size_t kKeptArenaBytes = 48u * 1024 * 1024;
// The first block of a reply whose length is not known, before any has been kept.
constexpr size_t kFirstArenaBytes = 1024 * 1024;

} // namespace

// Blank gives null whatever the status. Broken JSON throws for a status from 200 to 299, but gives
// null for any other, so the caller can still report the refusal by its status.
json::value decodeBody(int status, const QList<QByteArray> &pieces, json::monotonic_resource *arena)
{
    if (isBlank(pieces))
        return nullptr;
    if (status >= 200 && status <= 299) {
        if (pieces.size() == 1)
            return arena ? dec::parse(pieces.first(), *arena) : dec::parse(pieces.first());
        if (arena)
            return parsePieces(pieces, arena);
        return parsePieces(pieces,
                           json::make_shared_resource<json::monotonic_resource>(size_t(totalSize(pieces)) + 1024));
    }
    json::error_code ec;
    const QByteArray bytes = pieces.size() == 1 ? pieces.first() : pieces.join();
    json::value v = json::parse(json::string_view(bytes.constData(), size_t(bytes.size())), ec);
    if (ec)
        return nullptr;
    return v;
}

void *CountingResource::do_allocate(size_t n, size_t align)
{
    // Only ever added to, as a monotonic arena frees nothing until its end; recycle() sets it back
    // to 0.
    taken += n;
    return ::operator new(n, std::align_val_t(align));
}

void CountingResource::do_deallocate(void *p, size_t, size_t align) { ::operator delete(p, std::align_val_t(align)); }

ArenaPool::Block ArenaPool::take(size_t want)
{
    std::unique_lock<std::mutex> held(lock);
    // With want 0 and nothing learnt yet this gives 1 MiB; after a reply that used 4 MiB in all it
    // gives 4 MiB.
    want = std::max({want, wanted, kFirstArenaBytes});
    Block b;
    if (!free.empty()) {
        b = std::move(free.back());
        free.pop_back();
    }
    // Allocating can be slow, so it happens outside the lock; the block already belongs to this
    // caller alone.
    held.unlock();
    if (b.size < want) {
        // The small block is freed before the larger one is made, so both are never held at once.
        b.bytes.reset();
        b.bytes.reset(new unsigned char[want]);
        b.size = want;
    }
    return b;
}

void ArenaPool::give(Block b, size_t used)
{
    const std::lock_guard<std::mutex> held(lock);
    // Follows the latest reply, not the largest ever. A 1 MiB block that overflowed by 3 MiB makes
    // the next block at least 4 MiB.
    wanted = std::min(used, kKeptArenaBytes);
    if (b.size <= kKeptArenaBytes && free.size() < 4)
        free.push_back(std::move(b));
}

void ArenaPool::drop()
{
    std::vector<Block> gone, goneRuns;
    // Declared after the two vectors, so the lock is released before they free their blocks.
    const std::lock_guard<std::mutex> held(lock);
    gone.swap(free);
    goneRuns.swap(runs);
}

size_t ArenaPool::kept()
{
    const std::lock_guard<std::mutex> held(lock);
    size_t n = 0;
    for (const Block &b : free)
        n += b.size;
    for (const Block &b : runs)
        n += b.size;
    return n;
}

ArenaPool::Block ArenaPool::takeRun()
{
    {
        const std::lock_guard<std::mutex> held(lock);
        if (!runs.empty()) {
            Block b = std::move(runs.back());
            runs.pop_back();
            return b;
        }
    }
    Block b;
    b.bytes.reset(new unsigned char[kRunBytes]);
    b.size = kRunBytes;
    return b;
}

void ArenaPool::giveRun(Block b)
{
    const std::lock_guard<std::mutex> held(lock);
    if (runs.size() < kKeptRunBlocks)
        runs.push_back(std::move(b));
}

json::value BodyStream::take()
{
    // The faults of unpacking come before the parser's error, because a body cut short by them
    // would also fail as incomplete JSON.
    if (tooLarge_)
        throw TransportError(TransportError::Kind::TooLarge, QStringLiteral("The reply was too large."));
    if (damaged_)
        throw DecodeError(kDamaged);
    if (!content_)
        return nullptr;
    if (!ec_ && parser_)
        parser_->finish(ec_);
    if (ec_)
        throw DecodeError("the body is not JSON: " + ec_.message());
    return parser_->release();
}

void BodyStream::splitList(std::string key, std::function<std::any(const json::value &)> run, QThreadPool *runWorkers)
{
    listKey_ = std::move(key);
    makeRun_ = std::move(run);
    runWorkers_ = runWorkers;
}

void BodyStream::queueRun(std::string run)
{
    {
        const std::lock_guard<std::mutex> held(runsLock_);
        // The run's number is the slot added for it on the next line, so results keep the list's
        // order whichever worker ends first.
        runs_.emplace_back(made_.size(), std::move(run));
        made_.emplace_back();
    }
    runWorkers_->start([self = shared_from_this()] { self->makeRun(); });
}

bool BodyStream::makeRun()
{
    std::pair<size_t, std::string> next;
    {
        const std::lock_guard<std::mutex> held(runsLock_);
        if (runs_.empty())
            return false;
        next = std::move(runs_.front());
        runs_.pop_front();
        // Raised under the same lock that empties the queue; otherwise waitForRuns() could see no
        // queued run and none in the making while this one is still to be made.
        ++making_;
    }
    std::any made;
    std::exception_ptr failed;
    if (!dropped_) {
        try {
            // The run's elements in a block of their own, given back with it.
            RunArena arena(pool_);
            json::error_code ec;
            const json::value elements = json::parse(next.second, ec, json::storage_ptr(&*arena.memory));
            if (ec)
                throw DecodeError("the body is not JSON: " + ec.message());
            // The elements and their block are gone when this try block ends, so what makeRun_
            // returns must not point into them.
            made = makeRun_(elements);
        } catch (...) {
            failed = std::current_exception();
        }
    }
    {
        const std::lock_guard<std::mutex> held(runsLock_);
        made_[next.first] = std::move(made);
        // The first failure in the list's order, as making them one by one would report.
        if (failed && (!runFailed_ || next.first < runFailedAt_)) {
            // If run 3 fails first and run 1 later, run 1's failure replaces it; a later failure
            // of run 5 changes nothing.
            runFailed_ = failed;
            runFailedAt_ = next.first;
        }
        --making_;
    }
    runsDone_.notify_all();
    return true;
}

void BodyStream::waitForRuns()
{
    // Helping with the queue means the wait does not depend on a free thread in runWorkers_; only
    // runs already begun elsewhere are waited for.
    while (makeRun()) {}
    std::unique_lock<std::mutex> held(runsLock_);
    runsDone_.wait(held, [this] { return making_ == 0; });
}

std::optional<std::vector<std::any>> BodyStream::takeRuns()
{
    waitForRuns();
    if (!parser_ || !parser_->handedOut())
        return std::nullopt;
    if (runFailed_)
        std::rethrow_exception(runFailed_);
    return std::move(made_);
}

// Does nothing without an arena, so the destructor may call it again after an explicit call. The
// parser uses the arena and the arena uses the block, hence the order of release: parser, arena,
// block.
void BodyStream::recycle()
{
    if (!arena_)
        return;
    // The runs' elements live in the arena.
    dropped_ = true;
    waitForRuns();
    parser_.reset();
    const size_t used = block_.size + upstream_.taken;
    arena_.reset();
    pool_->give(std::move(block_), used);
    upstream_.taken = 0;
}

void BodyStream::push(Lane &lane, QByteArray piece, std::function<void()> last)
{
    const std::lock_guard<std::mutex> held(lane.lock);
    // With `last` given, the piece is ignored.
    if (last)
        lane.last = std::move(last);
    else
        lane.queue.push_back(std::move(piece));
    if (!lane.running) {
        lane.running = true;
        // The task holds a shared pointer to the stream, which also keeps the lane it refers to
        // alive.
        workers_->start([self = shared_from_this(), &lane] { self->drain(lane); });
    }
}

void BodyStream::drain(Lane &lane)
{
    for (;;) {
        QByteArray piece;
        std::function<void()> last;
        {
            const std::lock_guard<std::mutex> held(lane.lock);
            // `last` is looked at only when the queue is empty, so it runs after every piece
            // queued before it. It is called outside the lock, with running already false, so a
            // push from then on starts a new task.
            if (lane.queue.empty()) {
                lane.running = false;
                if (!lane.last)
                    return;
                last = std::move(lane.last);
                lane.last = nullptr;
            } else {
                piece = std::move(lane.queue.front());
                lane.queue.pop_front();
            }
        }
        if (last) {
            if (&lane == &in_ && unpacker_) {
                unpacker_->finish();
                noteFault();
                // The remainder that never reached the flush size must be queued before `last`, or
                // the end of the body would be missing from the parse.
                if (!unpackedPiece_.isEmpty())
                    push(unpacked_, std::exchange(unpackedPiece_, {}), {});
                // Once what was unpacked is parsed.
                push(unpacked_, {}, std::move(last));
            } else {
                last();
            }
            return;
        }
        // A dropped stream still empties its queue and still runs `last`; only the work on the
        // pieces is skipped.
        if (dropped_)
            continue;
        if (&lane == &in_)
            write(piece);
        else
            parse(piece.constData(), piece.size());
    }
}

void BodyStream::write(const QByteArray &piece)
{
    // parseFailed_ may be set by the other lane, so unpacking stops once the JSON is known to be
    // broken; ec_ itself belongs to the parsing lane.
    if (parseFailed_ || damaged_ || tooLarge_)
        return;
    if (packedLimit_ < 0) {
        parse(piece.constData(), piece.size());
        return;
    }
    if (!unpacker_)
        unpacker_.emplace(packedLimit_);
    unpacker_->feed(piece.constData(), size_t(piece.size()), [this](const char *at, size_t n) {
        if (unpackedPiece_.isEmpty())
            unpackedPiece_.reserve(kUnpackedPieceBytes);
        unpackedPiece_.append(at, qsizetype(n));
        // Handed on while another chunk of this size would still fit the reserved space, so
        // appending need not reallocate. With chunks of 64 KiB that is at 448 KiB.
        if (unpackedPiece_.size() >= kUnpackedPieceBytes - qsizetype(n))
            push(unpacked_, std::exchange(unpackedPiece_, {}), {});
    });
    noteFault();
}

void BodyStream::noteFault()
{
    if (unpacker_->fault() == Unpacker::Fault::TooLarge)
        tooLarge_ = true;
    else if (unpacker_->fault() == Unpacker::Fault::Damaged)
        damaged_ = true;
}

void BodyStream::parse(const char *at, qsizetype n)
{
    if (ec_)
        return;
    if (!content_) {
        // Leading blanks: a blank body is no JSON value at all.
        while (n > 0 && (*at == ' ' || (*at >= '\t' && *at <= '\r'))) {
            ++at;
            --n;
        }
        if (n == 0)
            return;
        content_ = true;
        // A reply announced as 100000 bytes asks for 204096, which the pool raises to at least 1
        // MiB. An unknown length asks for 0 and leaves the size to the pool.
        block_ = pool_->take(expected_ ? 2 * expected_ + 4096 : 0);
        // When the block is full the arena goes on through upstream_, which counts the excess for
        // recycle().
        arena_.emplace(block_.bytes.get(), block_.size, &upstream_);
        std::function<void(std::string)> take;
        if (makeRun_)
            take = [this](std::string run) { queueRun(std::move(run)); };
        parser_.emplace(json::storage_ptr(&*arena_), listKey_, kRunSize, std::move(take));
    }
    parser_->write(at, size_t(n), ec_);
    if (ec_)
        parseFailed_ = true;
}

} // namespace ilv::detail
