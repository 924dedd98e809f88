/*
 * Parses JSON replies, reads their values as Qt texts, numbers, dates and lists, and writes texts
 * and values back as JSON. The number and plain text readers are lenient: a value they cannot use
 * becomes zero or an empty text. The readers for objects, lists and strict texts throw DecodeError
 * instead, naming the key when given one. Short texts pass through a cache kept per thread while a
 * SharedTexts scope is open, and inSlices() opens such a scope in each slice it runs.
 */
#include "core/json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace ilv::dec {

namespace {

QString realText(double d)
{
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Whole values keep one decimal place ("5.0"); others the shortest form
    // that reads back as the same number.
    if (d == std::trunc(d) && std::fabs(d) < 1e21) {
        // Below 1e21 the fixed form has at most 21 digits and a sign, so it fits the buffer and
        // r.ec needs no check. 1e21 itself goes to the shortest form and reads "1e+21".
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, 0);
        return QString::fromLatin1(buf, int(r.ptr - buf)) + QStringLiteral(".0");
    }
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

// A static, so that list() can return a reference that stays valid after the call.
const json::array &emptyArray()
{
    static const json::array a;
    return a;
}

const json::object &emptyObject()
{
    static const json::object o;
    return o;
}

std::string_view trimmed(std::string_view s)
{
    constexpr std::string_view space = " \t\n\r\f\v";
    const auto first = s.find_first_not_of(space);
    // A text of nothing but space ends here, so the search from the end below does find a
    // character. The result is a view into the caller's bytes and owns nothing.
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(space) - first + 1);
}

// With the key "items" and "a list" the message reads: expected a list at "items". An empty key
// leaves the place out.
std::string kindError(std::string_view key, const char *want)
{
    std::string s = "expected ";
    s += want;
    if (!key.empty()) {
        s += " at \"";
        s += key;
        s += '"';
    }
    return s;
}

// What a thread's SharedTexts scopes share: the last texts of up to this
// many bytes it decoded, found by their bytes.
constexpr size_t kSharedUpTo = 24;
constexpr size_t kRecentTexts = 1024; // a power of two

// Each text has exactly one slot it can be in, so a lookup compares one entry, and a different
// text that falls on the same slot replaces the old one.
struct RecentTexts {
    struct Slot {
        unsigned char size = 0; // 0: empty
        char bytes[kSharedUpTo];
        QString text;
    };
    Slot entries[kRecentTexts];
};

struct TextSharing {
    int scopes = 0;
    std::unique_ptr<RecentTexts> recent; // made at the first text shared
};
// One per thread, so the cache needs no lock and a text cached by one thread is not found by
// another.
thread_local TextSharing sharing;

// Expects what sharesText() checks: an open scope and 1 to 24 bytes. More would overrun
// Slot::bytes. Equal texts come back as copies of one QString and so share its character data.
QString sharedText(const char *at, size_t n)
{
    if (!sharing.recent)
        sharing.recent = std::make_unique<RecentTexts>();
    // FNV-1a over the bytes.
    size_t h = 2166136261u;
    for (size_t i = 0; i < n; ++i)
        h = (h ^ static_cast<unsigned char>(at[i])) * 16777619u;
    // The mask keeps the low ten bits of the hash, an index from 0 to 1023; this works because the
    // slot count is a power of two.
    RecentTexts::Slot &slot = sharing.recent->entries[h & (kRecentTexts - 1)];
    // The size is compared first, so memcmp reads only bytes that were stored. An empty slot has
    // size 0 and cannot match, as n is at least 1.
    if (slot.size != n || std::memcmp(slot.bytes, at, n) != 0) {
        slot.text = QString::fromUtf8(at, qsizetype(n));
        std::memcpy(slot.bytes, at, n);
        slot.size = static_cast<unsigned char>(n);
    }
    return slot.text;
}

bool sharesText(size_t n) { return sharing.scopes > 0 && n > 0 && n <= kSharedUpTo; }

} // namespace

// Scopes may nest on a thread: the count rises here, and only the end of the outermost one frees
// the cache. A scope must end on the thread that opened it.
SharedTexts::SharedTexts() { ++sharing.scopes; }

SharedTexts::~SharedTexts()
{
    // The texts kept go with the last scope: held on, each would keep a page
    // of the heap from going back once the records are freed.
    if (--sharing.scopes == 0)
        sharing.recent.reset();
}

QString fromUtf8(json::string_view s)
{
    if (!sharesText(s.size()))
        return QString::fromUtf8(s.data(), qsizetype(s.size()));
    return sharedText(s.data(), s.size());
}

