/*
 * Parses a JSON text that arrives in pieces and cuts one named array of the top object into runs
 * of elements as it comes. A light scanner in write() follows strings and nesting to find that
 * array, while the bytes outside it go through feed() to the parser, whose Handler builds the
 * value on a stack. The array's own bytes go to scanList(), and handOut() passes each run on as a
 * small array text. All scanning state is in members, so a piece may end anywhere, even within a
 * string or an escape. Calls go write() for each piece, finish(), then release().
 */
#include "core/list_parser.h"

#include <boost/json/basic_parser_impl.hpp>

namespace ilv::detail {

ListParser::Handler::Handler(json::storage_ptr storage, std::string k, const int *handedOut)
    : key(std::move(k)), lists(handedOut)
{
    // The stack must have its storage before the first push, since the value is made there.
    stack.reset(std::move(storage));
}

bool ListParser::Handler::on_object_begin(json::error_code &)
{
    ++depth;
    return true;
}

// The n members are already on the stack as keys and values; this folds them into one object.
bool ListParser::Handler::on_object_end(std::size_t n, json::error_code &)
{
    stack.push_object(n);
    --depth;
    return true;
}

bool ListParser::Handler::on_array_begin(json::error_code &)
{
    ++depth;
    return true;
}

bool ListParser::Handler::on_array_end(std::size_t n, json::error_code &)
{
    stack.push_array(n);
    --depth;
    return true;
}

// A key can come in several parts, so topKey gathers them until on_key brings the last one.
bool ListParser::Handler::on_key_part(json::string_view s, std::size_t, json::error_code &)
{
    stack.push_chars(s);
    if (depth == 1 && !key.empty())
        topKey.append(s.data(), s.size());
    return true;
}

bool ListParser::Handler::on_key(json::string_view s, std::size_t, json::error_code &)
{
    stack.push_key(s);
    if (depth == 1 && !key.empty()) {
        topKey.append(s.data(), s.size());
        // Once more after the list: the parse of the whole text keeps the last.
        if (topKey == key && *lists > 0)
            twice = true;
        topKey.clear();
    }
    return true;
}

bool ListParser::Handler::on_string_part(json::string_view s, std::size_t, json::error_code &)
{
    stack.push_chars(s);
    return true;
}

bool ListParser::Handler::on_string(json::string_view s, std::size_t, json::error_code &)
{
    stack.push_string(s);
    return true;
}

bool ListParser::Handler::on_int64(std::int64_t i, json::string_view, json::error_code &)
{
    stack.push_int64(i);
    return true;
}

bool ListParser::Handler::on_uint64(std::uint64_t u, json::string_view, json::error_code &)
{
    stack.push_uint64(u);
    return true;
}

bool ListParser::Handler::on_double(double d, json::string_view, json::error_code &)
{
    stack.push_double(d);
    return true;
}

bool ListParser::Handler::on_bool(bool b, json::error_code &)
{
    stack.push_bool(b);
    return true;
}

bool ListParser::Handler::on_null(json::error_code &)
{
    stack.push_null();
    return true;
}

// The handler gets the address of lists_, not its value, so on_key sees the count as it stands at
// each key.
ListParser::ListParser(json::storage_ptr storage, std::string key, size_t runSize,
                       std::function<void(std::string)> take)
    : key_(key), runSize_(std::max<size_t>(runSize, 1)), take_(std::move(take)),
      parser_(json::parse_options(), std::move(storage), std::move(key), &lists_)
{
}

void ListParser::feed(const char *at, size_t n, json::error_code &ec)
{
    const size_t used = parser_.write_some(true, at, n, ec);
    // Bytes left over after the complete value are an error, and fail() makes the parser keep it
    // for later calls.
    if (!ec && used < n) {
        ec = json::error::extra_data;
        parser_.fail(ec);
    }
}

// With key "k", the text {"k":[1,2]} is fed as {"k":[ and then ]}, while 1,2 goes to scanList(),
// so the parser sees an empty array.
void ListParser::write(const char *at, size_t n, json::error_code &ec)
{
    const char *p = at;
    const char *const end = at + n;
    while (p < end && !ec) {
        if (inList_) {
            p = scanList(p, end, ec);
            if (p == end || ec)
                return;
            inList_ = false; // the closing bracket is the value's again
        }
        // Once the list is out, or with none to look for, the rest is the value's.
        if (key_.empty() || lists_ > 0) {
            feed(p, size_t(end - p), ec);
            return;
        }
        const char *q = p;
        for (; q < end; ++q) {
            const char c = *q;
            if (inString_) {
                if (escaped_)
                    escaped_ = false;
                else if (c == '\\')
                    escaped_ = true;
                else if (c == '"') {
                    inString_ = false;
                    if (collecting_) {
                        collecting_ = false;
                        afterString_ = true;
                    }
                    continue;
                }
                // A string longer than the key is never it.
                if (collecting_ && lastString_.size() <= key_.size())
                    lastString_ += c;
                continue;
            }
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
                continue;
            const bool first = !started_;
            started_ = true;
            if (c == ':') {
                // The comparison is on raw bytes, so a key written with escapes normally doesn't
                // match, and its list is parsed into the value.
                atKey_ = depth_ == 1 && afterString_ && lastString_ == key_;
                afterString_ = false;
                continue;
            }
            if (c == '[' && atKey_) {
                // The value has the list's brackets; its elements go out in runs.
                feed(p, size_t(q + 1 - p), ec);
                // Counted only after the feed above, so that on_key saw zero for the list's own
                // key and didn't take it for a repeat.
                ++lists_;
                ++depth_;
                inList_ = true;
                atKey_ = false;
                p = q + 1;
                break;
            }
            atKey_ = false;
            afterString_ = false;
            if (c == '"') {
                inString_ = true;
                collecting_ = depth_ == 1 && topObject_;
                // Collecting stops one byte past the key's length: for key "ab", "abcdef" leaves
                // "abc", enough to differ.
                lastString_.clear();
            } else if (c == '{' || c == '[') {
                if (first)
                    topObject_ = c == '{';
                ++depth_;
            } else if (c == '}' || c == ']') {
                --depth_;
            }
        }
        // When a list has just begun, its opening part was fed already; feeding here would repeat
        // bytes.
        if (!inList_) {
            feed(p, size_t(end - p), ec);
            return;
        }
    }
}

// Only nesting depth is counted, not whether bracket kinds match; such errors show when the run is
// parsed.
const char *ListParser::scanList(const char *at, const char *end, json::error_code &ec)
{
    const char *segment = at;
    for (const char *q = at; q < end; ++q) {
        const char c = *q;
        if (inString_) {
            if (escaped_)
                escaped_ = false;
            else if (c == '\\')
                escaped_ = true;
            else if (c == '"')
                inString_ = false;
            continue;
        }
        switch (c) {
        case ' ':
        case '\t':
        case '\n':
        case '\r': continue;
        case '"':
            inString_ = true;
            begun_ = true;
            continue;
        case '{':
        case '[':
            ++elementDepth_;
            begun_ = true;
            continue;
        case '}':
        case ']':
            if (elementDepth_ > 0) {
                --elementDepth_;
                continue;
            }
            // The list's own end: an element must have come since a comma.
            if (c == '}' || (!begun_ && expectElement_)) {
                ec = json::error::syntax;
                return end;
            }
            run_.append(segment, size_t(q - segment));
            // The last element has no comma after it, so it is counted here.
            if (begun_)
                ++elements_;
            handOut();
            return q;
        case ',':
            if (elementDepth_ > 0)
                continue;
            if (!begun_) {
                ec = json::error::syntax;
                return end;
            }
            begun_ = false;
            expectElement_ = true;
            // With runs of 2, [1,2,3] gives [1,2] at the second comma and [3] at the bracket; the
            // comma between runs is dropped.
            if (++elements_ >= runSize_) {
                run_.append(segment, size_t(q - segment));
                handOut();
                segment = q + 1;
            }
            continue;
        default: begun_ = true; continue;
        }
    }
    // The piece ended within the list, so its unfinished run is kept for the next call.
    run_.append(segment, size_t(end - segment));
    return end;
}

void ListParser::handOut()
{
    if (elements_ > 0 && take_) {
        std::string text;
        text.reserve(run_.size() + 2);
        text += '[';
        text += run_;
        text += ']';
        take_(std::move(text));
    }
    // Reserving the largest run's size so far spares the next run from growing step by step.
    runReserve_ = std::max(runReserve_, run_.size());
    run_.clear();
    run_.reserve(runReserve_);
    elements_ = 0;
}

// Tells the parser no more is coming, so a text cut short, also within the list, fails here.
void ListParser::finish(json::error_code &ec) { parser_.write_some(false, nullptr, 0, ec); }

json::value ListParser::release() { return parser_.handler().stack.release(); }

// For {"k":[1],"k":[2]} the run [1] has gone out but the value holds [2], so this is false and the
// run doesn't count.
bool ListParser::handedOut() const { return lists_ == 1 && !parser_.handler().twice; }

} // namespace ilv::detail