// A readable form, not JSON: strings stand without quotes or escapes even inside containers, so
// ["a", 1, null] gives [a, 1, null]. Lists and objects recurse into their elements.
QString textForm(const json::value &v)
{
    switch (v.kind()) {
    case json::kind::string: return fromUtf8(v.get_string());
    case json::kind::int64: return QString::number(v.get_int64());
    case json::kind::uint64: return QString::number(v.get_uint64());
    case json::kind::double_: return realText(v.get_double());
    case json::kind::bool_: return v.get_bool() ? QStringLiteral("true") : QStringLiteral("false");
    case json::kind::null: return QStringLiteral("null");
    case json::kind::array: {
        QString out = QStringLiteral("[");
        bool first = true;
        for (const auto &e : v.get_array()) {
            if (!first)
                out += QStringLiteral(", ");
            first = false;
            out += textForm(e);
        }
        return out + QLatin1Char(']');
    }
    case json::kind::object: {
        QString out = QStringLiteral("{");
        bool first = true;
        for (const auto &kv : v.get_object()) {
            if (!first)
                out += QStringLiteral(", ");
            first = false;
            out += fromUtf8(kv.key()) + QStringLiteral(": ") + textForm(kv.value());
        }
        return out + QLatin1Char('}');
    }
    }
    return {};
}

// The reference points into v, so v must outlive its use. Unlike object(), this takes no missing
// value.
const json::object &asObject(const json::value &v, std::string_view what)
{
    if (!v.is_object())
        throw DecodeError(kindError(what, "an object"));
    return v.get_object();
}

const json::array &asArray(const json::value &v, std::string_view what)
{
    if (!v.is_array())
        throw DecodeError(kindError(what, "a list"));
    return v.get_array();
}

QString text(const json::value *v)
{
    if (isNone(v))
        return {};
    return textForm(*v);
}

std::optional<QString> optText(const json::value *v)
{
    if (isNone(v))
        return std::nullopt;
    return textForm(*v);
}

// A missing text reads as empty, but a number here is an error, where text() would give its
// digits.
QString strictText(const json::object &o, std::string_view key) { return strictOptText(o, key).value_or(QString()); }

std::optional<QString> strictOptText(const json::object &o, std::string_view key)
{
    const json::value *v = field(o, key);
    if (isNone(v))
        return std::nullopt;
    if (!v->is_string())
        throw DecodeError(kindError(key, "a text"));
    return fromUtf8(v->get_string());
}

// Takes the first n characters: with n = 10, "2024-05-01T08:30" gives "2024-05-01". Nothing checks
// that they form a date. A shorter text comes back whole, or empty with shorterIsNone.
QString datePart(const json::value *v, int n, bool shorterIsNone)
{
    if (n > 0 && v && v->is_string()) {
        // UTF-8 never gives more characters than bytes, and an ASCII prefix
        // gives one character a byte: such a text needs no full conversion.
        const json::string &u = v->get_string();
        if (u.size() < size_t(n) && shorterIsNone)
            return {};
        // A byte with the high bit set belongs to a longer character, so bytes and characters no
        // longer match and the full conversion below must count. Otherwise the prefix alone is
        // converted, through the cache when a scope is open, as the same dates tend to recur.
        if (u.size() >= size_t(n) && std::all_of(u.data(), u.data() + n, [](char c) { return (c & 0x80) == 0; }))
            return sharesText(size_t(n)) ? sharedText(u.data(), size_t(n)) : QString::fromLatin1(u.data(), n);
    }
    QString s = text(v);
    if (s.size() < n)
        return shorterIsNone ? QString() : s;
    return s.left(n);
}

QString date(const json::value *v, ShortDate shorter) { return datePart(v, 10, shorter == ShortDate::None); }

std::optional<QDateTime> pointInTime(const json::value *v)
{
    const QString s = text(v);
    if (s.isEmpty())
        return std::nullopt;
    // A text that does not parse gives none, just as a missing one does. One with an offset or Z
    // is converted to local time below; one without is read as local time already.
    QDateTime t = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!t.isValid())
        return std::nullopt;
    return t.toLocalTime();
}

// Drops the fraction toward zero, so 2.9 gives 2 and -2.9 gives -2. The bounds come before the
// cast because casting a double outside the range of qint64 is undefined.
qint64 saturate(double d)
{
    if (std::isnan(d))
        return 0;
    d = std::trunc(d);
    // 2^63 is exactly representable; anything at or above it saturates.
    if (d >= 9223372036854775808.0)
        return std::numeric_limits<qint64>::max();
    // The comparison is strict because -2^63 itself fits.
    if (d < -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(d);
}

// Reads an optional sign and decimal digits, nothing else: "5.0", a lone "-" and, unless padded, "
// 5" give none. Numbers out of range give the nearest limit.
std::optional<qint64> parseWhole(std::string_view s, bool padded)
{
    if (padded)
        s = trimmed(s);
    if (s.empty())
        return std::nullopt;
    bool negative = false;
    size_t i = 0;
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        i = 1;
    }
    if (i == s.size())
        return std::nullopt;
    // Accumulate as a negative value so the smallest integer fits.
    qint64 acc = 0;
    bool saturated = false;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        int d = c - '0';
        if (!saturated) {
            // Tests whether acc * 10 - d would pass the minimum before computing it. With acc at
            // -922337203685477580, the digit 8 still fits and gives exactly the minimum, while 9
            // saturates. The loop then goes on, so that a later character that is no digit still
            // gives none.
            if (acc < (std::numeric_limits<qint64>::min() + d) / 10) {
                saturated = true;
            } else {
                acc = acc * 10 - d;
            }
        }
    }
    if (saturated)
        return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    if (negative)
        return acc;
    // The digits were 9223372036854775808, one above the maximum; negating acc would overflow.
    if (acc == std::numeric_limits<qint64>::min())
        return std::numeric_limits<qint64>::max();
    return -acc;
}

// Booleans, null, lists and objects count as 0, and so does a text that is not a whole number.
// Thus the number 5.7 gives 5 but the text "5.7" gives 0.
qint64 integer(const json::value *v, Numbers mode)
{
    if (!v)
        return 0;
    switch (v->kind()) {
    case json::kind::int64: return v->get_int64();
    case json::kind::uint64: {
        auto u = v->get_uint64();
        return u > uint64_t(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(u);
    }
    case json::kind::double_: return saturate(v->get_double());
    case json::kind::string:
        if (mode != Numbers::Only) {
            auto s = v->get_string();
            return parseWhole(std::string_view(s.data(), s.size()), mode == Numbers::OrPaddedText).value_or(0);
        }
        return 0;
    default: return 0;
    }
}

// None stands for an absent value alone; one that is present but unreadable, such as the text
// "abc", gives 0.
std::optional<qint64> optInteger(const json::value *v, Numbers mode)
{
    if (isNone(v))
        return std::nullopt;
    return integer(v, mode);
}

double real(const json::value *v, Numbers mode)
{
    if (!v)
        return 0;
    switch (v->kind()) {
    case json::kind::int64: return double(v->get_int64());
    case json::kind::uint64: return double(v->get_uint64());
    case json::kind::double_: return v->get_double();
    case json::kind::string: {
        if (mode == Numbers::Only)
            return 0;
        auto s = v->get_string();
        std::string_view sv(s.data(), s.size());
        if (mode == Numbers::OrPaddedText)
            sv = trimmed(sv);
        // from_chars takes a leading minus but no plus, so the plus is removed first.
        if (!sv.empty() && sv[0] == '+')
            sv.remove_prefix(1);
        double d = 0;
        auto r = std::from_chars(sv.data(), sv.data() + sv.size(), d);
        // The whole text must be used up, so "1.5kg" gives 0 rather than 1.5. from_chars also
        // reads "inf" and "nan", which the last test turns into 0.
        if (sv.empty() || r.ec != std::errc() || r.ptr != sv.data() + sv.size() || !std::isfinite(d))
            return 0;
        return d;
    }
    default: return 0;
    }
}

std::optional<double> optReal(const json::value *v, Numbers mode)
{
    if (isNone(v))
        return std::nullopt;
    return real(v, mode);
}

// A missing list reads as an empty one, so callers can loop without a check; a value of another
// kind throws. The reference points into the value, or to the shared empty list.
const json::array &list(const json::value *v, std::string_view key)
{
    if (isNone(v))
        return emptyArray();
    if (!v->is_array())
        throw DecodeError(kindError(key, "a list"));
    return v->get_array();
}

const json::object &object(const json::value *v, std::string_view key)
{
    if (isNone(v))
        return emptyObject();
    if (!v->is_object())
        throw DecodeError(kindError(key, "an object"));
    return v->get_object();
}

// Keeps a missing object (null pointer) apart from an empty one, which object() does not.
const json::object *optObject(const json::object &o, std::string_view key)
{
    const json::value *v = field(o, key);
    if (isNone(v))
        return nullptr;
    if (!v->is_object())
        throw DecodeError(kindError(key, "an object"));
    return &v->get_object();
}

QStringList texts(const json::value *v, std::string_view key, TextList opts)
{
    const json::array &a = list(v, key);
    QStringList out;
    out.reserve(qsizetype(a.size()));
    for (const json::value &e : a) {
        // Without nullAsEmpty a null element becomes the text "null". With it and dropEmpty both
        // set, nulls are left out, so positions in the result may differ from those in the list.
        QString s = (opts.nullAsEmpty && e.is_null()) ? QString() : textForm(e);
        if (opts.dropEmpty && s.isEmpty())
            continue;
        out.push_back(std::move(s));
    }
    return out;
}

json::value toJson(const QString &s)
{
    QByteArray u = s.toUtf8();
    return json::string(json::string_view(u.constData(), size_t(u.size())));
}

json::array toJson(const QStringList &list)
{
    json::array a;
    a.reserve(size_t(list.size()));
    for (const QString &s : list)
        a.push_back(toJson(s));
    return a;
}

QByteArray serialize(const json::value &v)
{
    std::string s = json::serialize(v);
    return QByteArray(s.data(), qsizetype(s.size()));
}

// Appends s as a quoted JSON string. Bytes that need no escape are gathered into a run and copied
// in one go; run marks the first byte not yet written.
void appendString(QByteArray &out, const QString &s)
{
    static constexpr char hex[] = "0123456789abcdef";
    const QByteArray u = s.toUtf8();
    out.append('"');
    const char *run = u.constData();
    const char *const end = run + u.size();
    for (const char *p = run; p != end; ++p) {
        // Unsigned, so the bytes of characters beyond ASCII are above 0x20 and pass through as
        // they are.
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(run, p - run);
        run = p + 1;
        out.append('\\');
        switch (c) {
        case '"': out.append('"'); break;
        case '\\': out.append('\\'); break;
        case '\b': out.append('b'); break;
        case '\t': out.append('t'); break;
        case '\n': out.append('n'); break;
        case '\f': out.append('f'); break;
        case '\r': out.append('r'); break;
        default:
            out.append("u00", 3);
            out.append(hex[c >> 4]);
            out.append(hex[c & 0xf]);
        }
    }
    out.append(run, end - run);
    out.append('"');
}

// Calls slice(begin, end) for adjoining ranges that together cover 0 to count, possibly at the
// same time, so a slice must not change what another one uses. Returns when all have ended.
void inSlices(size_t count, size_t least, const std::function<void(size_t, size_t)> &slice)
{
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    // One to four parts, each of at least `least` items unless there is a single part. With 1000
    // items, least 300 and 8 cores there are 3: 0 to 333, 333 to 666 and 666 to 1000. A count of 0
    // still makes one call, with an empty range.
    const size_t parts = std::clamp<size_t>(count / std::max<size_t>(least, 1), 1, std::min<size_t>(cores, 4));
    std::vector<std::exception_ptr> failed(parts);
    const auto run = [&](size_t part) {
        // An exception that left a thread's function would end the process, so each part stores
        // its own in its own element.
        try {
            const SharedTexts texts;
            slice(count * part / parts, count * (part + 1) / parts);
        } catch (...) {
            failed[part] = std::current_exception();
        }
    };
    std::vector<std::thread> others;
    others.reserve(parts - 1);
    for (size_t part = 1; part < parts; ++part) {
        try {
            others.emplace_back(run, part);
        } catch (const std::system_error &) {
            run(part); // no thread to be had: this one does it
        }
    }
    // The calling thread does the first part itself instead of just waiting.
    run(0);
    for (std::thread &t : others)
        t.join();
    // Rethrown after every thread is joined, since destroying a running one would end the process.
    // If several parts failed, the lowest one's exception is thrown and the others are dropped.
    for (const std::exception_ptr &e : failed)
        if (e)
            std::rethrow_exception(e);
}

// The value refers to the caller's arena without owning it, so the arena must outlive the value
// and must not be released while it is in use.
json::value parse(const QByteArray &bytes, json::monotonic_resource &arena)
{
    json::error_code ec;
    json::value v = json::parse(json::string_view(bytes.constData(), size_t(bytes.size())), ec, &arena);
    if (ec)
        throw DecodeError("the body is not JSON: " + ec.message());
    return v;
}

json::value parse(const QByteArray &bytes)
{
    // Every value of the reply lives in one arena, its first block about the
    // size of the bytes: no allocation per value, and all of it freed at once
    // with the last value that holds it.
    json::storage_ptr arena = json::make_shared_resource<json::monotonic_resource>(size_t(bytes.size()) + 1024);
    // With an error code, malformed input is reported here and leaves as DecodeError, like the
    // other decoding failures.
    json::error_code ec;
    json::value v = json::parse(json::string_view(bytes.constData(), size_t(bytes.size())), ec, std::move(arena));
    if (ec)
        throw DecodeError("the body is not JSON: " + ec.message());
    return v;
}

} // namespace ilv::dec
